#include "codec_service/JpegMemorySource.h"

namespace {

JpegMemorySource* SourceOf(j_decompress_ptr decompressor) {
  return reinterpret_cast<JpegMemorySource*>(decompressor->src);
}

// The library meets an end-of-image marker where the data ran out and ends
// the image by its own rules: a scan cut short is completed, a file without
// its image fails.
void SupplyEndMarker(JpegMemorySource* memory) {
  memory->source.next_input_byte = memory->end_marker;
  memory->source.bytes_in_buffer = sizeof memory->end_marker;
}

void InitSource(j_decompress_ptr decompressor) {
  JpegMemorySource* memory = SourceOf(decompressor);
  memory->source.next_input_byte = memory->data;
  memory->source.bytes_in_buffer = static_cast<size_t>(memory->length);
}

// Only called once the whole file has been handed over.
boolean FillInputBuffer(j_decompress_ptr decompressor) {
  std::fprintf(stderr, "Found error in FillInputBuffer()!\n");
  SupplyEndMarker(SourceOf(decompressor));
  return TRUE;
}

void SkipInputData(j_decompress_ptr decompressor, long count) {
  JpegMemorySource* memory = SourceOf(decompressor);
  const size_t skip = static_cast<size_t>(count);
  if (memory->source.bytes_in_buffer < skip) {
    std::fprintf(stderr, "Found error in SkipInputData()!\n");
    SupplyEndMarker(memory);
    return;
  }
  memory->source.next_input_byte += skip;
  memory->source.bytes_in_buffer -= skip;
}

void TermSource(j_decompress_ptr /*decompressor*/) {}

}  // namespace

void AttachJpegMemorySource(j_decompress_ptr decompressor, const void* data, int32_t length) {
  auto* memory = static_cast<JpegMemorySource*>((*decompressor->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
  decompressor->src = &memory->source;
  memory->source.init_source = InitSource;
  memory->source.fill_input_buffer = FillInputBuffer;
  memory->source.skip_input_data = SkipInputData;
  memory->source.resync_to_restart = jpeg_resync_to_restart;
  memory->source.term_source = TermSource;
  memory->source.next_input_byte = nullptr;
  memory->source.bytes_in_buffer = 0;
  memory->data = static_cast<const JOCTET*>(data);
  memory->length = length;
  memory->end_marker[0] = 0xFF;
  memory->end_marker[1] = JPEG_EOI;
}
