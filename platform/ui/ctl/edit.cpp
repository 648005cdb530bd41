// "Edit": single-line and multi-line text fields. The text, caret, selection,
// undo and clipboard belong to a hidden Qt editor; the window procedure turns
// key messages back into the Qt key events they came from and replays them
// there, so that a subclass that filters or changes WM_CHAR / WM_KEYDOWN and
// then calls the default procedure edits exactly as the user typed. The rich
// edit classes host the same way, with character formats on the text.
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/win/scrollbar.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::ctl {

namespace {

// What the user may type before EM_LIMITTEXT says otherwise.
constexpr int kDefaultLimit = 32767;

// One window's state. Either `line` is set (single-line) or `multi` is true, and a multi-line text
// sits in `editor` or, before that exists, in `text`. Positions kept here are editor positions
// with one LF per break; the functions below convert where a message counts CR LF.
struct EditState {
  std::unique_ptr<QLineEdit> line;
  // A multi-line field's editor (plain text unless `rich`) is made at the
  // first use that needs more than its text: a dialog shows many fields
  // nobody types in, and a Qt editor costs more to make than the rest of
  // the field. Till then the text waits in `text`, with no selection and
  // no undo.
  bool multi = false;
  // Null until Editor() makes it. From then on `text` is empty and Text() reads the editor
  // instead.
  std::unique_ptr<QTextEdit> editor;
  QString text;
  // Kept apart from the style so that Editor() can hand it to an editor that is made later.
  bool readOnly = false;
  bool modified = false;
  // Counted as WireIndex counts, so a break in a plain multi-line field uses up two. Typing and
  // pasting are held to it; WM_SETTEXT is not.
  int limit = kDefaultLimit;
  bool focus = false;
  // True from a button press in a single-line field until the release or the loss of focus;
  // WM_MOUSEMOVE extends the selection only while it is set.
  bool selecting = false;
  // Where the drag began, as a character position; the moving end may lie on either side of it.
  int anchor = 0;
  bool rich = false;
  bool single = false;     // a rich edit without ES_MULTILINE takes no line breaks
  DWORD eventMask = 0;     // rich edit: the notifications its parent asked for
  // CLR_INVALID means no colour of its own, and Paint then fills with the brush that CtlColor
  // returns.
  COLORREF background = CLR_INVALID;
  int top = 0;             // multi-line: the first shown line, as the text wraps
};

bool EqualNoCase(const char* a, const char* b) {
  return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}


// EditProc enters a window with Get at WM_NCCREATE and drops it at WM_NCDESTROY. Other code uses
// Find and must expect null outside that span.
StateTable<EditState>& Edits() {
  static StateTable<EditState> t;
  return t;
}

// Read afresh on every call, so a style bit changed by EM_SETREADONLY or EM_SETPASSWORDCHAR counts
// from the next message on.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The multi-line field's editor, made now if it was not yet; null for a
// single-line field.
QTextEdit* Editor(EditState* s) {
  if (!s->multi) return nullptr;
  if (!s->editor) {
    s->editor = std::make_unique<QTextEdit>();
    // Pasted content comes in as plain text, even for the rich classes; character formats are set
    // through EM_SETCHARFORMAT.
    s->editor->setAcceptRichText(false);
    s->editor->setAttribute(Qt::WA_DontShowOnScreen);
    // Setting the text starts the editor with an empty undo history, so the waiting text itself
    // cannot be undone away.
    s->editor->setPlainText(s->text);
    s->editor->setReadOnly(s->readOnly);
    s->editor->setTabChangesFocus(true);
    // From here the editor holds the only copy; a second one would go stale with the first edit.
    s->text.clear();
  }
  return s->editor.get();
}

// The whole text with LF breaks, built anew for an existing multi-line editor. It does not make
// the editor, so reading a field's text stays cheap.
QString Text(EditState* s) {
  if (s->line) return s->line->text();
  if (s->multi) return s->editor ? s->editor->toPlainText() : s->text;
  return {};
}

// A plain multi-line field counts a line break as the two characters CR LF
// in every index it takes or gives, as its text has them; the editor keeps
// one LF. A rich edit counts one.
bool CountsCrLf(const EditState* s) { return s->multi && !s->rich; }

// Adds one for each break before `pos`. In "ab", break, "cd" the editor position of "c" is 3; one
// break lies before it, so the result is 4. Single-line and rich fields get `pos` back.
int WireIndex(EditState* s, int pos) {
  if (!CountsCrLf(s) || pos <= 0) return pos;
  return pos + static_cast<int>(Text(s).left(pos).count(QLatin1Char('\n')));
}

// The editor position of an index; one that falls between CR and LF means
// the end of that line.
int EditorIndex(EditState* s, int wire) {
  if (!CountsCrLf(s) || wire <= 0) return wire;
  const QString t = Text(s);
  int w = 0;
  // The reverse walk, over the same text: index 4 passes "a" (1), "b" (2) and the break (4), then
  // "c" makes 5, so the result is 3. Index 3 is exceeded at the break itself and gives 2, the end
  // of "ab". An index past the end gives the text size.
  for (int p = 0; p < t.size(); ++p) {
    w += t[p] == QLatin1Char('\n') ? 2 : 1;
    if (w > wire) return p;
  }
  return static_cast<int>(t.size());
}

// The length in the units of the limit: "ab", break, "cd" is 6 in a plain multi-line field and 5
// in a rich one.
int Length(EditState* s) { return WireIndex(s, static_cast<int>(Text(s).size())); }

// Characters the user may still add in place of the selection.
int Room(EditState* s, int selStart, int selEnd) {
  // The selection will be replaced, so its length counts as free. With a limit of 10, a text of 8
  // and 3 selected, 10 - (8 - 3) leaves 5. A text set beyond the limit gives 0, not a negative
  // room.
  const int selected = WireIndex(s, selEnd) - WireIndex(s, selStart);
  return std::max(0, s->limit - (Length(s) - selected));
}

// Stored and returned text uses CR LF line ends; the editor keeps LF.
std::string ToWire(const QString& text, bool multi) {
  // Expects LF breaks only, as Text() returns them; a CR LF already in the text would come out as
  // CR CR LF.
  QString t = text;
  if (multi) t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t.toStdString();
}
QString FromWire(const char* text, bool multi) {
  QString t = QString::fromUtf8(text ? text : "");
  if (multi) {
    // The pairs go first. If lone CRs were turned first, each CR LF would become two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  } else {
    // A single-line edit keeps the text before the first line break; a plain
    // scan, since every window text set goes through here.
    const auto end = std::find_if(t.cbegin(), t.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    if (end != t.cend()) t.truncate(end - t.cbegin());
  }
  return t;
}

// Gives start <= end in editor positions, both equal to the caret when nothing is selected. A
// multi-line field without an editor reports 0, 0 and is not made to build one.
void GetSel(EditState* s, int* start, int* end) {
  if (s->line) {
    if (s->line->hasSelectedText()) {
      *start = s->line->selectionStart();
      *end = s->line->selectionEnd();
    } else {
      *start = *end = s->line->cursorPosition();
    }
  } else if (s->editor) {
    QTextCursor c = s->editor->textCursor();
    *start = c.selectionStart();
    *end = c.selectionEnd();
  } else {
    *start = *end = 0;
  }
}

// Takes editor positions. A negative start only removes the selection, and a negative end means
// the end of the text, so 0, -1 selects everything. Values past the end are cut back to it.
void SetSel(EditState* s, int start, int end) {
  const int len = static_cast<int>(Text(s).size());
  if (start < 0) {  // -1 removes the selection
    start = end = -1;
  }
  if (end < 0 || end > len) end = len;
  if (start > len) start = len;
  if (s->line) {
    if (start < 0) {
      s->line->deselect();
      return;
    }
    s->line->setCursorPosition(start);
    // The length may be negative when the end lies before the start; the line editor then selects
    // backwards and the caret lands on `end`.
    s->line->setSelection(start, end - start);
  } else if (s->multi) {
    // textCursor() returns a copy, so nothing changes in the editor until setTextCursor puts it
    // back below.
    QTextCursor c = Editor(s)->textCursor();
    if (start < 0) {
      c.clearSelection();
    } else {
      // The first call moves anchor and caret together; the second moves the caret alone, which
      // makes the selection.
      c.setPosition(start);
      c.setPosition(end, QTextCursor::KeepAnchor);
    }
    Editor(s)->setTextCursor(c);
  }
}

void ScrollTo(HWND hwnd, EditState* s, int top);

// To be called after a user's edit has changed the text. Setting the whole text goes through
// SetText instead, which clears `modified` and notifies nobody.
void ReportChange(HWND hwnd, EditState* s) {
  s->modified = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  // An edit can change the number of wrapped lines, so the same top line is brought back into
  // range and the scroll bar is set before the parent hears of the change.
  ScrollTo(hwnd, s, s->top);
  // A rich edit tells its parent only what the parent's event mask asks for.
  if (!s->rich || (s->eventMask & ENM_UPDATE)) NotifyParent(hwnd, EN_UPDATE);
  if (!s->rich || (s->eventMask & ENM_CHANGE)) NotifyParent(hwnd, EN_CHANGE);
}

// Sends a key event to the editor and reports a change of its text.
void Replay(HWND hwnd, EditState* s, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods,
            const QString& text) {
  // The first key replayed into a multi-line field is one of the things that make its editor.
  QWidget* target = s->line ? static_cast<QWidget*>(s->line.get())
                            : static_cast<QWidget*>(Editor(s));
  if (!target) return;
  // A change is found by comparing texts before and after, so a key that the editor ignores, such
  // as Backspace at the start, notifies nobody.
  const QString before = Text(s);
  int ss, se;
  GetSel(s, &ss, &se);
  QKeyEvent ev(type, qtKey, mods, text);
  // sendEvent returns only after the editor has handled the key, so its text and selection can be
  // read straight away.
  QCoreApplication::sendEvent(target, &ev);
  if (Text(s) != before) {
    ReportChange(hwnd, s);
  } else {
    int ns, ne;
    GetSel(s, &ns, &ne);
    // The caret and selection are drawn by Paint, so a move without a text change still needs a
    // repaint.
    if (ns != ss || ne != se) InvalidateRect(hwnd, nullptr, FALSE);
  }
}

// GetKeyState sets the high bit of its short result for a key that is down, hence the tests for a
// negative value.
Qt::KeyboardModifiers HeldModifiers() {
  Qt::KeyboardModifiers m;
  if (GetKeyState(VK_SHIFT) < 0) m |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) m |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) m |= Qt::AltModifier;
  return m;
}

// Replaces the whole text without looking at the limit, clears the modified mark and scrolls to
// the first line. A multi-line field with no editor yet just stores the text.
void SetText(HWND hwnd, EditState* s, const QString& t) {
  if (s->line) s->line->setText(t);
  if (s->editor) s->editor->setPlainText(t);
  else if (s->multi) s->text = t;
  s->modified = false;
  InvalidateRect(hwnd, nullptr, TRUE);
  ScrollTo(hwnd, s, 0);
}

// Inserts `t` in place of the selection, as much of it as the limit leaves
// room for (EN_MAXTEXT when it cuts).
void ReplaceSel(HWND hwnd, EditState* s, QString t, bool canUndo) {
  (void)canUndo;
  // Does not test for read-only: WM_CHAR and WM_PASTE do that before they call, while
  // EM_REPLACESEL works on a read-only field too.
  int a, b;
  GetSel(s, &a, &b);
  const int room = Room(s, a, b);
  const bool crlf = CountsCrLf(s);
  int keep = 0, used = 0;
  // Takes characters while they fit, a break costing 2 in a plain multi-line field. With room for
  // 4, "ab", break, "cd" uses 1, 2, 4 and stops at "c", so three characters stay. A break that
  // needs 2 with 1 left is dropped whole.
  while (keep < t.size()) {
    const int w = crlf && t[keep] == QLatin1Char('\n') ? 2 : 1;
    if (used + w > room) break;
    used += w;
    ++keep;
  }
  if (keep < t.size()) {
    t.truncate(keep);
    NotifyParent(hwnd, EN_MAXTEXT);
  }
  // Both inserts remove the selection even when `t` was cut to nothing, so the comparison decides
  // whether there is a change to report.
  const QString before = Text(s);
  if (s->line) s->line->insert(t);
  if (s->multi) Editor(s)->insertPlainText(t);
  if (Text(s) != before) ReportChange(hwnd, s);
}

// The caret position nearest to client coordinate `x`. The 2 added to each width is the left inset
// that Paint uses, and the two must stay equal for clicks to land where the text is drawn.
int CharFromX(HWND hwnd, const QString& shown, int x) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  const std::string text = shown.toStdString();
  // Stays so when no prefix reaches `x`: a click to the right of the text puts the caret at its
  // end.
  int best = static_cast<int>(shown.size());
  for (int i = 0; i <= static_cast<int>(shown.size()); ++i) {
    const std::string part = shown.left(i).toStdString();
    SIZE sz{};
    GetTextExtentPoint32(dc, part.c_str(), static_cast<int>(part.size()), &sz);
    if (sz.cx + 2 > x) {
      best = i > 0 ? i - 1 : 0;
      if (i > 0) {
        const std::string prev = shown.left(i - 1).toStdString();
        SIZE ps{};
        GetTextExtentPoint32(dc, prev.c_str(), static_cast<int>(prev.size()), &ps);
        // Picks the nearer edge of the character hit. With prefix widths 0 and 8, x = 7 is 5 from
        // the left edge and 3 from the right, giving position 1; x = 5 is 3 and 5 away, giving 0.
        if (x - (ps.cx + 2) > (sz.cx + 2) - x) best = i;
      }
      break;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  (void)text;
  return best;
}

// A password shows one asterisk for each QChar, so positions in the shown string equal positions
// in the text; CharFromX and Paint rely on that.
QString Shown(HWND hwnd, EditState* s) {
  QString t = Text(s);
  if (s->line && (StyleOf(hwnd) & ES_PASSWORD)) t = QString(t.size(), QLatin1Char('*'));
  return t;
}

// Shared by MeasureLines and Paint: with different flags the text would wrap differently and the
// scroll range would not fit what is drawn.
constexpr UINT kMultiFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;

int LineHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // At least 1, because MeasureLines divides by it.
  return std::max<int>(1, tm.tmHeight);
}

// Lines of the wrapped text and how many of them the field shows.
void MeasureLines(HWND hwnd, EditState* s, int* lines, int* shown) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int lh = LineHeight(hwnd);
  // The same side insets as in Paint, so that lines break at the same places, and at least one
  // pixel wide in a very narrow window.
  RECT t{rc.left + 2, 0, std::max(rc.left + 3, rc.right - 2), 0};
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  const std::string text = Shown(hwnd, s).toStdString();
  // DT_CALCRECT draws nothing and only sets the height of `t`. An empty text is measured as a
  // space to get one line. With lines of 16, a text height of 50 rounds up to 4 lines, and a
  // client height of 70 shows (70 - 2) / 16 = 4 whole ones.
  DrawText(dc, text.empty() ? " " : text.c_str(), -1, &t, kMultiFormat | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  *lines = std::max(1, static_cast<int>((t.bottom - t.top + lh - 1) / lh));
  *shown = std::max(1, static_cast<int>((rc.bottom - rc.top - 2) / lh));
}

// Scrolls a multi-line field to `top` (kept in range) and sets its
// WS_VSCROLL bar to the text, so the bar's thumb stays where it was put.
void ScrollTo(HWND hwnd, EditState* s, int top) {
  // Single-line fields, the rich kind included, have no vertical scrolling and keep `top` at 0.
  if (!s->multi || s->single) return;
  int lines = 1, shown = 1;
  MeasureLines(hwnd, s, &lines, &shown);
  // The last page stays full: with 10 lines and 4 shown, the greatest top line is 6. A text that
  // fits is held at 0.
  top = std::clamp(top, 0, std::max(0, lines - shown));
  if (top != s->top) InvalidateRect(hwnd, nullptr, TRUE);
  s->top = top;
  if (StyleOf(hwnd) & WS_VSCROLL) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // SIF_DISABLENOSCROLL greys the bar when the whole text fits instead of hiding it, so the
    // client width and the wrapping do not change.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The maximum is inclusive. With 10 lines and a page of 4 the bar itself stops at 9 - 4 + 1 =
    // 6, the same limit as the clamp above.
    si.nMax = lines - 1;
    si.nPage = static_cast<UINT>(shown);
    si.nPos = top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
}

// The result may lie outside the text, as -1 for a line up from the top or `lines` for SB_BOTTOM;
// ScrollTo brings it into range.
int VScrollTarget(HWND hwnd, EditState* s, WPARAM wParam) {
  int lines = 1, shown = 1;
  MeasureLines(hwnd, s, &lines, &shown);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: return s->top - 1;
    case SB_LINEDOWN: return s->top + 1;
    case SB_PAGEUP: return s->top - shown;
    case SB_PAGEDOWN: return s->top + shown;
    case SB_TOP: return 0;
    case SB_BOTTOM: return lines;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      // The message carries only 16 bits of the thumb position, so the full value is asked from
      // the bar and the high word serves only when that fails.
      if ((StyleOf(hwnd) & WS_VSCROLL) && GetScrollInfo(hwnd, SB_VERT, &si)) return si.nTrackPos;
      return static_cast<short>(HIWORD(wParam));
    }
    default: return s->top;
  }
}

void Paint(HWND hwnd, EditState* s, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Read-only and disabled fields ask for the colours of a static control, as the platform's edit
  // does.
  const bool plain = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  // Asked for even when the field has its own background, since the WM_CTLCOLOR messages are also
  // where a parent sets text colours on the DC.
  HBRUSH br = CtlColor(hwnd, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (s->rich && s->background != CLR_INVALID) {
    HBRUSH own = CreateSolidBrush(s->background);
    FillRect(dc, &rc, own);
    DeleteObject(own);
  } else if (br) {
    FillRect(dc, &rc, br);
  }
  // After CtlColor, so that the grey of a disabled field wins over a text colour set there.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  RECT t{rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom - 1};
  const QString shown = Shown(hwnd, s);
  int ss, se;
  GetSel(s, &ss, &se);
  if (s->multi) {
    const std::string text = shown.toStdString();
    // Moves the start of the text up by the lines scrolled away: a top line of 3 with lines of 16
    // shifts it by 48 pixels.
    t.top -= s->top * LineHeight(hwnd);
    DrawText(dc, text.c_str(), -1, &t, kMultiFormat);
  } else {
    UINT fmt = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    // The two lowest style bits hold the alignment; zero is left.
    if ((style & 3) == ES_CENTER) fmt |= DT_CENTER;
    else if ((style & 3) == ES_RIGHT) fmt |= DT_RIGHT;
    const std::string text = shown.toStdString();
    DrawText(dc, text.c_str(), -1, &t, fmt);
    if (s->focus && (fmt & (DT_CENTER | DT_RIGHT)) == 0) {
      // Selection and caret of the left-aligned field.
      SIZE a{}, b{};
      // Widths are measured from the start of the text up to each end of the selection, which
      // gives pixel offsets from the left edge of a left-aligned text.
      const std::string pa = shown.left(ss).toStdString();
      const std::string pb = shown.left(se).toStdString();
      GetTextExtentPoint32(dc, pa.c_str(), static_cast<int>(pa.size()), &a);
      GetTextExtentPoint32(dc, pb.c_str(), static_cast<int>(pb.size()), &b);
      if (se > ss) {
        RECT sel{t.left + a.cx, t.top, t.left + b.cx, t.bottom};
        // Inverts what is already drawn, so it has to follow DrawText.
        InvertRect(dc, &sel);
      } else {
        // The caret is a one-pixel bar painted with the text, not a system caret, so each place
        // that moves it must invalidate the window.
        RECT caret{t.left + a.cx, t.top + 1, t.left + a.cx + 1, t.bottom - 1};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
    }
  }
  SelectObject(dc, oldFont);
}

// Runs once, at WM_NCCREATE, and fixes whether the window is single-line, multi-line or rich;
// later style changes do not switch the kind.
void Create(HWND hwnd, EditState* s, const CREATESTRUCT* cs) {
  const DWORD style = StyleOf(hwnd);
  char cls[32] = {};
  GetClassName(hwnd, cls, sizeof cls);
  s->rich = EqualNoCase(cls, kRichEditClass) || EqualNoCase(cls, "RICHEDIT");
  s->single = s->rich && !(style & ES_MULTILINE);
  const QString text = FromWire(cs ? cs->lpszName : nullptr, (style & ES_MULTILINE) || s->rich);
  if ((style & ES_MULTILINE) || s->rich) {
    // Rich fields go this way even without ES_MULTILINE, because only the multi-line editor holds
    // character formats; `single` then keeps breaks from being typed.
    s->multi = true;
    s->text = text;
    s->readOnly = style & ES_READONLY;
  } else {
    s->line = std::make_unique<QLineEdit>();
    // The limit is the layer's to keep: it holds typing only, never text set.
    s->line->setMaxLength(std::numeric_limits<int>::max());
    s->line->setAttribute(Qt::WA_DontShowOnScreen);
    s->line->setText(text);
    s->line->setReadOnly(style & ES_READONLY);
    // Qt copies nothing to the clipboard in this echo mode, which covers WM_CUT as well. The
    // asterisks on screen come from the ES_PASSWORD style, in Shown.
    if (style & ES_PASSWORD) s->line->setEchoMode(QLineEdit::Password);
  }
}

// Keys that bring no WM_CHAR and so must be replayed at WM_KEYDOWN. Backspace, Enter and Tab do
// bring one and are left out, or they would act twice.
bool IsNavigationKey(WPARAM vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_DELETE:
    case VK_INSERT:
      return true;
    default:
      return false;
  }
}

constexpr int kStreamChunk = 4096;

// Sets only what dwMask names, so that merging the result leaves the other properties of the text
// as they are.
QTextCharFormat FormatFrom(const CHARFORMAT& cf) {
  QTextCharFormat f;
  if (cf.dwMask & CFM_BOLD) f.setFontWeight(cf.dwEffects & CFE_BOLD ? QFont::Bold : QFont::Normal);
  if (cf.dwMask & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
  if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
  if (cf.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  // Heights are in twips, 20 to a point: 240 gives 12 points.
  if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.setFontPointSize(cf.yHeight / 20.0);
  if (cf.dwMask & CFM_COLOR) {
    if (cf.dwEffects & CFE_AUTOCOLOR) f.clearForeground();
    else f.setForeground(QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor)));
  }
  if (cf.dwMask & CFM_FACE) {
    // A name that fills the array need not be terminated, so the scan stops at the array's size.
    const size_t n = strnlen(cf.szFaceName, sizeof cf.szFaceName);
    if (n > 0) f.setFontFamilies({QString::fromUtf8(cf.szFaceName, static_cast<qsizetype>(n))});
  }
  return f;
}

void FormatTo(const QTextCharFormat& f, CHARFORMAT* cf) {
  cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE | CFM_FACE;
  cf->dwEffects = 0;
  if (f.fontWeight() >= QFont::Bold) cf->dwEffects |= CFE_BOLD;
  if (f.fontItalic()) cf->dwEffects |= CFE_ITALIC;
  if (f.fontUnderline()) cf->dwEffects |= CFE_UNDERLINE;
  if (f.fontStrikeOut()) cf->dwEffects |= CFE_STRIKEOUT;
  if (f.hasProperty(QTextFormat::ForegroundBrush)) {
    const QColor c = f.foreground().color();
    cf->crTextColor = RGB(c.red(), c.green(), c.blue());
  } else {
    cf->dwEffects |= CFE_AUTOCOLOR;
    cf->crTextColor = GetSysColor(COLOR_WINDOWTEXT);
  }
  const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 8.0;
  // Back to twips, rounded to the nearest: 8.25 points give 165. Text with no point size of its
  // own is reported as 8 points, 160.
  cf->yHeight = static_cast<LONG>(pt * 20.0 + 0.5);
  const QStringList families = f.fontFamilies().toStringList();
  const std::string face = families.isEmpty() ? std::string("MS Sans Serif") : families.front().toStdString();
  std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
  // Copies at most one byte less than the array holds; the zeros written before then end the name.
  std::memcpy(cf->szFaceName, face.data(), std::min(face.size(), sizeof cf->szFaceName - 1));
}

// Text in a stream is UTF-8 with CR LF line ends, like WM_GETTEXT.
LRESULT StreamOut(EditState* s, WPARAM format, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  // The low byte names the format; flags such as SFF_SELECTION lie above it.
  if ((format & 0xFF) != SF_TEXT) {
    es->dwError = static_cast<DWORD>(-1);  // only plain text is streamed
    return 0;
  }
  QString text = Text(s);
  if (format & SFF_SELECTION) {
    int a, b;
    GetSel(s, &a, &b);
    // Cut out before ToWire adds the CRs, since the selection counts a break as one character.
    text = text.mid(a, b - a);
  }
  std::string bytes = ToWire(text, true);
  size_t done = 0;
  while (done < bytes.size()) {
    const LONG want = static_cast<LONG>(std::min<size_t>(kStreamChunk, bytes.size() - done));
    LONG got = 0;
    es->dwError = es->pfnCallback(es->dwCookie, reinterpret_cast<BYTE*>(bytes.data() + done), want, &got);
    // A callback that takes nothing ends the stream too; without that test the loop would offer
    // the same bytes for ever.
    if (es->dwError != 0 || got <= 0) break;
    done += static_cast<size_t>(std::min(got, want));
  }
  // Characters as the control holds them: a line break counts once.
  const QString sent = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(done));
  // For "ab", break, "cd" six characters go out and one CR LF pair is taken off, giving 5.
  return static_cast<LRESULT>(sent.size() - sent.count(QStringLiteral("\r\n")));
}

LRESULT StreamIn(HWND hwnd, EditState* s, WPARAM format, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  if ((format & 0xFF) != SF_TEXT) {
    es->dwError = static_cast<DWORD>(-1);
    return 0;
  }
  std::string bytes;
  std::string chunk(kStreamChunk, '\0');
  // All bytes are gathered before decoding, because a chunk may end inside a UTF-8 character or
  // between CR and LF.
  for (;;) {
    LONG got = 0;
    es->dwError = es->pfnCallback(es->dwCookie, reinterpret_cast<BYTE*>(chunk.data()), kStreamChunk, &got);
    if (es->dwError != 0 || got <= 0) break;
    bytes.append(chunk.data(), static_cast<size_t>(std::min<LONG>(got, kStreamChunk)));
  }
  // A failed read leaves the text as it was.
  if (es->dwError != 0) return 0;
  QString text = FromWire(bytes.c_str(), true);
  // Decoded again as single-line text, which keeps only what comes before the first break.
  if (s->single) text = FromWire(bytes.c_str(), false);
  if (format & SFF_SELECTION) {
    int a, b;
    GetSel(s, &a, &b);
    const int room = std::max(0, s->limit - (static_cast<int>(Text(s).size()) - (b - a)));
    // Cut to the room beforehand, so ReplaceSel finds that everything fits and sends no
    // EN_MAXTEXT.
    ReplaceSel(hwnd, s, text.left(room), true);
    return std::min<LRESULT>(text.size(), room);
  }
  // Without SFF_SELECTION the stream replaces the whole text, and SetText leaves the field
  // unmodified and its parent without a notification.
  text.truncate(s->limit);
  SetText(hwnd, s, text);
  return static_cast<LRESULT>(text.size());
}

// Returns true when the message is done, with its answer in `result`; on false EditProc goes on to
// the messages all fields share. EM_LIMITTEXT is answered here first because zero means another
// limit for rich fields.
bool RichMessage(HWND hwnd, EditState* s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case EM_SETCHARFORMAT: {
      const auto* cf = reinterpret_cast<const CHARFORMAT*>(lParam);
      if (!cf) return true;
      const QTextCharFormat f = FormatFrom(*cf);
      if (wParam & SCF_ALL) {
        // A cursor of its own formats the whole document without disturbing the user's selection.
        QTextCursor c(Editor(s)->document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        // Sets the format for what is typed next, which the merge over existing text does not.
        Editor(s)->mergeCurrentCharFormat(f);
      } else if (wParam & SCF_SELECTION) {
        Editor(s)->mergeCurrentCharFormat(f);  // the selection, or the typing format at the caret
      } else {
        // The default format: the text that has none of its own and new text.
        QTextCursor c(Editor(s)->document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        Editor(s)->mergeCurrentCharFormat(f);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      *result = TRUE;
      return true;
    }
    case EM_GETCHARFORMAT: {
      auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
      if (!cf) return true;
      QTextCursor c = Editor(s)->textCursor();
      QTextCharFormat f;
      if (wParam & SCF_SELECTION) {
        if (c.hasSelection()) {
          QTextCursor first(Editor(s)->document());
          // charFormat() describes the character before the cursor, so the first selected
          // character is read from one position further on.
          first.setPosition(c.selectionStart() + 1);
          f = first.charFormat();
        } else {
          f = Editor(s)->currentCharFormat();
        }
      } else {
        QTextCursor start(Editor(s)->document());
        // Position 1 for the same reason, to read the first character; an empty text has only
        // position 0.
        start.setPosition(std::min(1, static_cast<int>(Text(s).size())));
        f = start.charFormat();
      }
      FormatTo(f, cf);
      *result = cf->dwMask;
      return true;
    }
    case EM_EXLIMITTEXT:
      // The cap keeps a large request within an int; zero or less chooses 65536.
      s->limit = lParam > 0 ? static_cast<int>(std::min<LPARAM>(lParam, 0x7FFFFFFE)) : 65536;
      return true;
    case EM_LIMITTEXT:
      s->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 65536;
      return true;
    case EM_EXGETSEL: {
      auto* r = reinterpret_cast<CHARRANGE*>(lParam);
      int a, b;
      GetSel(s, &a, &b);
      if (r) *r = CHARRANGE{a, b};
      return true;
    }
    case EM_EXSETSEL: {
      const auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
      if (!r) return true;
      // No index conversion here: in a rich edit a break counts once, as in the editor.
      SetSel(s, r->cpMin, r->cpMax);
      InvalidateRect(hwnd, nullptr, FALSE);
      int a, b;
      GetSel(s, &a, &b);
      *result = b;
      return true;
    }
    case EM_SETEVENTMASK:
      *result = static_cast<LRESULT>(s->eventMask);
      // The old mask is already in the result, so it must be replaced only now.
      s->eventMask = static_cast<DWORD>(lParam);
      return true;
    case EM_GETEVENTMASK:
      *result = static_cast<LRESULT>(s->eventMask);
      return true;
    case EM_SETBKGNDCOLOR:
      *result = static_cast<LRESULT>(s->background == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : s->background);
      // A nonzero wParam goes back to the system colour, and lParam is then not looked at.
      s->background = wParam ? CLR_INVALID : static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return true;
    case EM_STREAMOUT:
      *result = StreamOut(s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
      return true;
    case EM_STREAMIN:
      *result = StreamIn(hwnd, s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
      return true;
    default:
      return false;
  }
}

}  // namespace

// Fonts, creation and destruction are handled before the state is looked up. Then a rich field's
// own messages get the first say, and last the switch shared by all fields.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(hwnd, msg, wParam, lParam, &result)) {
    if (msg == WM_SETFONT)
      if (EditState* s = Edits().Find(hwnd)) ScrollTo(hwnd, s, s->top);
    return result;
  }
  if (msg == WM_NCDESTROY) {
    // The state and its Qt editor go here; a later message finds no state and gets the default
    // handling.
    Edits().Drop(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  if (msg == WM_NCCREATE || msg == WM_CREATE) {
    // The state is made at the first creation message, so that messages sent during the rest of
    // the creation find it.
    if (msg == WM_NCCREATE) Create(hwnd, Edits().Get(hwnd), reinterpret_cast<CREATESTRUCT*>(lParam));
    result = DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_CREATE) ScrollTo(hwnd, Edits().Get(hwnd), 0);
    return result;
  }
  EditState* s = Edits().Find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (s->rich && RichMessage(hwnd, s, msg, wParam, lParam, &result)) return result;
  const DWORD style = StyleOf(hwnd);
  const bool multi = s->multi;
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Asks the dialog for every key; the tests below give Enter, Escape and Tab back when lParam
      // holds such a key press.
      if (multi) code |= DLGC_WANTALLKEYS;
      // A multi-line field without ES_WANTRETURN leaves Enter to the dialog.
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      if (multi && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
          !(style & ES_WANTRETURN))
        code &= ~DLGC_WANTALLKEYS;
      if (multi && m && m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_TAB))
        code &= ~DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, since Paint fills the client area itself just before it draws.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) Paint(hwnd, s, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      const QString t = FromWire(reinterpret_cast<const char*>(lParam), multi);
      SetText(hwnd, s, t);
      DefWindowProc(hwnd, msg, wParam, lParam);
      // A multi-line field set by its program does not report the change.
      if (!multi) {
        NotifyParent(hwnd, EN_UPDATE);
        NotifyParent(hwnd, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      const std::string t = ToWire(Text(s), multi);
      // Leaves a byte for the terminator, then steps back so as not to split a UTF-8 character. A
      // two-byte character read into a buffer of 2 gives n = 1, which lies inside it, so nothing
      // but the terminator is written.
      size_t n = std::min<size_t>(t.size(), wParam - 1);
      while (n > 0 && n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      // Bytes of UTF-8 with the CRs counted but no terminator, so a caller needs a buffer of one
      // more for the whole text.
      return static_cast<LRESULT>(ToWire(Text(s), multi).size());
    case WM_SETFOCUS:
      s->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      s->selecting = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      if (s->line) {
        const int pos = CharFromX(hwnd, Shown(hwnd, s), GET_X_LPARAM(lParam));
        if (msg == WM_LBUTTONDBLCLK) {
          s->line->selectAll();
        } else {
          s->line->setCursorPosition(pos);
          s->anchor = pos;
          s->selecting = true;
          // Keeps the moves and the release coming to this window when the pointer leaves it
          // during a drag.
          SetCapture(hwnd);
        }
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->selecting && s->line) {
        const int pos = CharFromX(hwnd, Shown(hwnd, s), GET_X_LPARAM(lParam));
        // A negative length selects to the left: from anchor 5 to position 2 the length is -3 and
        // the caret ends at 2.
        s->line->setSelection(s->anchor, pos - s->anchor);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->selecting) {
        s->selecting = false;
        ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN: {
      const Qt::KeyboardModifiers mods = HeldModifiers();
      const bool ctrl = mods & Qt::ControlModifier;
      if (IsNavigationKey(wParam) ||
          (ctrl && (wParam == 'A' || wParam == 'C' || wParam == 'V' || wParam == 'X' ||
                    wParam == 'Z' || wParam == 'Y'))) {
        if ((style & ES_READONLY) && (wParam == VK_DELETE || (ctrl && (wParam == 'V' || wParam == 'X'))))
          return 0;
        // Pasting by key goes through WM_PASTE, which keeps to the limit.
        const bool shift = mods & Qt::ShiftModifier;
        if (!s->rich && ((ctrl && wParam == 'V') || (shift && !ctrl && wParam == VK_INSERT))) {
          // Sent as a message instead of called directly, so that a subclass sees the paste.
          SendMessage(hwnd, WM_PASTE, 0, 0);
          return 0;
        }
        Replay(hwnd, s, QEvent::KeyPress, win::QtKeyFromVirtualKey(static_cast<int>(wParam)), mods,
               {});
      }
      return 0;
    }
    case WM_CHAR: {
      if (style & ES_READONLY) return 0;
      // One whole code point, which may become two QChars in the string made from it.
      const auto ch = static_cast<char32_t>(wParam);
      if (ch == '\r' || ch == '\n') {
        if (!multi || s->single) return 0;
        int a, b;
        GetSel(s, &a, &b);
        // A break costs 2 in a plain multi-line field, so one free character is not enough for
        // Enter.
        if (Room(s, a, b) < (CountsCrLf(s) ? 2 : 1)) {
          NotifyParent(hwnd, EN_MAXTEXT);
          return 0;
        }
        Replay(hwnd, s, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        return 0;
      }
      if (ch == 0x08) {
        Replay(hwnd, s, QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
        return 0;
      }
      if (ch == '\t') {
        // Inserted directly, because the editor is set to let Tab change the focus and a replayed
        // key would not put in a tab.
        if (multi) ReplaceSel(hwnd, s, QStringLiteral("\t"), true);
        return 0;
      }
      // Control characters that accompany shortcuts end here; Ctrl+C, for one, was already handled
      // at WM_KEYDOWN.
      if (ch < 0x20 || ch == 0x7F) return 0;
      QString text = QString::fromUcs4(&ch, 1);
      if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
        MessageBeep(0);
        return 0;
      }
      if (style & ES_UPPERCASE) text = text.toUpper();
      if (style & ES_LOWERCASE) text = text.toLower();
      int a, b;
      GetSel(s, &a, &b);
      if (Room(s, a, b) < 1) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return 0;
      }
      Replay(hwnd, s, QEvent::KeyPress, text[0].unicode(), Qt::NoModifier, text);
      return 0;
    }
    case EM_GETSEL: {
      int a, b;
      GetSel(s, &a, &b);
      a = WireIndex(s, a);
      b = WireIndex(s, b);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
      // The packed result has 16 bits for each end, so larger positions are held at 0xFFFF; the
      // two pointers receive the full values.
      return MAKELONG(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
    }
    case EM_SETSEL: {
      const int a = static_cast<int>(static_cast<intptr_t>(wParam)), b = static_cast<int>(lParam);
      // Negative values skip the conversion because SetSel gives them a meaning of their own.
      SetSel(s, a < 0 ? a : EditorIndex(s, a), b < 0 ? b : EditorIndex(s, b));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      QString t = FromWire(reinterpret_cast<const char*>(lParam), multi);
      ReplaceSel(hwnd, s, t, wParam != 0);
      return 0;
    }
    case EM_LIMITTEXT:
      // Only what the user types from now on: the text there stays whole.
      s->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return s->limit;
    case EM_GETMODIFY:
      return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      const LONG_PTR st = GetWindowLongPtr(hwnd, GWL_STYLE);
      // Three places hold this flag: the style, which the key and paste messages test, the Qt
      // editor, which acts on replayed keys, and `readOnly`, for an editor not yet made. They have
      // to change together.
      SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? (st | ES_READONLY) : (st & ~LONG_PTR{ES_READONLY}));
      if (s->line) s->line->setReadOnly(wParam != 0);
      s->readOnly = wParam != 0;
      if (s->editor) s->editor->setReadOnly(wParam != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      // Only whether the character is zero matters; Shown draws asterisks whatever it is.
      if (s->line) s->line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
      {
        const LONG_PTR st = GetWindowLongPtr(hwnd, GWL_STYLE);
        SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? (st | ES_PASSWORD) : (st & ~LONG_PTR{ES_PASSWORD}));
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETLINECOUNT:
      // Counts the lines ended by breaks, not wrapped ones: a long paragraph shown on three rows
      // counts once, though ScrollTo counts three.
      return multi ? Editor(s)->document()->blockCount() : 1;
    case EM_LINEINDEX: {
      if (!multi) return 0;
      int line = static_cast<int>(static_cast<intptr_t>(wParam));
      // A negative number asks for the line with the caret.
      if (line < 0) line = Editor(s)->textCursor().blockNumber();
      QTextBlock b = Editor(s)->document()->findBlockByNumber(line);
      return b.isValid() ? WireIndex(s, b.position()) : -1;
    }
    case EM_LINELENGTH: {
      if (!multi) return static_cast<LRESULT>(Text(s).size());
      QTextBlock b = Editor(s)->document()->findBlock(EditorIndex(s, static_cast<int>(static_cast<intptr_t>(wParam))));
      // A block's length includes its separator, so "cd" has length 3 and gives 2.
      return b.isValid() ? b.length() - 1 : 0;
    }
    case EM_LINEFROMCHAR: {
      if (!multi) return 0;
      const auto at = static_cast<int>(static_cast<intptr_t>(wParam));
      if (at < 0) return Editor(s)->textCursor().blockNumber();
      QTextBlock b = Editor(s)->document()->findBlock(EditorIndex(s, at));
      return b.isValid() ? b.blockNumber() : 0;
    }
    case EM_GETLINE: {
      // The first WORD of the buffer holds its size; the line is not terminated.
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD size = 0;
      // Read before the text overwrites it, and by memcpy because a char buffer need not be
      // aligned for a WORD.
      std::memcpy(&size, buf, sizeof size);
      QString line = Text(s);
      if (multi) {
        QTextBlock b = Editor(s)->document()->findBlockByNumber(static_cast<int>(wParam));
        if (!b.isValid()) return 0;
        line = b.text();
      }
      const std::string t = line.toStdString();
      const size_t n = std::min<size_t>(t.size(), size);
      std::memcpy(buf, t.data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_CANUNDO:
      // A multi-line field without an editor has had no edits, so the answer is no and none is
      // made for the question.
      return s->line ? s->line->isUndoAvailable() : s->editor && s->editor->document()->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO: {
      const QString before = Text(s);
      if (s->line) s->line->undo();
      if (s->multi) Editor(s)->undo();
      if (Text(s) != before) ReportChange(hwnd, s);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      if (s->editor) s->editor->document()->clearUndoRedoStacks();
      if (s->line) {
        const QString t = s->line->text();
        s->line->setText(t);  // a programmatic set clears the line editor's history
      }
      return 0;
    case EM_SCROLLCARET:
    case EM_SETMARGINS:
    case EM_SETTABSTOPS:
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      // In wrapped rows, the unit in which ScrollTo keeps it.
      return multi ? s->top : 0;
    case EM_LINESCROLL:
      if (!multi) return FALSE;
      // Added as long long, since the top line plus a very large lParam would overflow an int; a
      // negative lParam scrolls up. ScrollTo then limits it to the text.
      ScrollTo(hwnd, s, static_cast<int>(std::clamp<long long>(s->top + static_cast<long long>(static_cast<int>(lParam)),
                                                            0, std::numeric_limits<int>::max())));
      return TRUE;
    case WM_VSCROLL:
      if (multi && LOWORD(wParam) != SB_ENDSCROLL) ScrollTo(hwnd, s, VScrollTarget(hwnd, s, wParam));
      return 0;
    case WM_SIZE:
      // A new width wraps the text differently and a new height shows more or fewer lines, so the
      // range is worked out again.
      if (multi) ScrollTo(hwnd, s, s->top);
      break;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: {
      if (style & ES_READONLY) return 0;
      const QString before = Text(s);
      if (msg == WM_CUT) {
        if (s->line) s->line->cut();
        if (s->multi) Editor(s)->cut();
      } else if (msg == WM_PASTE) {
        if (s->rich) {
          Editor(s)->paste();
        } else {
          // Pasted text is typed text: the limit holds it.
          QString t = FromWire(QApplication::clipboard()->text().toUtf8().constData(), multi);
          // An empty clipboard leaves the selection alone, where inserting nothing would delete
          // it.
          if (!t.isEmpty()) ReplaceSel(hwnd, s, t, true);
          // ReplaceSel has already reported the change; going on to the comparison below would
          // report it twice.
          return 0;
        }
      } else {
        if (s->line) s->line->del();
        if (s->multi) Editor(s)->textCursor().removeSelectedText();
      }
      if (Text(s) != before) ReportChange(hwnd, s);
      return 0;
    }
    case WM_COPY:
      // Keeps the hidden text off the clipboard by the style bit, whatever the editor's echo mode.
      if (style & ES_PASSWORD) return 0;
      if (s->line) s->line->copy();
      if (s->multi) Editor(s)->copy();
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
