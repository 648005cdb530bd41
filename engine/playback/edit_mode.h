#pragma once
// The edit mode of the program and its ripple settings: whether range
// deletions and pastes move the objects behind them, and whether locked
// objects stay where they are while the rest moves. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// An edit mode of 16 means: edits never ripple.
inline constexpr int32_t kEditModeNoRipple = 16;
// A single-file arrangement always edits in this mode.
inline constexpr int32_t kEditModeSingleFile = 4;
// Ripple settings bit: locked objects keep their place during a ripple.
inline constexpr uint32_t kRippleKeepLocked = 0x80;
// Object flag bit: locked against moving.
inline constexpr uint32_t kObjectLocked = 0x4;

// The program's edit mode (not the single-file rule); 0 at start.
int32_t GetProgramEditMode();
void SetProgramEditMode(int32_t mode);
// The project's edit mode: 4 for a single-file arrangement, else the
// program's.
[[nodiscard]] int32_t GetEditMode(const ProjektInfo* project);
// The program's ripple settings word.
uint32_t& RippleSettings();
// TRUE when the object is locked and the ripple settings keep locked
// objects in place.
[[nodiscard]] int IsObjectLockedInPlace(const PlayListEntry* object);

// Saves the ripple settings; on leaving writes the saved bits back under
// `mask`, unless released first. An edit that changes the bit for itself
// (the locked-object question) leaves the setting as it found it.
class RippleSettingsGuard {
 public:
  explicit RippleSettingsGuard(uint32_t mask) : saved_(RippleSettings()), mask_(mask) {}
  ~RippleSettingsGuard() {
    if (!released_) RippleSettings() = (RippleSettings() & ~mask_) | (saved_ & mask_);
  }
  RippleSettingsGuard(const RippleSettingsGuard&) = delete;
  RippleSettingsGuard& operator=(const RippleSettingsGuard&) = delete;
  void Release() { released_ = true; }

 private:
  uint32_t saved_;
  uint32_t mask_;
  bool released_ = false;
};

}  // namespace rx
