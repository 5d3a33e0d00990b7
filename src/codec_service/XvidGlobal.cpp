/*
 * InitXvidOnce can precede every encoder creation: the once flag lets later calls pass straight
 * through without repeating the set-up.
 */
#include "codec_service/XvidGlobal.h"

#include <xvid.h>

#include <mutex>

int32_t XvidInitCount = 0;

void InitXvidOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    ++XvidInitCount;
    xvid_gbl_init_t init{};
    init.version = kXvidApiVersion;
    init.cpu_flags = 0;  // let XviD detect the processor itself
    init.debug = 0;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  });
}
