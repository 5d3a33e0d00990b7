// Logs written from child processes: several processes trimming one log while
// another appends, and what the system refuses (a file-size limit standing in
// for a full disk, a folder without write permission) costing no more than
// the line or the trim it hits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Library/Exception.h"
#include "Library/LogFile.h"
#include "support/ErrorExitCheck.h"
#include "support/ExceptionLog.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

// Runs `body` in a child process, which ends with its result as exit code
// and runs none of the parent's at-exit work.
pid_t Spawn(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

// The child's exit code; -1 when it did not end by exit.
int ExitCode(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Lowers this process's file-size limit to `bytes`; a write past it then
// fails with EFBIG instead of raising SIGXFSZ. The old limit comes back with
// RestoreFileSizeLimit.
bool LimitFileSize(rlim_t bytes, rlimit* old) {
  if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || getrlimit(RLIMIT_FSIZE, old) != 0) return false;
  rlimit lowered = *old;
  lowered.rlim_cur = bytes;
  return setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

bool RestoreFileSizeLimit(const rlimit& old) { return setrlimit(RLIMIT_FSIZE, &old) == 0; }

TEST(LogFileProcesses, TrimsRacingInSeveralProcessesKeepEveryDirectAppend) {
  // A kept size beyond any file keeps every line, so each trim rewrites the
  // whole log: a trim that took the file another trim had replaced would put
  // back the old log over the appends made to the new one.
  constexpr int kRounds = 5;
  constexpr int kTrimmers = 3;
  constexpr int kAppends = 3000;
  auto* stop = static_cast<int*>(
      mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(stop, MAP_FAILED);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    TempDir dir;
    ScopedChdir here(dir.path());
    ASSERT_TRUE(AppendLine("ExceptionLog.txt", "start", false, true));
    __atomic_store_n(stop, 0, __ATOMIC_RELEASE);
    std::vector<pid_t> trimmers;
    for (int i = 0; i < kTrimmers; ++i)
      trimmers.push_back(Spawn([stop] {
        LogFile log("ExceptionLog.txt");
        int trims = 0;
        while (__atomic_load_n(stop, __ATOMIC_ACQUIRE) == 0) {
          if (!log.Trim(1, INT32_MAX)) return 2;
          ++trims;
          // Room for the appender between trims, which a slow build may
          // otherwise never find.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return trims > 0 ? 0 : 3;
      }));
    // As the error exits append: by the bare name, without the log's lock.
    const pid_t appender = Spawn([] {
      for (int i = 0; i < kAppends; ++i)
        if (!AppendLine("ExceptionLog.txt", ("direct " + std::to_string(i)).c_str(), false, true))
          return 1;
      return 0;
    });
    EXPECT_EQ(ExitCode(appender), 0);
    __atomic_store_n(stop, 1, __ATOMIC_RELEASE);
    for (const pid_t trimmer : trimmers) EXPECT_EQ(ExitCode(trimmer), 0);
    std::string expected = "start\r\n";
    for (int i = 0; i < kAppends; ++i) expected += "direct " + std::to_string(i) + "\r\n";
    const std::string log = ReadFileText(dir.File("ExceptionLog.txt"));
    EXPECT_TRUE(log == expected) << "the log holds " << ExceptionLogLines(dir.path()).size()
                                 << " lines, expected " << kAppends + 1;
  }
  munmap(stop, sizeof(int));
}

TEST(LogFileProcesses, LineCutByAFullDiskCostsOnlyThatLine) {
  // A file-size limit stands in for the full disk: the long line fits only in
  // part. The next line comes once the disk has room again, or, short enough,
  // into the room that the cut line did not take.
  struct Case {
    const char* name;
    bool room_again;
  };
  for (const Case& c : {Case{"after room is made", true}, Case{"on the still full disk", false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("ExceptionLog.txt");
    const std::time_t from = StampClockNow();
    const int code = ExitCode(Spawn([&] {
      if (!AppendLine(path.c_str(), "first line", true, true)) return 1;
      rlimit old{};
      // Room for 40 bytes: the next line's 33, not the long line's 124.
      if (!LimitFileSize(static_cast<rlim_t>(ReadFileText(path).size()) + 40, &old)) return 2;
      if (AppendLine(path.c_str(), std::string(100, 'c').c_str(), true, true)) return 3;
      if (c.room_again && !RestoreFileSizeLimit(old)) return 4;
      return AppendLine(path.c_str(), "next line", true, true) ? 0 : 5;
    }));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(LogHolds(dir.path(), {Stamped("first line"), Stamped("next line")}, from));
  }
}

// A log of `count` lines of `length` bytes, each ending in `ending`.
std::string Lines(size_t count, size_t length, const std::string& ending) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(i) + " ";
    line.resize(length - ending.size(), 'x');
    text += line + ending;
  }
  return text;
}

TEST(LogFileProcesses, TrimThatCannotWriteItsTemporaryFileLeavesTheLogAndTheLineIsAppended) {
  struct Case {
    const char* name;
    std::string log;
    // In the parent, before the child writes.
    std::function<bool(const std::string& dir)> prepare;
    // In the child, right before its write.
    std::function<bool()> refuse;
    bool temp_left;
  };
  const Case cases[] = {
      {"the folder has no write permission", Lines(8000, 100, "\r\n"),
       [](const std::string& dir) {
         // Root writes anywhere: its child drops to "nobody", who must reach
         // the log and write it, but not the folder.
         return chmod(dir.c_str(), 0755) == 0 &&
                chmod((dir + "/logs/ExceptionLog.txt").c_str(), 0666) == 0 &&
                chmod((dir + "/logs").c_str(), 0555) == 0;
       },
       [] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }, false},
      // Lines ending in a bare LF come out of the trim with CR LF, so that its
      // file would outgrow the log: a limit between the two cuts the trim's
      // file and leaves room for the line.
      {"the temporary file cannot be written whole", Lines(400000, 2, "\n"),
       [](const std::string&) { return true; },
       [] {
         rlimit old{};
         return LimitFileSize(850000, &old);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string logs = dir.File("logs");
    ASSERT_EQ(mkdir(logs.c_str(), 0755), 0);
    const std::string path = logs + "/ExceptionLog.txt";
    WriteFileBytes(path, std::vector<uint8_t>(c.log.begin(), c.log.end()));
    ASSERT_GT(c.log.size(), static_cast<size_t>(LogFile::kTrimLimit));
    ASSERT_TRUE(c.prepare(dir.path()));
    int code;
    {
      ScopedChdir here(logs);
      code = ExitCode(Spawn([&] {
        if (!c.refuse()) return 1;
        LogFile log("ExceptionLog.txt");
        return log.Write(true, "after the failed trim") ? 0 : 2;
      }));
    }
    ASSERT_EQ(chmod(logs.c_str(), 0755), 0);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(HoldsThenLine(path, c.log, "after the failed trim"));
    // The trim gave up before its renaming: a file that it began stays.
    EXPECT_EQ(FileExists(path + ".temp"), c.temp_left);
  }
}

}  // namespace
