// A value changed only by interlocked exchange, increment and decrement and
// read by a plain load: the counter of every semaphore, and the holder of the
// library's process-wide pointers and flags.
//
// It is as wide as a pointer, so that a pointer kept in it survives whole on
// 64-bit builds. As a number it is a signed 32-bit value: numbers go in
// sign-extended, the counter moves by one at a time and so never leaves the
// 32-bit range, and reading a number takes the low 32 bits. On 32-bit builds
// the two views are the same word.
#ifndef PARVENIX_LIBRARY_INTERLOCKED_VALUE_H
#define PARVENIX_LIBRARY_INTERLOCKED_VALUE_H

#include <cstdint>

class InterlockedValue {
 public:
  // Constant-initialised, so that a static one is ready before any load-time
  // code runs; nothing else can see the object while it is being built.
  constexpr explicit InterlockedValue(bool value) : value_(value ? 1 : 0) {}
  constexpr explicit InterlockedValue(int32_t value) : value_(value) {}
  explicit InterlockedValue(void* pointer);

  InterlockedValue(const InterlockedValue&) = delete;
  InterlockedValue& operator=(const InterlockedValue&) = delete;

  // Exchange the value in; each yields the value assigned.
  int32_t operator=(int32_t value);
  void* operator=(void* pointer);

  // Add or subtract 1 atomically; each yields the new value.
  int32_t Increment();
  int32_t Decrement();

  // The current value by a plain load, as a number or as a pointer.
  operator int32_t() const { return Value(); }
  int32_t Value() const;
  void* Pointer() const;

 private:
  intptr_t value_;
};

#endif
