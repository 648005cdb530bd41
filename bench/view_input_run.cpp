// The project window under mouse input, part of view_bench: an
// arrangement of 32 and of 128 tracks, each with an object of a sine
// wave, in a 1600 x 1000 window under an MDI frame. Timed:
//   - drag auto-scroll: a range drag held 10 px left of the pane, one
//     heartbeat step (scroll and full repaint) after another;
//   - a wheel burst: 20 wheel events, each scrolling the section and
//     repainting the window.
// Printed as repaints per second (min over the runs, median) against the
// heartbeat's 33 a second, the rate the auto-scroll must keep up with.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_common.h"
#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "engine/storage/samples.h"
#include "engine/project/project_io.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/doc_template.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
CRuntimeClass* ProjectViewClassForBench() { return RUNTIME_CLASS(CVel4View); }
}  // namespace rx

namespace {

constexpr unsigned kFrameRes = 4713;
constexpr int kTicks = 40;
constexpr int kWheelEvents = 20;

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

struct Rates {
  double min = 0, median = 0;
};

Rates PerSecond(std::vector<double> seconds, int events) {
  std::vector<double> r;
  for (double s : seconds) r.push_back(events / s);
  std::sort(r.begin(), r.end());
  return {r.front(), r[r.size() / 2]};
}

}  // namespace

int RunViewInputBench(int repeats) {
  rx::ui::dlg::ProgramModule().AddMenu(kFrameRes, {rx::ui::dlg::MenuPopup("&Window", {})});
  auto* app = new CWinApp("restorix-view-input-bench");
  auto* frame = new CMDIFrameWnd;
  if (!frame->LoadFrame(kFrameRes)) return 1;
  app->m_pMainWnd = frame;
  frame->MoveWindow(0, 0, 1700, 1100);
  frame->ShowWindow(SW_SHOW);
  rx::SetProjectViewClass(rx::ProjectViewClassForBench());
  rx::CVelMultiDocTemplate* tmpl = rx::MakeProjectWindowTemplate();
  rx::InstallProjectWindows(tmpl);
  rx::InstallGestureHooks();

  rx::NewProjectRequest w;
  w.kind = rx::kProjektWave;
  w.length = 600LL * 44100;
  w.flags = rx::kSiRam;
  w.name = "source";
  w.folder = "/tmp/";
  rx::ProjektInfo* wave = rx::CreateProjekt(&w);
  if (wave == nullptr) return 1;
  rx::SampleInfo* s = rx::ListFirstAs<rx::SampleInfo>(&wave->pi_Samples);
  for (int64_t i = 0; i < s->si_Size;) {
    rx::BlockEntry* b = rx::FindBlockForSample(s, i);
    if (b == nullptr) return 1;
    auto* v = reinterpret_cast<int16_t*>(b->be_Memory);
    for (int64_t k = 0; i < b->be_EndSample && i < s->si_Size; ++i, ++k) {
      v[k] = static_cast<int16_t>(15000 * std::sin(i * 0.02));
    }
  }
  rx::BuildAllPeaks(wave, 0, w.length);

  std::printf("\n%-34s %18s %18s\n", "window input (heartbeat 33/s)", "32 tracks min/med", "128 tracks min/med");
  Rates scroll[2], wheel[2];
  int column = 0;
  for (int tracks : {32, 128}) {
    rx::NewProjectRequest a;
    a.kind = rx::kProjektVirtual;
    a.length = w.length;
    a.channels = 2;
    a.name = "arrangement";
    a.folder = "/tmp/";
    rx::ProjektInfo* vip = rx::CreateProjekt(&a);
    if (vip == nullptr) return 1;
    // New arrangements hold two tracks; the rest are made here.
    std::vector<std::unique_ptr<rx::SampleInfo>> extra;
    while (vip->pi_Mode < tracks) {
      extra.push_back(std::make_unique<rx::SampleInfo>());
      rx::ListInit(&extra.back()->si_Objects, &extra.back()->si_ObjectCount);
      rx::ListAddTail(&vip->pi_Samples, &extra.back()->node, &vip->pi_Mode, -1);
    }
    rx::SetActiveProject(wave);
    for (int t = 0; t < tracks; ++t) {
      rx::SampleInfo* on = nullptr;
      rx::PlayListEntry* o = rx::InsertObjectAtFreePlace(vip, 0, t, 0, 0, 0, "o", 0, &on);
      if (o == nullptr) continue;
      o->ple_SI = s;
      o->ple_PI = wave;
      o->ple_SourceOffset = 0;
      o->ple_SourceEnd = w.length;
      o->ple_StartZeit = 0;
      o->ple_EndZeit = w.length;
    }
    rx::CVel4View* view = rx::ShowProjectInWindow(vip);
    if (view == nullptr) return 1;
    ::MoveWindow(::GetParent(view->m_hWnd), 0, 0, 1600, 1000, TRUE);
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = tracks;
    ::UpdateWindow(view->m_hWnd);
    Pump();
    view->RunLayout();
    rx::ViewMapping* m = rx::GetMasterMapping(vip, 0);
    const rx::SampleInfo* first = rx::ListFirstAs<rx::SampleInfo>(&vip->pi_Samples);
    const int y = first->si_Views[0].vm_Y0 + first->si_Views[0].vm_Height / 2;
    const int left = first->si_Views[0].vm_X0;

    std::vector<double> scrollTimes, wheelTimes;
    for (int r = 0; r < repeats; ++r) {
      // A range drag that left the pane 10 px to the left.
      m->vm_First = w.length - 20LL * 44100;
      m->vm_Last = w.length;
      rx::ApplyPaneSection(vip, 0, 0, 0);
      ::SendMessage(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left + 400, y));
      POINT out{left - 10, y};
      ::ClientToScreen(view->m_hWnd, &out);
      ::SetCursorPos(out.x, out.y);
      ::SendMessage(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left - 10, y));
      auto t0 = bench::Clock::now();
      for (int i = 0; i < kTicks; ++i) {
        rx::DragAutoScroll(::GetTickCount());
        ::UpdateWindow(view->m_hWnd);
      }
      scrollTimes.push_back(bench::Seconds(t0, bench::Clock::now()));
      if (m->vm_First >= w.length - 20LL * 44100) {
        std::printf("the drag did not scroll: nothing was measured\n");
        return 1;
      }
      ::SendMessage(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(left - 10, y));
      Pump();
      // The wheel: each event scrolls a twelfth and the window repaints.
      t0 = bench::Clock::now();
      for (int i = 0; i < kWheelEvents; ++i) {
        ::SendMessage(view->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, i % 2 == 0 ? -120 : 120), MAKELPARAM(left + 400, y));
        ::UpdateWindow(view->m_hWnd);
      }
      wheelTimes.push_back(bench::Seconds(t0, bench::Clock::now()));
    }
    scroll[column] = PerSecond(scrollTimes, kTicks);
    wheel[column] = PerSecond(wheelTimes, kWheelEvents);
    ++column;
    // The hand-made tracks leave the list before the close frees the rest
    // (their objects stay with them).
    for (auto& t : extra) rx::ListRemove(&t->node, &vip->pi_Mode, -1);
    vip->pi_ChangeCount = 0;  // nothing to save: the close asks nothing
    (void)rx::CloseProjekt(vip, 0);
    Pump();
  }
  std::printf("%-34s %8.1f %8.1f  %8.1f %8.1f\n", "drag auto-scroll repaints/s", scroll[0].min, scroll[0].median,
              scroll[1].min, scroll[1].median);
  std::printf("%-34s %8.1f %8.1f  %8.1f %8.1f\n", "wheel burst repaints/s", wheel[0].min, wheel[0].median, wheel[1].min,
              wheel[1].median);
  std::printf("target: at least 33/s with 128 tracks: %s\n",
              scroll[1].min >= 33.0 && wheel[1].min >= 33.0 ? "met" : "NOT met");
  wave->pi_ChangeCount = 0;
  (void)rx::CloseProjekt(wave, 0);
  rx::RemoveProjectWindows();
  rx::SetProjectViewClass(nullptr);
  frame->DestroyWindow();
  Pump();
  delete app;
  return 0;
}
