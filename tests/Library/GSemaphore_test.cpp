// The semaphore's state rules with real threads, its records and name, and
// the lines and exits of its misuse and of failures underneath it.
#include "Library/GSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codec_service/LoadTimeSemaphores.h"
#include "platform/Event.h"
#include "support/ExceptionLog.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// Long enough that a thread which could pass would have passed.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

void AwaitState(const GSemaphore& semaphore, int32_t state) {
  while (semaphore.state() != state) std::this_thread::yield();
}

// A thread that takes `semaphore` once and tells when it got through.
class Waiter {
 public:
  explicit Waiter(GSemaphore* semaphore)
      : thread_([this, semaphore] {
          semaphore->Wait();
          passed_.store(true);
        }) {}
  ~Waiter() { thread_.join(); }
  bool passed() const { return passed_.load(); }
  void AwaitPassed() const {
    while (!passed()) std::this_thread::yield();
  }

 private:
  std::atomic<bool> passed_{false};
  std::thread thread_;
};

TEST(GSemaphore, FreeTakenAndOneWaiter) {
  GSemaphore semaphore("states", true);
  EXPECT_EQ(semaphore.state(), 1);
  semaphore.Wait();  // passes at once
  EXPECT_EQ(semaphore.state(), 0);
  {
    Waiter waiter(&semaphore);
    AwaitState(semaphore, -1);
    Settle();
    EXPECT_FALSE(waiter.passed());
    EXPECT_EQ(semaphore.state(), -1);
    semaphore.Signal();  // a release at -1 lets the waiter through
    waiter.AwaitPassed();
    EXPECT_EQ(semaphore.state(), 0);
  }
  semaphore.Signal();  // a release at 0 makes it free
  EXPECT_EQ(semaphore.state(), 1);
  semaphore.Wait();  // the event was left set: passes at once
  EXPECT_EQ(semaphore.state(), 0);
}

TEST(GSemaphore, CreatedTakenBlocksUntilAnyThreadReleases) {
  GSemaphore semaphore("taken", false);
  EXPECT_EQ(semaphore.state(), 0);
  Waiter waiter(&semaphore);
  AwaitState(semaphore, -1);
  Settle();
  EXPECT_FALSE(waiter.passed());
  semaphore.Signal();  // released by a thread that never took it
  waiter.AwaitPassed();
  EXPECT_EQ(semaphore.state(), 0);
}

TEST(GSemaphore, ReleaseOfAFreeSemaphoreLetsOnlyOneWaitThrough) {
  GSemaphore semaphore("released twice", true);
  semaphore.Signal();
  EXPECT_EQ(semaphore.state(), 2);
  semaphore.Wait();  // the set event lets this one through...
  EXPECT_EQ(semaphore.state(), 1);
  Waiter waiter(&semaphore);  // ...and no second: it was set only once
  AwaitState(semaphore, 0);
  Settle();
  EXPECT_FALSE(waiter.passed());
  semaphore.Signal();
  waiter.AwaitPassed();
  EXPECT_EQ(semaphore.state(), 1);
}

TEST(GSemaphore, RecordsTheLastWaitOrReleaseWithACallSite) {
  GSemaphore semaphore("records", true);
  EXPECT_STREQ(semaphore.last_operation(), "");
  int32_t ticket = -1;
  semaphore.Wait("src/Library/LogFile.cpp", 42, &ticket);
  EXPECT_STREQ(semaphore.last_operation(), "After wait: File: src/Library/LogFile.cpp, Line: 42");
  semaphore.Signal("src/a.cpp", -3, ticket);
  EXPECT_STREQ(semaphore.last_operation(), "Before signal: File: src/a.cpp, Line: -3");
  EXPECT_EQ(ticket, -1);
  semaphore.Wait();  // without a call site the record stays
  semaphore.Signal();
  EXPECT_STREQ(semaphore.last_operation(), "Before signal: File: src/a.cpp, Line: -3");

  const std::string long_file(200, 'f');
  semaphore.Wait(long_file.c_str(), 7, &ticket);
  EXPECT_EQ(std::string(semaphore.last_operation()),
            ("After wait: File: " + long_file).substr(0, 127));
  semaphore.Signal(long_file.c_str(), 7, ticket);
  EXPECT_EQ(std::string(semaphore.last_operation()),
            ("Before signal: File: " + long_file).substr(0, 127));
}

TEST(GSemaphore, NameIsCutTo127Characters) {
  std::string name;
  for (int i = 0; i < 200; ++i) name += static_cast<char>('a' + i % 26);
  GSemaphore cut(name.c_str(), true);
  EXPECT_EQ(std::string(cut.name()), name.substr(0, 127));
  GSemaphore plain;
  EXPECT_STREQ(plain.name(), "GSemaphore");
  EXPECT_EQ(plain.state(), 1);
}

TEST(GSemaphore, DestroyedFreeOrTakenWritesNothing) {
  TempDir dir;
  ScopedChdir here(dir.path());
  { GSemaphore free_one("free", true); }
  {
    GSemaphore taken("taken", true);
    taken.Wait();
  }
  { GSemaphore created_taken("created taken", false); }
  EXPECT_FALSE(FileExists(dir.File("ExceptionLog.txt")));
}

TEST(LoadTimeSemaphores, AreBuiltFreeAtLoad) {
  const std::pair<const GSemaphore*, const char*> semaphores[] = {
      {&xvid_s, "xvid_s"}, {&vcm_s, "vcm_s"}, {&h264_decoder_class_s, "h264_decoder_class_s"}};
  for (const auto& [semaphore, name] : semaphores) {
    EXPECT_STREQ(semaphore->name(), name);
    EXPECT_EQ(semaphore->state(), 1) << name;
    EXPECT_NE(semaphore->event(), nullptr) << name;
  }
}

// ---- Misuse and failures: each ends the process.

// The time-stamped line of an error exit raised in `file`, at the line of its check.
std::string ExitLine(const std::string& exit, const std::string& file) {
  std::string pattern = StampedLinePattern(exit + ": File: " + file + ", Line: ");
  pattern.pop_back();  // the closing "$"
  return pattern + "[1-9][0-9]*$";
}

// An untimed line: the text alone.
std::string Literal(const std::string& text) {
  std::string pattern = "^";
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

const char kSource[] = "src/Library/GSemaphore.cpp";
const char kHandleFile[] = "handle.txt";

// The child tells the parent its event handle, which the failure line names.
void SaveHandle(const GSemaphore& semaphore) {
  std::ofstream(kHandleFile) << reinterpret_cast<uintptr_t>(semaphore.event());
}

std::string HandleHex(const std::string& dir) {
  uintptr_t handle = 0;
  std::istringstream(ReadFileText(dir + "/" + kHandleFile)) >> handle;
  std::ostringstream hex;
  hex << std::uppercase << std::hex << handle;
  return hex.str();
}

void DestroyWithAWaiter() {
  auto* semaphore = new GSemaphore("waited on", true);
  semaphore->Wait();
  std::thread([semaphore] { semaphore->Wait(); }).detach();
  AwaitState(*semaphore, -1);
  delete semaphore;
}

const std::string kLongName = std::string(150, 'n') + std::string(50, 'x');

void DestroyAfterAnUnmatchedRelease() {
  GSemaphore semaphore(kLongName.c_str(), true);
  semaphore.Signal();
}

void FailToCreate() {
  FailNextEventCall(EventCall::kCreate);
  GSemaphore semaphore("never", true);
}

void FailToWait() {
  GSemaphore semaphore("failing wait", true);
  SaveHandle(semaphore);
  FailNextEventCall(EventCall::kWait);
  semaphore.Wait();
}

void FailToSignal() {
  GSemaphore semaphore("failing signal", true);
  semaphore.Wait();
  SaveHandle(semaphore);
  FailNextEventCall(EventCall::kSet);
  semaphore.Signal();
}

void FailToClose() {
  GSemaphore semaphore("failing close", true);
  FailNextEventCall(EventCall::kClose);
}

void NullName() { GSemaphore semaphore(nullptr, true); }

TEST(GSemaphoreDeathTest, MisuseAndFailuresEndTheProcessWithTheirLines) {
  struct Fatal {
    const char* name;
    void (*body)();
    // Patterns of the log's lines; "%H" stands for the event handle in hex.
    std::vector<std::string> lines;
  };
  const Fatal cases[] = {
      {"destroyed with one waiter",
       DestroyWithAWaiter,
       {Literal("Abnormal semaphore state: -1, name: \"waited on\""),
        ExitLine("program_bug", kSource)}},
      {"destroyed after a release of a free one, long name",
       DestroyAfterAnUnmatchedRelease,
       {Literal("Abnormal semaphore state: 2, name: \"" + kLongName.substr(0, 127) + "\""),
        ExitLine("program_bug", kSource)}},
      {"event cannot be created", FailToCreate, {ExitLine("runtime_error", kSource)}},
      {"wait fails",
       FailToWait,
       {Literal("Wait failed: semaphore( 0x%H ): failing wait"),
        ExitLine("runtime_error", kSource)}},
      {"signal fails",
       FailToSignal,
       {Literal("Signal failed semaphore( 0x%H ): failing signal"),
        ExitLine("runtime_error", kSource)}},
      {"event cannot be closed", FailToClose, {ExitLine("runtime_error", kSource)}},
      // The refusal is StrCopy's own.
      {"null name", NullName, {ExitLine("program_bug", "src/Library/Tools.cpp")}},
  };
  for (const Fatal& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    ScopedChdir here(dir.path());
    EXPECT_EXIT(test.body(), ::testing::ExitedWithCode(1), "");
    const std::vector<std::string> lines = ExceptionLogLines(dir.path());
    ASSERT_EQ(lines.size(), test.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string pattern = test.lines[i];
      const size_t handle = pattern.find("%H");
      if (handle != std::string::npos) pattern.replace(handle, 2, HandleHex(dir.path()));
      EXPECT_TRUE(std::regex_search(lines[i], std::regex(pattern)))
          << lines[i] << "\n  does not match " << pattern;
    }
    const std::string text = ReadFileText(dir.File("ExceptionLog.txt"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
}

}  // namespace
