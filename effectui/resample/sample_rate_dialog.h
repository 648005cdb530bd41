#pragma once
// The rate change of a project ("Adapt sample-rate"): the dialog that asks
// for the new rate and the quality, kept in the program-wide converter
// state for the run, and the command that writes the converted project.
//
// User-interface thread only.
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

class CDSP8 : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1563,
    kRateEdit = 475,
    k96 = 476, k48 = 477, k44 = 478, k32 = 479, k22 = 480,
    kQuality1 = 471, kQuality2 = 472, kQuality3 = 473, kQuality4 = 474, kQuality5 = 481,
    kHelp = 9,
  };
  explicit CDSP8(CWnd* parent = nullptr);

  // The preset of the target rate: its button checked, or none and -3.
  virtual void SyncRateButtons();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void ShowChoices();
  void RateTyped();
};

// The first opening of the run takes the defaults (44100 Hz, quality 3);
// tests start a fresh run with this.
void ResetSampleRateDialogRun();

// Converts `project` (a wave project, or an arrangement shown as its wave)
// to the rate the dialog asks for: a new project named "<name>_<kHz>KHz"
// chosen in the file dialog (requestFlag = newProjectFlag), or for the
// wave view its material replaced with one undo step. Null when refused,
// cancelled, failed or stopped (nothing changed then).
rx::ProjektInfo* ChangeSampleRateCommand(rx::ProjektInfo* project, int newProjectFlag);

inline constexpr int kOnlyWaveProjectsTextId = 21254;
inline constexpr const char* kOnlyWaveProjectsText = "This operation is only possible with Wave projects!";
inline constexpr int kOnly16BitTextId = 21417;
inline constexpr const char* kOnly16BitText =
    "This function is only possible with 16-Bit Projects!\nConvert the project to 16 Bit!\n(Export audio file...)";
inline constexpr int kSameNameTextId = 1564;
inline constexpr const char* kSameNameText =
    "WAV-files cannot be imported under the same name as the ZU-Veru project!";
