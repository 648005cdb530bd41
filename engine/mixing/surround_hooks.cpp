#include "engine/mixing/surround_hooks.h"

namespace rx {

namespace {
SurroundPannerHooks& Hooks() {
  static SurroundPannerHooks hooks;
  return hooks;
}
}  // namespace

const SurroundPannerHooks& GetSurroundPannerHooks() { return Hooks(); }

void SetSurroundPannerHooks(const SurroundPannerHooks& hooks) { Hooks() = hooks; }

}  // namespace rx
