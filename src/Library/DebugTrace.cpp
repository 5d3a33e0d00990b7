/*
 * Formats a message and passes it on in two separately locked stages: the first measures the text
 * and copies long ones in pieces, the second calls the receiver.
 */
#include "Library/DebugTrace.h"

#include <cstdarg>
#include <cstdio>

#include "Library/SemaphoreLock.h"
#include "Library/Tools.h"

uint8_t TraceEnabled = 1;
TraceReceiver TraceSink = nullptr;

namespace {

constexpr int32_t kTraceBuffer = 16384;
// Texts this long pass through a bounded scratch, piece by piece; nothing reads the pieces.
constexpr uint32_t kPiecesFrom = 511;
constexpr int32_t kPiece = 200;
constexpr int32_t kPieceBuffer = 1024;

}  // namespace

void DebugTrace(const char* format, ...) {
  if (TraceEnabled == 0) return;
  char text[kTraceBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  TraceText(text);
}

void TraceText(const char* text) {
  {
    SemaphoreLock lock(debug_trace_s.Get());
    const uint32_t length = StrLen(text, __FILE__, __LINE__);
    if (length >= kPiecesFrom) {
      char piece[kPieceBuffer];
      // A text of 511 characters takes three passes, at offsets 0, 200 and 400.
      for (uint32_t offset = 0; offset < length; offset += kPiece)
        StrCopyN(piece, text + offset, kPieceBuffer, kPiece);
    }
  }
  // The block above has ended, so its lock is released before this wait and the two semaphores are
  // not held together.
  r_trace_s->Wait();
  if (TraceSink != nullptr) TraceSink(text);
  r_trace_s->Signal();
}
