// The Linux host of the module scenario: the same work through the linked
// libParvenix.so, whose report the Windows module must equal byte for byte.
//
//   reference_host encode DIR
//   reference_host decode DIR JPEG...   (the report goes to stdout)
#include <cstdio>
#include <string>
#include <vector>

#include "ModuleScenario.h"

int main(int argc, char** argv) {
  const ModuleFunctions px{PX_CreateObject,  PX_DecodeJPEG,       PX_Decoder_DecodeVideoFrame,
                           PX_Decoder_ExitDecoder, PX_Decoder_InitDecoder, PX_DestroyObject,
                           PX_Encoder_EncodeVF, PX_Encoder_ExitEncoder, PX_Encoder_InitEncoder,
                           PX_MemCopy};
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "encode" && argc == 3) return EncodeStreams(px, argv[2]) == 0 ? 0 : 1;
  if (command == "decode" && argc >= 3) {
    const std::vector<std::string> jpegs(argv + 3, argv + argc);
    return DecodeStreams(px, argv[2], jpegs, stdout) == 0 ? 0 : 1;
  }
  std::printf("usage: reference_host encode DIR | decode DIR JPEG...\n");
  return 2;
}
