/*
 * Keeps one replaceable callback in a function-local static, which is constructed on first use
 * even during static initialisation.
 */
#include "engine/core/object_page_hook.h"

#include <utility>

namespace rx {
namespace {

ClearedObjectHandler& Handler() {
  static ClearedObjectHandler handler;
  return handler;
}

}  // namespace

void SetClearedObjectHandler(ClearedObjectHandler handler) { Handler() = std::move(handler); }

void TellObjectCleared(PlayListEntry* object) {
  if (const ClearedObjectHandler& h = Handler()) h(object);
}

}  // namespace rx
