#include "platform/dsp/shared_fft.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dsp/dsp_status.h"

namespace {

struct SharedSlot {
  rx::dsp::RealFFTSpec* spec = nullptr;
  std::atomic<int32_t> useCount{0};
};

SharedSlot g_sets[2][kSharedFFTMaxOrder + 1];
// The sets of orders 0..g_madeUpTo are made (-1: none); raised only under
// g_initLock, after the specs are in place.
std::atomic<int> g_madeUpTo{-1};
std::atomic<uint64_t> g_unslotted{0};
std::atomic<int> g_initStatus{rx::dsp::kStsOk};
std::mutex g_initLock;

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

std::string g_wisdomFile;

std::string ReadWisdom(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= rx::dsp::kMaxFFTWisdomBytes)
    text.append(chunk, n);
  std::fclose(f);
  return text;
}

// Into a neighbour first, so that a start that stops half-way never leaves
// half a file for the next.
void WriteWisdom(const std::string& path, const std::string& text) {
  if (text.empty() || text.size() > rx::dsp::kMaxFFTWisdomBytes) return;
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) return;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) == 0 && written && std::rename(part.c_str(), path.c_str()) == 0) return;
  std::remove(part.c_str());
}

// True when every entry (line) of `now` is among those of `known`: FFTW
// exports what an import gave it back in an order of its own, so the text
// may differ while the file lacks nothing.
bool HoldsEveryEntry(const std::string& known, const std::string& now) {
  auto lines = [](const std::string& text) {
    std::vector<std::string_view> out;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      out.emplace_back(text.data() + at, end - at);
      at = end + 1;
    }
    return out;
  };
  std::vector<std::string_view> have = lines(known);
  std::sort(have.begin(), have.end());
  for (std::string_view line : lines(now))
    if (!std::binary_search(have.begin(), have.end(), line)) return false;
  return true;
}

}  // namespace

void SetFFTWisdomFile(const std::string& path) { g_wisdomFile = path; }

namespace {

// Under g_initLock: the planner's kept results are read once, before the
// first planning, wherever that happens.
bool g_wisdomRead = false;
bool g_wisdomTaken = false;
std::string g_knownWisdom;
std::string g_knownMeasuredWisdom;

// What measuring found goes to a file of its own beside the other.
std::string MeasuredWisdomFile() { return g_wisdomFile + ".measured"; }

void ReadKeptWisdomLocked() {
  if (g_wisdomRead) return;
  g_wisdomRead = true;
  if (g_wisdomFile.empty()) return;
  g_knownWisdom = ReadWisdom(g_wisdomFile);
  g_wisdomTaken = rx::dsp::ImportFFTWisdom(g_knownWisdom.data(), g_knownWisdom.size());
  if (!g_wisdomTaken) g_knownWisdom.clear();
  const std::string measured = ReadWisdom(MeasuredWisdomFile());
  if (rx::dsp::ImportMeasuredFFTWisdom(measured.data(), measured.size())) g_knownMeasuredWisdom = measured;
}

}  // namespace

bool StartSharedFFTPlanning() {
  std::lock_guard<std::mutex> guard(g_initLock);
  ReadKeptWisdomLocked();
  return g_wisdomTaken;
}

void KeepMeasuredFFTWisdom() {
  std::lock_guard<std::mutex> guard(g_initLock);
  ReadKeptWisdomLocked();
  if (g_wisdomFile.empty()) return;
  const std::string now = rx::dsp::ExportMeasuredFFTWisdom();
  if (now.empty() || HoldsEveryEntry(g_knownMeasuredWisdom, now)) return;
  WriteWisdom(MeasuredWisdomFile(), now);
  g_knownMeasuredWisdom = now;
}

int InitSharedFFTSpecs(int maxOrder) {
  maxOrder = maxOrder < 0 ? 0 : maxOrder > kSharedFFTMaxOrder ? kSharedFFTMaxOrder : maxOrder;
  if (g_madeUpTo.load(std::memory_order_acquire) >= maxOrder) return g_initStatus.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> guard(g_initLock);
  const int from = g_madeUpTo.load(std::memory_order_relaxed) + 1;
  if (from > maxOrder) return g_initStatus.load(std::memory_order_relaxed);
  ReadKeptWisdomLocked();
  for (auto& set : g_sets) {
    for (int order = from; order <= maxOrder; ++order) {
      const int st = rx::dsp::RealFFTSpecCreate(&set[order].spec, order, true);
      if (st != rx::dsp::kStsOk) g_initStatus.store(st, std::memory_order_relaxed);
    }
  }
  if (!g_wisdomFile.empty()) {
    const std::string now = rx::dsp::ExportFFTWisdom();
    if (!HoldsEveryEntry(g_knownWisdom, now)) {
      WriteWisdom(g_wisdomFile, now);
      g_knownWisdom = now;
    }
  }
  g_madeUpTo.store(maxOrder, std::memory_order_release);
  return g_initStatus.load(std::memory_order_relaxed);
}

int SharedRealFFT(float* data, int order, int direction) {
  if (order < 0 || order > kSharedFFTMaxOrder) return rx::dsp::kStsFftOrderErr;
  if (data == nullptr || order > g_madeUpTo.load(std::memory_order_acquire)) return rx::dsp::kStsNullPtrErr;
  int status = rx::dsp::kStsOk;
  if (TryRun(g_sets[0][order], data, direction, &status)) return status;
  if (TryRun(g_sets[1][order], data, direction, &status)) return status;
  if (TryRun(g_sets[0][order], data, direction, &status)) return status;
  g_unslotted.fetch_add(1, std::memory_order_relaxed);
  return Run(g_sets[0][order].spec, data, direction);
}

const rx::dsp::RealFFTSpec* SharedFFTSpec(int set, int order) {
  if (set < 0 || set > 1 || order < 0 || order > kSharedFFTMaxOrder) return nullptr;
  if (order > g_madeUpTo.load(std::memory_order_acquire)) return nullptr;
  return g_sets[set][order].spec;
}

uint64_t SharedFFTUnslottedCount() { return g_unslotted.load(std::memory_order_relaxed); }
