#pragma once
// Opening and closing the floating analyser windows of the playback group
// (oscillograph, meters, spectra). User-interface thread.

class CWnd;

namespace rx {

// The open analyser window of `kind` (0 any); null while none is open.
// `visibleOnly` takes only windows that are shown.
[[nodiscard]] CWnd* FindVisualisationWindow(int kind, int visibleOnly);
// Opens the playback group's windows: with none open, a spectroscope with
// the built-in defaults of its kind. The number of open windows afterwards
// (0 when none could be made).
int OpenVisualisationWindows(CWnd* mainFrame, int show, int activate, int layout);
// Closes every playback analyser window.
void CloseVisualisationWindows();

}  // namespace rx
