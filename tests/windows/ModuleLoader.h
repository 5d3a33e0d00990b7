// How a Windows host finds the module's ten functions once it has loaded
// Parvenix.dll: by decorated name and by ordinal, which must agree.
#ifndef PARVENIX_TESTS_WINDOWS_MODULE_LOADER_H
#define PARVENIX_TESTS_WINDOWS_MODULE_LOADER_H

#include <windows.h>

#include "ModuleScenario.h"

// Fills `px` from the loaded `module`; prints every function that is missing
// or whose name and ordinal disagree, and any export beyond the ten, and is
// then false.
bool FindModuleFunctions(HMODULE module, ModuleFunctions* px);

#endif
