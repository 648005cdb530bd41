/*
 * Turns string-table entries with typed arguments into message text and runs the small modeless
 * bars of long operations. A message goes through Format: TakeHeader splits off the argument
 * header, then WriteBody replaces each placeholder by what Argument makes of its entry. Bars are
 * heap records kept in LiveBars, and a call that takes a bar looks its pointer up there first, so
 * a destroyed one is refused. MsgBarCreate disables the owner, MsgBarPump has to run during the
 * work for clicks and blinking to get through, and MsgBarDestroy enables the owner again and frees
 * the record.
 */
#include "shell/dialogs/message_bar.h"

#include "platform/ui/dlg/dialog_items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr int kEntryMax = 255;
constexpr int kWorkMax = 1023;
constexpr int kMaxEntries = 10;
constexpr int kBlinkKeep = 63;
constexpr DWORD kBlinkMs = 700;
constexpr int kTextCreateFailed = 8006;

enum class Kind { kNumber, kChar, kText, kPath, kName };
// One header entry. A digit in the body picks it by position from 0, and `precision` is set for
// paths alone.
struct Entry {
  std::string conversion;  // the entry's printf conversion, "p" and "N" as "s"
  Kind kind = Kind::kNumber;
  int precision = -1;
};

// The header of `text` (removed from it); false when the text has none or
// breaks the rules, and then `text` is kept whole.
bool TakeHeader(std::string* text, std::vector<Entry>* entries) {
  const std::string& t = *text;
  size_t i = 0;
  std::vector<Entry> found;
  // Each turn takes one entry, from its "%" to its letter: "%u%s%z" gives the entries "%u" and
  // "%s", and the text after "%z" becomes the body.
  while (i < t.size() && t[i] == '%') {
    // strchr also finds the terminator of its set, so a zero character has to be ruled out by a
    // test of its own.
    size_t j = i + 1;
    while (j < t.size() && std::strchr("#-.0123456789", t[j]) != nullptr && t[j] != '\0') ++j;
    bool longForm = false;
    if (j < t.size() && t[j] == 'l') {
      longForm = true;
      ++j;
    }
    if (j >= t.size()) return false;
    const char letter = t[j];
    const size_t length = j - i + 1;
    if (length < 2 || length > 13) return false;
    if (letter == 'z') {
      if (length != 2) return false;
      *entries = std::move(found);
      text->erase(0, j + 1);
      return true;
    }
    // Ten entries are as many as one digit can name; the closing "%z" is tested earlier, so a
    // header with ten can still end.
    if (found.size() == kMaxEntries) return false;
    Entry e;
    e.conversion = t.substr(i, length);
    // Each accepted letter has its branch in Argument, and "*" is not among the flag characters,
    // so a conversion handed to snprintf takes just one argument.
    switch (letter) {
      case 'd': case 'i': case 'u': case 'x': case 'X': e.kind = Kind::kNumber; break;
      case 'c': e.kind = Kind::kChar; break;
      case 's': e.kind = Kind::kText; break;
      case 'p': e.kind = Kind::kPath; break;
      case 'N': e.kind = Kind::kName; break;
      default: return false;
    }
    if (longForm && e.kind != Kind::kNumber) return false;
    if (e.kind == Kind::kPath || e.kind == Kind::kName) e.conversion.back() = 's';
    // The precision is the limit for ShortenPath: "%.40p" becomes "%.40s" with a limit of 40,
    // while a missing one or one outside 1 to 260 means 260.
    if (e.kind == Kind::kPath) {
      const size_t dot = e.conversion.find('.');
      e.precision = 260;
      if (dot != std::string::npos) {
        const int p = std::atoi(e.conversion.c_str() + dot + 1);
        if (p > 0 && p <= 260) e.precision = p;
      }
    }
    found.push_back(std::move(e));
    i = j + 1;
  }
  return false;  // not closed by "%z"
}

// A missing argument counts as 0 or as empty text, and so does one of the wrong type, since a
// MsgArg made from a number has no text and one made from a text has the value 0.
std::string Argument(const Entry& e, const MsgArg* arg) {
  char out[kWorkMax + 1] = {};
  const uint32_t value = arg != nullptr ? arg->value : 0;
  const char* text = arg != nullptr && arg->text != nullptr ? arg->text : "";
  switch (e.kind) {
    case Kind::kNumber: std::snprintf(out, sizeof out, e.conversion.c_str(), value); break;
    case Kind::kChar: std::snprintf(out, sizeof out, e.conversion.c_str(), static_cast<int>(value)); break;
    case Kind::kText: std::snprintf(out, sizeof out, e.conversion.c_str(), text); break;
    case Kind::kPath: {
      std::vector<char> shortened(static_cast<size_t>(e.precision) + 1, '\0');
      (void)ShortenPath(text, shortened.data(), e.precision);
      std::snprintf(out, sizeof out, e.conversion.c_str(), shortened.data());
      break;
    }
    case Kind::kName: break;  // no name object is given: nothing
  }
  return out;
}

// The body with its placeholders filled, appended to `out` up to the limit.
void WriteBody(const std::string& body, const std::vector<Entry>& entries, const MsgArg* args, int argCount,
               std::string* out) {
  // Each entry's argument: the entries before it that take one.
  std::vector<int> argIndex(entries.size(), -1);
  // "%u%N%s%z" gives the argument indexes 0, -1 and 1, so "%2" prints the second argument passed.
  int next = 0;
  for (size_t k = 0; k < entries.size(); ++k)
    if (entries[k].kind != Kind::kName) argIndex[k] = next++;
  for (size_t i = 0; i < body.size() && out->size() < static_cast<size_t>(kWorkMax); ++i) {
    if (body[i] != '%') {
      *out += body[i];
      continue;
    }
    if (i + 1 >= body.size()) break;  // a final "%" is dropped
    // The character after "%" is used up here: a digit picks an entry, or nothing when there is no
    // such entry, and another character stands for itself, so "%%" gives "%".
    const char c = body[++i];
    if (c >= '0' && c <= '9') {
      const size_t n = static_cast<size_t>(c - '0');
      if (n < entries.size()) {
        const int a = argIndex[n];
        *out += Argument(entries[n], a >= 0 && a < argCount ? &args[a] : nullptr);
      }
      continue;
    }
    *out += c;
  }
  // The loop tests the limit before each piece, so the last argument can overshoot it and is cut
  // here.
  if (out->size() > static_cast<size_t>(kWorkMax)) out->resize(kWorkMax);
}

std::string EntryText(int id) { return ResString(id).substr(0, kEntryMax); }

// `first` is a copy, because TakeHeader removes the header from it. Entries after the first are
// read from the table and share its header: count 3 from id 100 appends 101 and 102.
std::string Format(std::string first, int firstId, int count, const MsgArg* args, int argCount) {
  std::vector<Entry> entries;
  if (!TakeHeader(&first, &entries)) entries.clear();
  std::string out;
  WriteBody(first, entries, args, argCount, &out);
  for (int k = 1; k < count && out.size() < static_cast<size_t>(kWorkMax); ++k)
    WriteBody(EntryText(firstId + k), entries, args, argCount, &out);
  return out;
}

}  // namespace

// With a limit of 24, "C:\Music\Projects\Live\take01.wav" has 23 characters of room. The root and
// the dots take 6 and the last name 10, which leaves 7; going back by those lands inside
// "Projects", and the step forward to the next separator gives "C:\...\Live\take01.wav", 22
// characters.
int ShortenPath(const char* path, char* out, int maxLength) {
  if (path == nullptr || out == nullptr) return 0;
  // The drive, its separator, the dots and the terminator need 7 bytes, so a smaller limit has no
  // useful form.
  if (maxLength < 7) {
    out[0] = '\0';
    return 0;
  }
  const std::string p = path;
  int room = maxLength - 1;
  if (static_cast<int>(p.size()) <= room) {
    std::memcpy(out, p.c_str(), p.size() + 1);
    return static_cast<int>(p.size());
  }
  std::string r;
  size_t at = 0;
  if (p.size() > 1 && p[1] == ':') {
    r += p.substr(0, 2);
    at = 2;
    room -= 2;
  }
  if (at < p.size() && (p[at] == '\\' || p[at] == '/')) {
    r += p[at++];
    room -= 1;
  }
  r += "...";
  room -= 3;
  at += 3;
  const std::string rest = at < p.size() ? p.substr(at) : std::string();
  const auto sep = [&](size_t k) { return rest[k] == '\\' || rest[k] == '/'; };
  // Back from the end to the last separator, one less room each.
  size_t k = rest.size();
  while (room > 0 && k > 0 && !sep(k - 1)) {
    --k;
    --room;
  }
  size_t from = k;  // the room ran out first: as many characters as it allowed
  if (room > 0 && k > 0) {
    // Further back by the room left, then forward to a separator unless
    // the place is one or follows one: whole names only.
    size_t q = k - 1 > static_cast<size_t>(room) ? k - 1 - static_cast<size_t>(room) : 0;
    if (!sep(q) && !(q > 0 && sep(q - 1)))
      while (q < k - 1 && !sep(q)) ++q;
    from = q;
  }
  r += rest.substr(from);
  if (static_cast<int>(r.size()) > maxLength - 1) r.resize(static_cast<size_t>(maxLength - 1));
  std::memcpy(out, r.c_str(), r.size() + 1);
  return static_cast<int>(r.size());
}

int FormatStringIdArgs(char* buffer, int size, int firstId, int count, const MsgArg* args, int argCount) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (count <= 0) return 0;
  const std::string text = Format(EntryText(firstId), firstId, count, args, argCount);
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int FormatStringId(char* buffer, int size, int firstId, int count, std::initializer_list<MsgArg> args) {
  return FormatStringIdArgs(buffer, size, firstId, count, args.begin(), static_cast<int>(args.size()));
}

// A MsgArg keeps a pointer to its text and no copy, so the text must live through the call; the
// result is a string of its own.
std::string FormatMessageText(const std::string& text, std::initializer_list<MsgArg> args) {
  return Format(text.substr(0, kEntryMax), 0, 1, args.begin(), static_cast<int>(args.size()));
}

// ---- the message bar -------------------------------------------------------------

struct MessageBar {
  HWND window = nullptr;
  HWND owner = nullptr;
  // Taken before the owner is disabled: a second bar over the same owner finds it disabled and
  // leaves it so when it goes.
  bool ownerWasEnabled = false;
  bool cancelled = false;
  bool hasProgress = false;
  // The progress variant.
  HWND progressItem = nullptr;
  RECT barRect{};
  // Never 0, since Repaint divides by it; MsgBarSetRange refuses 0.
  uint32_t total = 1;
  uint32_t position = 0;
  int filledRight = 0;
  // The text variant.
  std::string blinkText;
  DWORD lastToggle = 0;
  bool textShown = true;
};

namespace {

std::vector<MessageBar*>& LiveBars() {
  static std::vector<MessageBar*> bars;  // newest first
  return bars;
}

// Compares the pointer without reading through it, so a pointer to a freed bar is not followed.
MessageBar* Live(MessageBar* bar) {
  auto& bars = LiveBars();
  return bar != nullptr && std::find(bars.begin(), bars.end(), bar) != bars.end() ? bar : nullptr;
}

// Takes a bar's window or one of its children, so that FillProc can find its bar from the fill
// control.
MessageBar* BarOfWindow(HWND window) {
  for (MessageBar* b : LiveBars())
    if (b->window == window || (b->window != nullptr && ::IsChild(b->window, window))) return b;
  return nullptr;
}

constexpr const char* kFillClass = "RxMsgBarFill";
constexpr COLORREF kFillColour = 0x0000FF;  // red

LRESULT FillProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return ::DefWindowProc(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  RECT rc;
  ::GetClientRect(hwnd, &rc);
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  ::FillRect(dc, &rc, face);
  if (MessageBar* b = BarOfWindow(hwnd); b != nullptr && b->filledRight > b->barRect.left) {
    RECT fill{b->barRect.left, b->barRect.top, b->filledRight, rc.bottom};
    HBRUSH red = ::CreateSolidBrush(kFillColour);
    ::FillRect(dc, &fill, red);
    ::DeleteObject(red);
  }
  ::EndPaint(hwnd, &ps);
  return 0;
}

// The progress template names this class, so it has to be registered before the dialog is created.
void EnsureFillClass() {
  WNDCLASS probe;
  if (::GetClassInfo(nullptr, kFillClass, &probe)) return;
  WNDCLASS wc;
  wc.lpfnWndProc = &FillProc;
  wc.lpszClassName = kFillClass;
  ::RegisterClass(&wc);
}

ui::dlg::DialogTemplate BarTemplate(bool withProgress) {
  ui::dlg::DialogTemplate t;
  // Without WS_VISIBLE the window stays hidden until MsgBarCreate has put it in its place.
  t.style = WS_POPUP | WS_BORDER;
  if (withProgress) {
    t.cx = 254;
    t.cy = 111;
    // The frames of the window and of the bar are borders of their own
    // windows: a frame drawn by a control would cover the controls inside.
    t.items = {MakeDialogItem("Static", kMsgBarAnimationId, "", 40, 5, 172, 27, 0),
               MakeDialogItem("Static", kMsgBarTextId, "", 40, 38, 172, 10, SS_CENTER),
               MakeDialogItem(kFillClass, kMsgBarProgressId, "", 41, 57, 170, 10, WS_BORDER),
               MakeDialogItem("Static", kMsgBarInfoId, "", 40, 77, 172, 8, SS_CENTER),
               MakeDialogItem("Button", kMsgBarCancelId, "Cancel", 104, 92, 46, 14, WS_TABSTOP | BS_PUSHBUTTON)};
  } else {
    t.cx = 188;
    t.cy = 60;
    t.items = {MakeDialogItem("Static", kMsgBarTextId, "", 8, 8, 172, 18, SS_CENTER),
               MakeDialogItem("Button", kMsgBarCancelId, "Cancel", 74, 40, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON)};
  }
  return t;
}

void Blink(MessageBar* b) {
  if (b->hasProgress || b->blinkText.empty()) return;
  const DWORD now = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps to 0.
  if (now - b->lastToggle <= kBlinkMs) return;
  b->textShown = !b->textShown;
  ::SetDlgItemText(b->window, kMsgBarTextId, b->textShown ? b->blinkText.c_str() : "");
  b->lastToggle = now;
}

INT_PTR MsgBarDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  MessageBar* b = BarOfWindow(hwnd);
  // During creation the bar's window field is still null, so no bar is found and WM_INITDIALOG
  // just gets its TRUE.
  if (b == nullptr || b->window != hwnd) return msg == WM_INITDIALOG ? TRUE : FALSE;
  if (msg == WM_COMMAND) {
    if (LOWORD(wParam) == kMsgBarCancelId) {
      HWND cancel = ::GetDlgItem(hwnd, kMsgBarCancelId);
      // The id is that of IDCANCEL, so Escape can arrive as the same command; a disabled Cancel
      // refuses it either way. The first click disables the button, and the request stays until
      // MsgBarEnableCancel clears it.
      if (cancel != nullptr && ::IsWindowEnabled(cancel)) {
        ::EnableWindow(cancel, FALSE);
        b->cancelled = true;
      }
    }
    return TRUE;  // every command counts as handled
  }
  if (msg == WM_PAINT && !b->hasProgress) Blink(b);
  return FALSE;
}

int Repaint(MessageBar* b, uint32_t position) {
  b->position = std::min(position, b->total);
  const int width = b->barRect.right - b->barRect.left;
  // The product is made in 64 bits, as a width times a large position overflows 32. A width of 170
  // at 50 of 200 gives 42; steps too small to move the edge cost no painting.
  const int edge = b->barRect.left + static_cast<int>(static_cast<uint64_t>(width) * b->position / b->total);
  if (edge == b->filledRight) return 0;
  b->filledRight = edge;
  ::InvalidateRect(b->progressItem, nullptr, FALSE);
  ::UpdateWindow(b->progressItem);
  return 1;
}

}  // namespace

MessageBar* MsgBarCreate(HWND owner, BOOL withProgress) {
  EnsureFillClass();
  auto* bar = new MessageBar;
  bar->hasProgress = withProgress != FALSE;
  bar->owner = owner;
  // Listed first: the dialog's own messages during creation find it.
  LiveBars().insert(LiveBars().begin(), bar);
  const ui::dlg::DialogTemplate t = BarTemplate(bar->hasProgress);
  HWND window = ::CreateDialogIndirectParam(nullptr, &t, owner, &MsgBarDialogProc, 0);
  if (window == nullptr) {
    LiveBars().erase(LiveBars().begin());
    delete bar;
    (void)ShowMessageText(FormatMessageText(ResString(kTextCreateFailed, "%s%zInternal or unexpected error (%0) !"),
                                            {"CreateDialog() failed in MsgBarCreate()"})
                              .c_str(),
                          0);
    return nullptr;
  }
  bar->window = window;
  // Over the middle of the owner, without taking the activation.
  RECT o{}, w{};
  if (owner != nullptr) ::GetWindowRect(owner, &o);
  ::GetWindowRect(window, &w);
  const int width = w.right - w.left, height = w.bottom - w.top;
  ::SetWindowPos(window, nullptr, o.left + ((o.right - o.left) - width) / 2, o.top + ((o.bottom - o.top) - height) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  if (owner != nullptr) {
    bar->ownerWasEnabled = ::IsWindowEnabled(owner) != FALSE;
    ::EnableWindow(owner, FALSE);
  }
  if (bar->hasProgress) {
    bar->progressItem = ::GetDlgItem(window, kMsgBarProgressId);
    RECT rc{};
    if (bar->progressItem != nullptr) ::GetClientRect(bar->progressItem, &rc);
    // The bar keeps the template's proportion of 170 to 10: a client width of 340 gives a height
    // of 20.
    rc.bottom = rc.top + (rc.right - rc.left) * 10 / 170;
    bar->barRect = rc;
    bar->filledRight = rc.left;
  }
  return bar;
}

MessageBar* MsgBarCreateProgress(HWND owner) { return MsgBarCreate(owner, TRUE); }
MessageBar* MsgBarCreateText(HWND owner) { return MsgBarCreate(owner, FALSE); }

int MsgBarSetText(MessageBar* bar, const char* text) {
  MessageBar* b = Live(bar);
  if (b == nullptr) return 0;
  const std::string t = text != nullptr ? text : "";
  ::SetDlgItemText(b->window, kMsgBarTextId, t.c_str());
  if (!b->hasProgress) {
    b->blinkText = t.substr(0, kBlinkKeep);
    b->textShown = true;
  }
  return 1;
}

int MsgBarSetInfo(MessageBar* bar, const char* text) {
  MessageBar* b = Live(bar);
  if (b == nullptr || !b->hasProgress) return 0;
  ::SetDlgItemText(b->window, kMsgBarInfoId, text != nullptr ? text : "");
  return 1;
}

int MsgBarSetRange(MessageBar* bar, uint32_t total) {
  MessageBar* b = Live(bar);
  if (b == nullptr || !b->hasProgress || total == 0) return 0;
  b->total = total;
  b->position = 0;
  b->filledRight = b->barRect.left;
  ::InvalidateRect(b->progressItem, nullptr, TRUE);
  ::UpdateWindow(b->progressItem);
  return 1;
}

int MsgBarSetPos(MessageBar* bar, uint32_t position) {
  MessageBar* b = Live(bar);
  if (b == nullptr || !b->hasProgress) return 0;
  return Repaint(b, position);
}

int MsgBarStep(MessageBar* bar, uint32_t step) {
  MessageBar* b = Live(bar);
  if (b == nullptr || !b->hasProgress) return 0;
  // The sum is made in 64 bits, so a step near the top of the 32-bit range ends at `total` and
  // does not wrap to a small position.
  const uint64_t to = static_cast<uint64_t>(b->position) + step;
  return Repaint(b, static_cast<uint32_t>(std::min<uint64_t>(to, b->total)));
}

int MsgBarEnableCancel(MessageBar* bar, BOOL enable) {
  MessageBar* b = Live(bar);
  if (b == nullptr) return 0;
  HWND cancel = ::GetDlgItem(b->window, kMsgBarCancelId);
  if (cancel == nullptr) return 0;
  ::EnableWindow(cancel, enable);
  // An earlier request is forgotten here whether the button is enabled or disabled, so it has to
  // be read with MsgBarIsCancelled before.
  b->cancelled = false;
  return 1;
}

int MsgBarIsCancelled(MessageBar* bar) {
  MessageBar* b = Live(bar);
  return b != nullptr && b->cancelled ? 1 : 0;
}

HWND MsgBarGetWindow(MessageBar* bar) {
  MessageBar* b = Live(bar);
  return b != nullptr ? b->window : nullptr;
}

int MsgBarPump(MessageBar* bar) {
  MessageBar* b = Live(bar);
  if (b == nullptr) return 0;
  MSG m;
  while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(m.wParam));  // for the loop that owns it
      break;
    }
    // A message dispatched earlier in the loop may have destroyed the bar, so it is looked up
    // again before `b` is read; the other messages are still delivered.
    if (Live(bar) != nullptr && (m.hwnd == b->window || ::IsChild(b->window, m.hwnd)) &&
        ::IsDialogMessage(b->window, &m))
      continue;
    ::TranslateMessage(&m);
    ::DispatchMessage(&m);
  }
  if (Live(bar) == nullptr) return 0;
  Blink(b);
  return 1;
}

int MsgBarDestroy(MessageBar* bar) {
  MessageBar* b = Live(bar);
  if (b == nullptr) return 0;
  auto& bars = LiveBars();
  // Off the list first: messages sent while the window is destroyed then find no bar.
  bars.erase(std::find(bars.begin(), bars.end(), b));
  // The owner is enabled before the bar's window goes; with it still disabled, the system would
  // activate another window.
  if (b->owner != nullptr && b->ownerWasEnabled) ::EnableWindow(b->owner, TRUE);
  if (::IsWindow(b->window)) ::DestroyWindow(b->window);
  delete b;
  return 1;
}

int MsgBarFilledRight(MessageBar* bar) {
  MessageBar* b = Live(bar);
  return b != nullptr ? b->filledRight : 0;
}

}  // namespace rx
