#include "platform/declick/dscr.h"

#include <atomic>
#include <cstring>

namespace {

constexpr int32_t kTailBytes = kDscrBlockBytes - kDscrLatencyBytes;

struct Instance {
  // The last 2048 bytes of the previous block (the first output of the
  // next) in held[current]; the other half takes this block's tail, so no
  // temporary copy is needed.
  alignas(16) uint8_t held[2][kDscrLatencyBytes] = {};
  int current = 0;
};

Instance g_instances[kDscrInstances];
std::atomic<bool> g_open{false};
std::atomic<int32_t> g_inits{0};
std::atomic<int32_t> g_exits{0};

}  // namespace

int InitDscr() {
  for (Instance& i : g_instances) {
    std::memset(i.held, 0, sizeof i.held);
    i.current = 0;
  }
  g_open.store(true);
  ++g_inits;
  return 0;
}

int DoDscr(float* block, float amount, int level, int instance) {
  if (!g_open.load() || !block || instance < 0 || instance >= kDscrInstances) return -1;
  if (!(amount >= 0.0f && amount <= 1.0f) || level < 0 || level > 4) return -1;
  Instance& in = g_instances[instance];
  auto* bytes = reinterpret_cast<uint8_t*>(block);
  const int next = 1 - in.current;
  std::memcpy(in.held[next], bytes + kTailBytes, kDscrLatencyBytes);
  std::memmove(bytes + kDscrLatencyBytes, bytes, kTailBytes);
  std::memcpy(bytes, in.held[in.current], kDscrLatencyBytes);
  in.current = next;
  return 0;
}

void ExitDscr() {
  g_open.store(false);
  ++g_exits;
}

int32_t DscrInitCount() { return g_inits.load(); }
int32_t DscrExitCount() { return g_exits.load(); }
