// The module entry of a Windows library, called by the loader once the static
// objects are built and again before they are destroyed.
#ifndef PARVENIX_PLATFORM_MODULE_ENTRY_H
#define PARVENIX_PLATFORM_MODULE_ENTRY_H

#include <cstdint>

constexpr uint32_t kDllProcessDetach = 0;
constexpr uint32_t kDllProcessAttach = 1;
constexpr uint32_t kDllThreadAttach = 2;
constexpr uint32_t kDllThreadDetach = 3;

// Defined by the codec service; returns non-zero for success. On Windows it is
// the module's real entry, which the C runtime's start-up code calls after the
// static objects are built, with the system's calling convention; elsewhere
// ModuleEntry_posix.cpp calls it the same way.
#if defined(_WIN32)
extern "C" int __stdcall DllMain(void* instance, uint32_t reason, void* reserved);
#define PX_MODULE_ENTRY extern "C" int __stdcall
#else
int DllMain(void* instance, uint32_t reason, void* reserved);
#define PX_MODULE_ENTRY int
#endif

#endif
