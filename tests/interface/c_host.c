/* A C host: the public header compiles as C99 and the module links and
 * answers through it. */
#include <stdio.h>
#include <string.h>

#include "parvenix.h"

/* Counts failed checks instead of stopping at the first, so one run reports them all; main turns a
   non-zero count into exit status 1. */
static int failures;

static void check(int ok, const char *what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  void *object;
  unsigned char source[300], destination[300];

  check(PX_CreateObject(4, 0) == NULL, "type 4 gives no object");
  check(PX_CreateObject(-1, 0) == NULL, "type -1 gives no object");
  /* There is no result to check: the step passes if the program survives it. */
  PX_DestroyObject(NULL, PX_CODEC_MPEG4_ENCODER);

  object = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  check(object != NULL, "an MPEG-4 encoder object");
  check(!PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_ENCODER, 64, 64, PX_PIXEL_I420),
        "decoder init refuses an encoder type");
  /* The type matches the object here, so the refusal has to come from the missing init. Neither
     buffer has been filled yet. */
  check(!PX_Encoder_EncodeVF(object, PX_CODEC_MPEG4_ENCODER, source, NULL, NULL, destination,
                             NULL, NULL, false),
        "encoding before init fails");
  PX_Encoder_ExitEncoder(object, PX_CODEC_MPEG4_ENCODER);
  PX_DestroyObject(object, PX_CODEC_MPEG4_ENCODER);

  memset(source, 0x5a, sizeof source);
  check(PX_MemCopy(destination, source, (int32_t)sizeof source) == destination, "copy returns dst");
  check(memcmp(destination, source, sizeof source) == 0, "copy copies");

  printf("c_host: %s\n", failures ? "FAILED" : "ok");
  return failures ? 1 : 0;
}
