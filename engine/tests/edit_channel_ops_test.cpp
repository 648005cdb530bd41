// Channel operations: swap (interleaved and two tracks, mono refused
// untouched), split into "_Left"/"_Right", join of two monos, mono to
// stereo, and the arrangement forms that replace the selected object.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/edit/channel_ops.h"
#include "engine/import/sampledata.h"
#include "engine/storage/projectpaths.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/project/undo.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/systembase.h"
#include "platform/base/writefault.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

using V = std::vector<double>;
using edittest::ReadValues;
using edittest::TrackBytes;
using edittest::WriteValues;

// Builds small wave projects with known sample values, runs one channel operation on each, and
// compares the result value by value with the input. Waves come from the helpers below; results
// come back through output pointers or, for an arrangement, in its tracks. Each refusal is checked
// from two sides, the return value 0 and what must stay untouched, often with the message shown.
// Projects stay open within a test, and several checks rely on that: a second split or conversion
// has to find the first one's names taken. The arrangement tests reuse these helpers through a
// derived fixture.
class ChannelOpsTest : public edittest::EditTest {
 protected:
  // The track is interleaved, so even indices are left and odd ones right. Left values are never
  // negative and right ones never positive, which makes a swapped or mixed channel show at any
  // frame: frame 300 holds 600 on the left and -602 on the right.
  ProjektInfo* Stereo(const char* name, int64_t frames, int rate = 44100) {
    ProjektInfo* p = Wave(name, frames, rate, 16, kSiRam | kSiStereo, 1);
    V v(static_cast<size_t>(frames * 2));
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 == 0) ? static_cast<double>(i % 1000) : -1.0 - static_cast<double>(i % 777);
    WriteValues(GetProjektSample(p, 0), v);
    return p;
  }
  // Every frame has the same value, so a test can tell by the value alone which source a frame
  // came from, or that it is filler.
  ProjektInfo* Mono(const char* name, int64_t frames, double value, int rate = 44100, int bits = 16) {
    ProjektInfo* p = Wave(name, frames, rate, bits, kSiRam | kSiMono, 1);
    WriteValues(GetProjektSample(p, 0), V(static_cast<size_t>(frames), value));
    return p;
  }
};

TEST_F(ChannelOpsTest, SwapTwiceRestoresTheBytesAndMonoIsRefusedUntouched) {
  ProjektInfo* s = Stereo("swap", 3000);
  SampleInfo* t = GetProjektSample(s, 0);
  // The raw bytes are kept beside the values because the second swap has to restore the track
  // exactly, not just to equal sample values.
  const auto before = TrackBytes(t);
  const V values = ReadValues(t);
  EXPECT_EQ(SwapChannels(s, 100, 2000), 1);
  const V swapped = ReadValues(t);
  // The frames lie on both sides of each border, since the range is half open: 100 and 1999 are
  // swapped, 99 and 2000 are not. At frame 100 the left value 200 becomes -202.
  for (int64_t f : {0, 99, 100, 1999, 2000, 2999}) {
    const bool inside = f >= 100 && f < 2000;
    EXPECT_EQ(swapped[2 * f], values[2 * f + (inside ? 1 : 0)]) << f;
    EXPECT_EQ(swapped[2 * f + 1], values[2 * f + (inside ? 0 : 1)]) << f;
  }
  EXPECT_EQ(SwapChannels(s, 2000, 100), 1);  // reversed borders are the same range
  EXPECT_EQ(TrackBytes(t), before);

  // Two mono tracks are left and right.
  ProjektInfo* two = Wave("two", 500, 44100, 16, kSiRam, 2);
  WriteValues(GetProjektSample(two, 0), V(500, 11));
  WriteValues(GetProjektSample(two, 1), V(500, -22));
  EXPECT_EQ(SwapChannels(two, 0, 500), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(two, 0)), V(500, -22));
  EXPECT_EQ(ReadValues(GetProjektSample(two, 1)), V(500, 11));

  // Mono: the message, and neither a change nor a change mark.
  ProjektInfo* mono = Mono("mono", 100, 5);
  // Taken before the refused call, so that the comparison below shows the project was not marked
  // as changed.
  const int changes = mono->pi_ChangeCount;
  EXPECT_FALSE(CanSwapChannels(mono));
  EXPECT_EQ(SwapChannels(mono, 0, 100), 0);
  EXPECT_EQ(Messages().back(), kSwapMonoText);
  EXPECT_EQ(mono->pi_ChangeCount, changes);
  EXPECT_EQ(ReadValues(GetProjektSample(mono, 0)), V(100, 5));
  // Equal borders make an empty range. It is refused even on a stereo project, with a message of
  // its own.
  EXPECT_EQ(SwapChannels(s, 50, 50), 0);
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
}

TEST_F(ChannelOpsTest, SplitGivesLeftAndRightProjectsWithFreeNames) {
  ProjektInfo* s = Stereo("band.rap", 1000);
  const V values = ReadValues(GetProjektSample(s, 0));
  ProjektInfo *l = nullptr, *r = nullptr;
  // The range is cut out, so both results are 500 frames long and their frame 0 is source frame
  // 200. The side is put in front of the extension, not after it.
  ASSERT_EQ(SplitStereoProjekt(s, 200, 700, 1, 0, 1, &l, &r), 1);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(l->pi_Name), "band_Left.rap");
  EXPECT_EQ(std::string(r->pi_Name), "band_Right.rap");
  EXPECT_EQ(l->pi_Length, 500);
  const V lv = ReadValues(GetProjektSample(l, 0)), rv = ReadValues(GetProjektSample(r, 0));
  ASSERT_EQ(lv.size(), 500u);
  for (size_t f = 0; f < 500; ++f) {
    // For f = 0 this compares with index 400 (value 400), and the line below with index 401 (value
    // -402).
    EXPECT_EQ(lv[f], values[2 * (200 + f)]);
    EXPECT_EQ(rv[f], values[2 * (200 + f) + 1]);
  }
  // The names are open now: the next split counts.
  ProjektInfo *l2 = nullptr, *r2 = nullptr;
  // The first pair must still be open here, as its names are what makes the counter start. The
  // number follows the side and again stands before the extension.
  ASSERT_EQ(SplitStereoProjekt(s, 0, 1000, 1, 0, 1, &l2, &r2), 1);
  EXPECT_EQ(std::string(l2->pi_Name), "band_Left1.rap");
  EXPECT_EQ(std::string(r2->pi_Name), "band_Right1.rap");

  ProjektInfo* mono = Mono("m", 100, 1);
  ProjektInfo *ml = nullptr, *mr = nullptr;
  EXPECT_EQ(SplitStereoProjekt(mono, 0, 100, 1, 0, 1, &ml, &mr), 0);
  EXPECT_EQ(Messages().back(), kSplitMonoText);
  // A refused split leaves the caller's pointer as it was, so a caller that starts with null can
  // test it.
  EXPECT_EQ(ml, nullptr);
}

TEST_F(ChannelOpsTest, JoinRunsOverTheLongerSourceAndClosesOnlyUnmodifiedSources) {
  const int rate = 8000;
  // The sources last 10 and 12 seconds, which is 80000 and 96000 frames at this rate. The join has
  // to run to 96000 and fill the left side with silence from frame 80000 on.
  ProjektInfo* left = Mono("take_Left.rap", 10 * rate, 1000, rate);
  ProjektInfo* right = Mono("take_Right.rap", 12 * rate, -2000, rate);
  left->pi_ChangeCount = 0;
  right->pi_ChangeCount = 3;  // unsaved work
  ProjektInfo* out = nullptr;
  ASSERT_EQ(JoinMonosToStereo(left, right, 0, 0, 0, 1, 0, 1, &out), 1);
  ASSERT_NE(out, nullptr);
  // The side is taken off the source name again, the reverse of what a split does.
  EXPECT_EQ(std::string(out->pi_Name), "take.rap");
  EXPECT_EQ(out->pi_Length, 12 * rate);
  const V v = ReadValues(GetProjektSample(out, 0));
  // These are the first frame, the last one with left material (79999), the first filled one
  // (80000) and the last of the result (95999).
  for (int64_t f : {int64_t{0}, int64_t{10} * rate - 1, int64_t{10} * rate, int64_t{12} * rate - 1}) {
    EXPECT_EQ(v[2 * f], f < 10 * rate ? 1000 : 0) << f;
    EXPECT_EQ(v[2 * f + 1], -2000) << f;
  }
  // The lookup goes by name because the left project is closed by now and its pointer must not be
  // followed.
  EXPECT_EQ(FindProjekt("take_Left.rap", 1, 0, nullptr), nullptr);  // closed
  EXPECT_EQ(FindProjekt("take_Right.rap", 1, 0, nullptr), right);   // kept: modified

  // The right source survived the join above and serves again here, now with a partner of 8 bits
  // instead of 16.
  ProjektInfo* eight = Mono("e", 100, 1, rate, 8);
  EXPECT_EQ(JoinMonosToStereo(right, eight, 0, 0, 0, 1, 0, 1, &out), 0);
  EXPECT_EQ(Messages().back(), kJoinBitsDifferText);
}

TEST_F(ChannelOpsTest, MonoBecomesStereoWithBothChannelsEqual) {
  ProjektInfo* m = Mono("voice.rap", 400, 0);
  V v(400);
  // A ramp from -200 to 199 gives every frame its own value, so a copy that starts one frame off
  // is noticed.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i) - 200;
  WriteValues(GetProjektSample(m, 0), v);
  ProjektInfo* s = nullptr;
  ASSERT_EQ(ConvertMonoToStereoProjekt(m, 100, 300, 0, &s, nullptr), 1);
  EXPECT_EQ(std::string(s->pi_Name), "voice_Stereo.rap");
  EXPECT_EQ(GetProjektSample(s, 0)->si_Channels, 2);
  const V out = ReadValues(GetProjektSample(s, 0));
  // 200 frames of two channels make 400 values. The source also has 400, so the size alone would
  // not show a wrong range; the loop below does, with v[100] = -100 expected first.
  ASSERT_EQ(out.size(), 400u);
  for (size_t f = 0; f < 200; ++f) {
    EXPECT_EQ(out[2 * f], v[100 + f]);
    EXPECT_EQ(out[2 * f + 1], v[100 + f]);
  }
  ProjektInfo* again = nullptr;
  ASSERT_EQ(ConvertMonoToStereoProjekt(m, 0, 400, 0, &again, nullptr), 1);
  EXPECT_EQ(std::string(again->pi_Name), "voice_Stereo1.rap");
  EXPECT_EQ(ConvertMonoToStereoProjekt(s, 0, 10, 0, &again, nullptr), 0);  // already stereo
}

// The stereo result of a conversion or a join never takes the name of a
// file already in its folder: the counter goes on past it.
TEST_F(ChannelOpsTest, ResultsNeverTakeTheNameOfAFileOnTheDisk) {
  const std::string folder = Folder();
  auto disk = [&](const char* name) { return Wave(name, 100, 44100, 16, kSiDisk | kSiWaveFile | kSiMono); };
  for (const char* kept : {"take_Stereo.wav", "duo.wav"}) {
    // These files are written directly and never opened as projects, so a look at the open names
    // alone would not find them.
    std::ofstream(folder + kept, std::ios::binary) << "another session";
  }
  ProjektInfo* converted = nullptr;
  ASSERT_EQ(ConvertMonoToStereoProjekt(disk("take.wav"), 0, 100, 0, &converted, nullptr), 1);
  // A search for the prefix at position 0 only is a "starts with" test; the extension after the
  // dot is left open.
  EXPECT_EQ(std::string(converted->pi_Name).rfind("take_Stereo1.", 0), 0u) << converted->pi_Name;
  ProjektInfo* joined = nullptr;
  ASSERT_EQ(JoinMonosToStereo(disk("duo_Left.wav"), disk("duo_Right.wav"), 0, 0, 0, 0, 0, 0, &joined), 1);
  EXPECT_EQ(std::string(joined->pi_Name).rfind("duo1.", 0), 0u) << joined->pi_Name;
  for (const char* kept : {"take_Stereo.wav", "duo.wav"}) {
    std::ifstream in(folder + kept, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "another session") << kept;
  }
}

// The name asked for a stereo result (mono to stereo, joining two monos)
// may be a file that is there. One the program has open, the source among
// them, is refused with a word and the dialog comes again: replacing it
// lost that file and made nothing. Any other is asked about once, and the
// answer decides.
TEST_F(ChannelOpsTest, AStereoResultNamedAsAFileThatIsThereAsksOnceAndNeverTakesAnOpenOne) {
  const std::string folder = Folder();
  enum Command { kConvert, kJoin };
  enum Answer { kNone, kOverwrite, kCancel };
  // With kNone no overwrite question may come at all, because the name belongs to an open project.
  // The other answers are for a closed file, where exactly one question is expected.
  struct Case {
    const char* what;
    Command command;
    const char* named;  // in the folder
    Answer answer;      // to the overwrite question, when it comes
    bool made;
  };
  const Case cases[] = {
      {"mono to stereo onto its own file", kConvert, "take.wav", kNone, false},
      {"mono to stereo onto another open project's file", kConvert, "other.wav", kNone, false},
      {"a join onto its left file", kJoin, "take.wav", kNone, false},
      {"mono to stereo onto a closed file, Cancel", kConvert, "plain.wav", kCancel, false},
      {"mono to stereo onto a closed file, Overwrite", kConvert, "plain.wav", kOverwrite, true},
      {"a join onto a closed file, Overwrite", kJoin, "plain.wav", kOverwrite, true},
  };
  // A file that cannot be opened reads as an empty string, which is why the text taken before the
  // command is asserted not to be empty.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  using Asked = platform::ScriptedUserBridge::Asked;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* take = Wave("take.wav", 1000, 44100, 16, kSiDisk | kSiWaveFile | kSiMono);
    ProjektInfo* other = Wave("other.wav", 500, 44100, 16, kSiDisk | kSiWaveFile | kSiMono);
    ASSERT_NE(take, nullptr);
    ASSERT_NE(other, nullptr);
    WriteValues(GetProjektSample(take, 0), V(1000, 1234));
    WriteValues(GetProjektSample(other, 0), V(500, -99));
    // The pages go to disk before the files are read for comparison. Otherwise a later write of
    // cached samples could change a file that the command itself left alone.
    FlushProjektPages(take);
    FlushProjektPages(other);
    std::ofstream(folder + "plain.wav", std::ios::binary) << "another session";
    const std::string named = folder + c.named;
    const std::string before = read(named);
    ASSERT_FALSE(before.empty());
    // The bridge keeps its questions across the cases, so only those from this index on belong to
    // the present one.
    const size_t askedBefore = bridge_->bridge.Questions().size();
    bridge_->bridge.QueueFileDialogAnswer({named});  // a second dialog is cancelled
    // Button 0 overwrites and button 1 cancels. Nothing is queued for an open file, as no such
    // question should use it up.
    if (c.answer != kNone) bridge_->bridge.QueueRequesterAnswer(c.answer == kOverwrite ? 0 : 1);
    ProjektInfo* made = nullptr;
    // Both commands get a 1 where the other tests pass 0, and here the name is expected to come
    // from a file dialog.
    const int done = c.command == kConvert ? ConvertMonoToStereoProjekt(take, 0, 1000, 1, &made, nullptr)
                                           : JoinMonosToStereo(take, other, 0, 0, 0, 0, 1, 0, &made);
    EXPECT_EQ(done, c.made ? 1 : 0);
    std::vector<Asked::Kind> asked;
    int overwriteQuestions = 0;
    std::string told;
    const auto& questions = bridge_->bridge.Questions();
    for (size_t i = askedBefore; i < questions.size(); ++i) {
      asked.push_back(questions[i].kind);
      if (questions[i].kind == Asked::kFileDialog) {
        // The file dialog must not ask about replacing by itself, or the user would answer the
        // same question twice.
        EXPECT_EQ(questions[i].flags & platform::ScriptedUserBridge::kAskedReplace, 0u) << "the dialog asks too";
      }
      if (questions[i].text == "The project\n" + named + "\nalready exists!\nOverwrite?") ++overwriteQuestions;
      if (questions[i].kind == Asked::kMessageBox) told = questions[i].text;
    }
    if (c.answer == kNone) {
      // The order matters: the name is given, it is refused with a message, and the dialog opens
      // again. That second dialog has no queued answer and ends the command.
      EXPECT_EQ(asked, (std::vector<Asked::Kind>{Asked::kFileDialog, Asked::kMessageBox, Asked::kFileDialog}));
      EXPECT_EQ(told, "A file with the same name is already being used.\nPlease choose another file name.");
      EXPECT_EQ(overwriteQuestions, 0);
    } else {
      EXPECT_EQ(overwriteQuestions, 1);
    }
    if (c.made) {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(GetProjektFileName(made), named);
      EXPECT_EQ(GetProjektSample(made, 0)->si_Channels, 2);
      // The first value is the left one, and in both commands it comes from `take`, so 1234 also
      // shows that the old text of the file was replaced.
      EXPECT_EQ(ReadValues(GetProjektSample(made, 0)).at(0), 1234);
    } else {
      EXPECT_EQ(read(named), before) << "the file named is as it was";
    }
    // Every case creates the same file names again, so the projects are closed before their folder
    // is emptied. The pointers of this round are dead afterwards.
    CloseAllProjekte(0);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
}

// A page of a new file that cannot be written: no half-made project stays
// open and no file is left behind; the source is as it was.
TEST_F(ChannelOpsTest, ASplitFailingHalfWayLeavesNothingBehind) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder, which is searched for leftovers below.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("rx-split-" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(folder);
  NewProjectRequest r;
  r.length = 300000;
  r.flags = kSiDisk | kSiWaveFile | kSiStereo;
  r.name = "tape.wav";
  r.folder = folder;
  ProjektInfo* s = CreateProjekt(&r);
  ASSERT_NE(s, nullptr);
  V v(600000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i % 3000);
  WriteValues(GetProjektSample(s, 0), v);
  // The source is written out completely before the fault is set, so that the failing write is one
  // of the split's and not a late page of the source.
  ASSERT_EQ(WriteAllPagesForProjekt(s), 1);
  // Two rounds put the failure at different points, the first at once and the second after some
  // writes have gone through and there is something to clean up.
  for (int passing : {0, 3}) {
    SCOPED_TRACE(passing);
    ProjektInfo *l = nullptr, *rt = nullptr;
    {
      // The fault lasts only for this block; the checks and the next round run with working
      // writes.
      platform::ScopedWriteFault fault(passing);
      EXPECT_EQ(SplitStereoProjekt(s, 0, 300000, 1, 0, 0, &l, &rt), 0);
    }
    EXPECT_EQ(l, nullptr);
    // A null output pointer does not prove that the project is gone, so the list of open projects
    // is searched as well, and then the folder.
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
      EXPECT_EQ(std::string(p->pi_Name).find("_Left"), std::string::npos) << p->pi_Name;
    }
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(e.path().filename().string().find("_Left"), std::string::npos) << e.path();
      EXPECT_EQ(e.path().filename().string().find("_Right"), std::string::npos) << e.path();
    }
  }
  EXPECT_EQ(ReadValues(GetProjektSample(s, 0)), v);
}

// An object chain member with the enhancer's width and side parameters.
class EnhancerStub : public CAudioEffect {
 public:
  // All three parameters start at 0, so a value of 0 found later means the split left that side
  // alone. The id is passed in because one stub stands for every member of the chain.
  EnhancerStub(AudioEffectId id, const TAFXStreamInfo* s) : CAudioEffect(0x3, 0x3, s) {
    SetEffectIdField(id);
    for (int32_t p : {13, 27, 30}) AddParameter(p, "p", -100.0f, 100.0f, 0.0f, 0);
  }
};
CAudioEffect* MakeEnhancerStub(AudioEffectId id, const TAFXStreamInfo* s) { return new EnhancerStub(id, s); }

// ---- arrangements ---------------------------------------------------------------------

class ChannelObjectsTest : public ChannelOpsTest {
 protected:
  static PlayListEntry* Placed(ProjektInfo* vip, ProjektInfo* wave, int track, int64_t at, int64_t from, int64_t to) {
    PlayListEntry* o = edittest::PlaceObject(vip, wave, track, at, from, to);
    // An unusual gain shows whether the new objects took over the settings of the one they
    // replace.
    o->ple_Gain = 40000;
    return o;
  }
};

TEST_F(ChannelObjectsTest, SplittingAnObjectAddsATrackAndUndoTakesItAllBack) {
  FactoryBindingsGuard bindings;
  for (int32_t id : effects::kObjectChainIds) RegisterAudioEffectConstructor(id, MakeEnhancerStub);
  ProjektInfo* s = Stereo("duo.rap", 2000);
  const V values = ReadValues(GetProjektSample(s, 0));
  ProjektInfo* vip = Arrangement("split.VIP", 1, 44100, 100000);
  // The object plays source frames 300 to 1300, so each new source holds 1000 frames and its
  // objects start at offset 0 instead of 300.
  Placed(vip, s, 0, 5000, 300, 1300);
  ASSERT_EQ(vip->pi_Mode, 1);
  // The range and the output pointers are empty here: the command works on the selected object,
  // and its results are found in the arrangement.
  ASSERT_EQ(SplitStereoProjekt(vip, 0, 0, 1, 0, 1, nullptr, nullptr), 1);
  // pi_Mode is the number of tracks here; the right side needs a second one.
  ASSERT_EQ(vip->pi_Mode, 2);
  const auto a = edittest::TrackObjects(vip, 0), b = edittest::TrackObjects(vip, 1);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(std::string(a[0]->ple_Name), "duo_Left");
  EXPECT_EQ(std::string(b[0]->ple_Name), "duo_Right");
  for (const PlayListEntry* o : {a[0], b[0]}) {
    EXPECT_EQ(o->ple_StartZeit, 5000);
    EXPECT_EQ(o->ple_SourceOffset, 0);
    EXPECT_EQ(o->ple_SourceEnd, 1000);
    EXPECT_EQ(o->ple_Gain, 40000u);
    EXPECT_EQ(o->ple_Flags & kObjectSelected, 0u);
  }
  // Each keeps its side of the image through its stereo enhancer, switched on.
  for (auto [o, side] : {std::pair{a[0], 30}, std::pair{b[0], 27}}) {
    // The left object has parameter 30 at -100 and the right one parameter 27, while the opposite
    // parameter stays at 0.
    CAudioEffect* chain = effects::GetObjectChainAt(o, 0);
    ASSERT_NE(chain, nullptr);
    CAudioEffect* e = chain->FindEffect(kStereoEnhancerId, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSwitchFlags() & 3u, 0u);
    EXPECT_EQ(e->GetParameterValueById(13), 100.0f);
    EXPECT_EQ(e->GetParameterValueById(side), -100.0f);
    EXPECT_EQ(e->GetParameterValueById(side == 30 ? 27 : 30), 0.0f);
  }
  // The first frames are source frame 300, so 600 on the left and -602 on the right.
  EXPECT_EQ(ReadValues(a[0]->ple_SI, 0, 1), V{values[2 * 300]});
  EXPECT_EQ(ReadValues(b[0]->ple_SI, 0, 1), V{values[2 * 300 + 1]});
  EXPECT_EQ(vip->pi_UndoCount, 2);
  // A single undo has to remove the added track and both new objects and bring back the one that
  // plays the stereo source.
  UndoProjektStep(vip, 1);
  EXPECT_EQ(vip->pi_Mode, 1);
  ASSERT_EQ(edittest::TrackObjects(vip, 0).size(), 1u);
  EXPECT_EQ(edittest::TrackObjects(vip, 0)[0]->ple_PI, s);
}

TEST_F(ChannelObjectsTest, AMonoObjectGetsAStereoSourceInItsPlace) {
  ProjektInfo* m = Mono("solo.rap", 3000, 77);
  ProjektInfo* vip = Arrangement("conv.VIP", 2, 44100, 100000);
  PlayListEntry* o = Placed(vip, m, 1, 700, 1000, 2500);
  // The id is copied now, since the object is replaced by the command and `o` should not be read
  // after it.
  const int32_t id = o->ple_Id;
  ASSERT_EQ(ConvertMonoToStereoProjekt(vip, 0, 0, 0, nullptr, nullptr), 1);
  const auto now = edittest::TrackObjects(vip, 1);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0]->ple_Id, id);
  EXPECT_EQ(now[0]->ple_StartZeit, 700);
  // Only the 1500 frames the object plays are converted, not the 3000 of its source, so the new
  // project is just as long.
  EXPECT_EQ(now[0]->ple_SourceEnd - now[0]->ple_SourceOffset, 1500);
  EXPECT_EQ(now[0]->ple_SI->si_Channels, 2);
  EXPECT_EQ(now[0]->ple_PI->pi_Length, 1500);
  // Without the snapshots only the new object plays anything.
  DeleteAllUndoSnapshots(vip);
  EXPECT_EQ(GetProjektSample(m, 0)->si_Users, 0);
  EXPECT_EQ(now[0]->ple_SI->si_Users, 1);
  // Nothing mono selected any more: nothing to do.
  const int undo = vip->pi_UndoCount;
  // With nothing to convert an arrangement reports 1 and records no undo step, unlike a wave
  // project that is already stereo, which gets 0.
  EXPECT_EQ(ConvertMonoToStereoProjekt(vip, 0, 0, 0, nullptr, nullptr), 1);
  EXPECT_EQ(vip->pi_UndoCount, undo);
}

}  // namespace
}  // namespace rx
