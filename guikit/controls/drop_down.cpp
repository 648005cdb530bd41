/*
 * Implements a layered popup window, a drop-down panel built on it, and the container that ties
 * the panel to a button and an owner window. Init comes first, then BindButton and LoadPanel;
 * hover or press reaches ShowPanel, which places the panel beside the button and shows it. The
 * panel's own window procedure runs the fade and hides the panel when it loses activation.
 * Commands of the content dialog come back through OnDialogMessage, are looked up in the command
 * table and go out to the container's listeners.
 */
#include "guikit/controls/drop_down.h"

#include <algorithm>

#include "guikit/controls/gdi_helpers.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/layered.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The panel's transparent colour is the window layer's layered key.
constexpr COLORREF kKey = ui::dlg::kLayerKey;

}  // namespace

CQV_LayeredWindow::CQV_LayeredWindow(CWnd* parent) {
  // The window starts visible at 1 x 1, so the container hides a new panel at once. When creation
  // fails there is no handle and layered_ stays FALSE, which the other methods test for.
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1,
                parent ? parent->GetSafeHwnd() : nullptr, nullptr))
    return;
  layered_ = ModifyStyleEx(0, WS_EX_LAYERED) ? TRUE : FALSE;
}

CQV_LayeredWindow::~CQV_LayeredWindow() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CQV_LayeredWindow::SetLayeredAttributes(BYTE alpha, COLORREF key) {
  if (!layered_ || !GetSafeHwnd()) return FALSE;
  // Key and alpha are stored only after the system took them, so Alpha() reports what the window
  // really has. The fade relies on this, because it adds to Alpha().
  if (!SetLayeredWindowAttributes(key, alpha, LWA_COLORKEY | LWA_ALPHA)) return FALSE;
  key_ = key;
  alpha_ = alpha;
  return TRUE;
}

void CQV_LayeredWindowListenerAccu::BroadcastLayeredWindowPaint(CQV_Sender* s, HDC dc, const RECT* client) {
  Broadcast<CQV_LayeredWindowListener>(0x1, [&](CQV_LayeredWindowListener* l) {
    l->OnLayeredWindowPaint(s, dc, client);
    return false;
  });
}

void CQV_DropDownContainerListenerAccu::BroadcastDropDownButtonDown(CQV_Sender* s, UINT keys, POINT* where) {
  Broadcast<CQV_DropDownContainerListener>(0x1, [&](CQV_DropDownContainerListener* l) {
    l->OnDropDownButtonDown(s, keys, where);
    return false;
  });
}

void CQV_DropDownContainerListenerAccu::BroadcastDropDownCommand(CQV_Sender* s, int value) {
  Broadcast<CQV_DropDownContainerListener>(0x2, [&](CQV_DropDownContainerListener* l) {
    l->OnDropDownCommand(s, value);
    return false;
  });
}

void CQV_DropDownContainerListenerAccu::BroadcastDropDownLayoutLoaded(CQV_Sender* s, CQV_BeautyDialog* content) {
  Broadcast<CQV_DropDownContainerListener>(0x4, [&](CQV_DropDownContainerListener* l) {
    l->OnDropDownLayoutLoaded(s, content);
    return false;
  });
}

void CQV_DropDownContainerListenerAccu::BroadcastDropDownControl(CQV_Sender* s, CQV_BeautyDialog* content,
                                                                 int ctrlId) {
  Broadcast<CQV_DropDownContainerListener>(0x8, [&](CQV_DropDownContainerListener* l) {
    l->OnDropDownControl(s, content, ctrlId);
    return false;
  });
}

LRESULT CQV_LayeredWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Claiming the erase leaves all drawing to the WM_PAINT listeners and avoids a flash of
  // background before them.
  if (msg == WM_ERASEBKGND) return TRUE;
  if (msg != WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without the BeginPaint and EndPaint pair Windows
  // would keep sending WM_PAINT.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  CQV_Sender sender(this, nullptr);
  BroadcastLayeredWindowPaint(&sender, dc, &client);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

CQV_DropDownDialog::CQV_DropDownDialog(CQV_DropDownContainer* container, CWnd* parent)
    : CQV_LayeredWindow(parent), parent_(parent), container_(container) {}

CQV_DropDownDialog::~CQV_DropDownDialog() {
  // The window goes while this class's members still exist, because messages sent during
  // destruction read them. The content object is deleted after its window, a child of the panel,
  // has gone too.
  if (GetSafeHwnd()) DestroyWindow();
  delete content_;
}

BOOL CQV_DropDownDialog::LoadContent(const char* folder, const char* iniFile, UINT templateId) {
  if (!GetSafeHwnd()) return FALSE;
  // An existing content dialog is reused, and its window is created only if it has none yet, so
  // the layout can be loaded again.
  if (!content_) content_ = new CQV_BeautyDialog(templateId, this, 0);
  if (!content_->GetSafeHwnd() && !content_->Create(templateId, this)) return FALSE;
  if (!content_->LoadDialogLayout(folder ? folder : "", iniFile, content_)) return FALSE;
  RECT r{};
  content_->GetWindowRect(&r);
  // Only the size matters here; ShowPanel computes the position from the button each time the
  // panel opens.
  SetWindowPos(parent_, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_HIDEWINDOW);
  return TRUE;
}

void CQV_DropDownDialog::SetContentDialog(CQV_BeautyDialog* dialog) {
  // The panel takes ownership and deletes the dialog in its destructor. Null is ignored.
  if (dialog) content_ = dialog;
}

LRESULT CQV_DropDownDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SHOWWINDOW:
      if (wParam) {
        // A fade begins fully transparent, before the first timer tick. With neither flag the
        // alpha stays as it was.
        if (flags_ & QVDD_FADE_IN)
          SetLayeredAttributes(0, kKey);
        else if (flags_ & QVDD_OPAQUE)
          SetLayeredAttributes(255, kKey);
        SetTimer(kQVDropDownFadeTimer, kQVDropDownFadePeriodMs);
        lastTick_ = ::GetTickCount();
      } else {
        KillTimer(kQVDropDownFadeTimer);
      }
      break;
    case WM_TIMER: {
      const LRESULT r = CQV_LayeredWindow::WindowProc(msg, wParam, lParam);
      // Above 250 the fade counts as finished and the ticks change nothing more; hiding the panel
      // stops the timer.
      if (wParam != kQVDropDownFadeTimer || !(flags_ & QVDD_FADE_IN) || Alpha() > 250) return r;
      const DWORD now = ::GetTickCount();
      // From the time that passed, not from the count of ticks: the panel
      // is opaque after the fade whatever the timer's real rate.
      const double seconds = (now - lastTick_) / 1000.0;
      // The unsigned difference stays right when the tick counter wraps to 0.
      lastTick_ = now;
      // With fadeMs_ at 200 the rate is 255 / 200 * 1000 = 1275 per second, so a tick after 40 ms
      // adds 51. The cap keeps the cast to BYTE in range.
      const double alpha = std::min(255.0, Alpha() + seconds * (255.0 / fadeMs_) * 1000.0);
      SetAlpha(BYTE(alpha));
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // The key colour is what SetLayeredAttributes made transparent, so the parts of the panel
      // that the content does not cover show the windows behind.
      QVFillSolid(dc, client, kKey);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ACTIVATE: {
      const LRESULT r = CQV_LayeredWindow::WindowProc(msg, wParam, lParam);
      if (!container_) return r;
      const UINT state = LOWORD(wParam);
      if (state == WA_ACTIVE && parent_ && parent_->GetSafeHwnd()) {
        // Keeps the parent's title bar drawn as active while the panel holds the activation.
        parent_->SendMessage(WM_NCACTIVATE, TRUE, -1);
      } else if (state == WA_INACTIVE) {
        // Losing activation is what closes the panel. The button is unchecked by handle, after
        // IsWindow, since it may have been destroyed by then.
        ShowWindow(SW_HIDE);
        if (HWND button = container_->BoundButtonWindow(); button && ::IsWindow(button))
          ::SendMessage(button, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      return r;
    }
    default:
      break;
  }
  return CQV_LayeredWindow::WindowProc(msg, wParam, lParam);
}

CQV_DropDownContainer::~CQV_DropDownContainer() = default;

BOOL CQV_DropDownContainer::Init(CWnd* owner, int value, BOOL createPanel) {
  if (!owner) return FALSE;
  owner_ = owner;
  value_ = value;
  if (createPanel) {
    panel_ = std::make_unique<CQV_DropDownDialog>(this, owner);
    // The panel starts with its own default flags, so the container's must be handed over before
    // it is first shown.
    panel_->SetFlags(flags_);
    if (panel_->GetSafeHwnd()) panel_->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

BOOL CQV_DropDownContainer::BindButton(CWnd* button) {
  if (!button) return FALSE;
  button_ = button;
  // The handle is taken now, so the button needs its window before it is bound; otherwise
  // ComputePanelRect works from an empty rectangle.
  buttonWnd_ = button->GetSafeHwnd();
  return TRUE;
}

BOOL CQV_DropDownContainer::LoadPanel(const char* folder, const char* iniFile, UINT templateId) {
  if (!panel_) {
    panel_ = std::make_unique<CQV_DropDownDialog>(this, owner_);
    panel_->SetFlags(flags_);
    if (panel_->GetSafeHwnd()) panel_->ShowWindow(SW_HIDE);
  }
  if (!panel_->GetContentDialog()) panel_->SetContentDialog(new CQV_BeautyDialog(templateId, panel_.get(), 0));
  CQV_BeautyDialog* content = panel_->GetContentDialog();
  // The container must listen before LoadContent runs, or it would miss the section read that
  // OnDialogSectionRead passes on as "layout loaded".
  content->AddListener(static_cast<CQV_BeautyDialogDesignerListener*>(this), 0);
  (void)panel_->LoadContent(folder, iniFile, templateId);
  content->ChangeBeautyFlags(kQVBDLG_FLG_MESSAGES_TO_DESIGNER, FALSE);
  if (HWND dialog = content->GetSafeHwnd()) {
    CQV_Sender sender(this, nullptr);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      BroadcastDropDownControl(&sender, content, ::GetDlgCtrlID(child));
    }
  }
  return TRUE;
}

void CQV_DropDownContainer::OnDialogSectionRead(CQV_Sender*, std::string*, CQVIniFileReader*) {
  CQV_BeautyDialog* content = GetContentDialog();
  CQV_Sender sender(this, nullptr);
  BroadcastDropDownLayoutLoaded(&sender, content);
}

bool CQV_DropDownContainer::OnDialogMessage(CQV_Sender*, LRESULT*, UINT message, WPARAM wParam, LPARAM) {
  (void)OnContentMessage(message, wParam);
  return false;
}

BOOL CQV_DropDownContainer::AddCommand(const int valueAndCode[2], int ctrlId) {
  if (!valueAndCode) return FALSE;
  // The pair is {value to report, notification code}. With {7, 0} for control 100, a WM_COMMAND
  // with id 100 and code 0 reports 7. A second call for the same control replaces the first.
  commands_[ctrlId] = {valueAndCode[0], valueAndCode[1]};
  return TRUE;
}

void CQV_DropDownContainer::SetPlacement(int side, int gap) {
  side_ = side;
  gap_ = gap;
}

void CQV_DropDownContainer::SetFlags(UINT flags) {
  flags_ = flags;
  if (panel_) panel_->SetFlags(flags);
}

CQV_BeautyDialog* CQV_DropDownContainer::GetContentDialog() const {
  return panel_ ? panel_->GetContentDialog() : nullptr;
}

// Places the panel at its present size against the button, in screen coordinates. Sides: 0 left, 1
// right, 2 above, 8 below with right edges aligned, anything else below with left edges aligned.
// With the default side 4, gap 2, a button at (100,50)-(180,70) and a 120 x 200 panel, the result
// is (100,72)-(220,272).
void CQV_DropDownContainer::ComputePanelRect(RECT* out) const {
  if (!out) return;
  RECT b{}, p{};
  if (buttonWnd_ && ::IsWindow(buttonWnd_)) ::GetWindowRect(buttonWnd_, &b);
  if (panel_ && panel_->GetSafeHwnd()) panel_->GetWindowRect(&p);
  const int w = p.right - p.left, h = p.bottom - p.top, g = gap_;
  switch (side_) {
    case 0: *out = RECT{b.left - g - w, b.top, b.left - g, b.top + h}; break;
    case 1: *out = RECT{b.right + g, b.top, b.right + g + w, b.top + h}; break;
    case 2: *out = RECT{b.left, b.top - g - h, b.left + w, b.top - g}; break;
    case 8: *out = RECT{b.right - w, b.bottom + g, b.right, b.bottom + g + h}; break;
    default: *out = RECT{b.left, b.bottom + g, b.left + w, b.bottom + g + h}; break;
  }
}

void CQV_DropDownContainer::ShowPanel(BOOL show) {
  if (!panel_ || !panel_->GetSafeHwnd()) return;
  if (!show) {
    panel_->ShowWindow(SW_HIDE);
    return;
  }
  RECT r{};
  ComputePanelRect(&r);
  panel_->SetWindowPos(owner_, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  // SW_SHOW activates the panel, which the closing on WM_ACTIVATE depends on; the move before it
  // does not activate.
  panel_->ShowWindow(SW_SHOW);
}

void CQV_DropDownContainer::ActivateOwner() {
  if (owner_ && owner_->GetSafeHwnd()) owner_->SetActiveWindow();
}

BOOL CQV_DropDownContainer::OnContentMessage(UINT msg, WPARAM wParam) {
  if (msg != WM_COMMAND) return FALSE;
  const auto it = commands_.find(LOWORD(wParam));
  // Control id and notification code must both match, so other notices of the same control are
  // ignored.
  if (it == commands_.end() || it->second.second != HIWORD(wParam)) return FALSE;
  // Copied out before the broadcast, so a listener that calls AddCommand cannot change the value
  // being reported.
  const int value = it->second.first;
  CQV_Sender sender(this, nullptr);
  BroadcastDropDownCommand(&sender, value);
  // Giving the activation back to the owner makes an active panel receive WA_INACTIVE and so
  // close.
  ActivateOwner();
  return FALSE;
}

void CQV_DropDownContainer::OnButtonDown(CQV_Sender*, UINT keys, POINT* where) {
  if (flags_ & QVDD_OPEN_ON_PRESS) ShowPanel(TRUE);
  CQV_Sender sender(this, nullptr);
  BroadcastDropDownButtonDown(&sender, keys, where);
}

void CQV_DropDownContainer::OnButtonMouseMove(CQV_Sender* sender, POINT*) {
  // A visible panel is left alone; showing it again on each mouse move would place it anew.
  if (!panel_ || !(flags_ & QVDD_OPEN_ON_HOVER) || panel_->IsWindowVisible()) return;
  // Only the bound button opens the panel.
  if (!sender || !button_ || static_cast<CWnd*>(static_cast<CQV_UniButton*>(sender->Source())) != button_) return;
  ShowPanel(TRUE);
}

}  // namespace rx
