#pragma once
// "Resampling / Time Stretching / Pitch Shifting": what to do with a marked
// range (resample, pitch shift, stretch, change the rate), by which
// algorithm, stated as a time factor, a new length, a tempo, a rate or
// semitones, all kept in step. OK leaves the values in the program-wide
// resample settings that the range processing reads; Cancel leaves them as
// they were. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/beats/beat_finder.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {
struct ProjektInfo;
}

class CResam : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 110,
    kHelp = 57670,
    kNewLength = 170, kOldLength = 169, kNewBpm = 178, kOldBpm = 177, kFactor = 163, kSemitones = 164,
    kNewRate = 168, kOldRate = 167, kFactorFader = 895, kPitchFader = 896, kFactorBar = 574, kPitchBar = 575,
    kBeatBar = 576, kCalculate = 114, kReset = 115,
    kModeRate = 171, kModeResample = 172, kModePitch = 173, kModeStretch = 174,
    kStandard = 462, kSmoothed = 463, kDrumLoop = 512, kMonophone = 513, kBeatStretch = 514,
    kTapsProcessing = 466, kTapsPreview = 467, kGetLength = 175, kFindBeats = 573, kTest = 189, kPlayOriginal = 465,
    kAlgorithmList = 4073, kSmoothList = 464, kSmoothLabel = 4056, kCrossfade = 4112, kCrossfadeLabel = 4110,
    kThreshold = 4111, kThresholdLabel = 4104, kDensityFader = 897, kResetBeats = 579, kReopen = 468,
    kOptionFlag = 580, kFormant = 4107, kFormantFader = 4108, kFormantCorrection = 4109, kFormantLabel = 4129,
  };
  CResam(rx::ProjektInfo* project, double oldBpm, CWnd* parent = nullptr);

  [[nodiscard]] double TimeFactor() const { return factor_; }
  [[nodiscard]] int Mode() const { return mode_; }
  // True while "&Test" plays its preview.
  [[nodiscard]] bool Previewing() const { return previewing_; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void UpdateFromTimeFactor();
  void UpdateControls();
  void LimitFactor(bool show);
  void SemitonesLeft();
  void CrossfadeLeft();
  void FormantLeft();
  void SetFormantFader();
  void SetText(int id, const char* format, double value);
  void SetFaders();
  [[nodiscard]] double Read(int id) const;
  void Show(int id, bool on);
  void Enable(int id, bool on);
  void PrepareEngine();
  void Test();
  void PlayOriginal();
  void StopPreview();
  void StopOwnPlay();
  void EnableWhilePreview(bool previewing);
  [[nodiscard]] bool StartProcessedPreview();
  void FindBeatMarkers();
  void AttachLook();

  rx::ProjektInfo* project_;
  int64_t oldLength_ = 0, newLength_ = 0;
  int oldRate_ = 0, newRate_ = 0;
  double factor_ = 1.0;
  double semitones_ = 0.0;
  double pitchRatio_ = 1.0;
  // The formant shift of the monophone voice, in semitones (-12..12).
  double formant_ = 0.0;
  double oldBpm_ = 120.0, newBpm_ = 120.0;
  int crossfade_ = 900;
  int mode_ = 3;
  int algorithm_ = 1;
  int smooth_ = 3;
  int density_ = 50;
  bool initialised_ = false;
  bool writing_ = false;
  bool previewing_ = false;
  bool playingOriginal_ = false;
  BeatAnalyzer analysis_;
  CToolTipCtrl tooltip_;
  std::vector<std::unique_ptr<rx::CColoredFrame>> frames_;
  std::vector<std::unique_ptr<rx::CColorButton>> buttons_;
};

// The first opening of the run takes the defaults; tests start a fresh
// run with this.
void ResetResampleDialogRun();

// Shows the dialog for the project's marked range (or its selected
// object) with "RealTimeBufferSize" limited to 16000 while it is open.
// The processing kind: 0 Cancel, 15 stretch, 16 pitch shift, 17 stretch
// by the block stretch's resampling methods, 1 for a method outside 0..3.
int RunResampleDialog(rx::ProjektInfo* project);

// The destructive kinds 15-17 ask this dialog and run the range
// processing.
void InstallResampleDialogs();
