#pragma once
// Opening and closing the floating analyser windows of the playback group
// (oscillograph, meters, spectra). User-interface thread.

class CWnd;

namespace rx {

// The open analyser window of `kind` (0 any); null while none is open.
// `visibleOnly` takes only windows that are shown.
[[nodiscard]] CWnd* FindVisualisationWindow(int kind, int visibleOnly);
// Opens the playback group's windows when none is open: those of the saved
// slots that were open when stored, else one of slot 1's kind with the
// built-in defaults of its kind (a spectroscope when slot 1 was never
// stored). The number of open windows afterwards (0 when none could be made).
int OpenVisualisationWindows(CWnd* mainFrame, int show, int activate, int layout);
// Closes every playback analyser window.
void CloseVisualisationWindows();

}  // namespace rx
