#pragma once
// Opening, finding and closing the floating analyser windows of the
// playback group (oscillograph, meters, spectra) and of the record group
// (the record window's "Visualisation"). Both groups keep their windows
// in their one window list. User-interface thread.

class CWnd;

namespace rx {

// The open analyser dialog of the playback group of `kind` (0 any); null
// while none is open. `visibleOnly` takes only windows that are shown.
[[nodiscard]] CWnd* FindVisualisationDialog(int kind, int visibleOnly);
// Whether the most recent window of the playback group (`which` 1), of the
// record group (2), or the more recently activated of both (-1, the record
// window on equal stamps) exists; any other `which` gives false. With
// `save` that window's rectangle and zoom ranges go into its slot.
bool FindVisualisationWindow(bool save, int which);
// Opens the playback group's windows when none is open: those of the saved
// slots that were open when stored, else one of slot 1's kind with the
// defaults of its kind (a spectroscope when slot 1 was never stored). The
// number of open windows afterwards (0 when none could be made).
int OpenVisualisationWindows(CWnd* mainFrame, int show, int activate, int layout);
// Closes every window of the playback group.
void CloseVisualisationWindows();

// The record group's windows, reopened from the record slots (or one of
// the default kind) with `owner` (the record window) as their owner; the
// registered analysers afterwards. Nothing when one is open already.
int OpenRecordVisualisation(CWnd* owner);
// Whether a window of the record group is open.
[[nodiscard]] bool RecordVisualisationOpen();
// Stores the record group's windows into the record slots and closes them.
void CloseRecordVisualisation();

}  // namespace rx
