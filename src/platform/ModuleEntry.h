// The module entry of a Windows library, called by the loader once the static
// objects are built and again before they are destroyed.
#ifndef PARVENIX_PLATFORM_MODULE_ENTRY_H
#define PARVENIX_PLATFORM_MODULE_ENTRY_H

#include <cstdint>

constexpr uint32_t kDllProcessDetach = 0;
constexpr uint32_t kDllProcessAttach = 1;
constexpr uint32_t kDllThreadAttach = 2;
constexpr uint32_t kDllThreadDetach = 3;

// Defined by the codec service; returns non-zero for success.
int DllMain(void* instance, uint32_t reason, void* reserved);

#endif
