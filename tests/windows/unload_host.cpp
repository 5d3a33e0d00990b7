// A Windows host that loads and unloads Parvenix.dll again and again, as one
// that opens its codec module per session or per plug-in scan does, and
// checks that the module gives back what it took.
//
//   unload_host cycles COUNT DIR   loads and frees the module COUNT times, with
//                                  an MPEG-4 and an H.264 round trip in every
//                                  10th cycle (streams in DIR); compares what
//                                  the process holds after cycle 10 and after
//                                  the last
//   unload_host tls-left FREE      takes every thread-local slot but FREE, then
//                                  loads the module: it loads and works, or
//                                  the load fails; the process goes on
//   unload_host own-folder PATH    loads the module at PATH, a folder that is
//                                  neither the host's nor the current one, in
//                                  the two ways that its README gives
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ModuleLoader.h"
#include "ModuleScenario.h"

namespace {

// What the process holds, in the three measures a host can take itself
// (under Wine 8, GetProcessHandleCount and PrivateUsage read 0).
struct Holdings {
  int free_tls_slots;
  uintptr_t next_handle;  // the value that a new handle gets
  size_t committed_private;
};

// Every thread-local slot that is still free.
std::vector<DWORD> TakeAllTlsSlots() {
  std::vector<DWORD> taken;
  for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(slot);
  return taken;
}

void GiveBack(const std::vector<DWORD>& slots) {
  for (DWORD slot : slots) TlsFree(slot);
}

int FreeTlsSlots() {
  const std::vector<DWORD> taken = TakeAllTlsSlots();
  GiveBack(taken);
  return static_cast<int>(taken.size());
}

uintptr_t NextHandleValue() {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  return reinterpret_cast<uintptr_t>(event);
}

size_t CommittedPrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr;
       VirtualQuery(address, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

Holdings Measure() { return Holdings{FreeTlsSlots(), NextHandleValue(), CommittedPrivateBytes()}; }

void Print(int cycle, const Holdings& held) {
  std::printf("after cycle %d: %d free thread-local slots, next handle 0x%lx, %lu KiB committed\n",
              cycle, held.free_tls_slots, static_cast<unsigned long>(held.next_handle),
              static_cast<unsigned long>(held.committed_private / 1024));
}

// Loaded, its functions found, `work` run on them, unloaded; the failures.
template <typename Work>
int UseModule(HMODULE module, const char* how, Work work) {
  if (module == nullptr) {
    std::printf("FAILED: %s: error %lu\n", how, GetLastError());
    return 1;
  }
  ModuleFunctions px{};
  int failures = FindModuleFunctions(module, &px) ? work(px) : 1;
  if (!FreeLibrary(module)) {
    std::printf("FAILED: FreeLibrary after %s\n", how);
    ++failures;
  }
  return failures;
}

// Bounds on what 1,990 cycles may add, each far below one lost per cycle:
// - thread-local slots: none; the module takes none.
// - handles: room for four that the process opens once, late, for itself;
//   one handle lost per cycle would add 1,990.
// - committed memory: four of the 64 KiB steps in which the heap grows, for
//   its fragmentation by the round trips' buffers; a loss of 132 bytes per
//   cycle would pass the bound.
constexpr int kHandleSlack = 4;
constexpr size_t kMemorySlack = 4 * 64 * 1024;
constexpr int kFirstMeasuredCycle = 10;

int Cycles(int count, const std::string& dir) {
  // Wine's own bcrypt.dll, which avutil-57.dll imports, brings Wine's
  // ucrtbase.dll, which loses some 230 bytes each time it is loaded and
  // unloaded. Windows keeps bcrypt.dll as a system DLL that most processes
  // have loaded; holding it here keeps that loss out of the count.
  const HMODULE bcrypt = LoadLibraryA("bcrypt.dll");
  int failures = 0;
  Holdings first{};
  for (int cycle = 1; cycle <= count; ++cycle) {
    failures += UseModule(LoadLibraryA("Parvenix.dll"), "LoadLibraryA(\"Parvenix.dll\")",
                          [&](const ModuleFunctions& px) {
                            return cycle % 10 == 0 ? RoundTrips(px, dir) : 0;
                          });
    if (failures != 0) {
      std::printf("FAILED: cycle %d\n", cycle);
      break;
    }
    if (cycle == kFirstMeasuredCycle) {
      first = Measure();
      Print(cycle, first);
    } else if (cycle == count && count > kFirstMeasuredCycle) {
      const Holdings last = Measure();
      Print(cycle, last);
      if (last.free_tls_slots < first.free_tls_slots) {
        std::printf("FAILED: %d thread-local slots lost\n", first.free_tls_slots - last.free_tls_slots);
        ++failures;
      }
      // Handle values step by 4.
      if (last.next_handle > first.next_handle + 4 * kHandleSlack) {
        std::printf("FAILED: %lu handles more\n",
                    static_cast<unsigned long>((last.next_handle - first.next_handle) / 4));
        ++failures;
      }
      if (last.committed_private > first.committed_private + kMemorySlack) {
        std::printf("FAILED: %lu KiB more committed\n",
                    static_cast<unsigned long>((last.committed_private - first.committed_private) / 1024));
        ++failures;
      }
    }
  }
  if (bcrypt != nullptr) FreeLibrary(bcrypt);
  std::printf("%d load and unload cycles: %d failed\n", count, failures);
  return failures == 0 ? 0 : 1;
}

int TlsLeft(int left) {
  std::vector<DWORD> taken = TakeAllTlsSlots();
  for (int i = 0; i < left && !taken.empty(); ++i) {
    TlsFree(taken.back());
    taken.pop_back();
  }
  const HMODULE module = LoadLibraryA("Parvenix.dll");
  int failures = 0;
  if (module == nullptr) {
    std::printf("with %d thread-local slots free, LoadLibraryA returned NULL (error %lu)\n", left,
                GetLastError());
  } else {
    failures = UseModule(module, "LoadLibraryA(\"Parvenix.dll\")",
                         [](const ModuleFunctions& px) { return RunTypeTests(px); });
    std::printf("with %d thread-local slots free, the module loaded and ran: %d failed\n", left,
                failures);
  }
  GiveBack(taken);
  return failures == 0 ? 0 : 1;
}

int OwnFolder(const std::string& given) {
  // The altered search takes a full path, as a host's own is.
  char path[MAX_PATH];
  const DWORD length = GetFullPathNameA(given.c_str(), MAX_PATH, path, nullptr);
  if (length == 0 || length >= MAX_PATH) {
    std::printf("FAILED: GetFullPathNameA(\"%s\"): error %lu\n", given.c_str(), GetLastError());
    return 1;
  }
  int failures = 0;
  // The fixture: a plain load looks for the DLLs that the module imports in
  // the host's folder, the system's and the current one, and finds none.
  const HMODULE plain = LoadLibraryA(path);
  if (plain != nullptr || GetLastError() != ERROR_MOD_NOT_FOUND) {
    std::printf("FAILED: the codec DLLs are within a plain load's reach\n");
    if (plain != nullptr) FreeLibrary(plain);
    ++failures;
  }
  auto types = [](const ModuleFunctions& px) { return RunTypeTests(px); };
  // The folder of the module stands in for the host's own in the search for
  // the DLLs that the module imports.
  failures += UseModule(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH),
                        "LoadLibraryExA with LOAD_WITH_ALTERED_SEARCH_PATH", types);
  // Or the host names the folder for every load that follows.
  const std::string full = path;
  const std::string folder = full.substr(0, full.find_last_of('\\'));
  if (!SetDllDirectoryA(folder.c_str())) {
    std::printf("FAILED: SetDllDirectoryA: error %lu\n", GetLastError());
    ++failures;
  }
  failures += UseModule(LoadLibraryA("Parvenix.dll"), "LoadLibraryA after SetDllDirectoryA", types);
  SetDllDirectoryA(nullptr);
  std::printf("the module in a folder of its own: %d failed\n", failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "cycles" && argc == 4) return Cycles(std::atoi(argv[2]), argv[3]);
  if (command == "tls-left" && argc == 3) return TlsLeft(std::atoi(argv[2]));
  if (command == "own-folder" && argc == 3) return OwnFolder(argv[2]);
  std::printf("usage: unload_host cycles COUNT DIR | tls-left FREE | own-folder PATH\n");
  return 2;
}
