#pragma once
// "Convolution": the dialog that chooses the impulse response (another
// open wave project) and sets the gain and the dry share of the fold of a
// marked range, with six room presets, ".cvl" preset files and a preview;
// and the dialog step of the destructive convolution that runs it.
//
// User-interface thread only.
#include <string>

#include "effects/convolution/convolution_settings.h"
#include "effectui/services/effect_preset_list.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

class CDSP3 : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1558,
    kResponseList = 319,
    kDryFader = 882, kDryEdit = 1751,
    kGainFader = 883, kGainEdit = 248,
    kPresetList = 879, kLoad = 190, kSave = 191, kDelete = 194,
    kPreview = 3, kHelp = 57670,
    kCreateCopy = 306, kCrossfade = 4054,
    kResponseFrame = 880, kLevelFrame = 844,
    // The five room values the presets carry (they take no part in the fold).
    kRoom0Edit = 251, kRoom1Edit = 303, kRoom2Edit = 304, kRoom3Edit = 254, kRoom4Edit = 258,
    kRoom0Bar = 305, kRoom1Bar = 253, kRoom2Bar = 256, kRoom3Bar = 255, kRoom4Bar = 257,
  };
  // The preset buttons, in the order of their numbers 2 to 7.
  static constexpr int kPresetButtons[6] = {316, 317, 318, 325, 327, 328};
  // The typed bounds of an edit; false for an id that is none of them.
  static bool EditBounds(int id, int* low, int* high);

  explicit CDSP3(rx::ProjektInfo* project);

  bool createCopy = false;
  bool crossfade = false;
  // The response chosen on OK; null after Cancel or without a response.
  [[nodiscard]] rx::ProjektInfo* response() const { return response_; }
  // Previews started in this opening.
  [[nodiscard]] int previews() const { return previews_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillResponseList();
  bool IsPartOfProcessed(const rx::ProjektInfo* q) const;
  static bool IsViewEditResult(const rx::ProjektInfo* q);
  // The selected response, looked up and remembered; null (and message 210
  // said) for the blank entry or a project that is gone.
  rx::ProjektInfo* ChosenResponse();
  void ShowValues();
  // The typed text of an edit into the settings when it is a whole number
  // within the edit's bounds; the fader follows.
  void EditChanged(int id);
  void FaderMoved(int id, int position);
  void PresetClicked(int number);
  // Marks the preset button whose row the current values match.
  void CheckPreset();
  // Every edit within its bounds; otherwise the user is told, the edit takes
  // the focus and false is answered.
  bool ValidateEdits();
  void Preview();

  rx::ProjektInfo* project_;
  rx::ProjektInfo* response_ = nullptr;
  EffectPresetList presets_;
  bool initialised_ = false;
  bool showing_ = false;
  bool listing_ = false;
  int previews_ = 0;
};

// Runs the dialog on `project`: the response chosen on OK (the create-copy
// choice then goes into the option words), null on Cancel or when no
// response was chosen. Cancel puts gain, dry share and room values back.
rx::ProjektInfo* RunConvolutionDialog(rx::ProjektInfo* project);

// Program start: the destructive convolution asks this dialog for its
// response; Remove takes the step out again.
void InstallConvolutionDialog();
void RemoveConvolutionDialog();
