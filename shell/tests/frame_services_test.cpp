// What the main frame offers the dialogs and the transport: the play
// cursor line, status panes that clear themselves, the heartbeat's
// handlers, and the modal guard.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/records.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/main_frame.h"
#include "engine/core/runtime.h"
#include "shell/services/track_cursor.h"

namespace rx {
namespace {

TEST(TrackCursor, DrawnTwiceTheLineGivesEveryPixelBack) {
  // A colour surface (a fresh memory DC alone would make a one-bit bitmap).
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A picture where every pixel differs from its neighbours.
  std::vector<COLORREF> before;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) SetPixel(dc, x, y, RGB(x * 4, y * 8, (x * 7 + y * 13) & 0xFF));
  }
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) before.push_back(GetPixel(dc, x, y));
  }
  SampleInfo track{};
  track.si_Views[1] = ViewMapping{0, 4, 64, 20, 0, 0, 1000, 1640};  // pane 1: rows 4..23, 10 frames a pixel
  DrawTrackCursorLine(nullptr, &track, 1, 1300, dc);
  int changed = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const COLORREF now = GetPixel(dc, x, y);
      if (now == before[static_cast<size_t>(y * 64 + x)]) continue;
      ++changed;
      EXPECT_EQ(x, 30);
      EXPECT_EQ(now, RGB(255 - 120, 255 - y * 8, 255 - ((30 * 7 + y * 13) & 0xFF)));  // inverted
    }
  }
  EXPECT_EQ(changed, 20);
  DrawTrackCursorLine(nullptr, &track, 1, 1300, dc);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(GetPixel(dc, x, y), before[static_cast<size_t>(y * 64 + x)]) << x << "," << y;
  }
  // Outside the pane's section, or in a pane that is not shown, nothing.
  DrawTrackCursorLine(nullptr, &track, 1, 999, dc);
  DrawTrackCursorLine(nullptr, &track, 0, 1300, dc);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(GetPixel(dc, x, y), before[static_cast<size_t>(y * 64 + x)]);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(StatusPanes, APaneShownLongerThan2000MsIsCleared) {
  SetStatusText("Record Buf 3", 1);
  SetStatusText("24 bit", 0x60002);
  EXPECT_EQ(StatusPaneText(1), "Record Buf 3");
  EXPECT_EQ(StatusPaneText(2), "24 bit");
  EXPECT_EQ(OnStatusTextMessage(1, 10000), 1);
  EXPECT_EQ(OnStatusTextMessage(0x60002, 11000), 2);
  ClearStaleStatusPanes(12000);
  EXPECT_EQ(StatusPaneText(1), "Record Buf 3");
  ClearStaleStatusPanes(12001);
  EXPECT_EQ(StatusPaneText(1), "");
  EXPECT_EQ(StatusPaneText(2), "24 bit");
  ClearStaleStatusPanes(13001);
  EXPECT_EQ(StatusPaneText(2), "");
  EXPECT_EQ(StatusPaneText(9), "");
}

// Each text owns its time on the line: a text set while an older one is
// due to be cleared stays until its own message was shown 2000 ms.
TEST(StatusPanes, ANewerTextOutlivesTheClearOfTheOlderOne) {
  SetStatusText("Loading", 0);
  EXPECT_EQ(OnStatusTextMessage(0, 20000), 0);
  PostStatusText("Loaded 3 files");  // its message is still queued
  ClearStaleStatusPanes(23000);
  EXPECT_EQ(StatusPaneText(0), "Loaded 3 files");
  EXPECT_EQ(OnStatusTextMessage(0, 23100), 0);
  ClearStaleStatusPanes(25000);
  EXPECT_EQ(StatusPaneText(0), "Loaded 3 files");
  ClearStaleStatusPanes(25101);
  EXPECT_EQ(StatusPaneText(0), "");
}

TEST(Heartbeat, HandlersRunEachTickUntilRemoved) {
  std::vector<uint32_t> ticks;
  const int handle = AddHeartbeatHandler([&](uint32_t now) { ticks.push_back(now); });
  // A handler may remove itself while the tick runs.
  int selfRemoving = 0;
  int self = 0;
  self = AddHeartbeatHandler([&](uint32_t) {
    ++selfRemoving;
    RemoveHeartbeatHandler(self);
  });
  RunHeartbeat(30);
  RunHeartbeat(60);
  RemoveHeartbeatHandler(handle);
  RunHeartbeat(90);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{30, 60}));
  EXPECT_EQ(selfRemoving, 1);
}

TEST(ModalGuardKind, GuardsNestAndGiveBackTheKindTheyFound) {
  EXPECT_EQ(GetModalGuardKind(), 0);
  {
    ModalGuard outer;
    EXPECT_EQ(GetModalGuardKind(), -1);
    {
      ModalGuard inner(3);
      EXPECT_EQ(GetModalGuardKind(), 3);
    }
    EXPECT_EQ(GetModalGuardKind(), -1);
  }
  EXPECT_EQ(GetModalGuardKind(), 0);
}

}  // namespace
}  // namespace rx
