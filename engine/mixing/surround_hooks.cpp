/*
 * Keeps the installed callbacks: the panner's table is a plain struct, to be set before other
 * threads read it, while the shell's two are atomics.
 */
#include "engine/mixing/surround_hooks.h"

#include <atomic>

namespace rx {

namespace {
SurroundPannerHooks& Hooks() {
  static SurroundPannerHooks hooks;
  return hooks;
}
std::atomic<int (*)(int)> g_optionValue{nullptr};
std::atomic<bool (*)()> g_shiftDown{nullptr};
}  // namespace

const SurroundPannerHooks& GetSurroundPannerHooks() { return Hooks(); }

void SetSurroundPannerHooks(const SurroundPannerHooks& hooks) { Hooks() = hooks; }

void SetShellStateHooks(const ShellStateHooks& hooks) {
  g_optionValue.store(hooks.optionValue);
  g_shiftDown.store(hooks.shiftDown);
}

int ShellOptionValue(int id) {
  // Loaded once, so the null test and the call use the same pointer.
  const auto option = g_optionValue.load();
  return option != nullptr ? option(id) : 0;
}

bool ShiftHeldWithOption(int id) {
  const auto shift = g_shiftDown.load();
  // The key is polled only when the option reads non-zero.
  return shift != nullptr && ShellOptionValue(id) != 0 && shift();
}

}  // namespace rx
