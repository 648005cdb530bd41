#pragma once
// The project window under an MDI frame as the mouse and keyboard tests
// drive it: synthetic input through the real window, the window layer's
// clock moved by hand, the heartbeat run at the times it would tick.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/playback/object_mouse.h"
#include "engine/project/viewmap.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/document/doc_template.h"
#include "shell/services/main_frame.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_input.h"

namespace rx {
namespace viewtest {

inline constexpr unsigned kFrameRes = 4712;
namespace ut = ui::testing;

class ViewMouseTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ut::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    ui::dlg::ProgramModule().AddMenu(kFrameRes, {ui::dlg::MenuPopup("&Window", {ui::dlg::MenuCommand(ID_WINDOW_CASCADE, "&Cascade")})});
    app_ = MakeApp();
    frame_ = new CMDIFrameWnd;
    ASSERT_TRUE(frame_->LoadFrame(kFrameRes));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 1000, 700);
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(CVel4View));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
    ResetMouseDragState();
    ResetViewInput();
    ReadOptionTable("/nonexistent/restorix.ini");
    Settings().MouseMode = kModeRange;
    Settings().MouseModeP = kModeRange;
    Settings().MouseModeOld = 0;
    Settings().VerticalViewSplit = 50;
  }
  void TearDown() override {
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    GetObjectMouseHooks().openObjectEditor = nullptr;
    StopScrollRepeat();
    for (auto& [a, t] : extra_) ListRemove(&t->node, &a->pi_Mode, -1);
    extra_.clear();
    CloseAllProjekte(0);
    ut::Pump();
    CloseAllProjekte(0);
    ut::Pump();
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ut::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    Settings() = ProgramSettings{};
    ResetViewInput();
    ProjectTest::TearDown();
  }

  // The application object in front of the message loop.
  virtual CWinApp* MakeApp() { return new CWinApp("restorix-view-mouse-test"); }

  // The project's window with a client area of about w x h pixels.
  CVel4View* Show(ProjektInfo* p, int w = 500, int h = 560, int left = 0, int top = 0) {
    CVel4View* view = ShowProjectInWindow(p);
    EXPECT_NE(view, nullptr);
    HWND child = ::GetParent(view->m_hWnd);
    RECT outer{}, client{};
    ::GetWindowRect(child, &outer);
    ::GetClientRect(view->m_hWnd, &client);
    ::MoveWindow(child, left, top, outer.right - outer.left + w - client.right,
                 outer.bottom - outer.top + h - client.bottom, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    view->RunLayout();
    return view;
  }

  // Pane 0 showing [first, last]; its mapping, for the positions under the mouse.
  static ViewMapping* ShowSection(ProjektInfo* p, int64_t first, int64_t last) {
    ViewMapping* m = GetMasterMapping(p, 0);
    m->vm_First = first;
    m->vm_Last = last;
    ApplyPaneSection(p, 0, 0, 0);
    return m;
  }

  // The same with pane 0 showing the whole project, from 0 to its length.
  CVel4View* ShowWhole(ProjektInfo* p, int w, int h) {
    CVel4View* view = Show(p, w, h);
    ShowSection(p, 0, p->pi_Length);
    return view;
  }

  // A wave project of `frames` silent frames in its window.
  ProjektInfo* WaveWindow(int64_t frames, int channels = 1) {
    ProjektInfo* p = Wave("w", frames, 44100, 16, kSiRam, channels);
    EXPECT_NE(p, nullptr);
    return p;
  }

  // Tracks beyond the two a new arrangement has.
  SampleInfo* AddTrack(ProjektInfo* a) {
    extra_.emplace_back(a, std::make_unique<SampleInfo>());
    SampleInfo* t = extra_.back().second.get();
    ListInit(&t->si_Objects, &t->si_ObjectCount);
    ListAddTail(&a->pi_Samples, &t->node, &a->pi_Mode, -1);
    return t;
  }
  // A new arrangement grown to six tracks, all of them in its window.
  CVel4View* ShowSixTracks(ProjektInfo* vip) {
    for (int i = 0; i < 4; ++i) AddTrack(vip);
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 6;
    return Show(vip);
  }

  static void Tick(uint32_t ms) {
    ut::Advance(ms);
    RunHeartbeat(::GetTickCount());
  }

  CWinApp* app_ = nullptr;
  CMDIFrameWnd* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  std::vector<std::string> shown_;
  std::vector<std::pair<ProjektInfo*, std::unique_ptr<SampleInfo>>> extra_;
};

inline int LaneY(const ProjektInfo* p, int track) {
  const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  for (int i = 0; i < track; ++i) t = ListNextAs(t);
  return t->si_Views[0].vm_Y0 + t->si_Views[0].vm_Height / 2;
}

}  // namespace viewtest
}  // namespace rx
