/* The few memory-mapping calls the tests use to fence buffers with
 * inaccessible pages, on Windows' virtual memory calls. Anonymous private
 * mappings only, released whole. */
#ifndef PARVENIX_TESTS_COMPAT_SYS_MMAN_H
#define PARVENIX_TESTS_COMPAT_SYS_MMAN_H

#pragma GCC system_header

#include <stddef.h>
#include "../lean_windows.h"

#define PROT_NONE 0
#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_NORESERVE 0x4000
#define MAP_FAILED ((void *)-1)

static inline DWORD px_compat_protection(int prot) {
  if (prot & PROT_WRITE) return PAGE_READWRITE;
  if (prot & PROT_READ) return PAGE_READONLY;
  return PAGE_NOACCESS;
}

/* An inaccessible mapping is address space alone; making pages accessible
 * backs them with memory. */
static inline void *mmap(void *address, size_t length, int prot, int flags, int fd, long offset) {
  (void)address;
  (void)flags;
  (void)fd;
  (void)offset;
  const DWORD type = prot == PROT_NONE ? MEM_RESERVE : MEM_RESERVE | MEM_COMMIT;
  void *mapping = VirtualAlloc(NULL, length, type, px_compat_protection(prot));
  return mapping != NULL ? mapping : MAP_FAILED;
}

static inline int mprotect(void *address, size_t length, int prot) {
  DWORD previous;
  if (prot != PROT_NONE)
    return VirtualAlloc(address, length, MEM_COMMIT, px_compat_protection(prot)) != NULL ? 0 : -1;
  if (VirtualProtect(address, length, PAGE_NOACCESS, &previous)) return 0;
  /* Pages never backed are inaccessible already. */
  MEMORY_BASIC_INFORMATION state;
  return VirtualQuery(address, &state, sizeof state) != 0 && state.State == MEM_RESERVE ? 0 : -1;
}

static inline int munmap(void *address, size_t length) {
  (void)length;
  return VirtualFree(address, 0, MEM_RELEASE) ? 0 : -1;
}

#endif
