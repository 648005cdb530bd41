#pragma once
// "SMPTE generator": frame rate, start time, sample rate and length of a
// new mono project of linear time code. The dialog works on a copy of the
// program's SMPTE generator settings and gives it back only on OK. While
// it is open the program's time code display counts the dialog's frames a
// second; it is given back as it was when the dialog ends either way.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "effects/generators/smpte_generator.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

class CGeneratorSMPTE : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 364,
    k24 = 526, k25 = 527, k30 = 529, k30Drop = 528, k2997 = 534, k2997Drop = 530,
    kHours = 531, kMinutes = 532, kSeconds = 533, kFrames = 535,
    kRate = 519, k44100 = 520, k48000 = 521, k96000 = 522,
    kLengthSamples = 523, kLengthMs = 524, kLengthSmpte = 525,
    kHelp = 57670,
  };
  // The rates the rate edit takes: rates beyond are held to these.
  static constexpr int kLowestRate = 8000, kHighestRate = 192000;

  // `project`: the project of the command's window; with an arrangement
  // the rate starts as the playing-or-active project's.
  explicit CGeneratorSMPTE(rx::ProjektInfo* project, CWnd* parent = nullptr);
  ~CGeneratorSMPTE() override;

  [[nodiscard]] const SmpteGeneratorSettings& Settings() const { return s_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowButtons();
  void ShowStart();
  void ShowRate();
  void ShowLengths();
  void StartTyped(int id);
  void RateTyped(bool hold);
  void LengthTyped(int id);
  void TakeUnreadEdits();
  void HoldStart();
  void RestoreDisplayRate();

  rx::ProjektInfo* project_ = nullptr;
  SmpteGeneratorSettings s_;
  int64_t length_ = 0;
  int savedDisplayRate_ = 0;
  bool displayRateSaved_ = false;
  std::string shownStart_[4];
  std::string shownRate_;
  std::string shown_[3];
};
