#pragma once
// Copying the selected objects of an arrangement several times one behind
// the other at a fixed distance, the copies optionally grouped with their
// sources; the distance snaps to the beat grid when it lies within a
// sample of it. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "shell/objecteditor/time_fields.h"

namespace rx {

inline constexpr UINT kMultiObjectDialog = 162;
inline constexpr int kCmdCopyRepeatedly = 33023;
// The dialog's controls: the distance and the whole duration (samples,
// milliseconds, time code, bars), the count and the group check.
enum : int {
  kMultiDifferenceSamples = 205, kMultiDifferenceMs = 206, kMultiDifferenceSmpte = 207, kMultiDifferenceBars = 689,
  kMultiDurationSamples = 213, kMultiDurationMs = 214, kMultiDurationSmpte = 215, kMultiDurationBars = 688,
  kMultiCount = 263, kMultiGroupCheck = 264,
};
// At least one copy: the duration is divided by the count. The most a
// command makes of one object, so that a mistyped count cannot fill the
// object pool.
inline constexpr int kMinRepeatedCopies = 1;
inline constexpr int kMaxRepeatedCopies = 10000;

// The count the dialog offers: 10 at first, then the last one taken.
int& RepeatedCopyCount();

// The distance between copies: on the beat grid (a beat divided by the
// beats of a bar, at the object's tempo when its source's beats were
// analysed, else the arrangement's) when that lies less than one sample
// from `step`, else `step` itself. A tempo or rate not above 1 leaves it.
[[nodiscard]] double SnapStepToBeat(const ProjektInfo* project, const PlayListEntry* object, int64_t step);

// `count` copies of the object behind it on its track, copy i moved by
// i x the snapped difference (truncated to whole samples), each unselected
// with no saved group and the object's group. FALSE as soon as a copy
// could not be made (the copies made so far stay).
BOOL CopyObjectRepeatedly(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int64_t difference,
                          int count);

// The dialog: a new distance gives duration = count x distance, a new
// duration distance = duration / count, a new count duration = distance x
// count (all in 64 bits).
class CMultiObject : public CBeautyDialog {
 public:
  CMultiObject(ProjektInfo* project, int64_t difference, int count, bool group, CWnd* parent = nullptr);
  [[nodiscard]] int64_t Difference() const { return difference_.Value(); }
  [[nodiscard]] int64_t Duration() const { return duration_.Value(); }
  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] bool Group() const { return group_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void ShowCount();
  bool ReadCount();
  void DurationFromDifference();

  TimeFieldGroup difference_, duration_;
  int count_;
  bool group_;
  bool countChanged_ = false, filling_ = false;
};

// Command 33023 on an arrangement: the dialog starts with the span of the
// selected objects as the distance; OK makes the copies of every selected
// object as one undo step, selects the new group (or nothing without the
// group check) and lengthens the arrangement to hold the copies. 1 when
// the step was taken, 0 for Cancel, a refusal or a failure (then the
// arrangement is as it was).
int CopySelectedObjectsRepeatedly(ProjektInfo* project);

}  // namespace rx
