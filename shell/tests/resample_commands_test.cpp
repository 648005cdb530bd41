// The rate and resample commands of a project window, sent through the
// main frame as the menu sends them: 1563 writes the project at another
// rate under the name the file dialog accepts, 33310 gives the selected
// object a converted source (undone in one step), 1559 the "DSP 4"
// conversion; a name that is the project's own is refused and asked again.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "effects/resample/resample_projects.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "effects/resample/resample_settings.h"
#include "effectui/resample/dsp4_dialog.h"
#include "effectui/resample/resample_dialog.h"
#include "effectui/resample/sample_rate_dialog.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/systembase.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_test_util.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/marker_list.h"
#include "engine/periphery/waveview.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/doc_template.h"
#include "shell/document/vel4_doc.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "engine/services/settings_flags.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

class SilentView : public CView {
  DECLARE_DYNCREATE(SilentView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(SilentView, CView)

class ResampleCommands : public ProjectFrameTest {
 protected:
  ResampleCommands() : ProjectFrameTest(RUNTIME_CLASS(SilentView)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    InstallArrangementRangeEdits();
    ResetSampleRateDialogRun();
    ResampleRatio = 1.0;
    ResampleMode = 0;
  }
  void TearDown() override {
    guard_.reset();
    ProjectFrameTest::TearDown();
  }
  // The rate dialog answered with a typed rate and a quality.
  void AnswerRate(const char* rate, int qualityButton) {
    guard_ = std::make_unique<ui::testing::ModalGuard>(
        [rate, qualityButton](HWND dlg) {
          SetDlgItemText(dlg, CDSP8::kRateEdit, rate);
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(qualityButton, BN_CLICKED), 0);
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        5000);
  }
  static int OpenCount() {
    int n = 0;
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q)) ++n;
    return n;
  }
  static ProjektInfo* Named(const std::string& prefix) {
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q))
      if (std::string(q->pi_Name).rfind(prefix, 0) == 0) return q;
    return nullptr;
  }

  // A take of one second and an arrangement in a window that plays the
  // take's frames 2000-22000 from 1000, the object selected, with an undo
  // step before any command.
  PlayListEntry* PlacedTake(ProjektInfo** source, ProjektInfo** arr) {
    *source = Ramp("take", 44100);
    *arr = Arrangement("arrangement", 1, 44100, 44100);
    SetActiveProject(*source);
    PlayListEntry* o = edittest::PlaceObject(*arr, *source, 0, 1000, 2000, 22000);
    if (o == nullptr || CreateUndoProjekt(*arr, 0, kUndoForce, 0, 0) == nullptr) return nullptr;
    Windowed(*arr);
    return o;
  }

  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// 1563: the rate typed (limited to 1000..192000) names the new project
// "_<kHz>KHz", which the file dialog proposes; the project's own file is
// refused with 1564 and the dialog comes back. Qualities 1-2 and 3-5 take
// their own converters, with 0, 32, 64, 256 or 1024 taps a phase; the
// length follows the ratio.
TEST_F(ResampleCommands, TheRateChangeWritesANewProjectUnderTheAcceptedName) {
  const struct {
    const char* typed;
    int quality;
    int rate;
    const char* suffix;
    int taps;
  } cases[] = {{"48000", CDSP8::kQuality3, 48000, "_48KHz", 64},   {"200", CDSP8::kQuality1, 1000, "_1KHz", 0},
               {"22050", CDSP8::kQuality2, 22050, "_22KHz", 32},  {"999", CDSP8::kQuality1, 1000, "_1KHz", 0},
               {"1000", CDSP8::kQuality4, 1000, "_1KHz", 256},    {"1001", CDSP8::kQuality1, 1001, "_1KHz", 0},
               {"192000", CDSP8::kQuality4, 192000, "_192KHz", 256}, {"192001", CDSP8::kQuality1, 192000, "_192KHz", 0},
               {"48000", CDSP8::kQuality5, 48000, "_48KHz", 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ProjektInfo* p = Windowed(Ramp("song", 44100));
    const std::string own = Folder() + "song";
    const std::string wanted = Folder() + "song" + c.suffix;
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({own + ".HDP"});  // the project's own name first
    bridge_->bridge.QueueFileDialogAnswer({wanted + ".HDP"});
    AnswerRate(c.typed, c.quality);
    const int before = OpenCount();
    Send(1563);
    EXPECT_EQ(OpenCount(), before + 1);
    ProjektInfo* made = Named(std::string("song") + c.suffix);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pi_Rate, c.rate);
    EXPECT_NEAR(static_cast<double>(made->pi_Length), 44100.0 * c.rate / 44100, 2.0);
    EXPECT_EQ(ProgramPolyphaseState().tapsPerPhase, c.taps);
    bool refused = false;
    for (const std::string& m : Messages()) refused |= m.find(kSameNameText) != std::string::npos;
    EXPECT_TRUE(refused);
    guard_.reset();
    CloseProjekt(made, 1);
    CloseProjekt(p, 1);
  }
}

// 1563 on a wave of 8 bits or fewer is refused before the rate dialog
// opens; 16 bits open it.
TEST_F(ResampleCommands, TheRateChangeRefusesEightBitWavesBeforeItsDialog) {
  const struct {
    int bits;
    bool refused;
  } cases[] = {{8, true}, {16, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    ProjektInfo* p = Windowed(Wave(("bits" + std::to_string(c.bits)).c_str(), 4410, 44100, c.bits));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(GetProjektSample(p, 0)->si_Bits, c.bits);
    bridge_->bridge.ClearQuestions();
    bool opened = false;
    guard_ = std::make_unique<ui::testing::ModalGuard>(
        [&opened](HWND dlg) {
          opened = GetDlgItem(dlg, CDSP8::kRateEdit) != nullptr;
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    const int before = OpenCount();
    Send(1563);
    guard_.reset();
    EXPECT_EQ(opened, !c.refused);
    EXPECT_EQ(OpenCount(), before);
    bool told = false;
    for (const std::string& m : Messages()) told |= m.find(kOnly16BitText) != std::string::npos;
    EXPECT_EQ(told, c.refused);
    CloseProjekt(p, 1);
  }
}

// 33310 on an arrangement: the selected object's source is converted and
// the object plays the copy over the same source stretch at the new rate;
// one undo step puts the old object back.
TEST_F(ResampleCommands, TheObjectsSourceGetsAnotherRateAndUndoPutsItBack) {
  ProjektInfo *source = nullptr, *arr = nullptr;
  ASSERT_NE(PlacedTake(&source, &arr), nullptr);
  bridge_->bridge.QueueFileDialogAnswer({Folder() + "take_88KHz.HDP"});
  AnswerRate("88200", CDSP8::kQuality3);
  Send(33310);
  SampleInfo* track = ListFirstAs<SampleInfo>(&arr->pi_Samples);
  PlayListEntry* now = ListFirstAs<PlayListEntry>(&track->si_Objects);
  ASSERT_NE(now, nullptr);
  ASSERT_NE(now->ple_PI, nullptr);
  EXPECT_EQ(now->ple_PI->pi_Rate, 88200);
  EXPECT_EQ(now->ple_StartZeit, 1000);
  EXPECT_EQ(now->ple_SourceOffset, 4000);
  EXPECT_EQ(ListNextAs(now), nullptr);  // the old object is gone
  guard_.reset();
  frame_->MDIActivate(static_cast<CFrameWnd*>(arr->pi_Window));
  Send(32968);  // undo
  now = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&arr->pi_Samples)->si_Objects);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->ple_PI, source);
  EXPECT_EQ(now->ple_SourceOffset, 2000);
}

// The object converted is the first selected one in track order, however
// many come before it: here the third object, on the second track. It
// keeps its track, place, duration, name and gain and plays the same
// stretch of the copy (offset and end at the new rate); the others stay.
TEST_F(ResampleCommands, TheFirstSelectedObjectOnAnyTrackIsTheOneConverted) {
  ProjektInfo* source = Ramp("far", 44100);
  ProjektInfo* arr = Arrangement("fararr", 2, 44100, 88200);
  PlayListEntry* a = edittest::PlaceObject(arr, source, 0, 0, 0, 10000, false);
  PlayListEntry* b = edittest::PlaceObject(arr, source, 1, 0, 0, 10000, false);
  PlayListEntry* c = edittest::PlaceObject(arr, source, 1, 30000, 2000, 22000, true);
  PlayListEntry* d = edittest::PlaceObject(arr, source, 1, 60000, 0, 5000, true);
  ASSERT_TRUE(a && b && c && d);
  SetObjectName(c, "chosen");
  c->ple_Gain = 0x8000;
  ASSERT_NE(CreateUndoProjekt(arr, 0, kUndoForce, 0, 0), nullptr);
  Windowed(arr);
  bridge_->bridge.QueueFileDialogAnswer({Folder() + "far_88KHz.HDP"});
  AnswerRate("88200", CDSP8::kQuality3);
  Send(33310);
  guard_.reset();
  const std::vector<PlayListEntry*> first = edittest::TrackObjects(arr, 0), second = edittest::TrackObjects(arr, 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(first[0]->ple_PI, source);
  EXPECT_EQ(second[0]->ple_PI, source);
  EXPECT_EQ(second[2]->ple_PI, source) << "only the first selected object";
  const PlayListEntry* now = second[1];
  ASSERT_NE(now->ple_PI, nullptr);
  EXPECT_EQ(now->ple_PI->pi_Rate, 88200);
  EXPECT_EQ(now->ple_StartZeit, 30000);
  EXPECT_EQ(now->ple_EndZeit, 50000);
  EXPECT_EQ(now->ple_SourceOffset, 4000);
  EXPECT_EQ(now->ple_SourceEnd, 44000);
  EXPECT_STREQ(now->ple_Name, "chosen");
  EXPECT_EQ(now->ple_Gain, 0x8000u);
}

// 33310 while the arrangement plays: the object of the converted copy goes
// into the track's list before it is filled in, and the old object leaves
// it after. A mix thread refilling as the device does (it tries the lock
// and passes a buffer it cannot have) meets the track with one complete
// object each time, the old or the new, never both (the object would
// sound twice) nor the new one half made. Three conversions in a row.
TEST_F(ResampleCommands, APlayingMixMeetsOneWholeObjectWhileTheSourceIsExchanged) {
  ProjektInfo *source = nullptr, *arr = nullptr;
  ASSERT_NE(PlacedTake(&source, &arr), nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&arr->pi_Samples);
  std::atomic<bool> done{false};
  std::atomic<int> buffers{0}, wrong{0};
  std::thread refill([&] {
    while (!done.load()) {
      PlayBufferLock lock(1, LockWait::kNever);
      if (!lock.Held()) continue;
      int objects = 0;
      for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&track->si_Objects); e; e = ListNextAs(e)) {
        if (e->ple_Kind != kEntryObject) continue;
        ++objects;
        // Whole: it plays a source over the object's own span (a new
        // object not yet filled in spans the whole converted stretch).
        if (e->ple_PI == nullptr || e->ple_StartZeit != 1000 || e->ple_EndZeit != 21000) wrong.fetch_add(1);
      }
      if (objects != 1) wrong.fetch_add(1);
      buffers.fetch_add(1);
    }
  });
  const struct {
    const char* file;
    const char* rate;
  } rounds[] = {{"take_88KHz.HDP", "88200"}, {"take_48KHz.HDP", "48000"}, {"take_96KHz.HDP", "96000"}};
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.rate);
    frame_->MDIActivate(static_cast<CFrameWnd*>(arr->pi_Window));
    ListFirstAs<PlayListEntry>(&track->si_Objects)->ple_Flags |= kObjectSelected;
    bridge_->bridge.QueueFileDialogAnswer({Folder() + r.file});
    AnswerRate(r.rate, CDSP8::kQuality3);
    Send(33310);
    guard_.reset();
    PlayListEntry* now = ListFirstAs<PlayListEntry>(&track->si_Objects);
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now->ple_PI, nullptr);
    EXPECT_EQ(now->ple_PI->pi_Rate, std::atoi(r.rate));
    EXPECT_EQ(ListNextAs(now), nullptr);
  }
  done = true;
  refill.join();
  EXPECT_GT(buffers.load(), 0);
  EXPECT_EQ(wrong.load(), 0) << "of " << buffers.load() << " buffers";
}

// An arrangement shown as its wave: 1563 and 33310 (nothing selected)
// convert its whole sound and make the result its only material, at the
// new rate, with its markers and length scaled, in one undo step. Two
// objects make it render first. A conversion that fails (the same rate)
// or a cancelled dialog leaves the arrangement as it was.
TEST_F(ResampleCommands, AnArrangementShownAsItsWaveTakesItsSoundAtTheNewRate) {
  const struct {
    uint32_t command;
    bool split;       // two objects: rendered before the conversion
    const char* typed;  // null: the dialog is cancelled
    int rate;         // 0: nothing is made
  } cases[] = {{1563, false, "48000", 48000}, {33310, true, "22050", 22050}, {1563, true, "44100", 0},
               {33310, false, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed ? c.typed : "cancel") + (c.split ? " split" : ""));
    ProjektInfo* wave = Ramp("tape", 44100, true);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->pi_Flags & kPiWaveView);
    SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    if (c.split) {
      PlayListEntry* whole = ListFirstAs<PlayListEntry>(&track->si_Objects);
      ASSERT_NE(SplitObjectAt(view, track, whole, 10000, 0, 0), nullptr);
    }
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Kind = kEntryMarker;
    m->ml_Position = m->ml_End = 22050;
    ListAddTail(&view->pi_Markers[0], &m->node, &view->pi_MarkerCount[0], 0);
    Windowed(view);
    std::vector<std::pair<int64_t, int64_t>> before;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o))
      before.emplace_back(o->ple_StartZeit, o->ple_EndZeit);
    bridge_->bridge.ClearQuestions();
    if (c.typed) {
      AnswerRate(c.typed, CDSP8::kQuality3);
    } else {
      guard_ = std::make_unique<ui::testing::ModalGuard>(
          [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); }, 5000);
    }
    const size_t told = Messages().size();
    Send(c.command);
    guard_.reset();
    for (const auto& q : bridge_->bridge.Questions())  // no file is asked for
      EXPECT_NE(q.kind, platform::ScriptedUserBridge::Asked::kFileDialog);
    track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    std::vector<PlayListEntry*> now;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) now.push_back(o);
    if (c.rate == 0) {
      EXPECT_EQ(Messages().size(), told);
      EXPECT_EQ(view->pi_Rate, 44100);
      EXPECT_EQ(view->pi_Length, 44100);
      EXPECT_EQ(m->ml_Position, 22050);
      ASSERT_EQ(now.size(), before.size());
      for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i]->ple_StartZeit, before[i].first);
        EXPECT_EQ(now[i]->ple_EndZeit, before[i].second);
        EXPECT_EQ(now[i]->ple_PI, wave);
      }
      CloseProjekt(view, 1);
      CloseProjekt(wave, 1);
      continue;
    }
    const int64_t length = static_cast<int64_t>(44100.0 * c.rate / 44100);
    EXPECT_EQ(view->pi_Rate, c.rate);
    EXPECT_EQ(track->si_Rate, c.rate);
    EXPECT_EQ(view->pi_Length, length);
    EXPECT_EQ(m->ml_Position, static_cast<int64_t>(22050.0f * static_cast<float>(c.rate / 44100.0)));
    ASSERT_EQ(now.size(), 1u);
    ProjektInfo* made = now[0]->ple_PI;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, wave);
    EXPECT_EQ(made->pi_Rate, c.rate);
    EXPECT_EQ(made->pi_Length, length);
    EXPECT_EQ(std::string(made->pi_Name).rfind("tape_", 0), 0u) << made->pi_Name;
    EXPECT_EQ(now[0]->ple_StartZeit, 0);
    EXPECT_EQ(now[0]->ple_EndZeit, length);
    EXPECT_EQ(now[0]->ple_Colour, 0xC0C0C0u);
    EXPECT_EQ(now[0]->ple_Flags & 0x7FFFFFFFu, 0u) << "an object of no flags but its fades'";
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    Send(32968);  // undo: the sound of the wave file again
    track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    EXPECT_EQ(view->pi_Rate, 44100);
    EXPECT_EQ(view->pi_Length, 44100);
    EXPECT_EQ(view->pi_MarkerCount[0], 1);
    if (MarkerListEntry* back = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0])) {
      EXPECT_EQ(back->ml_Position, 22050);
    }
    PlayListEntry* first = ListFirstAs<PlayListEntry>(&track->si_Objects);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->ple_PI, made);
    CloseProjekt(view, 1);
    CloseProjekt(made, 1);
    CloseProjekt(wave, 1);
  }
}

// 1559: the "DSP 4" dialog's factor makes the "RESAMPLE" project.
TEST_F(ResampleCommands, Dsp4MakesTheResampledProject) {
  ProjektInfo* p = Windowed(Ramp("loop", 30000));
  guard_ = std::make_unique<ui::testing::ModalGuard>(
      [](HWND dlg) {
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP4::kMode3, BN_CLICKED), 0);
        SetDlgItemText(dlg, CDSP4::kFactor, "1.5");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      5000);
  Send(1559);
  ProjektInfo* made = Named("RESAMPLE");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pi_Length, 45000);
  EXPECT_EQ(made->pi_Rate, 44100);
  EXPECT_NE(made, p);
}

}  // namespace
}  // namespace rx
