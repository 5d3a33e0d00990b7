/*
 * Resolves the module's exports twice, by decorated name and by ordinal, and copies the addresses
 * into the caller's typed function table. A mismatch is printed and remembered rather than ending
 * the search, so one run reports them all. The table is filled even then and may hold null
 * pointers, so callers must look at the result before using it.
 */
#include "ModuleLoader.h"

#include <cstdio>
#include <cstring>

namespace {

struct Export {
  const char* name;
  WORD ordinal;
};
// The module's export table as a host relies on it.
const Export kExports[10] = {{"_PX_CreateObject@8", 1},
                             {"_PX_DecodeJPEG@36", 2},
                             {"_PX_Decoder_DecodeVideoFrame@28", 3},
                             {"_PX_Decoder_ExitDecoder@8", 4},
                             {"_PX_Decoder_InitDecoder@20", 5},
                             {"_PX_DestroyObject@8", 6},
                             {"_PX_Encoder_EncodeVF@36", 7},
                             {"_PX_Encoder_ExitEncoder@8", 8},
                             {"_PX_Encoder_InitEncoder@56", 9},
                             {"_PX_MemCopy@12", 10}};

// Copies the address bytes, which avoids a cast between unrelated function pointer types; the
// assertion guarantees that both sides have one size.
template <typename Function>
void Take(FARPROC address, Function* slot) {
  static_assert(sizeof(address) == sizeof(*slot), "one pointer");
  std::memcpy(slot, &address, sizeof address);
}

}  // namespace

bool FindModuleFunctions(HMODULE module, ModuleFunctions* px) {
  FARPROC found[10];
  bool ok = true;
  for (int i = 0; i < 10; ++i) {
    const FARPROC by_name = GetProcAddress(module, kExports[i].name);
    const FARPROC by_ordinal = GetProcAddress(module, MAKEINTRESOURCEA(kExports[i].ordinal));
    // The null test is needed because two failed lookups would compare equal.
    if (by_name == nullptr || by_name != by_ordinal) {
      std::printf("FAILED: %s by name and ordinal %u\n", kExports[i].name, kExports[i].ordinal);
      ok = false;
    }
    found[i] = by_name;
  }
  // Undecorated names are not exported.
  if (GetProcAddress(module, "PX_CreateObject") != nullptr ||
      GetProcAddress(module, "PX_CreateObject@8") != nullptr ||
      GetProcAddress(module, MAKEINTRESOURCEA(11)) != nullptr) {
    std::printf("FAILED: the module exports more than the ten decorated names\n");
    ok = false;
  }
  // These indexes follow the order of kExports, so reordering that table means changing them as
  // well.
  Take(found[0], &px->CreateObject);
  Take(found[1], &px->DecodeJPEG);
  Take(found[2], &px->DecodeVideoFrame);
  Take(found[3], &px->ExitDecoder);
  Take(found[4], &px->InitDecoder);
  Take(found[5], &px->DestroyObject);
  Take(found[6], &px->EncodeVF);
  Take(found[7], &px->ExitEncoder);
  Take(found[8], &px->InitEncoder);
  Take(found[9], &px->MemCopy);
  return ok;
}
