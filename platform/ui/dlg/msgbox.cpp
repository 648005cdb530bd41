#include "platform/ui/dlg/msgbox.h"

#include <QTimer>
#include <algorithm>

#include "platform/ui/bridge/dialog_layout.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/win/app.h"


namespace rx::ui::dlg {
namespace {

constexpr const char* kContextProp = "rx.msgbox.context";
constexpr short kMargin = 7;
constexpr short kButtonW = 50;
constexpr short kButtonH = 14;
constexpr short kGap = 4;

std::string ProgramTitle(const std::string& title) {
  if (!title.empty()) return title;
  if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName) return app->m_pszAppName;
  return {};
}

// Pinned text metrics: a character is 4 dialog units wide on average, a
// line 8 high; long lines wrap at the box's maximum width.
struct TextBlock {
  short cx;
  short cy;
};
TextBlock MeasureText(const std::string& text, short minWidth, short maxWidth) {
  int longest = 0;
  std::vector<int> lines;
  int current = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(current);
      longest = std::max(longest, current);
      current = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && text[i] != '\r') {
      ++current;
    }
  }
  // At least one unit wide: an empty caption (a string the table lacks)
  // is measured with no least width, and the rows below divide by it.
  const int width = std::max(1, std::clamp(longest * 4, static_cast<int>(minWidth), static_cast<int>(maxWidth)));
  int rows = 0;
  for (int n : lines) rows += std::max(1, (n * 4 + width - 1) / width);
  return TextBlock{static_cast<short>(width), static_cast<short>(std::max(1, rows) * 8 + 2)};
}

struct BoxContext {
  HICON icon = nullptr;  // shown in the icon control
  std::vector<int> buttonIds;
  int cancelId = 0;     // answered by Esc and closing; 0: neither works
  int focusId = 0;
  bool hasShowAgain = false;
  bool showAgainTicked = false;
  bool ignoreRepeatedEsc = false;
  std::vector<HWND> open;  // the box window once it exists
};

INT_PTR BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* ctx = reinterpret_cast<BoxContext*>(lParam);
      SetProp(hwnd, kContextProp, ctx);
      ctx->open.push_back(hwnd);
      if (DialogState* st = StateOf(hwnd)) st->ignoreRepeatedEsc = ctx->ignoreRepeatedEsc;
      if (ctx->icon)
        SendDlgItemMessage(hwnd, kMessageIconId, STM_SETICON, reinterpret_cast<WPARAM>(ctx->icon), 0);
      if (HWND focus = GetDlgItem(hwnd, ctx->focusId)) SetDialogFocus(hwnd, focus);
      return FALSE;
    }
    case WM_COMMAND: {
      auto* ctx = static_cast<BoxContext*>(GetProp(hwnd, kContextProp));
      if (!ctx) return FALSE;
      int id = LOWORD(wParam);
      const bool known = std::find(ctx->buttonIds.begin(), ctx->buttonIds.end(), id) != ctx->buttonIds.end();
      if (!known) {
        if (id != IDCANCEL || ctx->cancelId == 0) return id == IDCANCEL;
        id = ctx->cancelId;
      }
      if (ctx->hasShowAgain) ctx->showAgainTicked = IsDlgButtonChecked(hwnd, kShowAgainId) == BST_CHECKED;
      EndDialog(hwnd, id);
      return TRUE;
    }
    case WM_NCDESTROY:
      RemoveProp(hwnd, kContextProp);
      return FALSE;
    default:
      return FALSE;
  }
}

// Lays out text, optional icon, optional check box and a centred button row.
DialogTemplate BoxTemplate(const std::string& text, const std::string& title, bool icon, bool wide,
                           const std::vector<std::pair<int, std::string>>& buttons, int defaultId,
                           const std::string& checkText) {
  // One width for the row, wide enough for its longest caption (a mnemonic's
  // '&' takes no room): a requester's captions are whole phrases at times.
  short buttonW = kButtonW;
  for (const auto& button : buttons) {
    std::string shown;
    for (char c : button.second)
      if (c != '&') shown += c;
    buttonW = std::max<short>(buttonW, static_cast<short>(MeasureText(shown, 0, 320).cx + 12));
  }
  const short rowW = static_cast<short>(buttons.size() * buttonW + (buttons.size() - 1) * kGap);
  const short iconW = icon ? 28 : 0;
  const TextBlock tb = MeasureText(text, wide ? 260 : 60, wide ? 320 : 240);
  const short contentW = std::max<short>(static_cast<short>(iconW + tb.cx), rowW);
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.caption = ProgramTitle(title);
  t.cx = static_cast<short>(contentW + 2 * kMargin);
  short y = kMargin;
  if (icon) t.items.push_back({"Static", kMessageIconId, "", kMargin, y, 20, 20, SS_ICON | WS_VISIBLE});
  t.items.push_back({"Static", kMessageTextId, text, static_cast<short>(kMargin + iconW), y, tb.cx, tb.cy,
                     SS_LEFT | SS_NOPREFIX | WS_VISIBLE | WS_GROUP});
  y = static_cast<short>(y + std::max<short>(tb.cy, icon ? 20 : 0) + kGap * 2);
  if (!checkText.empty()) {
    t.items.push_back({"Button", kShowAgainId, checkText, kMargin, y, contentW, 12,
                       BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP | WS_GROUP});
    y = static_cast<short>(y + 12 + kGap);
  }
  short x = static_cast<short>(kMargin + (contentW - rowW) / 2);
  bool first = true;
  for (const auto& [id, caption] : buttons) {
    DWORD style = (id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP;
    if (first) style |= WS_GROUP;
    first = false;
    t.items.push_back({"Button", id, caption, x, y, buttonW, kButtonH, style});
    x = static_cast<short>(x + buttonW + kGap);
  }
  t.cy = static_cast<short>(y + kButtonH + kMargin);
  return t;
}

// Runs the box modally. With the dialog watchdog set (RX_DIALOG_TIMEOUT_MS)
// a box nobody answers closes itself as if closed by the user, so that an
// unattended run never hangs on it.
INT_PTR RunBox(const DialogTemplate& t, HWND owner, BoxContext* ctx) {
  RegisterStandardControls();
  QTimer watchdog;
  const int ms = DialogTimeoutMs();
  if (ms > 0) {
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [ctx] {
      for (HWND h : ctx->open)
        if (IsWindow(h)) EndDialog(h, ctx->cancelId ? ctx->cancelId : ctx->buttonIds.front());
    });
    watchdog.start(ms);
  }
  return DialogBoxIndirectParam(nullptr, &t, owner, &BoxProc, reinterpret_cast<LPARAM>(ctx));
}

uintptr_t StandardIcon(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kError: return IDI_HAND;
    case MessageBoxIcon::kQuestion: return IDI_QUESTION;
    case MessageBoxIcon::kWarning: return IDI_EXCLAMATION;
    case MessageBoxIcon::kInformation: return IDI_ASTERISK;
    default: return 0;
  }
}

// The program's tip icon for requesters that show one, when its resources
// have it; the information icon otherwise.
constexpr UINT kTipIconId = 701;

}  // namespace

int LayerMessageBox(HWND owner, const std::string& text, const std::string& title, uint32_t flags) {
  const MessageBoxLayout layout = LayoutMessageBox(flags);
  if (DialogAnswerer answerer = GetDialogAnswerer()) {
    DialogQuestion q;
    q.kind = DialogQuestion::Kind::kMessageBox;
    q.text = text;
    q.title = title;
    q.flags = flags;
    for (int id : layout.buttons) q.captions.push_back(MessageBoxButtonText(id));
    return answerer(q).value_or(0);
  }
  std::vector<std::pair<int, std::string>> buttons;
  for (int id : layout.buttons) buttons.emplace_back(id, MessageBoxButtonText(id));
  const DialogTemplate t = BoxTemplate(text, title, layout.icon != MessageBoxIcon::kNone, false, buttons,
                                       layout.defaultButton, "");
  BoxContext ctx;
  ctx.buttonIds = layout.buttons;
  ctx.cancelId = layout.closeButton;
  ctx.focusId = layout.defaultButton;
  if (const uintptr_t icon = StandardIcon(layout.icon)) ctx.icon = LoadIcon(nullptr, icon);
  // The box sounds the beep of its kind as it opens.
  MessageBeep(flags & MB_ICONMASK);
  const INT_PTR r = RunBox(t, owner, &ctx);
  return r < 0 ? 0 : static_cast<int>(r);
}

int LayerRequester(HWND owner, rx::platform::RequesterRequest& request) {
  const RequesterLayout layout = LayoutRequester(request.buttons);
  request.showAgainChecked = false;
  if (layout.order.empty()) return -1;
  const bool box = request.showAgainBox || (request.flags & kRequesterShowAgainBox) != 0;
  if (DialogAnswerer answerer = GetDialogAnswerer()) {
    DialogQuestion q;
    q.kind = DialogQuestion::Kind::kRequester;
    q.text = request.text;
    q.captions = request.captions;
    q.flags = request.flags;
    q.showAgainBox = box;
    const std::optional<int> answer = answerer(q);
    if (!answer || *answer < 0 || *answer >= request.buttons) return -1;
    request.showAgainChecked = box && q.showAgainChecked;
    return *answer;
  }
  std::vector<std::pair<int, std::string>> buttons;
  BoxContext ctx;
  for (int index : layout.order) {
    const std::string caption =
        index < static_cast<int>(request.captions.size()) ? request.captions[static_cast<size_t>(index)] : "";
    buttons.emplace_back(kRequesterButtonBase + index, caption);
    ctx.buttonIds.push_back(kRequesterButtonBase + index);
  }
  ctx.cancelId = kRequesterButtonBase + layout.cancelIndex;
  if (request.flags & kRequesterTip) {
    ctx.icon = LoadIcon(nullptr, kTipIconId);
    if (!ctx.icon) ctx.icon = LoadIcon(nullptr, IDI_ASTERISK);
  }
  ctx.focusId = kRequesterButtonBase;
  ctx.hasShowAgain = box;
  // The key press that opened a two-button requester may still be
  // repeating: only a fresh Esc press cancels it.
  ctx.ignoreRepeatedEsc = request.buttons == 2;
  const DialogTemplate t =
      BoxTemplate(request.text, "", (request.flags & kRequesterTip) != 0, (request.flags & kRequesterWide) != 0,
                  buttons, kRequesterButtonBase, box ? RequesterShowAgainText(request.flags) : "");
  const INT_PTR r = RunBox(t, owner, &ctx);
  if (r < kRequesterButtonBase || r >= kRequesterButtonBase + request.buttons) return -1;
  request.showAgainChecked = box && ctx.showAgainTicked;
  return static_cast<int>(r - kRequesterButtonBase);
}

}  // namespace rx::ui::dlg

int MessageBox(HWND owner, const char* text, const char* caption, unsigned int type) {
  return rx::ui::dlg::LayerMessageBox(owner, text ? text : "", caption ? caption : "", type);
}

int AfxMessageBox(const char* text, unsigned int type, unsigned int) {
  return rx::ui::dlg::LayerMessageBox(rx::ui::dlg::DefaultOwner(), text ? text : "", "", type);
}

int AfxMessageBox(unsigned int stringId, unsigned int type, unsigned int helpId) {
  std::string text;
  rx::ui::dlg::LoadStringResource(stringId, &text);
  return AfxMessageBox(text.c_str(), type, helpId);
}
