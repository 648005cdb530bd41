#pragma once
// "DSP 4": the whole project resampled, stretched or pitch-shifted into a
// new project ("RESAMPLE", or "PITCHSHF" for a pitch shift). The factor is
// stated as a factor, halftones, a length, a rate, a duration or a tempo,
// all kept in step. User-interface thread only.
#include <cstdint>

#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

class CDSP4 : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1559,
    kFactor = 163, kHalftones = 164, kOldLength = 165, kNewLength = 166, kOldRate = 167, kNewRate = 168,
    kOldDuration = 169, kNewDuration = 170, kMode0 = 171, kMode1 = 172, kMode2 = 173, kMode3 = 174,
    kFade = 4112, kGetLength = 175, kBpmOld = 177, kBpmNew = 178, kBlockSize = 329, kOverlap = 328,
    kFftOn = 327, kPhase = 301, kHelp = 57670,
  };
  explicit CDSP4(rx::ProjektInfo* project, CWnd* parent = nullptr);

  [[nodiscard]] double Factor() const { return factor_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void WriteFactor();
  void FactorChanged();
  [[nodiscard]] double FieldFactor() const;
  void SetNumber(int id, double value, const char* format);

  rx::ProjektInfo* project_;
  double factor_ = 1.0;
  int halftones_ = 0;
  int64_t oldLength_ = 0, newLength_ = 0;
  int64_t oldRate_ = 0, newRate_ = 0;
  int64_t oldDuration_ = 0, newDuration_ = 0;
  int mode_ = 0;
  int fadeLength_ = 0;
  double bpmOld_ = 120.0, bpmNew_ = 120.0;
  bool updating_ = false;
};

// The first opening of the run takes the defaults (block size 3, overlap 2,
// FFT on, phase 1); tests start a fresh run with this.
void ResetDsp4DialogRun();

// Command 1559: the dialog, then on OK the conversion into a new project.
// The new project, or null after Cancel or a failure.
rx::ProjektInfo* OpenDSP4Dialog(rx::ProjektInfo* project);
