// The main window's progress display as a user sees it: a long edit started
// from the menu fills the bar in the status line under its caption and Esc
// stops it; a worker's progress reaches the same bar through the frame's
// message; menu prompts show in the same line.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/edit/range_kernels.h"
#include "engine/project/projects.h"
#include "engine/core/lists.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/document/doc_template.h"
#include "shell/frame/progress_display.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "shell/services/document_commands.h"
#include "engine/project/project_shell.h"
#include "shell/view/markers.h"
#include "shell/view/similar_audio_dialog.h"

namespace rx {
namespace {

class QuietProgressView : public CView {
  DECLARE_DYNCREATE(QuietProgressView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietProgressView, CView)

// What the status line showed after each step of the display, seen through
// the frame's own sink (every call is passed on to it unchanged).
struct Shown {
  int pass = 0;  // the display's start it belongs to
  std::string text;
  double fraction = 0;
  bool bar = false;
};
class WatchingSink : public ProgressDisplaySink {
 public:
  WatchingSink(ProgressDisplaySink* frameSink, CSkinStatusLine* line) : sink_(frameSink), line_(line) {}
  void Start(const ProgressDisplayRecord& r) override {
    ++starts;
    startTexts.push_back(r.textId);
    sink_->Start(r);
  }
  void Move(int64_t value, const ProgressDisplayRecord& r, int textId, uint32_t flags) override {
    sink_->Move(value, r, textId, flags);
    shown.push_back({starts, line_->ShownText(), line_->ShownFraction(), line_->ShowsBar()});
    if (onMove) onMove(static_cast<int>(shown.size()));
  }
  void End(const ProgressDisplayRecord& r) override {
    ++ends;
    endTexts.push_back(r.textId);
    sink_->End(r);
  }
  bool Pump() override { return sink_->Pump(); }
  bool HasAbortWindow() const override { return sink_->HasAbortWindow(); }
  bool TakeEscapePress() override { return sink_->TakeEscapePress(); }

  int starts = 0, ends = 0;
  std::vector<int> startTexts, endTexts;  // the text of each start and end
  std::vector<Shown> shown;
  std::function<void(int moves)> onMove;

 private:
  ProgressDisplaySink* sink_;
  CSkinStatusLine* line_;
};

class ProgressDisplayTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      questions_.push_back(q.text);
      return 2;  // "Cancel": stop the run
    });
    AddMainMenuResources();
    app_ = new CWinApp("restorix-progress-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->ShowWindow(SW_SHOW);
    ui::testing::Pump();
    SetProjectViewClass(RUNTIME_CLASS(QuietProgressView));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
    // The frame installed its sink when it was made.
    frameSink_ = SetProgressDisplaySink(nullptr);
    ASSERT_NE(frameSink_, nullptr);
    watch_ = std::make_unique<WatchingSink>(frameSink_, &frame_->StatusLine());
    SetProgressDisplaySink(watch_.get());
  }
  void TearDown() override {
    SetProgressDisplaySink(frameSink_);
    ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 1; });
    tmpl_->CloseAllDocuments(TRUE);
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    EditTest::TearDown();
  }
  ProjektInfo* Windowed(ProjektInfo* p) {
    OpenProjectWindow(p);
    EXPECT_NE(p->pi_Window, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    ui::testing::Pump();
    return p;
  }
  // The colour of the status line at x (frame client coordinates of the
  // line's middle row).
  QColor StatusPixel(int x) {
    const QImage shot = ui::testing::Snapshot(frame_->StatusLine().m_hWnd);
    return shot.pixelColor(x, shot.height() / 2);
  }
  static QColor Colour(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  ProgressDisplaySink* frameSink_ = nullptr;
  std::unique_ptr<WatchingSink> watch_;
  std::vector<std::string> questions_;
  const std::string invertCaption_ = "At inverting";
};

constexpr int64_t kLongFrames = 3'000'000;  // long enough for many blocks

TEST_F(ProgressDisplayTest, AnEditFromTheMenuFillsTheBarUnderItsCaptionAndClearsItAtTheEnd) {
  ProjektInfo* p = Windowed(Ramp("long", kLongFrames));
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = kLongFrames;
  const RECT box = frame_->StatusLine().StatusBox();
  QColor early, late, right;
  watch_->onMove = [&](int) {
    const Shown& now = watch_->shown.back();
    if (early.isValid() == false && now.fraction > 0.2 && now.fraction < 0.5) {
      early = StatusPixel(box.left + 10);
      right = StatusPixel(box.right - 10);
      ui::testing::SaveSnapshot(ui::testing::Snapshot(frame_->m_hWnd), "main-window-progress");
    }
    if (late.isValid() == false && now.fraction > 0.9) late = StatusPixel(box.left + (box.right - box.left) * 85 / 100);
  };
  frame_->SendMessage(WM_COMMAND, 32870, 0);  // Edit > Invert phase
  ui::testing::Pump();

  // The undo copy of the range and the inversion each show their display.
  ASSERT_GE(watch_->starts, 1);
  EXPECT_EQ(watch_->ends, watch_->starts);
  ASSERT_GE(watch_->shown.size(), 10u);
  // The inversion's bar only grows, from near empty to full, and its line
  // is the caption with the percentage.
  double last = -1;
  int distinct = 0;
  for (const Shown& s : watch_->shown) {
    if (s.pass != watch_->starts) continue;
    ASSERT_TRUE(s.bar);
    ASSERT_GE(s.fraction, last);
    if (s.fraction > last) ++distinct;
    last = s.fraction;
    const std::string percent = std::to_string(static_cast<int>(s.fraction * 100)) + "%";
    ASSERT_EQ(s.text.rfind(invertCaption_ + "  " + percent, 0), 0u) << s.text;
  }
  EXPECT_GE(distinct, 10);
  const auto first = std::find_if(watch_->shown.begin(), watch_->shown.end(),
                                  [&](const Shown& s) { return s.pass == watch_->starts; });
  ASSERT_NE(first, watch_->shown.end());
  EXPECT_LT(first->fraction, 0.1);
  EXPECT_GT(last, 0.95);
  // On screen: the filled part in the bar's blue, the rest not.
  EXPECT_EQ(early, Colour(kProgressBarColour));
  EXPECT_EQ(late, Colour(kProgressBarColour));
  EXPECT_EQ(right, Colour(kStatusLineBack));
  // Done: the line is empty again and every value was inverted.
  EXPECT_FALSE(frame_->StatusLine().ShowsBar());
  EXPECT_EQ(frame_->StatusLine().ShownText(), "");
  EXPECT_FALSE(MainProgressState().active);
  EXPECT_EQ(StatusPixel(box.left + 10), Colour(kStatusLineBack));
  const std::vector<int16_t> v = Values(p);
  EXPECT_EQ(v[10], static_cast<int16_t>(-static_cast<int16_t>(10 * 7 + 1)));
  EXPECT_EQ(v[kLongFrames - 1], static_cast<int16_t>(-static_cast<int16_t>((kLongFrames - 1) * 7 + 1)));
  EXPECT_TRUE(questions_.empty());
}

TEST_F(ProgressDisplayTest, EscPressedDuringTheRunStopsItWhereItWas) {
  ProjektInfo* p = Windowed(Ramp("esc", kLongFrames));
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = kLongFrames;
  // A press before the run does not stop it.
  ui::testing::PostKey(VK_ESCAPE);
  ui::testing::Pump();
  // The key arrives while the edit holds the thread: only the display's
  // pump can see it.
  int inversionMoves = 0;
  watch_->onMove = [&](int) {
    // The undo copy of the range comes first and cannot be stopped.
    if (watch_->starts < 2 || ++inversionMoves != 3) return;
    ui::testing::PostKey(VK_ESCAPE);
    // A slow step: the display pumps again at the next block.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  };
  frame_->SendMessage(WM_COMMAND, 32870, 0);
  ui::testing::Pump();

  ASSERT_FALSE(questions_.empty());
  EXPECT_EQ(questions_.front(), "Abort the process ?");
  EXPECT_EQ(watch_->ends, watch_->starts);
  ASSERT_FALSE(watch_->shown.empty());
  EXPECT_LT(watch_->shown.back().fraction, 0.9);
  EXPECT_FALSE(frame_->StatusLine().ShowsBar());
  // What was done stays, the rest is as it was.
  const std::vector<int16_t> v = Values(p);
  EXPECT_EQ(v[0], static_cast<int16_t>(-1));
  EXPECT_EQ(v[kLongFrames - 1], static_cast<int16_t>((kLongFrames - 1) * 7 + 1));
}

TEST_F(ProgressDisplayTest, AWorkersProgressReachesTheBarThroughTheFramesMessage) {
  std::mutex m;
  std::condition_variable cv;
  int step = 0;
  const auto waitFor = [&](int s) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return step >= s; });
  };
  const auto advance = [&](int s) {
    {
      std::lock_guard<std::mutex> lock(m);
      step = s;
    }
    cv.notify_all();
  };
  std::thread worker([&] {
    ProgressReporter progress;
    progress.Start(0, 4000, kInvertProgressTextId, 0);
    progress.Update(1000);
    advance(1);
    waitFor(2);
    progress.EndAndWait();
    advance(3);
  });
  waitFor(1);
  // Nothing is drawn from the worker itself; the frame draws on its message.
  EXPECT_FALSE(frame_->StatusLine().ShowsBar());
  ui::testing::Pump();
  EXPECT_TRUE(frame_->StatusLine().ShowsBar());
  EXPECT_DOUBLE_EQ(frame_->StatusLine().ShownFraction(), 0.25);
  EXPECT_EQ(frame_->StatusLine().ShownText().rfind(invertCaption_ + "  25%", 0), 0u)
      << frame_->StatusLine().ShownText();
  advance(2);
  // The worker waits for its end message to be taken.
  for (int i = 0; i < 200; ++i) {
    ui::testing::Pump();
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return step >= 3; })) break;
  }
  worker.join();
  EXPECT_FALSE(frame_->StatusLine().ShowsBar());
  EXPECT_EQ(watch_->starts, 1);
  EXPECT_EQ(watch_->ends, 1);
}

TEST_F(ProgressDisplayTest, MenuPromptsShowWithoutTheirTipAndNeverCoverTheBar) {
  frame_->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Opens a project\nOpen"));
  EXPECT_EQ(frame_->StatusLine().ShownText(), "Opens a project");
  StartProgress(0, 100, kInvertProgressTextId, 0, 0, 0);
  SetProgress(50, false);
  frame_->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Saves the project"));
  EXPECT_TRUE(frame_->StatusLine().ShowsBar());
  EXPECT_EQ(frame_->StatusLine().ShownText().rfind(invertCaption_ + "  50%", 0), 0u);
  EndProgress();
  EXPECT_EQ(frame_->StatusLine().ShownText(), "");
  frame_->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Saves the project"));
  EXPECT_EQ(frame_->StatusLine().ShownText(), "Saves the project");
}

TEST(ProgressBarEnd, EndsInsideTheBoxForEveryRange) {
  struct Case {
    int64_t position, start, length;
    int end;
  } cases[] = {
      {0, 0, 100, 7},       // left - 3
      {50, 0, 100, 7 + 148},  // half of right - left - 3 = 297
      {100, 0, 100, 303},   // limited to right - 7
      {10, 10, 0, 7},       // a length of 0 counts as 1
      {-5, 0, -10, 7 + 148},  // a negative length divides toward zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressBarEnd(10, 310, c.position, c.start, c.length), c.end) << c.position << " " << c.length;
  }
}

// A similar-audio search over a long project shows "Analysing" with a bar
// that fills as the offsets are compared and is gone before the dialog
// shows its result; such a project searches again only when the user lets
// go of the bar. Cancel leaves the project's markers and ranges as they
// were. The long length is set small here so that a test wave counts as
// long; each case stands one frame either side of the wave's length.
TEST_F(ProgressDisplayTest, ALongProjectsSimilarAudioSearchShowsItsProgressUntilItsResult) {
  constexpr int kUnit = 2205;  // one colour per 50 ms at 44.1 kHz
  constexpr int64_t kFrames = kUnit * 200;
  ProjektInfo* p = Windowed(Ramp("search", kFrames));
  // A loud interval every fifth, quiet ones between.
  projecttest::FillMonoWave(p, kFrames, [](int64_t i) {
    return ((i / 30) % 2 ? 1 : -1) * ((i / kUnit) % 5 == 0 ? 12000 : 40);
  });
  ::RegisterStandardControls();
  MarkerRequest own;
  own.start = own.end = 777;
  own.name = "Mine";
  own.mode = kMarkerRequestNew;
  ASSERT_NE(NewCursorEntry(p, own, 0), nullptr);
  auto names = [](const ListHeader* head) {
    std::vector<std::string> out;
    for (auto* m = ListFirstAs<MarkerListEntry>(head); m; m = ListNextAs(m)) out.push_back(m->ml_Name);
    return out;
  };
  auto text = [](HWND h, int id) {
    char buffer[64] = {};
    ::GetDlgItemText(h, id, buffer, sizeof buffer);
    return std::string(buffer);
  };
  auto scroll = [](HWND h, UINT code) {
    ::SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(::GetDlgItem(h, kSimilarSensitivityBar)));
  };
  const std::string analysing = LoadResString(312, "Analysing");
  struct Case {
    int64_t longFrames;
    bool shown;        // the progress display runs
    bool waitsForEnd;  // a moved bar searches only at the end of the scroll
  } cases[] = {
      {kFrames - 1, true, true},
      {kFrames, false, true},
      {kFrames + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longFrames - kFrames);
    SetLongSearchFrames(c.longFrames);
    SetSimilarityThreshold(kSimilarityDefault);
    p->pi_RangeInfo.ri_Left = 0;
    p->pi_RangeInfo.ri_Right = 2 * kUnit;
    const RangeInfo range = p->pi_RangeInfo;
    const std::vector<std::string> markersBefore = names(&p->pi_Markers[0]);
    const std::vector<std::string> rangesBefore = names(&p->pi_Ranges);
    watch_->shown.clear();
    watch_->startTexts.clear();
    watch_->endTexts.clear();
    watch_->starts = watch_->ends = 0;
    // The copy of the range and the colours made first have displays of
    // their own: the search's are those of its text.
    auto searches = [](const std::vector<int>& texts) { return std::count(texts.begin(), texts.end(), 312); };
    watch_->onMove = [&](int moves) {
      if (watch_->shown[static_cast<size_t>(moves - 1)].fraction == 128 / 200.0) {
        ui::testing::SaveSnapshot(ui::testing::Snapshot(frame_->m_hWnd), "similar-audio-progress");
      }
    };
    std::string found, moved, ended;
    bool barAtResult = true;
    int64_t startsAtResult = -1, endsAtResult = -1;
    ui::win::SetModalLoopHook([&](HWND h) {
      found = text(h, kSimilarResultText);
      barAtResult = frame_->StatusLine().ShowsBar();
      startsAtResult = searches(watch_->startTexts);
      endsAtResult = searches(watch_->endTexts);
      scroll(h, SB_BOTTOM);  // threshold 0: nothing is close enough
      moved = text(h, kSimilarResultText);
      scroll(h, SB_ENDSCROLL);
      ended = text(h, kSimilarResultText);
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(RunDocumentCommand(p, kCmdSimilarAudioSearch));
    ui::win::SetModalLoopHook({});
    watch_->onMove = nullptr;
    EXPECT_EQ(found, "40 matches found");
    EXPECT_EQ(moved, c.waitsForEnd ? "40 matches found" : "0 matches found");
    EXPECT_EQ(ended, "0 matches found");
    EXPECT_FALSE(barAtResult);
    EXPECT_FALSE(frame_->StatusLine().ShowsBar());
    if (c.shown) {
      // One pass at the dialog's start and one at the end of the scroll,
      // each ended before its result was shown.
      EXPECT_EQ(startsAtResult, 1);
      EXPECT_EQ(endsAtResult, 1);
      EXPECT_EQ(searches(watch_->startTexts), 2);
      EXPECT_EQ(searches(watch_->endTexts), 2);
      const auto pass = std::find(watch_->startTexts.begin(), watch_->startTexts.end(), 312);
      const int firstPass = static_cast<int>(pass - watch_->startTexts.begin()) + 1;
      std::vector<double> first;
      for (const Shown& step : watch_->shown) {
        if (step.pass != firstPass) continue;
        EXPECT_TRUE(step.bar);
        EXPECT_EQ(step.text.rfind(analysing, 0), 0u) << step.text;
        first.push_back(step.fraction);
      }
      // 200 offsets: at 0, 64, 128, 192 and all of them.
      EXPECT_EQ(first, (std::vector<double>{0.0, 64 / 200.0, 128 / 200.0, 192 / 200.0, 1.0}));
    } else {
      EXPECT_EQ(searches(watch_->startTexts), 0);
    }
    // Cancel: what the project had, and nothing more.
    EXPECT_EQ(names(&p->pi_Markers[0]), markersBefore);
    EXPECT_EQ(names(&p->pi_Ranges), rangesBefore);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, range.ri_Left);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, range.ri_Right);
    EXPECT_EQ(GetClipProjekt(1), nullptr);
  }
  SetLongSearchFrames(0);
  EXPECT_EQ(LongSearchFrames(), kLongSearchFrames);
  SetSimilarityThreshold(kSimilarityDefault);
}

}  // namespace
}  // namespace rx
