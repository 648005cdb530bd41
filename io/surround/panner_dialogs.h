#pragma once
// The two settings dialogs of the surround panner: bass management (the
// LFE of the track and of the layout) and the pan settings (the sound
// field's curve, offset and constant-sum limit, the source as numbers and
// the "all tracks" link). Both write every change at once and recompute
// the gains, so playback follows while they are open; the panner puts the
// values back when they end with anything but OK.
//
// User-interface thread only.
#include "engine/mixing/surround_setup.h"
#include "platform/ui/dlg/cdialog.h"

namespace rx {

class CVAVIDOBASS : public CDialog {
 public:
  CVAVIDOBASS(CWnd* parent, ProjektInfo* project, SurroundSetup* setup);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void Refresh();
  void Edited(int id);
  ProjektInfo* project_;
  SurroundSetup* setup_;
  bool filling_ = false;
};

class CVAVIDOPANSETTINGS : public CDialog {
 public:
  CVAVIDOPANSETTINGS(CWnd* parent, ProjektInfo* project, SampleInfo* track, SurroundSetup* setup);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void Refresh();
  void Edited(int id);
  void Changed(bool recompute, bool redraw, bool link);
  void DrawCurve(HDC dc);
  ProjektInfo* project_;
  SampleInfo* track_;
  SurroundSetup* setup_;
  int scaleMode_ = 1;
  bool filling_ = false;
};

// Run modally; the dialog's result (IDOK or IDCANCEL).
int RunBassDialog(CWnd* parent, ProjektInfo* project, SurroundSetup* setup);
int RunPanSettingsDialog(CWnd* parent, ProjektInfo* project, SampleInfo* track, SurroundSetup* setup);

}  // namespace rx
