/*
 * Checks the lock order before the guard member is built: 1 takes PlayBufferLock, 0 reports the
 * conflict and skips it.
 */
#include "engine/core/object_list_edit.h"

#include "engine/core/failure.h"

namespace rx {

namespace {

int TakeRefillLock() {
  if (LockOrderAllows(ProgramLock::kPlayBufferLock)) return 1;
  InternalFailure("Object list changed while a later lock is held", nullptr, 0, 0);
  return 0;
}

}  // namespace

ObjectListEdit::ObjectListEdit() : refill_(TakeRefillLock()) {}

}  // namespace rx
