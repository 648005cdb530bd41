#pragma once
// A designed 4-band EQ set handed from the user-interface thread to a mix
// that runs it, whole: the mix takes it at the start of a block, so that no
// block runs half an old and half a new set, and it never waits for it.
// The master EQ and every track's EQ are handed over this way, each set to
// the running record it was designed for.
#include <atomic>

#include "engine/mixing/kernel_records.h"

namespace rx {

// The designed words of `designed` replace those of `running`; the filter
// history of `running` stays, so that the sound does not click.
void ReplaceEqKeepingHistory(ChannelEq* running, const ChannelEq& designed);

// One record's handover.
class EqHandover {
 public:
  // User-interface thread: `designed` becomes the set the next block takes;
  // a set not taken yet is replaced by it. Waits only while the mix copies
  // a set out (a few microseconds). True when none was waiting before.
  bool Publish(const ChannelEq& designed);
  // Mixing thread (or any thread when no block runs `running`): a ready set
  // replaces `running` (ReplaceEqKeepingHistory). Never waits: a set being
  // written is taken at a later block. True when one was taken.
  bool Take(ChannelEq* running);
  // A ready set is dropped; true when there was one.
  bool Discard();
  // User-interface thread: the set waiting to be taken, null when none.
  [[nodiscard]] const ChannelEq* Waiting() const;

 private:
  // 0 empty, 1 being written, 2 ready, 3 being taken.
  std::atomic<int> state_{0};
  ChannelEq pending_{};
};

// User-interface thread: `designed` is handed to the mix that runs
// `running`; its next block takes it. False when too many records wait at
// once (the caller then edits the record as a mix that is not running
// would). Waits only as EqHandover::Publish.
[[nodiscard]] bool HandOverEq(const ChannelEq* running, const ChannelEq& designed);
// Mixing thread, at the start of a block of `running`: a set handed over
// for it replaces it. Never waits, never allocates. True when one did.
bool TakeHandedOverEq(ChannelEq* running);
// A set handed over for `running` and not taken is dropped: the record is
// made afresh (before play) and the set is older.
void DiscardHandedOverEq(const ChannelEq* running);
// User-interface thread: the set handed over for `running` that no block
// has taken yet, null when none.
[[nodiscard]] const ChannelEq* WaitingEq(const ChannelEq* running);

}  // namespace rx
