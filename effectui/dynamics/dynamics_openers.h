#pragma once
// Program start: the mixer's dynamics and distortion slots and the
// destructive declipper open their dialogs. User-interface thread.
void InstallDynamicsDialogs();
// Takes them out again (the slots then open nothing, the declipper takes its
// stored settings).
void RemoveDynamicsDialogs();
