// The project windows draw in the settings' colours and view font: the
// main frame's colour and font items, answered as a user would, change
// what the open windows show at their next redraw.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QImage>

#include "engine/storage/systembase.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/harness.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

// Fixture for both tests. A test stores its answer in answer_ or face_ and sends a command; the
// dialog the command raises is answered by the lambda from SetUp, and the result is read back as
// pixels through Shown and Count.
class ViewColoursTest : public ProjectFrameTest {
 protected:
  ViewColoursTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    // Copied before a test can send a command: Settings() outlives the test, so a colour or font
    // left in it would change what later tests start from.
    saved_ = Settings();
    ui::InstallQtUserBridge();
    // The lambda captures this and reads the members when a question arrives, not now, so a test
    // must set them before Send.
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kColor) {
        q.color = answer_;
        return 1;
      }
      if (q.kind == ui::DialogQuestion::Kind::kFont) {
        q.fontFace = face_;
        q.fontPointSize = 110;
        return 1;
      }
      // Other kinds of question get the same 1, without any value filled in.
      return 1;
    });
    frame_->MoveWindow(0, 0, 900, 600);
  }
  void TearDown() override {
    // Removed first, since the lambda points into this fixture and must not be called once it is
    // gone.
    ui::SetDialogAnswerer({});
    Settings() = saved_;
    ProjectFrameTest::TearDown();
  }
  // What the window shows now, without asking it to paint.
  static QImage Shown(HWND view) {
    const QImage whole = ui::testing::Snapshot(view);
    RECT window{}, client{};
    ::GetWindowRect(view, &window);
    ::GetClientRect(view, &client);
    // The snapshot includes the window's frame, so the client area has to be cut out. Both corners
    // are in screen coordinates: a window at x 100 whose client area starts at 104 is cropped from
    // column 4.
    POINT origin{0, 0};
    ::ClientToScreen(view, &origin);
    return whole.copy(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
  }
  // Counts exact matches; a blended or gradient pixel one step off is not counted. Colours are
  // COLORREFs, blue in the high byte: 0xFF8081 is red 129, green 128, blue 255.
  static int Count(const QImage& img, COLORREF c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += ui::testing::PixelAt(img, x, y) == c ? 1 : 0;
    return n;
  }
  HWND Show(ProjektInfo* p) {
    Windowed(p);
    const HWND view = GetProjectViewWindow(p);
    ::InvalidateRect(view, nullptr, TRUE);
    ::UpdateWindow(view);
    ui::testing::Pump();
    return view;
  }
  ProgramSettings saved_;
  COLORREF answer_ = 0;
  std::string face_;
};

// Each item's colour shows in the window it redraws, the old one is gone;
// the default colours come back with 33588.
TEST_F(ViewColoursTest, ColourItemsShowAtTheRedraw) {
  ProjektInfo* wave = Ramp("colours", 44100);
  ASSERT_NE(wave, nullptr);
  const HWND waveView = Show(wave);
  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  const HWND arrangementView = Show(arrangement);
  ASSERT_NE(waveView, nullptr);
  ASSERT_NE(arrangementView, nullptr);
  EXPECT_GT(Count(Shown(waveView), 0xFF8081), 100) << "the default sample colour";

  // The rows build on each other: nothing is reset between them, so the state checked after the
  // loop holds the answers of the whole table.
  const struct {
    const char* what;
    unsigned id;
    COLORREF colour;
    bool inWave, inArrangement;
    COLORREF gone;  // a colour the window no longer shows, 0 none
  } cases[] = {
      {"sample colour", 32930, 0x00AA00, true, false, 0xFF8081},
      {"window background", 33002, 0x224466, false, true, 0},
      {"arrangement background top", 33591, 0x884422, false, true, 0},
      {"arrangement background bottom", 33720, 0x884422, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer_ = c.colour;
    Send(c.id);
    // The test does not invalidate the windows itself, so the command has to have caused the
    // redraw.
    const QImage w = Shown(waveView), a = Shown(arrangementView);
    if (c.inWave) {
      EXPECT_GT(Count(w, c.colour), 100);
    }
    if (c.inArrangement) {
      EXPECT_GT(Count(a, c.colour), 100);
    }
    if (c.gone != 0) {
      EXPECT_EQ(Count(c.inWave ? w : a, c.gone), 0);
    }
  }
  ui::testing::SaveSnapshot(Shown(arrangementView), "view-colours-changed");

  Send(33588);
  const QImage w = Shown(waveView);
  EXPECT_GT(Count(w, 0xFF8081), 100);
  EXPECT_EQ(Count(w, 0x00AA00), 0);
  const QImage a = Shown(arrangementView);
  EXPECT_GT(Count(a, 0xA49090), 100) << "the arrangement's default lane colour, top row";
  // Both background rows of the table were answered with this colour, so one zero count covers top
  // and bottom.
  EXPECT_EQ(Count(a, 0x884422), 0);
  EXPECT_GT(Count(a, 0x224466), 100) << "the window colour is none of the colours the defaults restore";
}

// The view font chosen with 32950 is the font the views draw their texts
// in: the track headers' texts change at the redraw.
TEST_F(ViewColoursTest, TheChosenViewFontDrawsTheTexts) {
  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  const HWND view = Show(arrangement);
  const QImage before = Shown(view);

  face_ = "Times New Roman";
  Send(32950);
  LOGFONT lf{};
  // The font is asked for again after each choice rather than kept, as a handle taken earlier
  // could still describe the old face.
  ASSERT_NE(::GetObject(GetViewFont(0), sizeof lf, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
  ASSERT_NE(::GetObject(GetViewFont(1), sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfWeight, FW_BOLD) << "the bold font follows";
  const QImage serif = Shown(view);
  ui::testing::SaveSnapshot(before, "font-before");
  ui::testing::SaveSnapshot(serif, "font-serif");
  // Images of different sizes also compare unequal; with equal sizes the difference below must
  // come from the pixels.
  ASSERT_EQ(serif.size(), before.size());
  EXPECT_NE(serif, before);

  face_ = "Courier New";
  Send(32950);
  ASSERT_NE(::GetObject(GetViewFont(0), sizeof lf, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  // Compared with the serif picture, not the first one, to show that a second choice replaces the
  // first.
  EXPECT_NE(Shown(view), serif);
}

}  // namespace
}  // namespace rx
