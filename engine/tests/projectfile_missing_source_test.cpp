// An arrangement whose source sound went away since it was saved: the
// user is asked about the sound file itself (the wave project file beside
// it is still there), a save of what was opened keeps every object and
// every reference as the file held them, and once the sound is back the
// arrangement plays it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/object_duplicate.h"
#include "engine/edit/relink.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/project/objects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx::projectfile {
namespace {

namespace fs = std::filesystem;

class MissingSourceTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetProjectFileHooks() = ProjectFileHooks{};
    GetMissingFileList().Clear();
    dir_ = Folder() + "sounds/";
    fs::create_directories(dir_);
    fs::create_directories(Folder() + "away");
    // As the program opens them: a wave project file, or a sound file the
    // user points at.
    GetProjectFileHooks().openWave = [](const std::string& path, int) {
      WaveProjectHeader h;
      if (ReadWaveProjectHeader(path, &h)) return LoadWaveProjectFile(path, true);
      std::string name = path;
      return LoadHDProjekt(name, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
    };
  }
  void TearDown() override {
    for (ProjektInfo* p : arrangements_) ReleaseProjektFileState(p);
    GetMissingFileList().Clear();
    ProjectTest::TearDown();
  }

  // A sound file opened in place, with its wave project file written
  // beside it, as an import leaves them.
  ProjektInfo* Sound(const std::string& name, int16_t level) {
    importtest::WriteWav16(dir_ + name + ".wav", std::vector<int16_t>(4000, level));
    std::string path = dir_ + name + ".wav";
    ProjektInfo* w = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
    EXPECT_NE(w, nullptr) << name;
    if (w == nullptr) return nullptr;
    EXPECT_EQ(WriteProjektFile(w, ProjektFilePath(w), false, 0, nullptr), 1);
    EXPECT_TRUE(fs::exists(dir_ + name + ".HDP")) << ProjektFilePath(w);
    return w;
  }

  // Two tracks, one object each: "low" on the first from 0, "high" on the
  // second from 500, each with a gain, a fade and a name of its own.
  std::string SaveArrangement() {
    ProjektInfo* low = Sound("low", 3000);
    ProjektInfo* high = Sound("high", 9000);
    ProjektInfo* a = Keep(Arrangement("pair", 2, 44100, 20000));
    int track = 0;
    for (ProjektInfo* w : {low, high}) {
      SetActiveProject(w);
      PlayListEntry* o = InsertNewObject(a, track * 500, track, 0, 0, 0, track ? "high" : "low", 0, nullptr,
                                         kFadeNoRatios, 0);
      EXPECT_NE(o, nullptr);
      if (o == nullptr) break;
      o->ple_SourceOffset = 100;
      o->ple_SourceEnd = 3900;
      o->ple_EndZeit = o->ple_EffEndZeit = o->ple_StartZeit + 3800;
      o->ple_Gain = 20000 + track;
      o->ple_FadeIn = 250;
      ++track;
    }
    SetActiveProject(nullptr);
    const std::string path = Folder() + "pair.VIP";
    EXPECT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    CloseEverything();
    return path;
  }

  void CloseEverything() {
    for (ProjektInfo* p : arrangements_) {
      ReleaseProjektFileState(p);
      CloseProjekt(p, 0);
    }
    arrangements_.clear();
    while (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts)) CloseProjekt(w, 0);
  }

  ProjektInfo* Keep(ProjektInfo* p) {
    if (p != nullptr) arrangements_.push_back(p);
    return p;
  }

  static PlayListEntry* FirstObject(ProjektInfo* a, int track) {
    return ListFirstAs<PlayListEntry>(&GetTrack(a, track)->si_Objects);
  }

  std::string dir_;
  std::vector<ProjektInfo*> arrangements_;
};

// The record of the object on `track` and the "file" entry it names.
struct Reference {
  ObjectChunk object;
  FileEntryChunk file;
};
Reference ReferenceOf(const ProjectFileDocument& d, int track) {
  Reference r;
  r.object = d.tracks.at(track).objects.at(0).objc;
  r.file = d.files.at(r.object.I32(ObjectChunk::kFileNumber));
  return r;
}

// Each sound in turn goes away: the first entry of the file list (the
// entries are numbered again: the found one comes first) or the last.
TEST_F(MissingSourceTest, TheUserIsAskedAboutTheSoundAndASaveKeepsItsObjectAsItWasRead) {
  for (const char* gone : {"high", "low"}) {
    SCOPED_TRACE(gone);
    const std::string path = SaveArrangement();
    const ProjectReadResult first = LoadProjectFile(path);
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(first.doc.files.size(), 2u);
    const std::string sound = dir_ + gone + ".wav";
    fs::rename(sound, Folder() + "away/" + gone + ".wav");

    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(2);  // "Skip"
    uint32_t opt = 0;
    ProjektInfo* b = Keep(LoadPlayListProjekt(path, false, false, &opt));
    ASSERT_NE(b, nullptr);
    const std::vector<std::string> asked = Messages();
    ASSERT_EQ(asked.size(), 1u) << "one question, about the sound; no message about the project file";
    EXPECT_NE(asked[0].find("\"" + sound + "\""), std::string::npos) << asked[0];
    EXPECT_EQ(asked[0].find(".HDP"), std::string::npos) << asked[0];
    const int lost = std::string(gone) == "high" ? 1 : 0;
    ASSERT_NE(FirstObject(b, lost), nullptr) << "the object whose sound is away is still there";
    EXPECT_EQ(FirstObject(b, lost)->ple_SI, nullptr);
    ASSERT_NE(FirstObject(b, 1 - lost), nullptr);
    EXPECT_NE(FirstObject(b, 1 - lost)->ple_SI, nullptr);

    // Ctrl+S: no question (the reference to the sound is there to keep),
    // and every object record and reference as the file held them.
    bridge_->bridge.ClearQuestions();
    ASSERT_EQ(SaveVipProjekt(b, true, 0), b);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const ProjectReadResult again = LoadProjectFile(path);
    ASSERT_TRUE(again.ok);
    ASSERT_EQ(again.doc.files.size(), 2u);
    for (int track = 0; track < 2; ++track) {
      SCOPED_TRACE(track);
      const Reference was = ReferenceOf(first.doc, track), now = ReferenceOf(again.doc, track);
      EXPECT_EQ(now.file, was.file) << "the object names the file it named";
      ObjectChunk renumbered = was.object;
      renumbered.SetI32(ObjectChunk::kFileNumber, now.object.I32(ObjectChunk::kFileNumber));
      if (track == lost) {
        EXPECT_EQ(now.object, renumbered) << "the record of the object whose sound is away changed";
      } else {
        EXPECT_EQ(now.object.I64(ObjectChunk::kStart), was.object.I64(ObjectChunk::kStart));
      }
    }
    CloseEverything();

    // The sound back: the saved arrangement plays both again, as saved.
    fs::rename(Folder() + "away/" + gone + ".wav", sound);
    bridge_->bridge.ClearQuestions();
    ProjektInfo* c = Keep(LoadPlayListProjekt(path, false, false, &opt));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Messages().empty());
    for (int track = 0; track < 2; ++track) {
      PlayListEntry* o = FirstObject(c, track);
      ASSERT_NE(o, nullptr) << track;
      ASSERT_NE(o->ple_PI, nullptr) << track;
      EXPECT_EQ(std::string(o->ple_PI->pi_Name), std::string(track ? "high" : "low") + ".HDP");
      EXPECT_EQ(o->ple_StartZeit, track * 500);
      EXPECT_EQ(o->ple_SourceOffset, 100);
      EXPECT_EQ(o->ple_Gain, 20000u + track);
    }
    CloseEverything();
    GetMissingFileList().Clear();
  }
}

// An object the user moves while its sound is away is saved where it was
// put, still naming its sound, its channel and its storage as read.
TEST_F(MissingSourceTest, AMovedObjectKeepsWhatOnlyItsSoundCouldTell) {
  const std::string path = SaveArrangement();
  const ProjectReadResult first = LoadProjectFile(path);
  ASSERT_TRUE(first.ok);
  fs::rename(dir_ + "high.wav", Folder() + "away/high.wav");
  uint32_t opt = kLoadQuiet;
  ProjektInfo* b = Keep(LoadPlayListProjekt(path, false, false, &opt));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(Messages().empty()) << "a quiet load asks nothing";
  PlayListEntry* o = FirstObject(b, 1);
  ASSERT_NE(o, nullptr);
  o->ple_StartZeit += 1000;
  o->ple_EndZeit += 1000;
  o->ple_EffEndZeit += 1000;
  ASSERT_EQ(SaveVipProjekt(b, false, 0), b);
  const ProjectReadResult again = LoadProjectFile(path);
  ASSERT_TRUE(again.ok);
  const Reference was = ReferenceOf(first.doc, 1), now = ReferenceOf(again.doc, 1);
  EXPECT_EQ(now.file, was.file);
  EXPECT_EQ(now.object.I64(ObjectChunk::kStart), 1500);
  EXPECT_EQ(now.object.I32(ObjectChunk::kChannel), was.object.I32(ObjectChunk::kChannel));
  EXPECT_EQ(now.object.I32(ObjectChunk::kOnDisk), was.object.I32(ObjectChunk::kOnDisk));
  EXPECT_NE(was.object.I32(ObjectChunk::kOnDisk), 0) << "the fixture's sound lies on disk";
}

// Objects that name a sound that is away without having been read so: a
// copy made of one after the load, and the objects of a wave project that
// went away while the program ran. A save lists the sound for them too.
TEST_F(MissingSourceTest, CopiesAndDetachedObjectsNameTheirSoundInTheSave) {
  struct Case {
    const char* what;
    bool soundAway;  // the high sound is away when the arrangement opens
  } const cases[] = {{"a copy of an object read without its sound", true},
                     {"objects whose wave project went away", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = SaveArrangement();
    const ProjectReadResult first = LoadProjectFile(path);
    ASSERT_TRUE(first.ok);
    if (c.soundAway) fs::rename(dir_ + "high.wav", Folder() + "away/high.wav");
    uint32_t opt = kLoadQuiet;
    ProjektInfo* b = Keep(LoadPlayListProjekt(path, false, false, &opt));
    ASSERT_NE(b, nullptr);
    PlayListEntry* o = FirstObject(b, 1);
    ASSERT_NE(o, nullptr);
    if (c.soundAway) {
      o->ple_Flags |= kObjectSelected;
      ASSERT_EQ(DuplicateSelectedObjects(b, 1, 0), 1);
    } else {
      ASSERT_NE(o->ple_PI, nullptr);
      EXPECT_GT(DetachObjectsFromWave(o->ple_PI), 0);
    }
    ASSERT_EQ(SaveVipProjekt(b, false, 0), b);
    const ProjectReadResult again = LoadProjectFile(path);
    ASSERT_TRUE(again.ok);
    const auto& objects = again.doc.tracks.at(1).objects;
    ASSERT_EQ(objects.size(), c.soundAway ? 2u : 1u);
    for (const StoredObject& so : objects) {
      const int32_t number = so.objc.I32(ObjectChunk::kFileNumber);
      ASSERT_GE(number, 0) << "an object saved without its sound";
      ASSERT_LT(number, static_cast<int32_t>(again.doc.files.size()));
      // The wave project file, or (for a project gone while the program
      // ran) the sound file it played: either opens it again.
      const std::string name = again.doc.files[number].Text(FileEntryChunk::kName, 128);
      EXPECT_TRUE(name == "high.HDP" || name == "high.wav") << name;
    }
    CloseEverything();
    if (c.soundAway) fs::rename(Folder() + "away/high.wav", dir_ + "high.wav");
    GetMissingFileList().Clear();
  }
}

// "Search": the user points at the sound where it went; the object plays
// it, and the next save names that file.
TEST_F(MissingSourceTest, TheUserPointsAtTheSoundWhereItWent) {
  const std::string path = SaveArrangement();
  const std::string moved = Folder() + "away/high.wav";
  fs::rename(dir_ + "high.wav", moved);
  bridge_->bridge.QueueRequesterAnswer(0);  // "Search"
  bridge_->bridge.QueueFileDialogAnswer({moved});
  uint32_t opt = 0;
  ProjektInfo* b = Keep(LoadPlayListProjekt(path, false, false, &opt));
  ASSERT_NE(b, nullptr);
  PlayListEntry* o = FirstObject(b, 1);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->ple_PI, nullptr) << "the chosen sound was not opened";
  EXPECT_EQ(std::string(o->ple_PI->pi_Folder) + o->ple_PI->pi_Name, Folder() + "away/high.HDP");
  EXPECT_TRUE(GetMissingFileList().Entries().empty());
}

}  // namespace
}  // namespace rx::projectfile
