// Every command of the menus that changes a wave project, sent through the
// main frame as a menu click sends it: the project file the project would
// be saved as changes, Undo gives back the bytes of before, Redo the bytes
// of after, and the step lists the command's text. A project that is not
// the same after Undo would be saved with an edit the user took back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/edit/marker_list.h"
#include "engine/edit/wave_undo.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

constexpr uint32_t kUndo = 32968, kRedo = 32969;
constexpr uint32_t kCopy = 57634, kCut = 57635, kPaste = 57637;

class QuietWaveView : public CView {
  DECLARE_DYNCREATE(QuietWaveView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietWaveView, CView)

class WaveUndoSteps : public ProjectFrameTest {
 protected:
  WaveUndoSteps() : ProjectFrameTest(RUNTIME_CLASS(QuietWaveView)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    // Wave undo on, as the program starts with it.
    GetWaveUndoSettings().undoFlags |= 0x1;
  }

  // The project as its project file holds it, without the time of the
  // save and the range the user marked last (kept by no step).
  static std::string Bytes(ProjektInfo* p) {
    projectfile::ProjectFileDocument doc;
    std::string error;
    EXPECT_TRUE(projectfile::BuildRamProjectDocument(p, &doc, &error)) << error;
    doc.info.SetI32(projectfile::ProjectInfoChunk::kSaved, 0);
    // The section each pane shows follows the window, not the history.
    for (size_t at = 0; at < 3 * projectfile::ProjectInfoChunk::kPaneViewSize; at += 4) {
      doc.info.SetI32(projectfile::ProjectInfoChunk::kPaneViews + at, 0);
    }
    return projectfile::WriteProjectFileBytes(doc);
  }
  // A stereo ramp of 8000 frames, windowed, with markers 1 and 2 at 500
  // and 6000 (the edits move the one after the range) and the range
  // 1000..3000 marked.
  ProjektInfo* Material() {
    ProjektInfo* p = Windowed(Ramp("wavesteps", 8000, false, true));
    EXPECT_NE(SetMarker(p, 1, 500), nullptr);
    EXPECT_NE(SetMarker(p, 2, 6000), nullptr);
    Mark(p, 1000, 3000);
    return p;
  }
  static void Mark(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  }
};

struct WaveStep {
  const char* name;
  std::function<void(ProjektInfo*)> prepare;  // what the user does first
  uint32_t id;
  const char* text;  // the step's text in the Undo list
};

TEST_F(WaveUndoSteps, EveryWaveEditIsTakenBackAndRedoneByteForByte) {
  using T = WaveUndoSteps;
  const auto none = [](ProjektInfo*) {};
  // The clip of 200 frames at 4000, and the cursor (an empty range) at 5000.
  const auto clipThenCursor = [this](ProjektInfo* p) {
    T::Mark(p, 4000, 4200);
    Send(kCopy);
    T::Mark(p, 5000, 5000);
  };
  const auto clipThenRange = [this](ProjektInfo* p) {
    T::Mark(p, 4000, 4200);
    Send(kCopy);
    T::Mark(p, 1000, 3000);
  };
  const std::vector<WaveStep> cases = {
      // The edit menu.
      {"delete", none, 32804, "Erase"},
      {"extract", none, 32806, "Effect"},
      {"cut", none, kCut, "Erase"},
      {"paste at the cursor", clipThenCursor, kPaste, "Insert"},
      {"insert silence", none, 32807, "Insert"},
      {"mix the clip in", clipThenRange, 32922, "Effect"},
      {"overwrite with the clip", clipThenRange, 32929, "Effect"},
      // The range processing of the process menu.
      {"double the amplitude", none, 32869, "Effect"},
      {"halve the amplitude", none, 32868, "Effect"},
      {"silence", none, 32867, "Effect"},
      {"invert the phase", none, 32870, "Effect"},
      {"invert the left channel", none, 33264, "Effect"},
      {"invert the right channel", none, 33265, "Effect"},
      {"reverse", none, 32871, "Effect"},
      {"switch the channels", none, 33257, "Effect"},
  };
  for (const WaveStep& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Material();
    c.prepare(p);
    if (HasFatalFailure()) return;
    const std::string before = Bytes(p);
    const int stepsBefore = p->pi_WaveUndoCount;
    EXPECT_TRUE(Enabled(c.id)) << "the menu offers the command";
    Send(c.id);
    const std::string after = Bytes(p);
    const std::vector<std::string> items = UndoStepMenuItems(p, 0);
    if (after == before || items.empty()) {
      ADD_FAILURE() << "the command changed nothing or took no step";
      CloseProjekt(p, 0);
      ui::testing::Pump();
      continue;
    }
    EXPECT_GT(p->pi_WaveUndoCount, stepsBefore) << "no step was taken";
    const std::string text = items.front().substr(0, items.front().find('\t'));
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_FALSE(text.empty());
    }
    ASSERT_TRUE(Enabled(kUndo));
    Send(kUndo);
    EXPECT_TRUE(Bytes(p) == before) << "Undo left the project other than before";
    ASSERT_TRUE(Enabled(kRedo));
    Send(kRedo);
    EXPECT_TRUE(Bytes(p) == after) << "Redo left the project other than after";
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx
