#pragma once
// Program start: the mixer's dynamics and distortion slots, the
// destructive declipper and the multiband stereo enhancer's engine open
// their dialogs. User-interface thread.
void InstallDynamicsDialogs();
// Takes them out again (the slots then open nothing, the declipper takes its
// stored settings).
void RemoveDynamicsDialogs();
