// Surround room simulation of an object: the front and the rear pass
// appended to an "_FX" source, the rear object on the next track, the
// impulse pair found by name, and a missing partner taking everything back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/room_sim.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/project/undo.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

using V = std::vector<double>;

class RoomSimTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / ("rx-roomsim-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(folder_);
    // The room simulator: the range negated, and which impulse it got.
    old_ = SetFxProcessor(kFxRoomSim, [this](const FxRunArgs& a) {
      impulses_.push_back(static_cast<SurroundRoomSettings*>(a.dialogObject)->impulse->pi_Name);
      SampleInfo* s = GetProjektSample(a.destination, 0);
      const V v = edittest::ReadValues(s, a.write, a.end - a.start);
      V out;
      for (double x : v) out.push_back(-x);
      edittest::WriteValues(s, out, a.write);
      return 1;
    });
    front_ = Ram("HallFRONTSURROUND.rap", 10, 1);
    rear_ = Ram("HallREARSURROUND.rap", 10, 1);
    settings_.impulse = front_;
    vip_ = Arrangement("room.VIP", 1, 44100, 1000000);
  }
  void TearDown() override {
    SetFxProcessor(kFxRoomSim, old_);
    EditTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  ProjektInfo* Ram(const std::string& name, int64_t frames, double first) {
    NewProjectRequest r;
    r.length = frames;
    r.flags = kSiRam | kSiMono;
    r.name = name;
    r.folder = folder_;
    ProjektInfo* p = CreateProjekt(&r);
    V v(static_cast<size_t>(frames));
    for (size_t i = 0; i < v.size(); ++i) v[i] = first + static_cast<double>(i);
    edittest::WriteValues(GetProjektSample(p, 0), v);
    return p;
  }
  // A 1000-frame mono wave file in the fixture's folder.
  ProjektInfo* DiskMono(const char* name) { return Wave(name, 1000, 44100, 16, kSiDisk | kSiWaveFile | kSiMono); }
  // The wave view of `wave` with its one object selected.
  static ProjektInfo* SelectedView(ProjektInfo* wave) {
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    if (view != nullptr) edittest::TrackObjects(view, 0).at(0)->ple_Flags |= kObjectSelected;
    return view;
  }
  std::string folder_;
  FxProcessor old_;
  std::vector<std::string> impulses_;
  ProjektInfo *front_ = nullptr, *rear_ = nullptr, *vip_ = nullptr;
  SurroundRoomSettings settings_;
};

TEST_F(RoomSimTest, AnFxSourceGetsBothPassesAppendedInPlace) {
  ProjektInfo* src = Ram("take_FX.rap", 1000, 100);
  PlayListEntry* o = edittest::PlaceObject(vip_, src, 0, 5000, 200, 300);
  ASSERT_EQ(ApplySurroundRoomSimToObject(vip_, &settings_, 1, nullptr), 1);
  EXPECT_EQ(impulses_, (std::vector<std::string>{"HallFRONTSURROUND.rap", "HallREARSURROUND.rap"}));
  EXPECT_EQ(src->pi_Length, 1200);  // no copy: two passes of 100 frames appended
  ASSERT_EQ(vip_->pi_Mode, 2);
  const auto front = edittest::TrackObjects(vip_, 0), rear = edittest::TrackObjects(vip_, 1);
  ASSERT_EQ(front.size(), 1u);
  ASSERT_EQ(rear.size(), 1u);
  EXPECT_EQ(front[0], o);
  EXPECT_EQ(o->ple_PI, src);
  EXPECT_EQ(o->ple_SourceOffset, 1000);
  EXPECT_EQ(rear[0]->ple_SourceOffset, 1100);
  EXPECT_EQ(rear[0]->ple_StartZeit, 5000);
  EXPECT_EQ(rear[0]->ple_Flags & kObjectSelected, 0u);
  // The appended parts are the object's material processed.
  EXPECT_EQ(edittest::ReadValues(o->ple_SI, 1000, 2), (V{-300, -301}));
  EXPECT_EQ(edittest::ReadValues(o->ple_SI, 1100, 2), (V{-300, -301}));
  EXPECT_EQ(edittest::ReadValues(o->ple_SI, 200, 1), (V{300}));  // the original stays
  // One step "Space simulator": undo brings back the single object playing
  // its first range; the source's growth is its own range step.
  UndoProjektStep(vip_, 1);
  EXPECT_EQ(vip_->pi_Mode, 1);
  const auto back = edittest::TrackObjects(vip_, 0);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->ple_SourceOffset, 200);
  EXPECT_EQ(UndoRangeStep(src), 1);
  EXPECT_EQ(src->pi_Length, 1000);
}

// The rear track's surround routing and place are part of the step: undo
// takes them back with the track, redo gives the track back routed and
// placed as the simulation left it.
TEST_F(RoomSimTest, TheRearTracksSurroundRoutingIsUndoneAndRedoneWithTheStep) {
  SurroundRoomHooks& hooks = GetSurroundRoomHooks();
  const SurroundRoomHooks saved = hooks;
  hooks.setTrackRearPlacement = [](ProjektInfo* a, int index) {
    if (SampleInfo* t = GetTrack(a, index)) t->si_MixSettings.surround.bytes[8] = 0x5a;
  };
  hooks.setTrackSurround = [](ProjektInfo* a, int index) {
    if (SampleInfo* t = GetTrack(a, index)) t->si_MixFlags |= kTrackSurround;
  };
  ProjektInfo* src = Ram("take_FX.rap", 1000, 100);
  edittest::PlaceObject(vip_, src, 0, 5000, 200, 300);
  ASSERT_EQ(ApplySurroundRoomSimToObject(vip_, &settings_, 1, nullptr), 1);
  hooks = saved;
  ASSERT_EQ(vip_->pi_Mode, 2);
  auto routed = [this] {
    const SampleInfo* rear = GetTrack(vip_, 1);
    ASSERT_NE(rear, nullptr);
    EXPECT_NE(rear->si_MixFlags & kTrackSurround, 0u);
    EXPECT_EQ(rear->si_MixSettings.surround.bytes[8], 0x5a);
  };
  routed();
  UndoProjektStep(vip_, 1);
  EXPECT_EQ(vip_->pi_Mode, 1);
  ASSERT_EQ(RedoProjektStep(vip_), 1);
  ASSERT_EQ(vip_->pi_Mode, 2);
  routed();
}

TEST_F(RoomSimTest, WithoutBothPassesOnlyTheRearObjectIsRenderedIntoANewFxFile) {
  ProjektInfo* src = Ram("voice.rap", 1000, 0);
  PlayListEntry* o = edittest::PlaceObject(vip_, src, 0, 0, 500, 600);
  ASSERT_EQ(ApplySurroundRoomSimToObject(vip_, &settings_, 0, nullptr), 1);
  EXPECT_EQ(impulses_, (std::vector<std::string>{"HallREARSURROUND.rap"}));
  EXPECT_EQ(src->pi_Length, 1000);  // the original file is left alone
  ProjektInfo* fx = o->ple_PI;
  ASSERT_NE(fx, src);
  EXPECT_NE(std::string(fx->pi_Name).find("_FX"), std::string::npos);
  EXPECT_EQ(fx->pi_Length, 200);  // the copied range, then the rear pass
  EXPECT_EQ(o->ple_SourceOffset, 0);
  const auto rear = edittest::TrackObjects(vip_, 1);
  ASSERT_EQ(rear.size(), 1u);
  EXPECT_EQ(rear[0]->ple_PI, fx);
  EXPECT_EQ(rear[0]->ple_SourceOffset, 100);
  EXPECT_EQ(edittest::ReadValues(GetProjektSample(fx, 0), 0, 1), (V{500}));
  EXPECT_EQ(edittest::ReadValues(GetProjektSample(fx, 0), 100, 1), (V{-500}));
}

// A mono object is made stereo first: the simulation then works on the
// stereo copy's "_FX" file.
TEST_F(RoomSimTest, AMonoSourceBecomesStereoFirst) {
  ProjektInfo* mono = Ram("mono.rap", 500, 10);
  PlayListEntry* o = edittest::PlaceObject(vip_, mono, 0, 0, 100, 200);
  ASSERT_TRUE(ApplySurroundRoomSim(vip_, &settings_, 1, 0, 0, nullptr));
  const auto front = edittest::TrackObjects(vip_, 0);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_NE(front[0], o);  // replaced by the stereo source's object
  EXPECT_EQ(front[0]->ple_SI->si_Channels, 2);
  EXPECT_NE(std::string(front[0]->ple_PI->pi_Name).find("_FX"), std::string::npos);
  EXPECT_EQ(edittest::TrackObjects(vip_, 1).size(), 1u);
  EXPECT_EQ(impulses_.size(), 2u);
  EXPECT_EQ(mono->pi_Length, 500);
}

// A mono object would be made stereo first; with the rear file missing the
// job ends before that, and the object still plays its mono source.
TEST_F(RoomSimTest, AMissingPartnerLeavesAMonoObjectUnconverted) {
  CloseProjekt(rear_, 0);
  ProjektInfo* mono = Ram("mono.rap", 500, 10);
  PlayListEntry* o = edittest::PlaceObject(vip_, mono, 0, 0, 100, 200);
  const int undo = vip_->pi_UndoCount;
  EXPECT_FALSE(ApplySurroundRoomSim(vip_, &settings_, 0, 0, 0, nullptr));
  EXPECT_EQ(Messages().back(), kNoRearSurroundFileText);
  const auto now = edittest::TrackObjects(vip_, 0);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0], o);
  EXPECT_EQ(o->ple_PI, mono);
  EXPECT_EQ(vip_->pi_UndoCount, undo);
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p))
    EXPECT_EQ(std::string(p->pi_Name).find("Stereo"), std::string::npos) << p->pi_Name;
}

// A file of the FX name left by another run (which other arrangements
// may play) is never made anew: the copy goes to the next numbered name.
TEST_F(RoomSimTest, AnFxFileOfAnotherRunBesideTheSourceIsKept) {
  const std::string kept = Folder() + "voice_FX.wav";
  { std::ofstream(kept, std::ios::binary) << "another run's audio"; }
  ProjektInfo* src = DiskMono("voice.wav");
  ASSERT_NE(src, nullptr);
  PlayListEntry* o = edittest::PlaceObject(vip_, src, 0, 0, 100, 200);
  ASSERT_EQ(ApplySurroundRoomSimToObject(vip_, &settings_, 0, nullptr), 1);
  EXPECT_NE(o->ple_PI, src);
  EXPECT_STRNE(o->ple_PI->pi_Name, "voice_FX.wav");
  std::ifstream in(kept, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "another run's audio");
}

// The mono file of a wave view becomes stereo under an FX name of its own,
// never over a file of that name.
TEST_F(RoomSimTest, AWaveViewsMonoFileBecomesStereoBesideAnFxFileOfAnotherRun) {
  const std::string kept = Folder() + "view_FX.wav";
  { std::ofstream(kept, std::ios::binary) << "another run's audio"; }
  ProjektInfo* wave = DiskMono("view.wav");
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = SelectedView(wave);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ApplySurroundRoomSim(view, &settings_, 0, 0, 1000, nullptr));
  std::ifstream in(kept, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "another run's audio");
  EXPECT_EQ(edittest::TrackObjects(view, 0).at(0)->ple_SI->si_Channels, 2);
  // The stereo file is the view's, marked for a kill to leave to the next
  // open; the other run's file has no mark.
  const std::string stereo = GetProjektFileName(edittest::TrackObjects(view, 0).at(0)->ple_PI);
  EXPECT_TRUE(periphery::IsMarkedMadeForViewEdits(stereo)) << stereo;
  EXPECT_TRUE(std::filesystem::exists(periphery::ViewEditsMarkPath(stereo)));
  EXPECT_FALSE(std::filesystem::exists(periphery::ViewEditsMarkPath(kept)));
  // Once the view is closed the stereo file never stays without its mark:
  // what this run cannot delete goes at an open after the run.
  ASSERT_EQ(CloseProjekt(view, 0), 1);
  EXPECT_EQ(std::filesystem::exists(periphery::ViewEditsMarkPath(stereo)), std::filesystem::exists(stereo));
}

// A pass failing after a wave view's mono file was made stereo puts the
// view's object back on its file, and the stereo file goes.
TEST_F(RoomSimTest, AFailedPassPutsAWaveViewBackOnItsMonoFile) {
  FxProcessor simulator = SetFxProcessor(kFxRoomSim, [](const FxRunArgs&) { return 0; });
  ProjektInfo* wave = DiskMono("solo.wav");
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = SelectedView(wave);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(ApplySurroundRoomSim(view, &settings_, 0, 0, 1000, nullptr));
  SetFxProcessor(kFxRoomSim, simulator);
  const auto objects = edittest::TrackObjects(view, 0);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->ple_PI, wave);
  EXPECT_EQ(objects[0]->ple_SourceOffset, 0);
  EXPECT_EQ(view->pi_Mode, 1);
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p))
    EXPECT_EQ(std::string(p->pi_Name).find("_FX"), std::string::npos) << p->pi_Name;
  for (const auto& e : std::filesystem::directory_iterator(Folder()))
    EXPECT_EQ(e.path().filename().string().find("_FX"), std::string::npos) << e.path();
}

TEST_F(RoomSimTest, AMissingPartnerTakesBackTheCopyTheObjectAndTheTrack) {
  CloseProjekt(rear_, 0);  // the front file alone
  ProjektInfo* src = Ram("solo.rap", 1000, 0);
  PlayListEntry* o = edittest::PlaceObject(vip_, src, 0, 0, 100, 200);
  const int32_t id = o->ple_Id;
  const int undo = vip_->pi_UndoCount;
  ASSERT_EQ(ApplySurroundRoomSimToObject(vip_, &settings_, 1, nullptr), 0);
  EXPECT_EQ(Messages().back(), kNoRearSurroundFileText);
  EXPECT_EQ(vip_->pi_Mode, 1);
  const auto now = edittest::TrackObjects(vip_, 0);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0]->ple_Id, id);
  EXPECT_EQ(now[0]->ple_PI, src);
  EXPECT_EQ(now[0]->ple_SourceOffset, 100);
  EXPECT_EQ(src->pi_Length, 1000);
  EXPECT_LE(vip_->pi_UndoCount, undo + 1);  // at most the state before, no step of its own
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    EXPECT_EQ(std::string(p->pi_Name).find("_FX"), std::string::npos) << p->pi_Name;
  }
  // An impulse outside any pair is refused before anything is made.
  settings_.impulse = src;
  ASSERT_EQ(ApplySurroundRoomSimToObject(vip_, &settings_, 0, nullptr), 0);
  EXPECT_EQ(Messages().back(), kNoSurroundFilesText);
  EXPECT_EQ(vip_->pi_Mode, 1);
}

// The acoustics simulator's answer asks for the surround room simulation:
// the apply hands the whole job over, which makes the rear object on the
// next track instead of processing the object alone.
TEST_F(RoomSimTest, TheSimulatorsSurroundAnswerHandsTheApplyToTheSurroundSimulation) {
  ProjektInfo* src = Ram("take_FX.rap", 1000, 100);
  edittest::PlaceObject(vip_, src, 0, 5000, 200, 300);
  FxDialogStep old = SetFxDialogStep(kFxRoomSim, [this](ProjektInfo*, int, int) {
    FxDialogAnswer a;
    a.ok = true;
    a.settings = &settings_;
    a.surround = true;
    a.bothPasses = false;
    return a;
  });
  const int r = ApplyEffectDestructive(vip_, kFxRoomSim, 0, 0, 0, nullptr);
  SetFxDialogStep(kFxRoomSim, old);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(impulses_, (std::vector<std::string>{"HallREARSURROUND.rap"}));
  ASSERT_EQ(vip_->pi_Mode, 2);
  // The mono take became stereo first; the rear object plays the rear pass
  // appended to the front object's source.
  const auto front = edittest::TrackObjects(vip_, 0), rear = edittest::TrackObjects(vip_, 1);
  ASSERT_EQ(front.size(), 1u);
  ASSERT_EQ(rear.size(), 1u);
  EXPECT_EQ(front[0]->ple_SI->si_Channels, 2);
  EXPECT_EQ(rear[0]->ple_PI, front[0]->ple_PI);
  EXPECT_EQ(rear[0]->ple_SourceOffset, front[0]->ple_SourceEnd);
  EXPECT_EQ(rear[0]->ple_StartZeit, 5000);
  EXPECT_EQ(src->pi_Length, 1000);
}

}  // namespace
}  // namespace rx
