/*
 * Paints and edits the filter curve of an offline spectral dialog and drives its preview, test
 * playback and presets. The curves and settings live outside the dialog, behind OfflineBuffers()
 * and OfflineSettings(). PaintGraph copies them into graph_ and computes the pixel mapping, which
 * DrawAt reads backwards to turn a mouse position into a gain. Test playback reads the same
 * curves, so both ways of closing stop it before the buffers are handed on or freed.
 */
#include "effectui/spectral/offline_fft_dialog.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_run.h"
#include "engine/import/sampledata.h"
#include "effectui/spectral/play_original.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {
constexpr COLORREF kColours[11] = {RGB(16, 20, 28),  RGB(255, 80, 80),  RGB(230, 210, 60), RGB(60, 220, 230),
                                   RGB(255, 140, 40), RGB(200, 190, 90), RGB(90, 200, 160), RGB(240, 90, 200),
                                   RGB(170, 170, 220), RGB(120, 220, 120), RGB(50, 70, 60)};
}  // namespace

rx::ui::dlg::DialogItem OfflineDialogItem(const char* cls, int id, const char* text, short x, short y, short cx,
                                          short cy, DWORD style) {
  rx::ui::dlg::DialogItem i;
  i.className = cls;
  i.id = id;
  i.text = text;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  i.style = style | WS_VISIBLE;
  return i;
}

OfflineSpectralDialog::OfflineSpectralDialog(UINT templateId, rx::ProjektInfo* project, int32_t kind,
                                             int32_t playKind)
    : rx::CBeautyDialog(templateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      kind_(kind),
      playKind_(playKind) {
  // The colours have to be in the layout before MakeGraphTools runs, because the drawing tools are
  // made from that layout.
  std::copy(std::begin(kColours), std::end(kColours), graph_.layout.colours);
  MakeGraphTools(graph_.layout, &tools_);
}

OfflineSpectralDialog::~OfflineSpectralDialog() { FreeGraphObjects(&tools_); }

void OfflineSpectralDialog::Check(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : 0);
}

void OfflineSpectralDialog::SetText(int id, const std::string& text) const {
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text.c_str());
}

void OfflineSpectralDialog::FillPresetList() {
  CWnd* list = GetDlgItem(kPresetList);
  if (list == nullptr) return;
  list->SendMessage(CB_RESETCONTENT);
  for (const std::string& name : OfflinePresetList(PresetWildcard()))
    list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // Selects entry 0, which SelectedPreset reports as an empty name, so a freshly filled list has
  // no preset chosen.
  list->SendMessage(CB_SETCURSEL, 0);
}

std::string OfflineSpectralDialog::SelectedPreset() const {
  CWnd* list = GetDlgItem(kPresetList);
  if (list == nullptr) return {};
  const LRESULT at = list->SendMessage(CB_GETCURSEL);
  if (at <= 0) return {};  // entry 0 is never a preset
  char text[260] = {};
  list->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

// The right and bottom edges are outside: with left 40 and right 440, x may be 40 to 439.
bool OfflineSpectralDialog::InGraph(int x, int y) const {
  const GraphRect& r = graph_.layout.workingRect;
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Works from the shared buffers and settings each time, so a changed setting shows at the next
// paint. Nothing is drawn before the buffers are allocated.
void OfflineSpectralDialog::PaintGraph() {
  CWnd* area = GetDlgItem(kGraphArea);
  const OfflineSpectralBuffers& b = OfflineBuffers();
  if (area == nullptr || !b.allocated) return;
  RECT r;
  area->GetWindowRect(&r);
  ScreenToClient(&r);
  // The frame only gives the place: the graph paints over it, with its
  // label margins inside the frame.
  if (area->IsWindowVisible()) area->ShowWindow(SW_HIDE);
  const GraphMargins m = FilterGraphMargins(graph_.layout);
  graph_.layout.workingRect = {static_cast<int16_t>(r.left + m.left), static_cast<int16_t>(r.top + m.top),
                               static_cast<int16_t>(r.right - m.right), static_cast<int16_t>(r.bottom - m.bottom)};
  graph_.layout.homeRect = graph_.layout.workingRect;
  const OfflineSpectralSettings& s = OfflineSettings();
  SpectrumViewSettings& v = graph_.filterView;
  v.Resolution = b.viewResolution;
  v.Drawmode = s.Drawmode;
  v.Freq_lin_vs_log = s.Freq_lin_vs_log;
  v.dB_lin_vs_log = s.dB_lin_vs_log;
  v.Scrollx = s.Scrollx;
  v.Zoomy_Filter = s.Zoomy_Filter;
  v.Zoomx = s.Zoomx;
  v.Zoomy = s.Zoomy;
  v.Notes_vs_kHz = s.Notes_vs_kHz;
  v.Edit_Mode = s.Edit_Mode;
  v.Max_Range = s.Max_Range;
  v.Min_Range = s.Min_Range;
  v.Gitter = s.Gitter;
  v.Number_Figures = s.Number_Figures;
  v.Mode = s.Mode;
  graph_.info.fftSize = b.viewResolution;
  graph_.info.outStatic = b.outStatic;
  graph_.info.inStart = b.inStart;
  graph_.info.filterStart = b.filterStart;
  graph_.info.outStart = b.outStart;
  graph_.info.inEnd = b.inEnd;
  graph_.info.filterEnd = b.filterEnd;
  graph_.info.outEnd = b.outEnd;
  // Without a project or a positive rate, 44100 keeps the frequency axis usable.
  graph_.mapping.sampleRate = project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
  // The level axis spans the levels the analyses found (a span from 1.0
  // would have no logarithmic scale).
  graph_.spektrMin = std::clamp(b.spectrumMin, 1e-3f, 0.5f);
  // The top is at least twice the bottom, so the span is never empty. A minimum of 0 and a maximum
  // of 0.1 give 0.001 to 0.2; a maximum of 0 still gives 0.001 to 0.002.
  graph_.spektrMax = std::max(graph_.spektrMin * 2.0f, b.spectrumMax * 2.0f);
  graph_.ComputeGraphMapping(nullptr);
  graph_.ComputeGainAxis(nullptr);
  // Mode 2 shows the start set, 3 the end set and any other value the static set. DrawAt makes the
  // same choice, so the mouse edits the curve that is on screen; keep the two in step.
  const float* in = s.Mode == 2 ? b.inStart : s.Mode == 3 ? b.inEnd : b.inStatic;
  const float* out = s.Mode == 2 ? b.outStart : s.Mode == 3 ? b.outEnd : b.outStatic;
  const float* filter = s.Mode == 2 ? b.filterStart : s.Mode == 3 ? b.filterEnd : b.filterStatic;
  HDC dc = ::GetDC(GetSafeHwnd());
  if (dc == nullptr) return;
  // The paint call stands left of the ||, so it runs every time, while graphPainted_ stays true
  // once a paint has succeeded.
  graphPainted_ = PaintFilterGraph(dc, &graph_, &tools_, GraphCurves{in, out, filter, nullptr},
                                   graph_.layout.workingRect.left, graph_.layout.workingRect.right) ||
                  graphPainted_;
  ::ReleaseDC(GetSafeHwnd(), dc);
  TakeSpectralSettingsSnapshot();
}

void OfflineSpectralDialog::RepaintGraph() { PaintGraph(); }

void OfflineSpectralDialog::DrawAt(int x, int y, bool first) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  const OfflineSpectralSettings& s = OfflineSettings();
  // The mapping comes from PaintGraph, so a click before the first successful mapping changes
  // nothing; the zero test also protects the division below.
  if (!b.allocated || !graph_.mapping.valid || graph_.mapping.gainPixelsPerDb == 0.0f) return;
  float* filter = s.Mode == 2 ? b.filterStart : s.Mode == 3 ? b.filterEnd : b.filterStatic;
  float* out = s.Mode == 2 ? b.outStart : s.Mode == 3 ? b.outEnd : b.outStatic;
  const float* in = s.Mode == 2 ? b.inStart : s.Mode == 3 ? b.inEnd : b.inStatic;
  // Pixels above the 0 dB line are positive levels. With zeroGainY 100, 2 pixels per dB and y 60,
  // this is 20 dB, a gain of 10. The clamp below keeps the gain between 0.000001 and 100.
  const float db = (graph_.mapping.zeroGainY - static_cast<float>(y)) / graph_.mapping.gainPixelsPerDb;
  const float gain = std::pow(10.0f, std::clamp(db, -120.0f, 40.0f) / 20.0f);
  // A fast mouse skips columns, so each move fills from the previous column to this one. The first
  // point of a stroke has no previous column and sets its own bins alone.
  const int from = first || lastX_ < 0 ? x : lastX_;
  const int half = b.viewResolution / 2;
  auto binAt = [&](int px) {
    // Clamped to the lower half of the transform, so the index stays within 0 to half - 1 even
    // where the mapping gives a bin beyond it.
    return std::clamp(static_cast<int>(graph_.BinAtOffset(static_cast<float>(px - graph_.layout.workingRect.left))), 0,
                      half - 1);
  };
  // Sorted, because a stroke may run to the left as well as to the right.
  int b0 = binAt(std::min(from, x)), b1 = binAt(std::max(from, x));
  for (int k = b0; k <= b1; ++k) {
    filter[k] = gain;
    // The output curve follows directly from input and gain, so the graph shows the edit without a
    // new analysis.
    out[k] = in[k] * gain;
  }
  lastX_ = x;
  MarkChanged();
}

// The analysis call has no parameter for the set, so the shared Mode is switched before each of
// the three runs and put back at the end. The static set uses the given length, the start and end
// sets half a second each.
void OfflineSpectralDialog::AnalyseAllSets(float staticSeconds) {
  OfflineSpectralSettings& s = OfflineSettings();
  const int16_t mode = s.Mode;
  OfflineBuffers().lengthMessageArmed = 1;
  s.Mode = 1;
  (void)AnalyseOfflineSpectrum(project_, project_, staticSeconds);
  s.Mode = 2;
  (void)AnalyseOfflineSpectrum(project_, project_, 0.5f);
  s.Mode = 3;
  (void)AnalyseOfflineSpectrum(project_, project_, 0.5f);
  s.Mode = mode;
}

void OfflineSpectralDialog::Preview() {
  (void)StopTest();
  // A preview that still plays ends before the next one starts.
  if (rx::Playback().playing.load() != 0) (void)rx::StopPlayback(0x1);
  if (rx::StopForEffectPreview()) return;
  OfflineTestState().testFlag = 0;
  // A new run is needed when either the dialog's own flag or the settings comparison reports a
  // change; otherwise the last result is played again.
  if (!changedSincePreview_ && !OfflinePreviewOutdated()) {
    // Nothing changed since the last processed preview: play it again.
    ++previewReplays_;
    (void)rx::StartPreviewProjektPlay();
    return;
  }
  // Cleared before the start, so that an edit made from here on counts towards the next preview.
  changedSincePreview_ = false;
  ++previewRuns_;
  (void)rx::StartEffectPreview(project_, kind_, nullptr);
}

void OfflineSpectralDialog::ToggleTest() {
  if (testPlaying_) {
    (void)StopTest();
    return;
  }
  if (project_ == nullptr) return;
  // Two channels if the project's mode is 2 or its first sample is stereo; a project without a
  // sample counts as mono unless its mode says otherwise.
  const int channels = project_->pi_Mode == 2 || (rx::GetProjektSample(project_, 0) != nullptr &&
                                                  rx::GetProjektSample(project_, 0)->si_Channels == 2)
                           ? 2
                           : 1;
  // The test state is set up before playback starts, since playback works with it from its first
  // block.
  BeginOfflineSpectralTest(kind_ == 32 ? 1 : 2, 2, 0);
  rx::PlayProjectDirect(project_, reinterpret_cast<uintptr_t>(GetSafeHwnd()), playKind_, channels, 0);
  testPlaying_ = true;
}

// Returns true at once when no test runs. Otherwise playback is stopped before the test state is
// ended, and the result tells whether the playing flag has dropped to 0.
bool OfflineSpectralDialog::StopTest() {
  if (!testPlaying_) return true;
  (void)rx::StopPlayback(0x1);
  EndOfflineSpectralTest();
  testPlaying_ = false;
  return rx::Playback().playing.load() == 0;
}

bool OfflineSpectralDialog::CloseOk() {
  // The test reads the curves: it stops before anything else.
  if (testPlaying_ && !StopTest()) return false;
  OfflineTestState().testFlag = 0;
  OfflineRunState().engineState = 2;
  // OK keeps the buffers and marks a run as pending, whereas CloseCancel frees them.
  OfflineBuffers().pendingRun = 1;
  EndDialog(IDOK);
  return true;
}

void OfflineSpectralDialog::CloseCancel() {
  if (testPlaying_ && !StopTest()) return;  // buffers the test reads stay until it stopped
  FreeOfflineSpectralBuffers();
  EndDialog(IDCANCEL);
}

// False means the command is not handled here, and WindowProc then passes it on to the base class.
bool OfflineSpectralDialog::OnCommandId(int id) {
  switch (id) {
    case kPreview:
      Preview();
      return true;
    case kPlayStop:
      ToggleTest();
      return true;
    case kPlayOriginal:
      (void)StopTest();
      (void)PlayOriginalRange(project_, reinterpret_cast<uintptr_t>(GetSafeHwnd()));
      return true;
    default:
      return false;
  }
}

LRESULT OfflineSpectralDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign: a mouse position of -1 arrives as 65535 in the unsigned word
  // and would otherwise lie far to the right.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kPresetList && HIWORD(wParam) == CBN_SELCHANGE) {
        const std::string name = SelectedPreset();
        // LoadPresetEntry stands last, so it is not called for an empty or blank entry; controls
        // and graph are refreshed only after a successful load.
        if (!name.empty() && name != " " && LoadPresetEntry(name)) {
          MarkChanged();
          SyncControls();
          RepaintGraph();
        }
        return 0;
      }
      if (HIWORD(wParam) != BN_CLICKED) break;
      if (OnCommandId(id)) return 0;
      break;
    }
    case WM_PAINT: {
      // The base class paints first, as the graph has to lie on top of the dialog's background.
      const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      PaintGraph();
      return r;
    }
    case WM_LBUTTONDOWN:
      if (InGraph(x, y)) {
        drawing_ = true;
        DrawAt(x, y, true);
        RepaintGraph();
      }
      break;
    case WM_MOUSEMOVE:
      // A stroke must have begun inside the graph. The button state is checked too, because a
      // release outside the window may not arrive here as WM_LBUTTONUP.
      if (drawing_ && (wParam & MK_LBUTTON) != 0 && InGraph(x, y)) {
        DrawAt(x, y, false);
        RepaintGraph();
      }
      break;
    case WM_LBUTTONUP:
      if (drawing_) {
        drawing_ = false;
        // Ends the stroke, so that the next one is not joined to this column.
        lastX_ = -1;
        RepaintGraph();
      }
      break;
    default:
      break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

bool ChooseOfflinePresetFile(bool save, const char* filter, const char* initialName, std::string* path) {
  rx::platform::FileDialogRequest r;
  r.save = save;
  r.title = "Name for Effect Set-up file...";
  r.filter = filter;
  r.initialFolder = OfflinePresetFolder();
  r.initialName = initialName;
  // A cancelled dialog or an empty result leaves *path as it was.
  if (!rx::platform::GetUserBridge().FileDialog(r) || r.paths.empty()) return false;
  *path = r.paths.front();
  return true;
}
