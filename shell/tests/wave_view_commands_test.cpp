// An opened file through the commands a user gives it from the menus and
// keys (sent to the main frame): its edits stay in its view until Save,
// which writes them into the file; Save As writes a new file that the view
// shows from then on; the exports write the project on screen; File > New
// puts an empty arrangement in place of what is open, after asking about
// unsaved edits. The files are made and read back with sox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effectui/resample/stretch_dialog.h"
#include "effects/beats/beat_markers.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/tempo_container.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "io/export/audio_exporters.h"
#include "shell/document/vel4_doc.h"
#include "shell/services/projfile_document.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCmdDelete = 32804, kCmdExportWave = 33003, kCmdPaste = 57637;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What sox reads in a file: its frame count, -1 when it reads none.
long SoxFrames(const std::string& path) {
  FILE* p = ::popen(("soxi -s '" + path + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return -1;
  long frames = -1;
  if (std::fscanf(p, "%ld", &frames) != 1) frames = -1;
  ::pclose(p);
  return frames;
}

// What sox decodes of a file: its bytes of 16-bit stereo samples, empty
// when it reads none.
std::string SoxSamples(const std::string& path) {
  FILE* p = ::popen(("sox '" + path + "' -t raw -b 16 -e signed - 2>/dev/null").c_str(), "r");
  if (p == nullptr) return {};
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return ::pclose(p) == 0 ? out : std::string();
}

class WaveViewCommands : public ProjectFrameTest {
 protected:
  WaveViewCommands() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    InstallDocumentSaves();
    InstallProjectFileSave();
    InstallArrangementRangeEdits();
    InstallAudioExporters();
    dir_ = Folder() + "views/";
    fs::create_directories(dir_);
  }
  void TearDown() override {
    bridge_->bridge.SetHasMainWindow(false);
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjectFrameTest::TearDown();
  }
  // A second of a stereo tone by sox, opened as the command line opens it.
  ProjektInfo* OpenTone(const std::string& name) {
    const std::string path = dir_ + name;
    EXPECT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + path + " synth 1 sine 440 vol 0.5").c_str()), 0);
    ProjektInfo* p = OpenFileByType(path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    return p;
  }
  // The questions with buttons asked so far.
  int Questions() {
    int n = 0;
    for (const auto& q : bridge_->bridge.Questions()) n += q.kind == platform::ScriptedUserBridge::Asked::kRequester;
    return n;
  }
  // The messages and questions shown so far (not the file dialogs).
  std::vector<std::string> Told() {
    std::vector<std::string> out;
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.kind != platform::ScriptedUserBridge::Asked::kFileDialog) out.push_back(q.text);
    }
    return out;
  }
  std::string Caption(const ProjektInfo* p) {
    char text[257] = {};
    ::GetWindowText(static_cast<CWnd*>(p->pi_Window)->m_hWnd, text, 256);
    return text;
  }
  // Files beside the opened ones that no save should leave behind.
  std::vector<std::string> LeftOver(const std::string& folder = {}) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ + folder)) {
      const std::string name = e.path().filename().string();
      if (name.find('~') != std::string::npos || name.find("_FX") != std::string::npos) out.push_back(name);
    }
    return out;
  }
  // No copy a clip or a view kept of its sound is left in the temporary
  // folder.
  static void ExpectNoClipCopies() {
    for (const auto& e : fs::directory_iterator(GetTempFolder()))
      EXPECT_EQ(e.path().filename().string().find("VirtClipSound"), std::string::npos) << e.path();
  }
  // The files a clip test cuts and pastes between, by sox: a second of a
  // tone that swells over it (a shift of its frames shows) and half a
  // second of a steady one.
  static void MakeSwellAndTone(const std::string& swell, const std::string& tone) {
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + swell + " synth 1 sine 440 vol 0.9 fade t 1").c_str()), 0);
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + tone + " synth 0.5 sine 1000 vol 0.3").c_str()), 0);
  }
  // Every project closed; no save left a file behind in `sub`.
  void CloseAllLeavingNothing(const std::string& sub) {
    CloseAllProjekte(0);
    ui::testing::Pump();
    EXPECT_EQ(LeftOver(sub), std::vector<std::string>{});
  }
  // What the view shows: all of it as the wave export writes it into `out`
  // (removed again), as sox decodes it.
  std::string Shown(ProjektInfo* v, const std::string& out) {
    frame_->MDIActivate(static_cast<CFrameWnd*>(v->pi_Window));
    v->pi_RangeInfo.ri_Left = v->pi_RangeInfo.ri_Right = 0;
    bridge_->bridge.QueueFileDialogAnswer({out});
    Send(kCmdExportWave);
    const std::string samples = SoxSamples(out);
    fs::remove(out);
    return samples;
  }
  // The clip pasted into the view at `at`, with nothing told.
  void PasteAt(ProjektInfo* v, int64_t at) {
    frame_->MDIActivate(static_cast<CFrameWnd*>(v->pi_Window));
    v->pi_RangeInfo.ri_Left = v->pi_RangeInfo.ri_Right = at;
    bridge_->bridge.ClearQuestions();
    Send(kCmdPaste);
    EXPECT_EQ(Told(), std::vector<std::string>{});
  }
  // File > Save of the view goes through: nothing is told, the view counts
  // no change, and sox decodes `expected` from `file`.
  void ExpectSaved(ProjektInfo* v, const std::string& file, const std::string& expected, const char* what) {
    bridge_->bridge.ClearQuestions();
    frame_->MDIActivate(static_cast<CFrameWnd*>(v->pi_Window));
    Send(ID_FILE_SAVE);
    EXPECT_EQ(Told(), std::vector<std::string>{}) << what << ": the save was refused";
    EXPECT_EQ(v->pi_ChangeCount, 0) << what;
    EXPECT_TRUE(SoxSamples(file) == expected) << what;
  }
  std::string dir_;
};

// Delete from the menu changes only the view (its caption marked); Save
// writes the cut into the file and clears the mark; Save As writes the
// next cut into a new file, which the view names from then on, and leaves
// the saved one as it was.
TEST_F(WaveViewCommands, SaveAndSaveAsWriteTheViewsEditsAndNothingElseDoes) {
  ProjektInfo* view = OpenTone("take.wav");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  ASSERT_NE(view->pi_Window, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  const std::string take = dir_ + "take.wav", copy = dir_ + "copy.wav";
  const std::string before = Bytes(take);

  view->pi_RangeInfo.ri_Left = 10000;
  view->pi_RangeInfo.ri_Right = 20000;
  Send(kCmdDelete);
  EXPECT_EQ(view->pi_Length, 34100);
  EXPECT_TRUE(Bytes(take) == before) << "the delete reached the file";
  EXPECT_NE(Caption(view).find(" *"), std::string::npos) << Caption(view);

  Send(ID_FILE_SAVE);
  EXPECT_EQ(SoxFrames(take), 34100);
  EXPECT_EQ(view->pi_ChangeCount, 0);
  EXPECT_EQ(Caption(view).find(" *"), std::string::npos) << Caption(view);
  EXPECT_EQ(LeftOver(), std::vector<std::string>{});
  const std::string saved = Bytes(take);

  view->pi_RangeInfo.ri_Left = 0;
  view->pi_RangeInfo.ri_Right = 4100;
  Send(kCmdDelete);
  bridge_->bridge.QueueFileDialogAnswer({copy});
  Send(ID_FILE_SAVE_AS);
  EXPECT_EQ(SoxFrames(copy), 30000);
  EXPECT_TRUE(Bytes(take) == saved) << "Save As wrote into the file it came from";
  EXPECT_EQ(GetProjektFileName(view), copy);
  EXPECT_EQ(Caption(view).rfind("copy.wav  Stereo 16 Bit", 0), 0u) << Caption(view);
  EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

// The export of the project on screen (K): the file holds the view as it
// plays, the cut included, and the opened file stays as it was.
TEST_F(WaveViewCommands, TheWaveExportWritesTheProjectOnScreen) {
  ProjektInfo* view = OpenTone("tone.wav");
  ASSERT_NE(view, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  const std::string before = Bytes(dir_ + "tone.wav");
  view->pi_RangeInfo.ri_Left = 0;
  view->pi_RangeInfo.ri_Right = 14100;
  Send(kCmdDelete);
  view->pi_RangeInfo.ri_Left = view->pi_RangeInfo.ri_Right = 0;
  bridge_->bridge.QueueFileDialogAnswer({dir_ + "out.wav"});
  Send(kCmdExportWave);
  EXPECT_EQ(SoxFrames(dir_ + "out.wav"), 30000);
  EXPECT_TRUE(Bytes(dir_ + "tone.wav") == before);
}

// File > New closes what is open, asking about a changed view: Cancel
// keeps everything as it was; "Do not save" drops the edit (the file as
// it was) and an empty arrangement takes the place in a window of its own.
TEST_F(WaveViewCommands, FileNewPutsAnEmptyArrangementInPlaceAfterAsking) {
  ProjektInfo* view = OpenTone("new.wav");
  ASSERT_NE(view, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  const std::string before = Bytes(dir_ + "new.wav");
  view->pi_RangeInfo.ri_Left = 100;
  view->pi_RangeInfo.ri_Right = 200;
  Send(kCmdDelete);
  ASSERT_NE(view->pi_ChangeCount, 0);
  struct Case {
    const char* what;
    int answer;  // 0 save, 1 cancel, 2 do not save
    bool replaced;
  };
  for (const Case& c : {Case{"cancel", 1, false}, Case{"do not save", 2, true}}) {
    SCOPED_TRACE(c.what);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(c.answer);
    Send(ID_FILE_NEW);
    EXPECT_EQ(Questions(), 1);
    // (The new arrangement may take the place the view's record had: the
    // kind of what is open tells them apart.)
    ProjektInfo* shown = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
    if (c.replaced) {
      EXPECT_EQ(shown->pi_Flags & kPiWaveView, 0u);
      EXPECT_NE(shown->pi_Window, nullptr);
      EXPECT_EQ(SysBase->sb_ProjektCount, 0) << "the file's wave project went with its view";
    } else {
      EXPECT_EQ(shown, view);
      EXPECT_NE(view->pi_Flags & kPiWaveView, 0u);
      EXPECT_NE(view->pi_ChangeCount, 0) << "the edit is still there";
    }
    EXPECT_TRUE(Bytes(dir_ + "new.wav") == before);
  }
}

// Every edit a user gives a view from the menus and keys, and its Undo and
// Redo, is in the lane when the command returns, whether or not the edit
// painted it itself. A tone that swells over its second: a paste, a cut or
// a silence moves or breaks the swell where a steady tone would look the
// same.
TEST_F(WaveViewCommands, EveryEditUndoAndRedoShowsInTheLaneAtOnce) {
  const std::string path = dir_ + "swell.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + path + " synth 1 sine 440 vol 0.9 fade t 1").c_str()), 0);
  ProjektInfo* view = OpenFileByType(path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
  ui::testing::Pump();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Window, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  CVel4View* shown = GetProjectView(view);
  ASSERT_NE(shown, nullptr);
  auto lane = [&] {
    const RECT r = shown->Layout().panes[0];
    return ui::testing::Snapshot(shown->m_hWnd).copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  };
  view->pi_RangeInfo.ri_Left = 30000;
  view->pi_RangeInfo.ri_Right = 40000;
  Send(57634);  // Copy: the clip the pastes insert
  struct Case {
    const char* name;
    uint32_t id;
    int64_t left, right;  // the range marked before
  } cases[] = {
      {"paste (Shift+Insert)", 57637, 5000, 5000},
      {"cut", 57635, 10000, 20000},
      {"delete", kCmdDelete, 2000, 8000},
      {"silence", 32867, 25000, 35000},
      {"insert silence", 32807, 15000, 25000},
      {"undo", 32968, 0, 0},
      {"undo again", 32968, 0, 0},
      {"redo", 32969, 0, 0},
  };
  for (const Case& c : cases) {
    view->pi_RangeInfo.ri_Left = c.left;
    view->pi_RangeInfo.ri_Right = c.right;
    const QImage before = lane();
    const int32_t changes = view->pi_ChangeCount, steps = view->pi_UndoPosition;
    Send(c.id);
    ASSERT_TRUE(view->pi_ChangeCount != changes || view->pi_UndoPosition != steps) << c.name << " changed nothing";
    EXPECT_NE(lane(), before) << "after " << c.name << " the lane shows what was there before";
  }
}

// A file opens showing all of it, and goes on showing all of it when an
// edit or its Undo or Redo changes its length: a deletion shows the
// shorter file whole, its Undo the file as it was.
TEST_F(WaveViewCommands, TheWholeFileShowsAtOpenAndAfterAnEditAndItsUndo) {
  for (const double seconds : {1.0, 5.0}) {
    const std::string path = dir_ + "whole-" + std::to_string(static_cast<int>(seconds)) + ".wav";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + path + " synth " + std::to_string(seconds) +
                           " sine 440 vol 0.5").c_str()), 0);
    ProjektInfo* view = OpenFileByType(path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ASSERT_NE(view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    const int64_t frames = static_cast<int64_t>(seconds * 44100);
    auto shows = [&](int64_t length, const char* when) {
      const ViewMapping& m = ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Views[0];
      EXPECT_EQ(view->pi_Length, length) << seconds << " s " << when;
      EXPECT_EQ(m.vm_First, 0) << seconds << " s " << when;
      EXPECT_EQ(m.vm_Last, length) << seconds << " s " << when;
      EXPECT_GT(m.vm_Width, 100) << seconds << " s " << when;
    };
    shows(frames, "at open");
    view->pi_RangeInfo.ri_Left = 1000;
    view->pi_RangeInfo.ri_Right = 11000;
    Send(kCmdDelete);
    shows(frames - 10000, "after the delete");
    Send(32968);
    shows(frames, "after its undo");
    Send(32969);
    shows(frames - 10000, "after its redo");
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  GetTransportSettings().flags3 &= ~0x40000000u;
}

// Saves one after another, each after a cut: every one writes the view's
// sound into the file the view names, with nothing refused on the way (the
// overviews and the header beside it among them), whatever the save before
// it was. After Save As the view stands on the new file, whose project the
// save opened afresh; the next Save replaces that file in its turn.
TEST_F(WaveViewCommands, EverySaveWritesTheFileTheViewNamesWhateverSavedBefore) {
  const struct {
    const char* name;
    std::vector<const char*> steps;  // the name Save As is given, null for Save
  } cases[] = {
      {"Save As, then Save", {"copy.wav", nullptr}},
      {"Save, then Save", {nullptr, nullptr}},
      {"Save, Save As, Save, Save", {nullptr, "copy.wav", nullptr, nullptr}},
      {"Save As, then Save As onto another name, then Save", {"copy.wav", "other.wav", nullptr}},
  };
  int folder = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = "seq" + std::to_string(folder++) + "/";
    fs::create_directories(dir_ + sub);
    ProjektInfo* view = OpenTone(sub + "take.wav");
    ASSERT_NE(view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    std::string target = dir_ + sub + "take.wav";
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "save " << i + 1);
      view->pi_RangeInfo.ri_Left = 1000;
      view->pi_RangeInfo.ri_Right = 3000 + 1000 * static_cast<int64_t>(i);
      Send(kCmdDelete);
      const int64_t length = view->pi_Length;
      bridge_->bridge.ClearQuestions();
      const std::string away = target, awayBytes = Bytes(away);
      if (c.steps[i] != nullptr) {
        target = dir_ + sub + c.steps[i];
        bridge_->bridge.QueueFileDialogAnswer({target});
        Send(ID_FILE_SAVE_AS);
      } else {
        Send(ID_FILE_SAVE);
      }
      EXPECT_EQ(Told(), std::vector<std::string>{});
      EXPECT_EQ(view->pi_ChangeCount, 0);
      EXPECT_EQ(GetProjektFileName(view), target);
      EXPECT_EQ(SoxFrames(target), length);
      EXPECT_EQ(static_cast<int64_t>(SoxSamples(target).size()), length * 4);
      if (away != target) {
        EXPECT_TRUE(Bytes(away) == awayBytes) << "Save As wrote into the file it came from";
      }
      EXPECT_EQ(LeftOver(sub), std::vector<std::string>{});
      // The header and the overview beside the file are written, the
      // overview with an entry per channel for every 128 frames begun.
      const std::string stem = target.substr(0, target.size() - 4);
      EXPECT_TRUE(fs::exists(stem + ".HDP"));
      EXPECT_EQ(fs::exists(stem + ".H0") ? static_cast<int64_t>(fs::file_size(stem + ".H0")) : -1,
                (length + 127) / 128 * 2 * 2);
    }
    // The file opens again with the sound the last save wrote, and the
    // overview beside it is the one an open without it builds of that sound.
    const int64_t length = view->pi_Length;
    const std::string sound = SoxSamples(target);
    CloseAllProjekte(0);
    ui::testing::Pump();
    const std::string overview = target.substr(0, target.size() - 4) + ".H0";
    const std::string kept = Bytes(overview);
    EXPECT_FALSE(kept.empty());
    bridge_->bridge.ClearQuestions();
    for (const bool built : {false, true}) {
      SCOPED_TRACE(built ? "the overview built anew" : "the overview the saves left");
      if (built) fs::remove(overview);
      ProjektInfo* again = OpenFileByType(target, 1, 0, nullptr, nullptr, kOpenForCommandLine);
      ui::testing::Pump();
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(again->pi_Length, length);
      CloseAllProjekte(0);
      ui::testing::Pump();
      EXPECT_EQ(Told(), std::vector<std::string>{});
      EXPECT_TRUE(SoxSamples(target) == sound);
    }
    EXPECT_TRUE(Bytes(overview) == kept) << "the overview beside the saved file is not that of its sound";
  }
}

// Save As onto a file that is there, the disk full (or refusing the first
// write of the render), or the file read-only: the save fails and says so,
// and the file the user meant to replace stays byte for byte (and
// read-only), with nothing of the save beside it;
// the view keeps its edit and its name. Once the disk takes writes again
// the same Save As writes the view's sound there.
TEST_F(WaveViewCommands, ASaveAsOntoAFileThatFailsLeavesThatFileAsItWas) {
  ProjektInfo* view = OpenTone("take.wav");
  ASSERT_NE(view, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  const std::string take = dir_ + "take.wav", other = dir_ + "other.wav";
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 " + other + " synth 2 sine 440 vol 0.3").c_str()), 0);
  const std::string before = Bytes(other);
  view->pi_RangeInfo.ri_Left = 1000;
  view->pi_RangeInfo.ri_Right = 3000;
  Send(kCmdDelete);
  const int64_t length = view->pi_Length;
  enum Refusal { kFolderFull, kFirstWriteRefused, kFileReadOnly };
  const struct {
    const char* name;
    Refusal refusal;
  } cases[] = {{"the folder full", kFolderFull},
               {"the render's first write refused", kFirstWriteRefused},
               {"the file read-only", kFileReadOnly}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({other});
    bridge_->bridge.QueueRequesterAnswer(0);  // Overwrite
    {
      std::unique_ptr<platform::ScopedFullFolder> full;
      std::unique_ptr<platform::ScopedWriteFault> refused;
      if (c.refusal == kFolderFull) full = std::make_unique<platform::ScopedFullFolder>(dir_);
      if (c.refusal == kFirstWriteRefused) refused = std::make_unique<platform::ScopedWriteFault>(0);
      if (c.refusal == kFileReadOnly) fs::permissions(other, fs::perms::owner_write, fs::perm_options::remove);
      Send(ID_FILE_SAVE_AS);
    }
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(c.refusal == kFileReadOnly, (fs::status(other).permissions() & fs::perms::owner_write) == fs::perms::none);
    fs::permissions(other, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(Bytes(other) == before) << "the failed Save As changed the file it was to replace";
    bool told = false;
    for (const std::string& m : Told()) told = told || m.find("cannot be written") != std::string::npos;
    EXPECT_TRUE(told) << "the failed Save As said nothing";
    EXPECT_EQ(GetProjektFileName(view), take);
    EXPECT_EQ(view->pi_Length, length);
    EXPECT_NE(view->pi_ChangeCount, 0);
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir_ + "other.H0"));
  }
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueFileDialogAnswer({other});
  bridge_->bridge.QueueRequesterAnswer(0);
  Send(ID_FILE_SAVE_AS);
  EXPECT_EQ(GetProjektFileName(view), other);
  EXPECT_EQ(SoxFrames(other), length);
  EXPECT_EQ(static_cast<int64_t>(SoxSamples(other).size()), length * 4);
  EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

// The menu's "Resampling / Timestretching..." with the standard stretch
// and the given time factor, OK.
void StretchFromTheMenu(const std::function<void(uint32_t)>& send, const char* factor) {
  constexpr int kAlgorithmList = 4073, kFactor = 163, kStandardStretch = 1;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        HWND list = GetDlgItem(d, kAlgorithmList);
        const int n = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          const int data = static_cast<int>(SendMessage(list, CB_GETITEMDATA, i, 0)) & ~static_cast<int>(kPZCB_ItemEnabled);
          if (data != kStandardStretch) continue;
          SendMessage(list, CB_SETCURSEL, i, 0);
          SendMessage(d, PZCBN_SELECTED, i, 0);
        }
        SetDlgItemText(d, kFactor, factor);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(kFactor, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(d, kFactor)));
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      },
      8000);
  send(32918);
}

// An edit of each kind, its Undo and Redo, Save, then Ctrl+Z. Before the
// save Undo gives back the file's samples and Redo the edited ones; Save
// writes the edited samples into the file; a save starts the view's
// history again on what the file now holds (the sources the older steps
// played are gone with it), so Undo after it is refused with a message
// and the view, its export and the file all keep the saved sound: nothing
// shows samples of the old file at the new file's positions or length.
TEST_F(WaveViewCommands, AnEditsUndoAndRedoAndASaveKeepViewAndFileInStep) {
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  InstallStretchDialog();
  constexpr uint32_t kInsertSilence = 32807, kInvert = 32870, kUndo = 32968, kRedo = 32969;
  constexpr int64_t kFrames = 44100;
  // 16-bit stereo frames as sox decodes them.
  using Frames = std::vector<int32_t>;
  const auto frames = [](const std::string& bytes) {
    Frames out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  };
  const auto negated = [](const std::string& bytes) {
    std::string out = bytes;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
      int16_t v;
      std::memcpy(&v, out.data() + i, 2);
      v = static_cast<int16_t>(-v);
      std::memcpy(out.data() + i, &v, 2);
    }
    return out;
  };
  const struct Case {
    const char* name;
    std::function<void(ProjektInfo*)> edit;
    // The samples the edit makes of the file's, empty when only the length is known.
    std::function<std::string(const std::string&)> expected;
    int64_t length;
  } cases[] = {
      {"time stretch by 1.25 over the whole file",
       [&](ProjektInfo* v) {
         v->pi_RangeInfo.ri_Left = v->pi_RangeInfo.ri_Right = 0;
         StretchFromTheMenu([this](uint32_t id) { Send(id); }, "1.25");
       },
       nullptr, 55125},
      {"phase inverted over the whole file",
       [&](ProjektInfo* v) {
         v->pi_RangeInfo.ri_Left = 0;
         v->pi_RangeInfo.ri_Right = kFrames;
         Send(kInvert);
       },
       negated, kFrames},
      {"delete of 10000 frames",
       [&](ProjektInfo* v) {
         v->pi_RangeInfo.ri_Left = 10000;
         v->pi_RangeInfo.ri_Right = 20000;
         Send(kCmdDelete);
       },
       [](const std::string& b) { return b.substr(0, 10000 * 4) + b.substr(20000 * 4); }, kFrames - 10000},
      {"silence of 10000 frames inserted at 15000",
       [&](ProjektInfo* v) {
         v->pi_RangeInfo.ri_Left = 15000;
         v->pi_RangeInfo.ri_Right = 25000;
         Send(kInsertSilence);
       },
       [](const std::string& b) { return b.substr(0, 15000 * 4) + std::string(10000 * 4, '\0') + b.substr(15000 * 4); },
       kFrames + 10000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "step" + std::to_string(n++);
    ProjektInfo* view = OpenTone(name + ".wav");
    ASSERT_NE(view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    const std::string path = dir_ + name + ".wav";
    const std::string original = SoxSamples(path);
    ASSERT_EQ(static_cast<int64_t>(original.size()), kFrames * 4);
    int exports = 0;
    const auto shown = [&] {
      const std::string out = dir_ + name + "-shown" + std::to_string(exports++) + ".wav";
      view->pi_RangeInfo.ri_Left = view->pi_RangeInfo.ri_Right = 0;
      bridge_->bridge.QueueFileDialogAnswer({out});
      Send(kCmdExportWave);
      const std::string samples = SoxSamples(out);
      fs::remove(out);
      return samples;
    };

    c.edit(view);
    ASSERT_NE(view->pi_ChangeCount, 0) << "the edit changed nothing";
    EXPECT_EQ(view->pi_Length, c.length);
    const std::string edited = shown();
    ASSERT_EQ(static_cast<int64_t>(edited.size()), c.length * 4);
    if (c.expected) {
      EXPECT_TRUE(frames(edited) == frames(c.expected(original))) << "the edit's samples";
    } else {
      EXPECT_NE(edited.substr(0, original.size()), original);
    }
    EXPECT_TRUE(SoxSamples(path) == original) << "the edit reached the file before Save";

    Send(kUndo);
    EXPECT_EQ(view->pi_Length, kFrames);
    EXPECT_TRUE(frames(shown()) == frames(original)) << "after Undo";
    Send(kRedo);
    EXPECT_EQ(view->pi_Length, c.length);
    EXPECT_TRUE(frames(shown()) == frames(edited)) << "after Redo";

    ExpectSaved(view, path, edited, "the saved file");

    bridge_->bridge.ClearQuestions();
    Send(kUndo);
    EXPECT_EQ(Told(), std::vector<std::string>{"Undo is not possible anymore!"});
    EXPECT_EQ(view->pi_ChangeCount, 0);
    EXPECT_EQ(view->pi_Length, c.length);
    EXPECT_TRUE(frames(shown()) == frames(edited)) << "after Undo of the saved view";
    EXPECT_TRUE(frames(SoxSamples(path)) == frames(edited)) << "the file after Undo of the saved view";
    // The view goes on editing the saved sound, with an Undo of its own.
    view->pi_RangeInfo.ri_Left = 0;
    view->pi_RangeInfo.ri_Right = 1000;
    Send(kCmdDelete);
    EXPECT_EQ(view->pi_Length, c.length - 1000);
    Send(kUndo);
    EXPECT_TRUE(frames(shown()) == frames(edited)) << "after Undo of an edit after the save";
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// Copy or Cut puts a range of the file into the clip, which plays it from
// the file. Save (and Save As) after an edit that moves the sound goes
// through, and a paste afterwards, into the saved file and into another
// one, pastes the samples that were copied: those sox decodes of the file
// before, not those the saved file holds at the same places now.
TEST_F(WaveViewCommands, ASaveAfterCopyOrCutKeepsTheClipsSound) {
  constexpr uint32_t kCopy = 57634, kCut = 57635;
  constexpr int64_t kLeft = 10000, kRight = 20000, kPasteAt = 3000;
  using Frames = std::vector<int32_t>;
  const auto frames = [](const std::string& bytes) {
    Frames out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  };
  const struct Case {
    const char* name;
    uint32_t take;       // Copy or Cut
    bool deleteBefore;   // a deletion before the range moves the sound the clip plays
    const char* saveAs;  // null: Save
  } cases[] = {
      {"Copy, a deletion before the range, Save", kCopy, true, nullptr},
      {"Cut, Save", kCut, false, nullptr},
      {"Cut, a deletion before the range, Save", kCut, true, nullptr},
      {"Copy, a deletion before the range, Save As", kCopy, true, "saved-as.wav"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = "clip" + std::to_string(n++) + "/";
    fs::create_directories(dir_ + sub);
    const std::string path = dir_ + sub + "take.wav", other = dir_ + sub + "other.wav";
    // A swell, so that every frame differs from the frames a shift puts in its place.
    ASSERT_NO_FATAL_FAILURE(MakeSwellAndTone(path, other));
    const std::string original = SoxSamples(path), otherSound = SoxSamples(other);
    ASSERT_EQ(original.size(), 44100u * 4);
    const std::string copied = original.substr(kLeft * 4, (kRight - kLeft) * 4);

    ProjektInfo* view = OpenFileByType(path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ASSERT_NE(view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    int exports = 0;
    const auto shown = [&](ProjektInfo* v) {
      return Shown(v, dir_ + sub + "shown" + std::to_string(exports++) + ".wav");
    };

    view->pi_RangeInfo.ri_Left = kLeft;
    view->pi_RangeInfo.ri_Right = kRight;
    Send(c.take);
    if (c.deleteBefore) {
      view->pi_RangeInfo.ri_Left = 0;
      view->pi_RangeInfo.ri_Right = 5000;
      Send(kCmdDelete);
    }
    ASSERT_NE(view->pi_ChangeCount, 0);
    const std::string edited = shown(view);

    bridge_->bridge.ClearQuestions();
    const std::string target = c.saveAs != nullptr ? dir_ + sub + c.saveAs : path;
    if (c.saveAs != nullptr) {
      bridge_->bridge.QueueFileDialogAnswer({target});
      Send(ID_FILE_SAVE_AS);
    } else {
      Send(ID_FILE_SAVE);
    }
    EXPECT_EQ(Told(), std::vector<std::string>{}) << "the save was refused";
    EXPECT_EQ(view->pi_ChangeCount, 0);
    EXPECT_TRUE(frames(SoxSamples(target)) == frames(edited)) << "the saved file";
    if (c.saveAs != nullptr) {
      EXPECT_TRUE(SoxSamples(path) == original) << "Save As wrote into the file it came from";
    }

    // Into the saved file.
    PasteAt(view, kPasteAt);
    const std::string pasted = shown(view);
    const std::string expected = edited.substr(0, kPasteAt * 4) + copied + edited.substr(kPasteAt * 4);
    EXPECT_TRUE(frames(pasted) == frames(expected)) << "the paste into the saved file";

    // Into another file.
    ProjektInfo* second = OpenFileByType(other, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ASSERT_NE(second, nullptr);
    PasteAt(second, kPasteAt);
    const std::string into = otherSound.substr(0, kPasteAt * 4) + copied + otherSound.substr(kPasteAt * 4);
    EXPECT_TRUE(frames(shown(second)) == frames(into)) << "the paste into another file";

    // Both save with the pasted sound; the saved file is saved again.
    ExpectSaved(view, target, expected, "the file saved after the paste");
    ExpectSaved(second, other, into, "the other file saved after the paste");
    CloseAllLeavingNothing(sub);
  }
  // The copies the clip kept went with it.
  ExpectNoClipCopies();
}

// Copy in one file, paste into another, edit the first and save it: the
// save goes through, and the other file's view keeps playing the pasted
// samples (those sox decodes of the first file before), in its undo history
// too; its own save writes them.
TEST_F(WaveViewCommands, ASaveOfAFileAnotherOnePastedFromKeepsThePastedSound) {
  constexpr uint32_t kCopy = 57634, kUndo = 32968, kRedo = 32969;
  constexpr int64_t kLeft = 10000, kRight = 20000, kPasteAt = 3000;
  const struct Case {
    const char* name;
    bool undoneBeforeSave;  // the paste undone before the save, redone after it
  } cases[] = {
      {"the paste kept", false},
      {"the paste undone, redone after the save", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = "pasted" + std::to_string(n++) + "/";
    fs::create_directories(dir_ + sub);
    const std::string a = dir_ + sub + "a.wav", b = dir_ + sub + "b.wav";
    ASSERT_NO_FATAL_FAILURE(MakeSwellAndTone(a, b));
    const std::string original = SoxSamples(a), bSound = SoxSamples(b);
    const std::string copied = original.substr(kLeft * 4, (kRight - kLeft) * 4);
    const std::string pasted = bSound.substr(0, kPasteAt * 4) + copied + bSound.substr(kPasteAt * 4);
    int exports = 0;
    const auto shown = [&](ProjektInfo* v) {
      return Shown(v, dir_ + sub + "shown" + std::to_string(exports++) + ".wav");
    };

    ProjektInfo* viewA = OpenFileByType(a, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ProjektInfo* viewB = OpenFileByType(b, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ASSERT_NE(viewA, nullptr);
    ASSERT_NE(viewB, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(viewA->pi_Window));
    viewA->pi_RangeInfo.ri_Left = kLeft;
    viewA->pi_RangeInfo.ri_Right = kRight;
    Send(kCopy);
    frame_->MDIActivate(static_cast<CFrameWnd*>(viewB->pi_Window));
    viewB->pi_RangeInfo.ri_Left = viewB->pi_RangeInfo.ri_Right = kPasteAt;
    Send(kCmdPaste);
    ASSERT_TRUE(shown(viewB) == pasted) << "the paste";
    if (c.undoneBeforeSave) {
      frame_->MDIActivate(static_cast<CFrameWnd*>(viewB->pi_Window));
      Send(kUndo);
      ASSERT_TRUE(shown(viewB) == bSound) << "the undo of the paste";
    }

    // An edit of the first file that moves its sound, and its save.
    frame_->MDIActivate(static_cast<CFrameWnd*>(viewA->pi_Window));
    viewA->pi_RangeInfo.ri_Left = 0;
    viewA->pi_RangeInfo.ri_Right = 5000;
    Send(kCmdDelete);
    const std::string edited = shown(viewA);
    ASSERT_EQ(edited.size(), original.size() - 5000 * 4);
    ExpectSaved(viewA, a, edited, "the saved file");

    if (c.undoneBeforeSave) {
      frame_->MDIActivate(static_cast<CFrameWnd*>(viewB->pi_Window));
      Send(kRedo);
    }
    EXPECT_TRUE(shown(viewB) == pasted) << "the other file's view after the save";
    EXPECT_NE(viewB->pi_ChangeCount, 0) << "the paste is not saved yet";
    ExpectSaved(viewB, b, pasted, "the other file saved");
    CloseAllLeavingNothing(sub);
  }
  // The copies the views kept went with them.
  ExpectNoClipCopies();
}


// The caption tells the length and size of what the window shows: after a
// time stretch, its Undo and its Redo, in a file's view and in the wave
// window of a file edited in place (audio files opening as wave projects),
// where the stretch changes the length but counts no change of a view.
TEST_F(WaveViewCommands, TheCaptionTellsTheLengthAfterATimeStretchItsUndoAndRedo) {
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  InstallStretchDialog();
  constexpr uint32_t kUndo = 32968, kRedo = 32969;
  constexpr const char* kBefore = "Stereo 16 Bit 44100 Hz L: 00:00:01.000 M: 176.400";
  constexpr const char* kStretched = "Stereo 16 Bit 44100 Hz L: 00:00:01.250 M: 220.500";
  const uint32_t savedFlags3 = GetTransportSettings().flags3;
  const struct Case {
    const char* name;
    bool waveWindow;
  } cases[] = {{"a file's view", false}, {"a wave window", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetTransportSettings().flags3 = c.waveWindow ? savedFlags3 | periphery::kFlags3WaveProjectMode
                                                 : savedFlags3 & ~periphery::kFlags3WaveProjectMode;
    ProjektInfo* p = OpenTone("caption" + std::to_string(n++) + ".wav");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pi_Kind, c.waveWindow ? kProjektWave : kProjektVirtual);
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    EXPECT_NE(Caption(p).find(kBefore), std::string::npos) << Caption(p);
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 0;
    StretchFromTheMenu([this](uint32_t id) { Send(id); }, "1.25");
    ASSERT_EQ(p->pi_Length, 55125);
    EXPECT_NE(Caption(p).find(kStretched), std::string::npos) << "after the stretch: " << Caption(p);
    Send(kUndo);
    ASSERT_EQ(p->pi_Length, 44100);
    EXPECT_NE(Caption(p).find(kBefore), std::string::npos) << "after Undo: " << Caption(p);
    Send(kRedo);
    ASSERT_EQ(p->pi_Length, 55125);
    EXPECT_NE(Caption(p).find(kStretched), std::string::npos) << "after Redo: " << Caption(p);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  GetTransportSettings().flags3 = savedFlags3;
}

// A save after a Copy (and a deletion before the copied range) that does
// not go the plain way: the question to save a changed view before it goes
// (here File > New) answered Save saves it as Save does, and the clip still
// pastes the copied samples into the next file once the view is closed;
// when the clip's copy cannot be made (the temporary folder is full), the
// save is refused with a message saying why, the file stays as it was, the
// view keeps its edit, and the clip still pastes what was copied, which the
// next save (with room again) writes.
TEST_F(WaveViewCommands, ASaveAfterCopyThatAsksOrIsRefusedKeepsTheCopiedSound) {
  constexpr uint32_t kCopy = 57634;
  constexpr int64_t kLeft = 10000, kRight = 20000, kPasteAt = 3000;
  struct Run {
    std::string path, other, before, original, otherSound, copied, edited;
    ProjektInfo* view = nullptr;
  };
  const struct Case {
    const char* name;
    std::function<void(Run&)> save;
    std::function<void(Run&)> after;  // what the save left, and the paste after it
  } cases[] = {
      {"the question at File > New answered Save",
       [&](Run&) {
         bridge_->bridge.QueueRequesterAnswer(0);  // Save project
         Send(ID_FILE_NEW);
       },
       [&](Run& r) {
         const std::vector<std::string> told = Told();
         ASSERT_EQ(told.size(), 1u) << (told.size() > 1 ? told[1] : std::string());
         EXPECT_NE(told[0].find("was changed and not saved"), std::string::npos) << told[0];
         EXPECT_TRUE(SoxSamples(r.path) == r.edited) << "the file saved at the question";
         for (const ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
           EXPECT_EQ(a->pi_Flags & kPiWaveView, 0u) << "the view is still open";
         }
         ProjektInfo* next = OpenFileByType(r.other, 1, 0, nullptr, nullptr, kOpenForCommandLine);
         ui::testing::Pump();
         ASSERT_NE(next, nullptr);
         PasteAt(next, kPasteAt);
         const std::string into = r.otherSound.substr(0, kPasteAt * 4) + r.copied + r.otherSound.substr(kPasteAt * 4);
         EXPECT_TRUE(Shown(next, dir_ + "pasted.wav") == into) << "the paste after the question";
       }},
      {"a full temporary folder, then Save with room again",
       [&](Run&) {
         platform::ScopedFullFolder full(GetTempFolder());
         Send(ID_FILE_SAVE);
       },
       [&](Run& r) {
         const std::vector<std::string> told = Told();
         ASSERT_FALSE(told.empty()) << "the refusal was not told";
         EXPECT_NE(told.back().find("could not be copied"), std::string::npos) << told.back();
         EXPECT_TRUE(Bytes(r.path) == r.before) << "the file changed";
         EXPECT_NE(r.view->pi_ChangeCount, 0) << "the view no longer counts its edit";
         ExpectNoClipCopies();
         // The paste pastes the copied sound, and the save goes through and writes it.
         PasteAt(r.view, kPasteAt);
         const std::string edited = r.original.substr(5000 * 4);
         const std::string expected = edited.substr(0, kPasteAt * 4) + r.copied + edited.substr(kPasteAt * 4);
         ExpectSaved(r.view, r.path, expected, "the paste after the refusal, saved");
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run r;
    const std::string sub = "asked" + std::to_string(n++) + "/";
    fs::create_directories(dir_ + sub);
    r.path = dir_ + sub + "take.wav";
    r.other = dir_ + sub + "next.wav";
    ASSERT_NO_FATAL_FAILURE(MakeSwellAndTone(r.path, r.other));
    r.before = Bytes(r.path);
    r.original = SoxSamples(r.path);
    r.otherSound = SoxSamples(r.other);
    r.copied = r.original.substr(kLeft * 4, (kRight - kLeft) * 4);

    r.view = OpenFileByType(r.path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ASSERT_NE(r.view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(r.view->pi_Window));
    r.view->pi_RangeInfo.ri_Left = kLeft;
    r.view->pi_RangeInfo.ri_Right = kRight;
    Send(kCopy);
    r.view->pi_RangeInfo.ri_Left = 0;
    r.view->pi_RangeInfo.ri_Right = 5000;
    Send(kCmdDelete);
    ASSERT_NE(r.view->pi_ChangeCount, 0);
    r.edited = Shown(r.view, dir_ + sub + "edited.wav");
    ASSERT_EQ(r.edited.size(), r.original.size() - 5000 * 4);

    frame_->MDIActivate(static_cast<CFrameWnd*>(r.view->pi_Window));
    bridge_->bridge.ClearQuestions();
    c.save(r);
    c.after(r);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// "Find Beat Markers" in the stretch dialog of a view that plays its file
// in two pieces (a part deleted in the view): each beat found in the file
// shows in the view where the view plays it, and the beats of the deleted
// part show nowhere; none lands at its file position in the other piece.
// A range marked in the view has the file's part under it analysed, not
// the file's part at the view's numbers. A marker of the user's in the
// file shows once, where it was.
TEST_F(WaveViewCommands, FoundBeatsShowWhereTheViewPlaysThem) {
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  InstallStretchDialog();
  const std::string click = dir_ + "click.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + click + " synth 0.005 sine 3000 vol 0.8 pad 0.25 0.245")
                            .c_str()),
            0);
  std::string list;
  for (int i = 0; i < 20; ++i) list += " " + click;
  // Clicks every 22050 frames from 11025 on; 50000 frames cut out at 240000.
  constexpr int64_t kCut = 240000, kGone = 50000;
  struct Case {
    const char* name;
    int64_t left, right;  // the view's range (none when equal)
  };
  const Case cases[] = {
      {"no range", 0, 0},
      {"a range after the cut", 260000, 360000},
      {"a range before the cut", 50000, 150000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own for each case, so that each starts from the file
    // as sox wrote it.
    const std::string path = dir_ + "clicks-" + std::to_string(&c - cases) + ".wav";
    ASSERT_EQ(std::system(("sox" + list + " " + path).c_str()), 0);
    // A cue point of the user's, "Intro" at 100000, which no search touches.
    ASSERT_EQ(std::system(("python3 -c 'import struct,sys\n"
                           "f=open(sys.argv[1],\"r+b\");d=f.read()\n"
                           "cue=b\"cue \"+struct.pack(\"<II\",28,1)+struct.pack(\"<II4sIII\",1,100000,b\"data\",0,0,100000)\n"
                           "lab=b\"labl\"+struct.pack(\"<II\",10,1)+b\"Intro\\0\"\n"
                           "lst=b\"LIST\"+struct.pack(\"<I\",4+len(lab))+b\"adtl\"+lab\n"
                           "d=d+cue+lst;d=d[:4]+struct.pack(\"<I\",len(d)-8)+d[8:]\n"
                           "f.seek(0);f.write(d)' " +
                           path)
                              .c_str()),
              0);
    ProjektInfo* view = OpenFileByType(path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
    ui::testing::Pump();
    ASSERT_NE(view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    view->pi_RangeInfo.ri_Left = kCut;
    view->pi_RangeInfo.ri_Right = kCut + kGone;
    Send(kCmdDelete);
    ASSERT_EQ(view->pi_Length, 441000 - kGone);
    view->pi_RangeInfo.ri_Left = c.left;
    view->pi_RangeInfo.ri_Right = c.right;
    ui::testing::ModalGuard guard(
        [&](HWND d) {
          HWND algorithms = GetDlgItem(d, CDSPB_TSPSRES::kAlgorithmList);
          const int n = static_cast<int>(SendMessage(algorithms, CB_GETCOUNT, 0, 0));
          for (int i = 0; i < n; ++i) {
            const int data = static_cast<int>(SendMessage(algorithms, CB_GETITEMDATA, i, 0)) &
                             ~static_cast<int>(kPZCB_ItemEnabled);
            if (data != 5) continue;  // beat-marker stretching
            SendMessage(algorithms, CB_SETCURSEL, i, 0);
            SendMessage(d, PZCBN_SELECTED, i, 0);
          }
          CheckDlgButton(d, CDSPB_TSPSRES::kFindBeats, BST_CHECKED);
          SendMessage(d, WM_COMMAND, MAKEWPARAM(CDSPB_TSPSRES::kFindBeats, BN_CLICKED), 0);
          SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        },
        8000);
    Send(32918);
    const int64_t left = c.left == c.right ? 0 : c.left, right = c.left == c.right ? view->pi_Length : c.right;
    std::vector<int64_t> beats;
    (void)SaveBeatMarkerPositions(view, &beats, 1, INT64_MAX);
    std::vector<int64_t> expected;
    for (int64_t at = 11025; at < 441000; at += 22050) {
      const int64_t inView = at < kCut ? at : at >= kCut + kGone ? at - kGone : -1;
      if (inView >= left && inView <= right) expected.push_back(inView);
    }
    ASSERT_FALSE(beats.empty()) << "no beat found";
    for (int64_t b : beats) {
      const bool onAClick =
          std::any_of(expected.begin(), expected.end(), [b](int64_t e) { return std::llabs(b - e) <= 220; });
      const bool atAnEnd = std::llabs(b - left) <= 1 || std::llabs(b - right) <= 1;
      EXPECT_TRUE(onAClick || atAnEnd) << "a beat marker at " << b << " where the view plays no click";
    }
    for (int64_t e : expected)
      EXPECT_TRUE(std::any_of(beats.begin(), beats.end(), [e](int64_t b) { return std::llabs(b - e) <= 220; }))
          << "no beat marker at the view's click at " << e;
    int intros = 0;
    for (auto* m = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0]); m; m = ListNextAs(m))
      if (m->ml_Name && std::strcmp(m->ml_Name, "Intro") == 0) {
        ++intros;
        EXPECT_EQ(m->ml_Position, 100000);
      }
    EXPECT_EQ(intros, 1) << "the user's marker shows once";
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// "Reset Beat Marker " in a view with a marked range deletes the beats of
// that range, in the view and in the file's part under it: the file keeps
// the beats the view goes on showing elsewhere.
TEST_F(WaveViewCommands, ResetBeatMarkerTakesTheRangesBeatsOnly) {
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  InstallStretchDialog();
  const std::string click = dir_ + "click.wav", path = dir_ + "reset-clicks.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + click + " synth 0.005 sine 3000 vol 0.8 pad 0.25 0.245")
                            .c_str()),
            0);
  std::string list;
  for (int i = 0; i < 20; ++i) list += " " + click;
  ASSERT_EQ(std::system(("sox" + list + " " + path).c_str()), 0);
  ProjektInfo* view = OpenFileByType(path, 1, 0, nullptr, nullptr, kOpenForCommandLine);
  ui::testing::Pump();
  ASSERT_NE(view, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  constexpr int64_t kCut = 240000, kGone = 50000;
  view->pi_RangeInfo.ri_Left = kCut;
  view->pi_RangeInfo.ri_Right = kCut + kGone;
  Send(kCmdDelete);
  SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
  ASSERT_NE(track, nullptr);
  ProjektInfo* wave = ListFirstAs<PlayListEntry>(&track->si_Objects)->ple_PI;
  ASSERT_NE(wave, nullptr);
  const auto run = [&](int64_t left, int64_t right, int button) {
    view->pi_RangeInfo.ri_Left = left;
    view->pi_RangeInfo.ri_Right = right;
    ui::testing::ModalGuard guard(
        [&](HWND d) {
          HWND algorithms = GetDlgItem(d, CDSPB_TSPSRES::kAlgorithmList);
          const int n = static_cast<int>(SendMessage(algorithms, CB_GETCOUNT, 0, 0));
          for (int i = 0; i < n; ++i) {
            const int data = static_cast<int>(SendMessage(algorithms, CB_GETITEMDATA, i, 0)) &
                             ~static_cast<int>(kPZCB_ItemEnabled);
            if (data != 5) continue;  // beat-marker stretching
            SendMessage(algorithms, CB_SETCURSEL, i, 0);
            SendMessage(d, PZCBN_SELECTED, i, 0);
          }
          if (button == CDSPB_TSPSRES::kFindBeats) CheckDlgButton(d, button, BST_CHECKED);
          SendMessage(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
          SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        },
        8000);
    Send(32918);
  };
  run(0, 0, CDSPB_TSPSRES::kFindBeats);
  std::vector<int64_t> viewBefore, waveBefore;
  (void)SaveBeatMarkerPositions(view, &viewBefore, 1, view->pi_Length - 1);
  (void)SaveBeatMarkerPositions(wave, &waveBefore, 1, wave->pi_Length - 1);
  ASSERT_GE(viewBefore.size(), 15u);
  ASSERT_GE(waveBefore.size(), 17u);
  // The view's range 260000..360000 plays the file's 310000..410000.
  run(260000, 360000, CDSPB_TSPSRES::kResetBeats);
  std::vector<int64_t> viewAfter, waveAfter, viewKept, waveKept;
  (void)SaveBeatMarkerPositions(view, &viewAfter, 1, view->pi_Length - 1);
  (void)SaveBeatMarkerPositions(wave, &waveAfter, 1, wave->pi_Length - 1);
  for (int64_t b : viewBefore)
    if (b < 260000 || b > 360000) viewKept.push_back(b);
  for (int64_t b : waveBefore)
    if (b < 310000 || b > 410000) waveKept.push_back(b);
  EXPECT_EQ(viewAfter, viewKept) << "the view's beats";
  EXPECT_EQ(waveAfter, waveKept) << "the file's beats";
  CloseAllProjekte(0);
  ui::testing::Pump();
}

}  // namespace
}  // namespace rx
