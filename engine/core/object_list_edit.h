#pragma once
// The rule for a track's object list (its links and its count): every
// change holds PlayBufferLock for the whole edit. The refill mixes under
// PlayBufferLock, so it walks the objects without a lock of its own and
// never waits for one; list lock 0, which readers everywhere take (the disk
// cache's thread among them), guards the walk only outside the refill.
//
// Not on the refill's thread. Taken before any later program-wide lock;
// an edit that finds itself holding one (a caller's fault) is reported
// and goes on under the list's own lock alone.
#include "engine/core/locks.h"

namespace rx {

class ObjectListEdit {
 public:
  ObjectListEdit();
  ObjectListEdit(const ObjectListEdit&) = delete;
  ObjectListEdit& operator=(const ObjectListEdit&) = delete;

 private:
  PlayBufferLock refill_;
};

// The object walk's rule, for whoever walks a track's objects while
// mixing: true when this thread holds PlayBufferLock, so that no object
// list can change under it.
[[nodiscard]] inline bool ObjectListsSteady() { return HeldByThisThread(ProgramLock::kPlayBufferLock); }

}  // namespace rx
