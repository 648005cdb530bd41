#pragma once
// The offline denoiser dialog: the noise sample to subtract, strength,
// resolution, precision, smoothing over time and frequency, maximum
// reduction, type presets by kind of noise and audio, .nrd set-ups, the
// noise-spectrum graph, listening (noise sample, original, processed
// preview, real-time test). It processes nothing itself: OK returns the
// chosen noise sample and the caller denoises the range with it.
//
// User-interface thread. The real-time test's refill reads the settings
// records on the playback side while the dialog changes them.
#include <cstdint>
#include <memory>
#include <string>

#include "effects/dsp/offline_fft_buffers.h"
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

class CFFTFILTERSUBCLASSNR_GL;

class CDSP1_GL : public rx::CBeautyDialog {
 public:
  enum Ids {
    kStrengthFader = 993, kMixFader = 994, kAttackFader = 995, kReleaseFader = 996, kSmoothFader = 997,
    kScaleEdit = 463, kAttackEdit = 256, kReleaseEdit = 258, kSmoothEdit = 259, kMixEdit = 255,
    kStrengthLow = 386, kStrengthAverage = 320, kStrengthHigh = 321,
    kResLow = 381, kResAverage = 382, kResHigh = 383,
    kPrecLow = 384, kPrecNormal = 385, kPrecHigh = 322,
    kPrec2Low = 392, kPrec2Normal = 391, kPrec2High = 328, kPrec2Test = 390,
    kNoiseType = 387, kAudioType = 388,
    kNoiseSample = 251, kLoadNoise = 998, kPlayNoise = 326, kPlayOriginal = 494, kPreview = 189,
    kTestAll = 491, kTestMono = 490, kTestLeft = 492, kTestRight = 493,
    kOptions = 4144, kSubDialog = 1009,
    kLoadSetup = 483, kSaveSetup = 389, kDeleteSetup = 393, kSetupList = 981,
    kMakeCopy = 302, kCrossfade = 4054,
    // The four dynamics values as whole numbers, read and range-checked
    // only when OK is pressed.
    kAttackField = 250, kReleaseField = 252, kSmoothField = 253, kMixField = 254,
    kGraph = 507, kResetCurve = 471, kWholeSample = 362, kScaleMorph = 373,
    kModeFilter = 480, kModeStart = 481, kModeEnd = 482,
    kLines = 485, kBars = 484, kFreqLin = 486, kFreqLog = 487, kDbLin = 488, kDbLog = 489,
    kKHz = 475, kNotes = 476, kEditFilter = 478, kEditSpectral = 479,
    kZoomOut = 467, kZoomIn = 468, kZoomMax = 469, kZoomAll = 470,
    kZoomyBar = 464, kScrollxBar = 465, kZoomyFilterBar = 466,
  };
  static constexpr UINT kTemplateId = 200;
  static constexpr int32_t kNoNoiseTextId = 207;
  static constexpr const char* kNoNoiseText = "No noise test selected!";

  CDSP1_GL(rx::ProjektInfo* project, int context);
  ~CDSP1_GL() override;
  INT_PTR DoModal() override;

  [[nodiscard]] rx::ProjektInfo* noiseProject() const { return noiseProject_; }
  [[nodiscard]] bool makeCopy() const { return makeCopy_; }
  [[nodiscard]] bool crossfade() const { return crossfade_; }
  void setOptions(bool makeCopy, bool crossfade) {
    makeCopy_ = makeCopy;
    crossfade_ = crossfade;
  }
  // What the dialog did, for the shell and tests.
  [[nodiscard]] int previewRuns() const { return previewRuns_; }
  [[nodiscard]] int previewReplays() const { return previewReplays_; }
  [[nodiscard]] bool testPlaying() const { return testPlaying_; }
  [[nodiscard]] bool graphPainted() const { return graphPainted_; }
  [[nodiscard]] CFFTFILTERSUBCLASSNR_GL* subDialog() const { return subDialog_.get(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool OnCommandId(int id, int code);
  void OnShowing();
  void FillNoiseList(rx::ProjektInfo* first);
  void RefreshNoiseSampleChoice();
  [[nodiscard]] std::string ChosenNoiseName() const;
  void SyncControls();
  // Writes the value fields of the values that changed since they were
  // last written, so that a number typed there waits for OK.
  void SyncValueFields();
  void RefreshFaders();
  void RefreshPresetList();
  void LoadSetup(const std::string& path, bool fromList);
  void RepaintGraph();
  void OnFader(HWND from);
  // The view's scroll bars; false for another control.
  bool OnViewScroll(HWND from, unsigned code, int thumb);
  void SetViewScrollBars();
  void OnEditChange(int id);
  void Preview();
  void Test(int id);
  bool StopTest();
  void OnOk();
  void OnCancel() override;
  // The graph's radios from the view: mode, drawing, both axes, the note
  // axis and the edit mode.
  void RefreshViewRadios();
  // Enables or disables the note-axis button unless it is checked.
  void EnableNoteAxisButton(bool on);
  void Check(int id, bool on) const;
  void SetText(int id, const std::string& text) const;
  [[nodiscard]] std::string Text(int id) const;
  void ReleaseAll();
  void OpenSubDialog();
  void OnViewChanged(bool reanalyse);

  rx::ProjektInfo* project_;
  rx::ProjektInfo* noiseProject_ = nullptr;
  int context_;
  bool makeCopy_ = false, crossfade_ = false;
  bool syncing_ = false;
  bool previewActive_ = false;
  bool testPlaying_ = false;
  bool graphPainted_ = false;
  bool wholeSampleUsed_ = false;
  int previewRuns_ = 0, previewReplays_ = 0;
  // What the value fields 250, 252, 253, 254 hold for the data exchange;
  // the mix field shows 100 for 40 as the mix edit does.
  int attackShown_ = -1, releaseShown_ = -1, smoothShown_ = -1, mixShown_ = -1;
  // The run's settings at the opening, for Cancel.
  OfflineSpectralSettings runSettingsBefore_;
  std::unique_ptr<CFFTFILTERSUBCLASSNR_GL> subDialog_;
};

// Runs the dialog for the range of `project`: the chosen noise sample on
// OK, null on Cancel or when no noise sample was chosen. context 1 is the
// destructive processing, 6 the batch page (no copy box, no options).
rx::ProjektInfo* RunOfflineDenoiserDialog(rx::ProjektInfo* project, int context);
// The destructive denoiser's dialog step and processor.
void InstallOfflineDenoiserDialog();
// Set by an OK with a noise sample: the run that follows frees the
// denoiser's work arrays.
bool& NoiseSpectraReleasePending();
