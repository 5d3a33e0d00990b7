// The fast copy's kernels, each of the form of a kernel-table slot. They copy
// forward and need no alignment except where their name says so; the aligned
// ones need both pointers on a 16-byte boundary. Only in builds with x86
// kernels.
#ifndef PARVENIX_LIBRARY_FAST_MEM_COPY_KERNELS_H
#define PARVENIX_LIBRARY_FAST_MEM_COPY_KERNELS_H

#include <cstddef>

#if PARVENIX_HAVE_X86_KERNELS

// 64-byte blocks of MMX moves after aligning the destination to 8; bytes
// below 72. Leaves the floating-point state clean.
void* FastMemCopyMMX(void* destination, const void* source, size_t count);
// 128-byte blocks of unaligned loads and aligned cached stores after aligning
// the destination to 16; bytes below 144.
void* FastMemCopySSE2Unaligned(void* destination, const void* source, size_t count);
// 128-byte blocks of aligned loads and cached stores; bytes below 128.
void* FastMemCopySSE2Aligned(void* destination, const void* source, size_t count);
// As FastMemCopySSE2Unaligned with non-temporal stores.
void* FastMemCopySSE2StreamUnaligned(void* destination, const void* source, size_t count);
// As FastMemCopySSE2Aligned with non-temporal stores.
void* FastMemCopySSE2StreamAligned(void* destination, const void* source, size_t count);

#endif

#endif
