/*
 * Runs XviD's global initialisation behind a process-wide once-flag, so whichever of encoder or
 * decoder opens first triggers it and later calls skip it.
 */
#include "codec_service/XvidGlobal.h"

#include <xvid.h>

#include "Library/OnceFlag.h"

int32_t XvidInitCount = 0;

namespace {

OnceFlag xvid_initialised;

}  // namespace

void InitXvidOnce() {
  xvid_initialised.Run([] {
    ++XvidInitCount;
    xvid_gbl_init_t init{};
    init.version = kXvidApiVersion;
    init.cpu_flags = 0;  // let XviD detect the processor itself
    init.debug = 0;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  });
}
