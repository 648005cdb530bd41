#pragma once
// The strip silence dialog (silence and signal threshold, minimum length,
// split with crossfade) and the command that runs it on an arrangement.
// The settings are read when the dialog is made and written when it goes,
// whether or not the user pressed OK.
//
// User-interface thread only.
#include "engine/core/records.h"
#include "engine/edit/silence_strip.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "shell/services/smpte_edit.h"

namespace rx {

inline constexpr UINT kStripSilenceDialog = 710;

class CStripSilence : public CBeautyDialog {
 public:
  CStripSilence(ProjektInfo* project, CWnd* parent = nullptr);
  ~CStripSilence() override;

  StripSilenceSettings settings;
  bool crossfade = false;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  ProjektInfo* project_;
  CSmpteEdit minimum_;
};

// Runs the dialog; on OK strips every selected object of the project. The
// number of splits made, 0 when cancelled.
int RunStripSilenceCommand(ProjektInfo* project);

}  // namespace rx
