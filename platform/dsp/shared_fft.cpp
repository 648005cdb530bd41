#include "platform/dsp/shared_fft.h"

#include <atomic>
#include <mutex>

#include "platform/dsp/dsp_status.h"

namespace {

struct SharedSlot {
  rx::dsp::RealFFTSpec* spec = nullptr;
  std::atomic<int32_t> useCount{0};
};

SharedSlot g_sets[2][kSharedFFTMaxOrder + 1];
std::atomic<bool> g_ready{false};
std::atomic<uint64_t> g_unslotted{0};
int g_initStatus = rx::dsp::kStsOk;

int Run(const rx::dsp::RealFFTSpec* spec, float* data, int direction) {
  return direction == 2 ? rx::dsp::RealFFTInverseCCS(spec, data) : rx::dsp::RealFFTForwardCCS(spec, data);
}

// Takes the slot when this caller is its only user.
bool TryRun(SharedSlot& slot, float* data, int direction, int* status) {
  if (slot.useCount.fetch_add(1, std::memory_order_acquire) + 1 == 1) {
    *status = Run(slot.spec, data, direction);
    slot.useCount.fetch_sub(1, std::memory_order_release);
    return true;
  }
  slot.useCount.fetch_sub(1, std::memory_order_release);
  return false;
}

}  // namespace

int InitSharedFFTSpecs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (auto& set : g_sets) {
      for (int order = 0; order <= kSharedFFTMaxOrder; ++order) {
        const int st = rx::dsp::RealFFTSpecCreate(&set[order].spec, order, true);
        if (st != rx::dsp::kStsOk) g_initStatus = st;
      }
    }
    g_ready.store(true, std::memory_order_release);
  });
  return g_initStatus;
}

int SharedRealFFT(float* data, int order, int direction) {
  if (order < 0 || order > kSharedFFTMaxOrder) return rx::dsp::kStsFftOrderErr;
  if (data == nullptr || !g_ready.load(std::memory_order_acquire)) return rx::dsp::kStsNullPtrErr;
  int status = rx::dsp::kStsOk;
  if (TryRun(g_sets[0][order], data, direction, &status)) return status;
  if (TryRun(g_sets[1][order], data, direction, &status)) return status;
  if (TryRun(g_sets[0][order], data, direction, &status)) return status;
  g_unslotted.fetch_add(1, std::memory_order_relaxed);
  return Run(g_sets[0][order].spec, data, direction);
}

const rx::dsp::RealFFTSpec* SharedFFTSpec(int set, int order) {
  if (set < 0 || set > 1 || order < 0 || order > kSharedFFTMaxOrder) return nullptr;
  if (!g_ready.load(std::memory_order_acquire)) return nullptr;
  return g_sets[set][order].spec;
}

uint64_t SharedFFTUnslottedCount() { return g_unslotted.load(std::memory_order_relaxed); }
