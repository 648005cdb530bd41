// Object edits of arrangements: the split, delete, shift and walker
// primitives, the automatic crossfades at cuts, copies between tracks and
// into undo snapshots, the object commands with their undo steps, and the
// way back when a command fails half way.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/services/settings_flags.h"
#include "engine/playback/object_limits.h"
#include "engine/edit/object_rules.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/undo.h"
#include "engine/project/undo_sharing.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "engine/mixing/plugin_chain.h"
#include "engine/mixing/track_mix.h"
#include "platform/testing/expect_failure.h"
#include "platform/base/profile.h"
#include "engine/edit/crossfade_presets.h"

namespace rx {
namespace {

using projecttest::ProjectTest;

// Moved on by hand in the tests, in milliseconds, to decide whether two edits lie close enough
// together to share an undo step.
int64_t gNow = 5000000;
int64_t FakeClock() { return gNow; }

// Everything an edit may change about the objects of every track, one
// line per object.
std::vector<std::string> Dump(const ProjektInfo* p) {
  std::vector<std::string> out;
  int track = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++track) {
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      // A list can hold references in place of objects, as undo snapshots do. The fields that
      // count are those of the object referred to, so the entry is resolved before it is printed.
      const PlayListEntry* o = ResolveEntry(e);
      char line[400];
      std::snprintf(line, sizeof line,
                    "%d:%d %lld-%lld src %lld-%lld fade %d/%d shape %d/%d flags %x group %u/%u hot %d "
                    "col %x/%x gain %u speed %.3f '%s'",
                    track, o->ple_Id, static_cast<long long>(o->ple_StartZeit),
                    static_cast<long long>(o->ple_EndZeit), static_cast<long long>(o->ple_SourceOffset),
                    static_cast<long long>(o->ple_SourceEnd), o->ple_FadeIn, o->ple_FadeOut, o->ple_FadeShape[0],
                    o->ple_FadeShape[1], o->ple_Flags, o->ple_Group, o->ple_SavedGroup, o->ple_Hotspot,
                    o->ple_Colour, o->ple_Colour1, o->ple_Gain, static_cast<double>(o->ple_Stretch), o->ple_Name);
      out.push_back(line);
    }
  }
  return out;
}

// Reads the counter kept with the list and does not walk it, so a list change that forgets the
// counter shows up in the tests.
int Count(const SampleInfo* t) { return t->si_ObjectCount; }

// Most tests place objects with Obj on the two-track vip_, run a primitive or a command, and
// compare either single fields or two full texts from Dump. As Dump includes ids, fades, flags and
// groups, equal texts mean that nothing of these was changed or lost on the way.
class ArrangementObjectsTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // Moves far past the time in which steps merge, so the first edit of a test cannot join the
    // last one of the test before.
    gNow += 100000;
    SetArrangementEditClock(&FakeClock);
    ClearUndoMergeKey();
    // Settings and hooks are program-wide; each test starts from their defaults and sets what it
    // needs by itself.
    GetArrangementEditSettings() = ArrangementEditSettings{};
    GetArrangementEditHooks() = ArrangementEditHooks{};
    wave_ = Wave("src.rap", 441000);
    vip_ = Arrangement("song.VIP", 2, 44100, 441000);
  }
  void TearDown() override {
    // Comes first, so that a test that stopped while growth was refused does not leave the pool
    // closed for what follows.
    SetPoolGrowthRefused(false);
    SetArrangementEditClock(nullptr);
    GetArrangementEditHooks() = ArrangementEditHooks{};
    // Several tests switch automatic crossfades on; left on, they would change the starts and ends
    // that other tests expect after a split.
    GetProjectSettings().autoCrossfade = false;
    ProjectTest::TearDown();
  }

  SampleInfo* Track(int i, ProjektInfo* p = nullptr) { return GetTrack(p ? p : vip_, i); }

  // An object playing the wave from `source` on.
  PlayListEntry* Obj(int track, int64_t start, int64_t end, int64_t source = 100000, ProjektInfo* p = nullptr) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    EXPECT_NE(o, nullptr);
    o->ple_SI = ListFirstAs<SampleInfo>(&wave_->pi_Samples);
    o->ple_PI = wave_;
    o->ple_StartZeit = start;
    o->ple_EndZeit = end;
    o->ple_EffEndZeit = end;
    // The default of 100000 leaves plenty of sound before the object's start. A crossfade pulls
    // the start back into that sound, so with a small source offset the fade would come out
    // shorter.
    o->ple_SourceOffset = source;
    o->ple_SourceEnd = source + (end - start);
    o->ple_SourceFrom = source;
    LockSample(o->ple_SI);
    SampleInfo* t = Track(track, p);
    InsertObjectSorted(o, t);
    // The new object may overlap a neighbour, so the values derived from the neighbours, such as
    // the effective ends, are worked out again for the whole track.
    UpdateTrackObjectFades(p ? p : vip_, t);
    return o;
  }

  // Duplicates the selection while the object pool holds two free entries
  // and may not grow.
  int DuplicateWithTwoEntriesLeft() {
    // The entries are taken from the pool but put into no track. They merely keep it short, and
    // are given back at the end.
    std::vector<PlayListEntry*> held;
    while (ActivePools()->pl.freeCount > 2) held.push_back(CreatePlayListEntry(__FILE__, __LINE__, kEntryObject));
    SetPoolGrowthRefused(true);
    int result = 0;
    {
      // Lives only as long as the command, so an internal failure reported after this block still
      // counts against the test.
      ExpectInternalFailure expect;
      result = DuplicateSelectedObjects(vip_, 0, 1);
    }
    // Growth is allowed again before anything else runs, whatever the command returned.
    SetPoolGrowthRefused(false);
    for (PlayListEntry* e : held) FreePlayListEntry(e, 0);
    return result;
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& q : bridge_->bridge.Questions()) out.push_back(q.text);
    return out;
  }
  bool Told(const std::string& part) {
    for (const auto& m : Messages()) {
      if (m.find(part) != std::string::npos) return true;
    }
    return false;
  }

  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
};

// ---- primitives ---------------------------------------------------------------------

TEST_F(ArrangementObjectsTest, DamagedCrossfadePresetsAreHeldToWhatAFadeCanBe) {
  platform::IniFile ini;
  ini.Parse("[CrossFade]\nCrossFadeTime=-2147483648\nCrossFadeOutTime=2147483647\nCrossFadeOffset=-2147483648\n"
            "InRatio=nan\nOutRatio=1e40\n");
  // Each bad value is held to a limit or dropped. The smallest int as a time becomes 0, the
  // largest becomes 3600000 and the smallest offset -3600000. A ratio that is not a number, or too
  // large for a float as 1e40 is, leaves the default in place.
  ReadCrossfadePresets(ini);
  const CrossfadePreset& p = CrossfadePresets()[0];
  EXPECT_EQ(p.time, 0);
  EXPECT_EQ(p.outTime, 3600000);
  EXPECT_EQ(p.offset, -3600000);
  EXPECT_EQ(p.inRatio, 0.0f);   // the default stays
  EXPECT_EQ(p.outRatio, 0.0f);
  // The doubled presets are made without overflow.
  EXPECT_EQ(CrossfadePresets()[1].outTime, 7200000);
  // The presets are program-wide. Reading an empty file brings the defaults back, among them the
  // 35 ms that the crossfade tests reckon with.
  ReadCrossfadePresets(platform::IniFile{});
  EXPECT_EQ(CrossfadePresets()[0].time, 35);
}

TEST_F(ArrangementObjectsTest, SplitsKeepEveryPieceWhereItBelongs) {
  // At an edge nothing happens; the walker splits only inside objects.
  {
    PlayListEntry* a = Obj(0, 1000, 2000);
    const auto before = Dump(vip_);
    // Returns 1 although nothing was cut: a position on an edge is no error for the walker.
    // SplitObjectAt answers the same case with null, as there is no right piece to hand back.
    EXPECT_EQ(SplitObjectsAtPosition(vip_, Track(0), 1000, 0), 1);
    EXPECT_EQ(SplitObjectsAtPosition(vip_, Track(0), 2000, 0), 1);
    EXPECT_EQ(SplitObjectAt(vip_, Track(0), a, 2000, 0, 0), nullptr);
    EXPECT_EQ(Dump(vip_), before);
  }
  // A next object already starting before P: the tail stays as a right
  // piece behind it.
  {
    PlayListEntry* a = Obj(1, 0, 1000, 0);
    Obj(1, 500, 1500, 50000);
    // The track then holds objects starting at 0, 500 and 800, so the right piece lies behind the
    // overlapping neighbour in the list and not directly behind the object it came from.
    PlayListEntry* right = SplitObjectAt(vip_, Track(1), a, 800, 0, 0);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(right, a);
    EXPECT_EQ(Count(Track(1)), 3);
    EXPECT_EQ(a->ple_EndZeit, 800);
    EXPECT_EQ(a->ple_SourceEnd, 800);
    EXPECT_EQ(right->ple_StartZeit, 800);
    EXPECT_EQ(right->ple_EndZeit, 1000);
    EXPECT_EQ(right->ple_SourceOffset, 800);
    // The piece is an object of its own and may not share the id of the one it was cut from.
    EXPECT_NE(right->ple_Id, a->ple_Id);
    EXPECT_TRUE(right->ple_Flags & kObjFlagTouched);
  }
  // Inside the fade-in of an object that a crossfade covers (the previous
  // object's effective end reaches P) the head is trimmed, no new piece.
  {
    ProjektInfo* p = Arrangement("fade.VIP", 1);
    Obj(0, 0, 1000, 0, p);
    PlayListEntry* b = Obj(0, 900, 2000, 20000, p);
    b->ple_FadeIn = 200;
    b->ple_Flags |= kObjFlagAutoCrossfade;
    // Fade and flag were set after Obj had worked out the track, so this has to run again before
    // the split looks at the effective ends.
    UpdateTrackObjectFades(p, Track(0, p));
    // The previous object reaches to 1000 and so covers the cut at 950. The object itself comes
    // back, shortened by 50 at the front: its start goes from 900 to 950 and its source from 20000
    // to 20050.
    EXPECT_EQ(SplitObjectAt(p, Track(0, p), b, 950, 0, 0), b);
    EXPECT_EQ(Count(Track(0, p)), 2);
    EXPECT_EQ(b->ple_StartZeit, 950);
    EXPECT_EQ(b->ple_SourceOffset, 20050);
    EXPECT_EQ(b->ple_FadeIn, 0);
  }
}

TEST_F(ArrangementObjectsTest, ACutInsideALongFadeInKeepsTheFadeAnchor) {
  // A fade-in of 800 with ratio 0.5 has its anchor 400 into the source;
  // cut at 500 the left piece's fade-in ends at the cut and keeps that
  // anchor: it becomes 200 long and the piece starts 300 later.
  PlayListEntry* o = Obj(0, 0, 1000, 10000);
  o->ple_FadeIn = 800;
  o->ple_FadeInOffset = 0.5;
  PlayListEntry* right = SplitObjectAt(vip_, Track(0), o, 500, 0, 0);
  ASSERT_NE(right, nullptr);
  // The anchor lies at 10000 + 0.5 * 800 = 10400 and the cut at source 10500. The 100 frames
  // between them are half of the new fade, which is therefore 200 long and begins at 10300, 300
  // later than before in source and in time.
  EXPECT_EQ(o->ple_SourceOffset, 10300);
  EXPECT_EQ(o->ple_StartZeit, 300);
  EXPECT_EQ(o->ple_FadeIn, 200);
  EXPECT_EQ(o->ple_FadeInAnchor, 10400);
  EXPECT_EQ(o->ple_EndZeit, 500);
  // Begins exactly at the cut and has no fade-in; the old one belongs to the left piece.
  EXPECT_EQ(right->ple_SourceOffset, 10500);
  EXPECT_EQ(right->ple_FadeIn, 0);
}

TEST_F(ArrangementObjectsTest, CrossfadeAtASecondCutTenSamplesOnFadesInAtMostNineteen) {
  GetProjectSettings().autoCrossfade = true;
  PlayListEntry* a = Obj(0, 1000, 50000);
  PlayListEntry* right = SplitObjectAt(vip_, Track(0), a, 1010, 1, 0);
  ASSERT_NE(right, nullptr);
  // Only 10 frames lie between the start at 1000 and the cut at 1010, far fewer than the 1543 of a
  // 35 ms fade. With 19 frames the half is 9 in whole numbers, so the right piece starts at 1001,
  // still behind the start of the left one.
  EXPECT_EQ(right->ple_FadeIn, 19);
  EXPECT_EQ(right->ple_StartZeit, 1010 - 9);
  EXPECT_TRUE(right->ple_Flags & kObjFlagAutoCrossfade);
  // The left piece is 10 samples long: its fade-out, centred on the cut,
  // is twice that.
  EXPECT_EQ(a->ple_FadeOut, 20);
  // Half of the 20 frames lies behind the cut: 1010 + 10.
  EXPECT_EQ(a->ple_EndZeit, 1020);
}

TEST_F(ArrangementObjectsTest, MarkedObjectsMoveBackIntoOrderOrIntoTheHoldingList) {
  Obj(0, 0, 100);
  Obj(0, 200, 300);
  PlayListEntry* c = Obj(0, 400, 500);
  c->ple_Flags |= kObjFlagRippleMark;
  // Moves only the marked object, from 400 to 50. It now belongs between the other two, so the
  // list has to be put in order again and not just the time changed.
  TrackObjectOperation(vip_, Track(0), 0, -350, objop::kShiftMarked);
  ASSERT_EQ(Count(Track(0)), 3);
  std::vector<int64_t> starts;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&Track(0)->si_Objects); o; o = ListNextAs(o)) {
    starts.push_back(o->ple_StartZeit);
  }
  EXPECT_EQ(starts, (std::vector<int64_t>{0, 50, 200}));
  // The mark is still set and the same object moves on, from 50 to 1050. Moving forward it leaves
  // the track's own list and waits in the holding list, which is why the count falls to 2.
  TrackObjectOperation(vip_, Track(0), 0, 1000, objop::kShiftMarked);
  EXPECT_EQ(Count(Track(0)), 2);
  EXPECT_EQ(Track(0)->si_HoldingCount, 1);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&Track(0)->si_Holding)->ple_StartZeit, 1050);
}

TEST_F(ArrangementObjectsTest, SplittingAGroupGivesTheRightPiecesANewNumber) {
  PlayListEntry* a = Obj(0, 1000, 5000);
  PlayListEntry* b = Obj(1, 2000, 6000);
  PlayListEntry* other = Obj(1, 8000, 9000);
  for (PlayListEntry* o : {a, b, other}) o->ple_Group = 7;
  // Only b is selected, yet a is cut as well, because it belongs to the same group.
  b->ple_Flags |= kObjFlagSelected;
  vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = 3000;
  ASSERT_EQ(SplitObjectsCommand(vip_, 3000, 3000, 1, 0), 1);
  std::vector<uint16_t> groups;
  for (int t = 0; t < 2; ++t) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&Track(t)->si_Objects); o; o = ListNextAs(o)) {
      groups.push_back(o->ple_Group);
    }
  }
  // Three objects of which two are cut make five. They are read track by track: positions 0 and 1
  // are the pieces of a, 2 and 3 those of b, and 4 is the uncut object.
  ASSERT_EQ(groups.size(), 5u);  // a | a' ; b | b' | other
  EXPECT_EQ(groups[0], 7);
  EXPECT_EQ(groups[2], 7);
  EXPECT_NE(groups[1], 7);
  // The right pieces share one new number across both tracks, so they still form a group among
  // themselves.
  EXPECT_EQ(groups[1], groups[3]);
  EXPECT_EQ(groups[4], groups[1]);  // behind the cut: goes with the right pieces
}

TEST_F(ArrangementObjectsTest, WalkerOnAWaveProjectDoesNothing) {
  EXPECT_EQ(ApplyObjectOperationAllTracks(wave_, 0, 100, objop::kSelectSpan), 0);
}

// ---- crossfades ---------------------------------------------------------------------

TEST_F(ArrangementObjectsTest, CrossfadesAreCentredOnTheCutAndLaidOnce) {
  GetProjectSettings().autoCrossfade = true;
  const int64_t n35 = CrossfadeMsToSamples(35, 44100);
  // 35 ms at 44100 are 1543.5 frames; the fraction is dropped.
  ASSERT_EQ(n35, 1543);
  struct Case {
    const char* what;
    int64_t start, end, source;
    int preset;
    int64_t fadeIn, newStart;
  };
  const Case cases[] = {
      // 10 ms into the source: only 441 samples lie before the cut, so the
      // fade is 882 long with its middle on the old start.
      {"source offset 441", 10000, 20000, 441, 0, 882, 10000 - 441},
      // Shorter than half the crossfade: twice its length.
      {"short object", 10000, 10100, 100000, 0, 200, 10000 - 100},
      {"preset 7", 10000, 20000, 100000, 7, 0, 10000},
  };
  for (const Case& c : cases) {
    PlayListEntry* o = Obj(0, c.start, c.end, c.source);
    CrossfadeObjectIn(vip_, o, n35, c.preset);
    EXPECT_EQ(o->ple_FadeIn, c.fadeIn) << c.what;
    EXPECT_EQ(o->ple_StartZeit, c.newStart) << c.what;
    // The middle of the fade stays on the old start, here 9559 + 882 / 2 = 10000. Without a fade
    // the start must not have moved at all.
    EXPECT_EQ(o->ple_StartZeit + o->ple_FadeIn / 2, c.fadeIn ? c.start : c.newStart) << c.what;
    // The cases lie at the same place on the track, so each object is removed before the next one
    // comes.
    DeleteVipObject(vip_, Track(0), o);
  }
  // A second call changes nothing, at either end.
  PlayListEntry* o = Obj(1, 10000, 20000);
  CrossfadeObjectIn(vip_, o, n35, 0);
  CrossfadeObjectOut(vip_, o, n35, 0);
  const auto once = Dump(vip_);
  EXPECT_EQ(o->ple_FadeOut, n35);
  // Half of 1543 is 771 in whole frames, so the end moves to 20771.
  EXPECT_EQ(o->ple_EndZeit, 20000 + n35 / 2);
  // The fades already laid have to be recognised. Otherwise each call would push the start and the
  // end another 771 frames outwards.
  CrossfadeObjectIn(vip_, o, n35, 0);
  CrossfadeObjectOut(vip_, o, n35, 0);
  EXPECT_EQ(Dump(vip_), once);
}

TEST_F(ArrangementObjectsTest, PresetBelowZeroIsTheCutPreset) {
  GetProjectSettings().autoCrossfade = true;
  CrossfadePresets()[0].shapeIn = 50;
  CrossfadePresets()[0].inRatio = 0.5f;
  CrossfadePresets()[0].flags = 1;
  // The later presets are worked out from preset 0, so this has to follow the changes to it.
  DeriveCrossfadePresets();
  PlayListEntry* usual = Obj(0, 10000, 20000);
  PlayListEntry* cut = Obj(1, 10000, 20000);
  CrossfadeObjectIn(vip_, usual, 100, 0);
  // The cut preset takes nothing from the changed preset 0: its shape is 0 and the flag stays
  // clear, while its ratio is 0.5 by itself. The length of 100 comes from the call in both cases.
  CrossfadeObjectIn(vip_, cut, 100, -1);
  EXPECT_EQ(usual->ple_FadeShape[0], 50);
  EXPECT_TRUE(usual->ple_Flags & kObjFlagPresetBit);
  EXPECT_EQ(cut->ple_FadeShape[0], 0);
  EXPECT_FALSE(cut->ple_Flags & kObjFlagPresetBit);
  EXPECT_EQ(cut->ple_FadeIn, 100);
  EXPECT_DOUBLE_EQ(cut->ple_FadeInOffset, 0.5);
}

TEST_F(ArrangementObjectsTest, CrossfadeAtACutFadesBothSides) {
  GetProjectSettings().autoCrossfade = true;
  PlayListEntry* q = Obj(0, 0, 10000, 100000);
  PlayListEntry* p = Obj(0, 10000, 20000, 200000);
  // Both objects grow over the cut by 771 frames. They overlap from 9229 to 10771, and each plays
  // sound that it did not show before.
  CrossfadeTrackAt(vip_, Track(0), 10000, 0);
  EXPECT_EQ(q->ple_FadeOut, 1543);
  EXPECT_EQ(q->ple_EndZeit, 10000 + 771);
  EXPECT_EQ(p->ple_FadeIn, 1543);
  EXPECT_EQ(p->ple_StartZeit, 10000 - 771);
  // Off, nothing is laid.
  GetProjectSettings().autoCrossfade = false;
  PlayListEntry* r = Obj(1, 0, 10000);
  Obj(1, 10000, 20000);
  CrossfadeTrackAt(vip_, Track(1), 10000, 0);
  EXPECT_EQ(r->ple_FadeOut, 0);
}

// ---- copies -------------------------------------------------------------------------

// A chain that cannot be copied, not even shared.
class UncopyableChain : public CAudioEffect {
 public:
  CAudioEffect* Duplicate(uint32_t) override { return nullptr; }
};

TEST_F(ArrangementObjectsTest, CopiesBetweenTracks) {
  // A range of an object: cut to it and made relative to its start.
  Obj(0, 0, 1000, 5000);
  // The range cuts 100 to 200 out of the object, so the source goes from 5100 to 5200. The copy
  // starts at 0 because its time counts from the start of the range.
  ASSERT_EQ(CopyTrackObjectsInRange(vip_, Track(0), Track(1), 100, 200, 0), 1);
  ASSERT_EQ(Count(Track(1)), 1);
  const PlayListEntry* c = ListFirstAs<PlayListEntry>(&Track(1)->si_Objects);
  EXPECT_EQ(c->ple_StartZeit, 0);
  EXPECT_EQ(c->ple_EndZeit, 100);
  EXPECT_EQ(c->ple_SourceOffset, 5100);
  EXPECT_EQ(c->ple_SourceEnd, 5200);

  // A paste stretched by 3: speed 2.0 at most, unchanged while the pitch
  // follows the speed.
  ProjektInfo* other = Arrangement("other.VIP", 2);
  PlayListEntry* plain = Obj(0, 1000, 2000, 0, other);
  PlayListEntry* follows = Obj(1, 1000, 2000, 0, other);
  follows->ple_Flags2 |= 0x20;
  ProjektInfo* pasted = Arrangement("paste.VIP", 1);
  PlayListEntry* p1 = PasteObject(pasted, Track(0, other), Track(0, pasted), plain, nullptr, 0, 0, 3.0, kCopyPaste);
  PlayListEntry* p2 = PasteObject(pasted, Track(1, other), Track(0, pasted), follows, nullptr, 0, 0, 3.0, kCopyPaste);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  // The factor 3.0 is held at 2.0 for the speed, but the position uses it in full: 1000 / 3 gives
  // 333.
  EXPECT_FLOAT_EQ(p1->ple_Stretch, 2.0f);
  EXPECT_EQ(p1->ple_StartZeit, 333);
  EXPECT_FLOAT_EQ(p2->ple_Stretch, 1.0f);

  // Select value 2 selects only the first pasted object.
  for (int64_t s : {3000, 4000, 5000}) Obj(0, s, s + 500, 0, other);
  // Starting at 3000 leaves out the object at 1000. The three behind it join the one already on
  // the track, which makes 4, and of the three only one arrives selected.
  ASSERT_EQ(PasteTrackObjects(vip_, Track(0, other), Track(1), 3000, 0, 100000, 2, nullptr, 1.0, 0, 0), 1);
  int selected = 0;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&Track(1)->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Flags & kObjFlagSelected) ++selected;
  }
  EXPECT_EQ(Count(Track(1)), 4);
  EXPECT_EQ(selected, 1);
}

TEST_F(ArrangementObjectsTest, ACopyWhoseChainCannotBeCopiedFails) {
  PlayListEntry* o = Obj(0, 1000, 2000);
  auto* chain = new UncopyableChain;
  o->ple_Effects = static_cast<::CAudioEffect**>(MyGlobalAllocMemPtr(sizeof(::CAudioEffect*), mem::kEffectFramework));
  // The slot is filled before the count is set, so the count never promises an entry that is not
  // there.
  o->ple_Effects[0] = chain;
  o->ple_EffectCount = 1;
  EXPECT_EQ(CopyObject(o), nullptr);
  // A copy without its effects would sound different, so the whole copy is given up. The counts
  // show that no half-made object stays on either track.
  EXPECT_EQ(DuplicateObject(vip_, Track(0), o, 5000), nullptr);
  EXPECT_EQ(Count(Track(0)), 1);
  EXPECT_EQ(CopyTrackObjectsInRange(vip_, Track(0), Track(1), 0, 10000, 0), 0);
  EXPECT_EQ(Count(Track(1)), 0);
}

// A plug-in chain as a test host describes it: its entries' class ids.
int ReadTestChain(const void* chain, int index, PlugInChainEntry* out) {
  // The chain is passed as a bare pointer, so what the caller hands over must be a vector of
  // entries. An index past the end returns the code that ends the caller's walk; 0 says that the
  // entry was filled in.
  const auto* entries = static_cast<const std::vector<PlugInChainEntry>*>(chain);
  if (index >= static_cast<int>(entries->size())) return kPlugInChainNoEntry;
  *out = (*entries)[static_cast<size_t>(index)];
  return 0;
}

TEST(PluginChainClassId, OnlyTheNamedClassIdInAnyEntryCounts) {
  // {2C48C160-A323-4209-A87A-1DB4D463F226} as stored.
  const PlugInChainEntry named{{0x60, 0xC1, 0x48, 0x2C, 0x23, 0xA3, 0x09, 0x42, 0xA8, 0x7A, 0x1D, 0xB4, 0xD4, 0x63,
                                0xF2, 0x26}};
  PlugInChainEntry lastByte = named;
  // One changed bit in the last byte shows that all bytes of the id are compared.
  lastByte.classId[15] ^= 1;
  // The same id written in the text's byte order is another id.
  const PlugInChainEntry textOrder{{0x2C, 0x48, 0xC1, 0x60, 0xA3, 0x23, 0x42, 0x09, 0xA8, 0x7A, 0x1D, 0xB4, 0xD4,
                                    0x63, 0xF2, 0x26}};
  const PlugInChainEntry other{};
  struct Case {
    const char* what;
    std::vector<PlugInChainEntry> entries;
    int expected;
  };
  // In the third case two other entries come first; they must not end the search.
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"first", {named}, 1},
      {"third", {other, lastByte, named}, 1},
      {"last byte differs", {other, lastByte}, 0},
      {"text order", {textOrder}, 0},
  };
  // Without a host every chain is empty.
  SetPlugInChainEntryReader(nullptr);
  const std::vector<PlugInChainEntry> withNamed{named};
  EXPECT_EQ(PluginChainHasClassId(&withNamed), 0);
  SetPlugInChainEntryReader(&ReadTestChain);
  for (const Case& c : cases) EXPECT_EQ(PluginChainHasClassId(&c.entries), c.expected) << c.what;
  // The test reader would follow a null pointer, so the answer 0 also shows that a null chain is
  // settled before the reader is called.
  EXPECT_EQ(PluginChainHasClassId(nullptr), 0);
  // The reader is program-wide and is taken out again, so that later tests run without a host.
  SetPlugInChainEntryReader(nullptr);
}

TEST_F(ArrangementObjectsTest, ASnapshotOfAnUnchangedArrangementHoldsOnlyReferences) {
  for (int i = 0; i < 5; ++i) Obj(i % 2, i * 1000, i * 1000 + 500);
  // Made first, so that there is an older state that a second snapshot can refer to. The set below
  // collects the objects it really holds, with references followed to their end.
  ProjektInfo* first = CreateUndoProjekt(vip_, 0, 0, 0, 0);
  ASSERT_NE(first, nullptr);
  std::set<const PlayListEntry*> older;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&first->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) older.insert(ResolveEntry(e));
  }
  ProjektInfo* s = CreateUndoProjekt(vip_, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  // No copy of its own: every object it stands for is one of the older
  // snapshot's, reached through a reference or the older track's shared list.
  int entries = 0;
  int copies = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&s->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      // Counts real objects in the track's own list. The list holder may not be used here: for a
      // shared list it is the older track, whose objects would then be counted as copies of this
      // snapshot.
      if (e->ple_Kind != kEntryUndoObject) ++copies;
    }
    // A track that shares the older list has nothing in its own, so the walk has to go through the
    // holder to find what the track stands for.
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&ObjectListHolder(t)->si_Objects); e; e = ListNextAs(e)) {
      ++entries;
      EXPECT_EQ(older.count(ResolveEntry(e)), 1u);
    }
  }
  EXPECT_EQ(entries, 5);
  EXPECT_EQ(copies, 0);
}

// ---- commands -----------------------------------------------------------------------

TEST_F(ArrangementObjectsTest, ThreeDuplicatesWithinTwoSecondsLeaveTwoSteps) {
  PlayListEntry* o = Obj(0, 1000, 2000);
  o->ple_Flags |= kObjFlagSelected;
  const int before = vip_->pi_UndoCount;
  ASSERT_EQ(DuplicateSelectedObjects(vip_, 1, 1), 1);
  gNow += 500;
  ASSERT_EQ(DuplicateSelectedObjects(vip_, 1, 1), 1);
  gNow += 500;
  ASSERT_EQ(DuplicateSelectedObjects(vip_, 1, 1), 1);
  // One more object with each call, 2, 3 and then 4. With both the original and its copy selected
  // the number would double, so after a duplicate just one object is selected.
  EXPECT_EQ(Count(Track(0)), 4);
  // The snapshot before the first edit, then two steps.
  EXPECT_EQ(vip_->pi_UndoCount - before, 3);
  // A fourth one later than 2 s is a step of its own.
  gNow += 2500;
  ASSERT_EQ(DuplicateSelectedObjects(vip_, 1, 1), 1);
  EXPECT_EQ(vip_->pi_UndoCount - before, 4);
  EXPECT_EQ(vip_->pi_Length, 441000);
}

TEST_F(ArrangementObjectsTest, OnlyPiecesStillAlignedToTheirSourceJoin) {
  struct Case {
    const char* what;
    int64_t move;
    int joined;
  };
  for (const Case c : {Case{"touching", 0, 1}, Case{"moved apart", 1000, 0}}) {
    ProjektInfo* p = Arrangement(c.what, 1);
    PlayListEntry* a = Obj(0, 1000, 5000, 100000, p);
    PlayListEntry* b = SplitObjectAt(p, Track(0, p), a, 3000, 0, 0);
    ASSERT_NE(b, nullptr);
    // The pieces meet at 3000. Moved by 1000, the right one starts at 4000 while its source still
    // begins at 102000, so time and source no longer fit together.
    ShiftObject(b, c.move);
    a->ple_Flags |= kObjFlagSelected;
    b->ple_Flags |= kObjFlagSelected;
    // With 1 the call only reports whether a join is possible. Had it joined the pieces, the next
    // call would find nothing left to join and could not return 1.
    EXPECT_EQ(JoinSplitObjects(p, 1), c.joined) << c.what;
    EXPECT_EQ(JoinSplitObjects(p, 0), c.joined) << c.what;
    EXPECT_EQ(Count(Track(0, p)), c.joined ? 1 : 2) << c.what;
    if (c.joined) {
      EXPECT_EQ(a->ple_EndZeit, 5000);
      // The 4000 frames from 100000 are whole again, as before the split.
      EXPECT_EQ(a->ple_SourceEnd, 104000);
    }
  }
}

TEST_F(ArrangementObjectsTest, DeleteAndExtractNeedASelection) {
  Obj(0, 1000, 2000);
  Obj(1, 3000, 4000);
  const auto before = Dump(vip_);
  EXPECT_EQ(DeleteSelectedObjects(vip_, objop::kDeleteSelected), 0);
  // With nothing selected, deleting the unselected objects would empty the arrangement, so this is
  // refused as well.
  EXPECT_EQ(DeleteSelectedObjects(vip_, objop::kDeleteUnselected), 0);
  EXPECT_EQ(Dump(vip_), before);
  EXPECT_EQ(vip_->pi_UndoCount, 0);
}

TEST_F(ArrangementObjectsTest, GroupingWithEveryNumberTakenIsRefused) {
  // Another open arrangement holds every number as group or saved group.
  ProjektInfo* full = Arrangement("full.VIP", 1);
  SampleInfo* t = Track(0, full);
  // Each object takes two numbers, n as its group and n + 1 as its saved group, so 30000 objects
  // cover 1 to 59999. The last one, at 59999, uses its number twice because 60000 lies past the
  // end.
  for (int n = 1; n <= 59999; n += 2) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    ASSERT_NE(o, nullptr);
    o->ple_StartZeit = n * 10;
    o->ple_EndZeit = n * 10 + 5;
    o->ple_Group = static_cast<uint16_t>(n);
    o->ple_SavedGroup = static_cast<uint16_t>(n + 1 <= 59999 ? n + 1 : n);
    // Adding at the tail keeps the list in order, since the starts rise with n; a sorted insert
    // would have more to do for 30000 objects.
    ListAddTail(&t->si_Objects, AsNode(o), &t->si_ObjectCount, -1);
  }
  // 0 means that no number is free, which works because 0 as a group stands for an object without
  // one.
  EXPECT_EQ(GetUnusedGroupId(), 0);
  PlayListEntry* o = Obj(0, 1000, 2000);
  o->ple_Flags |= kObjFlagSelected;
  o->ple_Group = 0;
  const int steps = vip_->pi_UndoCount;
  EXPECT_EQ(GroupSelectedObjects(vip_), 0);
  EXPECT_EQ(o->ple_Group, 0);
  EXPECT_EQ(vip_->pi_UndoCount, steps);
  EXPECT_TRUE(Told("group numbers are in use"));
}

TEST_F(ArrangementObjectsTest, MuteAndReleaseCountAsChanges) {
  PlayListEntry* o = Obj(0, 1000, 2000);
  o->ple_Flags |= kObjFlagSelected | kObjFlagLocked;
  const int32_t count = vip_->pi_ChangeCount;
  // The result here is no success code: the call returns 0 and the object is muted. The lock on
  // the object does not hold this back.
  EXPECT_EQ(MuteSelectedObjects(vip_, 1), 0);
  EXPECT_EQ(o->ple_Flags & kObjFlagMuted, kObjFlagMuted);
  EXPECT_EQ(MuteSelectedObjects(vip_, 2), 1);
  // Both mute calls together count as one change, so asking with 2 does not mark the arrangement
  // as changed.
  EXPECT_EQ(vip_->pi_ChangeCount, count + 1);
  EXPECT_EQ(LockSelectedObjects(vip_, false), 1);
  EXPECT_FALSE(o->ple_Flags & kObjFlagLocked);
  EXPECT_EQ(vip_->pi_ChangeCount, count + 2);
}

// ---- undo and failure -----------------------------------------------------------------

TEST_F(ArrangementObjectsTest, EveryCommandUndoesAndRedoesToIdenticalObjectLists) {
  // Stands in for the colour dialog: it sets a fixed colour and returns true, as if the user had
  // chosen one.
  GetArrangementEditHooks().chooseColour = [](ProjektInfo*, uint32_t, uint32_t* c) {
    *c = 0x123456;
    return true;
  };
  // The step field holds the name the command must leave in the undo list. An empty prepare means
  // that the common setup will do.
  struct Case {
    const char* what;
    std::function<void(ProjektInfo*)> prepare;
    std::function<int(ProjektInfo*)> run;
    const char* step;
  };
  // Used to prepare the join, which needs pieces to put together; the selection then has to take
  // in the pieces the split has made.
  auto split = [](ProjektInfo* p) { (void)SplitObjectsCommand(p, 3000, 3000, 1, 0); };
  auto selectAll = [](ProjektInfo* p) { SelectObjectsInRange(p, 1); };
  const Case cases[] = {
      {"delete", nullptr, [](ProjektInfo* p) { return DeleteSelectedObjects(p, objop::kDeleteSelected); }, "Delete selected objects"},
      {"extract", nullptr, [](ProjektInfo* p) { return DeleteSelectedObjects(p, objop::kDeleteUnselected); }, "Delete selected objects"},
      {"duplicate", nullptr, [](ProjektInfo* p) { return DuplicateSelectedObjects(p, 1, 1); }, "Duplicate objects"},
      {"duplicate in place", nullptr, [](ProjektInfo* p) { return DuplicateSelectedObjects(p, 0, 1); }, "Duplicate objects"},
      {"split", nullptr, [](ProjektInfo* p) { return SplitObjectsCommand(p, 3000, 3000, 1, 0); }, "Split objects"},
      {"split range", nullptr, [](ProjektInfo* p) { return SplitObjectsCommand(p, 2500, 4000, 1, 1); }, "Split objects"},
      {"join", [&](ProjektInfo* p) { split(p); selectAll(p); }, [](ProjektInfo* p) { return JoinSplitObjects(p, 0); }, "Undo object split"},
      {"lock", nullptr, [](ProjektInfo* p) { return LockSelectedObjects(p, true); }, "Set objects"},
      {"release", nullptr, [](ProjektInfo* p) { return LockSelectedObjects(p, false); }, "Release objects"},
      {"mute", nullptr, [](ProjektInfo* p) { return MuteSelectedObjects(p, 1) == 0 ? 1 : 0; }, "Change object volume"},
      {"background", nullptr, [](ProjektInfo* p) { return ChooseObjectColour(p, false); }, "Object background colour"},
      {"foreground", nullptr, [](ProjektInfo* p) { return ChooseObjectColour(p, true); }, "Object foreground colour"},
      {"hotspot", nullptr, [](ProjektInfo* p) { return SetHotspot(p, 0); }, "Set Hotspot"},
      {"trim", [](ProjektInfo* p) { p->pi_RangeInfo.ri_Left = 2500; p->pi_RangeInfo.ri_Right = 4000; },
       [](ProjektInfo* p) { return TrimObjects(p); }, "Trim objects"},
      {"invert", nullptr, [](ProjektInfo* p) { return InvertObjectSelection(p); }, "Switch object selection"},
      {"group", nullptr, [](ProjektInfo* p) { return GroupSelectedObjects(p); }, "Group objects"},
      {"ungroup", nullptr, [](ProjektInfo* p) { return UngroupSelectedObjects(p); }, "Dissolve Group"},
  };
  for (const Case& c : cases) {
    // A new arrangement for each case, so that no command sees the objects or the undo steps of
    // the one before.
    ProjektInfo* p = Arrangement(c.what, 2);
    PlayListEntry* a = Obj(0, 1000, 5000, 100000, p);
    Obj(0, 6000, 9000, 200000, p);
    PlayListEntry* b = Obj(1, 2000, 7000, 300000, p);
    // The two selected objects differ on purpose: one is locked and the other is not, so both
    // locking and releasing change something. They share group 3, which gives the ungroup
    // something to dissolve.
    a->ple_Flags |= kObjFlagSelected | kObjFlagLocked;
    b->ple_Flags |= kObjFlagSelected;
    a->ple_Group = b->ple_Group = 3;
    b->ple_SavedGroup = 2;
    // A cursor inside both selected objects, so that a split cuts both tracks; the object from
    // 6000 on is not touched by it.
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 3000;
    p->pi_RangeInfo.ri_StartChannel = 0;
    p->pi_RangeInfo.ri_EndChannel = 1;
    if (c.prepare) c.prepare(p);
    const auto before = Dump(p);
    const int steps = p->pi_UndoCount;
    ASSERT_EQ(c.run(p), 1) << c.what;
    const auto after = Dump(p);
    EXPECT_NE(after, before) << c.what;
    // On an empty undo list the command keeps the state before it and its own step, which makes 2.
    // The join already has steps from its preparation and adds only 1.
    EXPECT_EQ(p->pi_UndoCount, std::max(steps, 1) + 1) << c.what;
    // rfind from position 0 finds the text only at the very start, so this checks that the newest
    // step's name begins with the expected words followed by the tab.
    EXPECT_EQ(std::string(GetUndoSnapshotAt(p, 0)->pi_UndoName).rfind(std::string(c.step) + "\t", 0), 0u)
        << c.what << ": " << GetUndoSnapshotAt(p, 0)->pi_UndoName;
    UndoProjektStep(p, 0);
    EXPECT_EQ(Dump(p), before) << c.what;
    RedoProjektStep(p);
    EXPECT_EQ(Dump(p), after) << c.what;
  }
}

TEST_F(ArrangementObjectsTest, AnObjectReachingBeforeTheStartComesBackWhole) {
  GetProjectSettings().autoCrossfade = true;
  PlayListEntry* o = Obj(0, 100, 5000);
  // CrossfadeObjectIn changes the object without an undo step of its own, so the states before and
  // after it are recorded by hand.
  ASSERT_TRUE(RecordArrangementStep(vip_, {0, "Start"}));
  const auto before = Dump(vip_);
  CrossfadeObjectIn(vip_, o, 1543, 0);
  // Half the fade is 771, more than the 100 frames before the object, so it starts at -671. A
  // snapshot has to keep such a start and may not hold it at 0.
  ASSERT_LT(o->ple_StartZeit, 0);
  ASSERT_TRUE(RecordArrangementStep(vip_, kStepSplitObjects));
  const auto after = Dump(vip_);
  UndoProjektStep(vip_, 0);
  EXPECT_EQ(Dump(vip_), before);
  RedoProjektStep(vip_);
  EXPECT_EQ(Dump(vip_), after);
}

TEST_F(ArrangementObjectsTest, PoolRunningOutAtTheThirdOfFiveCopiesLeavesTheArrangementAsBefore) {
  for (int i = 0; i < 5; ++i) Obj(i % 2, i * 10000, i * 10000 + 5000)->ple_Flags |= kObjFlagSelected;
  // The state before the command is kept already.
  ASSERT_TRUE(RecordArrangementStep(vip_, {0, "Start"}));
  const auto before = Dump(vip_);
  const int steps = vip_->pi_UndoCount;
  const int32_t count = vip_->pi_ChangeCount;
  // Two entries left and no growth: the third copy finds none.
  EXPECT_EQ(DuplicateWithTwoEntriesLeft(), 0);
  // Two copies had been made before the pool ran dry. They must be gone again, and the original
  // selection must be back, as Dump shows the flags as well.
  EXPECT_EQ(Dump(vip_), before);
  EXPECT_EQ(vip_->pi_UndoCount, steps);
  // A command that failed and was taken back does not count as a change.
  EXPECT_EQ(vip_->pi_ChangeCount, count);
  EXPECT_TRUE(Told("Trouble while Changing Objects"));
}

TEST_F(ArrangementObjectsTest, WithUndoOffOneSnapshotStillCarriesAFailureBack) {
  GetProjectSettings().undoVirtual = false;
  for (int i = 0; i < 5; ++i) Obj(0, i * 10000, i * 10000 + 5000)->ple_Flags |= kObjFlagSelected;
  ASSERT_EQ(LockSelectedObjects(vip_, true), 1);
  ASSERT_EQ(LockSelectedObjects(vip_, false), 1);
  // Two commands ran, but the second did not add a snapshot: with undo off a single one is kept,
  // just enough to go back from a failure.
  EXPECT_EQ(vip_->pi_UndoCount, 1);
  const auto before = Dump(vip_);
  EXPECT_EQ(DuplicateWithTwoEntriesLeft(), 0);
  EXPECT_EQ(Dump(vip_), before);
  EXPECT_EQ(vip_->pi_UndoCount, 1);
}

// A stretched object's ripple: the later objects of its track move by the
// change of its length, objects on other tracks stay; on the first track
// the markers follow (after the object by the change, inside it in
// proportion), on another track they stay. Without the ripple flag only
// the object changes.
TEST_F(ArrangementObjectsTest, AStretchWithRippleMovesTheLaterObjectsOfItsTrackOnly) {
  // The flags 17 and 1 differ only in bit 16, which asks for the ripple. The object grows by
  // 44100, so the later one goes from 88200 to 132300. On the first track the marker at 22050 lies
  // inside and doubles to 44100, the one at the old end moves to 88200, and the one at 100000
  // moves to 144100.
  struct Case {
    const char* what;
    int track;
    uint32_t flags;
    int64_t laterStart;                 // the later object of the track, from 88200
    std::vector<int64_t> markers;       // from 22050, 44100 and 100000
  } cases[] = {
      {"second track, ripple", 1, 17, 132300, {22050, 44100, 100000}},
      {"first track, ripple", 0, 17, 132300, {44100, 88200, 144100}},
      {"second track, no ripple", 1, 1, 88200, {22050, 44100, 100000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement(c.what, 2, 44100, 441000);
    ASSERT_NE(vip, nullptr);
    SampleInfo* track = GetTrackByIndex(vip, c.track);
    // With two tracks, 1 - c.track is always the one that is not edited.
    SampleInfo* other = GetTrackByIndex(vip, 1 - c.track);
    PlayListEntry* stretched = projecttest::PlaceObject(track, wave_, 0, 44100);
    PlayListEntry* later = projecttest::PlaceObject(track, wave_, 88200, 132300);
    // Lies in the time the stretched object grows into, 44100 to 88200, so a ripple that reached
    // across tracks would move it.
    PlayListEntry* beside = projecttest::PlaceObject(other, wave_, 50000, 60000);
    ASSERT_TRUE(stretched && later && beside);
    for (const int64_t at : {22050, 44100, 100000}) {
      MarkerListEntry* m = CreateMarkerListEntry();
      ASSERT_NE(m, nullptr);
      m->ml_Kind = kEntryMarker;
      m->ml_Position = m->ml_End = at;
      // The positions rise, so adding at the tail keeps the marker list in order.
      ListAddTail(&vip->pi_Markers[0], &m->node, &vip->pi_MarkerCount[0], kListIndexLists);
    }
    SetObjectStretchFactor(vip, stretched, 0.5, c.flags);
    EXPECT_EQ(stretched->ple_StartZeit, 0);
    EXPECT_EQ(stretched->ple_EndZeit, 88200) << "twice as long";
    EXPECT_EQ(later->ple_StartZeit, c.laterStart);
    EXPECT_EQ(later->ple_EndZeit - later->ple_StartZeit, 44100) << "moved, not stretched";
    EXPECT_EQ(beside->ple_StartZeit, 50000) << "another track's object stays";
    std::vector<int64_t> markers;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m))
      markers.push_back(m->ml_Position);
    EXPECT_EQ(markers, c.markers);
  }
}


// The question before a ripple over locked objects: asked, in the
// program's words, only when a locked object lies at or after the edit
// and the lock options make locks hold moves; with the option to keep
// locked objects without asking they stay, unasked.
TEST_F(ArrangementObjectsTest, TheLockedObjectQuestionComesOnlyForALockThatHoldsMoves) {
  // Both flag words are kept and written back at the end, since the cases below switch bits in
  // them.
  const uint32_t flags1 = GetSettingsFlags(1), flags8 = GetSettingsFlags(8);
  PlayListEntry* locked = projecttest::PlaceObject(GetTrackByIndex(vip_, 0), wave_, 50000, 60000);
  ASSERT_NE(locked, nullptr);
  locked->ple_Flags |= kObjFlagLocked;
  // The locked object starts at 50000. An edit at exactly 50000 still counts it as in the way,
  // while one at 55000, inside the object, does not, because only the start decides.
  struct Case {
    const char* what;
    bool shiftLock, unasked;
    int64_t position;
    int button;  // the button pressed when asked, -1 not asked
    int expected;
  } cases[] = {
      {"in the way, kept in place", true, false, 40000, 2, kLockedKeep},
      {"in the way, the lock ignored", true, false, 40000, 1, kLockedIgnore},
      {"in the way, nothing moved", true, false, 50000, 0, kLockedDoNotMove},
      {"kept without asking", true, true, 40000, -1, kLockedKeep},
      {"locks do not hold moves", false, false, 40000, -1, kLockedNone},
      {"the lock before the edit", true, false, 55000, -1, kLockedNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSettingsFlags(1, c.shiftLock ? flags1 | kFlagsMoveLocks : flags1 & ~kFlagsMoveLocks);
    SetSettingsFlags(8, c.unasked ? flags8 | kFlags8KeepLockedUnasked : flags8 & ~kFlags8KeepLockedUnasked);
    bridge_->bridge.ClearQuestions();
    // Queued only where the question is expected; an answer nobody asked for could be taken by the
    // next case.
    if (c.button >= 0) bridge_->bridge.QueueRequesterAnswer(c.button);
    EXPECT_EQ(AskLockedObjects(vip_, -1, -1, c.position, 0), c.expected);
    // Comparing the whole list shows that the question was asked exactly once, or not at all.
    EXPECT_EQ(Messages(), c.button >= 0 ? std::vector<std::string>{kLockedObjectsQuestion} : std::vector<std::string>{});
  }
  SetSettingsFlags(1, flags1);
  SetSettingsFlags(8, flags8);
}

}  // namespace
}  // namespace rx
