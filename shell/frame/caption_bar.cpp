#include "shell/frame/caption_bar.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "effects/framework/rack_page.h"
#include "guikit/skin/main_window_skin.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/frame/maximised_mode.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/menus/window_list_menu.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr const char* kClassName = "RxSkinCaption";
constexpr int kCaptionElement = 72, kMenuBarElement = 73, kStepElement = 104;
constexpr unsigned kStepCommands[3] = {kCmdStepImport, kCmdStepCleaning, kCmdStepExport};
// Skin metrics: the title's and the menu bar's left offsets, one entry's width.
constexpr int kTitleLeft = 12, kMenuLeft = 4, kMenuEntryWidth = 72;
constexpr int kMaxMenuEntries = 20;
// The step buttons' faces: the effect section's current step lit.
constexpr COLORREF kLitStepBack = 0x8A6A4A, kStepBack = 0x6A5A4C;

std::string StripAmpersand(const std::string& text, char* mnemonic) {
  std::string out;
  *mnemonic = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      if (*mnemonic == 0 && text[i + 1] != '&') *mnemonic = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
      ++i;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

void EnsurePlainWindowClass(const char* name) {
  WNDCLASS probe;
  if (GetClassInfo(nullptr, name, &probe)) return;
  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

BEGIN_MESSAGE_MAP(CSkinCaptionBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_SIZE()
END_MESSAGE_MAP()

// The step buttons stand at the right end: a new width moves them.
void CSkinCaptionBar::OnSize(UINT, int, int) { ::InvalidateRect(m_hWnd, nullptr, TRUE); }

BOOL CSkinCaptionBar::Create(CFrameWnd* frame, UINT id) {
  if (frame == nullptr) return FALSE;
  EnsurePlainWindowClass(kClassName);
  m_dwStyle = CBRS_ALIGN_TOP;
  RECT rc;
  ::GetClientRect(frame->m_hWnd, &rc);
  if (!CWnd::CreateEx(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, CaptionHeight() + MenuBarHeight(),
                      frame->m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
    return FALSE;
  AttachToFrame(frame);
  LoadEntries();
  return TRUE;
}

int CSkinCaptionBar::CaptionHeight() const { return GetSkinPartHeight(kCaptionElement); }
int CSkinCaptionBar::MenuBarHeight() const { return GetSkinPartHeight(kMenuBarElement); }

CSize CSkinCaptionBar::CalcFixedLayout(BOOL, BOOL horz) {
  return horz ? CSize(32767, CaptionHeight() + MenuBarHeight()) : CSize(0, 0);
}

RECT CSkinCaptionBar::StepButtonRect(int index, int barWidth) const {
  const SkinElementSize b = GetMainSkinPart(kStepElement + index);
  // The three buttons stand at the right end of the caption, before the
  // window buttons' strip.
  const int right = barWidth - GetSkinPartWidth(74) / 3;
  const int left = right - (3 - index) * (b.width + 4);
  const int top = (CaptionHeight() - b.height) / 2;
  return {left, top, left + b.width, top + b.height};
}

RECT CSkinCaptionBar::WindowButtonRect(int element, int barWidth) const {
  // From the right end leftwards: close, maximise, minimise, inside the
  // window buttons' strip the step buttons leave free.
  static constexpr int kOrder[3] = {kCaptionClose, kCaptionMaximise, kCaptionMinimise};
  int right = barWidth - 4;
  for (int e : kOrder) {
    SkinElementSize b = GetMainSkinPart(e);
    if (b.width <= 0 || b.height <= 0) b = {16, 14};  // a skin without the picture
    const int top = std::max(0, (CaptionHeight() - b.height) / 2);
    if (e == element) return {right - b.width, top, right, top + b.height};
    right -= b.width + 2;
  }
  return {0, 0, 0, 0};
}

int CSkinCaptionBar::HitTestCaption(POINT point, int barWidth) const {
  if (point.y < 0 || point.y >= CaptionHeight()) return 0;
  const auto inside = [&](const RECT& r) {
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
  };
  for (int i = 0; i < 3; ++i)
    if (inside(StepButtonRect(i, barWidth))) return kStepElement + i;
  for (int e : {kCaptionClose, kCaptionMinimise, kCaptionMaximise})
    if (inside(WindowButtonRect(e, barWidth))) return e;
  return 0;
}

RECT CSkinCaptionBar::MenuEntryRect(int index) const {
  if (index < 0 || index >= static_cast<int>(entryLefts_.size()) - 1) return {0, 0, 0, 0};
  return {entryLefts_[static_cast<size_t>(index)], CaptionHeight(), entryLefts_[static_cast<size_t>(index) + 1],
          CaptionHeight() + MenuBarHeight()};
}

int CSkinCaptionBar::MenuEntryAt(int x) const {
  for (size_t i = 0; i + 1 < entryLefts_.size(); ++i)
    if (x >= entryLefts_[i] && x < entryLefts_[i + 1]) return static_cast<int>(i);
  return -1;
}

void CSkinCaptionBar::LoadEntries() {
  entries_.clear();
  mnemonics_.clear();
  const ui::dlg::MenuResource* resource = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  if (resource == nullptr) return;
  menu_ = *resource;
  RemoveUnusedMenuCommands(menu_);
  for (const ui::dlg::MenuResourceItem& item : menu_) {
    if (static_cast<int>(entries_.size()) == kMaxMenuEntries) break;
    char letter = 0;
    entries_.push_back(StripAmpersand(item.text, &letter));
    mnemonics_.push_back(letter);
  }
  // Each entry is the skin's width wide, or as wide as its text needs, so
  // that no label is cut.
  entryLefts_.assign(1, kMenuLeft);
  HDC dc = ::GetDC(nullptr);
  for (const std::string& e : entries_) {
    SIZE size{};
    if (dc != nullptr) (void)::GetTextExtentPoint32(dc, e.c_str(), static_cast<int>(e.size()), &size);
    entryLefts_.push_back(entryLefts_.back() + std::max<int>(kMenuEntryWidth, size.cx + 16));
  }
  if (dc != nullptr) ::ReleaseDC(nullptr, dc);
}

void CSkinCaptionBar::ReloadMenu() {
  LoadEntries();
  if (GetSafeHwnd() != nullptr) Invalidate();
}

void ReloadCaptionBarMenu(HWND frame) {
  if (frame == nullptr) return;
  if (auto* bar = dynamic_cast<CSkinCaptionBar*>(CWnd::FromHandlePermanent(::GetDlgItem(frame, kCaptionBarId))))
    bar->ReloadMenu();
}

void CSkinCaptionBar::FollowRackWorkStep() {
  if (m_hWnd == nullptr || GetRackWorkStep() == paintedStep_) return;
  RECT rc;
  GetClientRect(&rc);
  for (int i = 0; i < 3; ++i) {
    const RECT b = StepButtonRect(i, rc.right);
    InvalidateRect(&b, FALSE);
  }
}

void CSkinCaptionBar::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  const int caption = CaptionHeight();
  dc.FillSolidRect(0, 0, rc.right, caption, kSkinCaptionBack);
  dc.FillSolidRect(0, caption, rc.right, MenuBarHeight(), kSkinMenuBarBack);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kSkinCaptionText);
  RECT title{kTitleLeft, 0, rc.right / 2, caption};
  const std::string text = ProgramTitle();
  dc.DrawText(text.c_str(), static_cast<int>(text.size()), &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  paintedStep_ = GetRackWorkStep();
  for (int i = 0; i < 3; ++i) {
    RECT b = StepButtonRect(i, rc.right);
    dc.FillSolidRect(&b, i == paintedStep_ ? kLitStepBack : kStepBack);
    std::string label;
    if (!ui::dlg::LoadStringResource(kStepCommands[i], &label)) label = i == 0 ? "Import" : i == 1 ? "Cleaning" : "Export";
    dc.DrawText(label.c_str(), static_cast<int>(label.size()), &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  for (int e : {kCaptionMinimise, kCaptionMaximise, kCaptionClose}) {
    RECT b = WindowButtonRect(e, rc.right);
    dc.FillSolidRect(&b, 0x6A5A4C);
    if (e == kCaptionMaximise) {
      // A window outline, its title edge thicker.
      const int l = b.left + 4, t = b.top + 3, w = b.right - b.left - 8, h = b.bottom - b.top - 6;
      dc.FillSolidRect(l, t, w, 2, kSkinCaptionText);
      dc.FillSolidRect(l, t + h - 1, w, 1, kSkinCaptionText);
      dc.FillSolidRect(l, t, 1, h, kSkinCaptionText);
      dc.FillSolidRect(l + w - 1, t, 1, h, kSkinCaptionText);
    } else {
      dc.DrawText(e == kCaptionMinimise ? "_" : "x", 1, &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    RECT e = MenuEntryRect(static_cast<int>(i));
    if (static_cast<int>(i) == tracked_) {
      // The entry whose popup is open: on the menu's face, edged in black.
      dc.FillSolidRect(&e, 0);
      RECT face{e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
      dc.FillSolidRect(&face, ::GetSysColor(COLOR_MENU));
      dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
    } else {
      dc.SetTextColor(kSkinMenuBarText);
    }
    dc.DrawText(entries_[i].c_str(), static_cast<int>(entries_[i].size()), &e, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CSkinCaptionBar::OnLButtonDown(UINT, CPoint point) {
  RECT rc;
  GetClientRect(&rc);
  if (point.y < CaptionHeight()) {
    CWnd* frame = GetParent();
    if (frame == nullptr) return;
    const int element = HitTestCaption(point, rc.right);
    if (element != 0) lastCaptionClick_ = 0;
    if (element >= kStepElement && element < kStepElement + 3) {
      frame->PostMessage(WM_COMMAND, kStepCommands[element - kStepElement], 0);
    } else if (element == kCaptionMinimise) {
      frame->ShowWindow(SW_MINIMIZE);
    } else if (element == kCaptionClose) {
      frame->PostMessage(WM_CLOSE, 0, 0);
    } else if (element == kCaptionMaximise) {
      frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else {
      // The bar's class takes no double clicks: two clicks close enough in
      // time make one.
      const DWORD now = ::GetTickCount();
      if (lastCaptionClick_ != 0 && now - lastCaptionClick_ <= ::GetDoubleClickTime()) {
        lastCaptionClick_ = 0;
        frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      } else {
        lastCaptionClick_ = now != 0 ? now : 1;
        BeginCaptionDrag(frame);
      }
    }
    return;
  }
  OpenMenuBarPopup(MenuEntryAt(point.x));
}

void CSkinCaptionBar::BeginCaptionDrag(CWnd* frame) {
  // The maximised mode covers the work area: there is nothing to move.
  if (MainMaximisedMode().Active()) return;
  RECT place{};
  frame->GetWindowRect(&place);
  POINT cursor{};
  if (!::GetCursorPos(&cursor)) return;
  drag_ = CaptionDrag{true, cursor, {place.left, place.top}};
  SetCapture();
}

// The frame follows the pointer by the offset since the press. The
// pointer's screen position, not the message's client one: the bar moves
// with the frame under the pointer.
void CSkinCaptionBar::OnMouseMove(UINT, CPoint) {
  if (!drag_.active) return;
  POINT cursor{};
  CWnd* frame = GetParent();
  if (frame == nullptr || !::GetCursorPos(&cursor)) return;
  const int left = drag_.frameAt.x + cursor.x - drag_.pressedAt.x;
  const int top = drag_.frameAt.y + cursor.y - drag_.pressedAt.y;
  (void)frame->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinCaptionBar::OnLButtonUp(UINT, CPoint) {
  if (!drag_.active) return;
  drag_.active = false;
  ::ReleaseCapture();
}

void CSkinCaptionBar::OnCaptureChanged(CWnd*) { drag_.active = false; }

void CSkinCaptionBar::OpenMenuBarPopup(int index) {
  // Left and Right inside a popup go on to the neighbouring entry's popup,
  // as long as the user walks along the bar.
  const int count = static_cast<int>(entries_.size());
  for (int walked = 0; index >= 0 && index < count && walked < 4 * kMaxMenuEntries; ++walked) {
    ui::menu::BarExit exit = ui::menu::BarExit::kClosed;
    if (!TrackEntry(index, &exit)) return;
    if (exit == ui::menu::BarExit::kNext) {
      index = NeighbourEntry(index, +1);
    } else if (exit == ui::menu::BarExit::kPrevious) {
      index = NeighbourEntry(index, -1);
    } else if (exit == ui::menu::BarExit::kOther) {
      index = hovered_;
    } else {
      return;
    }
  }
}

int CSkinCaptionBar::NeighbourEntry(int index, int step) const {
  const int count = static_cast<int>(entries_.size());
  for (int k = 1; k <= count; ++k) {
    const int i = ((index + step * k) % count + count) % count;
    if (menu_[static_cast<size_t>(i)].popup) return i;
  }
  return -1;
}

bool CSkinCaptionBar::TrackEntry(int index, ui::menu::BarExit* exit) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  // The menu as prepared when the bar was made, the user's hidden commands
  // taken out afresh.
  ui::dlg::MenuResourceItem item = menu_[static_cast<size_t>(index)];
  if (item.popup) RemoveUnusedMenuCommands(item.entries);
  CWnd* frame = GetParent();
  if (frame == nullptr) return false;
  if (!item.popup) {
    // An entry without a popup is a command of its own.
    if (item.id > 0) frame->PostMessage(WM_COMMAND, item.id, 0);
    return false;
  }
  // A project window's menu was prepared as the entries were: its popups
  // stand at the same places.
  HMENU shared = inForce_ != nullptr && ::IsMenu(inForce_) ? ::GetSubMenu(inForce_, index) : nullptr;
  HMENU popup = shared != nullptr ? shared : ui::dlg::MenuFromResource(item.entries, true);
  if (popup == nullptr) return false;
  // The labels show the shortcuts as the table in force has them.
  UpdatePopupShortcuts(popup);
  const RECT e = MenuEntryRect(index);
  POINT at{e.left, e.bottom};
  ::ClientToScreen(m_hWnd, &at);
  {
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame);
    const WindowListInMenu windows(mdi != nullptr ? mdi->m_hWndMDIClient : nullptr, popup);
    // The entry stays lit while its popup is open.
    SetTrackedEntry(index);
    // The mouse moved onto another entry of the bar opens that one's popup.
    ui::menu::SetBarPopupExit(exit, [this, index](POINT screen) {
      POINT client = screen;
      ::ScreenToClient(m_hWnd, &client);
      if (client.y < CaptionHeight() || client.y >= CaptionHeight() + MenuBarHeight()) return false;
      const int other = MenuEntryAt(client.x);
      if (other < 0 || other == index || !menu_[static_cast<size_t>(other)].popup) return false;
      hovered_ = other;
      return true;
    });
    ::TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, frame->m_hWnd, nullptr);
    ui::menu::SetBarPopupExit(nullptr);
    SetTrackedEntry(-1);
  }
  if (shared == nullptr) ::DestroyMenu(popup);
  return true;
}

void CSkinCaptionBar::SetTrackedEntry(int index) {
  if (tracked_ == index) return;
  const int old = std::exchange(tracked_, index);
  for (int i : {old, index}) {
    if (i < 0 || m_hWnd == nullptr) continue;
    const RECT e = MenuEntryRect(i);
    InvalidateRect(&e, TRUE);
  }
  if (m_hWnd != nullptr) UpdateWindow();
}

BOOL CSkinCaptionBar::OpenMenuBarByKey(char letter) {
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (size_t i = 0; i < mnemonics_.size(); ++i) {
    if (mnemonics_[i] == up && up != 0) {
      OpenMenuBarPopup(static_cast<int>(i));
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace rx
