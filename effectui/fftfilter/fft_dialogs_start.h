#pragma once
// Puts the offline FFT filter (kind 32) and the offline dehisser (kind 35)
// into the destructive processing: their dialogs as the kinds' dialog
// steps, the run as their processors, and the real-time test fills of
// playback. The shell calls it once at start.
void InstallOfflineSpectralDialogs();
