// The date order from the user's short-date format.
#include "Library/UserDateOrder.h"

#include <gtest/gtest.h>

#include <string>

#include "Library/DateTime.h"
#include "support/ErrorExitCheck.h"

namespace {

TEST(UserDateOrder, OrderOfEachFormat) {
  struct Case {
    const char* format;
    int32_t order;
  };
  // The weekday in "dddd, MMMM d, yyyy" counts as a day ahead of the month, so 1 is expected, not
  // the 2 of "M/d/yyyy".
  const Case cases[] = {
      {"M/d/yyyy", 2},   {"dd.MM.yyyy", 1}, {"d/M/yy", 1}, {"yyyy-MM-dd", 0},
      {"yy/MM/dd", 0},   {"MM/yyyy", 1},    {"dd.MM", 0},  {"", 0},
      {"MM/dd/yy", 2},   {"dddd, MMMM d, yyyy", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(DateOrderOfFormat(c.format), c.order);
  }
}

TEST(UserDateOrder, OnlyTheFirstReportedFormatIsKept) {
  const std::string saved = DateFormat;
  DateFormat[0] = '\0';
  char first[] = "dd.MM.yyyy";
  char second[] = "M/d/yyyy";
  EXPECT_NE(DateFormatEnumProc(first), 0);
  EXPECT_NE(DateFormatEnumProc(second), 0);
  EXPECT_STREQ(DateFormat, "dd.MM.yyyy");
  std::string long_format(300, 'y');
  // Emptied again, since a format already held would make the callback ignore the long one; of its
  // 300 characters 199 are kept, followed by the terminator.
  DateFormat[0] = '\0';
  EXPECT_NE(DateFormatEnumProc(long_format.data()), 0);
  EXPECT_EQ(std::string(DateFormat), std::string(199, 'y'));
  // DateFormat is global, so the saved text goes back for later tests; the checks above are
  // EXPECTs, so a failed one still reaches this line.
  std::snprintf(DateFormat, sizeof DateFormat, "%s", saved.c_str());
}

TEST(UserDateOrder, DetectionFollowsTheEnvironmentOfThisProcess) {
  ScopedDateOrder restore(DateOrder);
  DetectDateOrder();
  // Compared with the detected format, not a fixed number, so the result may differ between
  // locales.
  EXPECT_EQ(DateOrder, DateOrderOfFormat(DateFormat));
}

}  // namespace
