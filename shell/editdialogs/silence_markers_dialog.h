#pragma once
// "Set Cursor to Mute...": the pause detection's threshold, minimum pause,
// marker prefix, start number and lead time, a trial run ("Test") and the
// erasing of the markers it sets. In an arrangement the selected objects'
// sources are scanned, the markers set in the arrangement, and the objects
// optionally split there.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/edit/silence_markers.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

inline constexpr UINT kSilenceMarkersDialog = 1550;
inline constexpr UINT kCmdMarkersAtSilence = 33070;

// Between uses: the threshold, the minimum pause and the split choice.
struct SilenceMarkerChoices {
  double thresholdDb = -40.0;
  int minimumPauseMs = 2000;
  bool splitObjects = false;
};
SilenceMarkerChoices& GetSilenceMarkerChoices();

class CCursorsOnSilence : public CBeautyDialog {
 public:
  CCursorsOnSilence(ProjektInfo* project, bool cdMarkers, CWnd* parent = nullptr);

  SilenceScan scan;
  bool splitObjects = false;
  bool testMade = false;
  // The markers the trial run set: taking the test back deletes these
  // only, never the markers the user had before.
  std::vector<MarkerListEntry*> testMarkers;
  // An arrangement's undo step taken after the trial run (null when undo
  // was off): while it is still the newest, the test goes back by undo.
  ProjektInfo* testStep = nullptr;
  // For a single-file project: its material rendered into a wave of its
  // own, which the search reads; the markers go into the project itself.
  ProjektInfo* scanCopy = nullptr;

  // Takes the fields into `scan` (threshold -60 .. 0, pause 1 .. 2000).
  void ReadFields();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void ShowThreshold();
  void ShowMinimumPause();
  void EraseAll();
  ProjektInfo* project_;
  CScrollBar thresholdBar_, pauseBar_;
};

// Scans and marks (after undoing a test, for an arrangement, or deleting the
// markers it set, for a wave); with `split` the objects are split at the markers.
// The number of markers set.
int RunMarkersOnSilence(ProjektInfo* project, bool split, CCursorsOnSilence* dialog);

// The command: an arrangement needs a selected object ("No objects
// selected!"); a single-file project is first rendered into a temporary
// wave (deleted when the dialog ends), and nothing happens when that
// fails. 1 when it ended with OK.
int MarkersAtSilenceDialog(ProjektInfo* project, bool cdMarkers);

}  // namespace rx
