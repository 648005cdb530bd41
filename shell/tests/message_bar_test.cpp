// Messages with typed arguments and the message bar with its window
// objects, driven offscreen over a real owner window: texts, the bar's
// fill on screen, Cancel, the owner disabled while a bar is shown.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstring>
#include <string>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/message_bar.h"
#include "shell/settings/progress_windows.h"

namespace rx {
namespace {

class MessageBarTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ::RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                nullptr));
  }
  void TearDown() override {
    owner_.DestroyWindow();
    WindowTest::TearDown();
  }
  CWnd owner_;
};

constexpr const char* kLongPath = "C:\\Audio\\Projects\\2007\\Live\\take01.wav";

TEST(MessageTexts, HeadersFillTheirPlaceholdersInHeaderOrder) {
  struct Case {
    const char* text;
    std::initializer_list<MsgArg> args;
    const char* want;
  };
  const Case cases[] = {
      {"%.32p%zCannot open file %0", {kLongPath}, "Cannot open file C:\\...\\2007\\Live\\take01.wav"},
      {"%.32p%zCannot open file %0", {"C:\\Audio\\take01.wav"}, "Cannot open file C:\\Audio\\take01.wav"},
      {"%u%s%z%1 has %0 tracks", {12, "Disc"}, "Disc has 12 tracks"},
      {"%2.2u%s%z[%0|%1]", {7, "x"}, "[07|x]"},
      {"%N%z%0 ran out", {}, " ran out"},  // a name entry writes nothing
      {"100%% done %0", {5}, "100% done "},  // no header: "%%" is "%", "%0" dropped
      {"%u%z%0 and %5%", {3}, "3 and "},     // no entry 5; a final "%" dropped
      {"%ls%zbad %0", {"x"}, "lszbad "},    // "l" with a text: no header
      {"%u%u", {1, 2}, "uu"},               // not closed: no header
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMessageText(c.text, c.args), c.want) << c.text;
  }
}

TEST(MessageTexts, StringIdsJoinTheirRunAndAreCutToTheBuffer) {
  char out[1024];
  // 8000 has no successor: count 2 gives it alone.
  const int n = FormatStringId(out, sizeof out, 8000, 2, {kLongPath, 126, 0});
  EXPECT_EQ(std::string(out),
            "Unable to load (code 126) library module 'C:\\...\\2007\\Live\\take01.wav'!\n\nPlease verify the "
            "existence of the named module and, if necessary, re-install .");
  EXPECT_EQ(n, static_cast<int>(std::string(out).size()));
  // A run joins every id of it, the last as well, into one text; an id the
  // table lacks adds nothing; only the first text carries a header.
  const struct {
    int first, count;
    const char* want;
  } runs[] = {
      {3004, 5, "NoticeWarningERRORFATAL ERRORPlease confirm"},
      {3005, 2, "WarningERROR"},
      {3007, 3, "FATAL ERRORPlease confirm"},  // 3009 is no text
      {3000, 5, "Notice"},  // its header's only entry is a name: nothing; 3001 to 3003 are no texts
      {3006, 1, "ERROR"},
  };
  for (const auto& r : runs) {
    EXPECT_EQ(FormatStringId(out, sizeof out, r.first, r.count, {"x"}), static_cast<int>(std::strlen(r.want)))
        << r.first << " " << r.count;
    EXPECT_EQ(std::string(out), r.want) << r.first << " " << r.count;
  }
  char small[10];
  EXPECT_EQ(FormatStringId(small, sizeof small, 8006, 1, {"boom"}), 9);
  EXPECT_EQ(std::string(small), "Internal ");
  EXPECT_EQ(FormatStringId(out, sizeof out, 8006, 0, {"boom"}), 0);
  EXPECT_EQ(std::string(out), "");
  EXPECT_EQ(FormatStringId(nullptr, 10, 8006, 1, {"boom"}), 0);
  char path[32];
  EXPECT_EQ(ShortenPath(kLongPath, path, 20), 17);
  EXPECT_EQ(std::string(path), "C:\\...\\take01.wav");
  EXPECT_EQ(ShortenPath(kLongPath, path, 6), 0);
  EXPECT_EQ(std::string(path), "");
}

// A path is shortened to a drive, a separator, three dots and a tail of
// whole names that fits: the seven characters below which nothing is
// written, a path that just fits and one a character too long, paths
// without a drive or without a leading separator, and a last name longer
// than the room, cut from its front.
TEST(MessageTexts, APathIsShortenedToWholeNamesBehindThreeDots) {
  const std::string longName = "C:\\" + std::string(27, 'a') + ".wav";
  const struct Row {
    std::string path;
    int maxLength;
    std::string want;
  } rows[] = {
      {kLongPath, 7, "C:\\..."},
      {kLongPath, 32, "C:\\...\\2007\\Live\\take01.wav"},
      {kLongPath, 38, "C:\\...\\Projects\\2007\\Live\\take01.wav"},
      {kLongPath, 39, kLongPath},
      {"\\Audio\\Projects\\2007\\Live\\take01.wav", 28, "\\...\\2007\\Live\\take01.wav"},
      {"Audio\\Projects\\2007\\Live\\take01.wav", 20, "...\\Live\\take01.wav"},
      {longName, 20, "C:\\..." + std::string(9, 'a') + ".wav"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.path << " in " << r.maxLength);
    char out[64];
    EXPECT_EQ(ShortenPath(r.path.c_str(), out, r.maxLength), static_cast<int>(r.want.size()));
    EXPECT_EQ(std::string(out), r.want);
  }
}

TEST_F(MessageBarTest, AProgressBarFillsOnScreenAndCancelStopsOnce) {
  MessageBar* bar = MsgBarCreateProgress(owner_.m_hWnd);
  ASSERT_NE(bar, nullptr);
  HWND w = MsgBarGetWindow(bar);
  EXPECT_FALSE(::IsWindowEnabled(owner_.m_hWnd));
  // Centred over the owner.
  RECT o, b;
  ::GetWindowRect(owner_.m_hWnd, &o);
  ::GetWindowRect(w, &b);
  EXPECT_NEAR((b.left + b.right) / 2, (o.left + o.right) / 2, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, (o.top + o.bottom) / 2, 1);
  EXPECT_EQ(MsgBarSetText(bar, "Writing track 3"), 1);
  EXPECT_EQ(MsgBarSetInfo(bar, "00:42 left"), 1);
  EXPECT_EQ(::GetDlgItemString(w, kMsgBarTextId), "Writing track 3");
  EXPECT_EQ(::GetDlgItemString(w, kMsgBarInfoId), "00:42 left");
  EXPECT_EQ(MsgBarSetRange(bar, 200), 1);
  EXPECT_EQ(MsgBarSetPos(bar, 100), 1);
  EXPECT_EQ(MsgBarSetPos(bar, 100), 0);  // the same edge paints once
  HWND fill = ::GetDlgItem(w, kMsgBarProgressId);
  RECT fr;
  ::GetClientRect(fill, &fr);
  EXPECT_EQ(MsgBarFilledRight(bar), fr.right / 2);
  ui::testing::Pump();
  QImage shot = ui::testing::Snapshot(fill);
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_NE(shot.pixelColor(fr.right - 2, 2), QColor(255, 0, 0));
  ui::testing::SaveSnapshot(ui::testing::Snapshot(w), "message-bar-progress");
  EXPECT_EQ(MsgBarStep(bar, 500), 1);  // beyond the total: full
  EXPECT_EQ(MsgBarFilledRight(bar), fr.right);
  // A range of nothing is refused and the bar stays; a range of one step
  // starts empty and fills at that step.
  EXPECT_EQ(MsgBarSetRange(bar, 0), 0);
  EXPECT_EQ(MsgBarFilledRight(bar), fr.right);
  EXPECT_EQ(MsgBarSetRange(bar, 1), 1);
  EXPECT_EQ(MsgBarFilledRight(bar), 0);
  EXPECT_EQ(MsgBarSetPos(bar, 1), 1);
  EXPECT_EQ(MsgBarFilledRight(bar), fr.right);
  // Cancel: the flag once, the button off until enabled again.
  HWND cancel = ::GetDlgItem(w, kMsgBarCancelId);
  ui::testing::Click(cancel, {5, 5});
  EXPECT_EQ(MsgBarIsCancelled(bar), 1);
  EXPECT_FALSE(::IsWindowEnabled(cancel));
  ::SendMessage(w, WM_COMMAND, kMsgBarCancelId, 0);
  EXPECT_EQ(MsgBarIsCancelled(bar), 1);
  EXPECT_EQ(MsgBarEnableCancel(bar, TRUE), 1);
  EXPECT_EQ(MsgBarIsCancelled(bar), 0);
  EXPECT_TRUE(::IsWindowEnabled(cancel));
  EXPECT_EQ(MsgBarDestroy(bar), 1);
  EXPECT_TRUE(::IsWindowEnabled(owner_.m_hWnd));
  EXPECT_FALSE(::IsWindow(w));
  // A bar that is gone answers nothing.
  EXPECT_EQ(MsgBarSetText(bar, "x"), 0);
  EXPECT_EQ(MsgBarSetPos(bar, 1), 0);
  EXPECT_EQ(MsgBarDestroy(bar), 0);
}

TEST_F(MessageBarTest, ATextBarBlinksItsTextButNotAnEmptyOne) {
  MessageBar* bar = MsgBarCreateText(owner_.m_hWnd);
  ASSERT_NE(bar, nullptr);
  HWND w = MsgBarGetWindow(bar);
  EXPECT_EQ(MsgBarSetInfo(bar, "none"), 0);  // no second line
  MsgBarPump(bar);
  ui::testing::Advance(800);
  MsgBarPump(bar);
  EXPECT_EQ(::GetDlgItemString(w, kMsgBarTextId), "");  // nothing to blink
  MsgBarSetText(bar, "Please insert a blank disc");
  ui::testing::Advance(800);
  MsgBarPump(bar);
  EXPECT_EQ(::GetDlgItemString(w, kMsgBarTextId), "");
  ui::testing::Advance(800);
  MsgBarPump(bar);
  EXPECT_EQ(::GetDlgItemString(w, kMsgBarTextId), "Please insert a blank disc");
  ui::testing::Advance(300);
  MsgBarPump(bar);
  EXPECT_EQ(::GetDlgItemString(w, kMsgBarTextId), "Please insert a blank disc");
  ui::testing::SaveSnapshot(ui::testing::Snapshot(w), "message-bar-text");
  MsgBarDestroy(bar);
}

TEST_F(MessageBarTest, TheWindowObjectsBindCutTheirTextAndCloseOnce) {
  {
    ProgressBar progress(&owner_);
    ASSERT_NE(progress.Handle(), nullptr);
    EXPECT_EQ(progress.m_hWnd, MsgBarGetWindow(progress.Handle()));
    EXPECT_FALSE(::IsWindowEnabled(owner_.m_hWnd));
    // 8006 with a long text: cut at 63 characters.
    const std::string detail(80, 'x');
    EXPECT_EQ(progress.SetText(8006, {detail}), 0);
    const std::string shown = ::GetDlgItemString(progress.m_hWnd, kMsgBarTextId);
    EXPECT_EQ(shown.size(), 63u);
    EXPECT_EQ(shown.rfind("Internal or unexpected error (xxx", 0), 0u);
    progress.SetDetailText(3010, {"Track 2 of 5"});
    EXPECT_EQ(::GetDlgItemString(progress.m_hWnd, kMsgBarInfoId), "Track 2 of 5");
    progress.OpenAnimation();
    progress.PlayAnimation();
    progress.StopAnimation();
    // Binding again closes the first bar.
    HWND first = progress.m_hWnd;
    EXPECT_NE(progress.AttachMessage(&owner_), 0);
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_NE(progress.Close(), 0);
    EXPECT_EQ(progress.Close(), 0);  // a second close
    EXPECT_EQ(progress.SetText(8006, {"x"}), 0);
    EXPECT_TRUE(::IsWindowEnabled(owner_.m_hWnd));
  }
  {
    ProgressMessage message(&owner_);
    ASSERT_NE(message.Handle(), nullptr);
    message.SetText(3010, {"Closing the session"});
    EXPECT_EQ(::GetDlgItemString(message.m_hWnd, kMsgBarTextId), "Closing the session");
  }  // the destructor closes it
  EXPECT_TRUE(::IsWindowEnabled(owner_.m_hWnd));
  // Without an owner window nothing is bound.
  CWnd none;
  ProgressMessage orphan(&none);
  EXPECT_EQ(orphan.Handle(), nullptr);
  EXPECT_EQ(orphan.SetText(3010, {"x"}), 0);
}

}  // namespace
}  // namespace rx
