/*
 * Implements the wizard's pages as thin views on the shared BeatWizardState, reached through the
 * dialog: a page copies the state into its controls in Refresh and writes user input back in
 * OnCommandId. The common base registers the controls, offers keys to the dialog first and turns
 * control notifications into OnCommandId calls followed by a posted wizard message. Longer work,
 * such as an analysis, is requested from the dialog by posted codes, so it starts after the
 * current page switch or notification has been handled. Refresh is not purely a display step on
 * the manipulations page, where it also stores the check boxes as option bits.
 */
#include "effectui/beatwizard/bpm_wizard_pages.h"

#include <string>

#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/wizard_actions.h"
#include "effectui/beatwizard/beat_grid.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/choosers.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

void SetItemText(const CWnd* parent, int id, const char* text) {
  if (CWnd* w = parent->GetDlgItem(id)) w->SetWindowText(text);
}

constexpr const char* kFolder = "qvgui.4.0/";

// Ties a check box or radio button to its option bit. The manipulations page uses the table in
// both directions: at set-up to tick boxes from the options, and in each Refresh to write the
// boxes back.
struct OptionControl {
  int id;
  uint32_t bit;
};
// The settings of the manipulations page and the option bits they set.
constexpr OptionControl kOptionControls[] = {
    {2261, 0x100},    {2263, 0x200},    {2264, 0x400},    {2265, 0x800},     {2275, 0x1000},
    {2276, 0x2000},   {2266, 0x4000},   {2267, 0x8000},   {2268, 0x10000},   {2269, 0x20000},
    {2270, 0x40000},  {4342, 0x100000}, {4343, 0x200000}, {2277, 0x400000},  {2278, 0x800000},
    {2273, 0x1000000}, {4345, rx::kWizardBarMarkers}, {4346, rx::kWizardQuarterMarkers},
};

// Replaces the whole list. The reset also drops the combo's selection, so a caller that wants one
// shown has to set it again afterwards.
void FillCombo(CWnd* combo, const std::vector<std::string>& texts) {
  if (combo == nullptr) return;
  combo->SendMessage(CB_RESETCONTENT);
  for (const auto& t : texts) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

// Gives the text of the selected entry, or an empty string when there is no combo or no selection
// (CB_GETCURSEL then answers -1).
std::string ComboText(CWnd* combo) {
  if (combo == nullptr) return {};
  const LRESULT i = combo->SendMessage(CB_GETCURSEL);
  if (i < 0) return {};
  char text[64] = {};
  combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

// ---- the page base

CBpmWizardPage::CBpmWizardPage(UINT templateId, CDlgBPMWizzard* wizard, const char* layoutFile, int phase)
    : TStackedPageBeauty(templateId, wizard), wizard_(wizard), layoutFile_(layoutFile), phase_(phase) {}

// Register is virtual and so has to be called from here: during the base constructor the derived
// page's version would not be reached. Pages that fill or tick controls call this first and do
// their own set-up afterwards.
BOOL CBpmWizardPage::OnInitDialog() {
  TStackedPageBeauty::OnInitDialog();
  Register();
  (void)LoadDesignerLayout(layoutFile_, TRUE, kFolder);
  return TRUE;
}

// The dialog sees the key before the page does, so its shortcuts work wherever the focus is on the
// page; a key it consumes goes no further.
BOOL CBpmWizardPage::PreTranslateMessage(MSG* msg) {
  if (wizard_ != nullptr && wizard_->HandleWizardKey(msg)) return TRUE;
  return TStackedPageBeauty::PreTranslateMessage(msg);
}

void CBpmWizardPage::OnActivatePage() { Refresh(); }
void CBpmWizardPage::OnDeactivatePage() {}

// A missing control counts as unchecked, and so does a box in the indeterminate state.
bool CBpmWizardPage::Checked(int id) const {
  CWnd* w = GetDlgItem(id);
  return w != nullptr && w->SendMessage(BM_GETCHECK) == BST_CHECKED;
}
void CBpmWizardPage::Check(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
}
void CBpmWizardPage::Show(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}
void CBpmWizardPage::Enable(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

// A nonzero lParam marks a WM_COMMAND sent by a control; menu and accelerator commands carry zero
// and skip this branch. The page handles the notification first, then code 6 is posted rather than
// sent, so the dialog reacts to the state the page has already updated. The base class still
// receives the message.
LRESULT CBpmWizardPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && lParam != 0) {
    OnCommandId(LOWORD(wParam), HIWORD(wParam));
    if (wizard_ != nullptr) wizard_->PostWizard(6);
  }
  return TStackedPageBeauty::WindowProc(msg, wParam, lParam);
}

// ---- the analysis start

CDBWPhaseStartMarker::CDBWPhaseStartMarker(CDlgBPMWizzard* w)
    : CBpmWizardPage(CDlgBPMWizzard::kPageStart, w, "CDBWPhaseStartMarker.ini", 5) {}

void CDBWPhaseStartMarker::Register() { Reg("IDC_STATIC_TEXT", 4804); }

// Sets startPage before posting code 3, because the dialog handles that code later and should find
// the flag in place. The two dialog controls hidden here are shown again by OnDeactivatePage.
void CDBWPhaseStartMarker::OnActivatePage() {
  rx::BeatWizardState& s = wizard_->State();
  s.displayForeColour = 0;
  s.displayBackColour = RGB(217, 220, 224);
  if (s.beatList) s.beatList->ClearSelection();
  s.startPage = true;
  for (int id : {CDlgBPMWizzard::kStaticGroup1, CDlgBPMWizzard::kDetectBpm})
    if (CWnd* c = wizard_->GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  Refresh();
  wizard_->PostWizard(3);
}

void CDBWPhaseStartMarker::OnDeactivatePage() {
  wizard_->State().startPage = false;
  for (int id : {CDlgBPMWizzard::kStaticGroup1, CDlgBPMWizzard::kDetectBpm})
    if (CWnd* c = wizard_->GetDlgItem(id)) c->ShowWindow(SW_SHOW);
  wizard_->PostWizard(5);
}

// ---- the automatic analysis

CDBWPhase1::CDBWPhase1(CDlgBPMWizzard* w) : CBpmWizardPage(CDlgBPMWizzard::kPage1, w, "CDBWPhase1.ini", 0) {}

void CDBWPhase1::Register() { Reg("IDC_STATIC_TEXT", 4804); }

// Code 1 is posted only while the state is not marked as analysed, so coming back to this page
// with a finished analysis does not request another one.
void CDBWPhase1::OnActivatePage() {
  rx::BeatWizardState& s = wizard_->State();
  s.displayForeColour = 0;
  s.displayBackColour = RGB(217, 220, 224);
  wizard_->RedrawWizardDisplay();
  Refresh();
  if (!wizard_->State().analysed) wizard_->PostWizard(1);
}

// ---- tempo and off-beat correction

CDBWPhase2::CDBWPhase2(CDlgBPMWizzard* w) : CBpmWizardPage(CDlgBPMWizzard::kPage2, w, "CDBWPhase2.ini", 1) {}

void CDBWPhase2::Register() {
  Reg("IDC_CB_SPEED", kSpeed);
  Reg("IDC_CB_ONOFFBEAT", kOnOffBeat);
  Reg("IDC_DETECT_BPM", kStatus);
  Reg("IDC_FINDBPM_TAP_TEMPO", kTap);
  Reg("IDC_B_RESET", kReset);
  Reg("IDC_B_MUL_2", kMul2);
  Reg("IDC_B_DIV_2", kDiv2);
  Reg("IDC_STATIC_CORRECTION", kCorrection);
  Reg("IDC_STATIC_TEMPO", kTempo);
  Reg("IDC_STATIC_ACTUAL_POSITION", kActualPosition);
}

// Refills both combos unconditionally and leaves them without a selection; the callers follow with
// Refresh, which selects the current entries.
void CDBWPhase2::FillLists() {
  rx::BeatWizardState& s = wizard_->State();
  FillCombo(GetDlgItem(kSpeed), rx::TempoListTexts(s));
  FillCombo(GetDlgItem(kOnOffBeat), rx::OffBeatListTexts(s));
}

void CDBWPhase2::OnActivatePage() {
  FillLists();
  Refresh();
}

// Shows the current choice without changing it: the factor searches pass false here, while a click
// on the buttons passes true with the same factor and the same 0.05, so a button is enabled on the
// same terms as its click. A status text in the state takes precedence; otherwise the selected
// tempo is printed, 127.5 as "127.50 BPM".
void CDBWPhase2::Refresh() {
  rx::BeatWizardState& s = wizard_->State();
  const bool lists = s.beatList != nullptr && s.beatList->GetSelectedSequenceId() >= 0;
  Enable(kMul2, lists && s.beatList->FindTempoByFactor(2.0f, false, 0.05f));
  Enable(kDiv2, lists && s.beatList->FindTempoByFactor(0.5f, false, 0.05f));
  std::string status = s.statusText;
  if (status.empty() && lists) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f BPM", static_cast<double>(s.beatList->GetSelectedTempo()));
    status = text;
  }
  SetItemText(this, kStatus, status.c_str());
  std::vector<std::string> texts = rx::TempoListTexts(s);
  if (CWnd* c = GetDlgItem(kSpeed)) {
    // The combo is refilled only when the number of entries differs. New texts in equal number
    // would go unnoticed here, which is why the factor buttons call FillLists before Refresh.
    if (c->SendMessage(CB_GETCOUNT) != static_cast<LRESULT>(texts.size())) FillCombo(c, texts);
    c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(rx::CurrentTempoIndex(s, texts)));
  }
  if (CWnd* c = GetDlgItem(kOnOffBeat)) {
    // Taps may have added a sequence.
    const std::vector<std::string> sequences = rx::OffBeatListTexts(s);
    if (c->SendMessage(CB_GETCOUNT) != static_cast<LRESULT>(sequences.size())) FillCombo(c, sequences);
    c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(rx::SelectedSequenceIndex(s)));
  }
}

// Setting a combo's selection by message raises no CBN_SELCHANGE, so the Refresh calls below do
// not lead back into this handler. The cases end in break, not return, so that the tempo display
// is updated after any notification.
void CDBWPhase2::OnCommandId(int id, int code) {
  rx::BeatWizardState& s = wizard_->State();
  switch (id) {
    case kSpeed:
      if (code == CBN_SELCHANGE) {
        rx::ApplyTempoText(s, ComboText(GetDlgItem(kSpeed)));
        FillCombo(GetDlgItem(kOnOffBeat), rx::OffBeatListTexts(s));
        Refresh();
      }
      break;
    case kOnOffBeat:
      if (code == CBN_SELCHANGE && s.beatList) {
        const LRESULT i = GetDlgItem(kOnOffBeat)->SendMessage(CB_GETCURSEL);
        if (i >= 0) (void)rx::SelectSequenceAt(s, static_cast<int>(i));
      }
      break;
    case kTap:
      // The second of two quick clicks can arrive as BN_DOUBLECLICKED instead of BN_CLICKED;
      // without accepting both, fast taps would be lost.
      if (code == BN_CLICKED || code == BN_DOUBLECLICKED) wizard_->TapTempo(false);
      break;
    case kReset:
      if (code == BN_CLICKED && s.beatList) {
        s.beatList->SelectAutomaticChoice();
        // An old status text would hide the tempo of the new choice, since Refresh prefers it.
        s.statusText.clear();
        Refresh();
      }
      break;
    case kMul2:
    case kDiv2:
      if (code == BN_CLICKED && s.beatList && s.beatList->FindTempoByFactor(id == kMul2 ? 2.0f : 0.5f, true, 0.05f)) {
        s.statusText.clear();
        FillLists();
        Refresh();
      }
      break;
    default:
      break;
  }
  wizard_->UpdateTempoDisplay();
}

// ---- the bar start

CDBWPhase4::CDBWPhase4(CDlgBPMWizzard* w) : CBpmWizardPage(CDlgBPMWizzard::kPage4, w, "CDBWPhase4.ini", 3) {}

// The four offset buttons must keep consecutive ids, because Refresh and OnCommandId convert
// between id and offset by adding or subtracting kOffset0.
void CDBWPhase4::Register() {
  Reg("IDC_STATIC_TEXT", kText);
  Reg("IDC_R_OFFSET_0", kOffset0);
  Reg("IDC_R_OFFSET_1", kOffset0 + 1);
  Reg("IDC_R_OFFSET_2", kOffset0 + 2);
  Reg("IDC_R_OFFSET_3", kOffset0 + 3);
  Reg("IDC_FINDBPM_TAP_TEMPO", kTap);
  Reg("IDC_STATIC_METRIK", kMetreLabel);
  Reg("IDC_CB_METRIK", kMetre);
}

BOOL CDBWPhase4::OnInitDialog() {
  CBpmWizardPage::OnInitDialog();
  // The order of the entries is part of the contract: their index is what the metre conversions in
  // Refresh and OnCommandId exchange for beats per bar.
  FillCombo(GetDlgItem(kMetre), {"4/4", "3/4", "2/4"});
  return TRUE;
}

// Ticks the button that matches the bar offset and unticks the others; an offset outside 0 to 3
// leaves all four unticked. Without a beat list the metre is shown for 4 beats.
void CDBWPhase4::Refresh() {
  rx::BeatWizardState& s = wizard_->State();
  const int offset = s.GetBarOffset();
  for (int i = 0; i < 4; ++i) Check(kOffset0 + i, i == offset);
  if (CWnd* c = GetDlgItem(kMetre))
    c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(rx::MetreIndexOfBeatsPerBar(s.beatList ? s.beatList->BeatsPerBar() : 4)));
}

// Handles an offset button, the metre or the tap button. A tap is passed on in bar mode only while
// no tap positions are stored, unlike the tempo page, which forwards each click.
void CDBWPhase4::OnCommandId(int id, int code) {
  rx::BeatWizardState& s = wizard_->State();
  if (id >= kOffset0 && id < kOffset0 + 4 && code == BN_CLICKED) {
    // The button's distance from the first is the offset, so the third button gives 2. With no
    // beat list, or a beat count of zero or less, 4 beats are assumed. Refresh then shows the
    // offset the state really holds.
    const int beats = s.beatList ? s.beatList->BeatsPerBar() : 4;
    (void)s.SetBarOffset(id - kOffset0, beats > 0 ? beats : 4);
    Refresh();
  } else if (id == kMetre && code == CBN_SELCHANGE && s.beatList) {
    const LRESULT i = GetDlgItem(kMetre)->SendMessage(CB_GETCURSEL);
    s.beatList->SetBeatsPerBar(rx::BeatsPerBarOfMetreIndex(static_cast<int>(i)));
  } else if (id == kTap && (code == BN_CLICKED || code == BN_DOUBLECLICKED) && s.tapPositions.empty()) {
    wizard_->TapTempo(true);
  }
}

// ---- the manipulations

CDBWPhase5::CDBWPhase5(CDlgBPMWizzard* w) : CBpmWizardPage(CDlgBPMWizzard::kPage5, w, "CDBWPhase5.ini", 4) {}

void CDBWPhase5::Register() {
  static const struct {
    const char* name;
    int id;
  } names[] = {
      {"IDC_TEXT_EXIT", 2259},
      {"IDC_CHK_REMIX_QUANT", 2261},
      {"IDC_CHK_REMIX_QUANT_RESAM", 2263},
      {"IDC_CHK_REMIX_LOOPED", 2264},
      {"IDC_CHK_REMIX_ADAPT_TEMPO_VIP", 2265},
      {"IDC_CHK_REMIX_GROUPED", 2275},
      {"IDC_CHK_REMIX_CROSSFADES", 2276},
      {"IDC_RAD_ADAPT_TEMPO_VIP", 2266},
      {"IDC_RAD_ADAPT_TEMPO_OBJECT", 2267},
      {"IDC_RAD_USE_TS", 2268},
      {"IDC_RAD_USE_RES", 2269},
      {"IDC_RAD_USE_QUANT", 2270},
      {"IDC_RAD_TEMPO_VIP_GLOBAL", 4342},
      {"IDC_RAD_TEMPO_VIP_TEMPO_MAP", 4343},
      {"IDC_CHK_USE_BAR_POS_MARKER", 2277},
      {"IDC_CHK_USE_QUARTERS", 2278},
      {"IDC_CHK_SAVE_CURRENT_INFO", 2273},
      {"IDC_CHK_GEN_MARKERS_BAR", 4345},
      {"IDC_CHK_GEN_MARKERS_QUARTER", 4346},
      {"IDC_B_COL_REMIX_FG", 2271},
      {"IDC_B_COL_REMIX_BG", 2260},
  };
  for (const auto& n : names) Reg(n.name, n.id);
}

BOOL CDBWPhase5::OnInitDialog() {
  CBpmWizardPage::OnInitDialog();
  rx::BeatWizardState& s = wizard_->State();
  // These boxes have to be ticked from the options before the first Refresh, which copies the
  // boxes back and would otherwise clear options that were set.
  for (int id : {2261, 2263, 2264, 2265, 2267, 2266, 2273})
    for (const auto& c : kOptionControls)
      if (c.id == id) Check(id, s.IsOptionSet(c.bit));
  Check(2268, true);
  // The first two bits belong to controls 2277 and 2278 in kOptionControls, so together with the
  // two marker bits these four options are cleared when the page is created.
  s.ClearOption(0x400000 | 0x800000 | rx::kWizardBarMarkers | rx::kWizardQuarterMarkers);
  return TRUE;
}

// UpdateWindow paints the invalidated page at once instead of waiting for the next paint message.
void CDBWPhase5::OnActivatePage() {
  Refresh();
  Invalidate(TRUE);
  UpdateWindow();
}

// Chooses the visible controls by mode, with splitting tested before speed adaptation and the
// marker boxes as the remaining case, then stores the boxes in the options. Enabling depends on
// the boxes themselves, so a click has to come through here again.
void CDBWPhase5::Refresh() {
  rx::BeatWizardState& s = wizard_->State();
  static const int kSplit[] = {2261, 2263, 2264, 2265, 2275, 2276, 2273, 2271, 2260};
  static const int kAdapt[] = {4342, 4343, 2277, 2278, 2266, 2267, 2268, 2269, 2270, 2273};
  static const int kInfo[] = {4345, 4346};
  // Shows the controls found in the given lists and hides the rest of kAll. The lists arrive as
  // bare pointers, so counts must hold their lengths in the same order. With kSplit, 2273 is shown
  // and 4345 hidden. A control missing from kAll is never switched.
  auto showOnly = [this](std::initializer_list<const int*> shown, std::initializer_list<size_t> counts) {
    static const int kAll[] = {2261, 2263, 2264, 2265, 2275, 2276, 2273, 2271, 2260, 4342,
                               4343, 2277, 2278, 2266, 2267, 2268, 2269, 2270, 4345, 4346};
    for (int id : kAll) {
      bool on = false;
      auto c = counts.begin();
      for (const int* list : shown) {
        for (size_t i = 0; i < *c; ++i) on = on || list[i] == id;
        ++c;
      }
      Show(id, on);
    }
  };
  if (s.IsOptionSet(rx::kWizardSplitObject)) {
    s.displayForeColour = s.remixForeColour;
    s.displayBackColour = s.remixBackColour;
    SetItemText(this, kHeading, rx::ResString(3386, "Split object").c_str());
    showOnly({kSplit}, {std::size(kSplit)});
    Enable(2263, Checked(2261));
  } else if (s.IsOptionSet(rx::kWizardAdaptSpeed)) {
    SetItemText(this, kHeading, rx::ResString(3387, "Adapt speed").c_str());
    showOnly({kAdapt}, {std::size(kAdapt)});
    // The object choice swaps two groups: ticked, it enables 2268 to 2270 and disables 4342, 4343,
    // 2277 and 2278; unticked, the reverse.
    const bool object = Checked(kAdaptObject);
    for (int id : {2268, 2269, 2270}) Enable(id, object);
    for (int id : {4342, 4343, 2277, 2278}) Enable(id, !object);
  } else {
    const bool info = s.IsOptionSet(rx::kWizardInfoOnly) && (wizard_->Flags() & 1) == 0;
    SetItemText(this, kHeading, info ? rx::ResString(3388, "Only apply file information.").c_str() : "");
    showOnly({kInfo}, {std::size(kInfo)});
  }
  if ((wizard_->Flags() & 2) == 0) s.ClearOption(rx::kWizardSaveCurrentInfo);
  // Hidden and disabled boxes are read too, so a ticked box keeps its bit set when the mode hides
  // it. A bit from this table changed elsewhere lasts only until the next Refresh unless its box
  // is changed as well.
  for (const auto& c : kOptionControls) s.SetOption(c.bit, Checked(c.id));
}

// The colour buttons return early because they touch no option bit; other clicks go to Refresh,
// which updates the enabled controls and stores the boxes.
void CDBWPhase5::OnCommandId(int id, int code) {
  if (code != BN_CLICKED) return;
  rx::BeatWizardState& s = wizard_->State();
  if (id == kColourFore || id == kColourBack) {
    // The remix colours, shown in the wave display as the pieces will be.
    const bool fore = id == kColourFore;
    CColorDialog chooser(fore ? s.remixForeColour : s.remixBackColour, CC_FULLOPEN | CC_RGBINIT, this);
    // Cancelling leaves both colours as they were. On OK the chosen colour goes into the remix
    // setting and the display colour alike, so the redraw shows it immediately.
    if (chooser.DoModal() == IDOK) {
      (fore ? s.remixForeColour : s.remixBackColour) = chooser.GetColor();
      (fore ? s.displayForeColour : s.displayBackColour) = chooser.GetColor();
      wizard_->RedrawWizardDisplay();
    }
    return;
  }
  Refresh();
}
