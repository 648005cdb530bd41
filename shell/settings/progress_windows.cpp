/*
 * Makes this object the window object of a message bar: the bar is created over the owner's
 * window, its handle is attached here, and both are given up together on closing. The two attach
 * calls share one path, which closes an earlier bar first, and the destructor closes as well.
 * `bar_` tells whether there is something to close or to write text to.
 */
#include "shell/settings/progress_windows.h"

#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr UINT kAnimateOpen = WM_USER + 100;
constexpr UINT kAnimatePlay = WM_USER + 101;
constexpr UINT kAnimateStop = WM_USER + 102;
constexpr int kClipResource = 30000;
constexpr int kTextBuffer = 64;

}  // namespace

MsgBar::~MsgBar() { (void)Close(); }

int MsgBar::AttachProgressBar(CWnd* owner) { return Attach(owner, true); }
int MsgBar::AttachMessage(CWnd* owner) { return Attach(owner, false); }

int MsgBar::Attach(CWnd* owner, bool withProgress) {
  (void)Close();
  // Tested after the close, so a call without a usable owner still ends the earlier bar.
  if (owner == nullptr || owner->GetSafeHwnd() == nullptr) return 0;
  bar_ = withProgress ? MsgBarCreateProgress(owner->m_hWnd) : MsgBarCreateText(owner->m_hWnd);
  if (bar_ != nullptr) {
    HWND window = MsgBarGetWindow(bar_);
    // The layer gives a dialog without an object of its own a key filter;
    // this object takes its place and does the dialog keys itself.
    if (CWnd* filter = CWnd::FromHandlePermanent(window)) {
      (void)filter->UnsubclassWindow();
      // Unsubclassed first, so the filter no longer holds the window when it is deleted.
      delete filter;
    }
    // When binding fails, control goes on to Close(), which destroys the bar just made and sets
    // `bar_` back to null.
    if (const BOOL attached = CWnd::Attach(window); attached != FALSE) return attached;
  }
  (void)Close();
  return 0;
}

BOOL MsgBar::PreTranslateMessage(MSG* msg) { return bar_ != nullptr && ui::dlg::IsDialogInput(m_hWnd, msg); }

int MsgBar::Close() {
  if (bar_ == nullptr) return 0;
  // Detached before the bar is destroyed, so this object does not keep the handle of a destroyed
  // window.
  if (m_hWnd != nullptr) (void)CWnd::Detach();
  const int result = MsgBarDestroy(bar_);
  bar_ = nullptr;
  return result;
}

int MsgBar::SetText(int textId, std::initializer_list<MsgArg> args) {
  if (bar_ == nullptr) return 0;
  char text[kTextBuffer];
  (void)FormatStringId(text, sizeof text, textId, 1, args);
  (void)MsgBarSetText(bar_, text);
  return 0;
}

int MsgBar::SetDetailText(int textId, std::initializer_list<MsgArg> args) {
  if (bar_ == nullptr) return 0;
  char text[kTextBuffer];
  (void)FormatStringId(text, sizeof text, textId, 1, args);
  (void)MsgBarSetInfo(bar_, text);
  return 0;
}

void MsgBar::OpenAnimation() {
  if (HWND w = MsgBarGetWindow(bar_)) ::SendDlgItemMessage(w, kMsgBarAnimationId, kAnimateOpen, 0, kClipResource);
}

void MsgBar::PlayAnimation() {
  // From the first to the last frame, repeated without end.
  if (HWND w = MsgBarGetWindow(bar_))
    ::SendDlgItemMessage(w, kMsgBarAnimationId, kAnimatePlay, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
}

void MsgBar::StopAnimation() {
  if (HWND w = MsgBarGetWindow(bar_)) ::SendDlgItemMessage(w, kMsgBarAnimationId, kAnimateStop, 0, 0);
}

}  // namespace rx
