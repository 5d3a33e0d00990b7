// Stands in for the Windows loader's calls of the module entry: attach after
// every static initialiser of the library, detach before the destructors.
#include "platform/ModuleEntry.h"

namespace {

// 65535 is the lowest priority: it runs after every initialiser that has one.
__attribute__((constructor(65535))) void AttachModule() {
  DllMain(nullptr, kDllProcessAttach, nullptr);
}

__attribute__((destructor(65535))) void DetachModule() {
  DllMain(nullptr, kDllProcessDetach, nullptr);
}

}  // namespace
