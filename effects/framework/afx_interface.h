#pragma once
// The interface bases of every effect object: the root answers which kind of
// interface an object is, counts the users that hold the interface and keeps
// the graph-data requests (blocks the object fills while it processes, so
// that a dialog can draw them); the graphic-context base adds the drawing and
// the registrations that each own one request.
//
// Requests are addressed by a handle that stays valid while the request
// exists: removing one request never changes which request another handle
// names.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CAFXInterface {
 public:
  CAFXInterface() = default;
  virtual ~CAFXInterface();
  CAFXInterface(const CAFXInterface&) = delete;
  CAFXInterface& operator=(const CAFXInterface&) = delete;

  // Interface kinds: 0 the root, 4 an object that draws graphs.
  virtual int GetInterfaceType() { return 0; }
  // An effect that offers graph data registers it here; -1 nothing registered.
  virtual int RequestGraphicData(void* /*context*/) { return -1; }

  // --- Any thread but the audio thread: these allocate or free. ---
  // A new inactive request (no buffer yet); its handle.
  [[nodiscard]] int AddRequest(uint32_t size, uint32_t flags);
  // 0 done, -2 for a handle that names no request.
  int RemoveRequest(int handle);
  // Makes the request (or every request, handle -1) active and gives it its
  // buffer. With no users 0 and nothing changes; -2 for a handle that names
  // no request or an interface kind outside the mask (all are deactivated
  // when one of all fails).
  int ActivateRequest(int handle);
  // 0; -2 for a handle that names no request.
  int DeactivateRequest(int handle);

  // --- Any thread: read only. ---
  [[nodiscard]] bool IsRequestActive(int handle);
  // The request's block and its size; null with no users, for a missing
  // request, a size of 0 or a block that could not be allocated. The block
  // is made at activation; off the audio thread a missing block is made
  // here (the audio thread only reads active requests).
  [[nodiscard]] void* GetRequestBuffer(int handle, uint32_t* size);
  [[nodiscard]] int RequestCount();

  // The users that hold the interface. While the count is above 0 requests
  // are served; a release that finds users marks the object instead.
  int AddUser() { return ++userCount_; }
  int RemoveUser() { return --userCount_; }
  // The user count; when above 0 the release-pending mark is set.
  int HasUsers() {
    const int n = userCount_.load();
    if (n > 0) releasePending_ = true;
    return n;
  }
  bool IsReleasePending() const { return releasePending_; }
  void SetInterfaceMask(uint32_t mask) { interfaceMask_ = mask; }
  uint32_t GetInterfaceMask() const { return interfaceMask_; }

 protected:
  struct Request {
    int handle = -1;
    int state = 1;  // 1 inactive, 2 active
    uint32_t flags = 0;
    uint32_t size = 0;
    void* buffer = nullptr;
  };
  Request* FindRequest(int handle);  // under requestLock_
  // GetRequestBuffer's answer, under requestLock_.
  void* RequestBufferLocked(int handle, uint32_t* size);
  void FreeRequest(Request* r);

  std::atomic<uint32_t> interfaceMask_{0};
  std::atomic<int> userCount_{0};
  std::recursive_mutex requestLock_;
  std::vector<Request*> requests_;
  int nextHandle_ = 0;
  bool releasePending_ = false;
};

class CAFXGraphicContextInterface : public CAFXInterface {
 public:
  CAFXGraphicContextInterface() = default;
  ~CAFXGraphicContextInterface() override;

  int GetInterfaceType() override { return 4; }
  // Draws the graph of a context into a device context: -3 without a device
  // context or rectangle; an effect that draws overrides it (-1 here).
  virtual int DrawGraphic(int key, void* deviceContext, const void* rect, const void* data, uint32_t size);

  // --- Not on the audio thread. ---
  // Registers a context key (replacing an earlier registration of the key and
  // its request); a size above 0 gives it a request. 0, or -2 when memory ran out.
  int RegisterGraphicContext(int key, uint32_t flags, uint32_t size);
  // 0 when the key was registered, -2 otherwise.
  int UnregisterGraphicContext(int key);
  // Activate or deactivate the request of every registration (play start and
  // stop). Without a registration that has a request, neither takes a lock.
  int ActivateGraphicRequests();
  int DeactivateGraphicRequests();

  // --- The audio thread asks these while it processes: they never wait
  // for a lock nor allocate. While another thread holds the registrations
  // or the requests, the answer is false or null, and the block leaves the
  // graph alone. ---
  [[nodiscard]] bool IsGraphicDataActive(int key);
  // The key's block (see GetRequestBuffer; an active request's block was
  // made at its activation); null for a key not registered.
  [[nodiscard]] void* GetGraphicDataBuffer(int key, int reserved, uint32_t* size);
  [[nodiscard]] int RegistrationCount();

  // Audio thread: the key's block, active and held for as long as the
  // block writes into it. A registration or removal meanwhile (which frees
  // the block) waits on its own thread for the scope to end; while another
  // thread holds the registrations or requests the scope holds nothing and
  // Data() is null, and the block leaves the graph alone. Never waits nor
  // allocates.
  class GraphicDataWrite {
   public:
    GraphicDataWrite(CAFXGraphicContextInterface* owner, int key);
    GraphicDataWrite(const GraphicDataWrite&) = delete;
    GraphicDataWrite& operator=(const GraphicDataWrite&) = delete;
    [[nodiscard]] uint8_t* Data() const { return data_; }
    [[nodiscard]] uint32_t Size() const { return size_; }

   private:
    std::unique_lock<std::recursive_mutex> registrations_, requests_;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
  };

 private:
  struct Registration {
    int key = 0;
    uint32_t flags = 0;
    int request = -1;  // handle of its request, -1 without a data block
  };
  int RequestOfLocked(int key);  // under registrationLock_; -1 when the key has no request
  // The audio thread's hold on both locks, taken only where each was free:
  // `handle` names the key's request then, -1 otherwise.
  struct TriedRequest {
    std::unique_lock<std::recursive_mutex> registrations, requests;
    int handle = -1;
  };
  TriedRequest TryRequestOf(int key);

  std::recursive_mutex registrationLock_;
  std::vector<Registration> registrations_;
  // The registrations with a request, read without the lock: none, and
  // there is nothing to activate or deactivate.
  std::atomic<int> requestRegistrations_{0};
};

// A dialog that shows an object's graph holds one of these while it is open:
// the object counts it as a user and serves requests of interface kind 4.
class GraphUserScope {
 public:
  explicit GraphUserScope(CAFXInterface* object) : object_(object) {
    if (!object_) return;
    object_->SetInterfaceMask(object_->GetInterfaceMask() | 4u);
    object_->AddUser();
  }
  ~GraphUserScope() {
    if (object_) object_->RemoveUser();
  }
  GraphUserScope(const GraphUserScope&) = delete;
  GraphUserScope& operator=(const GraphUserScope&) = delete;

 private:
  CAFXInterface* object_;
};
