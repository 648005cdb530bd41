#pragma once
// One chain block may run a member in several pieces (a member after it
// pulls its input in pieces of its own size). Settings taken anew at each
// piece would let an edit made meanwhile reach part of the block only; so
// a member takes new settings at its first piece of a block and keeps them
// to the block's end. The outermost chain block running on a thread opens
// an epoch; the pieces inside it share it.
// Audio thread (any thread running blocks); never allocates nor waits.
#include <cstdint>

namespace rx::effects {

namespace detail {
inline thread_local uint64_t t_chainBlockEpoch = 0;
inline thread_local int t_chainBlockDepth = 0;
}  // namespace detail

// Held for a chain's block; nested chains' blocks join the outer one's.
class ChainBlockScope {
 public:
  ChainBlockScope() {
    if (detail::t_chainBlockDepth++ == 0) ++detail::t_chainBlockEpoch;
  }
  ~ChainBlockScope() { --detail::t_chainBlockDepth; }
  ChainBlockScope(const ChainBlockScope&) = delete;
  ChainBlockScope& operator=(const ChainBlockScope&) = delete;
};

// Kept by a member: whether this call is its first in the block running
// now. Outside any chain block every call is a block of its own.
class BlockSettingsGate {
 public:
  [[nodiscard]] bool FirstInBlock() {
    if (detail::t_chainBlockDepth == 0) return true;
    const uint64_t epoch = detail::t_chainBlockEpoch;
    if (epoch == seen_) return false;
    seen_ = epoch;
    return true;
  }

 private:
  uint64_t seen_ = 0;
};

}  // namespace rx::effects
