/*
 * Keeps the blocks of graph data an effect fills while it processes and a dialog draws. A
 * registered context key owns at most one request, and a request owns its block from first
 * activation or first query until removal. Serving depends on a user count above zero and on the
 * interface mask matching the object's kind. Two recursive locks guard the lists; where both are
 * held, the registration lock is taken before the request lock, and new code must keep that order.
 * Settings threads wait for the locks, whereas the audio side only tries them and goes without
 * graph data when one is taken.
 */
#include "effects/framework/afx_interface.h"

#include <algorithm>
#include <new>

#include "effects/framework/effect_memory.h"

// A derived destructor has already run here, so the requests left are those no registration owned.
// No lock is taken: nobody else may use the object by now.
CAFXInterface::~CAFXInterface() {
  for (Request* r : requests_) FreeRequest(r);
}

CAFXInterface::Request* CAFXInterface::FindRequest(int handle) {
  for (Request* r : requests_)
    if (r->handle == handle) return r;
  return nullptr;
}

// The size handed back is the one the block was allocated with, since a request's size never
// changes after AddRequest.
void CAFXInterface::FreeRequest(Request* r) {
  if (r->buffer) FreeEffectMemory(r->buffer, r->size);
  delete r;
}

int CAFXInterface::AddRequest(uint32_t size, uint32_t flags) {
  auto* r = new (std::nothrow) Request{};
  if (!r) return -2;
  std::lock_guard<std::recursive_mutex> g(requestLock_);
  // Handles count up and are not reused after a removal, so a stale handle finds nothing rather
  // than a newer request.
  r->handle = nextHandle_++;
  r->flags = flags;
  r->size = size;
  requests_.push_back(r);
  return r->handle;
}

int CAFXInterface::RemoveRequest(int handle) {
  Request* gone = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(requestLock_);
    auto it = std::find_if(requests_.begin(), requests_.end(), [&](Request* r) { return r->handle == handle; });
    if (it == requests_.end()) return -2;
    gone = *it;
    // Once unlinked under the lock, no lookup can reach the request, so it can be freed after the
    // lock is released.
    requests_.erase(it);
  }
  FreeRequest(gone);
  return 0;
}

int CAFXInterface::ActivateRequest(int handle) {
  if (userCount_.load() <= 0) return 0;
  std::lock_guard<std::recursive_mutex> g(requestLock_);
  // The kind is used as a bit mask: a graph-drawing object has kind 4, and with mask bit 4 set 4 &
  // 4 is nonzero. The root's kind 0 matches no mask, so its requests never become active.
  const bool kindMatches = (static_cast<uint32_t>(GetInterfaceType()) & interfaceMask_.load()) != 0;
  auto activate = [&](Request* r) {
    if (!kindMatches) {
      r->state = 1;
      return false;
    }
    // The block is made here, off the audio thread, so that processing
    // only ever reads it.
    if (!r->buffer && r->size > 0) r->buffer = AllocEffectMemory(r->size);
    r->state = 2;
    return true;
  };
  if (handle == -1) {
    for (Request* r : requests_) {
      if (!activate(r)) {
        // All or nothing: one refusal also sets back the requests that were active before this
        // call. With an empty list the loop is skipped and the answer is 0, whatever the mask.
        for (Request* each : requests_) each->state = 1;
        return -2;
      }
    }
    return 0;
  }
  Request* r = FindRequest(handle);
  if (!r) return -2;
  return activate(r) ? 0 : -2;
}

int CAFXInterface::DeactivateRequest(int handle) {
  if (userCount_.load() <= 0) return 0;
  std::lock_guard<std::recursive_mutex> g(requestLock_);
  if (handle == -1) {
    for (Request* r : requests_) r->state = 1;
    return 0;
  }
  Request* r = FindRequest(handle);
  if (!r) return -2;
  // Only the state changes. The block stays allocated with its old contents, and the next
  // activation takes it up again instead of allocating.
  r->state = 1;
  return 0;
}

bool CAFXInterface::IsRequestActive(int handle) {
  std::lock_guard<std::recursive_mutex> g(requestLock_);
  Request* r = FindRequest(handle);
  return r && r->state == 2;
}

void* CAFXInterface::GetRequestBuffer(int handle, uint32_t* size) {
  if (userCount_.load() <= 0) return nullptr;
  std::lock_guard<std::recursive_mutex> g(requestLock_);
  // The lock ends with this return, so the pointer is good only until the request is removed.
  return RequestBufferLocked(handle, size);
}

void* CAFXInterface::RequestBufferLocked(int handle, uint32_t* size) {
  Request* r = FindRequest(handle);
  // On a null answer the caller's size is left untouched, so it must not be read then.
  if (!r || r->size == 0) return nullptr;
  // An active request got its block when it was activated; one that has
  // none then (memory ran out) stays without, so that the audio thread,
  // which asks only active requests, never allocates here.
  if (!r->buffer && r->state != 2) r->buffer = AllocEffectMemory(r->size);
  if (!r->buffer) return nullptr;
  if (size) *size = r->size;
  return r->buffer;
}

int CAFXInterface::RequestCount() {
  std::lock_guard<std::recursive_mutex> g(requestLock_);
  return static_cast<int>(requests_.size());
}

CAFXGraphicContextInterface::~CAFXGraphicContextInterface() {
  while (true) {
    int key;
    {
      std::lock_guard<std::recursive_mutex> g(registrationLock_);
      if (registrations_.empty()) break;
      // The key is copied because the lock is dropped before the removal, which erases the entry.
      // Each pass takes the new front until the list is empty.
      key = registrations_.front().key;
    }
    UnregisterGraphicContext(key);
  }
}

int CAFXGraphicContextInterface::DrawGraphic(int, void* deviceContext, const void* rect, const void*, uint32_t) {
  return deviceContext && rect ? -1 : -3;
}

int CAFXGraphicContextInterface::RegisterGraphicContext(int key, uint32_t flags, uint32_t size) {
  // Bits 1 and 2 exclude each other and bit 1 wins: flags 7 become 5, while flags 2 stay 2.
  if ((flags & 3u) == 3u) flags &= ~2u;
  std::lock_guard<std::recursive_mutex> g(registrationLock_);
  auto it = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) { return r.key == key; });
  // The earlier registration goes first, so a key appears at most once. If the new request then
  // fails, the key is left unregistered.
  if (it != registrations_.end()) {
    if (it->request >= 0) {
      RemoveRequest(it->request);
      requestRegistrations_.fetch_sub(1, std::memory_order_release);
    }
    registrations_.erase(it);
  }
  Registration reg{key, flags, -1};
  if (size != 0) {
    reg.request = AddRequest(size, flags);
    if (reg.request < 0) return -2;
  }
  try {
    registrations_.push_back(reg);
  } catch (const std::bad_alloc&) {
    if (reg.request >= 0) RemoveRequest(reg.request);
    return -2;
  }
  // Counted only after the entry is in the list, so a failed registration leaves the count that
  // the lock-free checks read unchanged.
  if (reg.request >= 0) requestRegistrations_.fetch_add(1, std::memory_order_release);
  return 0;
}

int CAFXGraphicContextInterface::UnregisterGraphicContext(int key) {
  std::lock_guard<std::recursive_mutex> g(registrationLock_);
  auto it = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) { return r.key == key; });
  if (it == registrations_.end()) return -2;
  if (it->request >= 0) {
    RemoveRequest(it->request);
    requestRegistrations_.fetch_sub(1, std::memory_order_release);
  }
  registrations_.erase(it);
  return 0;
}

int CAFXGraphicContextInterface::RequestOfLocked(int key) {
  for (const Registration& r : registrations_)
    if (r.key == key) return r.request;
  return -1;
}

// The audio thread's questions try the locks and never wait for them: while
// another thread holds one (activating the requests at an engine start in
// play, drawing, registering), the block finds no graph data and leaves
// the graph alone this once, as it would with no dialog open.
CAFXGraphicContextInterface::TriedRequest CAFXGraphicContextInterface::TryRequestOf(int key) {
  TriedRequest tried{std::unique_lock<std::recursive_mutex>(registrationLock_, std::try_to_lock), {}, -1};
  // Not owning the lock and having no request look the same to the caller: the handle stays -1.
  // The locks that were taken travel with the result and are released when it is destroyed.
  if (!tried.registrations.owns_lock()) return tried;
  const int request = RequestOfLocked(key);
  if (request < 0) return tried;
  tried.requests = std::unique_lock<std::recursive_mutex>(requestLock_, std::try_to_lock);
  if (tried.requests.owns_lock()) tried.handle = request;
  return tried;
}

bool CAFXGraphicContextInterface::IsGraphicDataActive(int key) {
  // Keeping the result in a local holds both locks while the request's state is read below.
  const TriedRequest tried = TryRequestOf(key);
  if (tried.handle < 0) return false;
  const Request* r = FindRequest(tried.handle);
  return r && r->state == 2;
}

void* CAFXGraphicContextInterface::GetGraphicDataBuffer(int key, int, uint32_t* size) {
  if (userCount_.load() <= 0) return nullptr;
  const TriedRequest tried = TryRequestOf(key);
  // Both locks are released on return; a caller that writes over a longer stretch needs
  // GraphicDataWrite, which keeps them.
  return tried.handle >= 0 ? RequestBufferLocked(tried.handle, size) : nullptr;
}

CAFXGraphicContextInterface::GraphicDataWrite::GraphicDataWrite(CAFXGraphicContextInterface* owner, int key) {
  if (owner == nullptr || owner->userCount_.load() <= 0) return;
  TriedRequest tried = owner->TryRequestOf(key);
  if (tried.handle < 0) return;
  const Request* r = owner->FindRequest(tried.handle);
  // Checked before the block is asked for: RequestBufferLocked allocates only for an inactive
  // request, so past this line it cannot. Each early return lets go of the tried locks and leaves
  // the data null.
  if (r == nullptr || r->state != 2) return;
  // Held to the scope's end: the block's writes finish before any removal
  // can free what they write into.
  registrations_ = std::move(tried.registrations);
  requests_ = std::move(tried.requests);
  data_ = static_cast<uint8_t*>(owner->RequestBufferLocked(tried.handle, &size_));
  if (data_ == nullptr) size_ = 0;
}

int CAFXGraphicContextInterface::ActivateGraphicRequests() {
  // Most effects offer no graph: their engine starts (a looped object's
  // chain starts again inside a block) take no lock for it.
  if (requestRegistrations_.load(std::memory_order_acquire) == 0) return 0;
  std::lock_guard<std::recursive_mutex> g(registrationLock_);
  // Single results are ignored, so a request that cannot be activated does not keep an engine from
  // starting. ActivateRequest takes the request lock inside the registration lock.
  for (const Registration& r : registrations_)
    if (r.request >= 0) ActivateRequest(r.request);
  return 0;
}

int CAFXGraphicContextInterface::DeactivateGraphicRequests() {
  if (requestRegistrations_.load(std::memory_order_acquire) == 0) return 0;
  std::lock_guard<std::recursive_mutex> g(registrationLock_);
  for (const Registration& r : registrations_)
    if (r.request >= 0) DeactivateRequest(r.request);
  return 0;
}

int CAFXGraphicContextInterface::RegistrationCount() {
  std::lock_guard<std::recursive_mutex> g(registrationLock_);
  // Counts keys registered without a data block too, unlike requestRegistrations_.
  return static_cast<int>(registrations_.size());
}
