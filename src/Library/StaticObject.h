// Storage for one of the library's load-time objects, built and destroyed by
// explicit calls so that the load order decides both, and destroyed at most
// once: an error exit during the unload runs the at-exit list again, and an
// object it has already passed must not be destroyed a second time.
#ifndef PARVENIX_LIBRARY_STATIC_OBJECT_H
#define PARVENIX_LIBRARY_STATIC_OBJECT_H

#include <cstdint>
#include <new>
#include <utility>

#include "Library/InterlockedValue.h"

// Every building and destruction of a load-time object, in order, for
// diagnostics and tests: '+' or '-' and the object's label.
struct StaticObjectEvent {
  char sign;
  const char* label;
};
constexpr int32_t kStaticObjectEvents = 64;
// The number of events so far (the journal keeps the first 64).
int32_t StaticObjectEventCount();
StaticObjectEvent StaticObjectEventAt(int32_t index);
// Told of every event as it happens when set; null at load. Only tests set it.
using StaticObjectObserver = void (*)(char sign, const char* label);
extern StaticObjectObserver StaticObjectWatcher;

void NoteStaticObject(char sign, const char* label);

template <typename T>
class StaticObject {
 public:
  // Constant-initialised: no code runs for it before the load order's turn,
  // and nothing of it is destroyed behind the library's back.
  constexpr explicit StaticObject(const char* label) : label_(label) {}
  StaticObject(const StaticObject&) = delete;
  StaticObject& operator=(const StaticObject&) = delete;

  template <typename... Args>
  void Build(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
    built_ = true;
    NoteStaticObject('+', label_);
  }

  // Destroys the object when it is built; the first caller wins.
  void Destroy() {
    if (built_.Value() == 0 || destroyed_.Increment() != 1) return;
    built_ = int32_t{0};
    NoteStaticObject('-', label_);
    Get()->~T();
  }

  bool IsBuilt() const { return built_.Value() != 0; }
  T* Get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return Get(); }
  T& operator*() { return *Get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)] = {};
  const char* label_;
  InterlockedValue built_{false};
  InterlockedValue destroyed_{false};
};

#endif
