// A base that gives every class derived from it one process-wide semaphore,
// its class semaphore, and remembers the class's first live instance.
#ifndef PARVENIX_LIBRARY_SYNCHRONIZED_CLASS_H
#define PARVENIX_LIBRARY_SYNCHRONIZED_CLASS_H

#include "Library/Allocation.h"
#include "Library/GSemaphore.h"
#include "Library/InterlockedValue.h"

template <typename T>
class SynchronizedClass {
 public:
  // A new class semaphore "SynchronizedClass", free (none when it cannot be
  // allocated), and this object as the first instance when there is none.
  SynchronizedClass() {
    class_semaphore = static_cast<void*>(NewObject<GSemaphore>("SynchronizedClass", true));
    if (first_instance.Pointer() == nullptr) first_instance = static_cast<void*>(this);
  }

  // Clears the first instance when it is this one, and destroys the class
  // semaphore with its state check.
  virtual ~SynchronizedClass() {
    if (first_instance.Pointer() == static_cast<void*>(this)) first_instance = nullptr;
    auto* semaphore = static_cast<GSemaphore*>(class_semaphore.Pointer());
    if (semaphore != nullptr) {
      delete semaphore;
      class_semaphore = nullptr;
    }
  }

  SynchronizedClass(const SynchronizedClass&) = delete;
  SynchronizedClass& operator=(const SynchronizedClass&) = delete;

  static GSemaphore* ClassSemaphore() {
    return static_cast<GSemaphore*>(class_semaphore.Pointer());
  }
  static void* FirstInstance() { return first_instance.Pointer(); }

 private:
  // Empty at load; constant-initialised, so they are there before any load-time code.
  static InterlockedValue class_semaphore;
  static InterlockedValue first_instance;
};

template <typename T>
InterlockedValue SynchronizedClass<T>::class_semaphore{false};
template <typename T>
InterlockedValue SynchronizedClass<T>::first_instance{false};

#endif
