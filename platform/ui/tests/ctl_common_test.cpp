// Common controls with state of their own: status bar parts, tabs, up-down,
// trackbar and the hot-key control.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/tests/ctl_test_util.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

// Sends control messages and simulated input to common controls, then reads back their state,
// their notifications and, for the trackbar, their pixels. The tab and trackbar tests register
// parent window classes of their own, whose procedures append what they receive to a vector in the
// test through a global pointer. That pointer is set before the windows exist and cleared before
// the parent is destroyed. Advance moves time on, which keeps successive clicks from merging into
// a double click and lets a held press repeat.
class CtlCommon : public ControlTest {};

TEST_F(CtlCommon, StatusBarKeepsTextPerPart) {
  HWND bar = MakeChild(parent_, "msctls_statusbar32", "", 0, RECT{0, 180, 300, 200}, 950);
  // These are right edges, not widths; -1 extends the last part to the end of the bar. Part 2
  // therefore runs from 200 to 300.
  const int rights[] = {100, 200, -1};
  ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
  EXPECT_TRUE(SendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("44.1 kHz")));
  // Three parts have the indexes 0 to 2, so 3 is refused.
  EXPECT_FALSE(SendMessage(bar, SB_SETTEXT, 3, reinterpret_cast<LPARAM>("no such part")));
  char buf[32] = {};
  // The length leaves out the terminating null.
  EXPECT_EQ(SendMessage(bar, SB_GETTEXTLENGTH, 1, 0), 8);
  SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "44.1 kHz");
  RECT r{};
  ASSERT_TRUE(SendMessage(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.right, 300);
}

TEST_F(CtlCommon, UpDownStepsWithinItsRangeAndWritesItsBuddy) {
  // The edit must be created before the up-down: UDS_AUTOBUDDY takes the preceding sibling as the
  // buddy.
  HWND edit = MakeChild(parent_, "Edit", "", 0, RECT{0, 0, 60, 20}, 970);
  HWND spin = MakeChild(parent_, "msctls_updown32", "", UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT,
                        RECT{60, 0, 76, 20}, 971);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0)), edit);
  SendMessage(spin, UDM_SETRANGE32, 0, 2);
  // A click near the top steps up, one near the bottom steps down. Over the four clicks the
  // position goes 0, 1, 2, 2, 1.
  Click(spin, POINT{8, 3});
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 1);
  EXPECT_EQ(TextOf(edit), "1");
  Advance(1000);  // two separate clicks, not a double click
  Click(spin, POINT{8, 3});
  Advance(1000);
  Click(spin, POINT{8, 3});  // at the top already: no change, no wrap
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 2);
  Advance(1000);
  Click(spin, POINT{8, 17});
  EXPECT_EQ(TextOf(edit), "1");
}

// A window procedure is a plain function and cannot capture the test's locals, so it reaches the
// list through this pointer. Null means nothing is recorded.
std::vector<UINT>* g_notes = nullptr;
// The parent's answer to TCN_SELCHANGING: TRUE forbids the change of tab.
BOOL g_refuse = FALSE;
// Records the code of each notification in order of arrival. Only TCN_SELCHANGING gets an answer
// of its own; the rest goes on to DefWindowProc.
LRESULT TabParent(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY && g_notes) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    g_notes->push_back(nm->code);
    if (nm->code == TCN_SELCHANGING) return g_refuse;
  }
  return DefWindowProc(h, msg, w, l);
}

TEST_F(CtlCommon, TabsAskBeforeTheSelectionChanges) {
  std::vector<UINT> notes;
  g_notes = &notes;
  WNDCLASS wc;
  wc.lpfnWndProc = TabParent;
  wc.lpszClassName = "TabTestParent";
  RegisterClass(&wc);
  HWND parent = CreateWindowEx(0, "TabTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  HWND tab = MakeChild(parent, "SysTabControl32", "", WS_TABSTOP, RECT{0, 0, 300, 200}, 960);
  for (const char* t : {"General", "Audio"}) {
    // The text lives in a buffer that ends with each pass, so the control has to keep its own
    // copy; reading back "Audio" later depends on that.
    char text[16];
    std::snprintf(text, sizeof text, "%s", t);
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // Index 99 lies past the end, so each tab is appended: "General" becomes 0 and "Audio" 1.
    SendMessage(tab, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  // The first tab inserted becomes the selected one without any message asking for it.
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
  RECT second{};
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  g_refuse = TRUE;
  Click(tab, POINT{second.left + 5, second.top + 5});
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
  g_refuse = FALSE;
  Click(tab, POINT{second.left + 5, second.top + 5});
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
  // The refused click leaves just the question; the accepted one leaves the question and then the
  // report.
  EXPECT_EQ(notes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
  char buf[16] = {};
  TCITEM get;
  get.mask = TCIF_TEXT;
  get.pszText = buf;
  get.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&get)));
  EXPECT_STREQ(buf, "Audio");
  // Cleared before the window goes, as destroying it can still send messages and the list is a
  // local.
  g_notes = nullptr;
  DestroyWindow(parent);
}

// One scroll message as the parent saw it: the code from the low word of wParam, the position from
// the high word, and the sending control from lParam.
struct TrackNote {
  UINT code;
  int pos;
  HWND from;
};
std::vector<TrackNote>* g_track = nullptr;
// Records both scroll directions. The position is read as a signed 16-bit value so that negative
// ones survive.
LRESULT TrackParent(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && g_track)
    g_track->push_back({LOWORD(w), static_cast<short>(HIWORD(w)), reinterpret_cast<HWND>(l)});
  return DefWindowProc(h, msg, w, l);
}

// The trackbar's mouse side: a press in the channel pages towards the
// pointer, the thumb follows a drag, and each gesture ends with TB_ENDTRACK.
TEST_F(CtlCommon, TrackbarPagesOnTheChannelAndFollowsTheDraggedThumb) {
  std::vector<TrackNote> notes;
  g_track = &notes;
  WNDCLASS wc;
  wc.lpfnWndProc = TrackParent;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "TrackTestParent";
  RegisterClass(&wc);
  HWND parent = CreateWindowEx(0, "TrackTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                               nullptr, nullptr, nullptr);
  HWND bar = MakeChild(parent, "msctls_trackbar32", "", WS_TABSTOP, RECT{10, 10, 226, 40}, 980);
  SendMessage(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessage(bar, TBM_SETPAGESIZE, 0, 20);
  RECT thumb{}, channel{};
  SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessage(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_LE(channel.left, thumb.left + 5);
  EXPECT_GT(channel.right, 190);

  // The thumb stands at 0, left of the pointer, so one press moves it a single page: 0 to 20.
  Click(bar, POINT{150, 15});
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 20);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, static_cast<UINT>(TB_PAGEDOWN));
  EXPECT_EQ(notes[0].from, bar);
  EXPECT_EQ(notes[1].code, static_cast<UINT>(TB_ENDTRACK));

  notes.clear();
  Advance(1000);
  SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The drag has to start on the thumb itself; a press beside it would page instead.
  const int cx = (thumb.left + thumb.right) / 2;
  Drag(bar, POINT{cx, 15}, POINT{400, 15}, 4);
  ASSERT_GE(notes.size(), 3u);
  int last = 20;
  // The last two notes are checked separately below. Each tracked position must exceed the one
  // before, starting from 20, so a repeated position fails too.
  for (size_t i = 0; i + 2 < notes.size(); ++i) {
    EXPECT_EQ(notes[i].code, static_cast<UINT>(TB_THUMBTRACK));
    EXPECT_GT(notes[i].pos, last);
    last = notes[i].pos;
  }
  EXPECT_EQ(notes[notes.size() - 2].code, static_cast<UINT>(TB_THUMBPOSITION));
  // The pointer ends at x = 400, well beyond the 216 pixel bar, and the position stops at the
  // maximum.
  EXPECT_EQ(notes[notes.size() - 2].pos, 100);
  EXPECT_EQ(notes.back().code, static_cast<UINT>(TB_ENDTRACK));
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 100);

  // Drawn: the thumb at the right end of the channel, its highlight edge on
  // the left, the channel's shadow to the left of it.
  const QImage shot = Snapshot(parent);
  SaveSnapshot(shot, "trackbar");
  SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  EXPECT_GT(thumb.left, 190);
  // The snapshot is of the parent, while the rectangles are relative to the bar, which sits at
  // (10, 10); hence the added tens.
  EXPECT_EQ(PixelAt(shot, 10 + thumb.left + 1, 10 + 15), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelAt(shot, 10 + channel.left + 20, 10 + channel.top), GetSysColor(COLOR_BTNSHADOW));

  // Keys: the move on the key going down, the end on its coming up.
  notes.clear();
  SetFocus(bar);
  KeyDown(VK_PRIOR);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, static_cast<UINT>(TB_PAGEUP));
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 80);
  KeyUp(VK_PRIOR);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].code, static_cast<UINT>(TB_ENDTRACK));

  // A press held in the channel pages on until the thumb passes the pointer.
  SendMessage(bar, TBM_SETPOS, TRUE, 0);
  notes.clear();
  Advance(1000);
  MouseDown(bar, POINT{150, 15});
  Advance(1500);
  MouseUp(bar, POINT{150, 15});
  // Four pages of 20 bring the thumb from 0 to 80, where it has reached the pointer. The remaining
  // time adds no further page, and the release adds a single TB_ENDTRACK.
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 80);
  std::vector<UINT> codes;
  for (const TrackNote& n : notes) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<UINT>{TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_ENDTRACK}));

  // A page far larger than the range stops at the ends instead of wrapping.
  SendMessage(bar, TBM_SETPAGESIZE, 0, 0x7FFFFFFF);
  // Adding this page size to 50 would exceed a 32-bit int, so a plain addition before clamping
  // could turn negative and land on 0 instead of 100.
  SendMessage(bar, TBM_SETPOS, TRUE, 50);
  Key(VK_NEXT);
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 100);
  Key(VK_PRIOR);
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 0);
  g_track = nullptr;
  DestroyWindow(parent);
}

}  // namespace

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

class CtlHotKey : public ControlTest {
 protected:
  // Reads the combination as the control words it for the user; text beyond 63 characters would be
  // cut.
  std::string TextOf(HWND h) {
    char buf[64] = {};
    GetWindowText(h, buf, sizeof buf);
    return buf;
  }
};

TEST_F(CtlHotKey, KeepsThePressedCombinationAndAppliesItsRules) {
  HWND hot = MakeChild(parent_, HOTKEY_CLASS, "", WS_TABSTOP, RECT{0, 0, 160, 22}, 980);
  SetFocus(hot);
  EXPECT_EQ(TextOf(hot), "None");
  Key('S', kCtrl | kShift);
  // The low byte holds the key and the next byte the modifier flags: Ctrl (2) and Shift (1) with
  // 'S' (0x53) give 0x0353.
  EXPECT_EQ(SendMessage(hot, HKM_GETHOTKEY, 0, 0), 'S' | ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8));
  EXPECT_EQ(TextOf(hot), "Ctrl + Shift + S");
  // A new key replaces the whole combination, so the earlier Ctrl and Shift do not linger.
  Key(VK_F5);
  EXPECT_EQ(TextOf(hot), "F5");
  // Backspace is not stored as a hot key here; it empties the control.
  Key(VK_BACK);
  EXPECT_EQ(SendMessage(hot, HKM_GETHOTKEY, 0, 0), 0);

  // Plain letters are refused: they get Ctrl + Alt instead.
  SendMessage(hot, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, HOTKEYF_CONTROL | HOTKEYF_ALT);
  // The rules refuse keys pressed alone or with Shift only, and name the modifiers to use in their
  // place.
  Key('Q');
  EXPECT_EQ(TextOf(hot), "Ctrl + Alt + Q");
  // Alt + F2 is not among the refused combinations, so it is kept exactly as set.
  SendMessage(hot, HKM_SETHOTKEY, VK_F2 | (HOTKEYF_ALT << 8), 0);
  EXPECT_EQ(SendMessage(hot, HKM_GETHOTKEY, 0, 0), VK_F2 | (HOTKEYF_ALT << 8));
  EXPECT_EQ(TextOf(hot), "Alt + F2");
}

}  // namespace
