#pragma once
// The open tempo and beat analysis dialog as the waveform previews of other
// windows see it: whether it wants a time ruler above the lanes, and its
// beat marks drawn into a preview lane. The dialog registers itself while it
// is open. User-interface thread only.
#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

class BeatAnalysisDialog {
 public:
  virtual ~BeatAnalysisDialog() = default;
  [[nodiscard]] virtual bool RulerShown() const = 0;
  virtual void DrawBeatMarks(HDC dc, ProjektInfo* project, const ViewMapping* mapping, bool firstLane) = 0;
};

// The open dialog, null when none is.
[[nodiscard]] BeatAnalysisDialog* GetBeatAnalysisDialog();
// The dialog says it opened (its pointer) or closed (null).
void SetBeatAnalysisDialog(BeatAnalysisDialog* dialog);

}  // namespace rx
