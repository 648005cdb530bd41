#pragma once
// "FFT Filter Realtime": the editor of the running FFT filter of the
// compound denoiser, which the effect rack's spectral-simulation module
// opens (context kind 9). It shows the live spectra with the filter curve,
// which the user draws with five pens, sets the output level and the clone
// strength (5..200 %), keeps a bypass button in step with the filter, and
// loads, saves and erases ".frf" presets. Every control writes the effect at
// once through the engine's parameter bridge; the dialog keeps no copy and
// restores nothing on Cancel (the rack around it decides what stays).
//
// Shortcuts: E export the curve to a text file, I import one, Ctrl+C and
// Ctrl+V copy and paste it as text, 1-4 magnify the curve 1, 5, 10, 20 x,
// Z opens the curve in the enlarged "Freehand Curve Editor" (its edits and
// its Reset reach the filter as if drawn here).
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effectui/curves/hv_freehand.h"
#include "effectui/fftproc/realtime_filter_presets.h"
#include "effectui/graphs/filter_graph.h"
#include "effectui/services/afx_gui_addon.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/static.h"
#include "guikit/framework/dib.h"

class CAudioEffect;
class CDSPParamBridge;
class CDSP9_ScaleOptions;
namespace rx {
class CColoredFrame;
class CQV_PeakMeterCtrl;
class CQV_ToolTip;
struct ProjektInfo;
}  // namespace rx

class CDSP9 : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 2157,
    kPresetLabel = 4365, kPresetList = 981, kSave = 507, kLoad = 508, kErase = 510,
    kGraph = 509, kReset = 352, kScaleOptions = 380,
    kCloneFader = 4219, kCloneEdit = 4218, kPercentLabel = 4628,
    kLevelFader = 767, kLevelEdit = 468, kDbLabel = 4484,
    kMeter = 835, kResetPeak = 236,
    kLearn = 4220, kSourceFile = 317, kSourceInput = 318, kBypass = 501,
    kPlayStop = 195, kPlaySolo = 4055, kCreateCopy = 302, kHelp = 57670, kDestructOptions = 4144,
    kFrameGraph = 968, kFrameStrength = 831, kFrameVolume = 815, kFramePeak = 1041, kFrameCloner = 816,
    kFramePresets = 850, kFrameButtons = 4409, kFrameBig = 844,
    kPen1 = 4926, kTool1 = 4916, kSeparator1 = 4873, kSeparator2 = 4874, kFilterModeList = 935,
    kBorderTop = 4936, kBorderBottom = 4937, kBorderLeft = 4938, kBorderRight = 4939, kBorderTopRight = 4940,
    kBorderBottomRight = 4941, kBorderTopLeft = 4942, kBorderBottomLeft = 4943,
    kMeterTimer = 1, kCurveTimer = 5, kLatencyTimer = 20, kBypassTimer = 21,
  };
  static constexpr int kPens = 5, kTools = 5, kCurves = 3, kBorders = 8;

  explicit CDSP9(CDSPEngine* engine);
  ~CDSP9() override;
  // Template 2157 as the dialog is made from it, before the skin takes its
  // controls over.
  [[nodiscard]] static rx::ui::dlg::DialogTemplate Template();

  void SetOpening(rx::ProjektInfo* project, int contextKind, int contextIndex);
  void SetEffect(CAudioEffect* effect) { effect_ = effect; }
  [[nodiscard]] CDSPEngine* engine() const { return engine_; }

  // The graph and its operations (the scale options window uses them).
  HV_Freehand& graph() { return graph_; }
  // Axis 0 frequency (257, 2, 130), 1 level (4 dB, 257 linear factors).
  void SetAxisMode(int axis, int mode);
  // A limit of the level (axis 1) or frequency (axis 0) axis; applied when
  // the lower level limit stays below the upper one. Returns the value.
  double SetYAxisLimit(double value, bool upper, int axis);
  // Magnification of the filter curve, only on the dB level axis.
  void SetCurveScale(float factor);
  [[nodiscard]] float GetCurveScale() const { return graph_.GetCurveScale(0); }
  // The tip for a point of the graph (client pixels).
  [[nodiscard]] std::string PositionTip(int px, int py) const;
  // The same for a frequency and a level of the level axis (dB, or a gain
  // factor on the linear axis); the graph's readout while drawing.
  [[nodiscard]] std::string LevelTip(double frequency, double level) const;
  // The filter curve as text into a file (asked for) or the clipboard, and
  // back. False when nothing was written or read.
  bool ExportFilterCurve(bool toClipboard);
  bool ImportFilterCurve(bool fromClipboard);
  // The curve's text on the clipboard, or into a text file the user names
  // (written through a work file, so a failed write keeps the old one).
  bool CopyCurveToClipboard(const std::vector<float>& values, int sampleRate);
  bool ExportCurveTextFile(const std::vector<float>& values, int sampleRate);
  // The preset list from the folder; with selectEffectPreset the entry the
  // effect names (string parameter 41) is selected.
  void FillPresetList(bool selectEffectPreset);
  bool ReadPresetFile(const std::string& path, const std::string& companion);
  [[nodiscard]] const std::vector<FftPresetEntry>& presetEntries() const { return presets_; }
  [[nodiscard]] int leftPen() const { return leftPen_; }
  [[nodiscard]] int rightPen() const { return rightPen_; }
  [[nodiscard]] int penState(int pen) const { return pen >= 0 && pen < kPens ? penStates_[pen] : -1; }
  // A piece of the graph's frame (0-7), null when the layout has none.
  [[nodiscard]] rx::CQV_Static* graphBorder(int i) const { return i >= 0 && i < kBorders ? borders_[i].get() : nullptr; }
  // The engine's graph pens and brushes, made when the dialog opened and
  // freed when it ends.
  [[nodiscard]] const GraphTools& graphTools() const { return graphTools_; }
  // One tick of the 50-ms timers: the meter and the curve requests.
  void OnDisplayTick();
  CDSP9_ScaleOptions* scaleOptions() const { return scaleOptions_.get(); }
  // The filter mode list: the entry whose value is the dehisser's filter
  // mode is selected; a choice inside the list sets that mode and answers
  // its value, -1 for none.
  void SelectFilterMode();
  int OnFilterModeChange();
  void CloseScaleOptions();
  // The skinned tooltip that explains the pens and tools (null before the
  // dialog opened).
  [[nodiscard]] rx::CQV_ToolTip* tooltip() const { return tooltip_.get(); }
  // TTN_NEEDTEXT of a tool identified by its window: the pens and tools
  // show the text of the string after their id in the skinned tooltip. True
  // whenever the tool is a window with a control id and the tooltip exists,
  // also when the control has no text.
  BOOL OnToolTipNeedText(NMHDR* hdr);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnSpaceKey(int focusedCtrlId) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CDSPParamBridge* Bridge() const;
  float Param(int id) const;
  void SetParam(int id, float value);
  int FftSize() const;
  int GetProjectSampleRate() const;
  void InitSpectrumGraph();
  // The eight pieces of the frame around the graph, and their places on it.
  void CreateGraphBorders();
  void AlignGraphControls();
  void RestoreViewRanges();
  void StoreViewRanges();
  void OnCurveDataRequest(HWND window, LPARAM request);
  void RefreshControls();
  void SyncBypass();
  void ShowCloneAmount();
  void OnCloneAmountEditChange();
  void OnLevelEditChange();
  void Scrolled(HWND bar);
  void RefreshLevelControls();
  void OnResetFilter();
  void OnResetPeak();
  void OnBypassFilter();
  // The pens and tools side by side, the first pen on the left mouse
  // button and the last on the right one, the analysis running.
  void CreatePenAndToolButtons();
  void OnPenLeft(int pen);
  void OnPenRight(int pen);
  void MarkPens(bool left, int pen);
  void OnHoldAnalysis();
  void OnPlayStop();
  void OnScalingOptions();
  void OnPresetSelChange();
  void LoadSelectedPreset(int comboId);
  // The selected entry's files, after the user agreed; false when nothing
  // was chosen, the user declined, or a file stayed (the user is told).
  bool EraseSelectedPreset(int comboId);
  void OnSavePreset();
  void OnLoadPreset();
  void OnErasePreset();
  void ShowPresetSelection(const std::string& text);
  void KillDialogTimers();
  // The big frame fills the space between the preset row and the button
  // row, behind everything else.
  void AlignDialogFrames();
  void FillFilterModes();
  // The effect's latency, where the opening context shows one: true when
  // its display is up (timer 20 keeps it current).
  bool ShowLatency();
  void MeterTick();
  [[nodiscard]] std::string SelectedPresetText() const;

  CDSPEngine* engine_;
  CAudioEffect* effect_ = nullptr;
  rx::ProjektInfo* project_ = nullptr;
  int contextKind_ = 0, contextIndex_ = -1;
  int busy_ = 0;
  int leftPen_ = 0, rightPen_ = 4;
  int penStates_[kPens] = {};
  // The level ranges and the curve magnification the other level axis keeps.
  double dbRange_[2] = {-120, 20}, linearRange_[2] = {1e-6, 1.41253754462275};
  float savedDbScale_ = 1.0f;
  bool dbMode_ = false;
  bool notesTip_ = false;
  std::vector<FftPresetEntry> presets_;
  std::vector<float> spectrum_;  // a converted spectrum for the graph
  HV_Freehand graph_;
  GraphTools graphTools_;
  rx::CQV_DIB borderPicture_;
  std::unique_ptr<rx::CQV_Static> borders_[kBorders];
  std::unique_ptr<rx::CQV_PeakMeterCtrl> meter_;
  std::vector<std::unique_ptr<rx::CColoredFrame>> frames_;
  std::unique_ptr<CDSP9_ScaleOptions> scaleOptions_;
  std::unique_ptr<rx::CQV_ToolTip> tooltip_;
  CAFXGUIAddon addon_;
};

// The FFT processor's engine dialog, for the engine to make on first use.
EngineDialog* MakeFftProcessorEngineDialog(CDSPEngine* engine);
// Program start: the FFT filter's engine makes this dialog. User-interface
// thread.
void InstallFftProcessorDialog();
void RemoveFftProcessorDialog();
