#pragma once
// "MB Stereo Enhancer": the dialog of the multiband stereo enhancer. It
// edits the running effect live through its engine's parameter bridge: two
// split frequencies, and per band (bass, mid, high) a width, a pan and a
// gain; multiband mode, direction pan, solo, the crossover quality, three
// setup memories and ".ste" presets. OK keeps the values and Cancel does
// not restore them: the list's mixer entry gives back those of the opening.
//
// The engine keeps one dialog for its life, so the setups, the preset
// loaded last and the modified flag outlive a closing.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/enhancers/enhancer_interface.h"
#include "effectui/dynamics/enhancer_values.h"
#include "effectui/graphs/band_curve.h"
#include "effectui/services/effect_preset_list.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/framework/small_interfaces.h"

class CDSPEngine;
class CAudioEffect;
class CDSPParamBridge;
class CVisuDlg;
namespace rx {
class CColoredFrame;
class CQV_Knob;
class CQV_PointField;
class CQV_DIB;
struct ProjektInfo;
}  // namespace rx

// The load and save folders of every enhancer dialog, for the whole run.
PresetFolders& EnhancerPresetFolders();

class CDSP10 : public rx::CBeautyDialog, public rx::CIQV_PointFieldInterface {
 public:
  enum : int {
    kTemplateId = 1565,
    kPresetList = 500, kLoad = 190, kSave = 191, kDelete = 194, kHelp = 57670, kTest = 189,
    kSetup1 = 265, kSetup2 = 266, kSetup3 = 267, kSoloBand1 = 472, kSoloBand2 = 473, kSoloBand3 = 475,
    kBypass = 301, kCorrelator = 505, kReset = 4466, kMultiband = 310, kDirPan = 479,
    kScaleXLinear = 312, kScaleXLog = 313, kScaleYLinear = 311, kScaleYLog = 309,
    kQuality4 = 474, kQuality2 = 469, kQuality1 = 468, kQuality3 = 470, kQualityList = 4481, kSolo = 471,
    kCreateCopy = 302, kCrossfade = 4054, kDestructOptions = 4144,
    kStereoEdit1 = 1002, kStereoEdit2 = 1005, kStereoEdit3 = 1008,
    kGainEdit1 = 4465, kGainEdit2 = 4442, kGainEdit3 = 4443, kVolumeEdit = 1117,
    kFreqEdit1 = 1000, kFreqEdit2 = 1003, kSplitText1 = 484, kSplitText2 = 485,
    kFreqSlider1 = 912, kFreqSlider2 = 913, kStereoSlider1 = 914, kStereoSlider2 = 915, kStereoSlider3 = 916,
    kVolumeSlider = 253,
    kStereoKnob1 = 918, kStereoKnob2 = 919, kStereoKnob3 = 920, kPanKnob1 = 900, kPanKnob2 = 901, kPanKnob3 = 917,
    kGainKnob1 = 4445, kGainKnob2 = 4446, kGainKnob3 = 4447,
    kPanLeft1 = 486, kPanRight1 = 489, kPanLeft2 = 487, kPanRight2 = 490, kPanLeft3 = 488, kPanRight3 = 491,
    kBandGraph = 4435,
    kPresetsFrame = 850, kOptionsFrame = 813, kButtonFrame = 4409, kBigFrame = 844,
    kBypassTimer = 2,
  };
  // contextKind 1 and 7: destructive processing of a range; 4 the mixer.
  explicit CDSP10(CDSPEngine* engine);
  ~CDSP10() override;

  void SetOpening(rx::ProjektInfo* project, int contextKind, int contextIndex);
  void SetEffect(CAudioEffect* effect) { effect_ = effect; }

  bool createCopy = false;
  bool crossfade = false;
  [[nodiscard]] int currentSetup() const { return engine_->ControlFlags().currentSetup; }
  [[nodiscard]] bool modified() const { return *presetMemory_.modified; }
  // Whether the effect's values differ from the preset loaded last (exact
  // comparisons, true at the first difference).
  [[nodiscard]] bool IsEnhancerModified() const;
  // The writer of the ".ste" files: the effect's values into the work file
  // of `write`; false when a key could not be written.
  bool WritePresetFile(PresetWrite& write) const;
  [[nodiscard]] bool accepted() const { return engine_->ControlFlags().accepted != 0; }
  [[nodiscard]] const EnhancerSetup& setup(int slot) const { return engine_->EnhancerSetups()[slot]; }
  // The band graph: null without its place in the layout.
  [[nodiscard]] rx::CQV_PointField* bandGraph() const { return pointField_.get(); }
  [[nodiscard]] const EnhancerBandGraph& bandGraphRecords() const { return graph_; }
  [[nodiscard]] const EnhancerBandResponse& bandResponse() const { return *response_; }
  // The phase-correlator window beside the dialog, null when none is open.
  [[nodiscard]] CVisuDlg* correlator() const { return correlator_; }
  // Frequency of a handle position and back, on the graph's frequency axis.
  [[nodiscard]] double CrossoverXToFrequency(double x, bool linear) const;
  [[nodiscard]] int CrossoverFrequencyToX(double frequency, bool linear) const;

  // The band graph's client operations.
  void PaintBackground(CWnd* owner, HDC dc) override { OnPointFieldPaint(owner, dc); }
  BOOL CanMovePoint(int index, const double position[2]) override { return CanMoveCrossoverHandle(index, position); }
  void OnPointChanged(int x, int y, int index) override { OnCrossoverHandleMoved(x, y, index); }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSpaceKey(int focusedCtrlId) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CDSPParamBridge* Bridge() const;
  float Param(int id) const;
  void SetParam(int id, float value);
  void RefreshEnhancer(bool force);
  void SyncEnhancerControls();
  void SyncEnhancerKnobs();
  void ReloadEnhancerControls();
  void UpdateEnhancerEnables();
  void EnforceCrossoverOrder();
  void ShowPanLevels();
  void ShowBandGains();
  void ShowSplitTexts();
  void SetQualitySelection(bool fromParameter, int quality);
  void CheckRadioGroup(int id, bool checked);
  void SwitchEnhancerSetup(int slot);
  void SoloBand(int id);
  void EditChanged(int id);
  bool KnobMoved(int id, int position);
  void Scrolled(HWND bar);
  void SetKnob(int id, int position);
  void ShowPresets();
  // The options frame beside the presets frame, the big frame between the
  // dialog-button frame and the options frame, and the setup buttons in a
  // row; each only where the layout has the controls.
  void AlignEnhancerFrames();
  void SelectStoredPresetName();
  [[nodiscard]] bool MultibandChecked() const;
  // The band graph in the place of control 4435, with its two handles.
  void CreateBandGraph();
  void DestroyBandGraph();
  void PlaceCrossoverHandles();
  void OnPointFieldPaint(CWnd* owner, HDC dc);
  BOOL CanMoveCrossoverHandle(int index, const double position[2]);
  void OnCrossoverHandleMoved(int x, int y, int index);
  // The bands measured again when what they depend on changed.
  void MeasureBandsIfChanged();
  [[nodiscard]] int GraphSampleRate() const;
  [[nodiscard]] bool LinearFrequencyAxis() const;
  [[nodiscard]] int GainPosition(int band) const;
  // The phase-correlator window: opened and placed beside the dialog,
  // closed, and the button that shows whether it is open.
  void OpenCorrelator();
  void CloseCorrelator();
  void PlaceCorrelator(bool first);
  void UpdateCorrelatorButton();

  CDSPEngine* engine_;
  CAudioEffect* effect_ = nullptr;
  rx::ProjektInfo* project_ = nullptr;
  int contextKind_ = 0, contextIndex_ = -1;
  int busy_ = 0;
  bool initialised_ = false;
  // The preset list's memory: the engine's enhancer state's, these two
  // only for an engine without one.
  int ownPresetIndex_ = 0;
  bool ownModified_ = false;
  PresetMemory presetMemory_;
  std::unique_ptr<EffectPresetList> presets_;
  std::unique_ptr<rx::CQV_Knob> knobs_[9];
  std::vector<std::unique_ptr<rx::CColoredFrame>> frames_;
  std::unique_ptr<rx::CQV_PointField> pointField_;
  std::unique_ptr<rx::CQV_DIB> handleImages_[2];
  EnhancerBandGraph graph_;
  std::unique_ptr<EnhancerBandResponse> response_;
  // What the bands were measured for: freq1, freq2, quality, rate.
  float measuredWith_[4] = {-1, -1, -1, -1};
  int handlesPending_ = 0;
  CVisuDlg* correlator_ = nullptr;
  // The crossover is designed again at the next refresh.
  bool redesignPending_ = false;
};

// The enhancer's engine dialog, for the engine to make on first use.
EngineDialog* MakeEnhancerEngineDialog(CDSPEngine* engine);
