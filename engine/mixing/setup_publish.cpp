#include "engine/mixing/setup_publish.h"

#include <array>
#include <atomic>
#include <cstring>

namespace rx {

namespace {

constexpr int kWords = kSurroundRecordWords;
constexpr int kDialogWord = offsetof(SurroundSetup, panDialog) / 4;
constexpr int kExtraWord = offsetof(SurroundSetup, extra) / 4;

// One sequence word per stripe of record addresses: records that share a
// stripe only cost each other a try now and then. Each on its own cache line.
struct alignas(64) Sequence {
  std::atomic<uint32_t> value{0};
};
constexpr size_t kStripes = 256;
std::array<Sequence, kStripes> g_sequences;

std::atomic<uint32_t>& SequenceOf(const SurroundSetup* s) {
  const auto a = reinterpret_cast<uintptr_t>(s);
  return g_sequences[(a >> 6 ^ a >> 14) % kStripes].value;
}

// The words are read and stored one by one as atomics: the mix may read
// while the writer stores, and the sequence word tells it to drop what it read.
int32_t* Words(SurroundSetup* s) { return reinterpret_cast<int32_t*>(s); }
const int32_t* Words(const SurroundSetup* s) { return reinterpret_cast<const int32_t*>(s); }

std::atomic<uint64_t> g_retries{0};

// A read that finds a writer mid-way tries again this often: a few when
// the last whole copy can stand in, more on the very first read.
constexpr int kTries = 8;
constexpr int kFirstTries = 256;

// The last whole copies this thread took, by record. A block whose set-up
// a writer holds mid-way plays the one before.
struct LastCopy {
  const SurroundSetup* from = nullptr;
  SurroundSetup copy;
};
constexpr int kLastCopies = 16;
struct LastCopies {
  LastCopy entries[kLastCopies];
  int next = 0;
};
thread_local LastCopies t_last;

LastCopy* FindLast(const SurroundSetup* from) {
  for (LastCopy& e : t_last.entries)
    if (e.from == from) return &e;
  return nullptr;
}

}  // namespace

void PublishSurroundSetup(SurroundSetup* to, const SurroundSetup& from) {
  if (to == nullptr || to == &from) return;
  std::atomic<uint32_t>& seq = SequenceOf(to);
  // The one writer: the user-interface thread. Odd while the words change.
  seq.store(seq.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  int32_t* w = Words(to);
  const int32_t* f = Words(&from);
  for (int k = 0; k < kWords; ++k) {
    if (k == kDialogWord || k == kExtraWord) continue;
    std::atomic_ref<int32_t>(w[k]).store(f[k], std::memory_order_relaxed);
  }
  seq.store(seq.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool SnapshotSurroundSetup(const SurroundSetup* from, SurroundSetup* out) {
  if (from == nullptr || out == nullptr) return false;
  const std::atomic<uint32_t>& seq = SequenceOf(from);
  // The record is only read here, its words through atomics.
  int32_t* source = const_cast<int32_t*>(Words(from));
  LastCopy* known = FindLast(from);
  const int tries = known != nullptr ? kTries : kFirstTries;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const uint32_t before = seq.load(std::memory_order_acquire);
    if ((before & 1u) != 0) {
      g_retries.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    int32_t* o = Words(out);
    for (int k = 0; k < kWords; ++k) o[k] = std::atomic_ref<int32_t>(source[k]).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq.load(std::memory_order_relaxed) == before) {
      LastCopy* last = known;
      if (last == nullptr) {
        last = &t_last.entries[t_last.next];
        t_last.next = (t_last.next + 1) % kLastCopies;
        last->from = from;
      }
      std::memcpy(static_cast<void*>(&last->copy), out, sizeof *out);
      return true;
    }
    g_retries.fetch_add(1, std::memory_order_relaxed);
  }
  if (known != nullptr) {
    std::memcpy(static_cast<void*>(out), &known->copy, sizeof *out);
    return true;
  }
  return false;
}

uint64_t SurroundSnapshotRetries() { return g_retries.load(std::memory_order_relaxed); }

}  // namespace rx
