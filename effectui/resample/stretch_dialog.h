#pragma once
// "Resampling / Time Stretching / Pitch Shifting" of the tempo/pitch/resample
// container: the algorithm, and the time factor stated as a factor, a new
// length, a tempo, a rate or semitones, written at once into the members
// while the edited object is stretched in the arrangement as a preview. OK
// keeps what was written; Cancel gives the object its length at opening
// back (and, for the master kinds, the source's beat markers).
// User-interface thread only, except GetStretchDialogTimeFactor.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "guikit/controls/pz_combobox.h"
#include "platform/ui/ctl/afxctl.h"

class TempoPitchResampleAccess;
class CAudioEffect;
struct EffectDialogContext;

// The hidden "Create copy" and "Create crossfade" choices: the resampling
// chain's bits in the destructive effects' option words (a result in a new
// file, a crossfade at the range's edges).
struct StretchCreateOptions {
  bool createCopy = false;
  bool createCrossfade = false;
};

class CDSPB_TSPSRES : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 2213,
    kAlgorithmList = 4073, kFactor = 163, kFactorBar = 574, kFactorFader = 895, kSemitones = 164, kPitchBar = 575,
    kPitchFader = 896, kFormantFader = 4108, kFormant = 4107, kFormantLabel = 4129, kFormantCorrection = 4109,
    kUseResampling = 4252, kOldRate = 167, kNewRate = 168, kRateAdaption = 1840, kHighQuality = 4113,
    kAntiAliasing = 4251, kOldLength = 169, kNewLength = 170, kGetLength = 175, kOldBpm = 177, kNewBpm = 178,
    kCalculate = 114, kReset = 115, kSmoothLabel = 4056, kSmoothList = 464, kCrossfadeLabel = 4110,
    kCrossfade = 4112, kBeatBar = 576, kFindBeats = 573, kResetBeats = 579, kPatched = 4105, kLongOverlap = 4106,
    kThresholdLabel = 4104, kDensityFader = 897, kThreshold = 4111, kEighthMarkers = 578, kOptionFlag = 580,
    kPlay = 189, kPlayOriginal = 465, kClose = 8, kHelp = 57670, kSpaceExempt = 155,
    kDestructOptions = 4144, kReopen = 468, kKeepPatcherOpen = 469, kCreateCopy = 302, kCreateCrossfade = 4054,
    kRedrawTimer = 1, kRedrawDelayMs = 200,
  };
  CDSPB_TSPSRES(rx::ProjektInfo* project, TempoPitchResampleAccess* access, CWnd* parent = nullptr);
  ~CDSPB_TSPSRES() override;

  void SetRequest(int kind, int value) {
    kind_ = kind;
    value_ = value;
  }
  [[nodiscard]] int RequestKind() const { return kind_; }
  [[nodiscard]] double TimeFactor() const { return tf_; }
  [[nodiscard]] rx::ProjektInfo* Project() const { return project_; }
  // The transport's playing flag changed: keep it and refresh.
  void PlayStateChanged(bool playing);
  [[nodiscard]] bool SeenPlaying() const { return playing_; }
  // The patcher instance: built with neither project nor accessor.
  [[nodiscard]] bool IsPatcher() const { return patcher_; }
  // The play button whose play runs (189 or 465), 0 for none.
  [[nodiscard]] int PlayingButton() const { return playingButton_; }
  [[nodiscard]] bool RedrawPending() const { return redrawTimer_ != 0; }
  BOOL PreTranslateMessage(MSG* msg) override;

  // Beat detection over the wave's range: its beat markers (and the
  // project's in the range) are replaced by one at each end of the range
  // and one at each beat found. False only without a wave.
  static bool DetectBeatMarkers(rx::ProjektInfo* wave, rx::ProjektInfo* project, const rx::RangeInfo& range,
                                int64_t projectLength, float density);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  // The patcher's checks at OK; false keeps the dialog open. The patch
  // code to run with, -1 for none.
  [[nodiscard]] int PatcherCode();
  void OnCancel() override;

 private:
  [[nodiscard]] CAudioEffect* Member(int which) const;
  [[nodiscard]] float Param(int which, int id) const;
  void SetParam(int which, int id, float value);
  [[nodiscard]] int Algorithm() const;
  [[nodiscard]] bool ResampleMode() const;
  [[nodiscard]] bool Automation() const;
  [[nodiscard]] double Read(int id) const;
  void SetText(int id, const char* format, double value);
  void Show(int id, bool shown);
  void Enable(int id, bool enabled);

  void FillAlgorithmList();
  void SelectCurrentAlgorithm();
  void AlgorithmChosen();
  void ChooseResample();

  void ClampTimeFactor(bool writeAlways);
  void UpdateTimeFader();
  void SetPitchFaderFromSemitones();
  void FollowPitchFromTime();
  void UpdateLengthDisplay(bool keepEdit);
  void UpdateRateAdaptionButton();
  void RefreshFromEffect(bool fromEffect);
  void ApplyTimeFactorIfChanged(bool force);
  void ApplyObjectStretch(double tempoFactor, int mode);
  void UpdateControls();
  void UpdatePatchedCheck();

  void NewBpmLeft();
  void SemitonesLeft();
  void RateAdaption();
  void Reset();
  void FindBeatMarkers();
  void CopyFoundBeatsToView();
  [[nodiscard]] rx::RangeInfo WaveRangeOf(const rx::RangeInfo& range) const;
  void ResetBeatMarkers();
  void DensityMoved(int position);
  void Play(int button);
  void StopOwnPlay();
  void StartRedrawTimer();
  void RedrawNow();
  void AttachLook();
  void SetAlgorithmTooltip(int data);

  rx::ProjektInfo* project_;
  TempoPitchResampleAccess* access_;
  rx::ProjektInfo* wave_ = nullptr;
  rx::ProjektInfo* waveSource_ = nullptr;
  rx::PlayListEntry* object_ = nullptr;
  rx::PZ_ComboBox algorithms_;
  int kind_ = 0, value_ = -1;
  double tf_ = 1.0, lastTf_ = 1.0, openFactor_ = 1.0;
  double semitones_ = 0.0, formant_ = 0.0;
  double oldBpm_ = 120.0, newBpm_ = 120.0;
  int64_t oldLength_ = 0, newLength_ = 0;
  int oldRate_ = 0, newRate_ = 0;
  int64_t projectLength_ = 0;
  rx::RangeInfo savedRange_{};
  float density_ = 50.0f, lastDensity_ = 50.0f;
  bool ratesEqual_ = true;
  bool playing_ = false;
  bool initialised_ = false;
  bool writing_ = false;
  bool beatsSaved_ = false;
  // "Find Beat Markers" ran in this opening: OK takes what it found.
  bool searched_ = false;
  std::vector<int64_t> savedBeats_;
  int playingButton_ = 0;
  bool patcher_ = false;
  StretchCreateOptions create_;
  UINT_PTR redrawTimer_ = 0;
  CToolTipCtrl tooltip_;
  std::vector<std::unique_ptr<rx::CColoredFrame>> frames_;
  std::vector<std::unique_ptr<rx::CColorButton>> buttons_;
};

// Opens the dialog for the container the accessor holds. The project is the
// mixer's (see SetStretchDialogMixerQuery); a request of kind 6 with its own
// project works on that one. True when the dialog ended with OK.
BOOL OpenTempoPitchResampleDialog(TempoPitchResampleAccess* access, EffectDialogContext* request);

// The time factor of the open master stretch dialog (request kinds 1 and
// 7), 1.0 when none is open. Any thread: the playback thread reads it while
// the dialog writes it.
double GetStretchDialogTimeFactor(const rx::ProjektInfo* project);
// The main window's timer: an open object stretch dialog (kinds 2 and 8) on
// an arrangement follows the transport's playing flag.
void RefreshStretchDialogPlayState();

// Where the dialog finds the mixer's project; null (the default) takes the
// request's project.
void SetStretchDialogMixerQuery(rx::ProjektInfo* (*query)());

// The container (effect 150) opens this dialog; the destructive kind 200
// with the resampling chain opens it on the chain's container.
void InstallStretchDialog();

// The state of check box 469 (not in this program's template).
[[nodiscard]] bool StretchDialogOptionFlag();
[[nodiscard]] StretchCreateOptions StretchDialogCreateOptions();
void SetStretchDialogCreateOptions(const StretchCreateOptions& options);
