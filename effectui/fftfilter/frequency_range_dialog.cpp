/*
 * Turns window messages into work on the settings, buffers, graph and test state that the Offline
 * accessors share. Mouse messages build a stroke, which ApplyStroke writes into the curves and
 * repaints; clicks go to the virtual OnCommandId. Strokes and loaded presets mark the dialog as
 * changed, and Preview reads that mark to choose between rendering and replaying. A test may
 * borrow the marked range of another wave project, so closing and destruction stop the test first
 * and only then give up what it uses.
 */
#include "effectui/fftfilter/frequency_range_dialog.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_run.h"
#include "engine/import/sampledata.h"
#include "effectui/fftfilter/play_original.h"
#include "engine/core/failure.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "guikit/framework/dialog_items.h"
#include "guikit/framework/main_window_message.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

OfflineSpectralDialog::OfflineSpectralDialog(UINT templateId, rx::ProjektInfo* project, int32_t kind,
                                             int32_t playKind)
    : rx::CBeautyDialog(templateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      kind_(kind),
      playKind_(playKind) {}

OfflineSpectralDialog::~OfflineSpectralDialog() {
  (void)StopTest();
  // Unconditional, because StopTest keeps the borrowed range while playback still runs. After a
  // normal stop this does nothing, since the pointer is already null.
  ReleaseTestMaterial();
  FreeOfflineGraphObjects();
}

void TickSpectrumViewChoices(HWND dialog, const SpectrumViewChoiceIds& ids, const OfflineSpectralSettings& s) {
  const struct {
    int id;
    bool on;
  } rows[] = {{ids.lines, s.Drawmode == 1},        {ids.bars, s.Drawmode == 2},
              {ids.freqLin, s.Freq_lin_vs_log == 1}, {ids.freqLog, s.Freq_lin_vs_log == 2},
              {ids.dbLin, s.dB_lin_vs_log == 1},     {ids.dbLog, s.dB_lin_vs_log == 2}};
  // Each choice is set or cleared explicitly, because BM_SETCHECK does not clear the other radio
  // buttons of a group. A setting that is neither 1 nor 2 leaves both buttons of its pair
  // unticked.
  for (const auto& r : rows)
    if (HWND w = GetDlgItem(dialog, r.id)) SendMessage(w, BM_SETCHECK, r.on ? BST_CHECKED : 0, 0);
}

void OfflineSpectralDialog::Check(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : 0);
}

void OfflineSpectralDialog::SetText(int id, const std::string& text) const {
  // On an edit control this makes Windows send EN_CHANGE, just as typing does.
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text.c_str());
}

void OfflineSpectralDialog::FillPresetList() {
  CWnd* list = GetDlgItem(kPresetList);
  if (list == nullptr) return;
  list->SendMessage(CB_RESETCONTENT);
  for (const std::string& name : OfflinePresetList(PresetWildcard()))
    list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // Selecting by message sends no CBN_SELCHANGE, so filling the list does not load a preset.
  list->SendMessage(CB_SETCURSEL, 0);
}

std::string OfflineSpectralDialog::SelectedPreset() const {
  CWnd* list = GetDlgItem(kPresetList);
  if (list == nullptr) return {};
  const LRESULT at = list->SendMessage(CB_GETCURSEL);
  // This also catches CB_ERR (-1), which the list returns when nothing is selected.
  if (at <= 0) return {};  // entry 0 is never a preset
  char text[260] = {};
  list->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

void OfflineSpectralDialog::PaintGraph() {
  CWnd* area = GetDlgItem(kGraphArea);
  // Without allocated buffers there are no curves to draw, so a WM_PAINT that comes too early
  // leaves the graph alone.
  if (area == nullptr || !OfflineBuffers().allocated) return;
  OfflineFilterGraphState& st = OfflineGraph();
  if (st.filterTools.handles[GraphTools::kPlotBrush] == nullptr) {
    // The first paint: the frame only gives the place (the graph paints
    // over it, with its label margins inside the frame), the margins in
    // the dialog's face (the system's when the skin sets none).
    const COLORREF own = GetBackgroundColor();
    // Runs once per set of graph tools, since the plot brush tested above is null only until they
    // exist. A colour with a non-zero top byte is not a plain RGB value: 0x00C0C0C0 is used as it
    // is, while 0xFF000000 falls back to the system's face colour.
    InitOfflineGraph(GetSafeHwnd(),
                     (own & 0xFF000000u) != 0 ? static_cast<COLORREF>(::GetSysColor(COLOR_BTNFACE)) : own);
  }
  if (area->IsWindowVisible()) area->ShowWindow(SW_HIDE);
  st.graph.mapping.sampleRate = project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
  const GraphRect& r = st.graph.layout.workingRect;
  const OfflineFilterGraphState::Stroke& k = st.stroke;
  // A stroke step repaints the columns it touched, else the whole graph.
  const bool strip = k.mouseDown && k.strokeFrom != k.strokeTo;
  // A stroke can run either way, so the ends are sorted and widened by one column: from 120 to 100
  // repaints 99 to 121.
  const int x0 = strip ? std::min(k.strokeFrom, k.strokeTo) - 1 : r.left;
  const int x1 = strip ? std::max(k.strokeFrom, k.strokeTo) + 1 : r.right;
  graphPainted_ =
      PaintOfflineGraph(x0, x1, GetSafeHwnd(), OfflineBuffers().viewResolution, 5000.0f, 1) || graphPainted_;
}

void OfflineSpectralDialog::RepaintGraph() { PaintGraph(); }

// Writes the drawn columns into the curves, then paints, then clears the drawing. The clearing has
// to come last, because PaintGraph still reads the stroke's ends to find the strip it repaints.
void OfflineSpectralDialog::ApplyStroke(bool all) {
  OfflineFilterGraphState& st = OfflineGraph();
  ApplyOfflineDrawing();
  if (st.stroke.changed) MarkChanged();
  st.stroke.changed = false;
  if (all) {
    // With mouseDown off, PaintGraph takes the full width instead of the strip. The saved stroke
    // is put back afterwards, so the paint leaves no trace in it.
    const OfflineFilterGraphState::Stroke keep = st.stroke;
    st.stroke.mouseDown = false;
    PaintGraph();
    st.stroke = keep;
  } else {
    PaintGraph();
  }
  ClearOfflineDrawing();
}

// The analysis takes its target set from the shared Mode setting, so Mode steps through 1, 2 and 3
// and is then restored to the user's choice. `staticSeconds` applies to the first set only; the
// other two use half a second.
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
  // A true result ends the press here, before the change mark is cleared, so the next press still
  // renders if something had changed.
  if (rx::StopForEffectPreview()) return;
  OfflineTestState().testFlag = 0;
  // Both tests must agree before a replay: the dialog's own mark and the check for an outdated
  // preview. The mark starts out true, so the first press always renders.
  if (!changedSincePreview_ && !OfflinePreviewOutdated()) {
    // Nothing changed since the last processed preview: play it again.
    ++previewReplays_;
    (void)rx::StartPreviewProjektPlay();
    return;
  }
  // Cleared before the rendering starts, so a change marked from here on counts towards the next
  // press.
  changedSincePreview_ = false;
  ++previewRuns_;
  (void)rx::StartEffectPreview(project_, kind_, nullptr);
}

void OfflineSpectralDialog::ToggleTest(int32_t inputChoice, int32_t testChannel, int channelsWanted) {
  if (project_ == nullptr) return;
  // The test is set up only when this press may start one; while a test plays, the same call
  // merely stops it. Kind 32 selects run type 1, any other kind 2.
  if (!testPlaying_) BeginOfflineSpectralTest(kind_ == 32 ? 1 : 2, inputChoice, testChannel);
  StartOfflineTestPlay(playKind_, channelsWanted);
}

void OfflineSpectralDialog::StartOfflineTestPlay(int playKind, int channelsWanted) {
  if (project_ == nullptr) return;
  if (testPlaying_) {
    (void)StopTest();
  } else if (rx::Playback().playing.load() != 0) {
    // A second press while a preview plays stops it; no test starts.
    (void)rx::StopPlayback(0x1);
    // ToggleTest has already set up a test by this point, so it is taken back when the press only
    // stops other playback.
    EndOfflineSpectralTest();
  } else {
    // The test plays the material the analysis measures: an arrangement's
    // or a wave view's own records hold no audio.
    OfflineMaterial m;
    if (!FindOfflineMaterial(project_, project_, &m)) {
      if (project_->pi_Kind == rx::kProjektVirtual) {
        EndOfflineSpectralTest();
        (void)rx::ShowMessageText("There is no audio to test in the marked range!", rx::mb::kIconWarning);
        return;
      }
      // With no separate material found, a project that is not virtual plays itself, and its range
      // needs no saving.
      m.wave = project_;
    }
    rx::ProjektInfo* wave = m.wave;
    if (wave != project_) {
      // Playback follows the project's marked range, so the material's own range is saved before
      // the analysed one replaces it. A start of 1000 and a length of 500 give 1000 to 1500.
      // ReleaseTestMaterial undoes this.
      keptRange_ = wave->pi_RangeInfo;
      wave->pi_RangeInfo.ri_Left = m.start;
      wave->pi_RangeInfo.ri_Right = m.start + m.length;
      testMaterial_ = wave;
    }
    const rx::SampleInfo* first = rx::GetProjektSample(wave, 0);
    // Stereo is recognised by the project's mode or by a two-channel first sample. This count
    // applies only when the caller passes zero or less: the default of -1 plays a stereo wave with
    // 2 channels, while 1 forces a single one.
    const int own = wave->pi_Mode == 2 || (first != nullptr && first->si_Channels == 2) ? 2 : 1;
    const int channels = channelsWanted > 0 ? channelsWanted : own;
    rx::PlayProjectDirect(wave, reinterpret_cast<uintptr_t>(GetSafeHwnd()), playKind, channels, 0);
    testPlaying_ = true;
  }
  constexpr int kAnalyseAll = 362;
  // Reached after a stop as well as a start; testPlaying_ already holds the new state here.
  if (OfflineSettings().Morph_Mode == 1)
    if (CWnd* all = GetDlgItem(kAnalyseAll); all != nullptr && all->SendMessage(BM_GETCHECK) != BST_CHECKED)
      all->EnableWindow(testPlaying_ ? FALSE : TRUE);
}

// Playback is stopped before the test state is ended, because the playing test still uses that
// state. The result is read from the playback itself, and the borrowed range goes back only when
// it reports that nothing plays.
bool OfflineSpectralDialog::StopTest() {
  if (!testPlaying_) return true;
  (void)rx::StopPlayback(0x1);
  EndOfflineSpectralTest();
  testPlaying_ = false;
  const bool stopped = rx::Playback().playing.load() == 0;
  if (stopped) ReleaseTestMaterial();
  return stopped;
}

void OfflineSpectralDialog::ReleaseTestMaterial() {
  // The material's own marked range comes back once nothing reads it.
  if (testMaterial_ != nullptr) testMaterial_->pi_RangeInfo = keptRange_;
  // Forgetting the pointer makes a second call harmless: the saved range cannot overwrite one that
  // was set later.
  testMaterial_ = nullptr;
}

bool OfflineSpectralDialog::CloseOk() {
  // The test reads the curves: it stops before anything else.
  if (testPlaying_ && !StopTest()) return false;
  OfflineTestState().testFlag = 0;
  OfflineRunState().engineState = 2;
  // OK leaves the buffers allocated and marks a run as pending, whereas Cancel frees them.
  OfflineBuffers().pendingRun = 1;
  EndDialog(IDOK);
  return true;
}

void OfflineSpectralDialog::CloseCancel() {
  if (testPlaying_ && !StopTest()) return;  // buffers the test reads stay until it stopped
  // Must follow the stop above and precede the end of the dialog; a test that is still running
  // would read freed memory.
  FreeOfflineSpectralBuffers();
  EndDialog(IDCANCEL);
}

bool OfflineSpectralDialog::OnCommandId(int id) {
  switch (id) {
    case kPreview:
      Preview();
      return true;
    case kPlayStop:
      // The defaults apply: both channels are processed and the channel count is taken from the
      // project.
      ToggleTest();
      return true;
    case kPlayOriginal:
      (void)StopTest();
      (void)PlayOriginalRange(project_, reinterpret_cast<uintptr_t>(GetSafeHwnd()));
      return true;
    case kDestructOptions:
      (void)rx::ShowDestructEffectOptions();
      return true;
    case kHelp:
      // The main window opens the help.
      (void)rx::SendMainWindowMessage(WM_COMMAND, kHelp, 0);
      return true;
    default:
      // False lets WindowProc pass the command on to the base class. A derived dialog can handle
      // its own ids and leave the rest to this method.
      return false;
  }
}

LRESULT OfflineSpectralDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The signed casts matter while the mouse is captured: left of or above the window the
  // coordinates are negative, and unsigned they would become values near 65535.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kPresetList && HIWORD(wParam) == CBN_SELCHANGE) {
        const std::string name = SelectedPreset();
        // The change mark, the controls and the graph are touched only after a successful load, so
        // a failed one leaves the last preview replayable.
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
      const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      // The graph is drawn after the base class has painted, otherwise the dialog's background
      // would cover it.
      PaintGraph();
      return r;
    }
    case WM_LBUTTONDOWN: {
      OfflineFilterGraphState::Stroke& k = OfflineGraph().stroke;
      OfflineGraphMouseDown(GetSafeHwnd(), x, y);
      // A press outside the plot leaves this flag unset and goes on to the base class as an
      // ordinary click.
      if (k.changed) {
        // The press inside the plot starts a stroke; its first point is
        // written at once.
        k.mouseDown = true;
        k.strokeContinues = false;
        // Capture keeps the moves and the release coming to this window when the pointer leaves it
        // in mid-stroke.
        SetCapture();
        OfflineGraphMouseMove(GetSafeHwnd(), x, y);
        ApplyStroke(false);
      }
      break;
    }
    case WM_MOUSEMOVE:
      // Both conditions are needed: a stroke that began in the plot and a button that is still
      // held. Moves without a stroke draw nothing.
      if (OfflineGraph().stroke.mouseDown && (wParam & MK_LBUTTON) != 0) {
        OfflineGraphMouseMove(GetSafeHwnd(), x, y);
        ApplyStroke(false);
      }
      break;
    case WM_LBUTTONUP:
      if (OfflineGraph().stroke.mouseDown) {
        OfflineGraphMouseUp(GetSafeHwnd(), x, y);
        OfflineFilterGraphState::Stroke& k = OfflineGraph().stroke;
        k.mouseDown = false;
        k.strokeContinues = false;
        // The release repaints the whole graph, while the moves before it repainted only their
        // strips.
        ApplyStroke(true);
      }
      break;
    default:
      break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void EnableNotesAxisOption(HWND dialog, BOOL enable) {
  constexpr int kNoteLabels = 325;
  HWND notes = dialog != nullptr ? GetDlgItem(dialog, kNoteLabels) : nullptr;
  if (notes != nullptr && SendMessage(notes, BM_GETCHECK, 0, 0) != BST_CHECKED) EnableWindow(notes, enable);
}

void ShowDestructOptionsButton(HWND dialog, bool shown) {
  HWND button = dialog != nullptr ? GetDlgItem(dialog, OfflineSpectralDialog::kDestructOptions) : nullptr;
  if (button == nullptr) return;
  rx::ShowDlgItem(dialog, OfflineSpectralDialog::kDestructOptions, shown ? TRUE : FALSE);
  EnableWindow(button, rx::HasDestructEffectOptions() ? TRUE : FALSE);
}

bool ChooseOfflinePresetFile(bool save, const char* filter, const char* initialName, std::string* path) {
  rx::platform::FileDialogRequest r;
  r.save = save;
  r.title = "Name for Effect Set-up file...";
  r.filter = filter;
  r.initialFolder = OfflinePresetFolder();
  r.initialName = initialName;
  // On cancel or an empty answer *path keeps its old value. Only the first chosen path is used.
  if (!rx::platform::GetUserBridge().FileDialog(r) || r.paths.empty()) return false;
  *path = r.paths.front();
  return true;
}
