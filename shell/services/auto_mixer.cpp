/*
 * Runs a dialog that picks the mixer's input line and sets its volume, by hand or automatically.
 * One timer drives the channel search until it has a result; the other keeps list and slider in
 * step with the mixer and does the automatic levelling. While mixer_.searching is set, the update
 * timer and the list's selection handler leave the mixer alone. OK stores the choices in settings
 * shared by the whole program; Cancel first puts the opening line and volume back.
 */
#include "shell/services/auto_mixer.h"
#include "platform/ui/dlg/template_builder.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"

namespace rx {
namespace {

constexpr int kLineList = 483;
constexpr int kVolume = 1001;
constexpr int kAutoFind = 4980;
constexpr int kSearchAgain = 4981;
constexpr int kAutoBalance = 4982;
constexpr UINT_PTR kSearchTimer = 1;
constexpr UINT_PTR kUpdateTimer = 2;

ui::dlg::DialogTemplate AutoMixerTemplate() {
  ui::dlg::DialogTemplate t = dlgt::Frame("Input and level automation", 220, 150);
  t.items.push_back({"Static", 4983, "Active input channel:", 10, 8, 100, 8, SS_LEFT | WS_VISIBLE});
  t.items.push_back({"ComboBox", kLineList, "", 10, 18, 130, 80, CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL});
  t.items.push_back({"Static", 4984, "Volume:", 160, 8, 40, 8, SS_LEFT | WS_VISIBLE});
  t.items.push_back({kTrackbarClass, kVolume, "", 165, 18, 20, 90, TBS_VERT | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", kAutoFind, "Automatically find input channel", 10, 40, 140, 10,
                     BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", kAutoBalance, "Automatic balance adjustment", 10, 54, 140, 10,
                     BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", kSearchAgain, "Search channel again", 10, 70, 100, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", IDOK, "OK", 10, 128, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", IDCANCEL, "Cancel", 64, 128, 50, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", 57670, "Help...", 118, 128, 50, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  return t;
}

}  // namespace

AutoMixerSettings& GetAutoMixerSettings() {
  static AutoMixerSettings s;
  return s;
}

// The template is added once per process, however many dialogs are made. It must be there before
// the dialog's window is created, so the constructor calls this.
void RegisterAutoMixerTemplate() {
  RegisterStandardControls();
  static std::once_flag once;
  std::call_once(once, [] { ui::dlg::ProgramModule().AddDialog(kAutoMixerDialog, AutoMixerTemplate()); });
}

// A null backend selects the system's mixer; one that is passed in is taken over.
CAutoMixer::CAutoMixer(int device, CWnd* parent, std::unique_ptr<audio::MixerBackend> backend)
    : CDialog(kAutoMixerDialog, parent),
      mixer_(backend ? std::move(backend) : audio::MakeSystemMixerBackend()),
      device_(device) {
  RegisterAutoMixerTemplate();
}

// Reads the combo box, not the mixer. With nothing selected CB_GETCURSEL gives -1 and the result
// is empty.
std::string CAutoMixer::ChosenLine() const {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kLineList);
  const auto sel = ::SendMessage(list, CB_GETCURSEL, 0, 0);
  if (sel < 0) return {};
  char text[128] = {};
  ::SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return text;
}

// Resetting the list also drops its selection, so ChosenLine() is empty until a caller selects an
// entry.
void CAutoMixer::FillLines() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kLineList);
  ::SendMessage(list, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> lines;
  mixer_.ListSourceLines(&lines);
  for (const std::string& l : lines) ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
}

// A vertical trackbar has its minimum at the top, so the position is turned round: with limits 0
// and 100, volume 70 stands at position 30. The guard keeps WindowProc from taking a scroll
// message sent meanwhile for a move by the user.
void CAutoMixer::UpdateSlider() {
  HWND slider = ::GetDlgItem(GetSafeHwnd(), kVolume);
  const int v = mixer_.GetSetSourceVolume(ChosenLine(), 0, false);
  sliderGuard_ = true;
  ::SendMessage(slider, TBM_SETPOS, TRUE, mixer_.volumeMax - mixer_.volumeMin - v);
  sliderGuard_ = false;
}

// A second call during a search does nothing. The list is filled first because OnSearchTimer
// selects the line it found in it.
void CAutoMixer::StartSearch() {
  if (mixer_.searching) return;
  FillLines();
  mixer_.bestLevel = 0;
  mixer_.searching = true;
  mixer_.StartChannelSearch();
  SetTimer(kSearchTimer, 500, nullptr);
}

BOOL CAutoMixer::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  remembered_ = GetAutoMixerSettings().rememberedLine;
  // The bits mean "off": 1 for the balance, 2 for finding the channel. So 0 checks both boxes, and
  // 2 checks only the balance.
  flags_ = GetAutoMixerSettings().flags;
  ::CheckDlgButton(d, kAutoFind, (flags_ & 2) ? BST_UNCHECKED : BST_CHECKED);
  ::CheckDlgButton(d, kAutoBalance, (flags_ & 1) ? BST_UNCHECKED : BST_CHECKED);
  // Line and volume are read before anything below selects another source; OnCancel needs them to
  // restore the mixer.
  mixer_.SelectOrGetSource(&openingLine_, false);
  openingVolume_ = mixer_.GetSetSourceVolume(openingLine_, 0, false);
  HWND slider = ::GetDlgItem(d, kVolume);
  ::SendMessage(slider, TBM_SETRANGEMIN, FALSE, mixer_.volumeMin);
  ::SendMessage(slider, TBM_SETRANGEMAX, TRUE, mixer_.volumeMax);
  ::SendMessage(slider, TBM_SETPAGESIZE, 0, 5);
  std::string line = remembered_;
  // A remembered line that the mixer can't select counts as none: it is forgotten and a search
  // starts.
  if (!line.empty() && mixer_.SelectOrGetSource(&line, true)) {
    FillLines();
    ::SendMessage(::GetDlgItem(d, kLineList), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                reinterpret_cast<LPARAM>(line.c_str()));
    ::CheckDlgButton(d, kAutoFind, BST_UNCHECKED);
  } else {
    remembered_.clear();
    ::CheckDlgButton(d, kAutoFind, BST_CHECKED);
    StartSearch();
  }
  SetTimer(kUpdateTimer, 500, nullptr);
  return TRUE;
}

// A tick result other than 0 means the search goes on. At 0 the best line is selected in mixer and
// list; if it is empty or not listed, the list shows its first entry, and a later update tick can
// bring it back in step with the mixer.
void CAutoMixer::OnSearchTimer() {
  if (mixer_.ChannelSearchTick() != 0) return;
  KillTimer(kSearchTimer);
  mixer_.searching = false;
  std::string best = mixer_.bestName;
  mixer_.SelectOrGetSource(&best, true);
  HWND list = ::GetDlgItem(GetSafeHwnd(), kLineList);
  if (best.empty() ||
      ::SendMessage(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(best.c_str())) < 0) {
    ::SendMessage(list, CB_SETCURSEL, 0, 0);
  }
  mixer_.previous = ChosenLine();
}

void CAutoMixer::OnUpdateTimer() {
  HWND d = GetSafeHwnd();
  ::EnableWindow(::GetDlgItem(d, kSearchAgain), mixer_.searching ? FALSE : TRUE);
  // Returns before KillTimer, so the timer keeps ticking and the work resumes after the search.
  if (mixer_.searching) return;
  // Stopped for the work and set again at the end: no tick enters a pass still running, and the
  // next comes 500 ms after this one is done.
  KillTimer(kUpdateTimer);
  HWND list = ::GetDlgItem(d, kLineList);
  // An open drop-down list is left alone, so that the entry doesn't change while the user is
  // choosing. Otherwise the list follows a source selected elsewhere, and that line becomes the
  // remembered one.
  if (!::SendMessage(list, CB_GETDROPPEDSTATE, 0, 0)) {
    std::string selected;
    if (mixer_.SelectOrGetSource(&selected, false) && !selected.empty() &&
        !audio::SameLineName(selected, ChosenLine())) {
      ::SendMessage(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(selected.c_str()));
      remembered_ = selected;
    }
  }
  UpdateSlider();
  // Runs after UpdateSlider, so the slider shows a changed level only at the next tick.
  if (::IsDlgButtonChecked(d, kAutoBalance) == BST_CHECKED) mixer_.AutoLevelStep(ChosenLine());
  SetTimer(kUpdateTimer, 500, nullptr);
}

BOOL CAutoMixer::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (id == kLineList && code == CBN_SELCHANGE && !mixer_.searching) {
    mixer_.bestLevel = 0;
    mixer_.bestName = ChosenLine();
    std::string line = mixer_.bestName;
    mixer_.SelectOrGetSource(&line, true);
    // With automatic finding on, a choice by hand applies now but isn't remembered.
    if (::IsDlgButtonChecked(d, kAutoFind) != BST_CHECKED) remembered_ = line;
    UpdateSlider();
    return TRUE;
  }
  if (id == kSearchAgain && code == BN_CLICKED) {
    StartSearch();
    return TRUE;
  }
  if (id == kAutoBalance && code == BN_CLICKED) {
    // Clears the bit, then sets it if the box is unchecked: from 3, checking the box gives 2.
    flags_ = (flags_ & ~1u) | (::IsDlgButtonChecked(d, kAutoBalance) == BST_CHECKED ? 0u : 1u);
    return TRUE;
  }
  if (id == kAutoFind && code == BN_CLICKED) {
    const bool on = ::IsDlgButtonChecked(d, kAutoFind) == BST_CHECKED;
    flags_ = (flags_ & ~2u) | (on ? 0u : 2u);
    // Without automatic finding the dialog needs a line to stay with; if none is chosen, the box
    // is checked again.
    if (!on) {
      const std::string chosen = ChosenLine();
      if (!chosen.empty()) {
        remembered_ = chosen;
      } else {
        ::CheckDlgButton(d, kAutoFind, BST_CHECKED);
        remembered_.clear();
      }
    }
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CAutoMixer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    if (wParam == kSearchTimer) OnSearchTimer();
    else if (wParam == kUpdateTimer) OnUpdateTimer();
    return 0;
  }
  if (msg == WM_VSCROLL && !sliderGuard_ && LOWORD(wParam) <= TB_ENDTRACK) {
    // The user moves the volume: the automatic level steps aside.
    ::CheckDlgButton(GetSafeHwnd(), kAutoBalance, BST_UNCHECKED);
    // CheckDlgButton sends no BN_CLICKED, so the flag is set here by hand. Left checked, the box
    // would let the next update tick adjust the volume the user has just set.
    flags_ |= 1;
    // Asked of the control because the message carries a position only for the thumb codes.
    const auto pos = static_cast<int>(::SendMessage(::GetDlgItem(GetSafeHwnd(), kVolume), TBM_GETPOS, 0, 0));
    mixer_.GetSetSourceVolume(ChosenLine(), mixer_.volumeMax - pos, true);
    return 0;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

// Keeps at most 63 characters of the name. An empty name makes the next dialog start with a
// search.
void CAutoMixer::StoreSettings() {
  AutoMixerSettings& s = GetAutoMixerSettings();
  s.rememberedLine = remembered_.substr(0, 63);
  s.flags = flags_;
}

void CAutoMixer::OnOK() {
  KillTimer(kSearchTimer);
  KillTimer(kUpdateTimer);
  HWND d = GetSafeHwnd();
  // Taken afresh from the boxes, as OnInitDialog and WindowProc also check and uncheck them by
  // code: both checked gives 0, only the balance unchecked gives 1.
  flags_ = (::IsDlgButtonChecked(d, kAutoBalance) == BST_CHECKED ? 0u : 1u) |
           (::IsDlgButtonChecked(d, kAutoFind) == BST_CHECKED ? 0u : 2u);
  StoreSettings();
  CDialog::OnOK();
}

void CAutoMixer::OnCancel() {
  KillTimer(kSearchTimer);
  KillTimer(kUpdateTimer);
  HWND d = GetSafeHwnd();
  flags_ = (::IsDlgButtonChecked(d, kAutoBalance) == BST_CHECKED ? 0u : 1u) |
           (::IsDlgButtonChecked(d, kAutoFind) == BST_CHECKED ? 0u : 2u);
  // The opening line is selected again before its volume is set back.
  mixer_.SelectOrGetSource(&openingLine_, true);
  mixer_.GetSetSourceVolume(openingLine_, openingVolume_, true);
  // Reloaded so that StoreSettings writes back the line stored before; the flags are still saved
  // as the boxes stand.
  remembered_ = GetAutoMixerSettings().rememberedLine;
  StoreSettings();
  CDialog::OnCancel();
}

}  // namespace rx
