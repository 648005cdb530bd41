#pragma once
// Program dialogs a project window opens that this version does not have
// yet: each tells the user and changes nothing (answer 0). User-interface
// thread.

namespace rx {

struct ProjektInfo;

// Command 33057: the system information dialog.
int ShowSystemInfo();
// Command 39789: copies the waves an arrangement plays from other folders
// into its own.
int CopyOutsideWavesDialog(ProjektInfo* project);

}  // namespace rx
