/*
 * Keeps one set of hooks in a function-local static, made on first use; installing a set replaces
 * the former whole.
 */
#include "effectui/curves/hv_freehand_ruler.h"

#include <utility>

namespace {
FreehandRulerHooks& Hooks() {
  static FreehandRulerHooks hooks;  // user-interface thread only
  return hooks;
}
}  // namespace

void SetFreehandRulerHooks(FreehandRulerHooks hooks) { Hooks() = std::move(hooks); }
const FreehandRulerHooks& GetFreehandRulerHooks() { return Hooks(); }
