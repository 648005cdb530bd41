#pragma once
// The "Remove applause" dialog: the sensitivity of the detection (the
// markers follow once the slider rests), stepping through and removing
// marker pairs, and the choice whether OK keeps the markers or cuts the
// marked passages out. User-interface thread only.
#include "effects/restoration/applause_removal.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"

class CAppDetGui : public rx::CBeautyDialog {
 public:
  enum Ids {
    kNextMarker = 3,
    kSensitivity = 1001,
    kHigh = 4617,
    kLow = 4616,
    kDescription = 4618,
    kButtonFrame = 4409,
    kMarkerOnly = 4983,
    kCutObjects = 4984,
    kRemoveMarker = 4985,
    kFrameSensitivity = 4986,
    kFrameAction = 4987,
    kMarkerOnlyText = 4991,
    kCutObjectText = 4992,
    kRemoveAll = 4993,
    kKeepColours = 4994,
    kKeepColoursText = 4995,
  };
  enum Mode { kCut = 0, kMarkersOnly = 1 };
  static constexpr UINT kTemplateId = 1830;
  static constexpr UINT_PTR kDetectTimer = 1;
  // The layout file, in this sub-folder of the skin folder. A dialog whose
  // layout cannot be loaded ends with Cancel.
  static constexpr const char* kLayoutFile = "Dsp_AppDetDlg.ini";
  static constexpr const char* kLayoutFolder = "qvgui.4.0/";

  CAppDetGui(ApplauseDetector* detector, ApplauseProject* project, CWnd* parent = nullptr);
  // The modal run: IDOK or IDCANCEL.
  INT_PTR DoModal() override;

  // The space bar plays and stops the project while the dialog is open.
  BOOL PreTranslateMessage(MSG* msg) override;

  [[nodiscard]] int Mode() const { return mode_; }
  [[nodiscard]] int Sensitivity() const { return sensitivity_; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCommandId(int id);
  void OnSensitivityMoved();
  void Redetect();
  void SetMode(int mode);
  bool ClickedInside(int id, LPARAM lParam) const;
  void Check(int id, bool on) const;
  void PlaceUnderMainFrame();
  // The skinned choice buttons and their texts over the template's items,
  // and every control's layout name.
  void RegisterControls();

  ApplauseDetector* detector_;
  ApplauseProject* project_;
  int mode_ = kCut;
  int sensitivity_ = 50;
  rx::CQV_UniButton markerOnly_, cutObjects_, keepColours_;
  rx::CQV_Static markerOnlyText_, cutObjectText_, keepColoursText_;
};
