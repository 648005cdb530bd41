#pragma once
// What the open output popup of a project window chooses: by default the
// current track's output device; the visualisation source while the popup
// was built for the analyser's source, or the device of one master output.
// The builder sets it right before it tracks the popup and resets it after;
// the document's device commands read it. User-interface thread.

namespace rx {

// -1 unless the popup chooses the visualisation source (then its mode, 0
// or more).
[[nodiscard]] int GetPopupVisualisationMode();
// The master output whose device the popup chooses, or -1.
[[nodiscard]] int GetPopupMasterOutput();
void SetOutputPopupChoice(int visualisationMode, int masterOutput);
// Back to the current track's device.
inline void ResetOutputPopupChoice() { SetOutputPopupChoice(-1, -1); }

}  // namespace rx
