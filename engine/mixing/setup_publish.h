#pragma once
// How a surround set-up reaches the mix whole. The user-interface thread
// owns the record and is its only writer; every change to a set-up that a
// mix may be reading goes through PublishSurroundSetup, which bumps the
// set-up's sequence word to odd, stores the words and bumps it back to
// even. The mix never waits for a writer: it copies the words it needs into
// a block-local record and checks the sequence word; should a writer be
// mid-way after a few tries, the block keeps the last whole copy this
// thread took of that set-up.
//
// The sequence words live beside the records (a small striped table), so
// the record's stored bytes are those of the file.
#include "engine/mixing/surround_setup.h"

namespace rx {

// ---- user-interface thread ----------------------------------------------------------------
// `to` takes the words of `from`, keeping its own handles (as
// CopySurroundSetupWords does), as one change the mix sees whole or not at
// all. `from` may be a copy of `to` that the caller changed.
void PublishSurroundSetup(SurroundSetup* to, const SurroundSetup& from);
// Publishes `to` after `edit` changed a copy of it: the form each single
// edit of the panner takes.
template <class Edit>
void EditSurroundSetup(SurroundSetup* to, Edit&& edit) {
  if (to == nullptr) return;
  SurroundSetup next = *to;
  edit(next);
  PublishSurroundSetup(to, next);
}

// ---- playback thread: no allocation, no lock, no wait -----------------------------------
// A whole copy of `from` in `out`: this block's, or when a writer stayed
// mid-way through every try, the last whole one this thread took of it.
// false when there was none to take: `out` then holds the last read, which
// may be part old, part new. Null: false.
[[nodiscard]] bool SnapshotSurroundSetup(const SurroundSetup* from, SurroundSetup* out);

// ---- any thread (tests) -------------------------------------------------------------------
// How many reads found a writer mid-way and tried again.
[[nodiscard]] uint64_t SurroundSnapshotRetries();

}  // namespace rx
