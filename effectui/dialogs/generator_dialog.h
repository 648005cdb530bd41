#pragma once
// "Wave generator": the waveform, frequency, level, length and format of a
// new test-signal project. The dialog works on a copy of the program's
// generator settings and gives it back only on OK, so that Break leaves
// them as they were.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "effects/generators/wave_generator.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}
class CDataExchange;

class CGenerator : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 240,
    kFrequency = 445, kLevel = 447,
    kLengthSamples = 205, kLengthMs = 206, kLengthSmpte = 207,
    kRateCombo = 4075,
    kTakeOver = 518,
    kMono = 519, kStereo = 523,
    kRam = 520, kHardDisk = 524,
    k16Bit = 521, kFloat = 525,
    k44100 = 522, k48000 = 526, k96000 = 527,
    kSquare = 3856, kTriangle = 3857, kSine = 3858, kSawUp = 3859, kSawDown = 154, kNoise = 155,
    kHelp = 57670,
  };
  // The level the data exchange takes at OK, in dB.
  static constexpr int kLowestLevel = -144;
  // What the rate combo box takes: rates beyond are held to these.
  static constexpr int kLowestRate = 8000, kHighestRate = 192000;

  // `project`: the project of the command's window; an arrangement gives
  // the dialog its rate.
  explicit CGenerator(rx::ProjektInfo* project, CWnd* parent = nullptr);

  // The settings as the dialog holds them (after OK: as they were taken).
  [[nodiscard]] const GeneratorSettings& Settings() const { return s_; }
  // The rate the lengths are counted at: the playing-or-active wave
  // project's while its format is taken over, else the dialog's.
  [[nodiscard]] int LengthRate() const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  void ShowButtons();
  void ShowLengths();
  void ShowRate();
  void EnableFormat();
  void LengthTyped(int id);
  void RateTyped(const std::string& text);
  void ChangeRate(int rate);
  // The edits whose text the user changed since the dialog last wrote
  // them are read as if they had been left.
  void TakeUnreadEdits();

  rx::ProjektInfo* project_ = nullptr;
  GeneratorSettings s_;
  int64_t length_ = 0;  // the length setting as a whole count
  std::string shown_[3];  // the three length texts as last written
  std::string shownRate_;
  bool takeOverOffered_ = false;
};

namespace rx::gen {
// The playing-or-active project when it is a wave project whose format a
// generated project may take over; null otherwise.
[[nodiscard]] ProjektInfo* TakeOverSource();
}  // namespace rx::gen
