// The MDI start: the frame of one resource id with an empty MDI client and
// a status bar; closing it ends the program with 0.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/program_start.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/statusbar.h"

namespace {

using namespace rx::ui::testing;
using rx::ui::dlg::MenuCommand;
using rx::ui::dlg::MenuPopup;

class ProgramStart : public WindowTest {};

TEST_F(ProgramStart, TheFrameHasMenuTitleEmptyClientAndStatusBarAndClosingEndsWithZero) {
  constexpr UINT kRes = 610;
  constexpr UINT kPrompt = 611;
  auto& m = rx::ui::dlg::ProgramModule();
  m.AddMenu(kRes, {MenuPopup("&File", {MenuCommand(kPrompt, "&Thing"), MenuCommand(ID_APP_EXIT, "E&xit")}),
                   MenuPopup("&Window", {MenuCommand(ID_WINDOW_CASCADE, "&Cascade")})});
  m.AddString(kRes, "restorix test");
  m.AddString(kPrompt, "Does the thing\nThing");
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    char title[64] = {};
    GetWindowText(frame->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "restorix test");
    EXPECT_NE(GetMenu(frame->m_hWnd), nullptr);
    EXPECT_EQ(GetWindow(frame->m_hWndMDIClient, GW_CHILD), nullptr);
    auto* bar = dynamic_cast<CStatusBar*>(frame->GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR)));
    ASSERT_NE(bar, nullptr);
    RECT frameClient, barRect, clientRect;
    GetClientRect(frame->m_hWnd, &frameClient);
    GetWindowRect(bar->m_hWnd, &barRect);
    GetWindowRect(frame->m_hWndMDIClient, &clientRect);
    EXPECT_EQ(barRect.bottom - barRect.top, bar->m_nHeight);
    EXPECT_EQ(clientRect.bottom, barRect.top);  // the client ends where the bar begins
    // A menu item's prompt shows in the bar while it is selected.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(kPrompt, 0), 0);
    EXPECT_EQ(bar->GetPaneText(0).str(), "Does the thing");
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(bar->GetPaneText(0).str(), "");
    checked = true;
    frame->PostMessage(WM_CLOSE);
  });
  char name[] = "restorix";
  char* argv[] = {name, nullptr};
  rx::ui::ProgramInfo info{"restorix", "restorix", kRes};
  EXPECT_EQ(rx::ui::RunFrameProgram(info, 1, argv), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
