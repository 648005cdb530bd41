#pragma once
// The modal pan settings of one arrangement object: its pan mode, the two
// knobs and value fields of its left and right value, the channel swap and
// Reset. The dialog writes the object's fields while it is open, so that
// the playing mix follows every change; whoever runs it puts the fields
// back on Cancel (RunObjectPanSettings does).
// User-interface thread only.
#include <memory>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "guikit/controls/edit.h"
#include "guikit/legacy/jon_knob.h"

namespace rx {

inline constexpr UINT kObjectPanDialog = 2158;

class CObjectPanSettings : public CBeautyDialog {
 public:
  enum : int {
    kLeftKnob = 1024,
    kRightKnob = 1025,
    kLeftField = 485,
    kRightField = 486,
    kBalanceMode = 160,
    kPan45Mode = 161,
    kPanoramaMode = 162,
    kVolumeMode = 163,
    kModeGroup = 1170,
    kSwap = 109,
    kReset = 1071,
    kPlayStop = 101,
    kHelp = 57670,
  };

  explicit CObjectPanSettings(CWnd* parent = nullptr);
  ~CObjectPanSettings() override;

  void SetTarget(ProjektInfo* project, PlayListEntry* object) {
    project_ = project;
    object_ = object;
  }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  // Check marks of the swap box and the mode buttons; with `knobs` the
  // knobs' centres and positions too.
  void UpdateControls(bool knobs);
  void UpdateTexts();
  // A typed value of a field; the field's text when it is not what the
  // dialog last wrote there (a value typed and not yet left counts).
  void ReadField(int id);
  void ReadChangedFields();

  ProjektInfo* project_ = nullptr;
  PlayListEntry* object_ = nullptr;
  CJonKnob leftKnob_, rightKnob_;
  CQV_Edit leftField_, rightField_;
  CColorButton buttons_[5];
  std::string shown_[2];
};

// Runs the dialog on the object (slot "Pan" of the object's effect slots):
// on anything but OK the object's pan fields are as before. True when it
// ended with OK.
bool RunObjectPanSettings(ProjektInfo* project, PlayListEntry* object);

}  // namespace rx
