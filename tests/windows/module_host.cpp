// A Windows host: loads Parvenix.dll with LoadLibraryA, finds each of the ten
// functions by its decorated name and by its ordinal (the two must agree) and
// runs the module through those pointers.
//
//   module_host types | copies
//   module_host misaligned DIR JPEG... (copies, encodes and decodes at four
//                                        misalignments of the caller's stack)
//   module_host encode DIR
//   module_host decode DIR JPEG...     (the report goes to stdout)
//   module_host misuse                 (ends with exit code 1)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ModuleLoader.h"
#include "ModuleScenario.h"

namespace {

// Calls body(argument) with the stack pointer `offset` bytes (0, 4, 8 or 12)
// below a 16-byte boundary at the call, as a host that keeps only the 4-byte
// alignment Windows promises may call the module.
extern "C" void CallMisaligned(void (*body)(void*), void* argument, int offset);
__asm__(
    ".text\n"
    ".globl _CallMisaligned\n"
    "_CallMisaligned:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  movl 8(%ebp), %eax\n"
    "  movl 12(%ebp), %edx\n"
    "  movl 16(%ebp), %ecx\n"
    "  andl $-16, %esp\n"
    "  subl %ecx, %esp\n"
    "  subl $12, %esp\n"
    "  pushl %edx\n"
    "  call *%eax\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");

struct MisalignedRun {
  const ModuleFunctions* px;
  std::string dir;
  std::vector<std::string> jpegs;
  int failures;
};

void RunWithMisalignedStack(void* argument) {
  auto* run = static_cast<MisalignedRun*>(argument);
  run->failures += RunCopies(*run->px);
  run->failures += EncodeStreams(*run->px, run->dir);
  std::FILE* report = std::fopen((run->dir + "/report.txt").c_str(), "w");
  if (report == nullptr) {
    ++run->failures;
    return;
  }
  run->failures += DecodeStreams(*run->px, run->dir, run->jpegs, report);
  std::fclose(report);
}

}  // namespace

int Run(const ModuleFunctions& px, int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "types";
  if (command == "types") return RunTypeTests(px) == 0 ? 0 : 1;
  if (command == "copies") return RunCopies(px) == 0 ? 0 : 1;
  if (command == "encode" && argc == 3) return EncodeStreams(px, argv[2]) == 0 ? 0 : 1;
  if (command == "decode" && argc >= 3) {
    const std::vector<std::string> jpegs(argv + 3, argv + argc);
    return DecodeStreams(px, argv[2], jpegs, stdout) == 0 ? 0 : 1;
  }
  if (command == "misaligned" && argc >= 3) {
    // The same work at each misalignment must give the same bytes.
    std::vector<std::string> reports;
    int failures = 0;
    for (int offset : {0, 4, 8, 12}) {
      MisalignedRun run{&px, argv[2], std::vector<std::string>(argv + 3, argv + argc), 0};
      CallMisaligned(RunWithMisalignedStack, &run, offset);
      std::printf("stack %d bytes off: %d failed\n", offset, run.failures);
      failures += run.failures;
      std::FILE* report = std::fopen((run.dir + "/report.txt").c_str(), "r");
      std::string text;
      for (int c; report != nullptr && (c = std::fgetc(report)) != EOF;) text += static_cast<char>(c);
      if (report != nullptr) std::fclose(report);
      reports.push_back(text);
    }
    for (const std::string& text : reports) failures += text == reports[0] && !text.empty() ? 0 : 1;
    return failures == 0 ? 0 : 1;
  }
  if (command == "misuse") {
    MisuseMemCopy(px);
    std::printf("FAILED: the misuse returned\n");
    return 3;
  }
  std::printf("usage: module_host types|copies|misaligned DIR JPEG...|encode DIR|decode DIR JPEG...|misuse\n");
  return 2;
}

int main(int argc, char** argv) {
  const HMODULE module = LoadLibraryA("Parvenix.dll");
  if (module == nullptr) {
    std::printf("FAILED: LoadLibraryA(\"Parvenix.dll\"): error %lu\n", GetLastError());
    return 2;
  }
  ModuleFunctions px{};
  if (!FindModuleFunctions(module, &px)) return 2;
  const int status = Run(px, argc, argv);
  // Unloading destroys the module's static objects.
  if (!FreeLibrary(module)) {
    std::printf("FAILED: FreeLibrary\n");
    return 1;
  }
  return status;
}
