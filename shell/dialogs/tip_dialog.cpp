/*
 * Shows the tip dialog at the start and carries out what the user picked in it. ShowTipOfTheDay
 * registers the template and runs the dialog; the handlers mostly just note a command, a recent
 * entry, dropped files or a choice and close through OnOK. Once the dialog is destroyed,
 * ShowTipOfTheDay acts on those notes, so that loading, playing and recording do not run
 * underneath a modal window. The tips come from a text file whose reading position is kept in the
 * settings between starts, beside the box that says whether the dialog comes again.
 */
#include "shell/dialogs/tip_dialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/core/failure.h"
#include "guikit/legacy/legacy_paint.h"
#include "engine/services/strings.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/recentfiles.h"
#include "shell/dialogs/install_config.h"
#include "shell/dialogs/program_colour_scheme.h"
#include "shell/dialogs/tutorial_material.h"
#include "shell/frame/frame_commands.h"
#include "shell/objecteditor/default_arrangement.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/recorder_window.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "shell/view/drop_files.h"
#include "shell/view/open_file.h"

namespace rx {

namespace {

// Holds "StartUp", "FilePos" and "TimeStamp".
constexpr const char* kSection = "Tip";
constexpr int kStringNoTipsFile = 107;  // "The file"
constexpr int kStringFirstVideo = 1567, kStringSecondVideo = 1568;
// The arrows' pictures: previous 713 (714 pressed), next 711 (712 pressed).
constexpr UINT kPreviousPicture = 713, kPreviousPressed = 714, kNextPicture = 711, kNextPressed = 712;
constexpr int kArrowStyle = 0x40008;
constexpr int kMsgProblemsReading = 108;  // "Problems reading the file"
constexpr int kMsgInsertInstallationCd = 228;
constexpr uint32_t kFlagRecordChoice = 0x2000;  // of "Flags"
constexpr int kRecordPreset = 6;
constexpr int kNewArrangementPreset = 5;
constexpr unsigned kCmdFrameChoice = 57666;
constexpr unsigned kCmdHelpContents = 33572;
constexpr int kMsgInsertCdForVideos = 117;
constexpr unsigned kCmdLoadProject = 32899, kCmdNewProject = 32907, kCmdLoadAudio = 32983, kCmdRecord = 32903,
                   kCmdTask = 42197;
constexpr unsigned kFirstVideoItem = 34600;  // item n of the video menu: 34599 + n
constexpr int kVideoKeys = 20;
constexpr int kRecentNameLength = 100;
constexpr int kRecentItemHeight = 15;
// Offered in the recent list while the user has no recent file yet, below
// the program folder.
constexpr const char* kDemoFallback[] = {"Audio/velmora demo 2004/velmora demo 2004.vip",
                                         "Audio/demo_9_tsr_pro/9demo.vip"};

void RegisterTemplate() {
  using namespace dlgt;
  // The dialog is found by the id this is registered under, so registering has to come before a
  // CTipDlg is run. Code that touches a control looks it up first, since a layout need not contain
  // all of them.
  DialogTemplate t = dlgt::Frame("Tip of the day", 380, 160);
  Static(t, CTipDlg::kTipText, "", 10, 10, 240, 72);
  Static(t, CTipDlg::kRecentCaption, "Recent files:", 10, 88, 240);
  t.items.push_back({"ListBox", CTipDlg::kRecentList, "", 10, 98, 240, 36,
                     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE});
  // The first steps of the user's work, one under the other.
  const struct {
    int id;
    const char* text;
  } steps[] = {{CTipDlg::kNewProject, "New pro&ject"},          {CTipDlg::kLoadProject, "Load &project..."},
               {CTipDlg::kLoadAudio, "Load &audio file..."},     {CTipDlg::kRecordNow, "&Record..."},
               {CTipDlg::kNewArrangement, "New arran&gement"},  {CTipDlg::kVideoMenu, "Tutorial &videos..."},
               {CTipDlg::kStartWorking, "Start &working"}};
  short y = 10;
  for (const auto& step : steps) {
    Push(t, step.id, step.text, 262, y, 108);
    // Seven buttons from 10 in steps of 17 put the last one at 112, above the row of arrows and
    // Close at 140.
    y = static_cast<short>(y + 17);
  }
  Check(t, CTipDlg::kShowAtStart, "&Show Tips at Start", 10, 142, 110);
  // Back and on through the tips, beside the tip text's lower edge.
  Push(t, CTipDlg::kPreviousArrow, "<", 206, 140, 20);
  Push(t, CTipDlg::kNextArrow, ">", 230, 140, 20);
  Push(t, CTipDlg::kNextTip, "&Next Tip", 262, 140, 52);
  Push(t, IDOK, "&Close", 318, 140, 52);
  Register(kTipDialog, std::move(t));
}

void ProblemsReading() { (void)ShowMessageId(kMsgProblemsReading, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

void FillRecentListBox(HWND list, const std::vector<std::string>& names) {
  if (list == nullptr) return;
  // Each row keeps the index of its name as item data, because blank names get no row and row
  // numbers then differ from list indexes. The names "a", "", "c" make two rows carrying 0 and 2;
  // OpenSelectedRecent reads that number back.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    // LB_ADDSTRING answers an error with a negative number, which must not be used as a row.
    if (at < 0) continue;
    (void)::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    (void)::SendMessage(list, LB_SETITEMHEIGHT, static_cast<WPARAM>(at), kRecentItemHeight);
  }
}

std::vector<std::string> RecentDisplayNames(int maxLength) {
  std::vector<std::string> names;
  CWinApp* app = AfxGetApp();
  const CRecentFileList* list = app != nullptr ? app->m_pRecentFileList : nullptr;
  if (list == nullptr) return names;
  std::error_code ec;
  // With the error code given, an unreadable current folder yields an empty path instead of an
  // exception.
  const std::string here = std::filesystem::current_path(ec).string();
  for (int i = 0; i < list->GetSize(); ++i) {
    std::string shown;
    const std::string path = (*list)[i].GetString();
    if (!path.empty()) {
      // The list shortens its names for the menu; a list of one entry does
      // it the same way at the length asked for here.
      CRecentFileList one(list->m_nStart, "", "File%d", 1, maxLength);
      one.Add(path.c_str());
      CString name;
      if (one.GetDisplayName(name, 0, here.c_str(), TRUE)) shown = name.GetString();
    }
    // A blank entry is pushed too, so that index i here stays index i of the program's recent
    // list; dropping it would make a later pick open the wrong file.
    names.push_back(shown);
  }
  return names;
}

std::string TipsFilePath() { return platform::ProgramFolder() + "/tips.txt"; }

CTipDlg::CTipDlg(CWnd* parent) : CBeautyDialog(kTipDialog, parent, BDF_PROGRAM_DEFAULT) {
  // "StartUp" is stored the other way round from the box.
  showAtStart_ = ReadIniInt(kSection, "StartUp", 0) == 0;
  int64_t position = ReadIniInt(kSection, "FilePos", 0);
  const std::string path = TipsFilePath();
  if (!file_.Open(path)) {
    // The message takes the place of a tip. The file stays closed, which OnInitDialog uses to grey
    // the Next button and OnCommand to leave this text standing.
    tip_ = ResString(kStringNoTipsFile, "The file") + " \"" + path + "\" could not be opened: there are no tips to show.";
    return;
  }
  // A new tips file starts at its first tip.
  const std::string stamp = TipsFileStamp(path);
  if (ReadIniString(kSection, "TimeStamp", "") != stamp) {
    (void)WriteIniString(kSection, "TimeStamp", stamp.c_str());
    // An offset saved for the former contents could land in the middle of a tip, so it is dropped
    // when the stamp differs.
    position = 0;
  }
  if (!file_.Seek(position)) {
    ProblemsReading();
    // The file is still there: its first tip is shown.
    if (!file_.Seek(0)) return;
  }
  // Reads the first tip before there is a window; OnInitDialog puts it on the screen through
  // Refresh.
  NextTip();
}

CTipDlg::~CTipDlg() {
  // Done on destruction, so the place is kept however the dialog was closed and the next start
  // reads on from it. Without an open file the stored position is left as it was.
  if (file_.IsOpen()) (void)WriteIniInt(kSection, "FilePos", static_cast<int>(file_.Position()));
}

// Changes tip_ alone; the caller has to call Refresh for the window to show it.
void CTipDlg::NextTip() {
  bool readable = true;
  tip_ = file_.Next(&readable);
  if (!readable) ProblemsReading();
}

void CTipDlg::Refresh() {
  // Also writes the check box from showAtStart_, so a caller must read the box into that member
  // first or the user's latest click is lost.
  if (GetSafeHwnd() == nullptr) return;
  ::SetDlgItemText(GetSafeHwnd(), kTipText, tip_.c_str());
  ::CheckDlgButton(GetSafeHwnd(), kShowAtStart, showAtStart_ ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CTipDlg::OnInitDialog() {
  // The base class comes first; the steps below change the controls of a dialog that is already
  // set up.
  CBeautyDialog::OnInitDialog();
  if (!file_.IsOpen()) ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kNextTip), FALSE);
  // A choice that could not be carried out is not offered.
  const auto offer = [this](int id, bool there) {
    if (HWND item = ::GetDlgItem(GetSafeHwnd(), id); item != nullptr) ::EnableWindow(item, there ? TRUE : FALSE);
  };
  // The tutorial videos of the choice buttons play from the installation CD.
  std::string first = ResString(kStringFirstVideo, "bitmaps\\restorix_Tutorial.avi");
  std::string second = ResString(kStringSecondVideo, "bitmaps\\restorix_Tutorial2.avi");
  // The search is handed the address of a local copy, so whatever it writes there goes no further;
  // ShowTipOfTheDay fetches the names again when a video is to play.
  offer(kFirstVideo, FindFileOnCdDrives(&first));
  offer(kSecondVideo, FindFileOnCdDrives(&second));
  // Here the answer merely enables the button. The call that loads the project, with false,
  // follows in ShowTipOfTheDay.
  offer(kDemoProject, LoadDemoProject(kTipDemoProject, true));
  MakeArrows();
  FillRecentList();
  // The template decides which of the buttons are there.
  static constexpr int kColoured[] = {kNewProject, kLoadAudio, kLoadProject, kStartWorking, kNewArrangement,
                                      kDemoProject, kHelpIndex, kVideoMenu, kNextTip, IDOK, kRecordNow, kTaskCommand};
  // Counts the buttons found, not the ids tried, so buttons_ fills without gaps. It needs room for
  // all twelve ids, although the template above lays out nine of them.
  size_t used = 0;
  for (int id : kColoured) {
    if (::GetDlgItem(GetSafeHwnd(), id) == nullptr) continue;
    (void)buttons_[used++].Attach(static_cast<UINT>(id), this, RGB(192, 192, 192), 0, RGB(160, 160, 160),
                                  ::GetSystemMetrics(SM_CXEDGE));
  }
  DragAcceptFiles(TRUE);
  Refresh();
  return TRUE;
}

void CTipDlg::MakeArrows() {
  const struct {
    int id;
    UINT picture, pressed;
  } arrows[] = {{kPreviousArrow, kPreviousPicture, kPreviousPressed}, {kNextArrow, kNextPicture, kNextPressed}};
  for (size_t i = 0; i < std::size(arrows); ++i) {
    if (::GetDlgItem(GetSafeHwnd(), arrows[i].id) == nullptr) continue;
    // Without the pictures the template's own button stays, text and all.
    CDIB probe;
    if (!LoadSkinResourcePicture(arrows[i].picture, &probe, false)) continue;
    // arrows_ runs in the order of the table, previous then next; the slot of an arrow that is
    // skipped simply stays unattached. Subclassing comes first, as the set-up works on the
    // attached button.
    if (!arrows_[i].SubclassDlgItem(static_cast<UINT>(arrows[i].id), this)) continue;
    (void)arrows_[i].SetupFromResources(arrows[i].id, arrows[i].picture, arrows[i].pressed, nullptr, kArrowStyle, 0,
                                        0, 0, 0, nullptr);
  }
}

void CTipDlg::FillRecentList() {
  const HWND list = ::GetDlgItem(GetSafeHwnd(), kRecentList);
  if (list == nullptr) return;
  std::vector<std::string> names = RecentDisplayNames(kRecentNameLength);
  // Also true for an empty vector, so a list without entries and a list of blank ones both get the
  // demos.
  const bool none = std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); });
  CWinApp* app = AfxGetApp();
  if (none && app != nullptr && app->m_pRecentFileList != nullptr) {
    // Added last to first, so that the first demo ends on top.
    for (auto it = std::rbegin(kDemoFallback); it != std::rend(kDemoFallback); ++it) {
      const std::string demo = platform::ProgramFolder() + "/" + *it;
      if (platform::FileExists(demo)) app->AddToRecentFileList(demo.c_str());
    }
    // Read again because the demos are now real entries of the program's list; the row data must
    // index the list as it stands after the additions.
    names = RecentDisplayNames(kRecentNameLength);
  }
  FillRecentListBox(list, names);
}

// Opens nothing itself: it notes the entry and closes the dialog. False means no row was selected,
// and the caller may then treat the key press as usual.
bool CTipDlg::OpenSelectedRecent() {
  const HWND list = ::GetDlgItem(GetSafeHwnd(), kRecentList);
  if (list == nullptr) return false;
  const LRESULT at = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  recent_ = static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  OnOK();
  return true;
}

// The command is held in command_ and posted to the main window after the modal loop has ended.
void CTipDlg::CloseWithCommand(unsigned command) {
  command_ = command;
  OnOK();
}

void CTipDlg::TakeDrop(HDROP drop) {
  POINT at{};
  dropped_ = TakeDroppedFiles(drop, &at);
  ::ClientToScreen(GetSafeHwnd(), &at);
  // The drop point is turned into screen coordinates while the dialog's window still exists; the
  // main window, which takes the files later, cannot use coordinates relative to this dialog.
  dropPoint_ = at;
  OnOK();
}

BOOL CTipDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The skin's picture arrows tell their press and release as well as the
  // click: only the click steps, once.
  if ((LOWORD(wParam) == kNextArrow || LOWORD(wParam) == kPreviousArrow) && HIWORD(wParam) != BN_CLICKED) return TRUE;
  switch (LOWORD(wParam)) {
    case kNextTip:
    case kNextArrow:
      // The arrow is not greyed along with the button, so the test is needed here: without a file
      // the message in tip_ stays.
      if (file_.IsOpen()) NextTip();
      // The box is taken over before Refresh, which would otherwise set it back to the older
      // state.
      showAtStart_ = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAtStart) == BST_CHECKED;
      Refresh();
      return TRUE;
    case kPreviousArrow: {
      std::string earlier;
      // When there is no earlier tip the one on show is kept.
      if (file_.Previous(&earlier)) tip_ = earlier;
      showAtStart_ = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAtStart) == BST_CHECKED;
      Refresh();
      return TRUE;
    }
    case kFirstVideo:
    case kDemoProject:
    case kRecord:
    case kSecondVideo:
    case kHelpContents: {
      // A disabled button sends nothing, but a command may still come.
      if (HWND item = ::GetDlgItem(GetSafeHwnd(), LOWORD(wParam)); item != nullptr && !::IsWindowEnabled(item))
        return TRUE;
      static constexpr std::pair<int, int> kChoices[] = {{kFirstVideo, kPlayFirstVideo}, {kDemoProject, kOpenDemo},
                                                         {kRecord, kChooseRecord}, {kSecondVideo, kPlaySecondVideo},
                                                         {kHelpContents, kOpenHelpContents}};
      // Stores the choice code belonging to the button; ShowTipOfTheDay switches on it once the
      // dialog is gone.
      for (const auto& [button, code] : kChoices)
        if (button == LOWORD(wParam)) choice_ = code;
      OnOK();
      return TRUE;
    }
    case kHelpIndex:
      // Runs at once through the program object, and the dialog stays open.
      if (CWinApp* app = AfxGetApp()) {
        LRESULT result = 0;
        (void)app->OnCmdMsg(ID_HELP_INDEX, 0, 0, 0, &result);
      }
      return TRUE;
    case kRecentList:
      // Other notifications of the list, such as a change of selection, end here without effect.
      if (HIWORD(wParam) == LBN_DBLCLK) (void)OpenSelectedRecent();
      return TRUE;
    case kVideoMenu: ShowVideoMenu(); return TRUE;
    case kLoadProject: CloseWithCommand(kCmdLoadProject); return TRUE;
    case kNewProject: CloseWithCommand(kCmdNewProject); return TRUE;
    case kLoadAudio:
      // Set before closing, so that it is in place when the posted load command is handled.
      SetLoadAudioFilterChoice(1);
      CloseWithCommand(kCmdLoadAudio);
      return TRUE;
    case kRecordNow: CloseWithCommand(kCmdRecord); return TRUE;
    case kTaskCommand: CloseWithCommand(kCmdTask); return TRUE;
    case kStartWorking: OnOK(); return TRUE;
    case kNewArrangement:
      (void)CreateVirtualProject(kNewArrangementPreset);
      OnOK();
      return TRUE;
    default: return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

void CTipDlg::OnOK() {
  // The box has to be read before EndDialog. It is stored inverted: checked writes 0, unchecked
  // writes 1, which the constructor turns back.
  showAtStart_ = ::IsDlgButtonChecked(GetSafeHwnd(), kShowAtStart) == BST_CHECKED;
  (void)WriteIniInt(kSection, "StartUp", showAtStart_ ? 0 : 1);
  EndDialog(IDOK);
}

namespace {

// The id carries the number n of the settings key, not the row in the menu, so gaps in the keys do
// not shift the entries.
struct VideoItem {
  std::string text;
  UINT id;
};

// The file name without folder and extension; either separator.
std::string VideoTitle(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last dot ends the name: "bitmaps/first.take.avi" gives "first.take". A name such as
  // ".avi", whose only dot leads it, is kept whole.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The items of the video menu; false (string 117 said) when the named list
// of section "Tutorial" needs the installation CD and it is not there.
bool TutorialVideoItems(std::vector<VideoItem>* items) {
  const std::string cfg = GetInstallCfgPath();
  char key[32];
  // The first key decides between the two sources: if it is filled, the names come from this list
  // and the CD is required; if it is empty, titles are made from the paths of the "Web" section.
  if (std::string first = platform::GetProfileString(cfg, "Tutorial", "VideoPath_1", ""); !first.empty()) {
    // The named list plays from the installation CD.
    if (!FindFileOnCdDrives(&first)) {
      (void)ShowMessageId(kMsgInsertCdForVideos, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    for (int n = 1; n <= kVideoKeys; ++n) {
      std::snprintf(key, sizeof key, "VideoPath_%d", n);
      // Missing numbers are passed over and keep their id free: entry 3 gets 34602 even when entry
      // 2 is absent.
      if (platform::GetProfileString(cfg, "Tutorial", key, "").empty()) continue;
      char name[32];
      std::snprintf(name, sizeof name, "VideoName_%d", n);
      items->push_back({platform::GetProfileString(cfg, "Tutorial", name, ""), kFirstVideoItem - 1 + static_cast<UINT>(n)});
    }
    return true;
  }
  const std::string web = GetInstallConfigPath("TutorialVideo1");
  for (int n = 1; n <= kVideoKeys; ++n) {
    std::snprintf(key, sizeof key, "TutorialVideo%d", n);
    const std::string path = platform::GetProfileString(web, "Web", key, "");
    if (!path.empty()) items->push_back({VideoTitle(path), kFirstVideoItem - 1 + static_cast<UINT>(n)});
  }
  // True even with no items at all; false is kept for the case where the user has already been
  // told about the CD.
  return true;
}

// A tutorial video that is not on any CD asks for the installation CD.
void PlayFromCd(VideoStart started) {
  if (started == VideoStart::kNotOnCd) (void)ShowMessageId(kMsgInsertInstallationCd, MB_OK);
}

}  // namespace

void CTipDlg::ShowVideoMenu() {
  std::vector<VideoItem> items;
  if (!TutorialVideoItems(&items)) return;
  // A menu is put up for two items or more; below that entry 0 is tried directly.
  if (items.size() < 2) {
    PlayFromCd(PlayTutorialVideoEntry(0));
    return;
  }
  const HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  for (const VideoItem& item : items) (void)::AppendMenu(menu, MF_STRING, item.id, item.text.c_str());
  // Stays all zero if the button is missing, which puts the menu at the screen's origin; otherwise
  // it is centred on the button's top edge.
  RECT r{};
  if (HWND button = ::GetDlgItem(GetSafeHwnd(), kVideoMenu)) ::GetWindowRect(button, &r);
  // The choice is carried out here: the ids of the list are shared with
  // other popups that the main window would read as theirs.
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON,
                                                         (r.left + r.right) / 2, r.top, 0, GetSafeHwnd(), nullptr));
  ::DestroyMenu(menu);
  // A dismissed menu returns 0 and fails this test. Item 34602 gives entry 2, as
  // PlayTutorialVideoEntry counts from 0.
  if (chosen >= kFirstVideoItem && chosen < kFirstVideoItem + kVideoKeys)
    PlayFromCd(PlayTutorialVideoEntry(static_cast<int>(chosen - kFirstVideoItem)));
}

BOOL CTipDlg::PreTranslateMessage(MSG* msg) {
  // Enter opens the selected recent file, wherever the focus is in the
  // dialog (a message box over it keeps its own Enter).
  const bool here = msg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), msg->hwnd);
  // OpenSelectedRecent closes the dialog as a side effect, so it must stand last in the condition.
  // With no row selected it returns false and Enter goes on to the base class.
  if (here && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && OpenSelectedRecent()) return TRUE;
  return CBeautyDialog::PreTranslateMessage(msg);
}

LRESULT CTipDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DROPFILES) {
    TakeDrop(reinterpret_cast<HDROP>(wParam));
    return 0;
  }
  // The seven colour messages are numbered in the order of the CTLCOLOR_ kinds, so the difference
  // is the kind: WM_CTLCOLORLISTBOX less WM_CTLCOLORMSGBOX is 2, CTLCOLOR_LISTBOX. WM_CTLCOLOR
  // below brings the same three facts in a structure.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC)
    return ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), msg - WM_CTLCOLORMSGBOX);
  if (msg == WM_CTLCOLOR) {
    if (const auto* info = reinterpret_cast<const CTLCOLORINFO*>(lParam); info != nullptr)
      return ControlColours(info->hDC, info->hWnd, info->nCtlType);
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

LRESULT CTipDlg::ControlColours(HDC dc, HWND control, UINT kind) const {
  const ProgramColourScheme& scheme = GetProgramColourScheme();
  const int id = ::GetDlgCtrlID(control);
  COLORREF text = scheme.normalText, back = scheme.dialogFace;
  HBRUSH brush = scheme.dialogBrush;
  // The tip text is picked out by its id before the kinds are looked at, so its note colours win
  // over the scheme's.
  if (id == kTipText) {
    // The tip reads as a note: black on white.
    text = 0x000000;
    back = 0xFFFFFF;
    brush = reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  } else if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
    text = scheme.listText;
    back = scheme.listBackground;
    brush = scheme.listBrush;
  } else if (id == kRecentCaption || id == kCaption2 || id == kCaption3 || id == kCaption4) {
    text = scheme.highlightText;
    back = scheme.highlightBackground;
    brush = scheme.highlightBrush;
  }
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);
  // The brush fills the control's ground while the background colour set above lies behind the
  // letters, so the two have to match. It belongs to the scheme or the system and is not for the
  // caller to delete.
  return reinterpret_cast<LRESULT>(brush);
}

void ShowTipOfTheDay() {
  RegisterStandardControls();
  RegisterTemplate();
  int choice = CTipDlg::kNoChoice;
  unsigned command = 0;
  int recent = -1;
  std::vector<std::string> dropped;
  POINT dropPoint{};
  {
    // The block ends the dialog's life before anything is carried out: its destructor saves the
    // reading position there. What is needed later must therefore be copied out inside the block.
    CTipDlg dialog(AfxGetMainWnd());
    ModalGuard guard(-1);
    (void)dialog.DoModal();
    choice = dialog.choice();
    command = dialog.commandToPost();
    recent = dialog.recentToOpen();
    dropped = dialog.droppedFiles();
    dropPoint = dialog.dropPoint();
  }
  CWnd* frame = AfxGetMainWnd();
  const HWND frameWindow = frame != nullptr ? frame->GetSafeHwnd() : nullptr;
  // Now that no dialog is up, the main window takes what was left for it.
  if (command != 0 && frameWindow != nullptr) (void)::PostMessage(frameWindow, WM_COMMAND, command, 0);
  if (!dropped.empty()) DropFilesOnMainFrame(dropped, dropPoint);
  // The entry is checked against the size of the list as it is now, after the dialog has closed.
  if (CWinApp* app = AfxGetApp(); recent >= 0 && app != nullptr && app->m_pRecentFileList != nullptr &&
                                  recent < app->m_pRecentFileList->GetSize()) {
    CRecentFileList* list = app->m_pRecentFileList;
    // Kept as a copy, so the path does not depend on the list while the file is being opened. An
    // entry that fails to open is taken off the list, except as noted below.
    const std::string path = (*list)[recent].GetString();
    // A file the user chose to keep the open projects for is still good.
    if (!path.empty() && OpenFileByType(path, 1, 1, nullptr, nullptr, kOpenForCommandLine) == nullptr &&
        !LastOpenKeptByUser())
      list->Remove(recent);
  }
  // Videos, the demo and the frame command clear the record flag, the record choice sets it, and
  // the help contents or no choice leave it as it was.
  switch (choice) {
    case CTipDlg::kPlayFirstVideo:
    case CTipDlg::kPlaySecondVideo: {
      const int id = choice == CTipDlg::kPlayFirstVideo ? kStringFirstVideo : kStringSecondVideo;
      PlayFromCd(PlayVideoFile(ResString(id, id == kStringFirstVideo ? "bitmaps\\restorix_Tutorial.avi"
                                                                     : "bitmaps\\restorix_Tutorial2.avi"),
                               true));
      SetSettingsFlagBits(1, kFlagRecordChoice, false);
      break;
    }
    case CTipDlg::kOpenDemo:
      (void)LoadDemoProject(kTipDemoProject, false);
      SetSettingsFlagBits(1, kFlagRecordChoice, false);
      break;
    case CTipDlg::kChooseRecord: SetSettingsFlagBits(1, kFlagRecordChoice, true); break;
    case CTipDlg::kFrameCommand:
      // Sent, so the main window has finished with the command before the flag is cleared and
      // tested.
      if (frameWindow != nullptr) (void)::SendMessage(frameWindow, WM_COMMAND, kCmdFrameChoice, 0);
      SetSettingsFlagBits(1, kFlagRecordChoice, false);
      break;
    case CTipDlg::kOpenHelpContents:
      if (frameWindow != nullptr) (void)::SendMessage(frameWindow, WM_COMMAND, kCmdHelpContents, 0);
      break;
    default: break;
  }
  // The flag is read from the settings, not from the choice: one set earlier still opens the
  // record window when the user just closes the dialog.
  if (!SettingsFlag(1, kFlagRecordChoice)) return;
  // Without a new project there is nothing to record into, and no window opens.
  if (ProjektInfo* made = CreateVirtualProject(kRecordPreset)) (void)OpenRecordWindow(made);
}

}  // namespace rx
