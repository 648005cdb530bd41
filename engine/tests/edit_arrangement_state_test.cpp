// Arrangement edits compared over the whole state of the arrangement: every
// byte of every object (owned records by their contents), the tracks and the
// project's length and range, through undo, redo and undo again; and the
// edges where positions, group numbers and track counts run out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/pools.h"
#include "engine/import/sampledata.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_copies.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/relink.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/edit_mode.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/project/undo.h"
#include "engine/services/edit_markers.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/profile.h"
#include "platform/testing/expect_failure.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

constexpr int64_t kSecond = 44100;

int64_t gNow = 9000000;
int64_t FakeClock() { return gNow; }

std::string Hex(const void* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  const auto* b = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

// One object as bytes: the record with its links, reference count, change
// byte and owned-record pointers blanked (a restored object is a new entry
// with copies of those records), then the name and the automation lanes.
std::string ObjectBytes(const PlayListEntry* o) {
  PlayListEntry c;
  std::memcpy(static_cast<void*>(&c), o, sizeof c);
  std::memset(static_cast<void*>(&c.node), 0, sizeof c.node);
  c.ple_RefCount = 0;
  c.ple_Changed = 0;
  c.ple_ChangeBits = 0;
  c.ple_Name = nullptr;
  std::memset(c.ple_NameBuf, 0, sizeof c.ple_NameBuf);
  c.ple_FilterGraph = nullptr;
  c.ple_Fade = nullptr;
  c.ple_Aux = nullptr;
  std::memset(static_cast<void*>(&c.ple_Envelopes), 0, sizeof c.ple_Envelopes);
  c.ple_PluginSlots = nullptr;
  c.ple_Effects = nullptr;
  c.objectEq = nullptr;
  c.objectDynamics = nullptr;
  c.ple_Video = nullptr;
  c.ple_Surround = nullptr;
  c.ple_Ext = nullptr;
  std::string out = Hex(&c, sizeof c);
  out += " '" + std::string(o->ple_Name != nullptr ? o->ple_Name : "") + "'";
  out += " ext " + std::to_string(o->ple_Ext != nullptr ? o->ple_Ext->oe_SavedGroup : 0);
  if (o->ple_Envelopes.first != nullptr) {
    for (const RubberBand* lane = ListFirstAs<RubberBand>(&o->ple_Envelopes); lane; lane = ListNextAs(lane)) {
      out += " lane " + std::to_string(lane->number) + ":" + std::to_string(lane->count);
      for (const RubberListEntry* pt = ListFirstAs<RubberListEntry>(&lane->points); pt; pt = ListNextAs(pt)) {
        out += " " + std::to_string(pt->position) + "=" + std::to_string(pt->value);
      }
    }
  }
  return out;
}

// The whole state an arrangement edit may change.
std::vector<std::string> State(const ProjektInfo* p) {
  std::vector<std::string> out;
  char head[256];
  // The range is the view's: arrangement steps do not carry it.
  std::snprintf(head, sizeof head, "length %lld tracks %d markers %d", static_cast<long long>(p->pi_Length),
                p->pi_Mode, p->pi_MarkerCount[0]);
  out.push_back(head);
  int index = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++index) {
    std::snprintf(head, sizeof head, "track %d number %d flags %x/%x/%x objects %d", index, t->si_TrackNumber,
                  t->si_Flags, t->si_TrackFlags,
                  t->si_MixFlags, t->si_ObjectCount);
    out.push_back(head);
    // The track's curves.
    for (int lane = 0; lane < 4; ++lane) {
      const RubberBand& r = t->si_Envelopes[lane];
      if (r.points.first == nullptr || r.count == 0) continue;
      std::string curve = "curve " + std::to_string(lane) + ":";
      for (const RubberListEntry* pt = ListFirstAs<RubberListEntry>(&r.points); pt; pt = ListNextAs(pt)) {
        curve += " " + std::to_string(pt->position) + "=" + std::to_string(pt->value);
      }
      out.push_back(curve);
    }
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      const PlayListEntry* o = ResolveEntry(e);
      out.push_back(o != nullptr ? ObjectBytes(o) : std::string("dangling reference"));
    }
  }
  return out;
}

// The field a byte offset of an object record falls in.
std::string FieldAt(size_t offset) {
#define RX_FIELD(f) {offsetof(PlayListEntry, f), #f}
  static const std::pair<size_t, const char*> fields[] = {
      RX_FIELD(ple_Kind), RX_FIELD(ple_Id), RX_FIELD(ple_Changed), RX_FIELD(ple_RefCount), RX_FIELD(ple_SI),
      RX_FIELD(ple_PI), RX_FIELD(ple_SourceOffset), RX_FIELD(ple_SourceEnd), RX_FIELD(ple_StartZeit),
      RX_FIELD(ple_EndZeit), RX_FIELD(ple_SourceFrom), RX_FIELD(ple_SourceTo), RX_FIELD(ple_RangeLow),
      RX_FIELD(ple_NameBuf), RX_FIELD(ple_Colour1), RX_FIELD(ple_Colour), RX_FIELD(ple_Flags), RX_FIELD(ple_Flags1),
      RX_FIELD(ple_Flags2), RX_FIELD(ple_FadeIn), RX_FIELD(ple_FadeOut), RX_FIELD(ple_Gain), RX_FIELD(ple_FadeShape),
      RX_FIELD(ple_Tag), RX_FIELD(ple_Crossfade), RX_FIELD(ple_Crossfade2), RX_FIELD(ple_Stretch), RX_FIELD(ple_Pan),
      RX_FIELD(ple_Width), RX_FIELD(ple_Group), RX_FIELD(ple_EffEndZeit), RX_FIELD(ple_FadeInLen),
      RX_FIELD(ple_FadeOutLen), RX_FIELD(ple_FadeInOffset), RX_FIELD(ple_FadeOutOffset), RX_FIELD(ple_FadeInAnchor),
      RX_FIELD(ple_FadeOutAnchor), RX_FIELD(ple_OrigSourceStart), RX_FIELD(ple_OrigSourceEnd),
      RX_FIELD(ple_FilterGraph), RX_FIELD(ple_State), RX_FIELD(ple_Fade), RX_FIELD(ple_Envelopes),
      RX_FIELD(ple_SourceInSamples), RX_FIELD(ple_LoopStart), RX_FIELD(ple_LoopStartSamples), RX_FIELD(ple_Hotspot),
      RX_FIELD(ple_SavedGroup), RX_FIELD(ple_MissingIndex)};
#undef RX_FIELD
  const char* name = "head";
  for (const auto& [at, field] : fields) {
    if (at <= offset) name = field;
  }
  return name;
}

// The lines that differ, each object line reduced to the fields that differ.
std::string Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "-";
    const std::string y = i < b.size() ? b[i] : "-";
    if (x == y) continue;
    out += "line " + std::to_string(i) + ": ";
    const size_t hex = sizeof(PlayListEntry) * 2;
    if (x.size() > hex && y.size() > hex && x[hex] == ' ' && y[hex] == ' ') {
      std::string last;
      for (size_t k = 0; k < hex; k += 2) {
        if (x.compare(k, 2, y, k, 2) == 0) continue;
        const std::string f = FieldAt(k / 2);
        if (f != last) out += f + " ";
        last = f;
      }
      if (x.substr(hex) != y.substr(hex)) out += "[" + x.substr(hex) + " | " + y.substr(hex) + "]";
    } else {
      out += "[" + x + "] vs [" + y + "]";
    }
    out += "\n";
  }
  return out;
}

class ArrangementStateTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    gNow += 100000;
    SetArrangementEditClock(&FakeClock);
    ClearUndoMergeKey();
    SetProgramEditMode(0);
    GetArrangementEditSettings() = ArrangementEditSettings{};
    InstallArrangementRangeEdits();
    wave_ = Wave("src.rap", 60 * kSecond);
    SetActiveProject(wave_);
  }
  void TearDown() override {
    LimitObjectPool(-1);
    SetArrangementEditClock(nullptr);
    GetProjectSettings().autoCrossfade = false;
    GetArrangementRangeEdits() = ArrangementRangeEdits{};
    ProjectTest::TearDown();
  }
  void Fresh() {
    ProjectTest::TearDown();
    ProjectTest::SetUp();
    InstallArrangementRangeEdits();
    wave_ = Wave("src.rap", 60 * kSecond);
    SetActiveProject(wave_);
  }
  ProjektInfo* Vip(int tracks, int64_t length = 30 * kSecond) {
    ProjektInfo* p = Arrangement("song.VIP", 1, 44100, length);
    while (p->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(p, ListFirstAs<SampleInfo>(&p->pi_Samples)), nullptr);
    p->pi_Length = length;
    return p;
  }
  PlayListEntry* Put(ProjektInfo* p, int track, int64_t start, int64_t end, int64_t source = kSecond) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    EXPECT_NE(o, nullptr);
    o->ple_SI = GetProjektSample(wave_, 0);
    o->ple_PI = wave_;
    LockSample(o->ple_SI);
    o->ple_SourceOffset = source;
    o->ple_SourceEnd = source + (end - start);
    o->ple_SourceFrom = source;
    o->ple_StartZeit = start;
    o->ple_EndZeit = end;
    o->ple_EffEndZeit = end;
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    InsertObjectSorted(o, GetTrack(p, track));
    return o;
  }
  static void Range(ProjektInfo* p, int64_t left, int64_t right, int first = 0, int last = 0) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
    p->pi_RangeInfo.ri_StartChannel = first;
    p->pi_RangeInfo.ri_EndChannel = last;
  }
  ProjektInfo* ClipOf(int64_t length) {
    ProjektInfo* donor = Arrangement("donor.VIP", 1, 44100, length);
    donor->pi_Length = length;
    Put(donor, 0, 0, length, 40 * kSecond);
    Range(donor, 0, length, 0, 0);
    ProjektInfo* clip = nullptr;
    EXPECT_EQ(CopyVipRangeToClip(donor, 0, &clip, 0), 1);
    return clip;
  }
  // Two tracks with grouped, locked, faded and named objects, a clip of one
  // second, the range [10 s, 12 s) on both tracks.
  ProjektInfo* Song() {
    Fresh();
    EXPECT_NE(ClipOf(kSecond), nullptr);
    ProjektInfo* p = Vip(2);
    PlayListEntry* a = Put(p, 0, 2 * kSecond, 3 * kSecond);
    PlayListEntry* b = Put(p, 0, 8 * kSecond, 14 * kSecond, 5 * kSecond);
    PlayListEntry* c = Put(p, 1, 11 * kSecond, 13 * kSecond, 20 * kSecond);
    Put(p, 1, 20 * kSecond, 21 * kSecond, 30 * kSecond);
    a->ple_Flags |= kObjFlagSelected;
    b->ple_Flags |= kObjFlagSelected;
    c->ple_Flags |= kObjFlagSelected | kObjFlagLocked;
    b->ple_Group = c->ple_Group = 7;
    b->ple_FadeIn = 300;
    b->ple_FadeOut = 500;
    b->ple_Hotspot = 1000;
    b->ple_Colour = 0x112233;
    SetObjectName(c, "a long name that is longer than the inline buffer of an object record");
    UpdateObjectDerivedPositions(b, 0x33, 0x20000);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) UpdateTrackObjectFades(p, t);
    EXPECT_TRUE(UpdateTrackPairing(p));
    // A volume curve over the first track.
    RubberBand& lane = GetTrack(p, 0)->si_Envelopes[0];
    for (int i = 0; i < 6; ++i) {
      RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
      EXPECT_NE(point, nullptr);
      point->position = i * 4 * kSecond;
      point->value = 0.25f * static_cast<float>(i % 3);
      ListAddTail(&lane.points, &point->node, &lane.count, -1);
    }
    Range(p, 10 * kSecond, 12 * kSecond, 0, 1);
    return p;
  }
  ProjektInfo* wave_ = nullptr;
};

TEST_F(ArrangementStateTest, EveryEditUndoesRedoesAndUndoesAgainToTheSameBytes) {
  GetArrangementEditHooks().chooseColour = [](ProjektInfo*, uint32_t, uint32_t* c) {
    *c = 0x445566;
    return true;
  };
  struct Case {
    const char* name;
    std::function<int(ProjektInfo*)> run;
    bool crossfades = false;
    std::function<void(ProjektInfo*)> prepare = nullptr;
    bool allocates = true;  // a new object, or a changed one its step copies
  };
  const int64_t s = kSecond;
  const std::vector<Case> cases = {
      {"delete", [](ProjektInfo* p) { return DeleteSelectedObjects(p, objop::kDeleteSelected); }, false, nullptr, false},
      {"extract", [](ProjektInfo* p) { return DeleteSelectedObjects(p, objop::kDeleteUnselected); }, false, nullptr,
       false},
      {"duplicate behind", [](ProjektInfo* p) { return DuplicateSelectedObjects(p, 1, 1); }},
      {"split", [s](ProjektInfo* p) { return SplitObjectsCommand(p, 12 * s, 12 * s, 1, 0); }},
      {"split with crossfade", [s](ProjektInfo* p) { return SplitObjectsCommand(p, 12 * s, 12 * s, 1, 0); }, true},
      {"split range", [s](ProjektInfo* p) { return SplitObjectsCommand(p, 10 * s, 12 * s, 1, 1); }, true},
      {"join", [](ProjektInfo* p) { return JoinSplitObjects(p, 0); }, false, [s](ProjektInfo* p) {
         EXPECT_EQ(SplitObjectsCommand(p, 12 * s, 12 * s, 1, 0), 1);
         SelectObjectsInRange(p, 1);
       }},
      {"lock", [](ProjektInfo* p) { return LockSelectedObjects(p, true); }},
      {"release", [](ProjektInfo* p) { return LockSelectedObjects(p, false); }},
      {"mute", [](ProjektInfo* p) { return MuteSelectedObjects(p, 1) == 0 ? 1 : 0; }, false, nullptr, false},
      {"colour", [](ProjektInfo* p) { return ChooseObjectColour(p, false); }},
      {"hotspot", [](ProjektInfo* p) { return SetHotspot(p, 0); }, false,
       [s](ProjektInfo* p) { Range(p, 12 * s, 12 * s); }},
      {"trim", [](ProjektInfo* p) { return TrimObjects(p); }},
      {"invert", [](ProjektInfo* p) { return InvertObjectSelection(p); }},
      {"group", [](ProjektInfo* p) { return GroupSelectedObjects(p); }},
      {"ungroup", [](ProjektInfo* p) { return UngroupSelectedObjects(p); }},
      {"toggle group", [](ProjektInfo* p) {
         return ToggleObjectGroup(p, ListFirstAs<PlayListEntry>(&GetTrack(p, 1)->si_Objects), 0);
       }},
      {"ripple paste", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, kVipRipple); }, true},
      {"overwrite paste", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, 0); }, true},
      {"paste as tracks", [](ProjektInfo* p) { return PasteClipIntoVip(p, 1, kVipRipple); }},
      {"insert at position", [](ProjektInfo* p) { return InsertClipAtPosition(p, nullptr, -1, 0); }, true},
      {"delete range", [](ProjektInfo* p) { return DeleteVipRange(p, 0, kVipStepErase, 0); }, true},
      {"delete range with ripple", [](ProjektInfo* p) {
         return DeleteVipRange(p, 0, kVipRipple | kVipStepErase | kVipNoLockQuestion, 0);
       }, true},
      {"ripple delete keeping locked objects in place", [](ProjektInfo* p) {
         return DeleteVipRange(p, 0, kVipRipple | kVipStepErase | kVipNoLockQuestion, 0);
       }, true, [s](ProjektInfo* p) {
         GetArrangementEditSettings().ripple |= 0x80;
         Range(p, 4 * s, 5 * s, 0, 1);
       }},
      {"ripple paste keeping locked objects in place", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, kVipRipple); },
       true, [s](ProjektInfo* p) {
         GetArrangementEditSettings().ripple |= 0x80;
         Range(p, 4 * s, 4 * s, 0, 1);
       }},
      {"delete a track", [](ProjektInfo* p) { return DeleteVipRange(p, 1, kVipRipple | kVipStepErase, 0); }, false,
       [](ProjektInfo* p) { Range(p, 0, 0, 1, 1); }, false},
      {"cut range", [](ProjektInfo* p) { return CutVipRange(p, 0, kVipStepErase); }},
      {"cut objects", [](ProjektInfo* p) { return CopyObjectsToClip(p, 1); }, false, nullptr, false},
      {"insert silence", [s](ProjektInfo* p) { return InsertSilence(p, 10 * s, s); }},
      {"extract range", [](ProjektInfo* p) { return ExtractRange(p); }},
      {"insert clip", [](ProjektInfo* p) { return InsertClip(p, 2, 1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Song();
    GetProjectSettings().autoCrossfade = c.crossfades;
    GetArrangementEditSettings() = ArrangementEditSettings{};
    if (c.prepare) c.prepare(p);
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    const auto before = State(p);
    ASSERT_EQ(c.run(p), 1);
    const auto after = State(p);
    EXPECT_NE(after, before);
    UndoProjektStep(p, 0);
    EXPECT_EQ(Differences(State(p), before), "") << c.name << " undo";
    RedoProjektStep(p);
    EXPECT_EQ(Differences(State(p), after), "") << c.name << " redo";
    UndoProjektStep(p, 0);
    EXPECT_EQ(Differences(State(p), before), "") << c.name << " undo again";
    GetProjectSettings().autoCrossfade = false;
  }
  // The first object the edit (or its step) asks for is missing: the
  // arrangement is back to the same bytes, with no step.
  for (const Case& c : cases) {
    if (!c.allocates) continue;
    SCOPED_TRACE(std::string(c.name) + " failing");
    ProjektInfo* p = Song();
    GetProjectSettings().autoCrossfade = c.crossfades;
    GetArrangementEditSettings() = ArrangementEditSettings{};
    if (c.prepare) c.prepare(p);
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    const auto before = State(p);
    const int steps = p->pi_UndoCount;
    int result = 0;
    {
      ExpectInternalFailure expect;
      LimitObjectPool(0);
      result = c.run(p);
      LimitObjectPool(-1);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Differences(State(p), before), "") << c.name << " failing";
    EXPECT_EQ(p->pi_UndoCount, steps);
    GetProjectSettings().autoCrossfade = false;
  }
}


// A merge key merges with the step of the arrangement that took it: a
// duplicate in another arrangement just before (quickly repeated or not)
// does not make this arrangement's duplicate swallow its step before.
TEST_F(ArrangementStateTest, DuplicatesInTwoArrangementsKeepEachOthersSteps) {
  for (const int repeats : {1, 2}) {
    SCOPED_TRACE(repeats);
    ProjektInfo* a = Song();
    ProjektInfo* b = Arrangement("other.VIP", 2, 44100, 30 * kSecond);
    Put(b, 0, 0, kSecond)->ple_Flags |= kObjFlagSelected;
    Put(b, 1, 2 * kSecond, 3 * kSecond);
    ASSERT_EQ(LockSelectedObjects(b, true), 1);
    const int bSteps = b->pi_UndoCount;
    const auto afterLock = State(b);
    for (int i = 0; i < repeats; ++i) {
      gNow += 5000;
      ASSERT_EQ(DuplicateSelectedObjects(a, 0, 1), 1);
    }
    gNow += repeats == 2 ? 500 : 5000;
    ASSERT_EQ(DuplicateSelectedObjects(b, 0, 1), 1);
    EXPECT_EQ(b->pi_UndoCount, bSteps + 1);
    UndoProjektStep(b, 0);
    EXPECT_EQ(Differences(State(b), afterLock), "");
  }
}

// A step that routes a track (surround, a submix, its input) and turns its
// curves and mute on is taken back by undo and given again by redo, with
// the surround set-up; the states the user sets while playing (armed, off)
// stay as they are.
TEST_F(ArrangementStateTest, UndoAndRedoGiveBackTheTracksRoutingAndFlags) {
  ProjektInfo* p = Vip(3);
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  SampleInfo* t = GetTrack(p, 1);
  const uint32_t before = t->si_MixFlags;
  const int32_t output = t->si_OutputNumber, input = t->si_InputDevice, mode = t->si_InputMode;
  const uint8_t placeBefore = t->si_MixSettings.surround.bytes[8];
  constexpr uint32_t kChanged = 0x10000 | 0x4000 | 0x40000 | 0x1;  // surround, curves, mute
  ArrangementEditStep step;
  ASSERT_TRUE(step.Begin(p));
  t->si_MixFlags |= kChanged;
  t->si_OutputNumber = 2;
  t->si_InputDevice = 5;
  t->si_InputMode = 3;
  t->si_MixSettings.surround.bytes[8] = static_cast<uint8_t>(placeBefore + 77);
  ASSERT_TRUE(step.Commit({0, "Route"}));
  const uint32_t after = t->si_MixFlags;
  t->si_MixFlags |= 0x100;  // armed while the step stood
  UndoProjektStep(p, 1);
  t = GetTrack(p, 1);
  EXPECT_EQ(t->si_MixFlags, before | 0x100);
  EXPECT_EQ(t->si_OutputNumber, output);
  EXPECT_EQ(t->si_InputDevice, input);
  EXPECT_EQ(t->si_InputMode, mode);
  EXPECT_EQ(t->si_MixSettings.surround.bytes[8], placeBefore);
  RedoProjektStep(p);
  EXPECT_EQ(p->pi_UndoPosition, 0);
  t = GetTrack(p, 1);
  EXPECT_EQ(t->si_MixFlags, after | 0x100);
  EXPECT_EQ(t->si_OutputNumber, 2);
  EXPECT_EQ(t->si_InputDevice, 5);
  EXPECT_EQ(t->si_InputMode, 3);
  EXPECT_EQ(t->si_MixSettings.surround.bytes[8], static_cast<uint8_t>(placeBefore + 77));
}

// A step that named a wave whose tempo record it changes (the tempo
// wizard's file tempo of an object's wave) gives the record and the tempo
// back on undo and on a failure, and again on redo; a later step of the
// arrangement that names no wave leaves them as they are, and a change of
// the record outside any step is taken into the standing snapshot.
TEST_F(ArrangementStateTest, AStepGivesBackTheFileTempoOfTheWavesItNamed) {
  ProjektInfo* p = Vip(1);
  Put(p, 0, 0, 5 * kSecond);
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  const auto record = [&] { return std::vector<uint8_t>(wave_->pi_LoopInfo, wave_->pi_LoopInfo + 24); };
  const auto setTempo = [&](uint8_t tempo) {
    wave_->pi_LoopInfo[16] = tempo;
    wave_->pi_Tempo = tempo;
  };
  setTempo(90);
  const std::vector<uint8_t> before = record();
  {
    ArrangementEditStep step;
    ASSERT_TRUE(step.Begin(p));  // the 90 goes into the standing snapshot
    step.KeepFileTempo(wave_);
    setTempo(120);
    ASSERT_TRUE(step.Commit({0, "Tempo wizard"}));
  }
  const std::vector<uint8_t> after = record();
  {
    ArrangementEditStep step;  // names no wave
    ASSERT_TRUE(step.Begin(p));
    Put(p, 0, 6 * kSecond, 7 * kSecond);
    ASSERT_TRUE(step.Commit({0, "Put"}));
  }
  UndoProjektStep(p, 1);
  EXPECT_EQ(record(), after);
  EXPECT_EQ(wave_->pi_Tempo, 120.0);
  UndoProjektStep(p, 1);
  EXPECT_EQ(record(), before);
  EXPECT_EQ(wave_->pi_Tempo, 90.0);
  RedoProjektStep(p);
  EXPECT_EQ(record(), after);
  EXPECT_EQ(wave_->pi_Tempo, 120.0);
  // Changed without a step, the record is what the next step finds, and a
  // step that fails half way puts that back.
  setTempo(100);
  const std::vector<uint8_t> found = record();
  {
    ArrangementEditStep step;
    ASSERT_TRUE(step.Begin(p));
    step.KeepFileTempo(wave_);
    setTempo(60);
    EXPECT_EQ(step.Fail(nullptr), 1);
  }
  EXPECT_EQ(record(), found);
  EXPECT_EQ(wave_->pi_Tempo, 100.0);
  UndoProjektStep(p, 1);
  EXPECT_EQ(record(), before);
  RedoProjektStep(p);
  EXPECT_EQ(record(), found);
  // A step that named a wave and then changed nothing leaves no hold on
  // it: a later change of that wave outside the arrangement stays through
  // the arrangement's undo and redo.
  ProjektInfo* other = Wave("other.rap", 10 * kSecond);
  ASSERT_NE(other, nullptr);
  other->pi_Tempo = 70.0;
  {
    ArrangementEditStep step;
    ASSERT_TRUE(step.Begin(p));
    step.KeepFileTempo(other);
    step.Discard();
  }
  other->pi_Tempo = 55.0;
  other->pi_LoopInfo[16] = 55;
  UndoProjektStep(p, 1);
  RedoProjektStep(p);
  EXPECT_EQ(other->pi_Tempo, 55.0);
  EXPECT_EQ(other->pi_LoopInfo[16], 55);
}

// Steps that ask for the 20000 ms rule merge only inside the window, also
// over a curve point a damaged file gave a NaN (it still equals its copy
// in the standing snapshot, so no extra step comes between).
TEST_F(ArrangementStateTest, StepsMergeWithinTwentySecondsOnly) {
  for (const bool nanPoint : {false, true})
  for (const int64_t gap : {int64_t{1}, int64_t{19999}, int64_t{20000}, int64_t{60000}}) {
    SCOPED_TRACE(gap);
    SCOPED_TRACE(nanPoint);
    ProjektInfo* p = Song();
    if (nanPoint) {
      ListFirstAs<RubberListEntry>(&GetTrack(p, 0)->si_Envelopes[0].points)->relative =
          std::numeric_limits<double>::quiet_NaN();
    }
    ClearUndoMergeKey();
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    const int steps = p->pi_UndoCount;
    for (int i = 0; i < 2; ++i) {
      ArrangementEditStep step;
      ASSERT_TRUE(step.Begin(p));
      ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects)->ple_Colour = 0x100 + i;
      ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects)->ple_Changed = 1;
      ASSERT_TRUE(step.Commit({553, "Object background colour"}, 9, kArrMergeWithin20s, 4));
      gNow += gap;
    }
    EXPECT_EQ(p->pi_UndoCount, steps + (gap < kArrMergeWindowMs ? 1 : 2));
  }
}


// Two objects meeting far out on the time line (a damaged file can put
// them there) get the same crossfade as near the start: the limit by the
// distance between their starts does not overflow.
TEST_F(ArrangementStateTest, ACrossfadeFarOutOnTheTimeLineIsLaidInFull) {
  GetProjectSettings().autoCrossfade = true;
  const int64_t m = CrossfadeMsToSamples(GetCrossfadePreset(0)->time, 44100);
  for (const int64_t at : {int64_t{10} * kSecond, (int64_t{1} << 62) + 10}) {
    SCOPED_TRACE(at);
    ProjektInfo* p = Vip(1);
    PlayListEntry* q = Put(p, 0, 0, at, 0);
    q->ple_FadeOut = 1;  // its fade-out is laid already
    PlayListEntry* r = Put(p, 0, at, at + 10 * kSecond, 20 * kSecond);
    CrossfadeTrackAt(p, GetTrack(p, 0), at, 0);
    EXPECT_EQ(r->ple_FadeIn, m);
    EXPECT_EQ(r->ple_StartZeit, at - m / 2);
  }
}


// A marker set on an arrangement takes no step of its own; the next
// edit's frame keeps it, so that neither undoing that edit nor the edit
// failing half way takes the marker away.
// What changes without a step of its own (a marker; volume, pan and mute
// of a track and its curves) survives the next edit's undo and an edit that
// fails half way.
TEST_F(ArrangementStateTest, AChangeWithoutAStepSurvivesTheNextEditsUndoAndFailure) {
  struct Case {
    const char* name;
    std::function<void(ProjektInfo*)> change;
    std::function<void(ProjektInfo*)> check;
  };
  const Case cases[] = {
      {"marker", [](ProjektInfo* p) { ASSERT_NE(AddNamedMarker(p, "cue", 5 * kSecond), nullptr); },
       [](ProjektInfo* p) {
         EXPECT_EQ(p->pi_MarkerCount[0], 1);
         EXPECT_EQ(CountMarkersNamed(p, "cue", 0), 1);
       }},
      {"mixer and curves",
       [](ProjektInfo* p) {
         SampleInfo* t = GetTrack(p, 1);
         t->si_MixSettings.volume = 12345;
         t->si_MixSettings.pan = -2000;
         t->si_MixFlags |= 0x1;  // muted
         RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
         ASSERT_NE(point, nullptr);
         point->position = 3 * kSecond;
         point->value = 0.5f;
         ListAddTail(&t->si_Envelopes[1].points, &point->node, &t->si_Envelopes[1].count, -1);
         ListFirstAs<RubberListEntry>(&GetTrack(p, 0)->si_Envelopes[0].points)->value = 0.75f;  // a point moved
       },
       [](ProjektInfo* p) {
         const SampleInfo* t = GetTrack(p, 1);
         EXPECT_EQ(t->si_MixSettings.volume, 12345);
         EXPECT_EQ(t->si_MixSettings.pan, -2000);
         EXPECT_EQ(t->si_MixFlags & 0x1, 0x1u);
         EXPECT_EQ(t->si_Envelopes[1].count, 1);
         EXPECT_EQ(ListFirstAs<RubberListEntry>(&GetTrack(p, 0)->si_Envelopes[0].points)->value, 0.75f);
       }},
  };
  for (const Case& c : cases) {
    for (const bool fail : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fail ? " failing" : " undone"));
      ProjektInfo* p = Song();
      ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
      c.change(p);
      if (fail) {
        ExpectInternalFailure expect;
        LimitObjectPool(0);
        EXPECT_EQ(DuplicateSelectedObjects(p, 0, 1), 0);
        LimitObjectPool(-1);
      } else {
        ASSERT_EQ(DuplicateSelectedObjects(p, 0, 1), 1);
        UndoProjektStep(p, 0);
      }
      c.check(p);
    }
  }
}

// The mixer strips' mute and solo follow the track's mute and solo flags
// after an undo; a track routed into a submix or an aux bus (the bus word's
// 0x1 and 0x4) is neither muted nor soloed by that.
TEST_F(ArrangementStateTest, TheStripsMuteAndSoloComeFromTheTrackNotItsBusWord) {
  ProjektInfo* p = Song();
  GetTrack(p, 0)->si_TrackFlags |= 0x4 | 0x1;  // an aux bus routed into a submix
  GetTrack(p, 1)->si_MixFlags |= 0x1 | 0x4;    // muted and soloed
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  ASSERT_EQ(DuplicateSelectedObjects(p, 0, 1), 1);
  UndoProjektStep(p, 0);
  EXPECT_EQ(GetTrack(p, 0)->si_MixSettings.flags & 0x6, 0u);
  EXPECT_EQ(GetTrack(p, 1)->si_MixSettings.flags & 0x6, 0x6u);
}

// The undo of a ripple delete gives back the range it closed, and its redo
// closes it again; a range marked after the step stays through an undo.
TEST_F(ArrangementStateTest, UndoOfARippleDeleteGivesBackTheMarkedRange) {
  ProjektInfo* p = Song();
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  Range(p, 4 * kSecond, 6 * kSecond, 0, 1);  // marked without a step
  ASSERT_EQ(DeleteVipRange(p, 0, kVipRipple | kVipStepErase | kVipNoLockQuestion, 0), 1);
  auto range = [&] {
    const RangeInfo& r = p->pi_RangeInfo;
    return std::vector<int64_t>{r.ri_Left, r.ri_Right, r.ri_StartChannel, r.ri_EndChannel};
  };
  const std::vector<int64_t> marked{4 * kSecond, 6 * kSecond, 0, 1}, closed{4 * kSecond, 4 * kSecond, 0, 1};
  EXPECT_EQ(range(), closed);
  UndoProjektStep(p, 0);
  EXPECT_EQ(range(), marked);
  RedoProjektStep(p);
  EXPECT_EQ(range(), closed);
  UndoProjektStep(p, 0);
  EXPECT_EQ(range(), marked);
  RedoProjektStep(p);
  Range(p, kSecond, 2 * kSecond, 0, 0);
  UndoProjektStep(p, 0);
  EXPECT_EQ(range(), (std::vector<int64_t>{kSecond, 2 * kSecond, 0, 0}));
}

// Undo rebuilds the marker lists from the snapshot: a current marker left
// pointing into the freed lists would be read by the next marker drag.
TEST_F(ArrangementStateTest, UndoLeavesNoCurrentMarkerInTheFreedLists) {
  ProjektInfo* p = Song();
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  MarkerListEntry* cue = AddNamedMarker(p, "cue", 5 * kSecond);
  ASSERT_NE(cue, nullptr);
  p->pi_CurrentMarker = cue;
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Marker"}));
  UndoProjektStep(p, 0);
  EXPECT_EQ(p->pi_CurrentMarker, nullptr);
  p->pi_CurrentMarker = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]);
  RedoProjektStep(p);
  EXPECT_EQ(p->pi_CurrentMarker, nullptr);
  EXPECT_EQ(p->pi_MarkerCount[0], 1);
}

// A snapshot that fails half way (the pool runs out at the second track)
// leaves every object marked as changed since the last one that stands, so
// that the next snapshot copies them; one that stands clears the marks.
TEST_F(ArrangementStateTest, ASnapshotThatFailsHalfWayKeepsTheChangedMarks) {
  ProjektInfo* p = Song();
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  std::vector<PlayListEntry*> objects;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      e->ple_Gain += 100;
      e->ple_Changed = 1;
      objects.push_back(e);
    }
  }
  ASSERT_EQ(GetTrack(p, 0)->si_ObjectCount, 2);
  const int steps = p->pi_UndoCount;
  {
    ExpectInternalFailure expect;
    LimitObjectPool(2);  // the first track's two copies, not the second's
    EXPECT_EQ(CreateUndoProjekt(p, 0, 0, 0, 0), nullptr);
    LimitObjectPool(-1);
  }
  EXPECT_EQ(p->pi_UndoCount, steps);
  for (const PlayListEntry* e : objects) EXPECT_EQ(e->ple_Changed, 1);
  ASSERT_NE(CreateUndoProjekt(p, 0, 0, 0, 0), nullptr);
  for (const PlayListEntry* e : objects) EXPECT_EQ(e->ple_Changed, 0);
}

// A copied track comes and goes with its step to the same bytes; a third
// track is refused and changes nothing.
TEST_F(ArrangementStateTest, ACopiedTrackUndoesToTheSameBytesAndAThirdIsRefused) {
  Fresh();
  ProjektInfo* p = Arrangement("one.VIP", 1, 44100, 30 * kSecond);
  ASSERT_EQ(p->pi_Mode, 1);
  GetTrack(p, 0)->si_Flags |= kSiStereo;
  PlayListEntry* a = Put(p, 0, kSecond, 3 * kSecond);
  a->ple_Group = 4;
  a->ple_FadeIn = 100;
  Put(p, 0, 5 * kSecond, 6 * kSecond, 9 * kSecond)->ple_Flags |= kObjFlagLocked;
  Range(p, 0, 0, 0, 0);
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  const auto before = State(p);
  ASSERT_NE(AddTracks(p, kAddTracksCopy | kAddTracksUndo | kAddTracksRepaint, 1), nullptr);
  ASSERT_EQ(p->pi_Mode, 2);
  const auto after = State(p);
  UndoProjektStep(p, 0);
  EXPECT_EQ(Differences(State(p), before), "") << "undo";
  RedoProjektStep(p);
  EXPECT_EQ(Differences(State(p), after), "") << "redo";
  UndoProjektStep(p, 0);
  EXPECT_EQ(Differences(State(p), before), "") << "undo again";
  RedoProjektStep(p);
  const int steps = p->pi_UndoCount;
  const size_t told = Messages().size();
  EXPECT_EQ(AddTracks(p, kAddTracksAppend | kAddTracksUndo, 1), nullptr);
  EXPECT_EQ(p->pi_Mode, 2);
  EXPECT_EQ(p->pi_UndoCount, steps);
  ASSERT_GT(Messages().size(), told);
  EXPECT_NE(Messages().back().find("supports 2 Stereo Tracks only!"), std::string::npos);
}


// A range without a track span stands on the current track: selecting in
// it and the crossfades at its borders act there.
TEST_F(ArrangementStateTest, ARangeWithoutTracksActsOnTheCurrentTrack) {
  ProjektInfo* p = Song();
  DeselectObjectsAllTracks(p, INT64_MIN / 4, INT64_MAX / 4, 0);
  p->pi_CurrentTrack = 1;
  Range(p, 12 * kSecond, 20 * kSecond + kSecond / 2, -1, -1);
  SelectObjectsInRange(p, 0);
  std::vector<int> selected;
  for (int t = 0; t < 2; ++t) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Flags & kObjFlagSelected) selected.push_back(t);
    }
  }
  EXPECT_EQ(selected, (std::vector<int>{1, 1}));

  GetProjectSettings().autoCrossfade = true;
  Range(p, 12 * kSecond, 12 * kSecond + kSecond / 2, -1, -1);
  ASSERT_EQ(DeleteVipRange(p, 0, kVipStepErase, 0), 1);
  // [11 s, 13 s) on the current track is cut at both borders, and the cuts
  // are crossfaded.
  PlayListEntry* left = ListFirstAs<PlayListEntry>(&GetTrack(p, 1)->si_Objects);
  PlayListEntry* right = ListNextAs(left);
  ASSERT_NE(right, nullptr);
  EXPECT_GT(left->ple_FadeOut, 0);
  EXPECT_GT(right->ple_FadeIn, 0);
  // The per-range crossfade itself stands on the current track too.
  PlayListEntry* a = Put(p, 1, 25 * kSecond, 26 * kSecond, 30 * kSecond);
  PlayListEntry* b = Put(p, 1, 26 * kSecond, 27 * kSecond, 40 * kSecond);
  Range(p, 26 * kSecond, 26 * kSecond, -1, -1);
  CrossfadeRangeTracksAt(p, 26 * kSecond, 0);
  EXPECT_GT(a->ple_FadeOut, 0);
  EXPECT_GT(b->ple_FadeIn, 0);
}

// A delete widened to all tracks crossfades its cuts on all of them.
TEST_F(ArrangementStateTest, ADeleteWidenedToAllTracksCrossfadesOnAll) {
  ProjektInfo* p = Song();
  GetProjectSettings().autoCrossfade = true;
  Range(p, 12 * kSecond, 12 * kSecond + kSecond / 2, 0, 0);
  ASSERT_EQ(DeleteVipRange(p, 0, kVipStepErase | kVipAllTracks, 0), 1);
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    PlayListEntry* left = nullptr;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_StartZeit < 12 * kSecond && o->ple_EndZeit > 11 * kSecond) left = o;
    }
    ASSERT_NE(left, nullptr);
    EXPECT_GT(left->ple_FadeOut, 0);
    ASSERT_NE(ListNextAs(left), nullptr);
    EXPECT_GT(ListNextAs(left)->ple_FadeIn, 0);
  }
}


// A damaged ratio in the crossfade presets is held to what a fade's
// offset can be (0 inside the border to 1 outside): a later cut inside the
// fade then leaves a fade that fits the piece.
TEST_F(ArrangementStateTest, ADamagedFadeRatioLeavesCutsWithFadesThatFit) {
  for (const char* ratio : {"5", "-3", "1.5"}) {
    SCOPED_TRACE(ratio);
    platform::IniFile ini;
    ini.Parse(std::string("[CrossFade]\nInRatio=") + ratio + "\nOutRatio=" + ratio + "\n");
    ReadCrossfadePresets(ini);
    EXPECT_GE(CrossfadePresets()[0].inRatio, 0.0f);
    EXPECT_LE(CrossfadePresets()[0].inRatio, 1.0f);
    EXPECT_GE(CrossfadePresets()[0].outRatio, 0.0f);
    EXPECT_LE(CrossfadePresets()[0].outRatio, 1.0f);
    GetProjectSettings().autoCrossfade = true;
    ProjektInfo* p = Vip(1);
    PlayListEntry* o = Put(p, 0, 10 * kSecond, 20 * kSecond, 20 * kSecond);
    CrossfadeObjectIn(p, o, 4 * kSecond, 0);
    ASSERT_EQ(o->ple_FadeIn, 4 * kSecond);
    PlayListEntry* right = SplitObjectAt(p, GetTrack(p, 0), o, 9 * kSecond, 0, 0);
    ASSERT_NE(right, nullptr);
    EXPECT_GE(o->ple_FadeIn, 0);
    EXPECT_LE(o->ple_FadeIn, o->ple_EndZeit - o->ple_StartZeit);
    EXPECT_GE(o->ple_SourceOffset, 0);
    GetProjectSettings().autoCrossfade = false;
  }
  ReadCrossfadePresets(platform::IniFile{});
}


// Group numbers are unique over every open arrangement: a new group, the
// right pieces of a split group and a pasted clip's groups all take
// numbers no other arrangement uses, as group or as saved group.
TEST_F(ArrangementStateTest, GroupNumbersAreUniqueOverEveryOpenArrangement) {
  ProjektInfo* b = Song();  // groups: 7
  ProjektInfo* a = Arrangement("a.VIP", 2, 44100, 30 * kSecond);
  PlayListEntry* x = Put(a, 0, 0, kSecond);
  x->ple_Group = 1;
  x->ple_SavedGroup = 2;
  Put(a, 1, 0, kSecond)->ple_Group = 3;
  auto used = [](ProjektInfo* p) {
    std::vector<int> out;
    for (int t = 0; t < p->pi_Mode; ++t) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
        out.push_back(o->ple_Group);
      }
    }
    return out;
  };
  DeselectObjectsAllTracks(b, INT64_MIN / 4, INT64_MAX / 4, 0);
  PlayListEntry* first = ListFirstAs<PlayListEntry>(&GetTrack(b, 0)->si_Objects);
  first->ple_Flags |= kObjFlagSelected;
  ASSERT_EQ(GroupSelectedObjects(b), 1);
  EXPECT_EQ(first->ple_Group, 4);
  // The group 7 object on the first track is split: its right piece and
  // the untouched member behind the cut form a new group.
  ASSERT_EQ(SplitObjectsCommand(b, 12 * kSecond, 12 * kSecond, 1, 0), 1);
  for (int g : used(b)) {
    EXPECT_TRUE(g != 1 && g != 2 && g != 3) << g;
  }
  // The clip's group (none yet) and a clip carrying group 1 pasted into b.
  ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
  ASSERT_NE(clip, nullptr);
  ListFirstAs<PlayListEntry>(&GetTrack(clip, 0)->si_Objects)->ple_Group = 1;
  Range(b, 25 * kSecond, 25 * kSecond, 0, 0);
  ASSERT_EQ(PasteClipIntoVip(b, 0, 0), 1);
  for (int g : used(b)) {
    EXPECT_TRUE(g != 1 && g != 2 && g != 3) << g;
  }
  EXPECT_EQ(used(a), (std::vector<int>{1, 3}));
}


// Silence too long for an arrangement is refused however long it is: a
// length near the end of the 64-bit range does not wrap past the limit.
TEST_F(ArrangementStateTest, SilenceBeyondTheLengthLimitIsRefusedAtAnySize) {
  for (const int64_t length : {kMaxVirtualLength, INT64_MAX - 5, INT64_MAX}) {
    SCOPED_TRACE(length);
    ProjektInfo* p = Song();
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    const auto before = State(p);
    const int steps = p->pi_UndoCount;
    EXPECT_EQ(InsertSilence(p, 5 * kSecond, length), 0);
    EXPECT_EQ(Differences(State(p), before), "");
    EXPECT_EQ(p->pi_UndoCount, steps);
  }
}


// Mixed sequences of edits over changing selections and ranges: after
// every edit, undo and redo reach the same bytes as before and after it.
TEST_F(ArrangementStateTest, MixedSequencesOfEditsUndoAndRedoToTheSameBytes) {
  GetArrangementEditHooks().chooseColour = [](ProjektInfo*, uint32_t, uint32_t* c) {
    *c = 0x445566;
    return true;
  };
  for (unsigned seed = 1; seed <= 150; ++seed) {
    ProjektInfo* p = Song();
    unsigned r = seed * 2654435761u;
    auto rnd = [&](unsigned n) {
      r = r * 1103515245u + 12345u;
      return (r >> 8) % n;
    };
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    for (int step = 0; step < 25; ++step) {
      GetProjectSettings().autoCrossfade = rnd(2) == 0;
      // A selection and a range of their own (no step).
      for (int t = 0; t < p->pi_Mode; ++t) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
          if (rnd(3) == 0) o->ple_Flags ^= kObjFlagSelected;
        }
      }
      const int64_t a = rnd(30) * kSecond / 2, b = a + rnd(8) * kSecond / 2;
      const int ft = static_cast<int>(rnd(static_cast<unsigned>(p->pi_Mode)));
      Range(p, a, b, ft, std::min(p->pi_Mode - 1, ft + static_cast<int>(rnd(2))));
      const auto before = State(p);
      const unsigned cmd = rnd(27);
      int res = 0;
      std::string name = std::to_string(cmd);
      switch (cmd) {
        case 0: res = DeleteSelectedObjects(p, objop::kDeleteSelected); break;
        case 1: res = DuplicateSelectedObjects(p, 1, 1); break;
        case 2: res = DuplicateSelectedObjects(p, 0, 1); break;
        case 3: res = SplitObjectsCommand(p, a, a, 1, 0); break;
        case 4: res = SplitObjectsCommand(p, a, b, 1, 1); break;
        case 5: res = JoinSplitObjects(p, 0); break;
        case 6: res = LockSelectedObjects(p, rnd(2) == 0); break;
        case 7: res = TrimObjects(p); break;
        case 8: res = GroupSelectedObjects(p); break;
        case 9: res = UngroupSelectedObjects(p); break;
        case 10: res = PasteClipIntoVip(p, 0, kVipRipple); break;
        case 11: res = PasteClipIntoVip(p, 0, 0); break;
        case 12: res = InsertClipAtPosition(p, nullptr, -1, 0); break;
        case 13: res = DeleteVipRange(p, 0, kVipStepErase, 0); break;
        case 14: res = DeleteVipRange(p, 0, kVipRipple | kVipStepErase | kVipNoLockQuestion, 0); break;
        case 15: res = CutVipRange(p, 0, kVipStepErase); break;
        case 16: res = CopyObjectsToClip(p, 1); break;
        case 17: res = InsertSilence(p, a, kSecond); break;
        case 18: res = ExtractRange(p); break;
        case 19: res = InsertClip(p, 1, 1, 1); break;
        case 20: res = SetHotspot(p, 0); break;
        case 21: res = InvertObjectSelection(p); break;
        case 22: res = DeleteVipRange(p, 1, kVipRipple | kVipStepErase, 0); break;
        case 23: res = PasteClipIntoVip(p, 1, kVipRipple); break;
        case 24:
          // The clip changes (no step); later pastes bring it in.
          if (CopyVipRangeToClip(p, 0, nullptr, 0) == 1) continue;
          break;
        case 25: res = ChooseObjectColour(p, rnd(2) == 0); break;
        case 26:
          if (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects)) {
            res = ToggleObjectGroup(p, o, static_cast<int>(rnd(2)));
          }
          break;
      }
      // Every track stays sorted by start, and every object plays a
      // stretch of its source with fades and a hotspot that fit it.
      for (int t = 0; t < p->pi_Mode; ++t) {
        int64_t last = INT64_MIN;
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
          const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " cmd " + name;
          EXPECT_LE(last, o->ple_StartZeit) << at;
          last = o->ple_StartZeit;
          const int64_t length = o->ple_EndZeit - o->ple_StartZeit;
          EXPECT_GT(length, 0) << at;
          EXPECT_GE(o->ple_SourceOffset, 0) << at;
          EXPECT_EQ(o->ple_SourceEnd - o->ple_SourceOffset, length) << at;
          EXPECT_LE(o->ple_SourceEnd, wave_->pi_Length) << at;
          EXPECT_TRUE(o->ple_FadeIn >= 0 && o->ple_FadeOut >= 0 && int64_t{o->ple_FadeIn} + o->ple_FadeOut <= length)
              << at;
          EXPECT_TRUE(o->ple_Hotspot >= 0 && o->ple_Hotspot < length) << at;
        }
      }
      if (res != 1) continue;
      const auto after = State(p);
      UndoProjektStep(p, 0);
      const std::string d1 = Differences(State(p), before);
      RedoProjektStep(p);
      const std::string d2 = Differences(State(p), after);
      EXPECT_EQ(d1, "") << "seed " << seed << " step " << step << " cmd " << name << " undo";
      EXPECT_EQ(d2, "") << "seed " << seed << " step " << step << " cmd " << name << " redo";
      if (!d1.empty() || !d2.empty()) break;
    }
    GetProjectSettings().autoCrossfade = false;
  }
}


// An object whose effective end moves because its neighbour went is
// copied into the step: the redo brings back the end it had after the edit.
TEST_F(ArrangementStateTest, AnEffectiveEndMovedByANeighbourComesBackWithTheRedo) {
  Fresh();
  ProjektInfo* p = Vip(2);
  PlayListEntry* a = Put(p, 0, 0, 10 * kSecond);
  PlayListEntry* b = Put(p, 0, 5 * kSecond, 15 * kSecond, 30 * kSecond);
  UpdateTrackObjectFades(p, GetTrack(p, 0));
  ASSERT_EQ(a->ple_EffEndZeit, 5 * kSecond);
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  b->ple_Flags |= kObjFlagSelected;
  ASSERT_EQ(DeleteSelectedObjects(p, objop::kDeleteSelected), 1);
  ASSERT_EQ(a->ple_EffEndZeit, 10 * kSecond);
  UndoProjektStep(p, 0);
  RedoProjektStep(p);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects)->ple_EffEndZeit, 10 * kSecond);
}


// At the depth limit the step of an edit cannot be made when the pool runs
// out: the edit goes back like any failed one instead of staying without a
// step while it reports failure.
TEST_F(ArrangementStateTest, AnEditWhoseStepFailsAtTheDepthLimitGoesBack) {
  const int32_t depth = GetProjectSettings().undoDepth;
  // With a depth of one the step the limit drops is the state before.
  for (const int32_t limit : {3, 1}) {
    SCOPED_TRACE(limit);
    ProjektInfo* p = Song();
    GetProjectSettings().undoDepth = limit;
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    ASSERT_EQ(InvertObjectSelection(p), 1);
    ASSERT_EQ(InvertObjectSelection(p), 1);
    ASSERT_EQ(p->pi_UndoCount, limit);
    const auto before = State(p);
    int result = 0;
    {
      ExpectInternalFailure expect;
      LimitObjectPool(0);
      result = LockSelectedObjects(p, true);
      LimitObjectPool(-1);
    }
    GetProjectSettings().undoDepth = depth;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Differences(State(p), before), "");
    EXPECT_EQ(p->pi_UndoCount, limit);
  }
}


// A copied track whose curve cannot be copied whole (the pool runs out)
// is not made: the arrangement stays as it was, with no step.
TEST_F(ArrangementStateTest, ACopiedTrackWhoseCurveCannotBeCopiedIsNotMade) {
  Fresh();
  ProjektInfo* p = Arrangement("one.VIP", 1, 44100, 30 * kSecond);
  GetTrack(p, 0)->si_Flags |= kSiStereo;
  Put(p, 0, kSecond, 3 * kSecond);
  RubberBand& lane = GetTrack(p, 0)->si_Envelopes[0];
  for (int i = 0; i < 8; ++i) {
    RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(point, nullptr);
    point->position = i * kSecond;
    point->value = 0.5f;
    ListAddTail(&lane.points, &point->node, &lane.count, -1);
  }
  Range(p, 0, 0, 0, 0);
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  const auto before = State(p);
  const int steps = p->pi_UndoCount;
  // Four points to be had, then none.
  std::vector<RubberListEntry*> held;
  while (ActivePools()->rl.freeCount > 4) held.push_back(CreateRubberListEntry(__FILE__, __LINE__));
  SampleInfo* made = nullptr;
  {
    ExpectInternalFailure expect;
    SetPoolGrowthRefused(true);
    made = AddTracks(p, kAddTracksCopy | kAddTracksUndo, 1);
    SetPoolGrowthRefused(false);
  }
  for (RubberListEntry* e : held) FreeRubberListEntry(e);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(p->pi_Mode, 1);
  EXPECT_EQ(Differences(State(p), before), "");
  EXPECT_EQ(p->pi_UndoCount, steps);
}


// Edits that move an object's start keep its track sorted by start: a head
// trimmed in place past the next object, objects trimmed to the range, a
// fade-in laid before a cut past an object that starts just before it.
TEST_F(ArrangementStateTest, EditsThatMoveAStartKeepTheTrackSorted) {
  struct Case {
    const char* name;
    std::function<void(ProjektInfo*)> run;
  };
  const std::vector<Case> cases = {
      {"head trimmed",
       [this](ProjektInfo* p) {
         PlayListEntry* o = Put(p, 0, 0, 10 * kSecond);
         Put(p, 0, 2 * kSecond, 4 * kSecond, 30 * kSecond);
         ASSERT_EQ(SplitObjectAt(p, GetTrack(p, 0), o, 5 * kSecond, 0, kSplitTrimHeadOnly), o);
         EXPECT_EQ(o->ple_StartZeit, 5 * kSecond);
       }},
      {"trimmed to the range",
       [this](ProjektInfo* p) {
         Put(p, 0, 0, 10 * kSecond)->ple_Flags |= kObjFlagSelected;
         Put(p, 0, 2 * kSecond, 4 * kSecond, 30 * kSecond);
         Range(p, 5 * kSecond, 8 * kSecond, 0, 0);
         ASSERT_EQ(TrimObjects(p), 1);
       }},
      {"crossfade",
       [this](ProjektInfo* p) {
         GetProjectSettings().autoCrossfade = true;
         Put(p, 0, 0, 10 * kSecond);
         Put(p, 0, 10 * kSecond - 100, 12 * kSecond, 40 * kSecond);
         PlayListEntry* cut = Put(p, 0, 10 * kSecond, 20 * kSecond, 20 * kSecond);
         CrossfadeTrackAt(p, GetTrack(p, 0), 10 * kSecond, 0);
         GetProjectSettings().autoCrossfade = false;
         ASSERT_LT(cut->ple_StartZeit, 10 * kSecond - 100);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Vip(2);
    c.run(p);
    int64_t last = INT64_MIN;
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects); e; e = ListNextAs(e)) {
      EXPECT_LE(last, e->ple_StartZeit);
      last = e->ple_StartZeit;
    }
  }
}

// An odd crossfade length on an object exactly half its length long: the
// fade-in laid fits the object it makes.
TEST_F(ArrangementStateTest, AnOddCrossfadeOnAShortObjectFitsIt) {
  GetProjectSettings().autoCrossfade = true;
  ProjektInfo* p = Vip(2);
  PlayListEntry* o = Put(p, 0, 10 * kSecond, 10 * kSecond + 771, 20 * kSecond);
  CrossfadeObjectIn(p, o, 1543, 0);
  EXPECT_EQ(o->ple_StartZeit, 10 * kSecond - 771);
  EXPECT_LE(o->ple_FadeIn, o->ple_EndZeit - o->ple_StartZeit);
  EXPECT_LE(int64_t{o->ple_FadeIn} + o->ple_FadeOut, o->ple_EndZeit - o->ple_StartZeit);
  PlayListEntry* q = Put(p, 1, 10 * kSecond, 10 * kSecond + 771, 20 * kSecond);
  CrossfadeObjectOut(p, q, 1543, 0);
  EXPECT_LE(int64_t{q->ple_FadeIn} + q->ple_FadeOut, q->ple_EndZeit - q->ple_StartZeit);
}


// A copy cut to a span keeps its hotspot on the same sound: a cut head
// moves it back, and one that falls outside the copy is none.
TEST_F(ArrangementStateTest, ACopyCutToASpanKeepsItsHotspotOnTheSameSound) {
  ProjektInfo* p = Vip(2);
  PlayListEntry* o = Put(p, 0, 0, 10 * kSecond);
  o->ple_Hotspot = static_cast<int32_t>(5 * kSecond);
  struct Case {
    int64_t from, to;
    int32_t hotspot;
  };
  for (const Case c : {Case{2 * kSecond, 8 * kSecond, static_cast<int32_t>(3 * kSecond)},
                       Case{6 * kSecond, 8 * kSecond, 0}, Case{0, 4 * kSecond, 0},
                       Case{0, 10 * kSecond, static_cast<int32_t>(5 * kSecond)}}) {
    SCOPED_TRACE(c.from);
    PlayListEntry* copy = CopyObjectIntoTrack(p, GetTrack(p, 0), GetTrack(p, 1), o, nullptr, c.from, c.to, kCopyPaste);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ple_Hotspot, c.hotspot);
    DeleteVipObject(p, GetTrack(p, 1), copy);
  }
}


// Two overlapping pieces joined again keep fades that fit the joined
// object.
TEST_F(ArrangementStateTest, JoinedPiecesKeepFadesThatFit) {
  ProjektInfo* p = Vip(2);
  PlayListEntry* r = Put(p, 0, 0, 1000, 5000);
  PlayListEntry* s = Put(p, 0, 500, 1500, 5500);
  r->ple_FadeIn = 900;
  s->ple_FadeOut = 900;
  r->ple_Flags |= kObjFlagSelected;
  s->ple_Flags |= kObjFlagSelected;
  ASSERT_EQ(JoinSplitObjects(p, 0), 1);
  ASSERT_EQ(GetTrack(p, 0)->si_ObjectCount, 1);
  EXPECT_EQ(r->ple_EndZeit, 1500);
  EXPECT_LE(int64_t{r->ple_FadeIn} + r->ple_FadeOut, r->ple_EndZeit - r->ple_StartZeit);
}


// Tracks come back from an undo and a redo with the numbers and the
// stereo-pair bits they had, also when the step took tracks away.
TEST_F(ArrangementStateTest, TracksComeBackWithTheirNumbersAndPairBits) {
  auto tracks = [](const ProjektInfo* p) {
    std::vector<std::string> out;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      out.push_back(std::to_string(t->si_TrackNumber) + "/" +
                    std::to_string(t->si_Flags & (kSiLeftTrack | kSiRightTrack)) + " " + t->si_TrackName);
    }
    return out;
  };
  ProjektInfo* p = Song();
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  const auto before = tracks(p);
  Range(p, 10 * kSecond, 10 * kSecond, 0, 0);
  ASSERT_EQ(PasteClipIntoVip(p, 1, kVipRipple), 1);
  const auto after = tracks(p);
  ASSERT_NE(after, before);
  UndoProjektStep(p, 0);
  EXPECT_EQ(tracks(p), before);
  RedoProjektStep(p);
  EXPECT_EQ(tracks(p), after);
}


// A command that finds nothing to do leaves the redo part of the history
// alone, also after the selection changed since the undo.
TEST_F(ArrangementStateTest, ACommandWithNothingToDoKeepsTheRedoPart) {
  struct Case {
    const char* name;
    std::function<int(ProjektInfo*)> run;
  };
  const std::vector<Case> cases = {
      {"join", [](ProjektInfo* p) { return JoinSplitObjects(p, 0); }},
      {"trim", [](ProjektInfo* p) {
         Range(p, 29 * kSecond, 29 * kSecond + 10, 0, 1);
         return TrimObjects(p);
       }},
      {"mute", [](ProjektInfo* p) {
         DeselectObjectsAllTracks(p, INT64_MIN / 4, INT64_MAX / 4, 0);
         MuteSelectedObjects(p, 1);
         return 0;
       }},
      {"duplicate", [](ProjektInfo* p) {
         DeselectObjectsAllTracks(p, INT64_MIN / 4, INT64_MAX / 4, 0);
         return DuplicateSelectedObjects(p, 0, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Song();
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    ASSERT_EQ(LockSelectedObjects(p, true), 1);
    const auto locked = State(p);
    UndoProjektStep(p, 0);
    ListFirstAs<PlayListEntry>(&GetTrack(p, 1)->si_Objects)->ple_Flags ^= kObjFlagSelected;
    EXPECT_EQ(c.run(p), 0);
    ASSERT_EQ(p->pi_UndoPosition, 1);
    RedoProjektStep(p);
    EXPECT_EQ(Differences(State(p), locked), "");
  }
}


// Extracting a range keeps only what lies in it: a piece that reaches
// before the project start (a fade-in laid at 0) goes with the rest before
// the range.
TEST_F(ArrangementStateTest, ExtractKeepsNothingFromBeforeTheProjectStart) {
  ProjektInfo* p = Vip(2);
  Put(p, 0, -500, 10 * kSecond, 20 * kSecond);
  Range(p, 2 * kSecond, 5 * kSecond, 0, 1);
  ASSERT_EQ(ExtractRange(p), 1);
  ASSERT_EQ(GetTrack(p, 0)->si_ObjectCount, 1);
  const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, 0)->si_Objects);
  EXPECT_EQ(o->ple_StartZeit, 0);
  EXPECT_EQ(o->ple_EndZeit, 3 * kSecond);
}


// Objects moved onto another wave come back with undo, go again with redo,
// to the same bytes, and every user of each wave's track is accounted for.
TEST_F(ArrangementStateTest, ObjectsMovedToAnotherWaveUndoAndRedoToTheSameBytes) {
  ProjektInfo* p = Song();
  ProjektInfo* other = Wave("other.rap", 60 * kSecond);
  SampleInfo* from = GetProjektSample(wave_, 0);
  SampleInfo* to = GetProjektSample(other, 0);
  ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
  const auto before = State(p);
  const int32_t fromUsers = from->si_Users, toUsers = to->si_Users;
  ASSERT_GT(MoveObjectsBetweenWaves(wave_, other, 100, 0, 1, p), 0);
  const auto after = State(p);
  EXPECT_NE(after, before);
  UndoProjektStep(p, 0);
  EXPECT_EQ(Differences(State(p), before), "") << "undo";
  RedoProjektStep(p);
  EXPECT_EQ(Differences(State(p), after), "") << "redo";
  UndoProjektStep(p, 0);
  EXPECT_EQ(Differences(State(p), before), "") << "undo again";
  // The live objects play the first wave again; the steps' copies of the
  // moved ones still hold the other one.
  EXPECT_EQ(from->si_Users, fromUsers);
  EXPECT_GE(to->si_Users, toUsers);
}


// A damaged range that spans the whole 64-bit time line: every command
// that takes the range works within what the arrangement holds and leaves
// it well formed.
TEST_F(ArrangementStateTest, ARangeOverTheWholeTimeLineOverflowsNowhere) {
  struct Case {
    const char* name;
    std::function<int(ProjektInfo*)> run;
  };
  const std::vector<Case> cases = {
      {"delete", [](ProjektInfo* p) { return DeleteVipRange(p, 0, kVipStepErase, 0); }},
      {"ripple delete",
       [](ProjektInfo* p) { return DeleteVipRange(p, 0, kVipRipple | kVipStepErase | kVipNoLockQuestion, 0); }},
      {"cut", [](ProjektInfo* p) { return CutVipRange(p, 0, kVipStepErase); }},
      {"copy", [](ProjektInfo* p) { return CopyVipRangeToClip(p, 0, nullptr, 0); }},
      {"insert at position", [](ProjektInfo* p) { return InsertClipAtPosition(p, nullptr, -1, 0); }},
      {"paste", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, kVipRipple); }},
      {"overwrite", [](ProjektInfo* p) { return PasteClipIntoVip(p, 0, 0); }},
      {"split", [](ProjektInfo* p) {
         return SplitObjectsCommand(p, p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right, 1, 0);
       }},
      {"hotspot", [](ProjektInfo* p) { return SetHotspot(p, 1); }},
      {"trim", [](ProjektInfo* p) { return TrimObjects(p); }},
      {"extract", [](ProjektInfo* p) { return ExtractRange(p); }},
  };
  for (const Case& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
      ProjektInfo* p = Song();
      if (reversed) {
        Range(p, INT64_MAX, INT64_MIN + 5, 0, 1);
      } else {
        Range(p, INT64_MIN + 5, INT64_MAX, 0, 1);
      }
      c.run(p);
      EXPECT_GE(p->pi_Length, 0);
      for (int t = 0; t < p->pi_Mode; ++t) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
          EXPECT_GT(o->ple_EndZeit, o->ple_StartZeit);
          EXPECT_LT(o->ple_EndZeit, 10 * 60 * kSecond);
          EXPECT_GT(o->ple_StartZeit, -10 * 60 * kSecond);
        }
      }
    }
  }
}

// A quickly repeated duplicate merges with the step of the one before. When
// its own step runs out of memory, the arrangement goes back to the state
// before it, with the history as it was, wherever the pool gives out.
TEST_F(ArrangementStateTest, AMergingStepThatRunsOutOfMemoryGoesBack) {
  for (int limit = 0; limit <= 10; ++limit) {
    SCOPED_TRACE(limit);
    ProjektInfo* p = Song();
    ClearUndoMergeKey();
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    ASSERT_EQ(DuplicateSelectedObjects(p, 0, 1), 1);
    const int steps = p->pi_UndoCount;
    const auto before = State(p);
    int result = 0;
    {
      ExpectInternalFailure expect;
      LimitObjectPool(limit);
      result = DuplicateSelectedObjects(p, 0, 1);
      LimitObjectPool(-1);
      if (expect.Count() == 0) RX_INTERNAL_FAILURE("the pool lasted");
    }
    if (result == 1) continue;
    EXPECT_EQ(Differences(State(p), before), "");
    EXPECT_EQ(p->pi_UndoCount, steps);
  }
}

// Long random runs over the undo history: edits made by commands and in
// place, steps, undo and redo several steps deep, snapshots dropped at the
// depth limit, all of them dropped, and edits whose objects or step run out
// of memory. Every snapshot brings back the bytes the arrangement had when
// it was taken, however the snapshots share their lists.
TEST_F(ArrangementStateTest, RandomHistoriesComeBackToTheBytesOfEverySnapshot) {
  GetArrangementEditHooks().chooseColour = [](ProjektInfo*, uint32_t, uint32_t* c) {
    *c = 0x445566;
    return true;
  };
  const int32_t depth = GetProjectSettings().undoDepth;
  for (unsigned seed = 1; seed <= 120; ++seed) {
    ProjektInfo* p = Song();
    unsigned r = seed * 2246822519u;
    auto rnd = [&](unsigned n) {
      r = r * 1103515245u + 12345u;
      return (r >> 8) % n;
    };
    GetProjectSettings().undoDepth = 1 + static_cast<int32_t>(rnd(6));
    // Each snapshot is known by a tag in its window pointer (a snapshot
    // has no window): a new one may take a freed one's memory.
    std::map<uintptr_t, std::vector<std::string>> expected;
    uintptr_t tags = 0;
    const auto tag = [](const ProjektInfo* s) { return reinterpret_cast<uintptr_t>(s->pi_Window); };
    const auto tagNew = [&](const std::vector<std::string>& head, const std::vector<std::string>& rest) {
      int index = 0;
      for (ProjektInfo* s = GetUndoSnapshotAt(p, 0); s; s = ListNextAs(s), ++index) {
        if (s->pi_Window != nullptr) continue;
        s->pi_Window = reinterpret_cast<void*>(++tags);
        expected[tags] = index == 0 ? head : rest;
      }
    };
    ASSERT_TRUE(RecordArrangementStep(p, {0, "Start"}));
    tagNew(State(p), {});
    const auto object = [&](int track, unsigned pick) -> PlayListEntry* {
      SampleInfo* t = GetTrack(p, track);
      if (t == nullptr || t->si_ObjectCount == 0) return nullptr;
      PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
      for (unsigned i = pick % static_cast<unsigned>(t->si_ObjectCount); i > 0 && o != nullptr; --i) o = ListNextAs(o);
      return o;
    };
    for (int step = 0; step < 40; ++step) {
      const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      for (int t = 0; t < p->pi_Mode; ++t) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(p, t)->si_Objects); o; o = ListNextAs(o)) {
          if (rnd(4) == 0) o->ple_Flags ^= kObjFlagSelected;
        }
      }
      const int64_t a = rnd(30) * kSecond / 2, b = a + rnd(8) * kSecond / 2;
      const int ft = static_cast<int>(rnd(static_cast<unsigned>(p->pi_Mode)));
      Range(p, a, b, ft, std::min(p->pi_Mode - 1, ft + static_cast<int>(rnd(2))));
      const auto before = State(p);
      const unsigned what = rnd(16);
      const std::string name = at + " op " + std::to_string(what);
      int res = -1;  // -1: no command
      const int limit = rnd(3) == 0 ? static_cast<int>(rnd(4)) : -1;
      const auto command = [&](const std::function<int()>& run) {
        if (limit >= 0) {
          // The pool may last the edit out: the holder then gets the
          // failure it waits for from here.
          ExpectInternalFailure expect;
          // Three: no pool may grow (references and markers too).
          if (limit == 3) {
            SetPoolGrowthRefused(true);
          } else {
            LimitObjectPool(limit);
          }
          res = run();
          SetPoolGrowthRefused(false);
          LimitObjectPool(-1);
          if (expect.Count() == 0) RX_INTERNAL_FAILURE("the pool lasted");
        } else {
          res = run();
        }
      };
      switch (what) {
        case 0: command([&] { return DeleteSelectedObjects(p, objop::kDeleteSelected); }); break;
        case 1: command([&] { return DuplicateSelectedObjects(p, 1, 1); }); break;
        case 2: command([&] { return SplitObjectsCommand(p, a, a, 1, 0); }); break;
        case 3: command([&] { return PasteClipIntoVip(p, 0, kVipRipple); }); break;
        case 4: command([&] { return DeleteVipRange(p, 0, kVipRipple | kVipStepErase | kVipNoLockQuestion, 0); }); break;
        case 5: command([&] { return InsertSilence(p, a, kSecond); }); break;
        case 6: command([&] { return LockSelectedObjects(p, rnd(2) == 0); }); break;
        case 7: {
          // An edit in place, its step taken after it.
          PlayListEntry* o = object(static_cast<int>(rnd(static_cast<unsigned>(p->pi_Mode))), rnd(7));
          if (o == nullptr) break;
          switch (rnd(7)) {
            case 0: o->ple_Gain = 0x1000 + rnd(0x8000); break;
            case 1: SetObjectName(o, rnd(2) == 0 ? "short" : "a name far too long for the inline buffer of the record"); break;
            case 2: o->ple_LoopStart = rnd(1000), o->ple_LoopEnd = 1000 + rnd(1000), o->ple_LoopStartSamples = 7; break;
            case 3: o->ple_Formant = static_cast<float>(rnd(100)) / 10.0f, o->ple_TempoPitchFlags ^= 4; break;
            case 4: o->ple_HarmonizerVoices = static_cast<int32_t>(rnd(5)), o->ple_HarmonizerOffset = 0.5f; break;
            case 5: o->ple_Pan = static_cast<int32_t>(rnd(60000)) - 30000; break;
            case 6: o->ple_Hotspot = 0; break;
          }
          // Without a step the change stays, as the standing state.
          res = RecordArrangementStep(p, {0, "In place"}) ? 1 : 0;
          break;
        }
        case 8:
        case 9:
        case 10: {
          const int n = 1 + static_cast<int>(rnd(3));
          for (int i = 0; i < n && p->pi_UndoPosition + 1 < p->pi_UndoCount; ++i) {
            UndoProjektStep(p, 0);
            const ProjektInfo* s = GetUndoSnapshotAt(p, p->pi_UndoPosition);
            ASSERT_NE(s, nullptr) << name;
            ASSERT_TRUE(expected.count(tag(s))) << name;
            EXPECT_EQ(Differences(State(p), expected[tag(s)]), "") << name << " undo " << i;
          }
          continue;
        }
        case 11:
        case 12: {
          while (p->pi_UndoPosition > 0 && rnd(2) == 0) {
            RedoProjektStep(p);
            const ProjektInfo* s = GetUndoSnapshotAt(p, p->pi_UndoPosition);
            ASSERT_TRUE(expected.count(tag(s))) << name;
            EXPECT_EQ(Differences(State(p), expected[tag(s)]), "") << name << " redo";
          }
          continue;
        }
        case 13:
          if (p->pi_UndoPosition == 0) DeleteOldUndoSnapshots(p, 0, 0);
          continue;
        case 14:
          DeleteAllUndoSnapshots(p);
          continue;
        case 15: command([&] { return CutVipRange(p, 0, kVipStepErase); }); break;
      }
      if (res == -1) continue;
      // A failed edit leaves the arrangement as it was, with no step.
      if (res != 1 && what != 7) {
        EXPECT_EQ(Differences(State(p), before), "") << name << " failed";
      }
      if (res == 1) {
        ASSERT_EQ(p->pi_UndoPosition, 0) << name;
      }
      // The snapshots the edit took: its own, and the state before it.
      tagNew(res == 1 ? State(p) : before, before);
    }
    // Back through whatever is left and forward again.
    while (p->pi_UndoPosition + 1 < p->pi_UndoCount) {
      UndoProjektStep(p, 0);
      const ProjektInfo* s = GetUndoSnapshotAt(p, p->pi_UndoPosition);
      ASSERT_TRUE(expected.count(tag(s)));
      EXPECT_EQ(Differences(State(p), expected[tag(s)]), "") << "seed " << seed << " final undo";
    }
    while (p->pi_UndoPosition > 0) {
      RedoProjektStep(p);
      EXPECT_EQ(Differences(State(p), expected[tag(GetUndoSnapshotAt(p, p->pi_UndoPosition))]), "")
          << "seed " << seed << " final redo";
    }
    for (ProjektInfo* s = GetUndoSnapshotAt(p, 0); s; s = ListNextAs(s)) s->pi_Window = nullptr;
    EXPECT_EQ(CloseProjekt(p, 0), 1);
    GetProjectSettings().autoCrossfade = false;
  }
  GetProjectSettings().undoDepth = depth;
}

}  // namespace
}  // namespace rx
