// The Windows module's own allocation function. The module carries its own
// copy of the C++ runtime, whose nothrow operator new calls the throwing one
// and catches its exception. That alone would link the exception machinery
// into a module that throws and catches nothing: the DWARF unwinder, which
// at every load registers the module's tables under a lock object that it
// never gives back, and the runtime's reserve for exceptions, about 19 KiB
// set aside at load and never freed. Asking the C runtime's heap directly is
// what the runtime's operator new does before it would throw.
//
// Linked into Parvenix.dll alone: test programs that link the library's
// objects bring allocation functions of their own.
#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return std::malloc(bytes != 0 ? bytes : 1);
}
