/*
 * Runs a small modeless window in which pairs of check boxes act as radio buttons for how the
 * graph is drawn and scaled. Depending on the box, a click goes into the filter's parameters
 * through the engine's bridge, into the engine's graph record, and on to the graph or the owning
 * processor dialog. UpdateControls works the other way and derives the boxes and limit fields from
 * those parameters, so it runs again after a change that swaps what they show. Engine, graph and
 * owner are borrowed pointers, tested for null before use.
 */
#include "effectui/fftproc/axis_scaling_window.h"

#include <cmath>
#include <cstdlib>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/graph_mapping.h"
#include "effectui/curves/hv_freehand.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/fftproc/realtime_filter_window.h"
#include "effectui/resample/resample_dialog_items.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"

namespace df = dialog_fields;

namespace {

// The processor dialog declares the same numbers in an enum of its own. The two windows meet only
// through the parameters behind the bridge, so a number changed here has to change there as well.
enum : int { kDrawmode = 20, kShowNotes = 21, kFreqScale = 22, kLevelScale = 23, kDbMin = 49, kDbMax = 50,
             kLinMin = 51, kLinMax = 52 };
constexpr const char* kLayoutFile = "Dsp_FftScaleOptions.ini";
constexpr const char* kLayoutFolder = "qvgui.4.0/";
// Indexed by control id minus kZoom1, so the order must follow the four consecutive zoom ids: 319
// (kZoom10) gives index 2 and the factor 10.
constexpr float kZooms[4] = {1.0f, 5.0f, 10.0f, 20.0f};

rx::ui::dlg::DialogTemplate ScaleOptionsTemplate() {
  using namespace resample_dialog;
  using I = CDSP9_ScaleOptions;
  rx::ui::dlg::DialogTemplate t = Frame("Scaling options", 172, 207);
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.items = {
      Label(4479, "View dB:", 10, 14, 50), AutoCheck(I::kLevelLog, "log.", 70, 16, 36),
      AutoCheck(I::kLevelLinear, "lin.", 110, 16, 36),
      Label(4483, "Value range:", 10, 30, 60),
      Label(4481, "Min:", 10, 44, 20), EditBox(I::kMinEdit, 32, 44, 36), Label(4484, "dB", 70, 44, 12),
      Label(4482, "Max:", 86, 44, 20), EditBox(I::kMaxEdit, 108, 44, 36), Label(4485, "dB", 146, 44, 12),
      Label(4480, "Freq.:", 10, 76, 50), AutoCheck(I::kFreqLinear, "lin.", 70, 78, 36),
      AutoCheck(I::kFreqLog, "log.", 110, 78, 36),
      Label(768, "Freq. log.:", 10, 92, 50), AutoCheck(I::kHz, "Hz", 70, 94, 36),
      AutoCheck(I::kNotes, "Notes", 110, 94, 40),
      Label(770, "Display:", 10, 124, 50), AutoCheck(I::kCurvesMode, "Curves", 70, 126, 40),
      AutoCheck(I::kBarsMode, "Bars", 114, 126, 36),
      Label(771, "Increase filter curve size:", 10, 148, 120),
      RateButton(I::kZoom1, "None", 10, 162, 36), RateButton(I::kZoom5, "5:1", 50, 162, 36),
      RateButton(I::kZoom10, "10:1", 90, 162, 36), RateButton(I::kZoom20, "20:1", 130, 162, 36),
      Item("Button", 4944, "Value display", 4, 2, 164, 62, BS_GROUPBOX),
      Item("Button", 4945, "Frequency display", 4, 66, 164, 44, BS_GROUPBOX),
      Item("Button", 4947, "Curve display", 4, 114, 164, 70, BS_GROUPBOX),
  };
  return t;
}

}  // namespace

// owner_ becomes null when the parent is some other kind of window. The boxes then still write
// their parameters, but the steps that go through the owner (axis mode, limits, magnification) are
// skipped.
CDSP9_ScaleOptions::CDSP9_ScaleOptions(CDSPEngine* engine, HV_Freehand* graph, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT),
      engine_(engine),
      graph_(graph),
      owner_(dynamic_cast<CDSP9*>(parent)) {}

// Covers an object that is dropped while its window is still open; CloseScaleOptions in the
// processor dialog destroys the window before it comes to this.
CDSP9_ScaleOptions::~CDSP9_ScaleOptions() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

rx::ui::dlg::DialogTemplate CDSP9_ScaleOptions::Template() { return ScaleOptionsTemplate(); }

// The template id is ignored, since the window is built from the template in memory and needs no
// resource of that number.
BOOL CDSP9_ScaleOptions::Create(UINT, CWnd* parent) { return CreateIndirect(ScaleOptionsTemplate(), parent); }

// Without a bridge Param answers 0 and SetParam does nothing. As the modes are numbered 1 and 2, a
// reading of 0 leaves both boxes of a pair unchecked.
CDSPParamBridge* CDSP9_ScaleOptions::Bridge() const { return engine_ != nullptr ? engine_->Bridge() : nullptr; }

float CDSP9_ScaleOptions::Param(int id) const {
  CDSPParamBridge* b = Bridge();
  return b != nullptr ? b->GetFilterParameter(id) : 0.0f;
}

void CDSP9_ScaleOptions::SetParam(int id, float value) {
  if (CDSPParamBridge* b = Bridge()) b->SetFilterParameter(id, value);
}

void CDSP9_ScaleOptions::Check(int id, bool on) {
  if (::GetDlgItem(GetSafeHwnd(), id) != nullptr) CheckDlgButton(GetSafeHwnd(), id, on ? BST_CHECKED : BST_UNCHECKED);
}

// Writes both boxes rather than trusting the click: clicking the box that is already on would
// toggle it off, and this puts it back, so a pair cannot end up empty.
void CDSP9_ScaleOptions::Radio(int on, int off) {
  Check(on, true);
  Check(off, false);
}

BOOL CDSP9_ScaleOptions::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  // A missing layout file leaves the template's own places.
  (void)LoadLayout();
  UpdateControls();
  return r;
}

bool CDSP9_ScaleOptions::LoadLayout() {
  static constexpr struct {
    const char* name;
    int id;
  } kNames[] = {
      {"IDC_STATIC_FILTERVIEWDB", 4479},          {"IDC_FFTFILTER_SCALEY1", kLevelLog},
      {"IDC_FFTFILTER_SCALEY2", kLevelLinear},    {"IDC_STATIC_FILTERVIEWFREQ", 4480},
      {"IDC_FFTFILTER_SCALEX1", kFreqLinear},     {"IDC_FFTFILTER_SCALEX2", kFreqLog},
      {"IDC_STATIC_FILTERVIEWSHOW", 768},         {"IDC_FFTFILTER_SHOWNOTES1", kHz},
      {"IDC_FFTFILTER_SHOWNOTES2", kNotes},       {"IDC_STATIC_FILTERVIEWMODE", 770},
      {"IDC_FFTFILTER_HISTO1", kCurvesMode},      {"IDC_FFTFILTER_HISTO2", kBarsMode},
      {"IDC_STATIC_SCALEOPTION_ZOOM_Y_TXT", 771}, {"IDC_FFT_SCALE_EXTRA_Y1", kZoom1},
      {"IDC_FFT_SCALE_EXTRA_Y2", kZoom5},         {"IDC_FFT_SCALE_EXTRA_Y3", kZoom10},
      {"IDC_FFT_SCALE_EXTRA_Y4", kZoom20},        {"IDC_S_FRAME_SCALEOPTION_Y_AXES", 4944},
      {"IDC_S_FRAME_SCALEOPTION_X_AXES", 4945},   {"IDC_S_FRAME_SCALEOPTION_Y_AXES2", 4947},
      {"IDC_STATIC_FILTERVIEWDB2", 4483},         {"IDC_STATIC_FILTERVIEWDB_MIN", 4481},
      {"IDC_STATIC_FILTERVIEWDB_MIN_DB", 4484},   {"IDC_EDT_FILTERVIEWDB_MIN", kMinEdit},
      {"IDC_STATIC_FILTERVIEWDB_MAX", 4482},      {"IDC_STATIC_FILTERVIEWDB_MAX_DB", 4485},
      {"IDC_EDT_FILTERVIEWDB_MAX", kMaxEdit},
      // A place the layout may give a zoom caption; the template has none.
      {"IDC_STATIC_FILTERVIEWZOOM", 769},
  };
  // The layout file refers to controls by name, so the names have to be registered before it is
  // read. The results are ignored, so one name that fails does not stop the rest.
  for (const auto& n : kNames) (void)RegisterControl(n.name, n.id, nullptr, this);
  return LoadDialogLayout(rx::GetBitmapsFolder() + kLayoutFolder, kLayoutFile, this);
}

SpectrumGraph* CDSP9_ScaleOptions::EngineGraph() const {
  return engine_ != nullptr ? &engine_->Graph() : nullptr;
}

// The preference is kept apart from the label mode in force. A linear frequency axis forces Hz,
// and this remembers that the user wants notes back once the axis is logarithmic again.
bool CDSP9_ScaleOptions::NotePreferred() const {
  const SpectrumGraph* g = EngineGraph();
  return g != nullptr && g->notePreference == 1;
}

void CDSP9_ScaleOptions::PreferNotes(bool notes) {
  if (SpectrumGraph* g = EngineGraph()) g->notePreference = notes ? 1 : 0;
}

void CDSP9_ScaleOptions::SetLabelMode(int mode) {
  // The engine's view and the effect's parameter say the same.
  if (SpectrumGraph* g = EngineGraph()) g->filterView.Notes_vs_kHz = static_cast<int16_t>(mode);
  SetParam(kShowNotes, static_cast<float>(mode));
}

// Note names go with the logarithmic axis alone: with linear frequencies Hz is forced and written
// back as label mode 1. With logarithmic ones parameter 21 decides first, then the engine's note
// preference, and without either it is Hz.
void CDSP9_ScaleOptions::UpdateControls() {
  HWND d = GetSafeHwnd();
  Check(kCurvesMode, static_cast<int>(Param(kDrawmode)) == 1);
  Check(kBarsMode, static_cast<int>(Param(kDrawmode)) == 2);
  Check(kHz, false);
  Check(kNotes, false);
  Check(kFreqLinear, static_cast<int>(Param(kFreqScale)) == 1);
  Check(kFreqLog, static_cast<int>(Param(kFreqScale)) == 2);
  Check(kLevelLog, static_cast<int>(Param(kLevelScale)) == 1);
  Check(kLevelLinear, static_cast<int>(Param(kLevelScale)) == 2);
  if (static_cast<int>(Param(kFreqScale)) == 1) {
    Radio(kHz, kNotes);
    // Radio has just cleared the notes box, so this test comes out false and the box is greyed.
    df::Enable(d, kNotes, IsDlgButtonChecked(d, kNotes) == BST_CHECKED);
    SetLabelMode(1);
  } else if (static_cast<int>(Param(kFreqScale)) == 2) {
    df::Enable(d, kNotes, true);
    if (static_cast<int>(Param(kShowNotes)) == 2) {
      Radio(kNotes, kHz);
    } else if (NotePreferred()) {
      Radio(kNotes, kHz);
      SetLabelMode(2);
    } else {
      Radio(kHz, kNotes);
      SetLabelMode(1);
    }
  }
  // The limit fields show dB in both level modes. A linear factor is converted, so a limit of 0.1
  // reads -20, while zero or a negative factor, which has no logarithm, is shown as it stands.
  const bool db = static_cast<int>(Param(kLevelScale)) == 1;
  auto shown = [&](int id) {
    const double v = Param(id);
    return db || v <= 0 ? v : 20.0 * std::log10(v);
  };
  df::SetEdit(d, kMinEdit, "%.0f", shown(db ? kDbMin : kLinMin));
  df::SetEdit(d, kMaxEdit, "%.0f", shown(db ? kDbMax : kLinMax));
  if (owner_ != nullptr) {
    // The magnification belongs to the graph, not to a parameter, so it is asked of the owner. A
    // scale that matches none of the four factors leaves the zoom buttons untouched.
    const float scale = owner_->GetCurveScale();
    for (int i = 0; i < 4; ++i)
      if (std::fabs(scale - kZooms[i]) < 1e-6f) PressZoom(kZoom1 + i);
  }
}

void CDSP9_ScaleOptions::PressZoom(int id) {
  for (int z = kZoom1; z <= kZoom20; ++z) Check(z, z == id);
}

void CDSP9_ScaleOptions::LimitEdited(int id) {
  if (owner_ == nullptr) return;
  // Reverses the conversion UpdateControls uses for display: with a linear axis, a typed -20
  // becomes the factor 0.1 before it is stored as a limit. In dB mode the number passes through
  // unchanged.
  double value = df::EditReal(GetSafeHwnd(), id, 18);
  if (std::fabs(Param(kLevelScale) - 2.0f) < 1e-6f) value = std::pow(10.0, value / 20.0);
  (void)owner_->SetYAxisLimit(value, id == kMaxEdit, 1);
}

BOOL CDSP9_ScaleOptions::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // A limit is taken when its field loses the focus, not on each keystroke, so a half-typed "-1"
  // on the way to "-120" does not rescale the graph.
  if (code == EN_KILLFOCUS && (id == kMinEdit || id == kMaxEdit)) {
    LimitEdited(id);
    return TRUE;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  HWND d = GetSafeHwnd();
  switch (id) {
    case kCurvesMode:
    case kBarsMode: {
      const bool bars = id == kBarsMode;
      Radio(id, bars ? kCurvesMode : kBarsMode);
      if (SpectrumGraph* g = EngineGraph()) g->filterView.Drawmode = static_cast<int16_t>(bars ? 2 : 1);
      SetParam(kDrawmode, bars ? 2.0f : 1.0f);
      // The filter curve keeps its outline; bars hold each value to the next.
      if (graph_ != nullptr) {
        graph_->SetCurveStyle(0, bars ? HV_Freehand::kStyleOutline | HV_Freehand::kStyleSteps
                                      : HV_Freehand::kStyleOutline);
        graph_->SetCurveStyle(1, bars ? HV_Freehand::kStyleSteps : HV_Freehand::kStyleLine);
      }
      return TRUE;
    }
    case kFreqLinear:
      Radio(kFreqLinear, kFreqLog);
      SetParam(kFreqScale, 1.0f);
      Radio(kHz, kNotes);
      df::Enable(d, kNotes, false);
      // Hz is forced here without calling PreferNotes(false), so the wish for note names survives
      // and the logarithmic case below can restore it.
      SetLabelMode(1);
      if (owner_ != nullptr) owner_->SetAxisMode(0, HV_Freehand::kAxisLinear);
      return TRUE;
    case kFreqLog:
      Radio(kFreqLog, kFreqLinear);
      SetParam(kFreqScale, 2.0f);
      df::Enable(d, kNotes, true);
      if (owner_ != nullptr) owner_->SetAxisMode(0, HV_Freehand::kAxisLog);
      // The axis is already logarithmic at this point; a stored wish for note names then switches
      // the labels and the axis mode a step further.
      if (NotePreferred()) {
        Radio(kNotes, kHz);
        SetLabelMode(2);
        if (owner_ != nullptr) owner_->SetAxisMode(0, HV_Freehand::kAxisNotes);
      }
      return TRUE;
    case kHz:
      Radio(kHz, kNotes);
      SetLabelMode(1);
      PreferNotes(false);
      if (owner_ != nullptr) owner_->SetAxisMode(0, HV_Freehand::kAxisLog);
      return TRUE;
    case kNotes:
      Radio(kNotes, kHz);
      SetLabelMode(2);
      PreferNotes(true);
      if (owner_ != nullptr) owner_->SetAxisMode(0, HV_Freehand::kAxisNotes);
      return TRUE;
    case kLevelLog:
      Radio(kLevelLog, kLevelLinear);
      SetParam(kLevelScale, 1.0f);
      if (owner_ != nullptr) owner_->SetAxisMode(1, HV_Freehand::kAxisDb);
      // The limit fields now stand for the other pair of parameters (49 and 50 for dB, 51 and 52
      // for linear), and the owner's axis switch changes the curve's magnification, so both are
      // read afresh.
      UpdateControls();
      return TRUE;
    case kLevelLinear:
      Radio(kLevelLinear, kLevelLog);
      SetParam(kLevelScale, 2.0f);
      if (owner_ != nullptr) owner_->SetAxisMode(1, HV_Freehand::kAxisLinear);
      UpdateControls();
      return TRUE;
    case kZoom1:
    case kZoom5:
    case kZoom10:
    case kZoom20:
      if (owner_ != nullptr) owner_->SetCurveScale(kZooms[id - kZoom1]);
      PressZoom(id);
      return TRUE;
    default: break;
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}
