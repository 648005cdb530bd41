#pragma once
// Installs the destructive runs and preview fills of the equalisers (kinds
// 2, 3; play modes 3, 5), the echo (kind 39), the convolution (kind 31),
// the room simulator (kind 30) and the filter bank's preview (mode 31),
// for the dialogs that start them. User-interface thread, at start.
void InstallSoundRangeRuns();
