// What a host does with the module through its ten functions, the same for
// the Windows host (functions found in Parvenix.dll at run time) and for the
// Linux host that links libParvenix.so, so that the two can be compared.
#ifndef PARVENIX_TESTS_WINDOWS_MODULE_SCENARIO_H
#define PARVENIX_TESTS_WINDOWS_MODULE_SCENARIO_H

#include <cstdio>
#include <string>
#include <vector>

#include "parvenix.h"

// The ten functions as the host reaches them, in the module's calling convention.
struct ModuleFunctions {
  void*(PX_CALL* CreateObject)(int32_t, int32_t);
  bool(PX_CALL* DecodeJPEG)(const void*, int32_t, int32_t, void*, int32_t, int32_t*, int32_t*,
                            bool, int32_t);
  bool(PX_CALL* DecodeVideoFrame)(void*, int32_t, const void*, int32_t, void*, bool, int32_t);
  void(PX_CALL* ExitDecoder)(void*, int32_t);
  bool(PX_CALL* InitDecoder)(void*, int32_t, int32_t, int32_t, int32_t);
  void(PX_CALL* DestroyObject)(void*, int32_t);
  bool(PX_CALL* EncodeVF)(void*, int32_t, const void*, const void*, const void*, void*, int32_t*,
                          bool*, bool);
  void(PX_CALL* ExitEncoder)(void*, int32_t);
  bool(PX_CALL* InitEncoder)(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t, int32_t, int32_t, int32_t, const char*);
  void*(PX_CALL* MemCopy)(void*, const void*, int32_t);
};

// Each runs one part of the scenario, prints what failed to stdout and
// returns the number of failures.

// The type tests of every function.
int RunTypeTests(const ModuleFunctions& px);

// Encodes the generated clip: MPEG-4 from each of its four input formats and
// H.264 from I420. Each stream is decoded back and its pictures must come
// close to the clip; each is also written into `dir` as length-prefixed
// frames, the inputs of DecodeStreams.
int EncodeStreams(const ModuleFunctions& px, const std::string& dir);

// Decodes the streams that EncodeStreams wrote into `dir` into every output
// format (both flips for MPEG-4) at two alignments of the picture buffer,
// and the JPEG files into both pixel formats, both orders and both methods;
// writes one line per decode to `report`: what came out and a hash of its bytes.
int DecodeStreams(const ModuleFunctions& px, const std::string& dir,
                  const std::vector<std::string>& jpeg_files, std::FILE* report);

// One MPEG-4 round trip from I420 and one H.264 round trip, each decoded back
// and compared with the clip; the streams go into `dir` as EncodeStreams
// writes them.
int RoundTrips(const ModuleFunctions& px, const std::string& dir);

// PX_MemCopy over sizes around the fast copy's threshold and every alignment.
int RunCopies(const ModuleFunctions& px);

// A misuse that ends the process: PX_MemCopy with a null destination.
void MisuseMemCopy(const ModuleFunctions& px);

#endif
