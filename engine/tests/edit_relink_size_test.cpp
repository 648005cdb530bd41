// Project sizes and the disk-space check, and relinking objects to other
// wave projects and files.
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/edit/project_size.h"
#include "engine/edit/relink.h"
#include "engine/import/loader.h"
#include "engine/project/undo.h"
#include "engine/services/edit_markers.h"
#include "engine/services/import_diskspace.h"
#include "engine/storage/projectpaths.h"
#include "engine/tests/edit_arrangement_test_util.h"
#include "engine/tests/import_test_util.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

// Checks what a project takes on disk, whether a folder has room for it, and how objects get
// another wave project or file as their source. Wave projects and arrangements are built in the
// fixture's folder, one engine call is made, and the object lists, user counts, messages and
// directory contents are then compared. Requester answers are queued before the call that asks for
// them, and earlier messages are cleared first where their number or position is checked. Both
// fixtures add nothing to the arrangement fixture and only group the tests.
class ProjectSize : public arrtest::ArrangementTest {};

// Wave projects are sized first, then an arrangement, whose size is its own fixed part plus the
// waves its objects play. The expected numbers start from 30 s at 44100 Hz: 1323000 frames of 4
// bytes are 5292000 bytes, whether as one stereo track or as two mono wave files.
TEST_F(ProjectSize, WaveProjectsAndTheirArrangements) {
  const int64_t thirtySeconds = 30 * 44100;
  struct Case {
    const char* what;
    uint32_t flags;
    int tracks;
    int markers, ranges;
    int64_t bytes;
  } cases[] = {
      // 5292000 sample bytes + 41343 overview + 9984 header.
      {"hard-disk interleaved stereo", kSiDisk | kSiStereo, 1, 0, 0, 5343327},
      {"with two markers and a range", kSiDisk | kSiStereo, 1, 2, 1, 5343327 + 2 * 148 + 64},
      {"wave files carry a header each", kSiDisk | kSiWaveFile, 2, 0, 0, 5292000 + 41343 + 9984 + 80},
      {"RAM: no overview file", kSiRam | kSiStereo, 1, 0, 0, 5292000 + 9984},
  };
  // The counter gives each case a name of its own, since the projects of earlier cases are not
  // closed in between.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "size" + std::to_string(n++);
    ProjektInfo* p = WaveIn(name.c_str(), thirtySeconds, c.flags, c.tracks, 44100);
    ASSERT_NE(p, nullptr);
    p->pi_MarkerCount[0] = c.markers;  // only counted
    p->pi_RangeCount = c.ranges;
    EXPECT_EQ(ProjectDiskSize(p, 0, nullptr), c.bytes);
    // The counts were set without any list entries behind them, so they go back to zero before
    // anything else uses the project.
    p->pi_MarkerCount[0] = 0;
    p->pi_RangeCount = 0;
  }
  ProjektInfo* wave = WaveIn("used", thirtySeconds, kSiDisk | kSiStereo, 1, 44100);
  ProjektInfo* other = WaveIn("unused", 1000, kSiDisk | kSiStereo, 1, 44100);
  ASSERT_NE(other, nullptr);
  ProjektInfo* arr = Arrangement("sa", 1, 44100, thirtySeconds);
  Place(arr, 0, wave, 0, 44100, 44100);  // one second from 1 s on
  // The sum holds one wave only: "unused" is open as well, but no object of the arrangement plays
  // it, so it adds nothing.
  EXPECT_EQ(ProjectDiskSize(arr, 0, nullptr), 5343327 + kArrangementDiskBytes);
  // The effect modules are visited; the caller keeps nothing of them.
  std::vector<::CAudioEffect*> effects(2, nullptr);
  // The vector goes in with two null entries and must come back empty, so the call clears what it
  // was handed rather than appending to it.
  EXPECT_EQ(ProjectDiskSize(arr, 0, nullptr, &effects), 5343327 + kArrangementDiskBytes);
  EXPECT_TRUE(effects.empty());
  // Without the unused material (no margin): 29 s of stereo 16-bit frames.
  int64_t unused = 0;
  // With 1 as the second argument the material no object plays is left out. The object uses 44100
  // of 1323000 frames, so 29 * 44100 * 4 = 5115600 bytes come off the size, and the same number is
  // returned through the pointer.
  EXPECT_EQ(ProjectDiskSize(arr, 1, &unused), 5343327 + kArrangementDiskBytes - 29 * 44100 * 4);
  EXPECT_EQ(unused, 29 * 44100 * 4);
}

// The request names a folder that does not exist, so these checks also show that asking for space
// needs no folder made beforehand. The answer depends on the real disk holding the test folder,
// which must have room for about 5.3 MB.
TEST_F(ProjectSize, TheFoldersOwnFileSystemIsAsked) {
  NewProjectRequest r;
  r.length = 30 * 44100;
  r.bits = 16;
  r.flags = kSiDisk | kSiStereo;
  r.folder = folder_ + "not/yet/made/";  // the nearest existing parent answers
  // The estimate for a project still to be made is 8 bytes below the size counted for the same
  // project once it exists: 9976 against 9984 beside the samples and overview.
  EXPECT_EQ(RequestDiskBytes(nullptr, r), 5292000 + 41343 + 9976);
  r.bits = 0;
  EXPECT_EQ(CheckDiskSpaceForProjekt(nullptr, r, 1.0, 1), kSpaceCancel);  // no bytes per sample
  r.bits = 16;
  EXPECT_EQ(CheckDiskSpaceForProjekt(nullptr, r, 1.0, 1), kSpaceGoOn);
  bridge_->bridge.ClearQuestions();
  // A need beyond any disk: without asking another folder, else the user
  // chooses among "Other &Directory", "Cancel" and "&Ignore".
  EXPECT_EQ(CheckDiskSpaceForProjekt(nullptr, r, 1e9, 0), kSpaceOtherFolder);
  EXPECT_TRUE(Messages().empty());
  struct Case {
    int button;
    // Buttons are numbered from 0 in the order they are shown, so 2 is "Ignore", which goes on
    // despite the lack of space.
    int answer;
  } cases[] = {{0, kSpaceOtherFolder}, {1, kSpaceCancel}, {2, kSpaceGoOn}};
  for (const Case& c : cases) {
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(c.button);
    EXPECT_EQ(CheckDiskSpaceForProjekt(nullptr, r, 1e9, 1), c.answer);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(folder_ + "not/yet/made/"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("but the new project"), std::string::npos);
  }
}

// The two ways of copying a wave are run on one ramp, whose values show which frames ended up in a
// copy. The arrangement's object shows what happens to users of the source.
TEST_F(ProjectSize, CopiesOfAWaveProjectAndOfItsRange) {
  ProjektInfo* wave = RampIn("whole", 20000);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* arr = Arrangement("wa", 1);
  Place(arr, 0, wave, 0, 500, 1000);
  const auto values = Values(wave);
  // Under its own name only saved.
  EXPECT_EQ(SaveProjectAsHD(wave, folder_ + "whole.wav", 0, 0, 0, 1), wave);
  ProjektInfo* copy = SaveProjectAsHD(wave, folder_ + "copy.wav", 1, 0, 0, 1);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, wave);
  EXPECT_EQ(copy->pi_Length, 20000);
  EXPECT_EQ(Values(copy), values);
  EXPECT_EQ(Objects(arr).at(0).source, copy);  // the objects follow the copy
  // The marked range with the markers inside it, placed from 0.
  ASSERT_NE(AddNamedMarker(wave, "in", 3000), nullptr);
  ASSERT_NE(AddNamedMarker(wave, "out", 9000), nullptr);
  // The right edge is exclusive: 2000 to 6000 gives 4000 frames. The marker at 3000 lands at 3000
  // - 2000 = 1000, and the one at 9000 lies outside and is dropped.
  wave->pi_RangeInfo.ri_Left = 2000;
  wave->pi_RangeInfo.ri_Right = 6000;
  ProjektInfo* part = SaveRangeAsNewProject(wave, folder_ + "part.wav", 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->pi_Length, 4000);
  const auto partValues = Values(part);
  EXPECT_EQ(std::vector<int16_t>(partValues.begin(), partValues.begin() + 4000),
            std::vector<int16_t>(values.begin() + 2000, values.begin() + 6000));
  ASSERT_EQ(part->pi_MarkerCount[0], 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&part->pi_Markers[0])->ml_Position, 1000);
  // Equal edges make an empty range, which is refused with null instead of giving a project of
  // length 0.
  wave->pi_RangeInfo.ri_Right = 2000;
  EXPECT_EQ(SaveRangeAsNewProject(wave, folder_ + "none.wav", 0), nullptr);  // nothing marked
}

// A disk that fills up half way through a saved copy leaves no copy and no
// file of it behind, and the objects with the source they played.
TEST_F(ProjectSize, AFullDiskHalfWayLeavesNoCopyBehind) {
  // The number is how many writes succeed before the disk counts as full, so the failure falls at
  // different stages of the save, from the very first write on.
  for (const int passing : {0, 1, 2, 4, 9}) {
    for (const bool range : {false, true}) {
      SCOPED_TRACE(std::to_string(passing) + (range ? " range" : " whole"));
      // Each round needs its own name because the wave stays open after it, and so does the
      // arrangement when the fault is not reached.
      const std::string name = "fd" + std::to_string(passing) + (range ? "r" : "w");
      ProjektInfo* wave = RampIn(name.c_str(), 300000);
      ASSERT_NE(wave, nullptr);
      ProjektInfo* arr = Arrangement(("a" + name).c_str(), 1);
      Place(arr, 0, wave, 0, 500, 1000);
      wave->pi_RangeInfo.ri_Left = 1000;
      wave->pi_RangeInfo.ri_Right = 250000;
      const auto values = Values(wave);
      const auto objects = Objects(arr);
      // The listing is taken once the wave and the arrangement exist, so a difference afterwards
      // can only come from the copy. It is sorted because directory iteration has no defined
      // order.
      std::vector<std::string> before;
      for (const auto& e : fs::directory_iterator(folder_)) before.push_back(e.path().filename().string());
      std::sort(before.begin(), before.end());
      ProjektInfo* copy = nullptr;
      bool hit = false;
      {
        // The fault is confined to this block, so the checks and the closing below work with
        // normal writes again.
        platform::ScopedWriteFault fault(passing);
        copy = range ? SaveRangeAsNewProject(wave, folder_ + name + "-copy.wav", 0)
                     : SaveProjectAsHD(wave, folder_ + name + "-copy.wav", 0, 0, 0, 1);
        hit = platform::WriteFaultsHit() > 0;
      }
      // A save that needs no more writes than are let through never meets the fault, and then
      // success is the right result.
      if (!hit) {
        // Every write went through before the fault: the copy is made.
        EXPECT_NE(copy, nullptr);
        continue;
      }
      EXPECT_EQ(copy, nullptr);
      std::vector<std::string> after;
      for (const auto& e : fs::directory_iterator(folder_)) after.push_back(e.path().filename().string());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before);
      EXPECT_EQ(Values(wave), values);
      EXPECT_EQ(Objects(arr), objects);
      CloseProjekt(arr, 0);
    }
  }
}

class Relink : public arrtest::ArrangementTest {};

// The source has two tracks and the target one, so of two objects only the one on the first track
// can move. The call still returns 1 and reports the object left behind.
TEST_F(Relink, ObjectsMoveToAnotherWaveWithTheirTrack) {
  ProjektInfo* pair = WaveIn("pair", 5000, kSiRam, 2);
  ProjektInfo* mono = WaveIn("mono", 5000, kSiRam, 1);
  ProjektInfo* arr = Arrangement("ra", 2);
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(mono, nullptr);
  PlayListEntry* left = Place(arr, 0, pair, 100, 1000, 500, 0);
  PlayListEntry* right = Place(arr, 1, pair, 100, 1000, 500, 1);
  const auto before = Objects(arr);

  // Asked and refused: nothing moves.
  bridge_->bridge.QueueRequesterAnswer(1);
  // The fourth argument makes the call ask first, and button 1 refuses. The result 0 goes with an
  // unchanged object list.
  EXPECT_EQ(MoveObjectsBetweenWaves(pair, mono, 10, 1, 1, nullptr), 0);
  EXPECT_EQ(Objects(arr), before);

  // This also drops the message of the refused question, so that exactly one message can be
  // expected below.
  bridge_->bridge.ClearQuestions();
  const int usersBefore = GetTrack(mono, 0)->si_Users;
  EXPECT_EQ(MoveObjectsBetweenWaves(pair, mono, 10, 0, 1, nullptr), 1);
  EXPECT_EQ(left->ple_PI, mono);
  EXPECT_EQ(left->ple_SI, GetTrack(mono, 0));
  // The third argument shifts the position in the source: 1000 + 10 = 1010, and the end moves
  // along to 1510. The length of 500 and the place in the arrangement stay.
  EXPECT_EQ(left->ple_SourceOffset, 1010);
  EXPECT_EQ(left->ple_SourceEnd, 1510);
  EXPECT_EQ(left->ple_StartZeit, 100);
  EXPECT_EQ(right->ple_PI, pair);  // the mono wave has no second track
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], kTroubleChangingObjectsText);
  // The live object and the step's copy of it hold the mono track.
  EXPECT_EQ(GetTrack(mono, 0)->si_Users, usersBefore + 2);
  const auto after = Objects(arr);
  // One step (after the state before), which undo and redo walk through to
  // identical object lists.
  EXPECT_EQ(arr->pi_UndoCount, 2);
  UndoProjektStep(arr, 1);
  EXPECT_EQ(Objects(arr), before);
  RedoProjektStep(arr);
  EXPECT_EQ(Objects(arr), after);
}

// Detaching takes the source from the objects but leaves an index to a missing-file entry, and
// reattaching finds them again by that index. The object playing the other wave must pass through
// both steps untouched.
TEST_F(Relink, DetachedObjectsComeBackWhereTheyWere) {
  ProjektInfo* wave = WaveIn("gone", 5000, kSiRam, 1);
  ProjektInfo* other = WaveIn("back", 5000, kSiRam, 1);
  ProjektInfo* arr = Arrangement("da", 2);
  Place(arr, 0, wave, 100, 1000, 500);
  Place(arr, 1, wave, 900, 0, 50);
  Place(arr, 1, other, 2000, 0, 50);
  ASSERT_NE(CreateUndoProjekt(arr, 0, kUndoForce, 0, 0), nullptr);  // a snapshot holds them too
  auto before = Objects(arr);
  PlayListEntry* first = ListFirstAs<PlayListEntry>(&GetTrack(arr, 0)->si_Objects);
  ASSERT_NE(first, nullptr);
  const std::string file = GetObjectFileName(first);
  EXPECT_EQ(file, GetProjektFileName(wave)) << "a RAM wave has no sample file: its project file";
  const int32_t index = DetachObjectsFromWave(wave);
  ASSERT_GT(index, 0);
  EXPECT_EQ(GetObjectFileName(first), file) << "detached, the object still names its file";
  // Zero stands for no missing entry. The index is put back two lines on, because reattaching
  // would otherwise pass this object over and count 3 instead of 4.
  first->ple_MissingIndex = 0;
  EXPECT_EQ(GetObjectFileName(first), "") << "neither a source nor a missing entry";
  first->ple_MissingIndex = index;
  EXPECT_EQ(GetObjectFileName(nullptr), "");
  // The count reaches zero only because the snapshot's copies let go of the wave along with the
  // live objects.
  EXPECT_EQ(GetTrack(wave, 0)->si_Users, 0);
  for (const auto& o : Objects(arr)) {
    if (o.start != 2000) {
      EXPECT_EQ(o.source, nullptr);
    }
  }
  ASSERT_NE(MissingFileOfIndex(index), nullptr);
  // The live objects and the snapshot's own copies of them.
  EXPECT_EQ(ReattachObjects(index, other, 0), 4);
  // Only the source is changed in the expected list, so positions, offsets and lengths must have
  // survived the round trip.
  for (auto& o : before) o.source = other;
  EXPECT_EQ(Objects(arr), before);
  ASSERT_EQ(UndoProjektStep(arr, 1), 0);  // to the snapshot: its copies play `other` too
  EXPECT_EQ(Objects(arr), before);
  EXPECT_EQ(ReattachObjects(index, wave, 0), 0);  // none left with that index
}

// The same replacement runs once with a target that can be reached and once with one in a folder
// that does not exist. In both rounds the object must end up on the returned project with its
// offset of 100 kept.
TEST_F(Relink, ReplacingAFileMovesItsPartsOrSaysWhyNot) {
  importtest::WavSpec spec;
  spec.rate = 8000;
  for (int i = 0; i < 4000; ++i) importtest::Put16(spec.data, static_cast<uint32_t>(i * 3));
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable ? "moved" : "target folder missing");
    std::string path = folder_ + "split.wav";
    importtest::WriteBytes(path, importtest::BuildWav(spec));
    // The numbered files beside the wave are looked at only for their presence, so a few arbitrary
    // bytes will do.
    importtest::WriteBytes(folder_ + "split.W01", {1, 2, 3});
    importtest::WriteBytes(folder_ + "split.W02", {4, 5, 6});
    ProjektInfo* wave = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* arr = Arrangement(reachable ? "fa" : "fb", 1);
    Place(arr, 0, wave, 10, 100, 200);
    const std::string target = reachable ? folder_ + "renamed.wav" : folder_ + "missing/renamed.wav";
    bridge_->bridge.ClearQuestions();
    // From here on the test uses only the returned project and does not assume that it is still
    // the one passed in.
    ProjektInfo* now = ReplaceWaveFile(wave, target);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Objects(arr).at(0).source, now);
    EXPECT_EQ(Objects(arr).at(0).offset, 100);
    // One object plays the file, so a count of 1 shows that the use was neither lost nor counted
    // twice.
    EXPECT_EQ(GetTrack(now, 0)->si_Users, 1);
    if (reachable) {
      EXPECT_TRUE(fs::exists(folder_ + "renamed.wav"));
      EXPECT_TRUE(fs::exists(folder_ + "renamed.W01"));
      EXPECT_TRUE(fs::exists(folder_ + "renamed.W02"));
      EXPECT_FALSE(fs::exists(folder_ + "split.W01"));
      EXPECT_FALSE(fs::exists(folder_ + "split.wav"));
      EXPECT_TRUE(Messages().empty());
    } else {
      // Told, and the objects play the file where it still is.
      ASSERT_FALSE(Messages().empty());
      EXPECT_NE(Messages()[0].find("could not be renamed"), std::string::npos);
      EXPECT_TRUE(fs::exists(folder_ + "split.wav"));
    }
    CloseProjekt(arr, 0);
    CloseProjekt(now, 0);
    // The folder is emptied so the second round cannot find files renamed by the first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
}

// Three objects play the old wave and the first two are selected. That gives the expected counts:
// 1 for the object alone, 2 for the selection, and 3 when no object is passed, where no question
// about the choice comes up.
TEST_F(Relink, ChangingAnObjectsWaveAsksWhichObjects) {
  struct Case {
    const char* what;
    bool withObject;
    int button;  // of the four-button question; -1 none asked
    int64_t newLength;
    int result;
    int movedObjects;
  } cases[] = {
      {"this object only", true, 0, 5000, 1, 1},
      {"the selected ones", true, 1, 5000, 1, 2},
      {"cancelled", true, 3, 5000, 0, 0},
      {"every object of the arrangement", false, -1, 5000, 1, 3},
      {"a short file is told, and cancelled", false, -1, 100, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = std::to_string(n++);
    ProjektInfo* old = WaveIn(("old" + id).c_str(), 5000, kSiRam, 1);
    ProjektInfo* fresh = WaveIn(("new" + id).c_str(), c.newLength, kSiRam, 1);
    ProjektInfo* arr = Arrangement(("ca" + id).c_str(), 1);
    PlayListEntry* a = Place(arr, 0, old, 0, 0, 1000);
    PlayListEntry* b = Place(arr, 0, old, 2000, 100, 1000);
    Place(arr, 0, old, 4000, 200, 1000);
    a->ple_Flags = b->ple_Flags = 0x1;
    const std::string file = folder_ + "new" + id + ".wav";
    importtest::WriteBytes(file, {0});
    // The hook hands out the prepared project for this path, so the one-byte file is never read as
    // audio. It captures locals of this round by reference and is therefore reset before the round
    // ends.
    GetRelinkHooks().openFile = [&](const std::string& path) { return path == file ? fresh : nullptr; };
    bridge_->bridge.ClearQuestions();
    if (c.button >= 0) bridge_->bridge.QueueRequesterAnswer(c.button);
    // The short case asks no four-button question, so this is the only answer in the queue and
    // goes to the warning.
    if (c.newLength < 1000) bridge_->bridge.QueueRequesterAnswer(1);  // "Cancel" the short-file warning
    const int undoBefore = arr->pi_UndoCount;
    EXPECT_EQ(ChangeObjectWave(old, 0, file, arr, c.withObject ? a : nullptr), c.result);
    int moved = 0;
    // Each comparison adds 0 or 1, which counts the objects now playing the new wave.
    for (const auto& o : Objects(arr)) moved += o.source == fresh;
    EXPECT_EQ(moved, c.movedObjects);
    if (c.result == 1) {
      EXPECT_GT(arr->pi_UndoCount, undoBefore);
    }
    if (c.newLength < 1000) {
      ASSERT_FALSE(Messages().empty());
      EXPECT_NE(Messages()[0].find("shorter"), std::string::npos);
    }
    GetRelinkHooks() = RelinkHooks{};
    CloseProjekt(arr, 0);
  }
}

}  // namespace
}  // namespace rx
