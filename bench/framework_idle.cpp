// The framework's idle pass against Qt's own way of keeping buttons
// enabled: five toolbars of 32 buttons and three status panes, each
// updated through a frame whose command route holds 1437 entries (the size
// of the largest route of the program), against as many
// QAction::setEnabled calls on actions that sit in five QToolBars. Every
// pass flips every button, so both sides do real state changes.
//
//   framework_idle_bench    RX_BENCH_REPEATS=5, RX_BENCH_PASSES=2000
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2). Writes no files. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_common.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/frame.h"
#include "platform/ui/win/statusbar.h"
#include "platform/ui/win/toolbar.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 5, kButtons = 32, kPanes = 3, kRouteEntries = 1437;
constexpr UINT kFirstButton = 33000, kFirstPane = 34500, kFirstOther = 36000;

using bench::EnvInt;
using bench::Times;
Times Measure(const std::function<void()>& run) { return bench::MeasureMs(run, 5); }

int g_phase = 0;

// A frame with a route as long as the program's longest: the update
// handlers of the bars' buttons and panes lie spread among command entries
// of other ids, so every lookup walks a realistic share of the table.
class HandlerFrame : public CFrameWnd {
 public:
  void OnUpdate(CCmdUI* ui) {
    const bool on = ((ui->m_nID + static_cast<UINT>(g_phase)) & 1U) != 0;
    if (ui->m_nID >= kFirstPane) ui->SetText(on ? "on" : "off");
    else ui->Enable(on);
  }
  void OnOther() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HandlerFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(1, OnUpdate)
ON_COMMAND(2, OnOther)
END_MESSAGE_MAP()

class RouteFrame : public HandlerFrame {
 public:
  static const rx::ui::win::MessageMap* Route() {
    static std::vector<rx::ui::win::MessageMapEntry> entries;
    static rx::ui::win::MessageMap map{};
    if (entries.empty()) {
      const rx::ui::win::MessageMapEntry* model = HandlerFrame::GetThisMessageMap()->entries;
      const auto update = model[0], command = model[1];
      std::vector<UINT> updated;
      for (UINT i = 0; i < kBars * kButtons; ++i) updated.push_back(kFirstButton + i);
      for (UINT i = 0; i < kPanes; ++i) updated.push_back(kFirstPane + i);
      const int others = kRouteEntries - static_cast<int>(updated.size());
      const int every = others / static_cast<int>(updated.size()) + 1;
      size_t next = 0;
      for (int i = 0; i < others; ++i) {
        if (i % every == 0 && next < updated.size()) {
          auto e = update;
          e.id = e.lastId = updated[next++];
          entries.push_back(e);
        }
        auto e = command;
        e.id = e.lastId = kFirstOther + static_cast<UINT>(i);
        entries.push_back(e);
      }
      for (; next < updated.size(); ++next) {
        auto e = update;
        e.id = e.lastId = updated[next];
        entries.push_back(e);
      }
      entries.push_back(rx::ui::win::MessageMapEntry{0, 0, 0, 0, nullptr});
      map = rx::ui::win::MessageMap{&CFrameWnd::GetThisMessageMap, entries.data()};
    }
    return &map;
  }

 protected:
  const rx::ui::win::MessageMap* GetMessageMap() const override { return Route(); }
};

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("framework_idle_bench") {}
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  const int passes = EnvInt("RX_BENCH_PASSES", 2000);

  BenchApp app;
  auto* frame = new RouteFrame;  // deleted with its window
  if (!frame->Create(nullptr, "idle", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800))) return 1;
  app.m_pMainWnd = frame;
  frame->EnableDocking(CBRS_ALIGN_ANY);
  std::vector<std::unique_ptr<CToolBar>> bars;
  for (int b = 0; b < kBars; ++b) {
    std::vector<UINT> ids;
    for (int i = 0; i < kButtons; ++i) ids.push_back(kFirstButton + static_cast<UINT>(b * kButtons + i));
    auto bar = std::make_unique<CToolBar>();
    if (!bar->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR + static_cast<UINT>(b)))
      return 1;
    bar->SetButtons(ids.data(), kButtons);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    bars.push_back(std::move(bar));
  }
  CStatusBar status;
  const UINT panes[] = {ID_SEPARATOR, kFirstPane, kFirstPane + 1, kFirstPane + 2};
  if (!status.Create(frame) || !status.SetIndicators(panes, 4)) return 1;
  frame->RecalcLayout();
  frame->ShowWindow(SW_SHOW);

  QMainWindow window;
  std::vector<QAction*> actions;
  for (int b = 0; b < kBars; ++b) {
    QToolBar* bar = window.addToolBar(QString("bar %1").arg(b));
    for (int i = 0; i < kButtons; ++i) actions.push_back(bar->addAction(QString::number(i)));
  }
  for (int p = 0; p < kPanes; ++p) actions.push_back(new QAction(QString("pane %1").arg(p), &window));
  window.resize(1200, 800);
  window.show();
  QApplication::processEvents();

  const Times ours = Measure([&] {
    for (int i = 0; i < passes; ++i) {
      ++g_phase;
      app.OnIdle(0);
    }
  });
  const int oursPhase = g_phase;
  const Times qt = Measure([&] {
    for (int i = 0; i < passes; ++i) {
      ++g_phase;
      for (size_t k = 0; k < actions.size(); ++k)
        actions[k]->setEnabled(((static_cast<int>(k) + g_phase) & 1) != 0);
    }
  });
  // The pass must have reached the buttons and the panes, or it measured nothing.
  const bool firstOn = ((kFirstButton + static_cast<UINT>(oursPhase)) & 1U) != 0;
  const bool reached =
      (bars[0]->SendMessage(TB_ISBUTTONENABLED, kFirstButton) != 0) == firstOn &&
      (bars[kBars - 1]->SendMessage(TB_ISBUTTONENABLED, kFirstButton + kBars * kButtons - 1) != 0) == !firstOn &&
      status.GetPaneText(1) == (firstOn ? "on" : "off");  // kFirstPane is even, as kFirstButton
  if (!reached) {
    std::fprintf(stderr, "the idle pass did not reach the bars\n");
    return 1;
  }
  std::printf("Idle pass: %d toolbars x %d buttons + %d panes through a %d-entry route, %d passes\n", kBars, kButtons,
              kPanes, kRouteEntries, passes);
  std::printf("  %-28s min %8.2f ms  median %8.2f ms\n", "framework idle pass", ours.min, ours.median);
  std::printf("  %-28s min %8.2f ms  median %8.2f ms\n", "QAction::setEnabled", qt.min, qt.median);
  const double ratio = ours.median / qt.median;
  std::printf("  ratio of medians %.2f (target <= 2.00): %s\n", ratio, ratio <= 2.0 ? "met" : "NOT met");
  status.DestroyWindow();
  frame->DestroyWindow();
  return 0;
}
