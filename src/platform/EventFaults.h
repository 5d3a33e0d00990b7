// The faults that tests inject into the event calls, shared by both systems'
// sides of the event layer.
#ifndef PARVENIX_PLATFORM_EVENT_FAULTS_H
#define PARVENIX_PLATFORM_EVENT_FAULTS_H

#include "platform/Event.h"

// True once for each injected fault of this kind; one relaxed load otherwise.
bool TakeFault(EventCall call);

#endif
