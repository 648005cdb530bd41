/*
 * Carries out what the help panel and the news panel ask of the main frame. HandleHelpNewsMessage
 * is the way in: it picks a handler by message and tells the caller whether the frame still has to
 * deal with it. The handlers share one HelpNewsState, whose pointers start out null and are tested
 * before use. An item click goes through ReadHelpItemAction, which turns a section of the ini file
 * into a frame action or a job for the effect rack. News events feed both TheNewsCounters and the
 * usage counts.
 */
#include "shell/frame/help_news.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "effectui/rack/page_help_texts.h"
#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "guikit/controls/tooltip.h"
#include "guikit/controls/tree_list.h"
#include "io/online/message_panel.h"
#include "engine/project/project_io.h"
#include "platform/base/folders.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"
#include "shell/app/use_counts.h"
#include "shell/help/help_wizard_ctrl.h"
#include "shell/help/help_wizard_items.h"
#include "shell/dialogs/tooltip.h"
#include "shell/settings/ini_access.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

constexpr int kMinimumRoomBelow = 300;
constexpr int kStyleDown = 1, kStyleUp = 5;
constexpr int kTipDown = 0, kTipUp = 16;
constexpr int kHelpContextNews = 0x20000;
constexpr LRESULT kFail = static_cast<LRESULT>(0x80004005L);  // E_FAIL
// News event 5's bits: the check ran (bit 4); news arrived and is new
// since the last look (bits 1 and 2).
constexpr uint64_t kNewsChecked = 1u << 4;
constexpr uint64_t kNewsArrived = (1u << 1) | (1u << 2);
// The news panel's kinds are its buttons: 1 the offers ("sale" items),
// 2 the tips ("workshop" items), 3 the support news ("update" items).
constexpr UsageCounter kNewsClicked[3] = {UsageCounter::kNfcSaleClicked, UsageCounter::kNfcWorkshopClicked,
                                          UsageCounter::kNfcUpdateClicked};
// The three totals take kinds 1, 3 and 2: the statistics' order of sale,
// update and workshop.
constexpr int kTotalKinds[3] = {1, 3, 2};
constexpr UsageCounter kNewsReceived[3] = {UsageCounter::kNfcSaleReceived, UsageCounter::kNfcUpdateReceived,
                                           UsageCounter::kNfcWorkshopReceived};

std::string AssistantIni(const HelpNewsState& s) {
  if (!s.iniFile.empty()) return s.iniFile;
  if (std::string path; s.helpPanel != nullptr && s.helpPanel->GetHelpWizardIniPath(&path)) return path;
  return HelpAssistantIniPath();
}

// Leaves lastTipItem as it is, so a tip taken away by a click or a lost activation does not come
// back while the mouse stays on the same item.
void HideTip(HelpNewsState& s) {
  if (s.tooltip != nullptr) s.tooltip->Cancel();
  if (s.tipWindow != nullptr && s.tipWindow->GetSafeHwnd() != nullptr) s.tipWindow->Hide();
}

LRESULT OnItemClicked(CWnd* frame, WPARAM wParam) {
  // The sender must keep the number alive for the whole call: it is read again after the panel has
  // been hidden. Id 0 means no item.
  const auto* id = reinterpret_cast<const int*>(wParam);
  if (id == nullptr || *id == 0) return 0;
  HelpNewsState& s = FrameHelpNews();
  if (frame != nullptr && frame->GetSafeHwnd() != nullptr) ::SetFocus(frame->m_hWnd);
  const HelpItemAction a = ReadHelpItemAction(AssistantIni(s), *id);
  ShowHelpAssistant(false, nullptr);
  if (a.forRack) {
    // A section without a link of the panel's file: the effect section's
    // built-in action for it.
    HideTip(s);
    HelpAssistantSection section;
    section.number = *id;
    (void)RunHelpAssistantSection(GetMixerProjekt(), section);
    return 0;
  }
  // Without a mixer project the click only closes the panel, and it is not counted as a use.
  if (GetMixerProjekt() == nullptr) return 0;
  (void)RunAssistantAction(a.kind, a.action.c_str());
  RecordUsageEvent("Help Assistent Clicked.fct");
  return 0;
}

LRESULT OnItemHover(CWnd* frame, WPARAM wParam) {
  HelpNewsState& s = FrameHelpNews();
  // This test covers tipWindow too: with no tooltip object neither of the two shows a tip.
  if (s.tooltip == nullptr) return 0;
  const auto* item = reinterpret_cast<const HelpAssistantItem*>(wParam);
  if (item == nullptr) {
    HideTip(s);
    return 0;
  }
  if (item->id <= 0) {
    HideTip(s);
  } else if (item->id != s.lastTipItem) {
    POINT at{};
    ::GetCursorPos(&at);
    at.x += 20;
    RECT f{};
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) ::GetWindowRect(frame->m_hWnd, &f);
    // The tip opens towards the larger half of the frame. With a frame from 100 to 900 the middle
    // is 500: for an item 20 high, a pointer at 300 puts the tip at 310 opening down, one at 700
    // puts it at 660 opening up.
    if (at.y < (f.top + f.bottom) / 2) {
      at.y += item->height / 2;
      s.tipPlacement = kTipDown;
    } else {
      at.y -= 2 * item->height;
      s.tipPlacement = kTipUp;
    }
    // Beside the panel, not over its items.
    if (s.helpPanel != nullptr && s.helpPanel->GetSafeHwnd() != nullptr) {
      RECT panel{};
      s.helpPanel->GetWindowRect(&panel);
      at.x = panel.right;
    }
    s.tipPoint = at;
    HideTip(s);
    s.tooltip->ShowText(item->text.c_str(), at.x, at.y);
    if (s.tipWindow != nullptr && s.tipWindow->GetSafeHwnd() != nullptr && !item->text.empty())
      (void)s.tipWindow->ShowText(item->text.c_str(), &at, static_cast<UINT>(s.tipPlacement));
  }
  // Also stored for ids of 0 and below, so passing over such an entry lets the previous item show
  // its tip again. A null item returns earlier and keeps the old id.
  s.lastTipItem = item->id;
  return 0;
}

LRESULT OnNewsEvent(WPARAM event, LPARAM data) {
  switch (event) {
    case 1: {
      const auto* click = reinterpret_cast<const NewsClick*>(data);
      if (click == nullptr) return kFail;
      // The kind is the index plus one into both arrays, so other values must not get past this
      // test. They go uncounted, but the click's action below is still looked at.
      if (click->kind >= 1 && click->kind <= 3) {
        ++TheNewsCounters().clicks[click->kind - 1];
        CountUsage(kNewsClicked[click->kind - 1]);
      }
      // The feed's addresses are opened only as web pages or documents;
      // the automatic update would send the statistics away unasked and
      // is not run from a feed.
      if (click->action == 1) (void)RunAssistantAction(2, click->address != nullptr ? click->address : "");
      return 0;
    }
    case 3:
      // The event's data is an offset into the news range of help topics: 5 opens topic 0x20005.
      if (CWinApp* app = AfxGetApp()) app->WinHelp(static_cast<DWORD_PTR>(data) + kHelpContextNews);
      return 0;
    case 4:
      if (CQV_NewsFeedControl* panel = FrameHelpNews().newsPanel) panel->Refresh();
      return 0;
    case 5: {
      CQV_NewsFeedControl* panel = FrameHelpNews().newsPanel;
      const auto bits = static_cast<uint64_t>(data);
      if (panel == nullptr || (bits & kNewsChecked) == 0) return 0;
      // Both arrival bits must be set, not just one. Data 0x16 reports an update if the panel has
      // content; 0x12 lacks bit 2 and gives the "no new messages" text.
      if ((bits & kNewsArrived) == kNewsArrived && panel->HasContent()) {
        ShowMessageText(ResString(5675, "Your News Center has been updated. Please click on \"News\" to read your "
                                        "messages.").c_str(),
                        0);
        NewsCounters& n = TheNewsCounters();
        // Totals are not indexed like clicks: totals[1] takes kind 3, the update items, while
        // clicks[1] belongs to kind 2. kTotalKinds and kNewsReceived must therefore keep the same
        // order as each other.
        for (int i = 0; i < 3; ++i) {
          const int count = panel->CountOfKind(kTotalKinds[i]);
          n.totals[i] += count;
          AddUsageCount(kNewsReceived[i], count);
        }
      } else {
        ShowMessageText(ResString(5676, "No new messages. Please check back again later.").c_str(), 0);
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// Pure arithmetic, no window is touched. In a work area of 1920 by 1040, a panel 400 wide and 500
// high asked for at (1700, 800) gets x 1520; only 240 pixels remain below, so it opens upwards
// with y 300. At a y of 700 there are 340, and it opens downwards from 700.
HelpAssistantPlace PlaceHelpAssistant(POINT at, const RECT& workArea, int width, int height) {
  HelpAssistantPlace p;
  p.x = at.x;
  if (p.x + width > workArea.right) p.x = workArea.right - width;
  if (workArea.bottom - at.y > kMinimumRoomBelow) {
    p.style = kStyleDown;
    p.y = at.y;
  } else {
    p.style = kStyleUp;
    p.y = at.y - height;
  }
  return p;
}

HelpItemAction ReadHelpItemAction(const std::string& iniFile, int id) {
  HelpItemAction a;
  const std::string section = "SECTION_" + std::to_string(id);
  a.kind = ReadIniInt(section.c_str(), "LNK_ACTIONFLAG", 0, iniFile);
  // Looked up before the kind is judged, so an item that has a video but no LNK_ACTIONFLAG still
  // plays it instead of going to the rack.
  if (std::string video; GetHelpVideoForItem(iniFile, id, &video)) {
    a.kind = 1;
    a.action = video;
    return a;
  }
  // A flag of 0 or 6 ends here with an empty action; callers must test forRack before they use
  // kind.
  if (a.kind <= 0 || a.kind > 5) {
    a.forRack = true;
    return a;
  }
  // Kinds 4 and 5 carry a number, which travels as text like the other actions; a missing entry
  // becomes "0", not an empty string.
  a.action = a.kind >= 4 ? std::to_string(ReadIniInt(section.c_str(), "LNK_ACTION", 0, iniFile))
                         : ReadIniString(section.c_str(), "LNK_ACTION", "", iniFile);
  return a;
}

std::string HelpAssistantIniPath() {
  const std::string direct = platform::ProgramFolder() + "/helpwizard.ini";
  const std::string bitmaps = platform::ProgramFolder() + "/Bitmaps/helpwizard.ini";
  std::error_code ec;
  // The "Bitmaps" copy counts only when the direct one is absent. With neither installed the
  // direct path is still returned, so a result does not prove that the file exists. The error_code
  // overloads report a failed lookup as false instead of throwing.
  return !std::filesystem::exists(direct, ec) && std::filesystem::exists(bitmaps, ec) ? bitmaps : direct;
}

NewsCounters& TheNewsCounters() {
  static NewsCounters counters;
  return counters;
}

// One state for the whole program, made on the first call. It holds plain pointers and frees none
// of them.
HelpNewsState& FrameHelpNews() {
  static HelpNewsState state;
  return state;
}

void ShowHelpAssistant(bool show, const POINT* at) {
  CHelpWizardCtrl* panel = FrameHelpNews().helpPanel;
  // Makes hiding harmless at any time, which the handlers rely on: they call it without asking
  // whether a panel exists or is open.
  if (panel == nullptr || panel->GetSafeHwnd() == nullptr) return;
  if (!show) {
    panel->ShowWindow(SW_HIDE);
    return;
  }
  if (panel->Items().empty()) {
    // An outline without items would show as a bare strip with nothing to
    // click: the user is told what is missing instead.
    std::string path;
    const std::string text =
        panel->GetHelpWizardIniPath(&path)
            ? "The help assistant has no entries: the file\n" + path + "\nlists none."
            : "The help assistant has no entries: \"helpwizard.ini\" is not installed\n(it is looked for in " +
                  platform::ProgramFolder() + " and in its \"Bitmaps\" folder).";
    ShowMessageText(text.c_str(), MB_ICONINFORMATION);
    return;
  }
  ::ReleaseCapture();
  ::BringWindowToTop(panel->GetSafeHwnd());
  POINT point{};
  if (at != nullptr) point = *at;
  else ::GetCursorPos(&point);
  RECT area{};
  // If the work area cannot be had, a very large one stands in, so that the panel is neither
  // pushed left nor turned upwards at ordinary screen positions.
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0)) area = RECT{0, 0, 0x7fff, 0x7fff};
  RECT w{};
  panel->GetWindowRect(&w);
  // The width is the window's present one, but the height is what the items need, since the window
  // may still have another size.
  const HelpAssistantPlace place = PlaceHelpAssistant(point, area, w.right - w.left, panel->FittedHeight());
  panel->SetStyle(place.style);
  // Downwards the top edge goes to the point, upwards the bottom edge.
  panel->PlaceHelpPanel(place.x, point.y, place.style == kStyleDown ? 2 : 1);
  panel->ShowWindow(SW_SHOW);
  if (CQVTreeListCtrl* control = panel->Control()) control->SetFocus();
  ::SetActiveWindow(panel->GetSafeHwnd());
  RecordUsageEvent("Help Assistent Opened.fct");
}

void OnFrameActivateApp(bool active) {
  if (active) ShowHelpAssistant(false, nullptr);
  else HideTip(FrameHelpNews());
}

void ShowNewsFeed(bool show) {
  HelpNewsState& s = FrameHelpNews();
  if (s.newsPanel == nullptr || s.newsHost == nullptr) return;
  ::ShowWindow(s.newsHost, show ? SW_SHOW : SW_HIDE);
  s.newsPanel->Show(show);
}

BOOL SetNewsStatusText(HWND window) {
  const CQV_NewsFeedControl* panel = FrameHelpNews().newsPanel;
  if (panel == nullptr) return FALSE;
  // Fetched before the window is tested, but a null window still ends in FALSE.
  std::string text = panel->StatusText();
  if (text.empty()) text = ResString(5666, "No new messages.");
  return window != nullptr ? ::SetWindowText(window, text.c_str()) : FALSE;
}

HWND FindDescendantById(HWND window, int id) {
  if (window == nullptr) return nullptr;
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  // The enumeration walks every level, parents before their children.
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        // Returning FALSE stops the walk, so the first match wins when an id occurs twice. The
        // result travels in the struct because EnumChildWindows' own return value is not used. The
        // starting window itself is not compared.
        if (::GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool NewsButtonEnabled(HWND frame) {
  // A null frame is allowed: the search then finds nothing and the button counts as disabled.
  const HWND button = FindDescendantById(frame, kNewsButtonId);
  return button != nullptr && ::IsWindow(button);
}

bool HandleHelpNewsMessage(CWnd* frame, unsigned msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  switch (msg) {
    case kMsgHelpItemClicked: r = OnItemClicked(frame, wParam); break;
    case kMsgHelpItemHover: r = OnItemHover(frame, wParam); break;
    case kMsgFrameClicked:
      ShowHelpAssistant(false, nullptr);
      HideTip(FrameHelpNews());
      break;
    case kMsgHideHelpAssistant: ShowHelpAssistant(false, nullptr); break;
    case WM_LBUTTONDOWN:
      // A click on the frame itself puts the assistant away; the frame
      // still handles the click.
      ShowHelpAssistant(false, nullptr);
      return false;
    case kMsgNewsEvent: r = OnNewsEvent(wParam, lParam); break;
    case kMsgNewsRefresh:
      if (CQV_NewsFeedControl* panel = FrameHelpNews().newsPanel) panel->Refresh();
      break;
    // On false, *result is left untouched, so the caller must not read it then.
    default: return false;
  }
  if (result != nullptr) *result = r;
  return true;
}

}  // namespace rx
