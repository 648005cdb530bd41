/*
 * Runs the tempo and bar wizard: a dialog of five pages, from choosing the start of the analysis
 * to applying an action. The pages, the mouse, the keys and the timers act on one shared
 * BeatWizardState, which holds the cursor, the markers, the options and the beat lists.
 * RunWizardAnalysis fills the lists; the tempo and bar pages correct them by taps or choices, and
 * OkHandling writes markers and runs the chosen actions. RefreshWizardControls derives the buttons
 * and texts from state and page, so it follows a change to either. Playing borrows a raw pointer
 * to the beat lists, so the play is stopped before RunWizardAnalysis replaces them.
 */
#include "effectui/beatwizard/bpm_wizard_dialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <string>

#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/wizard_actions.h"
#include "effects/beats/wizard_analysis.h"
#include "effects/beats/wizard_playback.h"
#include "effectui/beatwizard/beat_grid.h"
#include "effectui/beatwizard/bpm_wizard_pages.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/transport.h"
#include "engine/edit/wave_chunks.h"
#include "engine/services/strings.h"
#include "effects/dsp/sample_block_transfer.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog_items.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// An id without a control is skipped, so callers need not check whether the layout kept it.
void SetItemText(const CWnd* parent, int id, const char* text) {
  if (CWnd* w = parent->GetDlgItem(id)) w->SetWindowText(text);
}

namespace dlg = rx::ui::dlg;
using rx::MakeDialogItem;

// The steady clock does not jump when the system time is set, so differences between two readings
// stay usable as play time.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Replaceable through SetWizardClock; both the play cursor and the tap times read it through
// Now().
WizardClock g_clock = &SteadyMs;
int64_t Now() { return g_clock(); }

// The steps of the status line's bar while the wave plays.
constexpr int kPlayBarSteps = 1000;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kText = WS_VISIBLE;

// Each text is a pair: a string id and the text handed to ResString along with it.
struct PhaseText {
  int code, titleId;
  const char* title;
  int hintId;
  const char* hint;
  int tipId;  // the first text of the tips panel
  const char* tip;
};
// The title, hint and tip of each phase code.
constexpr PhaseText kPhases[] = {
    {0, 1992, "Phase 1 - Automatic analysis", 3374,
     "Listen: does the metronome follow the beats? Yes goes on to the bar start, No to the tempo correction.",
     3164,
     "The metronome clicks on the beats the analysis found. Space starts and stops the play; drag a beat line to "
     "move a beat, with Ctrl the beats after it move along."},
    {1, 1995, "Phase 1 - Tempo & off beat correction", 3376,
     "Choose another tempo or sequence, halve or double it, or tap the beat with T while it plays.", 3168,
     "The list holds every tempo the analysis found; x 2 and / 2 take the double or the half tempo. Tap T on the "
     "beat at least four times while it plays: the taps lock to the nearest tempo found."},
    {2, 1994, "Phase 1 - Off beat correction", 3378, "Choose the sequence that falls on the beats.", 3172,
     "A tempo can have several sequences of beats: choose the one whose clicks fall on the beats."},
    {3, 1996, "Phase 2 - Set bar start", 3380, "Choose the beat that starts a bar, and the metre.", 3176,
     "The red lines start the bars. Choose which of the first four beats starts a bar, or press 0 while the "
     "cursor stands on a bar's first beat."},
    {4, 1997, "Phase 3 - Manipulations", 3382, "Choose what the wizard does with the tempo and bars, then Apply.",
     3180,
     "File information stores the tempo in the file and, when chosen, Bar and Quarter markers. Split object cuts "
     "the object at every bar; Adapt speed brings the object or the arrangement to the other's tempo."},
    {5, 5514, "Start of the analysis", 5517,
     "Put the cursor where the music starts (click or arrow keys), then Yes starts the analysis.", 5502,
     "The analysis starts at the cursor: click where the music starts, or use the arrow keys, Home and End; "
     "Space plays from there."},
};
// Phase code of each page, in page order.
constexpr int kPagePhase[] = {5, 0, 1, 3, 4};
// Runs parallel to kPagePhase: entry i of both tables is the same page, so a new page needs an
// entry in each and in the literal 5 of the functions that index them. Index 3, for example, is
// kPage4 with phase code 3, while index 2 is kPage2 with phase code 1. Phase code 2 has texts but
// no page in these tables.
constexpr UINT kPageIds[] = {CDlgBPMWizzard::kPageStart, CDlgBPMWizzard::kPage1, CDlgBPMWizzard::kPage2,
                             CDlgBPMWizzard::kPage4, CDlgBPMWizzard::kPage5};

// Null for an unknown code, including the -1 that GetWizardPhase gives when no page is active.
const PhaseText* PhaseOf(int code) {
  for (const auto& p : kPhases)
    if (p.code == code) return &p;
  return nullptr;
}

// Some controls share one place and are shown in turn by RefreshWizardControls: the phase hint
// lies over the action buttons, and kYes over kYes2. The tips panel comes last, because
// ShowHintsPanel hides it by cutting the window off at the top of kHintsFrame.
dlg::DialogTemplate WizardTemplate() {
  using D = CDlgBPMWizzard;
  dlg::DialogTemplate t;
  t.caption = "Tempo and bar wizard";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.cx = 400;
  t.cy = 332;
  t.items = {
      MakeDialogItem("Static", D::kGroupPhase, "", 8, 4, 240, 12, kText | SS_NOPREFIX),
      MakeDialogItem("Static", D::kStaticGroup1, "Tempo:", 252, 4, 40, 12, kText),
      MakeDialogItem("Static", D::kDetectBpm, "", 294, 4, 98, 12, kText | SS_CENTER),
      MakeDialogItem("Static", D::kImage, "", 8, 28, 384, 72, kText | SS_OWNERDRAW),
      MakeDialogItem("Button", D::kRewind, "<<", 8, 104, 22, 14, kButton),
      MakeDialogItem("Button", D::kPlay, "Play", 32, 104, 34, 14, kButton),
      MakeDialogItem("Button", D::kStop, "Stop", 68, 104, 34, 14, kButton),
      MakeDialogItem("Button", D::kForward, ">>", 104, 104, 22, 14, kButton),
      MakeDialogItem(kTrackbarClass, D::kTransport, "", 130, 104, 140, 14, kText),
      MakeDialogItem("Button", D::kMute, "Mute", 274, 104, 40, 14, kCheck),
      MakeDialogItem(kTrackbarClass, D::kMetroVolume, "", 316, 104, 62, 14, kText),
      MakeDialogItem("Static", D::kMetronome, "", 382, 106, 10, 10, kText),
      MakeDialogItem("Static", D::kStatus, "", 8, 122, 384, 10, kText | SS_NOPREFIX),
      MakeDialogItem("Static", D::kSeparator, "", 8, 134, 384, 1, kText | SS_ETCHEDHORZ),
      MakeDialogItem("Static", D::kPlaceholder, "", 8, 138, 250, 108, 0),
      MakeDialogItem("Static", D::kPlaceholder2, "", 8, 138, 250, 108, 0),
      MakeDialogItem("Static", D::kHintsForPhase, "", 264, 140, 128, 66, kText | SS_NOPREFIX),
      MakeDialogItem("Button", D::kCreateRemix, "Split object", 264, 140, 128, 14, BS_CHECKBOX | BS_PUSHLIKE | kText),
      MakeDialogItem("Button", D::kAdaptTempo, "Adapt speed", 264, 158, 128, 14, BS_CHECKBOX | BS_PUSHLIKE | kText),
      MakeDialogItem("Button", D::kInfoOnly, "File information only", 264, 176, 128, 14,
                     BS_CHECKBOX | BS_PUSHLIKE | kText),
      MakeDialogItem("Button", D::kYes, "Yes", 264, 214, 60, 14, kButton),
      MakeDialogItem("Button", D::kNo, "No", 330, 214, 60, 14, kButton),
      MakeDialogItem("Button", D::kYes2, "Yes", 264, 214, 60, 14, kButton),
      MakeDialogItem("Button", D::kHelp, "Help", 8, 252, 44, 14, kButton),
      MakeDialogItem("Button", D::kShowHints, "Tipps >>", 56, 252, 50, 14, kButton),
      MakeDialogItem("Button", D::kBack, "<< Back", 198, 252, 60, 14, kButton),
      MakeDialogItem("Button", D::kNextOk, "Next >>", 264, 252, 60, 14, kButton),
      MakeDialogItem("Button", D::kCancel, "Cancel", 330, 252, 60, 14, kButton),
      MakeDialogItem("Button", D::kHintsFrame, "Tips", 8, 272, 384, 56, BS_GROUPBOX | kText),
      MakeDialogItem("Static", D::kHints, "", 14, 284, 320, 40, kText | SS_NOPREFIX),
      MakeDialogItem("Button", D::kHideHints, "Hide", 338, 284, 50, 12, kCheck),
      MakeDialogItem("Static", 5078, "", 0, 0, 0, 0, 0),
      MakeDialogItem("Static", 4282, "", 0, 0, 0, 0, 0),
      MakeDialogItem("Static", 4285, "", 0, 0, 0, 0, 0),
      MakeDialogItem("Static", 1227, "", 0, 0, 0, 0, 0),
      MakeDialogItem("Static", 4223, "", 0, 0, 0, 0, 0),
  };
  return t;
}

// The size equals that of the two placeholders in the wizard's template, so a page fills the place
// left for it. The style has no WS_VISIBLE, so a page does not appear merely by being created.
dlg::DialogTemplate PageTemplate(std::vector<dlg::DialogItem> items) {
  dlg::DialogTemplate t;
  t.style = WS_CHILD;
  t.cx = 250;
  t.cy = 108;
  t.items = std::move(items);
  return t;
}

void RegisterPages() {
  auto& m = dlg::ProgramModule();
  m.AddDialog(CDlgBPMWizzard::kPageStart,
              PageTemplate({MakeDialogItem("Static", 4804,
                                           "Where does the music start? Click into the wave or move the cursor "
                                           "with the arrow keys (Home, End), then press Yes.",
                                           4, 4, 240, 40, kText)}));
  m.AddDialog(CDlgBPMWizzard::kPage1,
              PageTemplate({MakeDialogItem("Static", 4804,
                                           "The tempo and the beats were analysed. Listen to the metronome with "
                                           "Play or Space: does it click on the beats?",
                                           4, 4, 240, 40, kText)}));
  m.AddDialog(CDlgBPMWizzard::kPage2,
              PageTemplate({
                  MakeDialogItem("Static", CDBWPhase2::kTempo, "Tempo (BPM):", 4, 6, 60, 10, kText),
                  MakeDialogItem("ComboBox", CDBWPhase2::kSpeed, "", 66, 4, 80, 100,
                                 CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE),
                  MakeDialogItem("Static", CDBWPhase2::kCorrection, "Sequence:", 4, 24, 60, 10, kText),
                  MakeDialogItem("ComboBox", CDBWPhase2::kOnOffBeat, "", 66, 22, 80, 100,
                                 CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE),
                  MakeDialogItem("Button", CDBWPhase2::kMul2, "x 2", 152, 4, 40, 14, kButton),
                  MakeDialogItem("Button", CDBWPhase2::kDiv2, "/ 2", 196, 4, 40, 14, kButton),
                  MakeDialogItem("Static", CDBWPhase2::kStatus, "", 4, 42, 240, 12, kText),
                  MakeDialogItem("Button", CDBWPhase2::kTap, "Tap (T)", 4, 60, 60, 14, kButton),
                  MakeDialogItem("Button", CDBWPhase2::kReset, "Reset", 70, 60, 60, 14, kButton),
                  MakeDialogItem("Static", CDBWPhase2::kActualPosition, "", 4, 80, 240, 10, kText),
              }));
  std::vector<dlg::DialogItem> bar = {
      MakeDialogItem("Static", CDBWPhase4::kText, "Which of the first four beats starts the bar?", 4, 4, 240, 10,
                     kText)};
  // The ids run on from kOffset0, and the buttons stand 40 units apart, at x 4, 44, 84 and 124.
  // Only the first carries WS_GROUP, which makes the four one radio group.
  for (int i = 0; i < 4; ++i)
    bar.push_back(MakeDialogItem("Button", CDBWPhase4::kOffset0 + i, std::to_string(i + 1).c_str(), 4 + i * 40, 18,
                                 36, 12, kRadio | (i == 0 ? WS_GROUP | WS_TABSTOP : 0)));
  bar.push_back(MakeDialogItem("Button", CDBWPhase4::kTap, "Tap bar start", 4, 36, 70, 14, kButton));
  bar.push_back(MakeDialogItem("Static", CDBWPhase4::kMetreLabel, "Metre:", 4, 60, 40, 10, kText));
  bar.push_back(MakeDialogItem("ComboBox", CDBWPhase4::kMetre, "", 46, 58, 60, 60,
                               CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE));
  m.AddDialog(CDlgBPMWizzard::kPage4, PageTemplate(bar));
  // Several sets of options lie over each other here: 2261, 2266 and kGenBar all stand at 4, 16.
  // They can only be read when one set is shown at a time.
  m.AddDialog(CDlgBPMWizzard::kPage5,
              PageTemplate({
                  MakeDialogItem("Static", CDBWPhase5::kHeading, "", 4, 2, 240, 10, kText),
                  MakeDialogItem("Button", 2261, "Quantise to the grid", 4, 16, 116, 10, kCheck),
                  MakeDialogItem("Button", 2263, "by resampling", 124, 16, 116, 10, kCheck),
                  MakeDialogItem("Button", 2264, "Looped pieces", 4, 28, 116, 10, kCheck),
                  MakeDialogItem("Button", 2265, "Arrangement to file tempo", 124, 28, 120, 10, kCheck),
                  MakeDialogItem("Button", 2275, "Grouped", 4, 40, 116, 10, kCheck),
                  MakeDialogItem("Button", 2276, "Crossfades", 124, 40, 116, 10, kCheck),
                  MakeDialogItem("Button", 2266, "Arrangement to the file", 4, 16, 116, 10, kRadio | WS_GROUP),
                  MakeDialogItem("Button", 2267, "Object to the arrangement", 124, 16, 120, 10, kRadio),
                  MakeDialogItem("Button", 2268, "Time stretch", 4, 28, 76, 10, kRadio | WS_GROUP),
                  MakeDialogItem("Button", 2269, "Resample", 84, 28, 76, 10, kRadio),
                  MakeDialogItem("Button", 2270, "Quantise", 164, 28, 76, 10, kRadio),
                  MakeDialogItem("Button", 4342, "One global tempo", 4, 40, 116, 10, kRadio | WS_GROUP),
                  MakeDialogItem("Button", 4343, "Tempo map", 124, 40, 116, 10, kRadio),
                  MakeDialogItem("Button", 2277, "Use bar markers", 4, 52, 116, 10, kCheck),
                  MakeDialogItem("Button", 2278, "Use quarters", 124, 52, 116, 10, kCheck),
                  MakeDialogItem("Button", 2273, "Keep the beat markers", 4, 64, 116, 10, kCheck),
                  MakeDialogItem("Button", CDBWPhase5::kGenBar, "Bar markers", 4, 16, 116, 10, kCheck),
                  MakeDialogItem("Button", CDBWPhase5::kGenQuarter, "Quarter markers", 4, 28, 116, 10, kCheck),
                  MakeDialogItem("Button", CDBWPhase5::kColourFore, "Colour...", 4, 80, 60, 14, kButton),
                  MakeDialogItem("Button", CDBWPhase5::kColourBack, "Background...", 70, 80, 60, 14, kButton),
              }));
}

}  // namespace

// Null brings the steady clock back, so g_clock can be called without a check.
void SetWizardClock(WizardClock clock) { g_clock = clock != nullptr ? clock : &SteadyMs; }

// The wizard's own template stands for the whole set: once it is found, the pages were registered
// with it and a second dialog adds nothing.
void CDlgBPMWizzard::RegisterTemplates() {
  auto& m = dlg::ProgramModule();
  if (m.FindDialog(kTemplate) != nullptr) return;
  m.AddDialog(kTemplate, WizardTemplate());
  RegisterPages();
}

// The state is shared and not owned, so values an earlier dialog left in it are still there. The
// section shown starts at the start marker and is at least one frame long. The play window is the
// project's selected range, capped at one second: at 44100 a range of 10000 frames gives 10000,
// one of 100000 gives 44100.
CDlgBPMWizzard::CDlgBPMWizzard(rx::ProjektInfo* project, rx::SampleInfo* sample, CWnd* parent, int flags)
    : TStackedDialogBeauty(kPlaceholder, kTemplate, parent), project_(project), sample_(sample), flags_(flags) {
  RegisterTemplates();
  rx::BeatWizardState& s = State();
  s.project = project;
  const int64_t rate = Rate();
  s.sectionStart = s.startMarker;
  s.sectionEnd = s.startMarker + std::max<int64_t>(s.windowLength, 1);
  s.playWindow = project != nullptr ? std::min<int64_t>(std::max<int64_t>(project->pi_RangeInfo.ri_Right -
                                                                              project->pi_RangeInfo.ri_Left, 0),
                                                        rate)
                                    : rate;
}

CDlgBPMWizzard::~CDlgBPMWizzard() = default;

rx::BeatWizardState& CDlgBPMWizzard::State() const { return rx::GetBeatWizardState(); }

// Without a project, or with a rate of zero or less, 44100 is used, so the result is positive and
// can serve as a divisor.
int64_t CDlgBPMWizzard::Rate() const { return project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100; }

// Five slider positions make one decibel, counted down from 0 dB at 100. Position 100 gives 20 -
// 20 = 0 dB and a gain of 1.0, position 50 gives -10 dB and about 0.316. Position 0 gives -20 dB
// and 0.1, so the lowest setting is quiet but not silent.
float CDlgBPMWizzard::MetronomeGain(int position) {
  return static_cast<float>(std::pow(10.0, (std::floor(position / 5.0) - 20.0) * 0.05));
}

// The ids must match kPageIds, which OnInitDialog adds; any other id gives null.
TStackedPageBeauty* CDlgBPMWizzard::CreatePage(UINT pageId) {
  switch (pageId) {
    case kPageStart: return new CDBWPhaseStartMarker(this);
    case kPage1: return new CDBWPhase1(this);
    case kPage2: return new CDBWPhase2(this);
    case kPage4: return new CDBWPhase4(this);
    case kPage5: return new CDBWPhase5(this);
    default: return nullptr;
  }
}

// A page that is being hidden is ignored, so the controls are refreshed for the page that arrives.
void CDlgBPMWizzard::OnPageShown(UINT, BOOL shown) {
  if (!shown) return;
  highestPage_ = std::max(highestPage_, PageIndex());
  RefreshWizardControls();
}

// Turns the page index into the phase code that the rest of the dialog tests. Without a valid page
// the answer is -1, which matches no phase, so the tests for a phase simply fail.
int CDlgBPMWizzard::GetWizardPhase() {
  const int i = PageIndex();
  return i >= 0 && i < 5 ? kPagePhase[i] : -1;
}

// A code that no page carries, such as 2, leaves the current page in place.
void CDlgBPMWizzard::ShowWizardPhase(int code) {
  for (int i = 0; i < 5; ++i)
    if (kPagePhase[i] == code) GoToIndex(i);
}

// An index outside 0 to 4 is ignored, so Next can ask for the page after the current one without a
// check.
void CDlgBPMWizzard::GoToIndex(int index) {
  if (index < 0 || index >= 5) return;
  GoToPage(kPageIds[index]);
}

// The order matters: the control names are bound before the layout is loaded, the pages are added
// before one is shown, and the window is measured by ShowHintsPanel only after the layout has
// placed the controls.
BOOL CDlgBPMWizzard::OnInitDialog() {
  TStackedDialogBeauty::OnInitDialog();
  static const struct {
    const char* name;
    int id;
  } names[] = {
      {"IDC_HINTS_FOR_PHASE", kHintsForPhase}, {"IDC_B_CREATE_REMIX", kCreateRemix},
      {"IDC_B_ADAPT_TEMPO", kAdaptTempo},      {"IDC_B_INFO_ONLY", kInfoOnly},
      {"IDC_PLACEHOLDER", kPlaceholder},       {"IDC_GROUP_PHASE", kGroupPhase},
      {"IDC_SEPARARTOR1", kSeparator},         {"IDC_FINDBPM_IMAGE", kImage},
      {"IDC_FINDBPM_STATUS", kStatus},         {"IDC_DETECT_BPM", kDetectBpm},
      {"IDC_BPM_METRONOM", kMetronome},        {"IDC_FINDBPM_FADE_METRO_VOL", kMetroVolume},
      {"IDC_HIDE_HINTS", kHideHints},          {"IDC_RECT_HINTS_FRAME", kHintsFrame},
      {"IDC_RECT_HINTS", kHints},              {"IDC_B_NO", kNo},
      {"IDC_B_YES", kYes},                     {"IDC_SHOW_HINTS", kShowHints},
      {"ID_HELP", kHelp},                      {"IDC_B_FINISH_CANCEL", kCancel},
      {"IDC_B_NEXT_OK", kNextOk},              {"IDC_B_BACK", kBack},
      {"IDC_FINDBPM_MUTE_METRO", kMute},       {"IDC_FINDBPM_PLAY", kPlay},
      {"IDC_FINDBPM_STOP", kStop},             {"IDC_TITLE_CAPTION", 5078},
      {"IDC_STATIC_TITLE_LINE", 4282},         {"IDC_FRAME_CLIENT", 4285},
      {"IDC_FRAME_TOLVEK2", 1227},             {"IDC_FRAME_SUBLINE", 4223},
      {"IDC_STATIC_GROUP1", kStaticGroup1},    {"IDC_FINDBPM_REW", kRewind},
      {"IDC_FINDBPM_FFW", kForward},           {"IDC_FINDBPM_FADE_TRANSPORT", kTransport},
      {"IDC_B_YES2", kYes2},                   {"IDC_PLACEHOLDER2", kPlaceholder2},
  };
  for (const auto& n : names) RegisterControl(n.name, n.id, nullptr, nullptr);
  if (!LoadDesignerLayout(kLayoutFile, TRUE, kLayoutFolder)) return FALSE;
  // The layout leaves the status line to the dialog: it paints its text
  // over the bar of the analysis' progress and of the play's position.
  (void)status_.SubclassDlgItem(kStatus, this);
  rx::BeatWizardState& s = State();
  // The shared state may still carry the result of an earlier dialog; this one has to make its
  // own.
  s.analysed = false;
  // With the file tempo option set and quarter markers already in the project, the wizard opens on
  // the action page. The flag also lets Apply be enabled there without a locked analysis.
  quickStart_ = s.IsOptionSet(rx::kWizardFileTempo) && project_ != nullptr && HasQuarterGridMarkers(project_, 1);
  // The range is the one MetronomeGain expects; the start at 100 stands for a gain of 1.0.
  if (CWnd* f = GetDlgItem(kMetroVolume)) {
    f->SendMessage(TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    f->SendMessage(TBM_SETPOS, TRUE, 100);
  }
  // WM_HSCROLL divides the position by 150, so this range and that divisor must change together.
  if (CWnd* f = GetDlgItem(kTransport)) {
    f->SendMessage(TBM_SETRANGE, FALSE, MAKELPARAM(0, 150));
    f->SendMessage(TBM_SETPOS, TRUE, 0);
  }
  for (UINT id : kPageIds) (void)AddPage(id, 0, 0, 0);
  CenterWindow();
  // A negative position means that no cursor has been set yet.
  if (s.position < 0) s.position = s.rangeStart;
  if (quickStart_) {
    ShowWizardPhase(4);
    (void)RunWizardAnalysis();
    // Makes Back lead to the listening page: from index 4 it compares 1 with 3 and takes the
    // smaller, 1.
    previousPage_ = 1;
  } else if (s.rangeStart != 0) {
    // A range start other than 0 counts as already chosen, so the start page is skipped.
    ShowWizardPhase(0);
    previousPage_ = 1;
  } else {
    ShowWizardPhase(5);
  }
  // Forced, because the window still has its full height even where the flag already says the
  // panel is hidden.
  ShowHintsPanel(false, true);
  // The first two commands act only on phase 4, so on another starting page they leave the options
  // as they are. kInfoOnly takes effect on every page.
  if (s.IsOptionSet(rx::kWizardFileTempo)) OnCommandId(kCreateRemix);
  else if (s.IsOptionSet(rx::kWizardAdaptSpeed)) OnCommandId(kAdaptTempo);
  else OnCommandId(kInfoOnly);
  RefreshWizardControls();
  return TRUE;
}

// Computes each control from the state and the phase alone and keeps nothing of its own, so it can
// be called at any time and as often as wanted. It must run after a change of page, options or
// analysis, or the buttons show the old situation.
void CDlgBPMWizzard::RefreshWizardControls() {
  rx::BeatWizardState& s = State();
  const int phase = GetWizardPhase();
  if (const PhaseText* p = PhaseOf(phase)) {
    SetItemText(this, kGroupPhase, rx::ResString(p->titleId, p->title).c_str());
    SetItemText(this, kHintsForPhase, rx::ResString(p->hintId, p->hint).c_str());
    if (hintsShown_) SetItemText(this, kHints, rx::ResString(p->tipId, p->tip).c_str());
  }
  auto show = [this](int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  auto enable = [this](int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
  };
  const bool actions = phase == 4;
  // The bars show from the bar start on.
  s.showBars = phase >= 2 && phase <= 4;
  // Yes and No, and Apply outside a quick start, ask for a locked status as well; Next is content
  // with any finished analysis.
  const bool analysedLocked = s.analysed && s.IsOptionSet(rx::kWizardStatusLocked);
  for (int id : {kCreateRemix, kAdaptTempo, kInfoOnly}) {
    show(id, actions);
    // Bit 0 of the dialog's flags keeps the three action buttons visible but greyed.
    enable(id, actions && (flags_ & 1) == 0);
  }
  // These buttons are BS_CHECKBOX without the automatic toggle, so a click does not change their
  // look. The check is set here from the options, which keeps at most the chosen action pressed.
  if (CWnd* w = GetDlgItem(kCreateRemix)) w->SendMessage(BM_SETCHECK, s.IsOptionSet(rx::kWizardSplitObject) ? 1 : 0);
  if (CWnd* w = GetDlgItem(kAdaptTempo)) w->SendMessage(BM_SETCHECK, s.IsOptionSet(rx::kWizardAdaptSpeed) ? 1 : 0);
  if (CWnd* w = GetDlgItem(kInfoOnly)) w->SendMessage(BM_SETCHECK, s.IsOptionSet(rx::kWizardInfoOnly) ? 1 : 0);
  show(kHintsForPhase, !actions);
  show(kYes, phase == 0);
  show(kNo, phase == 0);
  enable(kYes, phase == 0 && analysedLocked);
  enable(kNo, phase == 0 && analysedLocked);
  show(kYes2, phase == 5);
  enable(kYes2, phase == 5);
  enable(kBack, PageIndex() >= 1);
  SetItemText(this, kBack, ("<< " + rx::ResString(1618, "Back")).c_str());
  if (phase == 4) {
    SetItemText(this, kNextOk, rx::ResString(1620, "Apply").c_str());
    // Apply needs at least one of these four option bits, and in addition a locked analysis or the
    // quick start.
    const bool action = (s.options & (0x10 | 0x20 | 0x40 | 0x80)) != 0;
    enable(kNextOk, action && (analysedLocked || quickStart_));
  } else {
    SetItemText(this, kNextOk, (rx::ResString(21247, "Next") + " >>").c_str());
    // The start page can be left without an analysis, since the analysis needs the position chosen
    // there.
    enable(kNextOk, s.analysed || phase == 5);
  }
  SetItemText(this, kCancel, rx::ResString(21248, "Cancel").c_str());
  UpdateTempoDisplay();
}

// Shows the analysed tempo if there is one, otherwise, on the action page, the tempo stored in the
// project, and otherwise nothing. A tempo of 120 reads "120.000 BPM".
void CDlgBPMWizzard::UpdateTempoDisplay() {
  rx::BeatWizardState& s = State();
  char text[64] = {};
  const float tempo = s.analysed ? s.GetWizardTempo() : 0.0f;
  if (s.analysed && tempo > 0.0f) {
    std::snprintf(text, sizeof text, "%7.3f BPM", static_cast<double>(tempo));
  } else if (GetWizardPhase() == 4 && project_ != nullptr) {
    std::snprintf(text, sizeof text, "%7.3f BPM", rx::GetLoopInfoValue(project_->pi_LoopInfo, 0));
  }
  SetItemText(this, kDetectBpm, text);
  // The tempo page shows values of the same analysis, so it is updated along with the display.
  if (GetWizardPhase() == 1)
    if (StackedPageEntry* e = GetActivePage()) e->UpdatePage(0);
}

// Opening and closing only changes the window's height; the tips' controls stay where they are,
// below the visible edge.
void CDlgBPMWizzard::ShowHintsPanel(bool show, bool force) {
  // Measured once, while the window still has its full height. Measured again after closing, the
  // short height would be taken for the full one and the panel could no longer open.
  if (!hintsMeasured_) {
    RECT w{}, frame{};
    GetWindowRect(&w);
    fullHeight_ = w.bottom - w.top;
    if (CWnd* f = GetDlgItem(kHintsFrame)) {
      f->GetWindowRect(&frame);
      // Both values are screen coordinates, so their difference is a height: a window top of 100
      // and a frame top of 520 give 420.
      shortHeight_ = frame.top - w.top;
    } else {
      // Without the frame both heights are equal, and toggling leaves the window's size alone.
      shortHeight_ = fullHeight_;
    }
    hintsMeasured_ = true;
  }
  if (show == hintsShown_ && !force) return;
  // Set before RefreshWizardControls runs below, because that fills in the tip only while the
  // panel counts as shown.
  hintsShown_ = show;
  RECT w{};
  GetWindowRect(&w);
  SetWindowPos(nullptr, 0, 0, w.right - w.left, show ? fullHeight_ : shortHeight_, SWP_NOMOVE | SWP_NOZORDER);
  SetItemText(this, kShowHints, show ? "Tipps<<" : "Tipps >>");
  RefreshWizardControls();
  CenterWindow();
}

// In client coordinates, as the mouse messages give them. Without the picture control the
// rectangle is empty, and MouseDown then refuses every point.
RECT CDlgBPMWizzard::DisplayRect() const {
  RECT r{};
  if (CWnd* w = GetDlgItem(kImage)) {
    w->GetWindowRect(&r);
    ScreenToClient(&r);
  }
  return r;
}

// Fills peaks_ with one value for each pixel column of the section shown. It runs at every paint,
// so it returns at once while section and width are unchanged.
void CDlgBPMWizzard::ComputePeaks() {
  rx::BeatWizardState& s = State();
  RECT r = DisplayRect();
  const int width = std::max<int>(r.right - r.left, 1);
  if (peaksStart_ == s.sectionStart && peaksEnd_ == s.sectionEnd && static_cast<int>(peaks_.size()) == width) return;
  peaksStart_ = s.sectionStart;
  peaksEnd_ = s.sectionEnd;
  // Zeros first, so a missing sample or an empty section still gives an array of the right width
  // to draw.
  peaks_.assign(static_cast<size_t>(width), 0.0f);
  if (sample_ == nullptr || s.sectionEnd <= s.sectionStart) return;
  const int channels = std::max(sample_->si_Channels, 1);
  const int64_t limit = project_ != nullptr ? project_->pi_Length : s.sectionEnd;
  // The block peaks depend on the sample and its length, not on the section. They are dropped only
  // when one of these changes, so scrolling and zooming can go on using them.
  if (blockPeaksSample_ != sample_ || blockPeaksLimit_ != limit) {
    blockPeaks_.Forget();
    blockPeaksSample_ = sample_;
    blockPeaksLimit_ = limit;
  }
  struct Source {
    rx::SampleInfo* sample;
    int channels;
    int64_t limit;
  } source{sample_, channels, limit};
  // The lambda captures nothing, so that it can be passed as a plain function; what it needs comes
  // through the user pointer. That points to a local, which is valid only during the call to
  // Columns.
  const auto read = [](void* user, int64_t position, int64_t frames, float* out) {
    const auto* src = static_cast<const Source*>(user);
    SampleBlockArgs args;
    args.block = out;
    args.left = src->sample;
    args.right = nullptr;
    args.readEndLimit = src->limit;
    args.end = frames;
    args.position = position;
    args.readSingleChannel = src->channels == 1 ? 1 : 0;
    args.readFloatScaling = 1;
    return ReadSampleBlockFloat(args) >= 0;
  };
  // A read that fell short is tried again at the next paint.
  if (!blockPeaks_.Columns(s.sectionStart, s.sectionEnd, width, limit, channels, read, &source, &peaks_))
    peaksStart_ = peaksEnd_ = -1;
}

// Only marks the picture as out of date; the drawing happens in WM_DRAWITEM. Several calls in a
// row therefore end in one paint, and FALSE leaves out the erasing that would flicker.
void CDlgBPMWizzard::RedrawWizardDisplay() {
  if (CWnd* w = GetDlgItem(kImage)) w->Invalidate(FALSE);
}

// Analyses from the range start to the end marker in two passes and leaves the result in the
// state. False means there was no project, a pass failed or Esc was pressed; only a success sets
// the analysed flag.
bool CDlgBPMWizzard::RunWizardAnalysis() {
  rx::BeatWizardState& s = State();
  if (project_ == nullptr) return false;
  // Must come before the lists are replaced: a running play holds a raw pointer to the old ones.
  StopPlay();
  s.beatList = std::make_unique<rx::BeatLists>(static_cast<float>(Rate()));
  s.analysisMode |= 0x10;
  // At least one frame, even where the range start has reached the end marker.
  const int64_t first = s.rangeStart, last = std::max(s.endMarker, s.rangeStart + 1);
  rx::BeatAnalyzerStream stream;
  BeatDetection found;
  const std::string analysing = rx::ResString(3650, "Analysing...");
  status_.Reset();
  ShowStatus(analysing);
  struct Report {
    CDlgBPMWizzard* dialog;
    std::string text;
    int shown;
    int pass;  // 0 the first, 1 the second: each covers half the bar
  } report{this, analysing, -1, 0};
  // Between the blocks: the share done on the status line, Esc cancels.
  const auto progress = [](void* user, int64_t step, int64_t steps) {
    auto* r = static_cast<Report*>(user);
    // Each pass fills half the bar: step 50 of 100 gives 25 in the first pass and (100 + 50) / 2 =
    // 75 in the second. The divisor is kept at 1 or more for a stream without steps.
    const int percent = static_cast<int>((r->pass * 100 + step * 100 / std::max<int64_t>(steps, 1)) / 2);
    if (percent != r->shown) {
      if (r->shown < 0) r->dialog->status_.SetRange(0, 100);
      // The bar moves at every new percent, but the text is rewritten only when the tens change,
      // for example from 29 to 30.
      const bool tens = percent / 10 != r->shown / 10;
      r->shown = percent;
      if (tens) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %d %%", r->text.c_str(), percent);
        r->dialog->ShowStatus(line);
      }
      (void)r->dialog->status_.SetPos(percent, -1);
    }
    // The high bit tells whether the key is down at this moment, so cancelling does not depend on
    // a key message being handled. False ends the analysis.
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) == 0;
  };
  float tempo = 0.0f;
  bool ok = rx::SetupBeatAnalyzerStream(project_, first, last, &stream) &&
            rx::RunTempoAnalysis(GetBeatAnalyzer(), stream, s, 1, progress, &report, &found, &tempo);
  if (ok) {
    // The second pass over the range the first one analysed (from where
    // its start search found regular onsets) hands the onsets, every
    // agent's beats and at its end the tempo alternatives to new lists:
    // the page's tempo and sequence lists offer the alternatives.
    s.beatList = std::make_unique<rx::BeatLists>(static_cast<float>(Rate()));
    s.analysisMode |= rx::kAnalysisSecondPass;
    report.pass = 1;
    ok = rx::SetupBeatAnalyzerStream(project_, std::max(first, s.rangeStart), last, &stream) &&
         rx::RunTempoAnalysis(GetBeatAnalyzer(), stream, s, 1, progress, &report, &found, &tempo);
  }
  // Cleared after a failure too, so that the next analysis does not start out marked as a second
  // pass.
  s.analysisMode &= ~(rx::kAnalysisSecondPass | rx::kAnalysisFiftySeconds);
  status_.Reset();
  if (!ok) {
    ShowStatus("");
    RefreshWizardControls();
    return false;
  }
  // Where the analysis began: the range start, or where the start search
  // found regular onsets to begin.
  // The lists select the main alternative's chosen sequence, completed
  // with the beats the followed agent's list was made whole with (its ring
  // began a few beats into the range); without alternatives (no agent
  // followed the beats) they take what was found.
  if (s.beatList->SelectedSequence() == nullptr)
    HandDetectionToBeatLists(found, s.beatList.get(), std::max(first, s.rangeStart));
  else
    (void)s.beatList->CompleteSelectedSequence(found.beats, found.tempo);
  s.analysed = true;
  if (found.beats.empty()) s.firstBeat = first;
  // The arrays still describe the beats of the old lists; they are emptied before being built from
  // the new ones.
  s.gridPositions.clear();
  s.gridWords.clear();
  rx::RefreshBeatDisplayArrays(s);
  char text[64];
  std::snprintf(text, sizeof text, "Locked %.1f", static_cast<double>(s.GetWizardTempo()));
  // Stored as well as shown, since StopPlay later puts the state's text back over the playing
  // text.
  s.SetWizardStatusText(text);
  ShowStatus(text);
  RefreshWizardControls();
  RedrawWizardDisplay();
  return true;
}

// Runs one analysis without a progress callback, so it shows no percentage and offers no
// cancelling through Esc. It does nothing once a range start has been chosen.
void CDlgBPMWizzard::QuickAnalysis() {
  rx::BeatWizardState& s = State();
  if (s.rangeStart != 0 || project_ == nullptr) return;
  // The lists stay out of it: what it finds is the state's alone.
  std::unique_ptr<rx::BeatLists> detached = std::move(s.beatList);
  {
    CWaitCursor wait;
    rx::BeatAnalyzerStream stream;
    float tempo = 0.0f;
    if (rx::SetupBeatAnalyzerStream(project_, s.startMarker, std::max(s.endMarker, s.startMarker + 1), &stream))
      (void)rx::RunTempoAnalysis(GetBeatAnalyzer(), stream, s, 4, nullptr, nullptr, nullptr, &tempo);
  }
  // Put back whatever the analysis returned, so the lists are the same as before the call.
  s.beatList = std::move(detached);
  status_.Reset();
  ShowStatus("");
}

// Does nothing when no play runs, so callers can use it without asking first.
void CDlgBPMWizzard::StopPlay() {
  if (!playing_) return;
  playing_ = false;
  // The sound stops with the cursor; the lists may change after it. The
  // preview's state goes too: left set, the next dialog's Play would only
  // stop this play long gone.
  rx::StopPlaybackUnits(1);
  rx::PreviewPlayState() = 0;
  // Drops the pointer to the beat lists that ToggleWizardPlay handed over; after this they may be
  // replaced or freed.
  rx::SetWizardPlayRange(0, 0, nullptr);
  KillTimer(rx::kTimerRefresh);
  status_.Reset();
  ShowStatus(State().statusText);
  RedrawWizardDisplay();
}

// Starts or stops the play. The cursor is not moved by a player's report: start time and start
// position are noted here, and OnTimerId computes the rest.
void CDlgBPMWizzard::ToggleWizardPlay() {
  rx::BeatWizardState& s = State();
  // A tap series waiting for its end must not finish in the middle of the change. TapTempo relies
  // on this order and sets its timer only after calling here.
  KillTimer(rx::kTimerTapSeries);
  KillTimer(rx::kTimerTapToEnd);
  if (playing_) {
    StopPlay();
    s.EndTapSeries();
  } else {
    // Without an analysis there are no beats for the metronome, so one is run first. On the start
    // page the play only serves to find the start, and the analysis waits.
    if (!s.analysed && GetWizardPhase() != 5) (void)RunWizardAnalysis();
    const int phase = GetWizardPhase();
    s.showBars = phase >= 2 && phase <= 4;
    // Set only after the analysis, whose own StopPlay would otherwise take this play for a running
    // one and stop it.
    playing_ = true;
    playStartMs_ = Now();
    // A cursor outside the markers is moved to the nearer one, and an unset cursor starts at the
    // range start.
    playStartPos_ = std::clamp(s.position < 0 ? s.rangeStart : s.position, s.startMarker, s.endMarker);
    SetTimer(rx::kTimerRefresh, 15);
    // The wave from the cursor to "E" with the metronome of the selected beats.
    rx::SetWizardPlayRange(playStartPos_, s.endMarker, s.beatList.get());
    (void)rx::StartPreviewPlay(project_, this, rx::kWizardPlayMode, -1);
    // The time shown is the whole stretch between the markers, not what is left from the cursor:
    // 10000000 frames at 44100 are 226 whole seconds, shown as 03:46.
    const int64_t length = std::max<int64_t>(s.endMarker - s.startMarker, 0) / std::max<int64_t>(Rate(), 1);
    char text[64];
    std::snprintf(text, sizeof text, "%s - %02d:%02d", rx::ResString(1750, "Playing").c_str(),
                  static_cast<int>(length / 60), static_cast<int>(length % 60));
    ShowStatus(text);
    status_.SetRange(0, kPlayBarSteps);
    ShowPlayPosition(playStartPos_);
  }
  RefreshWizardControls();
}

// Turns the collected taps into a tempo. The lists are asked first for a tempo they already hold;
// only if none fits is the range analysed again at the tapped one. Fewer than three taps change no
// tempo, but the series is still closed and the page updated.
void CDlgBPMWizzard::EndTapSeriesNow() {
  rx::BeatWizardState& s = State();
  KillTimer(rx::kTimerTapSeries);
  if (s.beatList && s.tapPositions.size() >= 3) {
    float tempo = 0.0f;
    // Works on a copy, so that the taps stay the same while the calls below change the state.
    const std::vector<int64_t> taps = s.tapPositions;
    if (!s.beatList->TapToTempo(taps, false, &tempo)) {
      // No tempo found fits the taps: the range is followed again at the
      // tapped tempo from the first tap on, and the lists select what was
      // found (the tempo's own grid where nothing follows it).
      const float tapped = s.beatList->TempoFromTaps(taps);
      rx::BeatAnalyzerStream stream;
      if (tapped > 0.0f && rx::SetupBeatAnalyzerStream(project_, s.startMarker, s.endMarker, &stream)) {
        // The first tap becomes the first beat for the new run; a cancelled run puts the earlier
        // first beat back.
        const int64_t kept = s.firstBeat;
        s.firstBeat = taps.front();
        const auto escape = [](void*, int64_t, int64_t) { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) == 0; };
        if (rx::ApplyWizardTempo(GetBeatAnalyzer(), stream, s, tapped, escape, nullptr) == rx::kAnalysisCancelled)
          s.firstBeat = kept;
      }
    }
    s.gridPositions.clear();
    s.gridWords.clear();
    rx::RefreshBeatDisplayArrays(s);
  }
  // Reached on every path, so the next tap begins a new series.
  s.EndTapSeries();
  RefreshWizardControls();
  if (StackedPageEntry* e = GetActivePage()) e->UpdatePage(0);
  RedrawWizardDisplay();
}

// With barMode, while a play runs and lists exist, a tap marks the start of a bar. Every other tap
// joins the tempo series, whose outcome says whether to start the play, wait for more taps or
// finish.
void CDlgBPMWizzard::TapTempo(bool barMode) {
  rx::BeatWizardState& s = State();
  if (barMode && playing_ && s.beatList) {
    // A bar start tapped while it plays: the range is followed again at
    // the wizard's tempo from the first beat shown, and the beat the tap
    // meets starts the bars. Without an analysis to follow (or cancelled)
    // the beat nearest the tap does.
    rx::WizardAnalysisStatus followed = rx::kAnalysisNothingToFollow;
    rx::BeatAnalyzerStream stream;
    const float tempo = s.GetWizardTempo();
    // -999 is treated as no followed agent; the status then stays at nothing to follow, and the
    // lists place the bar by the tap alone.
    if (s.followedAgent != -999 && tempo > 0.0f &&
        rx::SetupBeatAnalyzerStream(project_, s.startMarker, s.endMarker, &stream)) {
      const int64_t kept = s.firstBeat;
      if (!s.gridPositions.empty()) s.firstBeat = s.gridPositions.front();
      // The tap's position has to reach the analyzer before the run below, which looks for the
      // beat it meets.
      rx::SetWizardBarMark(GetBeatAnalyzer(), s.position, 0);
      const auto escape = [](void*, int64_t, int64_t) { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) == 0; };
      followed = rx::ApplyWizardTempo(GetBeatAnalyzer(), stream, s, tempo, escape, nullptr);
      if (followed == rx::kAnalysisCancelled) s.firstBeat = kept;
    }
    if (followed == rx::kAnalysisCancelled || followed == rx::kAnalysisNothingToFollow)
      s.beatList->SetBarOffsetFromTaps({s.position});
    s.gridPositions.clear();
    s.gridWords.clear();
    rx::RefreshBeatDisplayArrays(s);
    if (StackedPageEntry* e = GetActivePage()) e->UpdatePage(0);
    RedrawWizardDisplay();
    return;
  }
  // Taps count from the range start; without a play the cursor does not move, so 0 is passed.
  const int64_t at = playing_ ? s.position - s.rangeStart : 0;
  const rx::TapOutcome o = s.TapTempo(Now(), playing_, at, Rate());
  // Comes before the timer is set, because ToggleWizardPlay stops the tap timers and would remove
  // a new one.
  if (o.startPlayback && !playing_) ToggleWizardPlay();
  if (o.restartSeries > 0) SetTimer(rx::kTimerTapSeries, static_cast<UINT>(o.restartSeries));
  if (o.seriesEnded) EndTapSeriesNow();
  // Set last, since starting the play or ending the series can run an analysis; the mute then goes
  // to the lists that are in use now.
  if (s.beatList) s.beatList->mute = o.muteMetronome;
  if (StackedPageEntry* e = GetActivePage()) e->UpdatePage(0);
  RedrawWizardDisplay();
}

// Shrinks the window to 0.8 or widens it to 1.2 of its length, between 1000 frames and the whole
// range, and centres it on the cursor. In and out are not exact opposites: 100000 becomes 80000
// and then 96000.
void CDlgBPMWizzard::ZoomSection(bool in) {
  rx::BeatWizardState& s = State();
  const int64_t most = std::max<int64_t>(s.endMarker - s.startMarker, 1000);
  const double f = in ? 0.8 : 1.2;
  s.windowLength = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(s.windowLength) * f), 1000, most);
  const int64_t span = s.endMarker - s.windowLength - s.startMarker;
  const int64_t pos = std::max(s.position, s.startMarker);
  // Near an end the section is pushed back inside: with start 0, cursor 20000 and a window of
  // 80000 the centre rule gives -20000, which becomes 0. The inner max keeps the limits in order
  // when the range is shorter than the window.
  s.sectionStart = std::clamp<int64_t>(pos - s.windowLength / 2, s.startMarker,
                                       std::max(s.startMarker, s.endMarker - s.windowLength));
  s.sectionEnd = s.sectionStart + s.windowLength;
  // 0 at the start marker and 1 where the window touches the end marker; 0 too when the window
  // covers everything and there is nothing to scroll.
  s.scrollFraction = span > 0 ? static_cast<double>(s.sectionStart - s.startMarker) / static_cast<double>(span) : 0.0;
  RedrawWizardDisplay();
}

// The common entry for numbered commands, used by the buttons, the keys, the mouse timer and the
// kWizardMessage window message. Unknown codes are ignored.
void CDlgBPMWizzard::HandleWizardMessage(int code) {
  rx::BeatWizardState& s = State();
  switch (code) {
    case 1:
      if (!playing_) ToggleWizardPlay();
      else HandleWizardMessage(2);
      break;
    case 2:
      if (playing_) {
        ToggleWizardPlay();
        // On the start page the cursor returns to the chosen start, so listening does not move it.
        if (GetWizardPhase() == 5) s.position = s.rangeStart;
      }
      RedrawWizardDisplay();
      break;
    case 3:
      if (s.analysed) {
        const int64_t old = s.startMarker;
        s.SetWizardPosition(old, true, Rate());
      } else {
        QuickAnalysis();
      }
      break;
    case 6:
      rx::RefreshBeatDisplayArrays(s);
      RedrawWizardDisplay();
      break;
    // Comes from the mouse timer: a pointer held still outside the picture sends no move messages,
    // so its place is asked for here and the drag goes on.
    case 7: {
      POINT pt{};
      GetCursorPos(&pt);
      ScreenToClient(&pt);
      RECT r = DisplayRect();
      (void)rx::TrackWizardMouse(s, r, pt, hitCode_, dragging_, (GetKeyState(VK_CONTROL) & 0x8000) != 0, Rate());
      RedrawWizardDisplay();
      break;
    }
    case 9: {
      // Space: play, or stop; with Ctrl the cursor stays where the play was.
      const int64_t at = s.position;
      // Read before the toggle, which changes playing_. Afterwards three cases remain: just
      // started leaves the cursor alone, stopped returns it to the start of the play, and stopped
      // with Ctrl keeps it.
      const bool keep = playing_ && (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      ToggleWizardPlay();
      if (!keep && !playing_) s.position = playStartPos_;
      else if (keep) s.position = at;
      RedrawWizardDisplay();
      break;
    }
    default:
      break;
  }
}

// True means the key is used up and goes no further. Called before the dialog's own handling of
// keys.
bool CDlgBPMWizzard::HandleWizardKey(const MSG* msg) {
  if (msg == nullptr) return false;
  rx::BeatWizardState& s = State();
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const int phase = GetWizardPhase();
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_SPACE:
        HandleWizardMessage(9);
        return true;
      case VK_ESCAPE:
        // Esc first ends a running play; only without one does it go on to the dialog, where it
        // cancels.
        if (playing_) {
          HandleWizardMessage(2);
          return true;
        }
        return false;
      case VK_LEFT:
      case VK_RIGHT:
        if (ctrl) {
          ZoomSection(msg->wParam == VK_LEFT);
          return true;
        }
        [[fallthrough]];
      case VK_HOME:
      case VK_END: {
        // The counter grows with each repeat of a held key and is passed to CursorStep, so the
        // step can depend on how long the key is held. Releasing a key sets it back to 0.
        const int64_t step = rx::BeatWizardState::CursorStep(++cursorTicks_, Rate());
        int64_t at = s.position < 0 ? s.rangeStart : s.position;
        if (msg->wParam == VK_LEFT) at -= step;
        else if (msg->wParam == VK_RIGHT) at += step;
        else if (msg->wParam == VK_HOME) at = s.startMarker;
        else at = s.endMarker;
        s.SetWizardPosition(at, true, Rate());
        // On the start page the cursor is the start of the analysis, so the two move together.
        if (phase == 5) s.rangeStart = s.position;
        RedrawWizardDisplay();
        return true;
      }
      default:
        return false;
    }
  }
  if (msg->message == WM_KEYUP) {
    cursorTicks_ = 0;
    return false;
  }
  if (msg->message == WM_CHAR) {
    const int c = static_cast<int>(msg->wParam);
    // On the tempo page T always taps. On the bar pages it does so only while no taps are stored.
    if ((c == 'T' || c == 't') && (phase == 1 || ((phase == 2 || phase == 3) && s.tapPositions.empty()))) {
      TapTempo(false);
      return true;
    }
    // Takes the first shown beat at or after the cursor: with beats at 0, 1000 and 2000 and the
    // cursor at 1500 that is index 2. Past the last beat nothing is set, but the key still counts
    // as used.
    if (c == '0' && !ctrl && phase == 3) {
      // The bar starts at the beat under the cursor.
      for (size_t i = 0; i < s.gridPositions.size(); ++i)
        if (s.gridPositions[i] >= s.position) {
          (void)s.SetBarOffset(static_cast<int>(i % 4), s.beatList ? s.beatList->BeatsPerBar() : 4);
          break;
        }
      return true;
    }
    // The remaining letters, digits and spaces stop here and do not reach the dialog as shortcuts.
    // The range is tested first because isalnum is undefined for values outside that of an
    // unsigned char.
    if ((c >= 0 && c < 128 && std::isalnum(c)) || c == ' ') return true;
  }
  return false;
}

BOOL CDlgBPMWizzard::PreTranslateMessage(MSG* msg) {
  // The wizard looks first; otherwise a focused button would take Space as a click instead of
  // starting the play.
  if (HandleWizardKey(msg)) return TRUE;
  return TStackedDialogBeauty::PreTranslateMessage(msg);
}

void CDlgBPMWizzard::Next() {
  const int i = PageIndex();
  // Noted before the page changes, so Back knows where the user came from.
  previousPage_ = i;
  GoToIndex(i + 1);
  // The action page is shown without a running play.
  if (i + 1 == 4) StopPlay();
  HandleWizardMessage(6);
}

void CDlgBPMWizzard::Back() {
  const int i = PageIndex();
  // Returns over skipped pages: Yes leads from index 1 to 3, and Back from there finds 1 smaller
  // than 2 and goes to 1. Coming from index 2 it goes to 2. A previous page that lies ahead is
  // ignored in favour of the one before.
  const int target = previousPage_ < i - 1 ? previousPage_ : i - 1;
  previousPage_ = i;
  GoToIndex(std::max(target, 0));
  HandleWizardMessage(6);
}

void CDlgBPMWizzard::CancelHandling() {
  rx::BeatWizardState& s = State();
  // While this option is set, a plain cancel such as Esc is refused. The Cancel button and
  // WM_CLOSE clear it first and therefore do close the dialog.
  if (s.IsOptionSet(rx::kWizardRewriteMarkers)) return;
  // The chosen action goes, so code reading the options after a cancel finds none of these set.
  s.ClearOption(0x10 | 0x20 | 0x80 | rx::kWizardQuarterMarkers);
  StopPlay();
  EndDialog(IDCANCEL);
}

// Works in a fixed order: stop the play, write the markers, store the tempo, run the actions, and
// only then close with the result.
void CDlgBPMWizzard::OkHandling() {
  rx::BeatWizardState& s = State();
  StopPlay();
  if (s.IsOptionSet(rx::kWizardInfoOnly) ||
      ((s.IsOptionSet(rx::kWizardSplitObject) || s.IsOptionSet(rx::kWizardAdaptSpeed)) &&
       s.IsOptionSet(rx::kWizardSaveCurrentInfo))) {
    (void)s.WriteBeatListToMarkers(project_);
  } else if (s.IsOptionSet(rx::kWizardRewriteMarkers) && !HasQuarterGridMarkers(project_, 1)) {
    // Reached only when the project has no quarter grid markers, so markers that are already there
    // are not written over on this path.
    s.SetOption(rx::kWizardMarkersRewritten, true);
    (void)s.WriteBeatListToMarkers(project_);
  }
  s.fileTempo = s.GetWizardTempo();
  bool ok = true;
  // The actions are left out only when the no-arrangement option is set and there is a target
  // object; the dialog then still ends with IDOK.
  if (!s.IsOptionSet(rx::kWizardNoArrangement) || s.targetObject == nullptr)
    ok = s.targetObject != nullptr ? rx::RunWizardActions(s.targetObject, s.targetArrangement)
                                   : rx::RunWizardActions(nullptr, nullptr);
  // Failed actions are reported to the caller as a cancel.
  EndDialog(ok ? IDOK : IDCANCEL);
}

void CDlgBPMWizzard::OnCommandId(int id) {
  rx::BeatWizardState& s = State();
  const int phase = GetWizardPhase();
  switch (id) {
    case kBack: Back(); break;
    case kNextOk:
      if (phase == 4) OkHandling();
      else Next();
      break;
    case kCancel:
      s.ClearOption(rx::kWizardRewriteMarkers);
      CancelHandling();
      break;
    case kYes:
    case kYes2:
      if (phase == 0 || phase == 5) {
        previousPage_ = PageIndex();
        // Yes on the listening page confirms the beats and jumps to the bar start, past the tempo
        // page; on the start page it leads to the listening page.
        ShowWizardPhase(phase == 0 ? 3 : 0);
        HandleWizardMessage(6);
      }
      break;
    case kNo:
      if (phase == 0) {
        previousPage_ = PageIndex();
        ShowWizardPhase(1);
      }
      break;
    case kCreateRemix:
    case kAdaptTempo:
      if (phase != 4) break;
      // Exactly one of the two is set and the information-only option is cleared, so the three
      // choices exclude each other.
      s.SetOption(rx::kWizardSplitObject, id == kCreateRemix);
      s.SetOption(rx::kWizardAdaptSpeed, id == kAdaptTempo);
      s.ClearOption(rx::kWizardInfoOnly);
      if (StackedPageEntry* e = GetActivePage()) e->UpdatePage(0);
      RefreshWizardControls();
      break;
    case kInfoOnly:
      s.SetOption(rx::kWizardInfoOnly, true);
      s.ClearOption(rx::kWizardSplitObject | rx::kWizardAdaptSpeed);
      if (StackedPageEntry* e = GetActivePage()) e->UpdatePage(0);
      RefreshWizardControls();
      break;
    case kMute:
      // Reads the box after its automatic toggle. The flag belongs to the beat lists, so without
      // lists the click changes nothing there.
      if (s.beatList) s.beatList->mute = GetDlgItem(kMute) != nullptr && GetDlgItem(kMute)->SendMessage(BM_GETCHECK) == BST_CHECKED;
      break;
    case kHideHints: ShowHintsPanel(false, false); break;
    case kShowHints: ShowHintsPanel(!hintsShown_, false); break;
    case kRewind:
    case kForward: {
      // A second back or ahead of the cursor (of the play, while it plays).
      const int64_t at = (s.position < 0 ? s.rangeStart : s.position) + (id == kRewind ? -Rate() : Rate());
      // Start position and play range are fixed when a play begins, so a jump has to stop the play
      // and begin again at the new cursor.
      const bool was = playing_;
      if (was) StopPlay();
      s.SetWizardPosition(at, true, Rate());
      if (GetWizardPhase() == 5) s.rangeStart = s.position;
      if (was) ToggleWizardPlay();
      RedrawWizardDisplay();
      break;
    }
    case kPlay: HandleWizardMessage(1); break;
    case kStop: HandleWizardMessage(2); break;
    default: break;
  }
}

void CDlgBPMWizzard::OnTimerId(UINT_PTR id) {
  rx::BeatWizardState& s = State();
  if (id == rx::kTimerRefresh && playing_) {
    // Computed from the time passed rather than by counting ticks, so late or lost timer messages
    // cause no drift: 500 ms at 44100 are 22050 frames after the start.
    const int64_t at = playStartPos_ + (Now() - playStartMs_) * Rate() / 1000;
    // The cursor is set exactly on the end marker, and the stop goes through the same path as the
    // Stop button.
    if (at >= s.endMarker) {
      s.position = s.endMarker;
      HandleWizardMessage(2);
      return;
    }
    s.position = at;
    ShowPlayPosition(at);
    if (at > s.sectionEnd || at < s.sectionStart) {
      // The section follows the play; the analysis start stays.
      const int64_t start = s.rangeStart;
      s.SetWizardPosition(at, true, Rate());
      s.rangeStart = start;
    }
    RedrawWizardDisplay();
  } else if (id == rx::kTimerTapSeries) {
    EndTapSeriesNow();
  } else if (id == rx::kTimerMouse) {
    HandleWizardMessage(7);
  }
}

void CDlgBPMWizzard::ShowStatus(const std::string& text) {
  status_.SetText(text);
  SetItemText(this, kStatus, text.c_str());
  // Painted at once, because during an analysis the dialog does not get back to its message loop
  // and the text would appear only at the end.
  if (status_.GetSafeHwnd() != nullptr) status_.UpdateWindow();
}

void CDlgBPMWizzard::ShowPlayPosition(int64_t at) {
  const rx::BeatWizardState& s = State();
  const int64_t span = std::max<int64_t>(s.endMarker - s.startMarker, 1);
  // Kept between 0 and the span, so the bar stays within its steps; halfway gives 500 of 1000. The
  // span is at least 1, which rules out a division by zero.
  const int64_t done = std::clamp<int64_t>(at - s.startMarker, 0, span);
  (void)status_.SetPos(static_cast<int>(done * kPlayBarSteps / span), -1);
}

void CDlgBPMWizzard::MouseDown(POINT pt) {
  rx::BeatWizardState& s = State();
  RECT r = DisplayRect();
  RECT hitRect = r;
  // The area that reacts begins 20 pixels above the picture, but positions are computed with the
  // picture's own rectangle.
  hitRect.top -= 20;
  if (pt.x < r.left || pt.x >= r.right || pt.y < hitRect.top || pt.y >= r.bottom) return;
  // With the capture, moves and the release of the button still arrive when the pointer leaves the
  // window.
  SetCapture();
  hitCode_ = rx::HitTestBeatDisplay(s, hitRect, pt, 63);
  dragging_ = true;
  // A click on nothing in particular moves the cursor.
  if (hitCode_ == 0) hitCode_ = rx::kHitCursor;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (hitCode_ == rx::kHitCursor) {
    const int64_t at = rx::PositionFromX(s, pt.x, r);
    s.SetWizardPosition(at, true, Rate());
    if (GetWizardPhase() == 5) s.rangeStart = s.position;
  } else {
    (void)rx::TrackWizardMouse(s, r, pt, hitCode_, true, ctrl, Rate());
  }
  RedrawWizardDisplay();
}

void CDlgBPMWizzard::MouseMove(POINT pt, bool button) {
  rx::BeatWizardState& s = State();
  RECT r = DisplayRect();
  if (dragging_ && button) {
    if (pt.x < r.left || pt.x > r.right) {
      // Beyond the left or right edge the timer takes over and sends message 7 every 15 ms, so the
      // drag continues without mouse movement. Coming back inside ends it.
      SetTimer(rx::kTimerMouse, 15);
    } else {
      KillTimer(rx::kTimerMouse);
      (void)rx::TrackWizardMouse(s, r, pt, hitCode_, true, (GetKeyState(VK_CONTROL) & 0x8000) != 0, Rate());
      if (hitCode_ == rx::kHitCursor && GetWizardPhase() == 5) s.rangeStart = s.position;
    }
    RedrawWizardDisplay();
  }
}

LRESULT CDlgBPMWizzard::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // A control's message carries its handle in lParam; a click has the notification code 0.
      if (lParam != 0 && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0)) {
        OnCommandId(LOWORD(wParam));
        return 0;
      }
      // Without a control handle this comes from the keyboard, such as Esc.
      if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
        CancelHandling();
        return 0;
      }
      break;
    case kWizardMessage:
      HandleWizardMessage(static_cast<int>(lParam));
      return 0;
    case WM_TIMER:
      OnTimerId(wParam);
      return 0;
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (d != nullptr && d->CtlID == static_cast<UINT>(kImage)) {
        // Prepared only when a paint is due, so a series of changes costs one reading of the wave.
        ComputePeaks();
        rx::DrawBeatDisplay(State(), d->hDC, d->rcItem, peaks_, GetWizardPhase());
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      // The cast to short keeps the sign: during a capture the pointer can be left of the window,
      // and -10 would otherwise arrive as 65526.
      MouseDown(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                (wParam & MK_LBUTTON) != 0);
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        ReleaseCapture();
        KillTimer(rx::kTimerMouse);
        dragging_ = false;
      }
      break;
    case WM_HSCROLL: {
      CWnd* volume = GetDlgItem(kMetroVolume);
      // Both sliders send this message, so the handle in lParam tells them apart.
      if (volume != nullptr && reinterpret_cast<HWND>(lParam) == volume->GetSafeHwnd() && State().beatList) {
        State().beatList->clickAmplitude = MetronomeGain(static_cast<int>(volume->SendMessage(TBM_GETPOS)));
        // Moving the volume slider also ends a mute.
        State().beatList->mute = false;
      }
      CWnd* transport = GetDlgItem(kTransport);
      // During a play the section follows the cursor, so the slider scrolls only while it is
      // stopped. Position 75 of 150 gives the fraction 0.5.
      if (transport != nullptr && reinterpret_cast<HWND>(lParam) == transport->GetSafeHwnd() && !playing_) {
        State().ScrollWizardDisplay(static_cast<double>(transport->SendMessage(TBM_GETPOS)) / 150.0, false);
        RedrawWizardDisplay();
      }
      break;
    }
    case WM_CLOSE:
      State().ClearOption(rx::kWizardRewriteMarkers);
      StopPlay();
      EndDialog(IDCANCEL);
      return 0;
    default:
      break;
  }
  return TStackedDialogBeauty::WindowProc(msg, wParam, lParam);
}
