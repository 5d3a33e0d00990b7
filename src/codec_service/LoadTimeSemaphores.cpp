#include "codec_service/LoadTimeSemaphores.h"

#include "platform/LoadOrder.h"

// One priority for the three: within a file, objects of the same priority are
// built in the order they are defined here and destroyed in the reverse.
PX_LOAD_OBJECT(PX_LOAD_ORDER_CODEC_SERVICE) GSemaphore xvid_s("xvid_s", true);
PX_LOAD_OBJECT(PX_LOAD_ORDER_CODEC_SERVICE) GSemaphore vcm_s("vcm_s", true);
PX_LOAD_OBJECT(PX_LOAD_ORDER_CODEC_SERVICE)
GSemaphore h264_decoder_class_s("h264_decoder_class_s", true);
