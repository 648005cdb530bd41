#pragma once
// The CD pause settings: the automatic pause between CD tracks, the pause
// before the first track, and the time a CD track marker is set before an
// object edge, each one a program setting ("Factors") edited in a time
// dialog. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "shell/objecteditor/time_fields.h"

namespace rx {

inline constexpr UINT kSetPauseDialog = 1555;
inline constexpr int kCmdSetAutoPause = 33159;
inline constexpr int kCmdSetStartPause = 33174;
inline constexpr int kCmdTrackMarkerEdgeOffset = 33635;
// The length in samples, milliseconds, h:m:s and bars; the frame whose
// title a caption replaces.
enum : int { kPauseSamples = 205, kPauseMs = 206, kPauseHms = 607, kPauseBars = 689, kPauseFrame = 606 };
// The longest start pause a CD allows here: 40 s at 44.1 kHz.
inline constexpr int64_t kMaxStartPause = 1764000;
// CSetPause option: the length may be negative (an overlap).
inline constexpr uint32_t kPauseAllowNegative = 0x10;
// The length is kept in a 32-bit setting: the fields hold it to that.
inline constexpr uint32_t kPauseStoredIn32Bits = 0x20;

// "Set length of pause...": one length in four units. A caption string id
// (0 none) replaces the window's caption and the frame's title. The dialog
// comes up in the middle of the screen.
class CSetPause : public CBeautyDialog {
 public:
  CSetPause(ProjektInfo* project, int64_t length, int captionId, const char* captionText, uint32_t options,
            CWnd* parent = nullptr);
  [[nodiscard]] int64_t Length() const { return length_.Value(); }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  TimeFieldGroup length_;
  int captionId_;
  const char* captionText_;
};

// Runs CSetPause; the length after OK, `cancelled` (may be null) tells a
// Cancel. Registers the template.
[[nodiscard]] int64_t RunSetPause(ProjektInfo* project, int64_t length, int captionId, const char* captionText,
                                  uint32_t options, bool* cancelled);

// Command 33159: the pause between CD tracks ("CDPauseInSamples"). 1 when
// a new length was stored.
int SetAutoPauseLength(ProjektInfo* project);
// Command 33174: a warning first (the CD standard wants two seconds), then
// the pause before the first track ("StartPauseSamples"), held to
// 0..kMaxStartPause. 1 when a new length was stored.
int SetStartPauseTime(ProjektInfo* project);
// The one-time input with `value` under the caption string `captionId`:
// the entered value on OK (held to 32 bits, not negative), else `value`.
[[nodiscard]] int32_t EditTimeValue(ProjektInfo* project, int32_t value, int captionId);
// Command 33635: the track-marker edge offset ("CDAutoTimeOffset").
int SetTrackMarkerEdgeOffset(ProjektInfo* project);

}  // namespace rx
