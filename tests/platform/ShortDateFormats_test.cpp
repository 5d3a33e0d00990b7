// The user's short-date format as the environment names the locale, and the
// current directory of the log objects.
#include "platform/ShortDateFormats.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/CurrentDirectory.h"
#include "support/TempDir.h"

namespace {

// The callback takes no context argument, so the formats reach the tests through this global. Each
// test clears it before enumerating.
std::vector<std::string> reported;

int PX_SYSTEM_CALLBACK Collect(char* format) {
  // Makes a string of its own, so the result does not depend on the caller's buffer.
  reported.push_back(format);
  return 1;
}

bool LocaleInstalled(const char* name) {
  // Builds a separate locale object, which leaves the process's locale as it was; a null result
  // means the name cannot be loaded.
  locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

// Sets the three locale variables for the scope; null unsets one.
class ScopedLocaleEnvironment {
 public:
  ScopedLocaleEnvironment(const char* all, const char* time, const char* lang) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // Copies the value, since a later setenv may invalidate getenv's pointer. nullopt keeps an
      // unset variable apart from one set to an empty string.
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    Set("LC_ALL", all);
    Set("LC_TIME", time);
    Set("LANG", lang);
  }
  ~ScopedLocaleEnvironment() {
    // Entries were saved in the order of kNames, so the same index pairs each value with its
    // variable.
    for (size_t i = 0; i < saved_.size(); ++i)
      Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_TIME", "LANG"};
  static void Set(const char* name, const char* value) {
    if (value == nullptr)
      unsetenv(name);
    else
      setenv(name, value, 1);
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST(ShortDateFormats, PictureOfTheLocaleTheEnvironmentNames) {
  struct Case {
    const char* all;
    const char* time;
    const char* lang;
    const char* picture;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "MM/dd/yy"},          // the C locale: month first
      {"C", "de_DE.UTF-8", nullptr, "MM/dd/yy"},        // LC_ALL before LC_TIME
      {nullptr, "de_DE.UTF-8", "sv_SE.UTF-8", "dd.MM.yyyy"},  // LC_TIME before LANG
      {nullptr, nullptr, "sv_SE.UTF-8", "yyyy-MM-dd"},
      {"de_DE.UTF-8", nullptr, nullptr, "dd.MM.yyyy"},
  };
  // Both locales are needed by the table, so the test skips before it touches the environment.
  if (!LocaleInstalled("de_DE.UTF-8") || !LocaleInstalled("sv_SE.UTF-8"))
    GTEST_SKIP() << "de_DE.UTF-8 and sv_SE.UTF-8 are not installed (scripts/install-deps.sh)";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.all ? c.all : "-") << " " << (c.time ? c.time : "-")
                                    << " " << (c.lang ? c.lang : "-"));
    // Lives for one round of the loop, so the variables are restored even when an ASSERT below
    // returns early.
    ScopedLocaleEnvironment environment(c.all, c.time, c.lang);
    reported.clear();
    ASSERT_TRUE(EnumShortDateFormats(Collect));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], c.picture);
  }
}

TEST(ShortDateFormats, ProcessLocaleDoesNotMatter) {
  if (!LocaleInstalled("sv_SE.UTF-8")) GTEST_SKIP() << "sv_SE.UTF-8 is not installed";
  ScopedLocaleEnvironment environment(nullptr, nullptr, nullptr);
  // The process now has the Swedish locale while the environment names none. Reading the process's
  // locale would give yyyy-MM-dd instead of MM/dd/yy.
  ASSERT_NE(setlocale(LC_TIME, "sv_SE.UTF-8"), nullptr);
  reported.clear();
  const bool read = EnumShortDateFormats(Collect);
  // Put back before the assertion, which would leave the test on failure and let the Swedish
  // locale reach later tests.
  setlocale(LC_TIME, "C");
  ASSERT_TRUE(read);
  EXPECT_EQ(reported, std::vector<std::string>{"MM/dd/yy"});
}

TEST(ShortDateFormats, LocaleThatIsNotInstalledReportsNothing) {
  ScopedLocaleEnvironment environment("xx_NOWHERE.UTF-8", nullptr, nullptr);
  reported.clear();
  EXPECT_FALSE(EnumShortDateFormats(Collect));
  EXPECT_TRUE(reported.empty());
}

TEST(CurrentDirectory, EndsInASlashOrFailsEmpty) {
  TempDir dir;
  // Declared after dir, so it is destroyed first.
  ScopedChdir here(dir.path());
  char buffer[272];
  ASSERT_TRUE(ReadCurrentDirectory(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), dir.path() + "/");
  // Too small for the directory, its slash and the terminator.
  char small[8] = "garbage";
  // At least seven characters, plus the slash and the terminator, make nine bytes, one more than
  // small holds. A path of six would just fit.
  ASSERT_GT(dir.path().size(), 6u);
  EXPECT_FALSE(ReadCurrentDirectory(small, sizeof small));
  // The buffer began with 'g', so an empty string here shows that the failed call wrote the
  // terminator itself.
  EXPECT_EQ(small[0], '\0');
}

}  // namespace
