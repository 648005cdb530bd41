// The sync messages at restorix's main window: the announcement at start,
// peers that announce themselves are answered and kept, their goodbye
// removes them, paths reach them as texts, and received codes are carried
// out only while sync is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/testing/harness.h"
#include "platform/ui/win/interprog.h"
#include "shell/services/cm_sync_window.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/core/runtime.h"
#include "shell/tests/sync_test_windows.h"

namespace rx {
namespace {

using synctest::MakeWindow;
using synctest::OwnSyncProc;

struct Received {
  HWND to;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;
};
std::vector<Received> g_received;

LRESULT PeerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= 0xC000) {
    const char* text = ui::win::TextArgument(l);
    g_received.push_back(Received{h, m, w, l, text ? text : ""});
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

class SyncWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    g_received.clear();
    SetRuntimeFlag(kRuntimeSyncMessages, true);
    SetCmSyncEnabled(true);
    ClearCmSyncBurnerAnswered();
    own_ = MakeWindow("RxSyncOwn", OwnSyncProc);
    peer_ = MakeWindow("RxSyncPeer", PeerProc);
    open_ = RegisterWindowMessage("CmOpenMessage");
    close_ = RegisterWindowMessage("CmCloseMessage");
    sync_ = RegisterWindowMessage("CmSyncMessage");
  }
  void TearDown() override {
    SyncBroadcastClose();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    SetRuntimeFlag(kRuntimeSyncMessages, false);
    SetCmSyncEnabled(true);
    ClearCmSyncBurnerAnswered();
  }
  std::vector<Received> To(HWND h, UINT msg) const {
    std::vector<Received> out;
    for (const Received& r : g_received)
      if (r.to == h && r.msg == msg) out.push_back(r);
    return out;
  }
  LRESULT Announce(HWND from, WPARAM kind) { return SendMessage(own_, open_, kind, reinterpret_cast<LPARAM>(from)); }

  HWND own_ = nullptr, peer_ = nullptr;
  UINT open_ = 0, close_ = 0, sync_ = 0;
};

TEST_F(SyncWindowTest, AnnouncementsGoBothWaysAndAPeerIsKeptOnce) {
  SyncRegisterMessages(own_, kSyncKindRestorix);
  ui::testing::Pump();
  // Every window heard the start.
  auto heard = To(peer_, open_);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].wParam, kSyncKindRestorix);
  EXPECT_EQ(reinterpret_cast<HWND>(heard[0].lParam), own_);
  g_received.clear();

  // A melodrom announces itself: it is kept and answered directly.
  EXPECT_EQ(Announce(peer_, kSyncKindMelodrom), 1);
  auto answers = To(peer_, open_);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(answers[0].lParam), own_);
  ASSERT_EQ(GetCmSyncPeers().size(), 1u);
  EXPECT_EQ(GetCmSyncPeers()[0].kind, kSyncKindMelodrom);

  // Ignored: a second announcement of the same window, no window, a number
  // that is no window, our own window, and a program of our own kind.
  HWND twin = MakeWindow("RxSyncPeer", PeerProc);
  EXPECT_EQ(Announce(peer_, kSyncKindMelodrom), 1);
  EXPECT_EQ(Announce(nullptr, kSyncKindMelodrom), 1);
  EXPECT_EQ(Announce(reinterpret_cast<HWND>(0x7F001234), kSyncKindMelodrom), 1);
  EXPECT_EQ(Announce(own_, kSyncKindMelodrom), 1);
  EXPECT_EQ(Announce(twin, kSyncKindRestorix), 1);
  EXPECT_EQ(GetCmSyncPeers().size(), 1u);
  EXPECT_EQ(To(peer_, open_).size(), 1u);
  EXPECT_TRUE(To(twin, open_).empty());
}

TEST_F(SyncWindowTest, PathsReachPeersAsTextsUntilTheirGoodbye) {
  SyncRegisterMessages(own_, kSyncKindRestorix);
  HWND second = MakeWindow("RxSyncPeer", PeerProc);
  Announce(peer_, kSyncKindMelodrom);
  Announce(second, kSyncKindMelodrom);
  g_received.clear();
  NotifyPeersEditClosed("/audio/take 1.wav");
  for (HWND h : {peer_, second}) {
    auto got = To(h, sync_);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(CM_EDIT_CLOSED));
    EXPECT_EQ(got[0].text, "/audio/take 1.HDP");
  }
  // The first says goodbye: only the second hears of the next save.
  EXPECT_EQ(SendMessage(own_, close_, kSyncKindMelodrom, reinterpret_cast<LPARAM>(peer_)), 1);
  g_received.clear();
  NotifyPeersFileSaved("/audio/b.wav");
  EXPECT_TRUE(To(peer_, sync_).empty());
  ASSERT_EQ(To(second, sync_).size(), 1u);
  EXPECT_EQ(To(second, sync_)[0].text, "/audio/b.HDP");
  // A peer that is gone without a goodbye is skipped without a fault.
  DestroyWindow(second);
  NotifyPeersFileSaved("/audio/c.wav");
  EXPECT_EQ(GetCmSyncPeers().size(), 1u);
}

// The look after gone peers forgets every window that is gone, the last
// as well as the first, and keeps the one still there.
TEST_F(SyncWindowTest, EveryPeerWhoseWindowIsGoneIsForgotten) {
  SyncRegisterMessages(own_, kSyncKindRestorix);
  HWND second = MakeWindow("RxSyncPeer", PeerProc), third = MakeWindow("RxSyncPeer", PeerProc);
  for (HWND h : {second, peer_, third}) Announce(h, kSyncKindMelodrom);
  ASSERT_EQ(GetCmSyncPeers().size(), 3u);
  DestroyWindow(second);
  DestroyWindow(third);
  DropGoneSyncPeers();
  ASSERT_EQ(GetCmSyncPeers().size(), 1u);
  g_received.clear();
  NotifyPeersFileSaved("/audio/d.wav");
  EXPECT_EQ(To(peer_, sync_).size(), 1u) << "the peer still there is kept";
}

TEST_F(SyncWindowTest, TheTableHoldsTenPeers) {
  SyncRegisterMessages(own_, kSyncKindRestorix);
  for (int i = 0; i < 12; ++i) Announce(MakeWindow("RxSyncPeer", PeerProc), kSyncKindMelodrom);
  EXPECT_EQ(GetCmSyncPeers().size(), static_cast<size_t>(kCmSyncMaxPeers));
}

TEST_F(SyncWindowTest, ReceivedCodesAreCarriedOutOnlyWhileSyncIsOn) {
  SyncRegisterMessages(own_, kSyncKindRestorix);
  SetCmSyncEnabled(false);
  EXPECT_EQ(SendMessage(own_, sync_, kCmSyncBurnerReady, 0), 0);
  EXPECT_FALSE(CmSyncBurnerAnswered());
  SetCmSyncEnabled(true);
  EXPECT_EQ(SendMessage(own_, sync_, kCmSyncBurnerReady, 0), 1);
  EXPECT_TRUE(CmSyncBurnerAnswered());
  // A code that carries a path, sent with a number instead, is no fault.
  EXPECT_EQ(SendMessage(own_, sync_, CM_EDIT_CLOSED, 0x7F00ABCD), 1);
}

TEST_F(SyncWindowTest, WithoutTheRuntimeBitNothingIsRegistered) {
  SetRuntimeFlag(kRuntimeSyncMessages, false);
  SyncRegisterMessages(own_, kSyncKindRestorix);
  ui::testing::Pump();
  EXPECT_TRUE(g_received.empty());
  LRESULT r = 0;
  EXPECT_FALSE(HandleSyncWindowMessage(open_, kSyncKindMelodrom, reinterpret_cast<LPARAM>(peer_), &r));
}

}  // namespace
}  // namespace rx
