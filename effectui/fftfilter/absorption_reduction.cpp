/*
 * Builds and runs the modal Dehisser dialog, which edits one shared set of spectral settings and
 * filter curves. The state sits outside the dialog object, in what OfflineSettings(),
 * OfflineBuffers() and OfflineZoom() return, so it outlives one opening; the corner and slope of
 * the roll-off sit in the project. WindowProc and OnCommandId turn user input into changes of that
 * state, then recompute the curves that depend on it, refresh the controls through SyncControls
 * and repaint. A new resolution or a loaded .deh preset also needs Reanalyse before the graph is
 * drawn again. RunOfflineDehisserDialog is the entry point and takes over the copy and crossfade
 * choices after OK.
 */
#include "effectui/fftfilter/absorption_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <cstdio>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/hiss_attenuation.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/graphs/offline_graph.h"
#include "effectui/fftfilter/graph_scale_level.h"
#include "engine/core/failure.h"
#include "engine/edit/fx_options.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/storage/progress.h"
#include "effects/framework/fill_context.h"
#include "effectui/fftfilter/dialog_rows.h"
#include "guikit/controls/inverted_scroll.h"
#include "guikit/framework/dialog_items.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "effectui/services/effect_dialog_caption.h"

namespace {

// Lays out the dialog in code instead of a resource. The ids matter more than the positions:
// OnInitDialog, SyncControls and OnCommandId find the controls by them.
rx::ui::dlg::DialogTemplate DehisserTemplate() {
  // Controls the dialog serves while they stay hidden.
  TemplateBuilder b("Dehisser", 470, 300);
  b.Label("Prese&ts", 6, 8, 30);
  b.Add("ComboBox", OfflineSpectralDialog::kPresetList, "", 38, 6, 168, 120, CBS_DROPDOWNLIST | WS_TABSTOP);
  b.Pushes(210, 4, {{CDSP9_GL::kSave, "&Save", 40}, {CDSP9_GL::kLoad, "&Load", 40},
      {CDSP9_GL::kDelete, "Delete", 40}}, 4);
  b.Frame("Graph", 6, 24, 340, 170, CDSP9_GL::kGraphFrame);
  b.Frame("Filter Graph (dB/ Hz)", 30, 44, 308, 140, OfflineSpectralDialog::kGraphArea);
  b.Label("Drawmode", 352, 18, 60, 8);
  b.Radios(352, 28, {{CDSP9_GL::kLines, "Lines", 50}, {CDSP9_GL::kBars, "Bars", 50}});
  b.Radios(352, 40, {{CDSP9_GL::kFreqLin, "Freq lin", 50}, {CDSP9_GL::kFreqLog, "log", 50}});
  b.Radios(352, 52, {{CDSP9_GL::kDbLin, "dB lin", 50}, {CDSP9_GL::kDbLog, "dB", 50}});
  b.Label("Absorption", 352, 68, 60);
  b.Add(kTrackbarClass, CDSP9_GL::kAbsorption, "korrektur", 352, 78, 80, 14, WS_TABSTOP);
  b.Add("Edit", CDSP9_GL::kAbsorptionEdit, "", 434, 78, 28, 12, ES_NUMBER | WS_TABSTOP);
  b.Label("1-100", 434, 90, 28, 8);
  b.Label("Reduction", 352, 96, 60);
  // The figure is entered as a positive number from 0 to 30; the minus sign is only in the label
  // next to the edit.
  b.Add(kTrackbarClass, CDSP9_GL::kMix, "daempfung", 352, 106, 80, 14, WS_TABSTOP);
  b.Add("Edit", CDSP9_GL::kMixEdit, "", 434, 106, 28, 12, ES_NUMBER | WS_TABSTOP);
  b.Label("-dB", 434, 118, 28, 8);
  b.Label("Overlap", 352, 124, 60);
  b.Radios(352, 134, {{CDSP9_GL::kSmooth, "S&mooth", 40}, {CDSP9_GL::kNormal, "Normal", 36},
      {CDSP9_GL::kHigh, "High", 32}});
  b.Label("Resolution", 352, 148, 60);
  // The captions Normal and High appear in two groups. Here they sit on kMedium and kFine, while
  // kNormal and kHigh belong to the overlap group above.
  b.Radios(352, 158, {{CDSP9_GL::kLow, "Low", 36}, {CDSP9_GL::kMedium, "&Normal", 40}, {CDSP9_GL::kFine, "High", 32}});
  b.Check(CDSP9_GL::kBypass, "&Bypass", 352, 174, 50);
  b.Check(CDSP9_GL::kInverse, "&Invers Dehissing", 352, 186, 100);
  b.Check(CDSP9_GL::kSmoothOption, "Smooth if possible", 352, 198, 100);
  b.Check(OfflineSpectralDialog::kMakeCopy, "Create Cop&y", 6, 204, 80);
  b.Label("Filter", 210, 204, 30);
  b.Add("ComboBox", CDSP9_GL::kFilterList, "", 240, 202, 106, 120, CBS_DROPDOWNLIST | WS_TABSTOP);
  b.Push(CDSP9_GL::kLoadFilter, "Load &Filter", 240, 220, 52);
  b.Push(CDSP9_GL::kDeleteFilter, "Delete Filter", 294, 220, 52);
  b.Push(CDSP9_GL::kSaveFilterButton, "Sa&ve Filter", 352, 220, 52);
  b.Push(CDSP9_GL::kRollOff, "&Roll-off", 6, 244, 50);
  b.Label("Fc", 62, 247, 12);
  b.Add("Edit", CDSP9_GL::kCornerEdit, "", 76, 245, 34, 12, ES_NUMBER | WS_TABSTOP);
  b.Label("Hz  Slope", 114, 247, 40);
  // No ES_NUMBER here, unlike the corner edit: the slope is negative and that style would refuse
  // the minus sign. The level figure edit below leaves it out for the same reason, as it goes down
  // to -40.
  b.Add("Edit", CDSP9_GL::kSlopeEdit, "", 156, 245, 30, 12, WS_TABSTOP);
  b.Label("dB/oct", 190, 247, 30);
  b.Pushes(6, 222, {{OfflineSpectralDialog::kPlayStop, "&Play / Stop", 60},
      {OfflineSpectralDialog::kPreview, "Pre&view", 60},
      {OfflineSpectralDialog::kPlayOriginal, "Play Ori&g.", 60}}, 4);
  b.Push(CDSP9_GL::kDestructOptions, "Op&tions...", 6, 278, 60);
  // What is added up to Hidden(false) exists as real windows without being shown, so GetDlgItem
  // still finds it, the scroll bars can be subclassed and SyncControls can set it.
  b.Hidden(true);
  b.Check(CDSP9_GL::kCrossfade, "Crossfade", 70, 280, 60);
  b.Add("ScrollBar", CDSP9_GL::kXScroll, "", 30, 186, 308, 8, SBS_HORZ);
  b.Add("ScrollBar", CDSP9_GL::kYZoom, "", 20, 44, 8, 140, SBS_VERT);
  b.Add("ScrollBar", CDSP9_GL::kYFilterZoom, "", 338, 44, 8, 140, SBS_VERT);
  b.Add("ScrollBar", CDSP9_GL::kAbsorptionBar, "", 352, 78, 8, 40, SBS_VERT);
  b.Add("ScrollBar", CDSP9_GL::kMixBar, "", 352, 106, 8, 40, SBS_VERT);
  b.Add("ScrollBar", CDSP9_GL::kLevelBar, "", 410, 220, 8, 40, SBS_VERT);
  b.Add("Edit", CDSP9_GL::kLevelFigureEdit, "", 420, 244, 30, 12, WS_TABSTOP);
  b.Radios(352, 260, {{CDSP9_GL::kKHzLabels, "kHz", 40}, {CDSP9_GL::kNoteLabels, "Notes", 40}});
  b.Check(CDSP9_GL::kBypassFilter, "Byp. Filter", 404, 174, 50);
  b.Radios(230, 260, {{CDSP9_GL::kRangeFull, "Full", 30}, {CDSP9_GL::kRangeBass, "Bass", 30},
      {CDSP9_GL::kRangeWithoutBass, "Without Bass", 50}});
  b.Pushes(230, 272, {{CDSP9_GL::kZoomIn, "In", 24}, {CDSP9_GL::kZoomOut, "Out", 24}, {CDSP9_GL::kZoomMax, "Max", 24},
      {CDSP9_GL::kZoomAll, "All", 24}}, 2, 12);
  b.Pushes(230, 286, {{CDSP9_GL::kResetFilter, "Reset", 30}, {CDSP9_GL::kTestLeft, "&Links", 30},
      {CDSP9_GL::kTestMono, "Test &Mono", 30}, {CDSP9_GL::kTestRight, "&Rechts", 30}}, 2, 12);
  b.Push(1009, " Settings...", 230, 300, 50, 12);
  b.Push(3800, "Analyse", 282, 300, 40, 12);
  b.Label("Zoom", 230, 262, 24, 8);
  b.Label("Absorption:", 352, 68, 60, 8);
  b.Hidden(false);
  b.Push(IDOK, "&OK", 330, 278, 60, 14, BS_DEFPUSHBUTTON);
  b.Push(IDCANCEL, "&Cancel", 398, 278, 60);
  b.Push(OfflineSpectralDialog::kHelp, "&Help", 262, 242, 60);
  return b.Take();
}

bool ChooseDehFile(bool save, std::string* path) {
  return ChooseOfflinePresetFile(save, "(*.deh)|*.deh|(*.*)|*.*||", "Setup.deh", path);
}

bool ChooseDhfFile(bool save, std::string* path) {
  return ChooseOfflinePresetFile(save, "(*.dhf)|*.dhf|(*.*)|*.*||", "Setup.dhf", path);
}

// Only the part after the last slash is searched, so a dot in a folder name does not count:
// "/a.b/name" gets the extension, "/a/name.x" stays as it is. Without a slash find_last_of gives
// npos, and npos + 1 wraps to 0, which searches the whole string.
void AddExtensionIfNone(std::string* path, const char* ext) {
  if (path->find('.', path->find_last_of('/') + 1) == std::string::npos) *path += ext;
}

}  // namespace

// A stored 0 means not set and gives 1000, as does a null project. Other values are limited on
// reading too, so a field that was not filled by this dialog's edit still gives 20 to 2000: 5
// becomes 20.
int32_t RollOffCorner(const rx::ProjektInfo* p) {
  return p != nullptr && p->pi_RollOffCorner != 0 ? std::clamp(p->pi_RollOffCorner, 20, 2000) : 1000;
}

// As with the corner, 0 stands for not set and gives -12. The result is always negative: a stored
// 6 becomes -1 and -300 becomes -200.
int32_t RollOffSlope(const rx::ProjektInfo* p) {
  return p != nullptr && p->pi_RollOffSlope != 0 ? std::clamp(p->pi_RollOffSlope, -200, -1) : -12;
}

// Returns a reference to a local static, so the caller can both test and set it. It starts false
// in each program run and stays true after the first opening.
bool& DehisserOpenedBefore() {
  static bool opened = false;
  return opened;
}

CDSP9_GL::CDSP9_GL(rx::ProjektInfo* project, int captionContext)
    : OfflineSpectralDialog(kTemplateId, project, 35, 34), captionContext_(captionContext) {
  InitModalIndirect(DehisserTemplate(), nullptr);
}

INT_PTR CDSP9_GL::DoModal() { return rx::CBeautyDialog::DoModal(); }

// The order is fixed: the buffers must exist at the current resolution, the view must use that
// size, and the threshold curve comes after the analysis. When the allocation fails, view size and
// curves stay as they were. Callers set Resolution first and repaint themselves.
void CDSP9_GL::Reanalyse() {
  if (!AllocOfflineSpectralBuffers()) return;
  // The graph and the curve steps work on the size just analysed: a view
  // left at the old size mapped the wrong bins and left the upper half of
  // a larger curve out of the roll-off.
  OfflineBuffers().viewResolution = OfflineSettings().Resolution;
  AnalyseAllSets(OfflineSettings().Anal_Frames);
  UpdateDehissThresholdCurve();
}

// Settings are restored and checked first, then the graph and the control ranges are set up, then
// the first analysis runs, and only then do the controls take their values.
BOOL CDSP9_GL::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  rx::SetEffectDialogCaption(GetSafeHwnd(), captionContext_, -1, nullptr);
  {
    // At least 270 pixels high whatever the template gives: the top stays.
    RECT w{};
    GetWindowRect(&w);
    if (w.bottom - w.top < 270) SetWindowPos(nullptr, 0, 0, w.right - w.left, 270, SWP_NOMOVE | SWP_NOZORDER);
  }
  rx::ProcessRunFlag.store(1);
  OfflineSpectralBuffers& b = OfflineBuffers();
  OfflineSpectralSettings& s = OfflineSettings();
  // The restore comes before the defaults. On the first opening of a run the block below
  // overwrites the fields it lists, and fields it does not list keep the restored value; on later
  // openings all restored values stand until the checks after it.
  RestoreSpectralBlock(DehisserSavedBlock(), &b, &s);
  if (!DehisserOpenedBefore()) {
    // The first opening of a program run: 2048 points, absorption 10,
    // 15 dB reduction, precision 8, linear frequency axis, dB, lines, the
    // spectrum, result and threshold shown over the whole range.
    s.Resolution = 2048;
    s.Analyse_Precision = 1;
    s.absorption = 10.0f;
    s.mix = 15.0f;
    s.Filter_Precision = 8;
    s.Freq_lin_vs_log = 1;
    s.dB_lin_vs_log = 2;
    s.Drawmode = 1;
    s.Scrollx = 1.0f;
    s.Scrolly = 500.0f;
    s.Zoomy_Filter = 500.0f;
    s.Zoomx = 0;
    s.Zoomy = 500;
    s.Notes_vs_kHz = 1;
    s.Threshold = -120;
    s.Edit_Mode = 2;
    s.Max_Range = 30;
    s.Min_Range = -114;
    s.Channels = 3;
    s.Gitter = 2;
    s.Number_Figures = 3;
    s.Analyse_Accuracy = 2;
    s.Anal_Frames = 1;
    s.Morph_Mode = 2;
    b.allocatedSize = 0;
    b.drawnSize = 2048;
    b.resolutionIndex = 3;
    // These positions last only until SyncControls further down, which derives them again from the
    // settings: Scrollx 1 gives (1000 - 1) * 10 = 9990, and both zooms of 500 give 500.
    xScrollPos_ = 10000;
    yZoomPos_ = yFilterZoomPos_ = 500;
    OfflineZoom() = OfflineZoomState{};
    DehisserOpenedBefore() = true;
  }
  // A restored block may carry another size. Only these three have a radio button, so with any
  // other value SyncControls would leave the whole resolution group unticked.
  if (s.Resolution != 1024 && s.Resolution != 2048 && s.Resolution != 4096) s.Resolution = 2048;
  // These fields start afresh at every opening, also when the restored block held something else:
  // inverse and smoothing are choices for one session of the dialog.
  s.Mode = 1;
  s.inverse = 0;
  s.smoothIfPossible = 0;
  b.paneOpen = 0;
  b.spectrumMax = 0.0f;
  // Without a project, or with a rate of 0 or less, the graph works with 44100 Hz.
  OfflineRecordedRate() = project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
  // The frame's face would cover the graph, which paints into the dialog
  // itself: the graph and its labels take the frame's place.
  for (int id : {static_cast<int>(kGraphFrame), static_cast<int>(kGraphArea)})
    if (CWnd* frame = GetDlgItem(id)) frame->ShowWindow(SW_HIDE);
  // The label strips in the dialog's face (the system's when the skin sets
  // none).
  const COLORREF face = GetBackgroundColor();
  InitDehissGraph(GetSafeHwnd(), project_, s.Resolution,
                  (face & 0xFF000000u) != 0 ? static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE)) : face);
  if (CWnd* a = GetDlgItem(kAbsorption)) {
    // The ranges must be set before SyncControls sends TBM_SETPOS, because a trackbar holds a
    // position inside its current range. They match the limits in OnAbsorptionEdit (1 to 100) and
    // OnMixEdit (0 to 30).
    a->SendMessage(TBM_SETRANGEMIN, FALSE, 1);
    a->SendMessage(TBM_SETRANGEMAX, FALSE, 100);
  }
  if (CWnd* m = GetDlgItem(kMix)) {
    m->SendMessage(TBM_SETRANGEMIN, FALSE, 0);
    m->SendMessage(TBM_SETRANGEMAX, FALSE, 30);
  }
  // The index into bars_ is the place of the id in this table. Bar() repeats the same table, so
  // both must keep the same order, or an id would lead to another bar's object.
  for (int k = 0; k < 6; ++k) {
    static constexpr int kBars[6] = {kXScroll, kYZoom, kYFilterZoom, kAbsorptionBar, kMixBar, kLevelBar};
    if (GetDlgItem(kBars[k]) != nullptr) bars_[k].SubclassDlgItem(kBars[k], this);
  }
  rx::ShowDlgItem(GetSafeHwnd(), kCrossfade, FALSE);
  ShowDestructOptionsButton(GetSafeHwnd(), captionContext_ == 1);
  // An arrangement whose objects work on copies keeps its own copy.
  if (project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & 0x4000000u) != 0)
    rx::ShowDlgItem(GetSafeHwnd(), kMakeCopy, FALSE);
  Reanalyse();
  FillDehPresetList();
  (void)filterList_.Attach(this, kFilterList);
  SyncNotesAxis();
  SyncControls();
  // The ticks start from the program-wide option bits. The members carry the choice back to
  // RunOfflineDehisserDialog and change again only on a successful OK.
  undoOption_ = (rx::EffectUndoOptionBits() & rx::kFxOptionDehisser) != 0;
  crossfadeOption_ = (rx::EffectCrossfadeOptionBits() & rx::kFxOptionDehisser) != 0;
  Check(kMakeCopy, undoOption_);
  Check(kCrossfade, crossfadeOption_);
  return r;
}

void CDSP9_GL::SyncControls() {
  const OfflineSpectralSettings& s = OfflineSettings();
  // The edits' texts follow the settings; their change notices are not
  // the user's typing.
  syncing_ = true;
  TickSpectrumViewChoices(GetSafeHwnd(), {kLines, kBars, kFreqLin, kFreqLog, kDbLin, kDbLog}, s);
  // The precision values are codes without an order: Smooth, Normal and High stand for 7, 8 and 3.
  // Compare them for equality, not by size.
  Check(kSmooth, s.Filter_Precision == 7);
  Check(kNormal, s.Filter_Precision == 8);
  Check(kHigh, s.Filter_Precision == 3);
  Check(kLow, s.Resolution == 1024);
  Check(kMedium, s.Resolution == 2048);
  Check(kFine, s.Resolution == 4096);
  Check(kBypass, s.bypassDehiss != 0);
  Check(kInverse, s.inverse != 0);
  Check(kSmoothOption, s.smoothIfPossible != 0);
  Check(kBypassFilter, s.bypassFilter != 0);
  // A range of 0 ticks none of the three. OnZoom and the frequency scroll bar set it when the user
  // leaves a preset.
  Check(kRangeFull, s.range == 1);
  Check(kRangeBass, s.range == 2);
  Check(kRangeWithoutBass, s.range == 3);
  Check(kKHzLabels, s.Notes_vs_kHz == 1);
  Check(kNoteLabels, s.Notes_vs_kHz == 2);
  SyncScrollBars();
  SetText(kLevelFigureEdit, std::to_string(static_cast<int>(s.levelFigure)));
  if (CWnd* a = GetDlgItem(kAbsorption)) a->SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(s.absorption));
  if (CWnd* m = GetDlgItem(kMix)) m->SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(s.mix));
  SetText(kAbsorptionEdit, std::to_string(static_cast<int>(s.absorption)));
  SetText(kMixEdit, std::to_string(static_cast<int>(s.mix)));
  SetText(kCornerEdit, std::to_string(RollOffCorner(project_)));
  SetText(kSlopeEdit, std::to_string(RollOffSlope(project_)));
  syncing_ = false;
}

// Keeps the axis labels possible for the frequency axis. A linear axis forces kHz but leaves
// notesChosen alone, so a user who chose notes, went to linear and came back to logarithmic gets
// Notes_vs_kHz 2, then 1, then 2 again. With notesChosen not 1 the logarithmic axis only enables
// the option and keeps the labels as they are.
void CDSP9_GL::SyncNotesAxis() {
  OfflineSpectralSettings& s = OfflineSettings();
  if (s.Freq_lin_vs_log == 1) {
    Check(kNoteLabels, false);
    Check(kKHzLabels, true);
    EnableNotesAxisOption(GetSafeHwnd(), FALSE);
    s.Notes_vs_kHz = 1;
  } else if (s.Freq_lin_vs_log == 2) {
    EnableNotesAxisOption(GetSafeHwnd(), TRUE);
    if (OfflineBuffers().notesChosen == 1) {
      Check(kNoteLabels, true);
      Check(kKHzLabels, false);
      s.Notes_vs_kHz = 2;
    }
  }
}

void CDSP9_GL::PaintGraph() {
  const GraphRect& r = OfflineGraph().graph.layout.workingRect;
  // The call must stand left of the || operator: the other way round, a graphPainted_ that is
  // already true would skip the drawing. Once true, the flag stays true here even when a later
  // draw returns false.
  graphPainted_ =
      DrawDehissGraph(r.left, r.right, GetSafeHwnd(), OfflineSettings().Resolution, 5000.0f, 1) || graphPainted_;
}

// On success the control is subclassed and already filled. A null dialog, a missing control or a
// failed subclassing gives false, and the list then does not refresh itself.
bool DhfPresetList::Attach(CWnd* dialog, int id) {
  if (dialog == nullptr || dialog->GetDlgItem(id) == nullptr || !SubclassDlgItem(id, dialog)) return false;
  Refresh();
  return true;
}

// Rebuilds the list from the preset files and keeps the selection by name, because an index may
// point to another preset once files have come or gone. If the name has gone, or nothing was
// selected, entry 0 is chosen. CB_SETCURSEL sends no CBN_SELCHANGE, so a refresh does not load a
// preset.
void DhfPresetList::Refresh() {
  char kept[260] = {};
  const LRESULT at = SendMessage(CB_GETCURSEL);
  if (at >= 0) SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(kept));
  SendMessage(CB_RESETCONTENT);
  for (const std::string& name : OfflinePresetList("*.dhf"))
    SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // The start index -1 makes the search cover the whole list from its beginning.
  const LRESULT again =
      at >= 0 ? SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kept)) : -1;
  SendMessage(CB_SETCURSEL, static_cast<WPARAM>(again >= 0 ? again : 0));
}

// The list's own notices arrive here before the dialog deals with them. CBN_DROPDOWN comes before
// the list is visible, so files saved or removed meanwhile are already right when it opens.
BOOL DhfPresetList::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) Refresh();
  // The dialog still hears every notice of the list.
  return CComboBox::OnChildNotify(msg, wParam, lParam, result);
}

void CDSP9_GL::LoadSelectedDhfPreset() {
  CWnd* list = GetDlgItem(kFilterList);
  const LRESULT at = list != nullptr ? list->SendMessage(CB_GETCURSEL) : -1;
  char text[260] = {};
  // The test for above 0 leaves out both entry 0 and CB_ERR (-1) for no selection; text then stays
  // empty and nothing is loaded.
  if (at > 0) list->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  if (at > 0 && text[0] != 0 && std::string(text) != " ") (void)LoadFilterPreset(OfflinePresetFolder() + text + ".dhf");
}

void CDSP9_GL::OnLoadDhfPreset() {
  std::string path;
  if (ChooseDhfFile(false, &path)) (void)LoadFilterPreset(path);
}

void CDSP9_GL::OnSaveDehPreset() {
  std::string path;
  if (ChooseDehFile(true, &path)) {
    AddExtensionIfNone(&path, ".deh");
    // A failed write keeps the old file whole; the user must know it was not saved.
    if (!WriteDehPreset(path)) (void)rx::ShowMessageText("Error occurred while writing data!", rx::mb::kIconWarning);
  }
  FillDehPresetList();
}

// A cancelled file choice changes nothing. After a failed read the analysis is skipped, but
// controls and graph are still refreshed, so they show whatever the settings now hold.
void CDSP9_GL::OnLoadDehPreset() {
  std::string path;
  if (!ChooseDehFile(false, &path)) return;
  SetSnapshotResolution(OfflineSettings().Resolution);
  if (ReadDehPreset(path, DehRead::kFromLoad)) {
    Reanalyse();
    MarkChanged();
  }
  SyncControls();
  RepaintGraph();
}

void CDSP9_GL::OnDeleteDehPreset() {
  const std::string name = SelectedPreset();
  // The selection is tested first, so without one no question appears. Only the answer 1 deletes.
  if (!name.empty() && rx::TwoReqId(21437, 1067, 21368, nullptr, 0) == 1) (void)DeleteOfflinePreset(name, {".deh"});
  FillDehPresetList();
}

void CDSP9_GL::OnZoomIn() {
  OfflineZoomIn(&OfflineZoom());
  OnZoom();
}

void CDSP9_GL::OnZoomOut() {
  OfflineZoomOut(&OfflineZoom());
  OnZoom();
}

// All and Max share one toggle and differ in the level they pass, 0 or 10. Like In and Out they
// only change the zoom state; OnZoom carries it into the graph.
void CDSP9_GL::OnZoomAll() {
  OfflineZoomToggle(&OfflineZoom(), 0.0f);
  OnZoom();
}

void CDSP9_GL::OnZoomMax() {
  OfflineZoomToggle(&OfflineZoom(), 10.0f);
  OnZoom();
}

// Used by the file dialog and by the filter list. A filter preset brings no new analysis, unlike a
// .deh preset, so the curves are only redrawn. On false the dialog is neither marked changed nor
// refreshed.
bool CDSP9_GL::LoadFilterPreset(const std::string& path) {
  OfflineSpectralSettings& s = OfflineSettings();
  SetSnapshotResolution(s.Resolution);
  if (!ReadDhfPreset(path)) return false;  // the read reported it
  OfflineBuffers().drawnSize = s.Resolution;
  MarkChanged();
  SyncControls();
  RepaintGraph();
  return true;
}

void CDSP9_GL::OnSaveDhfPreset() {
  std::string path;
  if (ChooseDhfFile(true, &path)) {
    // The extension is added before writing, so the message below names the file that was really
    // tried.
    AddExtensionIfNone(&path, ".dhf");
    if (!WriteDhfPreset(path)) (void)rx::ShowMessageText(("The filter preset could not be written:\n" + path).c_str(), rx::mb::kIconWarning);
  }
  FillDehPresetList();
}

void CDSP9_GL::DeleteSelectedDhfPreset() {
  CWnd* list = GetDlgItem(kFilterList);
  if (list == nullptr) return;
  const LRESULT at = list->SendMessage(CB_GETCURSEL);
  if (at <= 0) return;  // entry 0 is never a preset
  char text[260] = {};
  list->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  if (std::string(text).empty() || std::string(text) == " ") return;
  if (rx::TwoReqId(21437, 1067, 21368, nullptr, 0) != 1) return;
  (void)DeleteOfflinePreset(text, {".dhf", ".dhfx"});
  list->SendMessage(CB_DELETESTRING, static_cast<WPARAM>(at));
  // The entry above takes over the selection: after deleting entry 3 it is entry 2, after deleting
  // entry 1 it is entry 0. The index cannot fall below 0, as entry 0 was turned away earlier. No
  // CBN_SELCHANGE follows, so the neighbour is selected but not loaded.
  list->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(at - 1));
  FillDehPresetList();
}

// Reads the entry and analyses anew but does not refresh or repaint; OnLoadDehPreset does both
// itself after its own read.
bool CDSP9_GL::LoadPresetEntry(const std::string& name) {
  if (!ReadDehPreset(OfflinePresetFolder() + name + ".deh", DehRead::kFromList)) return false;
  Reanalyse();
  return true;
}

// Sets the test channel back to 0, so a side chosen before is dropped, and a following OnPlayStop
// passes that 0 on.
void CDSP9_GL::OnPreview() {
  SpectralTestState& t = OfflineTestState();
  t.inputChoice = 2;
  t.testChannel = 0;
  t.singleChannel = 0;
  Preview();
}

void CDSP9_GL::OnPlayStop() {
  // The channel the side buttons chose stays; both channels are processed.
  ToggleTest(2, OfflineTestState().testChannel, -1);
}

// Returns true for each id it handles and leaves other ids to the base class. The small helpers
// return true so that a case can end with them. The view helper only redraws, while precision also
// marks the dialog as changed.
bool CDSP9_GL::OnCommandId(int id) {
  OfflineSpectralSettings& s = OfflineSettings();
  auto view = [&](int16_t& field, int16_t v) {
    field = v;
    SyncControls();
    RepaintGraph();
    return true;
  };
  auto resolution = [&](int32_t n) {
    OnResolution(n);
    return true;
  };
  auto precision = [&](int32_t p) {
    s.Filter_Precision = p;
    MarkChanged();
    SyncControls();
    return true;
  };
  switch (id) {
    case kLines: return view(s.Drawmode, 1);
    case kBars: return view(s.Drawmode, 2);
    case kFreqLin:
    case kFreqLog:
      // The note names exist on the logarithmic axis only; they come back
      // there when the user chose them.
      s.Freq_lin_vs_log = id == kFreqLin ? 1 : 2;
      // This runs before SyncControls because it may change Notes_vs_kHz, which SyncControls turns
      // into ticks. The mapping must follow the new axis before the repaint draws with it.
      SyncNotesAxis();
      SyncControls();
      RemapFrequencyAxis();
      RepaintGraph();
      return true;
    case kDbLin: return view(s.dB_lin_vs_log, 1);
    case kDbLog: return view(s.dB_lin_vs_log, 2);
    case kSmooth: return precision(7);
    case kNormal:
      // Normal overlap also shows the analysed spectrum alone.
      s.Edit_Mode = 1;
      RepaintGraph();
      return precision(8);
    case kHigh: return precision(3);
    case kLow: return resolution(1024);
    case kMedium: return resolution(2048);
    case kFine: return resolution(4096);
    case kBypass:
      // The setting is toggled and the tick then set from it, so the state of the box itself is
      // not read.
      s.bypassDehiss = s.bypassDehiss ? 0 : 1;
      SyncControls();
      return true;
    case kInverse:
      s.inverse = s.inverse ? 0 : 1;
      SyncControls();
      return true;
    case kRollOff:
      OnRollOffFilter();
      return true;
    case kResetFilter:
      OnResetFilter();
      return true;
    case kTestLeft: OnTestLeft(); return true;
    case kTestRight: OnTestRight(); return true;
    case kTestMono: OnTestMono(); return true;
    case kZoomIn: OnZoomIn(); return true;
    case kZoomOut: OnZoomOut(); return true;
    case kZoomAll: OnZoomAll(); return true;
    case kZoomMax: OnZoomMax(); return true;
    case kBypassFilter:
      s.bypassFilter = s.bypassFilter ? 0 : 1;
      SyncControls();
      return true;
    case kRangeFull: return view(s.range, 1);
    case kRangeBass: return view(s.range, 2);
    case kRangeWithoutBass: return view(s.range, 3);
    case kKHzLabels:
      // The choice is recorded before the repaint: WM_PAINT runs SyncNotesAxis, which on a
      // logarithmic axis would switch straight back to notes if notesChosen were still 1.
      OfflineBuffers().notesChosen = 0;
      return view(s.Notes_vs_kHz, 1);
    case kNoteLabels:
      OfflineBuffers().notesChosen = 1;
      return view(s.Notes_vs_kHz, 2);
    case kSaveFilter:
    case kSaveFilterButton:
      OnSaveDhfPreset();
      return true;
    case kSmoothOption: {
      CWnd* box = GetDlgItem(kSmoothOption);
      // Here the box decides rather than a toggle of the setting; a missing box counts as not
      // ticked.
      OnSmoothOption(box != nullptr && box->SendMessage(BM_GETCHECK) == BST_CHECKED);
      return true;
    }
    case kLoadFilter: OnLoadDhfPreset(); return true;
    case kDeleteFilter: OnDeleteDhfPreset(); return true;
    case kSave: OnSaveDehPreset(); return true;
    case kLoad: OnLoadDehPreset(); return true;
    case kDelete: OnDeleteDehPreset(); return true;
    case kPreview: OnPreview(); return true;
    case kPlayStop: OnPlayStop(); return true;
    case IDOK: {
      // The test reads the curves: it stops first, and a play that goes on
      // keeps the dialog open.
      if (rx::Playback().playing.load() != 0) OnPlayStop();
      if (rx::Playback().playing.load() != 0) return true;
      // Both boxes are read before CloseOk and kept only when it succeeds. If it refuses, nothing
      // is stored, saved or freed and the dialog goes on.
      CWnd* copy = GetDlgItem(kMakeCopy);
      const bool copyChecked = copy != nullptr && copy->SendMessage(BM_GETCHECK) == BST_CHECKED;
      CWnd* fade = GetDlgItem(kCrossfade);
      const bool fadeChecked = fade != nullptr && fade->SendMessage(BM_GETCHECK) == BST_CHECKED;
      if (CloseOk()) {
        undoOption_ = copyChecked;
        crossfadeOption_ = fadeChecked;
        SaveDehisserSpectralBlock(OfflineBuffers(), s);
        FreeOfflineGraphObjects();
      }
      return true;
    }
    case IDCANCEL:
      // OnPlayStop is tried at most twice, and not at all once playback has ended. If the test
      // still plays after that, the dialog stays open.
      for (int tries = 0; tries < 2 && rx::Playback().playing.load() != 0; ++tries) OnPlayStop();
      if (testPlaying()) return true;
      // Cancel saves the spectral settings as OK does, so the next opening starts from them. What
      // Cancel drops is the choice of copy and crossfade.
      SaveDehisserSpectralBlock(OfflineBuffers(), s);
      CloseCancel();
      FreeOfflineGraphObjects();
      return true;
    default:
      return OfflineSpectralDialog::OnCommandId(id);
  }
}

LRESULT CDSP9_GL::OnWaveOutDone(WPARAM, LPARAM) {
  (void)rx::HandlePlaybackMessage(rx::kMsgBufferDone, 0, 0);
  return 1;
}

// The order of the tests matters: OnScroll sees scroll messages first and returns false for the
// trackbars, which also send WM_HSCROLL and are told apart further down by their window handle.
// What no branch takes goes to the base class.
LRESULT CDSP9_GL::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == rx::kMsgBufferDone) return OnWaveOutDone(wParam, lParam);
  // The graph takes no drawing: a click on it does nothing.
  if (msg == WM_LBUTTONDOWN) return 0;
  // The controls are brought into line with the settings before each paint; the message then goes
  // on to the base class.
  if (msg == WM_PAINT) {
    SyncNotesAxis();
    SyncControls();
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == kFilterList && HIWORD(wParam) == CBN_SELCHANGE) {
    LoadSelectedDhfPreset();
    return 0;
  }
  // SetText raises EN_CHANGE too. While syncing_ is true such a notice is not taken as typing, so
  // a refresh cannot write values back into the settings.
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && !syncing_) {
    if (OnEditChanged(LOWORD(wParam))) return 0;
  }
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) &&
      OnScroll(msg, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)))
    return 0;
  if (msg == WM_HSCROLL) {
    CWnd* a = GetDlgItem(kAbsorption);
    CWnd* m = GetDlgItem(kMix);
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (a != nullptr && from == a->GetSafeHwnd()) {
      OfflineSettings().absorption = static_cast<float>(a->SendMessage(TBM_GETPOS));
      // Absorption shapes the threshold curve, so the curve is computed anew before the repaint.
      // The reduction slider below needs neither step.
      UpdateDehissThresholdCurve();
      MarkChanged();
      SyncControls();
      RepaintGraph();
      return 0;
    }
    if (m != nullptr && from == m->GetSafeHwnd()) {
      OfflineSettings().mix = static_cast<float>(m->SendMessage(TBM_GETPOS));
      MarkChanged();
      SyncControls();
      return 0;
    }
  }
  return OfflineSpectralDialog::WindowProc(msg, wParam, lParam);
}

// Returns false for edits it does not serve, so their notice travels on, and true for its own even
// when the control is missing.
bool CDSP9_GL::OnEditChanged(int id) {
  if (id != kAbsorptionEdit && id != kMixEdit && id != kCornerEdit && id != kSlopeEdit && id != kLevelFigureEdit)
    return false;
  CWnd* edit = GetDlgItem(id);
  if (edit == nullptr) return true;
  char text[16] = {};
  edit->GetWindowText(text, id == kLevelFigureEdit || id == kSlopeEdit ? 15 : 10);
  // Empty text or a lone minus sign gives 0, which each handler then limits in its own way:
  // absorption becomes 1, reduction 0, corner 20 and slope -1.
  const long v = std::atol(text);
  switch (id) {
    case kAbsorptionEdit: OnAbsorptionEdit(v); break;
    case kMixEdit: OnMixEdit(v); break;
    case kLevelFigureEdit: OnLevelFigureEdit(v); break;
    case kCornerEdit: OnCornerFrequencyEdit(v); break;
    default: OnSlopeEdit(v); break;
  }
  return true;
}

// Typing 250 gives 100. The slider follows at once, but this handler does not rewrite the text
// under the user's cursor.
void CDSP9_GL::OnAbsorptionEdit(long v) {
  OfflineSpectralSettings& s = OfflineSettings();
  s.absorption = static_cast<float>(std::clamp(v, 1L, 100L));
  if (CWnd* a = GetDlgItem(kAbsorption)) a->SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(s.absorption));
  UpdateDehissThresholdCurve();
  MarkChanged();
  RepaintGraph();
}

void CDSP9_GL::OnMixEdit(long v) {
  OfflineSpectralSettings& s = OfflineSettings();
  s.mix = static_cast<float>(std::clamp(v, 0L, 30L));
  if (CWnd* m = GetDlgItem(kMix)) m->SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(s.mix));
  MarkChanged();
}

void CDSP9_GL::OnLevelFigureEdit(long v) {
  OfflineSettings().levelFigure = static_cast<float>(std::clamp(v, -40L, 20L));
  ApplyFilterLevelFigure();
  RepaintGraph();
}

void CDSP9_GL::OnCornerFrequencyEdit(long v) {
  if (project_ != nullptr) project_->pi_RollOffCorner = static_cast<int32_t>(std::clamp(v, 20L, 2000L));
}

// Zero and positive input becomes -1, and -300 becomes -200. The stored value is thus never 0,
// which RollOffSlope would read as not set. As with the corner, nothing is recomputed here: the
// value takes effect when the Roll-off button is pressed.
void CDSP9_GL::OnSlopeEdit(long v) {
  if (project_ != nullptr) project_->pi_RollOffSlope = v >= 0 ? -1 : static_cast<int32_t>(std::max(v, -200L));
}

void CDSP9_GL::OnResolution(int32_t n) {
  OfflineSettings().Resolution = n;
  Reanalyse();
  MarkChanged();
  SyncControls();
  RepaintGraph();
}

// Needs allocated buffers, as there is no curve to shape before. Corner and slope go through the
// limiting readers, so a project without values is filtered with 1000 Hz and -12 dB per octave.
void CDSP9_GL::OnRollOffFilter() {
  if (!OfflineBuffers().allocated) return;
  ApplyRollOffFilter(RollOffCorner(project_), RollOffSlope(project_));
  MarkChanged();
  RepaintGraph();
}

void CDSP9_GL::OnResetFilter() {
  OfflineSpectralSettings& s = OfflineSettings();
  // Both level fields are reset before the text is set. syncing_ is false here, so the change
  // notice of "0" runs OnLevelFigureEdit, which must find the level already neutral.
  OfflineBuffers().appliedLevel = 1.0f;
  s.levelFigure = 0.0f;
  SetText(kLevelFigureEdit, "0");
  ApplyFilterLevelFigure();
  if (OfflineBuffers().allocated) {
    ClearOfflineDrawing();
    // The slot's filter back to 1, its result to its spectrum.
    OfflineResetFilterSet();
  }
  MarkChanged();
  RepaintGraph();
}

// Shared last step of the four zoom buttons. The zoom state goes to the settings first, then its
// level, cut to a whole number, into the mapping, and only then is the axis computed, as it
// depends on both.
void CDSP9_GL::OnZoom() {
  // A range preset fixes zoom and scroll at every paint: the user's zoom
  // leaves the preset, or the buttons would do nothing while one is set
  // (a filter preset always sets one).
  OfflineSettings().range = 0;
  ApplyOfflineZoomLevel(OfflineZoom());
  OfflineGraph().graph.mapping.zoomLevel = static_cast<int32_t>(OfflineZoom().level);
  RemapFrequencyAxis();
  SyncControls();
  RepaintGraph();
}

void CDSP9_GL::OnSmoothOption(bool checked) {
  // Smoothing (precision 8) wants long device buffers; below them the
  // high overlap serves.
  OfflineSpectralSettings& s = OfflineSettings();
  s.smoothIfPossible = checked ? 1 : 0;
  // The limit is inclusive: a buffer size of 16000 still gets 8, while 8192 gets 3. Unticking
  // gives 3 as well and not the earlier precision, so the overlap group then shows High.
  s.Filter_Precision = checked && GetPlayBufferSize() >= 16000 ? 8 : 3;
  SyncControls();
}

// Without buffers there is nothing to map, and the call does nothing.
void CDSP9_GL::RemapFrequencyAxis() {
  if (!OfflineBuffers().allocated) return;
  // The frequency bar keeps its place: the mapping leaves Scrollx as it is,
  // and the controls' refresh around each caller sets the bar from it.
  ComputeOfflineGraphMapping();
  ComputeOfflineFilterScale();
}

// Gives null for an unknown id and for a bar that OnInitDialog could not subclass because its
// control is missing.
CScrollBar* CDSP9_GL::Bar(int id) {
  static constexpr int kBars[6] = {kXScroll, kYZoom, kYFilterZoom, kAbsorptionBar, kMixBar, kLevelBar};
  for (int k = 0; k < 6; ++k)
    if (kBars[k] == id) return bars_[k].GetSafeHwnd() != nullptr ? &bars_[k] : nullptr;
  return nullptr;
}

// Positions run against the settings: Zoomy 300 puts the bar at 700, and OnScroll turns 700 back
// into 300. The two functions must stay exact inverses, or a bar would jump at the next refresh.
// The level bar is shifted by 20, so a figure of 0 sits at 20.
void CDSP9_GL::SyncScrollBars() {
  const OfflineSpectralSettings& s = OfflineSettings();
  yZoomPos_ = 1000 - s.Zoomy;
  yFilterZoomPos_ = static_cast<int>(1000.0f - s.Zoomy_Filter);
  xScrollPos_ = static_cast<int>((1000.0f - s.Scrollx) * 10.0f);
  rx::SetScrollBarInverted(Bar(kYZoom), 1000, yZoomPos_);
  rx::SetScrollBarInverted(Bar(kYFilterZoom), 1000, yFilterZoomPos_);
  rx::SetScrollBarInverted(Bar(kXScroll), 10000, xScrollPos_);
  rx::SetScrollBarInverted(Bar(kAbsorptionBar), 100, static_cast<int>(s.absorption));
  rx::SetScrollBarInverted(Bar(kMixBar), 30, static_cast<int>(s.mix));
  rx::SetScrollBarInverted(Bar(kLevelBar), 40, static_cast<int>(s.levelFigure) + 20);
}

// Returns true only for the bars it serves, which makes WindowProc stop there; kAbsorptionBar and
// kMixBar end in the default branch. Settings change even without buffers, but curves and graph
// are touched only when these exist.
bool CDSP9_GL::OnScroll(UINT msg, unsigned code, int thumb, HWND from) {
  // A scroll message without a control handle gives id 0, which matches none of the cases.
  const int id = from != nullptr ? ::GetDlgCtrlID(from) : 0;
  OfflineSpectralSettings& s = OfflineSettings();
  const bool live = OfflineBuffers().allocated != 0;
  if (msg == WM_HSCROLL && id == kXScroll) {
    xScrollPos_ = rx::HandleInvertedScroll(code, thumb, Bar(id), 10000, xScrollPos_, 10);
    s.Scrollx = 1000.0f - 0.1f * static_cast<float>(xScrollPos_);
    s.range = 0;  // the user's scroll leaves the range preset (see OnZoom)
    if (live) RepaintGraph();
    return true;
  }
  if (msg != WM_VSCROLL) return false;
  switch (id) {
    case kYZoom:
      yZoomPos_ = rx::HandleInvertedScroll(code, thumb, Bar(id), 1000, yZoomPos_, 10);
      s.Zoomy = static_cast<int16_t>(1000 - yZoomPos_);
      break;
    case kYFilterZoom:
      yFilterZoomPos_ = rx::HandleInvertedScroll(code, thumb, Bar(id), 1000, yFilterZoomPos_, 10);
      s.Zoomy_Filter = static_cast<float>(1000 - yFilterZoomPos_);
      break;
    case kLevelBar: {
      const int v = rx::HandleInvertedScroll(code, thumb, Bar(id), 40, static_cast<int>(s.levelFigure) + 20, 1);
      // Undoes the shift by 20: position 25 gives a figure of 5.
      s.levelFigure = static_cast<float>(std::clamp(v - 20, -40, 20));
      // The guard keeps the text's change notice from running OnLevelFigureEdit, which would apply
      // the level and repaint a second time.
      syncing_ = true;
      SetText(kLevelFigureEdit, std::to_string(static_cast<int>(s.levelFigure)));
      syncing_ = false;
      MarkChanged();
      break;
    }
    default:
      return false;
  }
  if (live) {
    ApplyFilterLevelFigure();
    UpdateDehissThresholdCurve();
    RepaintGraph();
  }
  return true;
}

// Returns 1 after OK and 0 for any other end, in which case the program's option bits stay
// untouched. The block length object is made before the dialog and so is destroyed after it.
int RunOfflineDehisserDialog(rx::ProjektInfo* project) {
  // Long blocks while the dialog is open; the old length comes back on
  // every way out.
  rx::OfflineBlockLengthAtLeast blocks(8192);
  CDSP9_GL dialog(project, 1);
  if (dialog.DoModal() != IDOK) return 0;
  // The copy choice becomes the program's only when the user confirms it.
  auto set = [](uint32_t& word, bool on) {
    // Changes only the Dehisser's own bit; the bits of other effects in the same word are kept.
    word = on ? word | rx::kFxOptionDehisser : word & ~rx::kFxOptionDehisser;
  };
  set(rx::EffectUndoOptionBits(), dialog.undoOption());
  set(rx::EffectCrossfadeOptionBits(), dialog.crossfadeOption());
  return 1;
}
