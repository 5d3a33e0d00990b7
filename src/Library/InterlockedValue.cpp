/*
 * Changes go through platform interlocked calls on one pointer-wide word that numbers and pointers
 * share, so storing either kind replaces the other.
 */
#include "Library/InterlockedValue.h"

#include "platform/Interlocked.h"

InterlockedValue::InterlockedValue(void* pointer) : value_(0) {
  InterlockedExchange(&value_, reinterpret_cast<intptr_t>(pointer));
}

int32_t InterlockedValue::operator=(int32_t value) {
  InterlockedExchange(&value_, value);
  return value;
}

void* InterlockedValue::operator=(void* pointer) {
  InterlockedExchange(&value_, reinterpret_cast<intptr_t>(pointer));
  return pointer;
}

int32_t InterlockedValue::Increment() {
  return static_cast<int32_t>(InterlockedIncrement(&value_));
}

int32_t InterlockedValue::Decrement() {
  return static_cast<int32_t>(InterlockedDecrement(&value_));
}

// Keeps the low 32 bits, so a wider pointer comes back whole only through Pointer.
int32_t InterlockedValue::Value() const { return static_cast<int32_t>(InterlockedRead(&value_)); }

void* InterlockedValue::Pointer() const {
  return reinterpret_cast<void*>(InterlockedRead(&value_));
}
