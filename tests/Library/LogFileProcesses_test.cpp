// Logs written from child processes: several processes trimming one log while
// another appends, and what the system refuses (a file-size limit standing in
// for a full disk, a folder without write permission) costing no more than
// the line or the trim it hits.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Library/Exception.h"
#include "Library/LogFile.h"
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

}  // namespace
