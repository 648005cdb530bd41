/*
 * Runs the modal dialog in which a filter curve is drawn over the live spectra of a playing
 * effect. The graph holds no filter data of its own: it sends WM_CURVE_DATA_REQUEST, and
 * OnCurveDataRequest copies between it and the buffers behind the engine's bridge, in either
 * direction. Whatever alters the curve buffer then publishes the curve to the engine. Strength and
 * level exist as parameter, edit field and fader at once, and busy_ keeps a programmatic write to
 * an edit from returning as user input. Timers drive the display, so closing stops them before the
 * rest is taken down.
 */
#include "effectui/fftproc/realtime_filter_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/framework/audio_effect.h"
#include "effects/restoration/fft_filter_presets.h"
#include "effects/compute/curve_text.h"
#include "effectui/curves/freehand_editor.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/fftproc/realtime_filter_values.h"
#include "effectui/fftproc/axis_scaling_window.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effectui/services/effect_preset_list.h"
#include "effectui/services/engine_dialogs.h"
#include "effectui/fftfilter/absorption_reduction.h"
#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/storage/filedialogs.h"
#include "guikit/controls/color_controls.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/tooltip.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/base/textcodec.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/clipboard.h"
#include "platform/ui/win/messages.h"
#include "effectui/services/effect_dialog_caption.h"

namespace df = dialog_fields;
namespace fp = fft_processor;
namespace fs = std::filesystem;
using rx::ProjektInfo;

namespace {

constexpr const char* kCaption = "FFT Filter Realtime";
constexpr const char* kPresetSaveFilter = "(*.frf)|*.frf|(*.*)|*.*||";
constexpr const char* kPresetLoadFilter = "(*.frf)|*.frf|(*.dhf)|*.dhf|(*.*)|*.*||";
constexpr const char* kTextFilter = "(*.txt)|*.txt|(*.*)|*.*||";
constexpr int kFileTitle = 203;
constexpr int kOverwriteButton = 333, kNewNameButton = 604;
constexpr int kEraseText = 21437, kEraseOk = 1067, kEraseCancel = 21368;
// Two to the power of 32, which a float holds exactly, so the comparison with == in
// OnCurveDataRequest is reliable.
constexpr float kSpectrumMarker = 4294967296.0f;

// Parameters of the FFT filter that the dialog reads and writes.
enum : int {
  // kCurveBuffer, kAnalysisBuffer and kDrawBuffer are numbers for GetFilterBuffer and
  // AcquireBufferUse, not for Param. The display numbers from 20 to 23 and 49 to 52 are shared
  // with the scaling window, which has its own copy.
  kMix = 1, kFftSizeParam = 5, kLevel = 7, kBypassParam = 14, kScrollY = 17, kScrollYFilter = 18,
  kDrawmode = 20, kShowNotes = 21, kFreqScale = 22, kLevelScale = 23, kPresetName = 41, kAnalysisMode = 43,
  kXRangeMin = 45, kXRangeMax = 46, kYRangeMin = 47, kYRangeMax = 48, kDbMin = 49, kDbMax = 50, kLinMin = 51,
  kLinMax = 52, kScaleFlag = 53, kCurveBuffer = 10, kAnalysisBuffer = 13, kDrawBuffer = 30,
};

// Pens: the curve window's tool mode and in-graph read-out of each.
constexpr int kPenModes[CDSP9::kPens] = {0, 1, 7, 6, 5};
// Indexed by pen like kPenModes. MarkPens applies the entry of the left button's pen; the right
// button's pen leaves the read-out as it is.
constexpr bool kPenReadout[CDSP9::kPens] = {true, true, true, false, false};
// Curve 0 is the user's filter curve, 1 the spectrum from kAnalysisBuffer and 2 the one from
// kDrawBuffer; that order is used throughout the dialog.
constexpr COLORREF kCurveColours[CDSP9::kCurves] = {RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 180, 0)};

// The folder of the file dialogs, shared by presets and curve texts.
std::string& RememberedFolder() {
  // Returned by reference, so saving or loading a preset moves the folder for the curve text
  // dialogs too. It lasts as long as the program, not the dialog, and starts at the preset folder.
  static std::string folder;
  if (folder.empty()) folder = EffectPresetList::Folder();
  return folder;
}

rx::ui::dlg::DialogTemplate FftProcessorTemplate() {
  using namespace resample_dialog;
  using I = CDSP9;
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  // Takes the item by value and clears its visible bit, so the control exists and can be found by
  // id without being shown.
  auto hidden = [](rx::ui::dlg::DialogItem item, bool disabled) {
    item.style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (disabled) item.style |= WS_DISABLED;
    return item;
  };
  rx::ui::dlg::DialogTemplate t = Frame(kCaption, 525, 282);
  t.items = {
      Label(I::kPresetLabel, "Preset:", 6, 3, 30), ListBox(I::kPresetList, 38, 3, 170),
      PushButton(I::kSave, "&Save", 214, 3, 40), PushButton(I::kLoad, "&Load", 258, 3, 40),
      PushButton(I::kErase, "Erase", 302, 3, 40), ListBox(I::kFilterModeList, 400, 3, 118),
  };
  // Pens, then the hidden tool row between its separators.
  for (int p = 0; p < I::kPens; ++p) {
    // Pen and tool ids advance in steps of two, because the id after each control is that of the
    // string that explains it (see OnToolTipNeedText). The third pen (p = 2) gets kPen1 + 4 and
    // stands at x = 70.
    const std::string text = "Pen " + std::to_string(p + 1);
    // Three states: the left button's pen checked, the right one's half.
    t.items.push_back(Item("Button", I::kPen1 + 2 * p, "", static_cast<short>(10 + 30 * p), 35, 28, 16,
                           BS_3STATE | BS_PUSHLIKE | WS_TABSTOP));
    t.items.back().text = text;
  }
  // The five pens end at x = 158 (130 plus a width of 28). The tools, 18 units apart from 168,
  // then fit between this separator and the one at 260.
  t.items.push_back(hidden(Item("Static", I::kSeparator1, "", 162, 39, 2, 12, 0), true));
  for (int k = 0; k < I::kTools; ++k)
    t.items.push_back(hidden(PushButton(I::kTool1 + 2 * k, "", static_cast<short>(168 + 18 * k), 37, 16), true));
  t.items.push_back(hidden(Item("Static", I::kSeparator2, "", 260, 39, 2, 12, 0), true));
  const rx::ui::dlg::DialogItem rest[] = {
      PushButton(I::kScaleOptions, "Scaling& options", 296, 36, 70),
      // The frame pieces before the graph, so that they lie in front of it.
      Item("Static", I::kBorderTopLeft, "", 8, 56, 4, 4, 0), Item("Static", I::kBorderTop, "", 10, 56, 357, 2, 0),
      Item("Static", I::kBorderTopRight, "", 365, 56, 4, 4, 0), Item("Static", I::kBorderLeft, "", 8, 58, 2, 174, 0),
      Item("Static", I::kBorderRight, "", 367, 58, 2, 174, 0),
      Item("Static", I::kBorderBottomLeft, "", 8, 230, 4, 4, 0),
      Item("Static", I::kBorderBottom, "", 10, 232, 357, 2, 0),
      Item("Static", I::kBorderBottomRight, "", 365, 230, 4, 4, 0),
      Item("Static", I::kGraph, "", 10, 58, 357, 174, SS_NOTIFY),
      PushButton(I::kReset, "Rese&t", 10, 240, 40),
      Label(4915, "---", 60, 240, 14), Label(777, "Filter", 76, 240, 30),
      Label(771, "---", 112, 240, 14), Label(772, "Edited", 128, 240, 30),
      Label(773, "---", 164, 240, 14), Label(774, "Original", 180, 240, 34),
      Item("msctls_trackbar32", I::kCloneFader, "", 393, 34, 20, 150, vfader),
      EditBox(I::kCloneEdit, 384, 190, 28), Label(I::kPercentLabel, "%", 414, 190, 10),
      Item("msctls_trackbar32", I::kLevelFader, "", 444, 34, 20, 150, vfader),
      EditBox(I::kLevelEdit, 435, 190, 28), Label(I::kDbLabel, "dB", 465, 190, 12),
      Item("Static", I::kMeter, "", 489, 34, 24, 150, 0),
      PushButton(I::kResetPeak, "R&eset", 485, 190, 32),
      PushButton(I::kLearn, "Le&arn", 383, 232, 40),
      Radio(I::kSourceFile, "File", 428, 231, 44, true), Radio(I::kSourceInput, "FX Input", 428, 243, 46, false),
      hidden(Item("Button", I::kBypass, "&Bypass", 480, 247, 40, 10, BS_CHECKBOX | BS_PUSHLIKE), true),
      PushButton(I::kDestructOptions, "Options...", 480, 232, 40),
      PushButton(I::kPlayStop, "&Play/Stop", 6, 265, 50),
      hidden(PushButton(I::kPlaySolo, "Play solo", 60, 265, 44), false),
      hidden(CheckBox(I::kCreateCopy, "Create copy", 110, 267, 54), false),
      DefaultButton(IDOK, "OK", 380, 265, 44), PushButton(IDCANCEL, "&Cancel", 428, 265, 44),
      PushButton(I::kHelp, "Help", 476, 265, 44),
      // Frames last, behind what they surround.
      Item("Button", I::kFrameGraph, "Filter settings", 3, 21, 372, 239, BS_GROUPBOX),
      Item("Button", I::kFrameStrength, "Strength", 379, 21, 48, 198, BS_GROUPBOX),
      Item("Button", I::kFrameVolume, "Vol.", 430, 21, 48, 198, BS_GROUPBOX),
      Item("Button", I::kFramePeak, "In     Out", 481, 21, 40, 198, BS_GROUPBOX),
      Item("Button", I::kFrameCloner, "Reviv Azovuv", 379, 221, 99, 39, BS_GROUPBOX),
      Item("Static", I::kFramePresets, "", 0, 0, 525, 19, 0),
      Item("Static", I::kFrameButtons, "", 0, 262, 525, 20, 0),
      hidden(Item("Static", I::kFrameBig, "", 0, 19, 525, 243, 0), false),
  };
  t.items.insert(t.items.end(), std::begin(rest), std::end(rest));
  return t;
}

}  // namespace

CDSP9::CDSP9(CDSPEngine* engine) : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT), engine_(engine) {
  // The window is made from the template in memory; the id passed to the base class does not load
  // one.
  InitModalIndirect(FftProcessorTemplate(), nullptr);
}

// OnOK and OnCancel free the graph tools as well, so FreeGraphObjects has to accept tools that
// were freed before. This call serves a dialog that is dropped without either.
CDSP9::~CDSP9() { FreeGraphObjects(&graphTools_); }

rx::ui::dlg::DialogTemplate CDSP9::Template() { return FftProcessorTemplate(); }

void CDSP9::SetOpening(ProjektInfo* project, int contextKind, int contextIndex) {
  project_ = project;
  contextKind_ = contextKind;
  contextIndex_ = contextIndex;
}

CDSPParamBridge* CDSP9::Bridge() const { return engine_ != nullptr ? engine_->Bridge() : nullptr; }

// Without an engine or bridge a parameter reads as 0, so callers must be able to live with that
// value.
float CDSP9::Param(int id) const {
  CDSPParamBridge* b = Bridge();
  return b != nullptr ? b->GetFilterParameter(id) : 0.0f;
}

void CDSP9::SetParam(int id, float value) {
  if (CDSPParamBridge* b = Bridge()) b->SetFilterParameter(id, value);
}

int CDSP9::FftSize() const {
  // The engine's own length where it has one: the bridge answers a fixed
  // 2048 for parameter 5 of a filter that does not declare it.
  if (engine_ != nullptr && engine_->FFTLength() > 0) return engine_->FFTLength();
  // The last resort of 2048 keeps the result above zero, which matters because InitSpectrumGraph
  // divides by it.
  const int n = static_cast<int>(Param(kFftSizeParam));
  return n > 0 ? n : 2048;
}

// The graph's axis, the curve texts and the presets take their rate from here, so bin numbers and
// frequencies agree among them. Without an effect, or a mixer project with a rate above zero, it
// is 44100.
int CDSP9::GetProjectSampleRate() const {
  ProjektInfo* mixer = rx::GetMixerProjekt();
  if (effect_ != nullptr && mixer != nullptr && mixer->pi_Rate > 0) return mixer->pi_Rate;
  return 44100;
}

// ---- opening ----

BOOL CDSP9::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Without an engine there is nothing to edit: the bare window opens, with no graph, list or
  // timer.
  if (engine_ == nullptr || Bridge() == nullptr) return TRUE;
  if (project_ == nullptr) project_ = rx::GetMixerProjekt();
  // Raised while the controls are filled, so that OnCommand drops the change notices the edits
  // send meanwhile. It is a counter because the methods called below raise and lower it
  // themselves.
  ++busy_;
  // The filter is heard while it is edited.
  SetParam(kBypassParam, 0.0f);
  Bridge()->SetSpectrumRange("SpektrMin", 10.0f);
  Bridge()->SetSpectrumRange("SpektrMax", 9900.0f);
  CreatePenAndToolButtons();
  // Fader positions start at 0, so the level fader stands at level + 20 and its 40 steps cover -20
  // to 20. The strength fader counts tenths: its 400 steps cover 0 to 40, and position 200 is
  // strength 20, the unchanged curve.
  df::SetupFader(d, kLevelFader, 40);
  df::SetupFader(d, kCloneFader, 400);
  auto meter = std::make_unique<rx::CQV_PeakMeterCtrl>();
  rx::QVPeakMeterInitData init;
  init.options = rx::QVPM_OPT_SUBCLASS | rx::QVPM_OPT_INIT | rx::QVPM_OPT_SETBARS;
  init.flags = rx::QVP_LOGARITHMIC | rx::QVP_GENERIC_GRAPHICS;
  init.range = 70.0f;
  init.barCount = 2;
  init.barThickness = 9;
  init.barDistance = 20;
  // The meter is kept only once it has taken over its control; otherwise meter_ stays null, which
  // MeterTick and OnResetPeak test for.
  if (::GetDlgItem(d, kMeter) != nullptr && meter->InitFromData(this, kMeter, &init)) meter_ = std::move(meter);
  InitGraphLayout(engine_, d, kGraphDarkColours, &graphTools_);
  for (int id : {static_cast<int>(kFramePresets), static_cast<int>(kFrameButtons), static_cast<int>(kFrameBig)}) {
    if (::GetDlgItem(d, id) == nullptr) continue;
    auto frame = std::make_unique<rx::CColoredFrame>();
    if (frame->Attach(static_cast<UINT>(id), this, id == kFrameBig ? rx::kFrameRaised : rx::kFrameEtched))
      frames_.push_back(std::move(frame));
  }
  CreateGraphBorders();
  // Comes after CreateGraphBorders, because it hands the finished border windows to the graph as
  // windows lying in front of it.
  InitSpectrumGraph();
  FillPresetList(true);
  FillFilterModes();
  // Opened from the rack, the learning belongs to the rack's module.
  if (contextKind_ == 9) {
    for (int id : {kLearn, kFrameCloner, kSourceFile, kSourceInput, kDestructOptions}) df::Show(d, id, false);
  }
  for (int id : {kFrameStrength, kPercentLabel, kCloneFader, kCloneEdit}) df::Enable(d, id, true);
  const long source = std::lround(Param(kAnalysisMode));
  CheckDlgButton(d, kSourceFile, source == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kSourceInput, source == 1 ? BST_CHECKED : BST_UNCHECKED);
  // A curve that silences every bin is no curve: it starts flat.
  if (effect_ != nullptr) {
    int32_t n = 0;
    const float* curve = Bridge()->GetFilterBuffer(kCurveBuffer, 0, &n);
    // The test for n above 0 is needed because none_of is true for an empty range. A value counts
    // as silent below 1e-6, so one louder bin is enough to keep the curve.
    if (curve != nullptr && n > 0 && std::none_of(curve, curve + n, [](float v) { return std::fabs(v) >= 1e-6f; }))
      OnResetFilter();
  }
  AlignDialogFrames();
  SetWindowText(kCaption);
  rx::SetEffectDialogCaption(GetSafeHwnd(), contextKind_, contextIndex_, effect_);
  // Has to follow InitSpectrumGraph, whose axis set-up chooses visible ranges of its own and would
  // otherwise overwrite the ones kept from the last OK.
  RestoreViewRanges();
  if (graph_.GetSafeHwnd() != nullptr) AlignGraphControls();
  // Meter and curves are refreshed 20 times a second. The bypass state is polled twice a second,
  // because the effect can be switched from outside this dialog.
  SetTimer(kMeterTimer, 50);
  SetTimer(kCurveTimer, 50);
  SetTimer(kBypassTimer, 500);
  if (ShowLatency()) SetTimer(kLatencyTimer, 1000);
  if (HWND big = ::GetDlgItem(d, kFrameBig))
    ::SetWindowPos(big, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The pens and tools explain themselves: the skinned tip comes quicker
  // than its usual 600 ms.
  if (tooltip_ == nullptr) {
    auto tip = std::make_unique<rx::CQV_ToolTip>();
    if (tip->Create(this, 0x1803, nullptr)) {
      tip->SetShowDelay(100);
      tooltip_ = std::move(tip);
    }
  }
  EnableToolTips(TRUE);
  df::Enable(d, IDCANCEL, true);
  // Lowered before the two refreshes, which guard their own writes to the edits, so the dialog
  // leaves this method ready to take input.
  --busy_;
  RefreshControls();
  RefreshLevelControls();
  // This merely asks for data: the graph answers with a WM_CURVE_DATA_REQUEST for the curve, and
  // OnCurveDataRequest supplies the values.
  for (int c = 0; c < kCurves; ++c) graph_.RefreshCurve(c, HV_Freehand::kRequestRefresh, true);
  return TRUE;
}

void CDSP9::InitSpectrumGraph() {
  HWND d = GetSafeHwnd();
  // The graph control can be subclassed once, so a second call, or a template without the control,
  // ends here.
  if (::GetDlgItem(d, kGraph) == nullptr || graph_.GetSafeHwnd() != nullptr) return;
  if (!graph_.SubclassDlgItem(kGraph, this)) return;
  const double rate = GetProjectSampleRate();
  const double n = FftSize();
  // At 44100 Hz and a length of 2048 the frequency axis runs from about 10.8 Hz to 22050 Hz. It
  // must start above 0, for which a logarithmic axis has no place.
  graph_.Setup(0, 0, rate / (2 * n), rate / 2, Param(kDbMin), Param(kDbMax), nullptr, RECT{});
  graph_.SetCurveCount(kCurves);
  for (int c = 0; c < kCurves; ++c) graph_.SetCurveLegend(c, 1, kCurveColours[c], 1.0f, "", "");
  // The spectra mark their strongest bin.
  for (int c = 1; c < kCurves; ++c) (void)graph_.AddCurveMarker(c, 0, 1.0f, 0, 1);
  // The filter curve over a dark red outline, so it stands out of the spectra.
  (void)graph_.SetCurveColours(0, 1, 3, kCurveColours[0], RGB(100, 0, 0), 0, 0);
  graph_.SetCurveStyle(0, HV_Freehand::kStyleOutline);
  // Grid lines between 10 and 20 steps of the frequencies and 7 to 10 of the
  // levels, the level axis' 0 dB line lighter.
  graph_.SetGridStyle(0, 10, 20, RGB(66, 103, 130), RGB(66, 103, 130), HV_Freehand::kAxisLog);
  graph_.SetGridStyle(1, 7, 10, RGB(66, 103, 130), RGB(190, 195, 220), HV_Freehand::kAxisDb);
  graph_.SetLeftToolMode(0);
  graph_.SetWheelZoom(true, 0, 0.1);
  // The enlarged editor (Z) shows the same curves on a larger plot.
  CHV_Freehand_EditableDialog::RegisterTemplate();
  graph_.EnableEditor(true);
  graph_.SetAxisLabel(0, 30, 0, "Hz", 4);
  graph_.SetAxisLabel(1, 0, 16, "dB", 4);
  graph_.SetAxisFormat(0, "%2.0f");
  graph_.SetAxisFormat(1, "%2.0f");
  // The tip beside the pen tells frequency and level with their units (or
  // the note and its cents on a note axis), not the bare row value.
  graph_.SetValueFormat([this](char* text, size_t size, double x, double y) {
    if (size > 0) std::snprintf(text, size, "%s", LevelTip(x, y).c_str());
  });
  for (auto& border : borders_)
    if (border != nullptr) (void)graph_.AddFrontWindow(border.get());
  // The two members remember the visible level range of each kind of axis while the other kind is
  // shown. They start at the whole range, and SetAxisMode swaps them from then on.
  dbRange_[0] = Param(kDbMin), dbRange_[1] = Param(kDbMax);
  linearRange_[0] = Param(kLinMin), linearRange_[1] = Param(kLinMax);
  // The window starts linear on both axes, so a start in dB takes the
  // linear-to-dB way of SetAxisMode.
  graph_.SetAxisMode(0, 1, false);
  graph_.SetAxisMode(1, 1, false);
  dbMode_ = false;
  // Linear, so the level axis holds the linear factors, not the dB figures
  // Setup took: a linear start would show amplitudes down to -120.
  graph_.SetWholeRanges(rate / (2 * n), rate / 2, linearRange_[0], linearRange_[1]);
  (void)graph_.SetVisibleRange(1, linearRange_[0], linearRange_[1]);
  const bool logX = std::fabs(Param(kFreqScale) - 2.0f) < 1e-6f;
  const bool notes = std::fabs(Param(kShowNotes) - 2.0f) < 1e-6f;
  // Note names count only together with a logarithmic scale: kShowNotes at 2 with a linear
  // kFreqScale still gives the linear axis.
  SetAxisMode(0, logX ? (notes ? HV_Freehand::kAxisNotes : HV_Freehand::kAxisLog) : HV_Freehand::kAxisLinear);
  SetAxisMode(1, std::fabs(Param(kLevelScale) - 1.0f) < 1e-6f ? HV_Freehand::kAxisDb : HV_Freehand::kAxisLinear);
  // More bins than columns: each column shows the strongest of its bins,
  // so no peak of a spectrum hides between two columns.
  graph_.SetAxisFlags(1, graph_.Axis(1).flags | FreehandAxis::kFlagColumnPeak, false);
  // A zoom slider along each axis: the frequencies' along the bottom, the
  // levels' along the right edge.
  (void)graph_.CreateOrientedSlider(0, true);
  (void)graph_.CreateOrientedSlider(1, true);
  // One point per plot column from here on; the curves follow on request.
  (void)graph_.Layout();
}

// Stretches the large frame over the space between the preset row and the button row. Both
// rectangles come in screen coordinates and are mapped to the dialog's client area, which is what
// MoveWindow expects for a child; if one of the three controls is missing, nothing moves.
void CDSP9::AlignDialogFrames() {
  HWND d = GetSafeHwnd();
  HWND big = ::GetDlgItem(d, kFrameBig), presets = ::GetDlgItem(d, kFramePresets),
       buttons = ::GetDlgItem(d, kFrameButtons);
  if (big == nullptr || presets == nullptr || buttons == nullptr) return;
  RECT p{}, b{};
  ::GetWindowRect(presets, &p);
  ::GetWindowRect(buttons, &b);
  ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&p), 2);
  ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&b), 2);
  // Left on the button row's left, bottom on its top; right on the preset
  // row's right, top on its bottom.
  ::MoveWindow(big, b.left, p.bottom, p.right - b.left, b.top - p.bottom, TRUE);
}

// ---- the graph's frame ----

namespace {

// The frame picture: rings from dark outside to the graph's own background
// inside; each piece of the frame is cut from it.
constexpr int kFrameSide = 12, kFrameEdge = 3, kFrameCorner = 4;
// Indexed by the distance from the picture's edge. The fourth colour, at index kFrameEdge, fills
// whatever lies further in.
constexpr COLORREF kFrameRings[kFrameEdge + 1] = {RGB(10, 14, 22), RGB(66, 103, 130), RGB(34, 52, 70),
                                                  RGB(8, 24, 40)};

struct BorderPiece {
  int control;
  RECT section;     // in the frame picture
  int generic;      // stretched along its length: horizontal, vertical, or a corner (0)
};
// Borders 0 to 7: left, bottom-left, bottom, right, top, top-left,
// bottom-right, top-right.
constexpr int kC = kFrameCorner, kS = kFrameSide, kE = kFrameEdge;
// The position in this table is the border's number. borders_ and kBorderPlaces use the same
// index, so the three must keep one order.
const BorderPiece kBorderPieces[CDSP9::kBorders] = {
    {CDSP9::kBorderLeft, {0, kC, kE, kS - kC}, rx::QVS_GENERIC_VERTICAL},
    {CDSP9::kBorderBottomLeft, {0, kS - kC, kC, kS}, 0},
    {CDSP9::kBorderBottom, {kC, kS - kE, kS - kC, kS}, rx::QVS_GENERIC_HORIZONTAL},
    {CDSP9::kBorderRight, {kS - kE, kC, kS, kS - kC}, rx::QVS_GENERIC_VERTICAL},
    {CDSP9::kBorderTop, {kC, 0, kS - kC, kE}, rx::QVS_GENERIC_HORIZONTAL},
    // The top-left piece sits a column further in than the others.
    {CDSP9::kBorderTopLeft, {1, 0, kC + 1, kC}, 0},
    {CDSP9::kBorderBottomRight, {kS - kC, kS - kC, kS, kS}, 0},
    {CDSP9::kBorderTopRight, {kS - kC, 0, kS, kC}, 0},
};

// Reference edges, own edges and offset of each border on the graph.
struct BorderPlace {
  UINT anchor, side;
  POINT offset;
};
// Rows stand in the order of kBorderPieces; AlignGraphControls passes them on to AlignTo.
const BorderPlace kBorderPlaces[CDSP9::kBorders] = {
    {13, 2, {0, 0}},   {9, 9, {-3, -2}},  {11, 4, {0, -1}},  {14, 1, {-1, 0}},
    {7, 8, {0, 0}},    {5, 5, {-2, -3}},  {10, 10, {-2, -2}}, {6, 6, {-2, -3}},
};

}  // namespace

void CDSP9::CreateGraphBorders() {
  HWND d = GetSafeHwnd();
  if (borderPicture_.IsEmpty() && borderPicture_.Create(kFrameSide, kFrameSide, 24)) {
    for (int y = 0; y < kFrameSide; ++y) {
      uint8_t* row = borderPicture_.GetRow(y);
      for (int x = 0; x < kFrameSide && row != nullptr; ++x) {
        // The ring is the distance to the nearest edge, capped at 3. Pixel (1, 5) has distances 1,
        // 5, 10 and 6 and takes ring 1; pixel (6, 6) has 6, 6, 5 and 5 and is capped to the inner
        // colour.
        const int ring = std::min({x, y, kFrameSide - 1 - x, kFrameSide - 1 - y, kFrameEdge});
        const COLORREF c = kFrameRings[ring];
        // A 24-bit row stores blue first, then green and red, the reverse of the order in which
        // RGB() is written.
        row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
      }
    }
  }
  for (int i = 0; i < kBorders; ++i) {
    // An earlier border is released first, so that the control is free before a new object takes
    // it over.
    borders_[i].reset();
    const BorderPiece& piece = kBorderPieces[i];
    if (::GetDlgItem(d, piece.control) == nullptr || borderPicture_.IsEmpty()) continue;
    auto border = std::make_unique<rx::CQV_Static>();
    rx::QVStaticInitData init;
    // Edges stretch their picture along the graph; corners keep theirs.
    const bool edge = piece.generic != 0;
    init.options = edge ? 81 : 65;
    init.flags = edge ? 0x5000 : 0x1000;
    init.picture = &borderPicture_;
    init.section = piece.section;
    init.genericBorders = RECT{0, 0, 0, 0};
    init.genericMode = piece.generic;
    // A piece that fails leaves its slot empty, and the loops that align the borders or pass them
    // to the graph skip empty slots.
    if (!border->Setup(this, static_cast<UINT>(piece.control), &init)) continue;
    char name[32];
    std::snprintf(name, sizeof name, "IDC_FFT_FH_BORDER_%d", i);
    border->SetIdentName(name);
    borders_[i] = std::move(border);
  }
}

void CDSP9::AlignGraphControls() {
  for (int i = 0; i < kBorders; ++i) {
    if (borders_[i] == nullptr) continue;
    const BorderPlace& place = kBorderPlaces[i];
    borders_[i]->AlignTo(&graph_, place.anchor, place.side, FALSE, &place.offset);
  }
}

// ---- graph ----

void CDSP9::SetAxisMode(int axis, int mode) {
  if (axis == 0) {
    // LevelTip reads this flag to choose between note and Hz. Switching the frequency axis leaves
    // its ranges alone, so nothing more is needed.
    notesTip_ = mode == HV_Freehand::kAxisNotes;
    graph_.SetAxisMode(0, mode, true);
    return;
  }
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  graph_.GetWholeRange(0, &x0, &x1);
  graph_.GetVisibleRange(1, &y0, &y1);
  double whole[2] = {0, 0}, visible[2] = {y0, y1};
  if (dbMode_ && (mode & 1) != 0 && mode != HV_Freehand::kAxisDb) {
    // Leaving dB: the visible dB range and the magnification are put away for the way back. The
    // factor then goes to 1, because magnifying is a matter of the dB axis and SetCurveScale
    // refuses it on a linear one.
    dbRange_[0] = y0, dbRange_[1] = y1;
    whole[0] = Param(kLinMin), whole[1] = Param(kLinMax);
    // The remembered view may date from before the limits were changed in the scaling window, so
    // it is pulled inside the present ones: a remembered top of 2.0 under a limit of 1.5 becomes
    // 1.5.
    visible[0] = std::clamp(linearRange_[0], whole[0], whole[1]);
    visible[1] = std::clamp(linearRange_[1], whole[0], whole[1]);
    savedDbScale_ = graph_.GetCurveScale(0);
    (void)graph_.SetCurveScale(0, 1.0f);
    dbMode_ = false;
  } else if (!dbMode_ && mode == HV_Freehand::kAxisDb) {
    // Entering dB, the mirror image: the linear view is put away, the last dB view returns within
    // the present dB limits, and the stored magnification is applied again once dbMode_ is set.
    linearRange_[0] = y0, linearRange_[1] = y1;
    whole[0] = Param(kDbMin), whole[1] = Param(kDbMax);
    visible[0] = std::clamp(dbRange_[0], whole[0], whole[1]);
    visible[1] = std::clamp(dbRange_[1], whole[0], whole[1]);
    dbMode_ = true;
    (void)graph_.SetCurveScale(0, savedDbScale_);
  } else {
    // The kind of axis stays the same, so its whole range is read back and set again unchanged
    // along with the visible one.
    graph_.GetWholeRange(1, &whole[0], &whole[1]);
  }
  graph_.SetAxisMode(1, mode, true);
  // Linear factors have no unit to name.
  graph_.SetAxisLabel(1, 0, 16, mode == HV_Freehand::kAxisDb ? "dB" : "", 4);
  // The call sets both axes, which is why the frequency range read at the top is passed through.
  // The visible level range follows, so that it has the last word on what is shown.
  graph_.SetWholeRanges(x0, x1, whole[0], whole[1]);
  (void)graph_.SetVisibleRange(1, visible[0], visible[1]);
}

// For the level axis the limit is also stored in the parameter pair of the scale in force, so
// value must already be in that scale's unit: dB, or a linear factor. For the frequency axis it
// changes the graph alone. The value is returned as given.
double CDSP9::SetYAxisLimit(double value, bool upper, int axis) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  graph_.GetWholeRange(0, &x0, &x1);
  graph_.GetWholeRange(1, &y0, &y1);
  if (axis == 1) {
    const bool db = static_cast<int>(Param(kLevelScale)) == 1;
    SetParam(db ? (upper ? kDbMax : kDbMin) : (upper ? kLinMax : kLinMin), static_cast<float>(value));
    (upper ? y1 : y0) = value;
  } else {
    (upper ? x1 : x0) = value;
  }
  // The graph takes the limits only while the lower one lies below the upper. The visible level
  // range is read before the whole range changes and set again after it, so the user's zoom is
  // kept.
  if (y0 < y1) {
    double v0 = 0, v1 = 0;
    graph_.GetVisibleRange(1, &v0, &v1);
    graph_.SetWholeRanges(x0, x1, y0, y1);
    (void)graph_.SetVisibleRange(1, v0, v1);
  }
  return value;
}

void CDSP9::SetCurveScale(float factor) {
  // A factor of zero would flatten the curve and is ignored, as is any factor while the axis is
  // linear.
  if (std::fabs(factor) < 1e-6f || !dbMode_) return;
  // A magnified curve leaves the corner beside the caption free.
  graph_.SetAxisLabel(0, std::fabs(factor - 1.0f) >= 1e-6f ? 30 : 0, 0, "Hz", 4);
  if (graph_.SetCurveScale(0, factor)) graph_.RedrawAll();
}

std::string CDSP9::PositionTip(int px, int py) const { return LevelTip(graph_.PixelToX(px), graph_.PixelToY(py)); }

// On a linear axis a factor of 0.5 is told as -6.02 dB. Zero and negative factors have no
// logarithm and are given as -150 dB.
std::string CDSP9::LevelTip(double frequency, double level) const {
  // The linear axis holds gain factors: the tip tells them in dB as well.
  if (!dbMode_) level = level > 0 ? 20.0 * std::log10(level) : -150.0;
  return notesTip_ ? fp::FormatNoteTip(frequency, level) : fp::FormatFreqDbTip(frequency, level);
}

// Called on OK alone, so a cancelled dialog leaves the previously stored view in place for the
// next opening.
void CDSP9::StoreViewRanges() {
  if (graph_.GetSafeHwnd() == nullptr) return;
  double a = 0, b = 0;
  graph_.GetVisibleRange(0, &a, &b);
  SetParam(kXRangeMin, static_cast<float>(a));
  SetParam(kXRangeMax, static_cast<float>(b));
  graph_.GetVisibleRange(1, &a, &b);
  SetParam(kYRangeMin, static_cast<float>(a));
  SetParam(kYRangeMax, static_cast<float>(b));
}

void CDSP9::RestoreViewRanges() {
  if (graph_.GetSafeHwnd() == nullptr) return;
  const float x0 = Param(kXRangeMin), x1 = Param(kXRangeMax), y0 = Param(kYRangeMin), y1 = Param(kYRangeMax);
  // A pair that was not stored reads 0 and 0 and fails the test, leaving the graph's own range.
  // Levels may be negative in dB, so for them the order alone is checked, while a frequency must
  // not lie below 0.
  if (x0 >= 0 && x0 < x1) (void)graph_.SetVisibleRange(0, x0, x1);
  if (y1 > y0) (void)graph_.SetVisibleRange(1, y0, y1);
}

// One entry for both directions: the high word of the request names the curve, the low word what
// is asked. A drawn or reset filter curve goes from the graph into the filter's buffer; a refresh
// goes from a buffer to the graph.
void CDSP9::OnCurveDataRequest(HWND window, LPARAM request) {
  if (window != graph_.GetSafeHwnd() || effect_ == nullptr || !effect_->IsActive() || Bridge() == nullptr) return;
  const int curve = HIWORD(request), kind = LOWORD(request);
  if (curve < 0 || curve >= kCurves) return;
  CDSPParamBridge* b = Bridge();
  const int n = FftSize();
  if (curve == 0) {
    // A claim is matched by a call with false even when it was refused, as in ImportFilterCurve.
    // The refresh is then dropped, and the curve timer asks again within about 50 ms.
    if (!b->AcquireBufferUse(kCurveBuffer, true)) {
      b->AcquireBufferUse(kCurveBuffer, false);
      return;
    }
    int32_t got = 0;
    float* values = b->GetFilterBuffer(kCurveBuffer, n, &got);
    // The curve has one gain for each of n/2 bins, 1024 for a length of 2048. A buffer that
    // delivers fewer values limits the count, so nothing past its end is touched.
    const int half = std::min(n / 2, static_cast<int>(got));
    if (values != nullptr && half > 0) {
      if (kind == HV_Freehand::kNotifyChanged || kind == HV_Freehand::kNotifyReset) {
        // The user drew the curve (or reset it in the enlarged editor): the
        // columns are read back into the filter.
        (void)graph_.SetCurveData(0, kind, values, half);
        // Publishing follows the copy, so the engine receives the values just drawn, and it
        // happens while the buffer is still claimed.
        if (engine_ != nullptr) engine_->PublishFilterCurve();
      } else if ((kind & 0x22) != 0) {
        (void)graph_.SetCurveData(0, HV_Freehand::kRequestRefresh, values, half);
      }
    }
    // Given back before the effect is flagged, so the effect does not learn of the change while
    // this dialog still holds the buffer.
    b->AcquireBufferUse(kCurveBuffer, false);
    if (kind == HV_Freehand::kNotifyChanged || kind == HV_Freehand::kNotifyReset)
      effect_->SetFlags(EFFECT_PARAMS_CHANGED);
    return;
  }
  // The spectra only while the effect plays; both share one producer.
  if ((kind & 0x22) == 0 || !effect_->HasFlag(EFFECT_LOCAL_PLAYING)) return;
  // Both buffers are claimed even though one is read, and the data is used only if both claims
  // succeed.
  const bool first13 = b->AcquireBufferUse(kAnalysisBuffer, true);
  const bool first30 = b->AcquireBufferUse(kDrawBuffer, true);
  if (first13 && first30) {
    const int id = curve == 1 ? kAnalysisBuffer : kDrawBuffer;
    int32_t got = 0;
    const float* pairs = b->GetFilterBuffer(id, n, &got);
    // Here got counts floats, two to a bin, so 2048 values delivered make 1024 bins; for the
    // filter curve above, one value is one bin.
    const int half = std::min(n / 2, static_cast<int>(got) / 2);
    if (pairs != nullptr && half > 0) {
      // Magnitudes into the dialog's copy: the playback thread keeps
      // writing the shared buffer, so it is never converted in place.
      spectrum_.resize(static_cast<size_t>(half));
      // Magnitudes a producer delivered already carry the marker on the
      // last of the n values fetched.
      const int fetched = std::min(n, static_cast<int>(got));
      // With 2048 values fetched the marker is looked for at index 2047. If it is there, the front
      // half holds finished magnitudes and is copied; otherwise the buffer holds (real, imaginary)
      // pairs, and a pair of 3 and 4 becomes 5.
      const bool converted = fetched > 0 && pairs[fetched - 1] == kSpectrumMarker;
      if (converted)
        std::copy_n(pairs, half, spectrum_.begin());
      else
        fp::ScaleSpectrumBuffer(pairs, half, 1.0f, spectrum_.data());
      (void)graph_.SetCurveData(curve, HV_Freehand::kRequestRefresh, spectrum_.data(), half);
    }
  }
  // Both claims are released on every way through, including when one was refused, so the number
  // of claims and releases stays equal.
  b->AcquireBufferUse(kAnalysisBuffer, false);
  b->AcquireBufferUse(kDrawBuffer, false);
}

// ---- controls ----

void CDSP9::SyncBypass() {
  HWND d = GetSafeHwnd();
  if (::GetDlgItem(d, kBypass) == nullptr) return;
  // The box tells what is heard, not just the parameter: an effect that is switched off shows as
  // bypassed even with the parameter at 0.
  const bool bypassed = Param(kBypassParam) > 0.5f || (effect_ != nullptr && !effect_->IsOn());
  const UINT want = bypassed ? BST_CHECKED : BST_UNCHECKED;
  // Written on a difference alone, since the bypass timer comes here twice a second and the button
  // need not be set afresh each time.
  if (IsDlgButtonChecked(d, kBypass) != want) CheckDlgButton(d, kBypass, want);
}

void CDSP9::RefreshControls() {
  HWND d = GetSafeHwnd();
  ++busy_;
  SelectFilterMode();
  SyncBypass();
  df::SetEditInteger(d, kLevelEdit, static_cast<long>(Param(kLevel)));
  df::Enable(d, kErase, SendDlgItemMessage(d, kPresetList, CB_GETCURSEL, 0, 0) >= 0);
  df::Enable(d, kCloneFader, true);
  df::Enable(d, kCloneEdit, true);
  --busy_;
}

void CDSP9::ShowCloneAmount() {
  // The edit shows whole percentages, so the strength is rounded on the way. A strength of 13.37
  // is 68.5 %, appears as 69, and is read back as about 13.47.
  const double p = fp::CloneAmountPercent(Param(kMix));
  ++busy_;
  df::SetEditInteger(GetSafeHwnd(), kCloneEdit, std::lround(p));
  --busy_;
  // The edit's own change notice turns the shown percentage back into the
  // strength, so the fader snaps to what the edit shows.
  OnCloneAmountEditChange();
}

void CDSP9::OnCloneAmountEditChange() {
  HWND d = GetSafeHwnd();
  const double v = df::EditReal(d, kCloneEdit, 14);
  // Percentages below 100 map to strengths under 20 on one slope and those from 100 on another:
  // 100 gives 20, 150 gives 30, and the fader then stands at 300.
  const double x = fp::CloneAmountFromPercent(v);
  // Read before the new strength is written, so that showing the same percentage again does not
  // rescale the noise profile.
  const float old = Param(kMix);
  SetParam(kMix, static_cast<float>(x));
  df::SetFader(d, kCloneFader, static_cast<int>(x * 10));
  if (std::fabs(x - old) >= 1e-6 && engine_ != nullptr && ::GetFocus() != ::GetDlgItem(d, kCloneFader))
    engine_->ScaleNoiseProfile(false);
}

void CDSP9::OnLevelEditChange() {
  HWND d = GetSafeHwnd();
  const std::string text = df::EditText(d, kLevelEdit, 15);
  // The text is reduced to a whole number within -40 to 20: "12.7" gives 12, "-99" gives -40 and
  // an empty field 0. The edit keeps what was typed, while parameter and fader take the result.
  const int value = fp::LevelFromText(text.c_str());
  if (value != static_cast<int>(Param(kLevel))) {
    // The filter rescales its curve itself when its level changes; the
    // dialog does so only for stage settings the engine has not applied.
    SetParam(kLevel, static_cast<float>(value));
    if (engine_ != nullptr && engine_->StageSettingsChanged()) engine_->ScaleNoiseProfile(false);
  }
  df::SetFader(d, kLevelFader, value + 20);
}

void CDSP9::Scrolled(HWND bar) {
  HWND d = GetSafeHwnd();
  const int position = df::FaderPositionOf(bar);
  if (bar == ::GetDlgItem(d, kLevelFader)) {
    // Position 26 is level 6. Scroll messages that leave the level where it is are ignored, so the
    // profile is not rescaled for nothing.
    const int level = position - 20;
    if (level != static_cast<int>(Param(kLevel))) {
      SetParam(kLevel, static_cast<float>(level));
      if (engine_ != nullptr) engine_->ScaleNoiseProfile(false);
      // Without the guard, writing the edit would come back through OnCommand as a typed level.
      ++busy_;
      df::SetEditInteger(d, kLevelEdit, level);
      --busy_;
    }
  } else if (bar == ::GetDlgItem(d, kCloneFader)) {
    // Position 137 is strength 13.7, or 70.1 %. ShowCloneAmount shows 70 and, through the edit's
    // handler, stores the strength of exactly 70 %.
    SetParam(kMix, static_cast<float>(position * 0.1));
    ShowCloneAmount();
  }
}

void CDSP9::RefreshLevelControls() {
  df::SetFader(GetSafeHwnd(), kLevelFader, static_cast<int>(Param(kLevel)) + 20);
  ShowCloneAmount();
}

void CDSP9::OnResetFilter() {
  HWND d = GetSafeHwnd();
  // An index of -1 clears the selection, since a flat curve is no longer the listed preset. A
  // combo box sends no selection notice for this message, so nothing is loaded.
  SendDlgItemMessage(d, kPresetList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetParam(kLevel, 0.0f);
  df::SetFader(d, kLevelFader, 20);
  ++busy_;
  df::SetEditInteger(d, kLevelEdit, 0);
  --busy_;
  if (CDSPParamBridge* b = Bridge()) {
    int32_t got = 0;
    float* curve = b->GetFilterBuffer(kCurveBuffer, FftSize(), &got);
    const int half = std::min(FftSize() / 2, static_cast<int>(got));
    // A gain of 1 passes a bin unchanged. The level goes to 0 as well, while the strength keeps
    // its setting.
    if (curve != nullptr && half > 0) std::fill(curve, curve + half, 1.0f);
    if (engine_ != nullptr) engine_->PublishFilterCurve();
  }
  if (effect_ != nullptr) effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  graph_.RefreshCurve(0, HV_Freehand::kRequestRefresh, true);
}

void CDSP9::OnResetPeak() {
  if (meter_ == nullptr) return;
  for (int c = 0; c < 2; ++c) meter_->SetLevel(-100.0f, TRUE, c, TRUE);
}

void CDSP9::OnBypassFilter() {
  HWND d = GetSafeHwnd();
  // A push-like check box the dialog checks itself.
  const bool on = IsDlgButtonChecked(d, kBypass) != BST_CHECKED;
  CheckDlgButton(d, kBypass, on ? BST_CHECKED : BST_UNCHECKED);
  SetParam(kBypassParam, on ? 1.0f : 0.0f);
  // An effect that is off without being bypassed is switched on here; otherwise SyncBypass would
  // go on showing the box as pressed, whatever the parameter says.
  if (effect_ != nullptr && !effect_->IsOn() && !effect_->IsBypassed()) effect_->SetOn(true);
}

void CDSP9::MarkPens(bool left, int pen) {
  if (pen < 0 || pen >= kPens) return;
  (left ? leftPen_ : rightPen_) = pen;
  HWND d = GetSafeHwnd();
  for (int p = 0; p < kPens; ++p) {
    // A pen held by both buttons counts as the left one and shows checked, not half checked, so
    // the right button's choice is then not visible in the row.
    penStates_[p] = p == leftPen_ ? 1 : p == rightPen_ ? 2 : 0;
    if (::GetDlgItem(d, kPen1 + 2 * p) == nullptr) continue;
    CheckDlgButton(d, kPen1 + 2 * p, penStates_[p] == 1 ? BST_CHECKED : penStates_[p] == 2 ? BST_INDETERMINATE
                                                                                            : BST_UNCHECKED);
  }
  if (left) {
    graph_.SetLeftToolMode(kPenModes[pen]);
    // The in-graph read-out follows the left button's pen; choosing a right pen does not alter it.
    graph_.SetValueReadout(kPenReadout[pen]);
  } else {
    graph_.SetRightToolMode(kPenModes[pen]);
  }
}

void CDSP9::CreatePenAndToolButtons() {
  HWND d = GetSafeHwnd();
  // Each button of a row lies against the right edge of the one before it;
  // one whose predecessor the template lacks keeps its own place.
  auto placeRow = [d](int first, int count) {
    // The row is worked from left to right, so a button finds its predecessor already moved, and a
    // shift of the first carries through to the last.
    for (int k = 1; k < count; ++k) {
      HWND previous = ::GetDlgItem(d, first + 2 * (k - 1)), self = ::GetDlgItem(d, first + 2 * k);
      if (previous == nullptr || self == nullptr) continue;
      RECT p{}, r{};
      ::GetWindowRect(previous, &p);
      ::GetWindowRect(self, &r);
      POINT at{p.right, r.top};
      ::ScreenToClient(d, &at);
      ::SetWindowPos(self, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  };
  placeRow(kPen1, kPens);
  placeRow(kTool1, kTools);
  for (int p = 0; p < kPens; ++p) penStates_[p] = 0;
  // The first pen draws with the left button, the last with the right one.
  MarkPens(true, 0);
  // After the left pen, because MarkPens derives the button states from leftPen_ and rightPen_
  // together: this second call leaves the first pen checked and the last one half checked.
  MarkPens(false, kPens - 1);
  // The analysis runs again when the dialog opens.
  SetParam(kScaleFlag, static_cast<float>(static_cast<int>(Param(kScaleFlag)) & ~1));
}

void CDSP9::OnPenLeft(int pen) {
  MarkPens(true, pen);
  // The last pen takes both buttons.
  if (pen == kPens - 1) MarkPens(false, pen);
}

void CDSP9::OnPenRight(int pen) { MarkPens(false, pen); }

void CDSP9::OnHoldAnalysis() {
  const int flag = static_cast<int>(Param(kScaleFlag));
  // Bit 0 of the parameter is the hold flag and the XOR below leaves the other bits alone. A flag
  // of 6 becomes 7 and checks the button; pressing again gives 6 and clears it.
  CheckDlgButton(GetSafeHwnd(), kTool1, (flag & 1) == 0 ? BST_CHECKED : BST_UNCHECKED);
  SetParam(kScaleFlag, static_cast<float>(flag ^ 1));
}

void CDSP9::OnPlayStop() {
  OnResetPeak();
  if (project_ != nullptr) (void)rx::ActivateProjektWindow(project_, 0);
  // Without a project set by SetOpening or found when the dialog opened, the project being played
  // is used.
  rx::MySpace(project_ != nullptr ? project_ : rx::GetPlaybackProject());
}

LRESULT CDSP9::OnSpaceKey(int) {
  OnPlayStop();
  return TRUE;
}

void CDSP9::OnScalingOptions() {
  // The earlier window goes first, so there is at most one. It holds plain pointers to the engine,
  // to graph_ and to this dialog, which is why OK, Cancel and WM_CLOSE close it before the dialog
  // ends.
  CloseScaleOptions();
  auto window = std::make_unique<CDSP9_ScaleOptions>(engine_, &graph_, this);
  if (!window->Create(CDSP9_ScaleOptions::kTemplateId, this)) return;
  RECT frame{};
  if (HWND strength = ::GetDlgItem(GetSafeHwnd(), kFrameStrength); strength != nullptr) {
    ::GetWindowRect(strength, &frame);
    // An empty rectangle gives no useful place, and the window then stays where it was created.
    if (frame.right > frame.left && frame.bottom > frame.top)
      window->SetWindowPos(nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  window->ShowWindow(SW_SHOW);
  // Ownership passes to the member at the end; a window that could not be created is released with
  // the local pointer and scaleOptions_ stays null.
  scaleOptions_ = std::move(window);
}

void CDSP9::CloseScaleOptions() {
  if (scaleOptions_ == nullptr) return;
  // The window is destroyed while its object is still complete, so its messages during destruction
  // reach the class's own handlers.
  if (scaleOptions_->GetSafeHwnd() != nullptr) scaleOptions_->DestroyWindow();
  scaleOptions_.reset();
}

// ---- curve text ----

bool CDSP9::ExportFilterCurve(bool toClipboard) {
  CDSPParamBridge* b = Bridge();
  if (b == nullptr) return false;
  const int n = FftSize() / 2;
  std::vector<float> values;
  (void)b->AcquireBufferUse(kCurveBuffer, true);
  int32_t got = 0;
  // The values are copied while the buffer is claimed and formatted after its release, so a file
  // dialog left open does not hold the curve.
  if (const float* curve = b->GetFilterBuffer(kCurveBuffer, FftSize(), &got); curve != nullptr)
    values.assign(curve, curve + std::min(n, static_cast<int>(got)));
  (void)b->AcquireBufferUse(kCurveBuffer, false);
  if (values.empty()) return false;
  return toClipboard ? CopyCurveToClipboard(values, GetProjectSampleRate())
                     : ExportCurveTextFile(values, GetProjectSampleRate());
}

bool CDSP9::CopyCurveToClipboard(const std::vector<float>& values, int sampleRate) {
  return rx::ui::SetClipboardText(
      FormatCurveText(values.data(), static_cast<int32_t>(values.size()), sampleRate, true));
}

bool CDSP9::ExportCurveTextFile(const std::vector<float>& values, int sampleRate) {
  const std::string text = FormatCurveText(values.data(), static_cast<int32_t>(values.size()), sampleRate, false);
  std::string name = "FFT.txt";
  for (;;) {
    std::string path;
    if (rx::ShowFileDialog(kFileTitle, RememberedFolder(), name, kTextFilter, 0, 0x1, nullptr, &path) != 1 ||
        path.empty())
      return false;
    // The extension is added before the test for an existing file, so the question concerns the
    // file that would really be written.
    if (fs::path(path).extension().empty()) path += ".txt";
    if (fs::exists(path)) {
      const std::string question = "File does exist:\n\n" + path + "\n\nOverwrite file?";
      if (rx::TwoReqText(question.c_str(), kOverwriteButton, kNewNameButton, nullptr, 0) != 1) {
        // Choosing a new name returns to the file dialog with the rejected name filled in, ready
        // to be altered. Cancelling there ends the export with false.
        name = fs::path(path).filename().string();
        continue;
      }
    }
    // Through a work file beside it: a failed write keeps what the file held.
    if (rx::platform::WriteFileAtomically(path, text) != rx::platform::FileResult::kOk) {
      (void)rx::ShowMessageText(("Writing error to file " + path).c_str(), 0);
      return false;
    }
    return true;
  }
}

bool CDSP9::ImportFilterCurve(bool fromClipboard) {
  CDSPParamBridge* b = Bridge();
  // The number of gains to fill is half the length: 1024 for 2048.
  const int n = FftSize() / 2;
  if (b == nullptr || n <= 0) return false;
  std::string text;
  if (fromClipboard) {
    if (!rx::ui::GetClipboardText(&text)) return false;
  } else {
    std::string name, path;
    if (rx::ShowFileDialog(kFileTitle, RememberedFolder(), name, kTextFilter, 0, 0, nullptr, &path) != 1 ||
        path.empty())
      return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    // A file that cannot be opened leaves the text empty. Import gives up when the text yields no
    // pairs, before the filter's curve is touched.
    all << in.rdbuf();
    text = all.str();
  }
  const std::vector<CurveTextPair> pairs = ParseCurveText(text);
  if (pairs.empty()) return false;
  // The pairs are resampled to this filter's own bins, so a text from another length or rate fits.
  // At 44100 Hz with 1024 bins, bin 100 lies at 2153.3 Hz. In the middle between factors 1 and
  // 0.01 the gain is 0.1, because the interpolation runs in dB.
  const std::vector<float> values = fp::InterpolateCurveDb(pairs, n, GetProjectSampleRate());
  // Playback may hold the buffer, so the claim is repeated, yielding in between and undoing the
  // refused claim each time. After 1000 attempts the import gives up with false, which keeps the
  // user interface from hanging.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (b->AcquireBufferUse(kCurveBuffer, true)) {
      int32_t got = 0;
      float* curve = b->GetFilterBuffer(kCurveBuffer, FftSize(), &got);
      if (curve != nullptr) std::copy_n(values.begin(), std::min(n, static_cast<int>(got)), curve);
      b->AcquireBufferUse(kCurveBuffer, false);
      if (engine_ != nullptr) engine_->PublishFilterCurve();
      if (effect_ != nullptr) effect_->SetFlags(EFFECT_PARAMS_CHANGED);
      graph_.RefreshCurve(0, HV_Freehand::kRequestRefresh, true);
      return curve != nullptr;
    }
    b->AcquireBufferUse(kCurveBuffer, false);
    std::this_thread::yield();
  }
  return false;
}

// ---- presets ----

std::string CDSP9::SelectedPresetText() const {
  const int at = df::ChosenEntry(GetSafeHwnd(), kPresetList);
  return at >= 0 && at < static_cast<int>(presets_.size()) ? presets_[static_cast<size_t>(at)].text : std::string();
}

void CDSP9::ShowPresetSelection(const std::string& text) {
  HWND d = GetSafeHwnd();
  // With -1 nothing is selected and Erase is greyed. An empty text finds nothing, so the separator
  // entry cannot be chosen this way, and setting the selection here does not load the preset.
  int at = -1;
  for (size_t i = 0; i < presets_.size(); ++i)
    if (!text.empty() && presets_[i].text == text) at = static_cast<int>(i);
  SendDlgItemMessage(d, kPresetList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  df::Enable(d, kErase, at >= 0);
}

void CDSP9::FillPresetList(bool selectEffectPreset) {
  HWND d = GetSafeHwnd();
  const std::string folder = EffectPresetList::Folder();
  std::error_code ec;
  // On first use the folder may not exist yet. A failure is ignored and ends in an empty list.
  fs::create_directories(folder, ec);
  presets_ = ListFftProcessorPresets(folder);
  // The combo box is filled in the order of presets_, and its index serves directly as the index
  // into that vector. The two must be refilled together.
  SendDlgItemMessage(d, kPresetList, CB_RESETCONTENT, 0, 0);
  for (const FftPresetEntry& e : presets_)
    SendDlgItemMessage(d, kPresetList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
  std::string name;
  if (selectEffectPreset && effect_ != nullptr) {
    // One byte more than the 256 requested, so the text stays terminated.
    char text[257] = {};
    (void)effect_->ReadBufferParameter(text, kPresetName, 256);
    name = text;
  }
  ShowPresetSelection(name);
}

bool CDSP9::ReadPresetFile(const std::string& path, const std::string& companion) {
  if (effect_ == nullptr) return false;
  return ReadFftProcessorPreset(effect_, path, companion, GetProjectSampleRate(), FftSize());
}

void CDSP9::OnPresetSelChange() { LoadSelectedPreset(kPresetList); }

void CDSP9::LoadSelectedPreset(int comboId) {
  const int at = df::ChosenEntry(GetSafeHwnd(), comboId);
  if (at < 0 || at >= static_cast<int>(presets_.size())) return;
  const FftPresetEntry& e = presets_[static_cast<size_t>(at)];
  // The separator has neither datum nor text, which yields empty paths, so choosing it ends at the
  // next test with nothing loaded.
  const FftPresetFiles files = FftPresetFilesOf(EffectPresetList::Folder(), e.datum.empty() ? e.text : e.datum);
  if (files.preset.empty()) return;
  // When the file cannot be read the selection is cleared, so the list does not name a preset that
  // is not in force.
  if (!ReadPresetFile(files.preset, files.companion)) {
    SendDlgItemMessage(GetSafeHwnd(), comboId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    df::Enable(GetSafeHwnd(), kErase, false);
    return;
  }
  // Reading fills the effect's own values; the engine and then fader, edits and graph have to be
  // brought up to them, in that order.
  if (engine_ != nullptr) engine_->PublishFilterCurve();
  RefreshControls();
  RefreshLevelControls();
  graph_.RefreshCurve(0, HV_Freehand::kRequestRefresh, true);
}

void CDSP9::OnSavePreset() {
  if (effect_ == nullptr) return;
  std::string name = "Setup.frf";
  std::string path;
  for (;;) {
    // Cleared for each round, so a path from a rejected choice cannot be taken for the answer of a
    // cancelled dialog.
    path.clear();
    if (rx::ShowFileDialog(kFileTitle, RememberedFolder(), name, kPresetSaveFilter, 0, 0x1, nullptr, &path) != 1 ||
        path.empty())
      return;
    if (fs::path(path).extension().empty()) path += ".frf";
    if (!fs::exists(path)) break;
    const std::string question = "File does exist:\n\n" + path + "\n\nOverwrite file?";
    if (rx::TwoReqText(question.c_str(), kOverwriteButton, kNewNameButton, nullptr, 0) == 1) break;
    name = fs::path(path).filename().string();
  }
  if (!WriteFftProcessorPreset(effect_, path, GetProjectSampleRate(), FftSize())) return;
  // The list is read again before the selection below, because the new file has no entry in the
  // old one.
  FillPresetList(false);
  const fs::path saved(path);
  RememberedFolder() = saved.parent_path().string() + "/";
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so a relative path or a link to the
  // preset folder counts as the same. With ec an error yields false instead of an exception.
  const bool inFolder = fs::equivalent(saved.parent_path(), fs::path(EffectPresetList::Folder()), ec);
  ShowPresetSelection(inFolder ? saved.stem().string() : std::string());
}

void CDSP9::OnLoadPreset() {
  std::string name, path;
  if (rx::ShowFileDialog(kFileTitle, RememberedFolder(), name, kPresetLoadFilter, 0, 0, nullptr, &path) != 1 ||
      path.empty())
    return;
  if (!ReadPresetFile(path, PresetCompanionFile(path))) return;
  const fs::path loaded(path);
  RememberedFolder() = loaded.parent_path().string() + "/";
  std::error_code ec;
  // A preset loaded from elsewhere has no entry, and a listed one of the same name would be the
  // wrong file, so the selection is cleared in that case.
  const bool inFolder = fs::equivalent(loaded.parent_path(), fs::path(EffectPresetList::Folder()), ec);
  ShowPresetSelection(inFolder ? loaded.stem().string() : std::string());
  if (engine_ != nullptr) engine_->PublishFilterCurve();
  RefreshControls();
  RefreshLevelControls();
  graph_.RefreshCurve(0, HV_Freehand::kRequestRefresh, true);
}

bool CDSP9::EraseSelectedPreset(int comboId) {
  const int at = df::ChosenEntry(GetSafeHwnd(), comboId);
  const bool listed = at >= 0 && at < static_cast<int>(presets_.size());
  const std::string text = listed ? presets_[static_cast<size_t>(at)].text : std::string();
  // The tests run from left to right, so the question is asked only for an entry that has a name;
  // the separator and an empty selection return without it.
  if (text.empty() || text == " " || rx::TwoReqId(kEraseText, kEraseOk, kEraseCancel, nullptr, 0) != 1) return false;
  // The files are those the entry was listed for (its base name, a
  // dehisser preset's with its extension), as loading finds them: the
  // shown text may be a translation, or the name of another preset that
  // the list left out.
  const FftPresetEntry& e = presets_[static_cast<size_t>(at)];
  const FftPresetFiles files = FftPresetFilesOf(EffectPresetList::Folder(), e.datum.empty() ? e.text : e.datum);
  std::error_code ec;
  bool removed = true;
  // Both files are tried even if the first one stays, and success means that neither exists
  // afterwards.
  for (const std::string& p : {files.preset, files.companion}) {
    fs::remove(p, ec);
    // A missing file is no failure; one that stays is.
    removed = removed && !fs::exists(p);
  }
  if (!removed) (void)rx::ShowMessageText(("The file:\n" + files.preset + "\ncan not be deleted.").c_str(), 0);
  return removed;
}

void CDSP9::OnErasePreset() {
  // A preset that stayed keeps its entry, still selected.
  if (EraseSelectedPreset(kPresetList)) FillPresetList(false);
  // Refilling leaves nothing selected, whereas a refused or failed erase leaves the entry chosen;
  // the button follows whichever happened.
  df::Enable(GetSafeHwnd(), kErase, SendDlgItemMessage(GetSafeHwnd(), kPresetList, CB_GETCURSEL, 0, 0) >= 0);
}

// ---- messages ----

void CDSP9::MeterTick() {
  if (meter_ == nullptr) return;
  // The engine posts no levels of the FFT filter's own yet: the meter rests
  // unless the effect plays.
  const bool live = effect_ != nullptr && effect_->IsOn() && effect_->HasFlag(EFFECT_LOCAL_PLAYING);
  if (!live)
    for (int c = 0; c < 2; ++c) meter_->SetLevel(-100.0f, FALSE, c, TRUE);
}

void CDSP9::OnDisplayTick() {
  MeterTick();
  for (int c = 0; c < kCurves; ++c) graph_.RefreshCurve(c, HV_Freehand::kRequestRefresh, true);
}

BOOL CDSP9::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Notices that stem from the dialog's own writes stop here. Typed changes arrive with busy_ at 0
  // and go on to the switch.
  if (busy_ > 0 && code == EN_CHANGE) return TRUE;
  // Even distances from kPen1 are pens: an id of kPen1 + 4 is pen 2, counted from 0. The odd ids
  // between them belong to strings and fall through.
  if (id >= kPen1 && id < kPen1 + 2 * kPens && (id - kPen1) % 2 == 0) {
    if (code == BN_CLICKED) OnPenLeft((id - kPen1) / 2);
    else if (code == BN_RIGHTCLICKED) OnPenRight((id - kPen1) / 2);
    return TRUE;
  }
  switch (id) {
    // The tools in steps of two: hold the analysis, export to a file, import from a file, copy to
    // the clipboard, paste from it. The keys E, I, Ctrl+C and Ctrl+V reach the same four curve
    // commands.
    case kTool1: OnHoldAnalysis(); return TRUE;
    case kTool1 + 2: (void)ExportFilterCurve(false); return TRUE;
    case kTool1 + 4: (void)ImportFilterCurve(false); return TRUE;
    case kTool1 + 6: (void)ExportFilterCurve(true); return TRUE;
    case kTool1 + 8: (void)ImportFilterCurve(true); return TRUE;
    case kReset: OnResetFilter(); return TRUE;
    case kResetPeak: OnResetPeak(); return TRUE;
    case kBypass: OnBypassFilter(); return TRUE;
    case kPlayStop: OnPlayStop(); return TRUE;
    case kScaleOptions: OnScalingOptions(); return TRUE;
    case kSave: OnSavePreset(); return TRUE;
    case kLoad: OnLoadPreset(); return TRUE;
    case kErase: OnErasePreset(); return TRUE;
    case kHelp: return TRUE;
    case kPresetList:
      if (code == CBN_SELCHANGE) OnPresetSelChange();
      return TRUE;
    case kFilterModeList:
      if (code == CBN_SELCHANGE) (void)OnFilterModeChange();
      return TRUE;
    case kCloneEdit:
      if (code == EN_CHANGE) OnCloneAmountEditChange();
      return TRUE;
    case kLevelEdit:
      if (code == EN_CHANGE) OnLevelEditChange();
      return TRUE;
    default: break;
  }
  (void)lParam;
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

BOOL CDSP9::PreTranslateMessage(MSG* msg) {
  // Keys typed into an edit are text: the clone strength and level edits
  // take digits, which would otherwise magnify the curve instead.
  char focusClass[16] = {};
  if (HWND focus = ::GetFocus(); focus != nullptr) (void)::GetClassName(focus, focusClass, sizeof focusClass);
  const bool typing = std::strcmp(focusClass, "Edit") == 0;
  // Bit 30 of lParam is set when the key was already down, so the repeats of a held key are passed
  // over and holding E does not ask for export again and again.
  if (msg != nullptr && msg->message == WM_KEYDOWN && (msg->lParam & 0x40000000) == 0 && !typing) {
    const bool ctrl = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (msg->wParam) {
      case 'E': (void)ExportFilterCurve(false); return TRUE;
      case 'I': (void)ImportFilterCurve(false); return TRUE;
      case 'C':
        // Without Ctrl the key is left to the base class; V below behaves likewise.
        if (!ctrl) break;
        (void)ExportFilterCurve(true);
        return TRUE;
      case 'V':
        if (!ctrl) break;
        (void)ImportFilterCurve(true);
        return TRUE;
      // The digits give the same four factors as the scaling window's buttons. On a linear level
      // axis SetCurveScale ignores them, though the key still counts as handled.
      case '1': SetCurveScale(1.0f); return TRUE;
      case '2': SetCurveScale(5.0f); return TRUE;
      case '3': SetCurveScale(10.0f); return TRUE;
      case '4': SetCurveScale(20.0f); return TRUE;
      case 'Z':
        if (ctrl || graph_.GetSafeHwnd() == nullptr || graph_.EditorOpen()) break;
        (void)graph_.OpenEditor();
        return TRUE;
      default: break;
    }
  }
  return rx::CBeautyDialog::PreTranslateMessage(msg);
}

LRESULT CDSP9::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEWHEEL: {
      // The wheel goes to the control with the focus and up to the dialog;
      // over the graph it zooms and scrolls the graph, whichever control
      // has the focus.
      HWND g = graph_.GetSafeHwnd();
      RECT r{};
      // The wheel message carries screen coordinates, which are negative on a monitor to the left
      // of or above the primary one; the cast to short keeps the sign.
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (g != nullptr && ::GetWindowRect(g, &r) && ::PtInRect(&r, at)) return ::SendMessage(g, msg, wParam, lParam);
      break;
    }
    case WM_VSCROLL:
      // lParam is the fader's window; 0 means a scroll bar of the dialog itself, which Scrolled
      // has no use for.
      if (lParam != 0) Scrolled(reinterpret_cast<HWND>(lParam));
      break;
    case WM_TIMER:
      if (wParam == kMeterTimer || wParam == kCurveTimer) {
        if (wParam == kMeterTimer) MeterTick();
        if (wParam == kCurveTimer)
          for (int c = 0; c < kCurves; ++c) graph_.RefreshCurve(c, HV_Freehand::kRequestRefresh, false);
        return 0;
      }
      if (wParam == kBypassTimer) {
        SyncBypass();
        return 0;
      }
      if (wParam == kLatencyTimer) {
        (void)addon_.SetLatencyText(CAFXGUIAddon::kUnknownLatency);
        return 0;
      }
      break;
    case WM_CURVE_DATA_REQUEST:
      OnCurveDataRequest(reinterpret_cast<HWND>(wParam), lParam);
      return 1;
    case rx::kMsgBufferDone: return CDSP9_GL::OnWaveOutDone(wParam, lParam);
    case WM_NOTIFY:
      if (const auto* hdr = reinterpret_cast<NMHDR*>(lParam); hdr != nullptr && hdr->code == TTN_NEEDTEXT)
        return OnToolTipNeedText(reinterpret_cast<NMHDR*>(lParam));
      break;
    case WM_CLOSE: CloseScaleOptions(); break;
    case WM_DESTROY:
      // Timers stop before the graph's popup windows and the tooltip go, so no tick asks them for
      // anything while they are being taken down.
      KillDialogTimers();
      graph_.DestroyPopupWindows();
      EnableToolTips(FALSE);
      tooltip_.reset();
      break;
    default: break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// ---- tooltips ----

BOOL CDSP9::OnToolTipNeedText(NMHDR* hdr) {
  auto* info = reinterpret_cast<NMTTDISPINFO*>(hdr);
  // With TTF_IDISHWND the idFrom field carries a window handle rather than a control id. The cast
  // below relies on that, so requests without the flag are turned away here.
  if (info == nullptr || (info->uFlags & TTF_IDISHWND) == 0 || tooltip_ == nullptr ||
      tooltip_->GetSafeHwnd() == nullptr)
    return FALSE;
  HWND tool = reinterpret_cast<HWND>(hdr->idFrom);
  const int id = ::IsWindow(tool) ? ::GetDlgCtrlID(tool) : 0;
  if (id == 0) return FALSE;
  // The plain tip stays empty: the skinned one shows the text.
  info->szText[0] = '\0';
  info->lpszText = info->szText;
  // Tools 4916..4924 and pens 4926..4934, each explained by the string
  // after its id.
  const bool explained = id >= kTool1 && id <= kPen1 + 2 * (kPens - 1) && (id - kTool1) % 2 == 0;
  char text[256] = {};
  // The explaining string has the control's id plus one: tool 4916 is explained by string 4917.
  // Where that string is missing or empty, no tip appears.
  if (explained && LoadString(nullptr, static_cast<UINT>(id + 1), text, sizeof text) > 0 && text[0] != '\0') {
    RECT r{};
    ::GetWindowRect(tool, &r);
    // GetWindowRect answers in screen coordinates; the two corners are mapped to the dialog's
    // client area, in which the skinned tip gets the tool's rectangle.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::MapWindowPoints(nullptr, GetSafeHwnd(), corners, 2);
    const RECT client{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (tooltip_->SetToolText(text, 0, &client)) (void)tooltip_->Show(0, nullptr, rx::QVTT_SHOW_CHECKTIMER);
  }
  return TRUE;
}

// ---- filter mode and latency ----

namespace {
// The list's entries: the text's string id and the filter mode it stands for.
struct FilterModeEntry {
  // A list position and a mode are different numbers: position 0 stands for mode 15. The two
  // methods below translate through this table, so entries can be reordered here without touching
  // them.
  UINT text;
  int mode;
};
constexpr FilterModeEntry kFilterModes[] = {{21707, 15}, {21703, 11}, {21710, 2}, {21709, 1}, {21711, 3}};
constexpr int kFilterModeParam = 15;  // the dehisser's "modefftfilter"
}  // namespace

void CDSP9::FillFilterModes() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kFilterModeList);
  if (list == nullptr) return;
  ::SendMessage(list, CB_RESETCONTENT, 0, 0);
  for (const FilterModeEntry& e : kFilterModes) {
    char text[256] = {};
    // A text the string table lacks still holds the entry's place.
    if (LoadString(nullptr, e.text, text, sizeof text) <= 0) std::snprintf(text, sizeof text, " - ");
    ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SelectFilterMode();
}

void CDSP9::SelectFilterMode() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kFilterModeList);
  if (list == nullptr || Bridge() == nullptr) return;
  const int mode = static_cast<int>(Bridge()->GetDehisserParameter(kFilterModeParam));
  // A mode that has no entry in the table leaves the list without a selection, rather than showing
  // a wrong one.
  int at = -1;
  for (int i = 0; i < static_cast<int>(std::size(kFilterModes)); ++i)
    if (kFilterModes[i].mode == mode) at = i;
  // Set on a difference alone, which leaves the list undisturbed when RefreshControls runs with an
  // unchanged mode.
  if (::SendMessage(list, CB_GETCURSEL, 0, 0) != at) ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

int CDSP9::OnFilterModeChange() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kFilterModeList);
  if (list == nullptr) return -1;
  const auto at = ::SendMessage(list, CB_GETCURSEL, 0, 0);
  // A position of -1 (nothing selected) or one past the table is refused before it is used as an
  // index; the result is then -1 and the parameter stays as it was.
  if (at < 0 || at >= static_cast<LRESULT>(std::size(kFilterModes)) || Bridge() == nullptr) return -1;
  const int mode = kFilterModes[at].mode;
  Bridge()->SetDehisserParameter(kFilterModeParam, static_cast<float>(mode));
  return mode;
}

bool CDSP9::ShowLatency() {
  (void)addon_.SetEffect(effect_);
  // The addon is told the effect and where the dialog was opened before it is asked to show
  // anything; the answer decides whether the latency timer is started.
  EffectDialogContext context;
  context.kind = contextKind_;
  context.number = contextIndex_;
  (void)addon_.SetContext(&context);
  // The dialog has no designer layout: only a latency static the template
  // holds is shown (none in the rack's kind 9).
  return addon_.ShowLatency(this, nullptr) >= 0;
}

void CDSP9::KillDialogTimers() {
  for (UINT_PTR t : {kMeterTimer, kCurveTimer, kBypassTimer, kLatencyTimer}) KillTimer(t);
  // KillTimer does not withdraw a WM_TIMER message that is already waiting, so a pending one is
  // taken out of the queue and discarded.
  MSG pending;
  (void)::PeekMessage(&pending, GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE);
}

void CDSP9::OnOK() {
  KillDialogTimers();
  // The ranges are read while the graph window still exists; StoreViewRanges does nothing without
  // it.
  StoreViewRanges();
  CloseScaleOptions();
  if (effect_ != nullptr && Bridge() != nullptr) {
    std::string name = SelectedPresetText();
    // Cuts at 256 bytes without splitting a UTF-8 character, matching the 256 that FillPresetList
    // reads back. With nothing selected the stored name becomes empty.
    name.resize(rx::platform::Utf8CutLength(name, 256));
    (void)Bridge()->SetStringParameter(kPresetName, name.c_str());
  }
  FreeGraphObjects(&graphTools_);
  EndDialog(IDOK);
}

// Neither the view ranges nor the preset name are stored here, whereas curve, level and strength
// have been in force since the moment they were changed.
void CDSP9::OnCancel() {
  KillDialogTimers();
  CloseScaleOptions();
  FreeGraphObjects(&graphTools_);
  // Nothing is put back: the rack's own Cancel restores the effect.
  EndDialog(IDCANCEL);
}

// ---- the engine's hold on the dialog ----

EngineDialog* MakeFftProcessorEngineDialog(CDSPEngine* engine) { return new ModalEngineDialog<CDSP9>(engine); }

// From here on the engine can open this dialog by its kind, without knowing the class; the maker
// wraps it in a ModalEngineDialog.
void InstallFftProcessorDialog() { (void)RegisterEngineDialogMaker(kDialogFFT, &MakeFftProcessorEngineDialog); }

// A null maker takes the place of the registered one, so this is the counterpart of the
// installation above.
void RemoveFftProcessorDialog() { (void)RegisterEngineDialogMaker(kDialogFFT, nullptr); }
