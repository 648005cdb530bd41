#pragma once
// Applause removal on an arrangement of the project model: the marker side
// of ProjectApplauseMarkers, the cuts of the marked passages through the
// arrangement's range deletion (a ripple over every track, so that the
// tracks of a live recording stay in step), the joins through its
// crossfades, and the undo frame of the command. The whole command
// (markers and cuts) becomes one undo step; Cancel, a failed cut and a run
// that ends before the dialog leave the arrangement (objects, markers,
// length) as the command found it and take no step. UI thread.
#include <cstdint>

#include "effects/restoration/applause_removal.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"

// The undo step of the command.
inline constexpr rx::ArrStepText kApplauseStep{176, "Create Undo-file"};

class ArrangementApplauseProject : public ProjectApplauseMarkers {
 public:
  explicit ArrangementApplauseProject(rx::ProjektInfo* arrangement) : ProjectApplauseMarkers(arrangement) {}

  // [start, end) leaves every track with a ripple; the cut itself lays no
  // crossfade (the join does). fadeLength > 0 (ms): the objects that now end
  // at `start` fade out over that length with the fade kind.
  bool CutRange(int64_t start, int64_t end, int fadeKind, int fadeLength) override;
  // Crossfades the objects of every track that meet at `position`.
  bool JoinObjectsAtCut(int64_t position, int fadeKind) override;
  bool DeleteObjectAt(int64_t position) override;
  bool TakeSnapshot() override;
  void RestoreSnapshot() override;
  void DropSnapshot() override;
  void KeepSnapshot() override;
  void Refresh() override;
  int64_t Cursor() const override;
  void SetCursor(int64_t position) override;

 private:
  void GiveBackUserRange();
  rx::ArrangementEditStep step_;
  rx::RangeInfo userRange_{};
};
