/*
 * Counts every building and destruction of a load-time object, keeps the earliest in a fixed array
 * and tells the watcher, if one is set.
 */
#include "Library/StaticObject.h"

namespace {

StaticObjectEvent journal[kStaticObjectEvents] = {};
InterlockedValue journal_count(false);

}  // namespace

StaticObjectObserver StaticObjectWatcher = nullptr;

void NoteStaticObject(char sign, const char* label) {
  // The first event gets index 0; the 65th gets 64 and is counted but not stored.
  const int32_t index = journal_count.Increment() - 1;
  if (index < kStaticObjectEvents) journal[index] = StaticObjectEvent{sign, label};
  if (StaticObjectWatcher != nullptr) StaticObjectWatcher(sign, label);
}

int32_t StaticObjectEventCount() { return journal_count.Value(); }

StaticObjectEvent StaticObjectEventAt(int32_t index) {
  // The count goes on past 64, so the array needs its own bound.
  if (index < 0 || index >= kStaticObjectEvents || index >= journal_count.Value())
    return StaticObjectEvent{'\0', nullptr};
  return journal[index];
}
