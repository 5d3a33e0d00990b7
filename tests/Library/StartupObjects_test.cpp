// The load-time objects: what is there after load, the order of building and
// destruction, a library loaded and unloaded in a child, an error exit during
// the unload, and the stamps of a library loaded under the user's locale.
#include "Library/StartupObjects.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Library/DateTime.h"
#include "Library/DebugTrace.h"
#include "Library/UserDateOrder.h"
#include "support/ErrorExitCheck.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

const std::vector<std::string> kBuilt = {
    "EventLog",     "ExceptionLog", "ErrorReporter", "GSemaphore 1",  "GSemaphore 2",
    "GSemaphore 3", "GSemaphore 4", "LibraryInit",   "debug_trace_s", "r_trace_s",
    "inst_s",       "list"};

// What the hooked module reports of a whole load and unload: the codec
// service's semaphores, each object built in order, the conversion level, the
// fast copy's kernels, and the module entry last; then the entry's detach and
// each object destroyed in the reverse order.
std::vector<std::string> LoadAndUnloadEvents() {
  std::vector<std::string> events = {"+xvid_s", "+vcm_s", "+h264_decoder_class_s"};
  for (const std::string& name : kBuilt) events.push_back("+" + name);
  events.insert(events.end(), {"+colour level", "+fast copy", "+DllMain", "-DllMain"});
  for (auto it = kBuilt.rbegin(); it != kBuilt.rend(); ++it) events.push_back("-" + *it);
  return events;
}

struct HostRun {
  int exit_code;
  std::vector<std::string> events;
};

// Runs the host in `dir` with `environment` ("NAME=value ..." or empty).
HostRun RunHost(const std::string& dir, const char* module, const char* mode,
                const std::string& environment = "") {
  const std::string command = "cd " + ShellQuote(dir) + " && env ASAN_OPTIONS=detect_leaks=0 " +
                              environment + " " + ShellQuote(PARVENIX_STARTUP_HOST) + " " +
                              ShellQuote(module) + " " + mode;
  HostRun run{-1, {}};
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) return run;
  char line[256];
  while (std::fgets(line, sizeof line, output) != nullptr) {
    std::string event = line;
    if (!event.empty() && event.back() == '\n') event.pop_back();
    run.events.push_back(event);
  }
  const int status = pclose(output);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(StartupObjects, BuiltAtLoadInTheirOrder) {
  std::vector<std::string> built;
  for (int32_t i = 0; i < StaticObjectEventCount(); ++i) {
    const StaticObjectEvent event = StaticObjectEventAt(i);
    built.push_back(std::string(1, event.sign) + event.label);
  }
  std::vector<std::string> expected;
  for (const std::string& name : kBuilt) expected.push_back("+" + name);
  EXPECT_EQ(built, expected);
}

TEST(StartupObjects, ClassSemaphoresAndFirstInstancesAfterLoad) {
  ASSERT_NE(ErrorReporter::ClassSemaphore(), nullptr);
  ASSERT_NE(LibraryInit::ClassSemaphore(), nullptr);
  EXPECT_NE(ErrorReporter::ClassSemaphore(), LibraryInit::ClassSemaphore());
  EXPECT_STREQ(ErrorReporter::ClassSemaphore()->name(), "SynchronizedClass");
  EXPECT_EQ(ErrorReporter::ClassSemaphore()->state(), 1);
  EXPECT_EQ(ErrorReporter::FirstInstance(),
            static_cast<void*>(static_cast<SynchronizedClass<ErrorReporter>*>(ErrorReporterObject.Get())));
  EXPECT_EQ(LibraryInit::FirstInstance(),
            static_cast<void*>(static_cast<SynchronizedClass<LibraryInit>*>(LibraryInitObject.Get())));
  EXPECT_EQ(ErrorReporter::previous_handler(), nullptr);
}

TEST(StartupObjects, ClassValuesAreClearedWithTheirObject) {
  EXPECT_EXIT(
      {
        LibraryInitObject.Destroy();
        ErrorReporterObject.Destroy();
        const bool cleared = LibraryInit::ClassSemaphore() == nullptr &&
                             LibraryInit::FirstInstance() == nullptr &&
                             ErrorReporter::ClassSemaphore() == nullptr &&
                             ErrorReporter::FirstInstance() == nullptr;
        std::exit(cleared ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StartupObjects, LogsLieInTheDirectoryOfLoadAndNoneIsCreated) {
  // The tests run in the directory that was current at load.
  char directory[PATH_MAX];
  ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
  EXPECT_EQ(std::string(ExceptionLog->path()), std::string(directory) + "/ExceptionLog.txt");
  EXPECT_EQ(std::string(EventLog->path()), std::string(directory) + "/EventLog.txt");
  EXPECT_FALSE(FileExists(EventLog->path()));
  EXPECT_STREQ(inst_s->name(), "inst_s");
  EXPECT_STREQ(LibrarySemaphores[3]->name(), "GSemaphore");
}

TEST(StartupObjects, LibraryInitPreparedTheStamps) {
  EXPECT_EQ(LibrarySettings[0], 100);
  EXPECT_EQ(LibrarySettings[1], 40);
  EXPECT_GE(StartMillisecond, 0);
  EXPECT_LE(StartMillisecond, 999);
  EXPECT_EQ(DstTables.first_sunday_of_april[0], 2);  // 2 April 2000
  EXPECT_EQ(DateOrder, DateOrderOfFormat(DateFormat));
  EXPECT_EQ(LibraryFlags[2].Value(), 1);
  EXPECT_EQ(LibraryNumber, 1000);
}

TEST(StartupObjects, LoadAndUnloadWithoutACallLeaveNoFile) {
  for (const char* module : {PARVENIX_MODULE, PARVENIX_HOOKED_MODULE}) {
    SCOPED_TRACE(module);
    TempDir dir;
    const HostRun run = RunHost(dir.path(), module, "idle");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(FilesIn(dir.path()).empty());
  }
}

TEST(StartupObjects, LoadRunsItsStepsInOrderAndTheModuleEntryLast) {
  // The module as it is linked: the order must not hang on the order of its
  // object files.
  TempDir dir;
  const HostRun run = RunHost(dir.path(), PARVENIX_HOOKED_MODULE, "idle");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.events, LoadAndUnloadEvents());
}

TEST(StartupObjects, ErrorExitDuringTheUnloadDestroysNothingTwice) {
  TempDir dir;
  const std::time_t from = StampClockNow();
  const HostRun run = RunHost(dir.path(), PARVENIX_HOOKED_MODULE, "fail-close");
  EXPECT_EQ(run.exit_code, 1);
  // "list" is destroyed first, then "inst_s", whose event fails to close; the
  // error exit's own run of the at-exit list goes on with the rest.
  EXPECT_EQ(run.events, LoadAndUnloadEvents());
  const std::string file = "src/Library/GSemaphore.cpp";
  const int line = SourceLineAfter(file, "!CloseEvent(event_)", "runtime_error(");
  ASSERT_NE(line, 0);
  EXPECT_TRUE(LogHolds(dir.path(),
                       {Stamped("runtime_error: File: " + file + ", Line: " + std::to_string(line))},
                       from));
}

TEST(StartupObjects, StampsFollowTheLocaleOfTheEnvironment) {
  struct Case {
    const char* locale;
    int32_t order;
  };
  for (const Case& c : {Case{"de_DE.UTF-8", 1}, Case{"sv_SE.UTF-8", 0}, Case{"C", 2}}) {
    SCOPED_TRACE(c.locale);
    locale_t installed = newlocale(LC_TIME_MASK, c.locale, static_cast<locale_t>(0));
    if (installed == static_cast<locale_t>(0)) {
      ADD_FAILURE() << c.locale << " is not installed (scripts/install-deps.sh generates it)";
      continue;
    }
    freelocale(installed);
    TempDir dir;
    const std::time_t from = StampClockNow();
    const HostRun run = RunHost(dir.path(), PARVENIX_MODULE, "memcopy-null",
                                std::string("LC_ALL=") + c.locale);
    EXPECT_EQ(run.exit_code, 1);
    ScopedDateOrder order(c.order);
    EXPECT_TRUE(LogHolds(dir.path(),
                         {Stamped(ProgramBugText("src/Library/Tools.cpp",
                                                 "destination == nullptr || source == nullptr"))},
                         from));
  }
}

}  // namespace
