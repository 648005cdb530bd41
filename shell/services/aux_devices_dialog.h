#pragma once
// "AUX Play Devices": the two output devices kept as "AuxDevice1" and
// "AuxDevice2" (section "Special" of the program ini). Each choice is
// stored at once; "Break" does not take a choice back.
//
// User-interface thread only.
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kAuxInfoDialog = 1686;

class CAuxInfo : public CBeautyDialog {
 public:
  explicit CAuxInfo(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The AUX button of the bass management: stops the play first, then runs
// the dialog modally.
int ShowAuxDevices();
// The stored AUX devices (-1 none stored; 0 and 1 for the two).
[[nodiscard]] int GetAuxDevice(int which);

}  // namespace rx
