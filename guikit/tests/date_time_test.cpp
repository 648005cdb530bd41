/*
 * Checks a date-time picker wrapper on live windows, from its making out of a description record
 * to the notifications it sends. The fixture's dialog is the parent of the pickers; a test fills a
 * record, changes what it needs, hands it to InitFromData and then looks at the real windows.
 * WM_NOTIFY codes sent to the dialog collect in its notes, and a listener added before
 * InitFromData sees the spin and the drop-down button being set up. Pixels of the background are
 * compared on a fixed day.
 */
#include "guikit/controls/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

// A dialog that records the pickers' notifications.
class NoteDialog : public CWnd {
 public:
  // Codes in order of arrival, not cleared within a test. gtest builds a new fixture for each
  // test, so counts start at zero.
  std::vector<UINT> notes;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // A notification's structure starts with an NMHDR, so the code can be read whatever the kind.
    // Only the code is kept, since the structure belongs to the sender.
    if (msg == WM_NOTIFY) notes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

// Gives one fixed answer to both callbacks and keeps what it was handed. TRUE means the listener
// has styled the control itself, so the picker leaves its record unapplied; FALSE lets the record
// through.
class Styler : public CQV_DateTimeCtrlListener {
 public:
  explicit Styler(BOOL answer) : answer_(answer) {}
  BOOL OnCreateDropDownButton(CQV_Sender* s, CQV_UniButton* b, const QVButtonInitData* init) override {
    ++buttonCalls;
    sender = s ? s->Source() : nullptr;
    context = s ? s->Context() : nullptr;
    button = b;
    seenInit = init;
    return answer_;
  }
  BOOL OnSubclassSpin(CQV_Sender*, CQV_SpinButtonCtrl*, const QVSpinInitData*) override {
    ++spinCalls;
    return answer_;
  }
  int buttonCalls = 0, spinCalls = 0;
  // These pointers are kept for comparing identity and are not owned. They stay null when the
  // button callback never comes.
  void* sender = nullptr;
  void* context = nullptr;
  CQV_UniButton* button = nullptr;
  const QVButtonInitData* seenInit = nullptr;

 private:
  BOOL answer_;
};

class DateTimeTest : public t::WindowTest {
 protected:
  // The standard window classes must be registered before a picker is made from one. A failed
  // ASSERT here keeps the test body from running.
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    buttonInit_.options = QVB_OPT_INIT;
    buttonInit_.text = "skinned";
    spinInit_.options = QVSP_OPT_SUBCLASS | QVSP_OPT_INIT;  // subclass: as a designer template has it
    // Serves as a mark: a spin that reports this flag has had its record applied.
    spinInit_.flags = QVSP_FLAG_OWNERDRAWN;
  }
  // The record points into the fixture, so it must not outlive it. Both sub-records are given
  // whatever the flags, which leaves the flags and styles to decide whether they are used. The
  // rectangle makes a picker of 160 by 22, the size the border test counts from.
  QVDateTimeInitData Record(DWORD style, UINT flags) {
    QVDateTimeInitData init;
    init.options = QVDTC_OPTION_CREATE | QVDTC_OPTION_INIT;
    init.rect = RECT{10, 10, 170, 32};
    init.parent = &dialog_;
    init.id = 400;
    init.style = WS_CHILD | WS_VISIBLE | style;
    init.flags = flags;
    init.dropDown = &buttonInit_;
    init.spin = &spinInit_;
    return init;
  }
  NoteDialog dialog_;
  QVButtonInitData buttonInit_;
  QVSpinInitData spinInit_;
};

TEST_F(DateTimeTest, CustomSpinTakesOverTheUpDownOnlyWhereThePickerHasOne) {
  struct Case {
    DWORD style;
    UINT flags;
    bool spinTaken;
  } cases[] = {
      {0, QVDTC_FLAG_CUSTOMSPIN, false},            // no up-down style: the flag is ignored
      {DTS_UPDOWN, QVDTC_FLAG_CUSTOMSPIN, true},
      {DTS_UPDOWN, QVDTC_FLAG_NONE, false},
      {DTS_UPDOWN | DTS_TIMEFORMAT, QVDTC_FLAG_CUSTOMSPIN | QVDTC_FLAG_CUSTOMDROPDOWN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " flags " << c.flags);
    CQV_DateTimeCtrl dt;
    Styler watcher(FALSE);
    // Must come before InitFromData, because the callback is made during that call.
    dt.AddListener(&watcher, kQVDTC_SubclassSpin);
    const QVDateTimeInitData init = Record(c.style, c.flags);
    ASSERT_TRUE(dt.InitFromData(&init));
    // The flags read back as given, even in the first case, where the custom spin has no effect.
    EXPECT_EQ(dt.Flags(), c.flags);
    EXPECT_EQ(dt.Spin().GetSafeHwnd() != nullptr, c.spinTaken);
    EXPECT_EQ(watcher.spinCalls, c.spinTaken ? 1 : 0);
    if (c.spinTaken) {
      char cls[32] = {};
      ::GetClassName(dt.Spin().GetSafeHwnd(), cls, sizeof cls);
      EXPECT_STREQ(cls, kUpDownClass) << "the picker's own up-down, not the drop-down button";
      EXPECT_EQ(::GetParent(dt.Spin().GetSafeHwnd()), dt.GetSafeHwnd());
      EXPECT_EQ(dt.Spin().SkinFlags(), UINT(QVSP_FLAG_OWNERDRAWN)) << "the spin's record applied";
    } else {
      EXPECT_EQ(dt.Spin().SkinFlags(), UINT(QVSP_FLAG_NONE));
    }
    // The window goes while the watcher still lives; as the later local, the watcher is destroyed
    // before the picker object.
    dt.DestroyWindow();
  }
}

TEST_F(DateTimeTest, SkinnedSpinStillStepsThePickerAndTheFontReachesIt) {
  CQV_DateTimeCtrl dt;
  QVDateTimeInitData init = Record(DTS_TIMEFORMAT, QVDTC_FLAG_CUSTOMSPIN);
  init.options |= QVDTC_OPTION_SETFONT;
  init.font.lfHeight = -13;
  ASSERT_TRUE(dt.InitFromData(&init));
  ASSERT_NE(dt.Spin().GetSafeHwnd(), nullptr);
  // WM_GETFONT answers 0 for a control that uses the system font, so any other value shows that a
  // font was set.
  EXPECT_NE(dt.SendMessage(WM_GETFONT), 0) << "the record's font is the picker's";
  SYSTEMTIME st;
  st.wYear = 2026, st.wMonth = 12, st.wDay = 19, st.wHour = 10;
  ASSERT_TRUE(dt.SetTime(&st));
  t::Click(dt.Spin().GetSafeHwnd(), POINT{4, 3});  // the upper half: one hour on
  SYSTEMTIME got{};
  ASSERT_EQ(dt.GetTime(&got), GDT_VALID);
  EXPECT_EQ(got.wHour, 11);
  // The notes also cover the picker's creation and SetTime, so the total must be one across all
  // three steps.
  EXPECT_EQ(std::count(dialog_.notes.begin(), dialog_.notes.end(), DTN_DATETIMECHANGE), 1);
}

TEST_F(DateTimeTest, ListenerAnsweringTrueKeepsTheButtonRecordUnapplied) {
  struct Case {
    BOOL answer;
    // A mask of 0 still receives the button call, as the second case shows; a mask naming only
    // another event does not.
    UINT mask;
    int calls;
    const char* text;  // the button's text afterwards
  } cases[] = {
      {TRUE, kQVDTC_CreateDropDownButton, 1, ""},
      {TRUE, 0, 1, ""},
      {FALSE, kQVDTC_CreateDropDownButton, 1, "skinned"},
      {TRUE, kQVDTC_SubclassSpin, 0, "skinned"},  // not registered for the button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << c.answer << " mask " << c.mask);
    CQV_DateTimeCtrl dt;
    Styler styler(c.answer);
    dt.AddListener(&styler, c.mask);
    const QVDateTimeInitData init = Record(0, QVDTC_FLAG_CUSTOMDROPDOWN);
    ASSERT_TRUE(dt.InitFromData(&init));
    // The button is made whatever the listener answers; the answer decides only whether its record
    // is applied.
    ASSERT_NE(dt.DropDownButton().GetSafeHwnd(), nullptr);
    EXPECT_EQ(styler.buttonCalls, c.calls);
    EXPECT_EQ(dt.DropDownButton().Text(), c.text);
    if (c.calls) {
      EXPECT_EQ(styler.sender, &dt);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(styler.context), 400u) << "the picker's control id";
      EXPECT_EQ(styler.button, &dt.DropDownButton());
      // The listener gets the caller's own record, not a copy.
      EXPECT_EQ(styler.seenInit, &buttonInit_);
    }
    dt.DestroyWindow();
  }
}

TEST_F(DateTimeTest, DropDownButtonCoversTheArrowAndOpensThePicker) {
  CQV_DateTimeCtrl dt;
  QVDateTimeInitData init = Record(WS_DISABLED, QVDTC_FLAG_CUSTOMDROPDOWN);
  ASSERT_TRUE(dt.InitFromData(&init));
  HWND button = dt.DropDownButton().GetSafeHwnd();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(::GetParent(button), dt.GetSafeHwnd());
  EXPECT_EQ(::GetDlgCtrlID(button), int(kQVDTCDropDownId));
  EXPECT_FALSE(::IsWindowEnabled(button)) << "made disabled with a disabled picker";
  // Record does not ask for this style, so the picker adds it. It keeps the picker's painting off
  // the child button.
  EXPECT_TRUE(::GetWindowLongPtr(dt.GetSafeHwnd(), GWL_STYLE) & WS_CLIPCHILDREN);
  RECT b{}, p{};
  ::GetWindowRect(button, &b);
  ::GetWindowRect(dt.GetSafeHwnd(), &p);
  EXPECT_EQ(b.right - b.left, ::GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(b.right, p.right);

  // Must come before the click, as a disabled window takes no mouse input.
  dt.EnableWindow(TRUE);
  EXPECT_TRUE(::IsWindowEnabled(button)) << "follows the picker";
  t::Click(button, POINT{5, 5});
  ASSERT_EQ(std::count(dialog_.notes.begin(), dialog_.notes.end(), DTN_DROPDOWN), 1);
}

TEST_F(DateTimeTest, BorderAndBackground) {
  CQV_DateTimeCtrl dt;
  QVDateTimeInitData init = Record(0, QVDTC_FLAG_NONE);
  init.exStyle = WS_EX_CLIENTEDGE;
  init.options |= QVDTC_OPTION_NONCLIENTEDGE | QVDTC_OPTION_BACKGROUND;
  // The four numbers are widths of the sides, not coordinates.
  init.border = RECT{2, 3, 4, 5};
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(40, 20, 24));
  picture.FillRect(RECT{0, 0, 40, 20}, RGB(0, 128, 0));
  init.background = &picture;
  init.backgroundDraw.source = RECT{0, 0, 30, 20};
  init.backgroundDraw.center = QVDIB_IMG_STRETCH;
  ASSERT_TRUE(dt.InitFromData(&init));
  // The custom border replaces the system edge the record asked for. Were both kept, the client
  // area would be smaller than the 154 by 14 expected below.
  EXPECT_FALSE(::GetWindowLongPtr(dt.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT c{};
  ::GetClientRect(dt.GetSafeHwnd(), &c);
  EXPECT_EQ(c.right, 160 - 2 - 4);
  EXPECT_EQ(c.bottom, 22 - 3 - 5);
  EXPECT_EQ(dt.Background().Width(), 30) << "a copy of the description's section";
  // The picture lies under the picker's text, inside the border. The picker
  // shows today unless told otherwise, so the shot is taken on a fixed day.
  SYSTEMTIME day{};
  day.wYear = 2026, day.wMonth = 12, day.wDay = 31;
  ASSERT_TRUE(dt.SetTime(&day));
  ::RedrawWindow(dt.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
  const QImage shot = t::Snapshot(dt.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "date-time-shot");
  EXPECT_EQ(t::PixelAt(shot, 100, 12), RGB(0, 128, 0)) << "right of the text";
  EXPECT_EQ(t::PixelAt(shot, 0, 0), RGB(0, 128, 0)) << "the border, from the whole picture";

  RECT old{};
  const RECT none{};
  dt.SetBorder(&old, &none);
  EXPECT_EQ(old.right, 4);
  ::GetClientRect(dt.GetSafeHwnd(), &c);
  // With no border the client area gets the full width back: 154 + 2 + 4 = 160.
  EXPECT_EQ(c.right, 160);

  const CQV_DIB* null = nullptr;
  EXPECT_FALSE(dt.SetBackground(null, &init.backgroundDraw));
  QVGenericDrawInfo beyond;
  // One column more than the picture's 40, so the section is refused rather than cut.
  beyond.source = RECT{0, 0, 41, 20};
  EXPECT_FALSE(dt.SetBackground(&picture, &beyond));
  EXPECT_EQ(dt.Background().Width(), 30) << "the old picture stays";
}

// A new border changing any one side alone moves the client area at once;
// the same border again changes nothing.
TEST_F(DateTimeTest, ABorderChangedOnAnyOneSideAloneTakesEffect) {
  CQV_DateTimeCtrl dt;
  QVDateTimeInitData init = Record(0, QVDTC_FLAG_NONE);
  init.options |= QVDTC_OPTION_NONCLIENTEDGE;
  init.border = RECT{2, 3, 4, 5};
  ASSERT_TRUE(dt.InitFromData(&init));
  // The cases build on each other, so their order matters. From 2, 3, 4, 5 the left goes to 6,
  // then the top to 1, the right to 9 and the bottom to 2, one side at a time.
  const struct Case {
    const char* side;
    RECT border;
  } cases[] = {
      {"left", {6, 3, 4, 5}}, {"top", {6, 1, 4, 5}}, {"right", {6, 1, 9, 5}}, {"bottom", {6, 1, 9, 2}},
      {"none changed", {6, 1, 9, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    dt.SetBorder(nullptr, &c.border);
    RECT client{}, window{};
    ::GetClientRect(dt.GetSafeHwnd(), &client);
    ::GetWindowRect(dt.GetSafeHwnd(), &window);
    // In the "right" case this is 160 - 6 - 9 = 145.
    EXPECT_EQ(client.right, window.right - window.left - c.border.left - c.border.right);
    EXPECT_EQ(client.bottom, window.bottom - window.top - c.border.top - c.border.bottom);
    POINT origin{0, 0};
    ::ClientToScreen(dt.GetSafeHwnd(), &origin);
    // The size alone cannot tell left from right or top from bottom; the client origin shows which
    // side took the width.
    EXPECT_EQ(origin.x - window.left, c.border.left);
    EXPECT_EQ(origin.y - window.top, c.border.top);
  }
}

TEST_F(DateTimeTest, RecordStepsFailOnlyWhereAWindowCannotBeHad) {
  // The same object goes through both failures and then succeeds, so a failed set-up must leave it
  // without a window and ready for another try.
  CQV_DateTimeCtrl dt;
  EXPECT_FALSE(dt.InitFromData(nullptr));
  QVDateTimeInitData init = Record(0, 0);
  init.options = QVDTC_OPTION_SUBCLASS;
  init.id = 999;  // no such child
  EXPECT_FALSE(dt.InitFromData(&init));
  EXPECT_EQ(dt.GetSafeHwnd(), nullptr);

  // A dialog item is taken over; a record asking to create and take over
  // makes one window and succeeds.
  HWND item = ::CreateWindowEx(0, kDateTimePickClass, "", WS_CHILD | WS_VISIBLE, 0, 40, 120, 22,
                               dialog_.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<uintptr_t>(401)),
                               nullptr, nullptr);
  ASSERT_NE(item, nullptr);
  // Matches the id given to the item above; for a child window the menu argument of CreateWindowEx
  // carries the id.
  init.id = 401;
  EXPECT_TRUE(dt.InitFromData(&init));
  EXPECT_EQ(dt.GetSafeHwnd(), item);
  CQV_DateTimeCtrl both;
  QVDateTimeInitData twice = Record(0, 0);
  twice.options |= QVDTC_OPTION_SUBCLASS;
  EXPECT_TRUE(both.InitFromData(&twice));
  EXPECT_NE(both.GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace rx
