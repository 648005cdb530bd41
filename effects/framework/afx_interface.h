#pragma once
// The interface bases of every effect object. Only what the effect base
// relies on lives here: the interface kind, the count of queued interface
// requests and the delete-after-requests mark.
#include <atomic>
#include <cstdint>

class CAFXInterface {
 public:
  CAFXInterface() = default;
  virtual ~CAFXInterface() = default;
  CAFXInterface(const CAFXInterface&) = delete;
  CAFXInterface& operator=(const CAFXInterface&) = delete;

  int QueuedRequestCount() const { return queuedRequests_.load(); }
  // Returns the number of queued requests; when above 0 the object is marked
  // to be deleted once they are done.
  int MarkDeleteAfterRequests() {
    const int n = queuedRequests_.load();
    if (n > 0) deleteAfterRequests_ = true;
    return n;
  }
  bool IsMarkedDeleteAfterRequests() const { return deleteAfterRequests_; }

 protected:
  std::atomic<int> queuedRequests_{0};
  bool deleteAfterRequests_ = false;
};

class CAFXGraphicContextInterface : public CAFXInterface {
 public:
  // Tell registered graph requests that the engine started or play stopped.
  virtual void NotifyPlayStart() {}
  virtual void NotifyPlayStop() {}
};
