#include "platform/testing/realtime_scope.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_news{0};
// Initial-exec: reading it inside malloc must never itself allocate.
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_allocations = 0;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_frees = 0;

__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_mutexLocks = 0;

__attribute__((tls_model("initial-exec"))) thread_local int t_scopes = 0;
// RX_TRAP_REALTIME=1: an allocation or a mutex lock inside a scope stops the program with
// SIGTRAP, so that a debugger shows who made it.
const bool g_trap = [] {
  const char* v = std::getenv("RX_TRAP_REALTIME");
  return v != nullptr && v[0] == '1';
}();

inline void CountAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
  if (g_trap && t_scopes > 0) std::raise(SIGTRAP);
}

}  // namespace

namespace rx::testing {

uint64_t ThreadAllocations() { return t_allocations; }
uint64_t ThreadFrees() { return t_frees; }
uint64_t ThreadMutexLocks() { return t_mutexLocks; }
void EnterRealtimeScope() { ++t_scopes; }
void LeaveRealtimeScope() { --t_scopes; }
uint64_t ProcessAllocations() { return g_allocations.load(std::memory_order_relaxed); }
uint64_t OperatorNewCalls() {
#if defined(__SANITIZE_ADDRESS__)
  return ProcessAllocations();
#else
  return g_news.load(std::memory_order_relaxed);
#endif
}

}  // namespace rx::testing

// A counting lock in front of the C library's, so that std::mutex,
// std::lock_guard and every library's mutex are seen. The lock behind it is
// the next one in the search order (the C library's, or the address
// sanitizer's, which leads on to it), looked up at start and, should a lock
// come before that, at the first one that waits. (A condition wait retakes
// its mutex inside the C library and is not seen.)
namespace {
using MutexLockFunction = int (*)(pthread_mutex_t*);
std::atomic<MutexLockFunction> g_nextMutexLock{nullptr};
MutexLockFunction NextMutexLock() {
  MutexLockFunction next = g_nextMutexLock.load(std::memory_order_acquire);
  if (next == nullptr) {
    next = reinterpret_cast<MutexLockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    g_nextMutexLock.store(next, std::memory_order_release);
  }
  return next;
}
[[maybe_unused]] const MutexLockFunction g_lookedUp = NextMutexLock();
}  // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
  ++t_mutexLocks;
  if (g_trap && t_scopes > 0) std::raise(SIGTRAP);
  const int r = pthread_mutex_trylock(mutex);
  if (r != EBUSY) return r;
  rx::platform::NoteLockWait();
  return NextMutexLock()(mutex);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer its own allocator stays in place (replacing
// operator new or malloc would hide its mismatch checks from every test);
// its hooks see every allocation.
// The runtime's interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {
void OnAllocate(const volatile void*, size_t) { CountAllocation(); }
void OnFree(const volatile void* block) {
  if (block != nullptr) ++t_frees;
}
const int g_hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
}  // namespace

#else

// The C library's allocator under its own names: the test binary puts its
// counting malloc family in front of it, so that every library (the FFT
// planner, Qt, the standard library's operator new) is seen.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept {
  CountAllocation();
  return __libc_malloc(size);
}
void free(void* block) noexcept {
  if (block != nullptr) ++t_frees;
  __libc_free(block);
}
void* calloc(size_t count, size_t size) noexcept {
  CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) noexcept {
  if (size != 0 || block == nullptr) CountAllocation();
  if (block != nullptr) ++t_frees;
  return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
  CountAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  CountAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  CountAllocation();
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}
}  // extern "C"

// operator new also counts on its own, for the probes that compare the
// containers' allocations between two runs.
void* operator new(std::size_t size) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_news.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif
