#pragma once
// The time edit of the dialogs: shows a position (frames at its rate) as a
// time text and reads a typed one back; in time-of-day mode its position is
// the seconds of the day ("hh:mm:ss"). User-interface thread.
#include <cstdint>

#include "platform/ui/ctl/afxctl.h"

namespace rx {

struct ProjektInfo;

enum class SmpteEditUnit { kTime, kSmpte };

// Setup flags the field reads (others are kept for its owner): a typed '-'
// starts relative input (the position set minus the typed length).
inline constexpr int kSmpteEditMinusRelative = 0x100;

class CSmpteEdit : public CEdit {
 public:
  // rate: frames a second of the positions; timeOfDay: a clock time.
  void Setup(int rate, bool timeOfDay = false);
  // Attached to a project: positions (samples) are shown and read in the
  // project's time unit, a typed one may be negative. A text that starts
  // with '+' counts on from the position set (relative input); with
  // kSmpteEditMinusRelative in `flags` one that starts with '-' counts
  // back from it.
  void Setup(const ProjektInfo* project, int64_t position, int flags = 0);
  void SetTimeUnit(SmpteEditUnit unit);
  void SetPosition(int64_t frames);
  // The typed position; the last one set when the text is no time.
  [[nodiscard]] int64_t GetPosition() const;
  // The typed position; false, `out` untouched, when the text is no time.
  bool ReadPosition(int64_t* out) const;
  [[nodiscard]] int rate() const { return rate_; }
  [[nodiscard]] int flags() const { return flags_; }

 private:
  int rate_ = 44100;
  bool timeOfDay_ = false;
  SmpteEditUnit unit_ = SmpteEditUnit::kTime;
  int64_t position_ = 0;
  const ProjektInfo* project_ = nullptr;
  int flags_ = 0;
};

}  // namespace rx
