#include "platform/Event.h"
#include "platform/EventFaults.h"

#include <pthread.h>

#include <new>

struct PlatformEvent {
  pthread_mutex_t mutex;
  pthread_cond_t condition;
  bool set;
};

EventHandle CreateAutoResetEvent(bool initially_set) {
  if (TakeFault(EventCall::kCreate)) return nullptr;
  auto* event = new (std::nothrow) PlatformEvent;
  if (event == nullptr) return nullptr;
  if (pthread_mutex_init(&event->mutex, nullptr) != 0) {
    delete event;
    return nullptr;
  }
  if (pthread_cond_init(&event->condition, nullptr) != 0) {
    pthread_mutex_destroy(&event->mutex);
    delete event;
    return nullptr;
  }
  event->set = initially_set;
  return event;
}

bool SetEvent(EventHandle event) {
  if (event == nullptr || TakeFault(EventCall::kSet)) return false;
  if (pthread_mutex_lock(&event->mutex) != 0) return false;
  event->set = true;
  // One waiter is enough: it resets the event, so a second would block again.
  const bool signalled = pthread_cond_signal(&event->condition) == 0;
  return pthread_mutex_unlock(&event->mutex) == 0 && signalled;
}

bool WaitForEvent(EventHandle event) {
  if (event == nullptr || TakeFault(EventCall::kWait)) return false;
  if (pthread_mutex_lock(&event->mutex) != 0) return false;
  while (!event->set) {
    if (pthread_cond_wait(&event->condition, &event->mutex) != 0) {
      pthread_mutex_unlock(&event->mutex);
      return false;
    }
  }
  event->set = false;
  return pthread_mutex_unlock(&event->mutex) == 0;
}

bool CloseEvent(EventHandle event) {
  if (event == nullptr || TakeFault(EventCall::kClose)) return false;
  const bool condition_gone = pthread_cond_destroy(&event->condition) == 0;
  const bool mutex_gone = pthread_mutex_destroy(&event->mutex) == 0;
  delete event;
  return condition_gone && mutex_gone;
}
