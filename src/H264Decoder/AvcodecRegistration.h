// libavcodec's codecs are registered once per process, at the first creation
// of an H.264 decoder.
#ifndef PARVENIX_H264_DECODER_AVCODEC_REGISTRATION_H
#define PARVENIX_H264_DECODER_AVCODEC_REGISTRATION_H

// True once the registration has run; never cleared.
bool AvcodecRegistered();

// Runs the registration the first time it is called in the process; every
// caller, also one racing the first on another thread, returns after it is done.
void RegisterAvcodecOnce();

// How many times the registration itself has run (0 or 1).
int AvcodecRegistrationCount();

#endif
