#pragma once
// Applause removal: the detector's passages as "A0"/"A1" marker pairs in
// the project, the user's edits of them, and the cut of the marked
// passages. The project side (markers, cuts, the undo snapshot, the
// dialog) is reached through ApplauseProject. UI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/restoration/applause_detector.h"

struct ApplauseMarker {
  std::string name;
  int64_t position = 0;
};

class ApplauseProject {
 public:
  virtual ~ApplauseProject() = default;
  // The project's markers in position order.
  virtual std::vector<ApplauseMarker> Markers() const = 0;
  virtual bool AddMarker(const std::string& name, int64_t position) = 0;
  virtual void DeleteMarker(const std::string& name, int64_t position) = 0;
  virtual int SampleRate() const = 0;
  // The end of the last object of the first track.
  virtual int64_t LastObjectEnd() const = 0;
  // Cuts [start, end) out of the arrangement with the given fade kind
  // (fadeLength 0: the project's own); false on failure.
  virtual bool CutRange(int64_t start, int64_t end, int fadeKind, int fadeLength) = 0;
  virtual bool JoinObjectsAtCut(int64_t position, int fadeKind) = 0;
  virtual bool DeleteObjectAt(int64_t position) = 0;
  // The undo snapshot of the command.
  virtual bool TakeSnapshot() = 0;
  virtual void RestoreSnapshot() = 0;
  virtual void DropSnapshot() = 0;
  // The command ended with OK: what it changed becomes its undo step.
  virtual void KeepSnapshot() {}
  virtual void Refresh() {}
  // The cursor (the play position while playing).
  virtual int64_t Cursor() const { return 0; }
  virtual void SetCursor(int64_t) {}
  // Starts or stops the playback of the project.
  virtual void TogglePlay() {}
  // The colour-coded waveform display the detection reads from, and the
  // main frame's switch of it.
  virtual bool ColourWaveformOn() const { return true; }
  virtual void ToggleColourWaveform() {}
};

namespace rx {
struct ProjektInfo;
}

// The marker side of ApplauseProject over a project of the model (its
// markers, rate and first track); the arrangement edits and the undo
// snapshot stay with the caller.
class ProjectApplauseMarkers : public ApplauseProject {
 public:
  explicit ProjectApplauseMarkers(rx::ProjektInfo* project) : project_(project) {}
  std::vector<ApplauseMarker> Markers() const override;
  bool AddMarker(const std::string& name, int64_t position) override;
  void DeleteMarker(const std::string& name, int64_t position) override;
  int SampleRate() const override;
  int64_t LastObjectEnd() const override;

 protected:
  rx::ProjektInfo* project_;
};

// Whether the colour-coded waveform display stays on after the dialog.
bool& KeepColourWaveform();

inline constexpr char kApplauseStart[] = "A0";
inline constexpr char kApplauseEnd[] = "A1";

// Replaces the "A0"/"A1" markers by the detector's passages; a passage
// with a bound in no object is left out whole. Whether any pair was set.
bool SetApplauseMarkers(ApplauseDetector* detector, const ApplausePassages& passages, ApplauseProject* project);
// The complete pairs in position order (project positions).
bool ReadApplauseMarkers(const ApplauseProject& project, ApplausePassages* passages);
// The first applause marker after `cursor`, or -1.
int64_t NextApplauseMarker(const ApplauseProject& project, int64_t cursor);
// All pairs, or the pair around `position` (only when the nearest marker
// at or before it is an "A0" followed by an "A1"). Whether one went.
bool RemoveApplauseMarkers(ApplauseProject* project, bool all, int64_t position);
// Cuts the marked passages out (a final applause is at most shortened to
// 10 s) and deletes the markers. False when a cut failed: the cuts after it
// are not tried and the markers stay, for the caller to put the project back.
bool CutApplause(ApplauseProject* project);

// The detector of the running command (null otherwise).
ApplauseDetector*& RunningApplauseDetector();
// The marker manager's refresh calls this whenever markers of a project
// change: the running detector's markers count as the user's from then on.
void MarkApplauseMarkersEdited();

// The command: detection, markers, the dialog (`runDialog` answers whether
// the user chose OK) and the undo snapshot: a run that ends before the
// dialog, or a dialog left with Cancel, leaves the project as it was. The
// colour display is switched on for the command and, unless it is to be
// kept, off again afterwards; a display the user had on stays on.
// `detect` collects, scores and detects into the passages; false: none.
bool RemoveApplauseCommand(ApplauseProject* project, ApplauseDetector* detector,
                           const std::function<bool(ApplausePassages*)>& detect,
                           const std::function<bool()>& runDialog);
