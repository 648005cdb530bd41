/*
 * Keeps one process-wide refresh callback in a function-local static built on first use, so even
 * static initialisers can install it, and converts pitch ratios to semitones.
 */
#include "engine/playback/object_editor.h"

#include <cmath>
#include <utility>

namespace rx {

namespace {

std::function<void(void*)>& Refresher() {
  static std::function<void(void*)> refresher;
  return refresher;
}

}  // namespace

void RefreshObjectEditor(void* window) {
  if (Refresher()) Refresher()(window);
}

void SetObjectEditorRefresher(std::function<void(void* window)> refresher) { Refresher() = std::move(refresher); }

double PitchRatioToSemitones(double ratio) { return ratio > 0.0 ? 12.0 * std::log2(ratio) : 0.0; }

}  // namespace rx
