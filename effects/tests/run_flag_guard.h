#pragma once
// Tests that clear the program's run flag give it back at their end: the
// next test's playback and offline runs would otherwise stop at once.
#include "engine/storage/progress.h"

struct RunFlagRestored {
  RunFlagRestored() = default;
  RunFlagRestored(const RunFlagRestored&) = delete;
  RunFlagRestored& operator=(const RunFlagRestored&) = delete;
  ~RunFlagRestored() { rx::ProcessRunFlag.store(1); }
};
