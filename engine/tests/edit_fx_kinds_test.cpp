// What the destructive effects key by kind: names and undo texts, the
// option words and the kind sets, the region label, and the object helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <ctime>

#include "effects/chains/chain_core.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/fx_kinds.h"
#include "engine/playback/object_positions.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/profile.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

TEST(FxKinds, NamesAndUndoTexts) {
  struct Case {
    int kind;
    const char* longName;
    const char* shortName;
    int undo;
    const char* undoText;
  };
  // The names do not determine the undo text: 38 and 82 are both "PlugIn", yet 38 gives id 524 and
  // 82 gives 592. Kinds 8, 9, 82 and 200 share 592, so one text serves several kinds.
  const Case cases[] = {
      {8, "RemoveDC", "Effect", 592, "Effect"},
      {28, "Normal", "Normal.", 518, "Normalisation"},
      {39, "Delay&Reverb", "Delay/Reverb.", 585, "Echo & Hall"},
      {38, "PlugIn", "PlugIn", 524, "Plug-In (DirectX)"},
      {82, "PlugIn", "PlugIn", 592, "Effect"},
      {69, "Distortion", "Dist.", 519, "Dynamic edition"},
      {200, "Effect", "Effect", 592, "Effect"},
      {9, "Effect", "Effect", 592, "Effect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_STREQ(FxKindLongName(c.kind), c.longName);
    EXPECT_STREQ(FxKindShortName(c.kind), c.shortName);
    EXPECT_EQ(GetFxUndoTextId(nullptr, c.kind), c.undo);
    EXPECT_STREQ(FxUndoText(c.undo), c.undoText);
  }
  // Room for five characters and the terminator: a longer name must be cut to fit, not written
  // past the end. Kind 39's long and short names both begin with "Delay", so either one passes
  // here.
  char buf[6];
  GetFxKindName(39, buf, sizeof buf);
  EXPECT_STREQ(buf, "Delay");
}

// The option words are global to the process, so they are put back to their defaults after each
// test; otherwise the flags set here would change what later tests see.
class FxKindSets : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    GetFxOptionWords() = FxOptionWords{};
    ProjectTest::TearDown();
  }
};

TEST_F(FxKindSets, UndoFunctionFlagsDecideWhereObjectEditsGo) {
  ProjektInfo* wave = Wave("w", 100);
  ProjektInfo* arr = Arrangement("a", 1);
  // These kinds answer 1 for an arrangement even with all flag bits clear.
  const int alwaysNew[] = {15, 16, 17, 21, 24, 26, 27, 77, 78, 79, 80, 81, 200};
  const int bitKinds[] = {28, 2, 3, 4, 5, 10, 34, 30, 31, 32, 35, 36, 37, 38, 39, 69, 76, 83, 84, 25, 89};
  // All bits set, then all clear: this tells kinds that follow the word from those that ignore it,
  // but does not pin down which bit belongs to which kind.
  for (uint32_t flags : {0xFFFFFFFFu, 0u}) {
    SCOPED_TRACE(flags);
    GetFxOptionWords().undoFunctionFlags = flags;
    for (int k : alwaysNew) EXPECT_EQ(UsesNewFileForKind(arr, k), 1) << k;
    for (int k : bitKinds) EXPECT_EQ(UsesNewFileForKind(arr, k), flags ? 1 : 0) << k;
    for (int k : {8, 9, 14, 18, 49, 90}) EXPECT_EQ(UsesNewFileForKind(arr, k), 0) << k;
    // Wave projects: the length-changing kinds only.
    for (int k : {15, 16, 17, 38}) EXPECT_EQ(UsesNewFileForKind(wave, k), 1) << k;
    // The project type matters as well as the kind: 27 and 200 give 1 for the arrangement whatever
    // the flags, but 0 for a wave project.
    for (int k : {2, 8, 27, 28, 200}) EXPECT_EQ(UsesNewFileForKind(wave, k), 0) << k;
    // Kind 25 follows the flags in both project types, unlike 38, which follows them in the
    // arrangement but is fixed at 1 for a wave project.
    EXPECT_EQ(UsesNewFileForKind(wave, 25), flags ? 1 : 0);
  }
  // The crossfade word has bits of its own kinds and none for the others.
  GetFxOptionWords().crossfade = 0x200 | 0x1;
  EXPECT_NE(IsCrossfadeKind(15), 0u);
  EXPECT_NE(IsCrossfadeKind(28), 0u);
  EXPECT_EQ(IsCrossfadeKind(2), 0u);
  EXPECT_EQ(IsCrossfadeKind(27), 0u);
}

TEST_F(FxKindSets, UndoFunctionFlagsComeFromTheProgramIni) {
  // The process id in the name keeps test processes running side by side from sharing one ini.
  const std::string ini = rx::ScratchFolder() + "/rx-fxkinds-" + std::to_string(::getpid()) + ".ini";
  struct Case {
    const char* text;  // null: no key
    uint32_t flags;
  };
  // A missing key means all bits set, the same as "-1", whose signed value wraps to 0xFFFFFFFF.
  // "8193" is read as decimal: 8192 + 1 = 0x2001.
  for (const Case c : {Case{nullptr, 0xFFFFFFFFu}, Case{"0", 0u}, Case{"-1", 0xFFFFFFFFu}, Case{"8193", 0x2001u}}) {
    std::remove(ini.c_str());
    if (c.text != nullptr) platform::WriteProfileString(ini, "Factors", "UndoFunctionFlags", c.text);
    // A value that none of the cases expects, so a load that leaves the word untouched fails, even
    // when the key is missing.
    GetFxOptionWords().undoFunctionFlags = 12345;
    LoadFxOptionWords(ini);
    EXPECT_EQ(GetFxOptionWords().undoFunctionFlags, c.flags) << (c.text ? c.text : "none");
  }
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
}

TEST(FxKinds, KindSets) {
  for (int k = 0; k < 100; ++k) {
    // In the range 30 to 35 this leaves out 33, so the set is 5, 10, 27, 30, 31, 32, 34 and 35.
    // All of these are also expected in the copy-into-new-file list below.
    const bool copyFirst = k == 5 || k == 10 || k == 27 || (k >= 30 && k <= 35 && k != 33);
    EXPECT_EQ(IsCopyFirstKind(k), copyFirst) << k;
    const bool eightBit = k == 5 || (k >= 15 && k <= 17) || k == 22 || k == 31 || k == 32 || k == 34 || k == 35;
    EXPECT_EQ(NeedsMoreThanEightBits(k), eightBit) << k;
  }
  for (int k : {4, 5, 8, 9, 10, 27, 28, 30, 31, 32, 34, 35, 37, 38, 69}) EXPECT_TRUE(IsCopyIntoNewFileKind(k)) << k;
  for (int k : {2, 3, 15, 21, 26, 39, 200}) EXPECT_FALSE(IsCopyIntoNewFileKind(k)) << k;
}

std::time_t Clock() {
  std::tm tm{};
  tm.tm_year = 126;  // 2026
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 7;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  // -1 lets mktime work out daylight saving for the local zone, so the hour reads 7 again when
  // converted back to local time.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(FxKindSets, TheRegionLabelCarriesShortNameDateAndTime) {
  SetFxClock(Clock);
  // Month and day come first without padding, as does the hour, while minutes and seconds take two
  // digits: 7, 5, 9 becomes 7:05:09.
  EXPECT_EQ(FxRegionLabel(28), "Normal. 3/4/26 7:05:09");
  ProjektInfo* wave = Wave("w", 1000);
  MarkFxRegion(nullptr, wave, nullptr, 100, 400, 10);
  // The real clock is restored before the first ASSERT, because a failing ASSERT leaves the test
  // at once and would keep the fixed clock for later tests.
  SetFxClock(nullptr);
  MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&wave->pi_Markers[0]);
  MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&wave->pi_Ranges);
  ASSERT_TRUE(m && r);
  EXPECT_EQ(m->ml_Position, 100);
  EXPECT_STREQ(m->ml_Name, "Declip. 3/4/26 7:05:09");
  EXPECT_EQ(r->ml_Position, 100);
  EXPECT_EQ(r->ml_End, 400);
  EXPECT_EQ(r->ml_Flags & 0x200u, 0x200u);
  EXPECT_STREQ(r->ml_Name, m->ml_Name);
}

TEST_F(FxKindSets, StereoPartnersAndOtherTrackMarks) {
  ProjektInfo* lr = Wave("lr", 1000, 44100, 16, kSiRam | kSiMono, 2);  // two mono tracks
  ProjektInfo* arr = Arrangement("a", 2);
  ASSERT_TRUE(lr && arr);
  SampleInfo* t0 = ListFirstAs<SampleInfo>(&arr->pi_Samples);
  SampleInfo* t1 = ListNextAs(t0);
  // Places a 500-frame object at the start of a track, playing the source from offset to offset +
  // 500. The source track is locked because the object now refers to it.
  auto add = [](SampleInfo* track, ProjektInfo* src, SampleInfo* srcTrack, int64_t offset, bool selected) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = src;
    o->ple_SI = srcTrack;
    LockSample(srcTrack);
    o->ple_StartZeit = 0;
    o->ple_EndZeit = 500;
    o->ple_SourceOffset = offset;
    o->ple_SourceEnd = offset + 500;
    if (selected) o->ple_Flags |= kObjectSelected;
    InsertObjectSorted(o, track);
    return o;
  };
  SampleInfo* left = ListFirstAs<SampleInfo>(&lr->pi_Samples);
  SampleInfo* right = ListNextAs(left);
  PlayListEntry* a = add(t0, lr, left, 100, true);
  PlayListEntry* b = add(t1, lr, right, 100, true);
  // The two objects match in position, source window and selection, and lie on the two tracks of
  // one source. The checks below break one condition at a time.
  EXPECT_EQ(FindStereoPartnerObject(arr, a), b);
  EXPECT_TRUE(IsObjectOnFirstSourceTrack(a));
  EXPECT_FALSE(IsObjectOnFirstSourceTrack(b));
  b->ple_SourceOffset = 101;  // another window is no partner
  EXPECT_EQ(FindStereoPartnerObject(arr, a), nullptr);
  // The offset goes back first, so that the next lookup can fail on the selection alone.
  b->ple_SourceOffset = 100;
  b->ple_Flags &= ~kObjectSelected;  // nor is an unselected object
  EXPECT_EQ(FindStereoPartnerObject(arr, a), nullptr);

  // By now b is no longer selected, so this also shows that marking does not depend on selection.
  // The object passed in stays unmarked.
  MarkOtherTrackObjects(arr, a, true);
  EXPECT_EQ(a->ple_Flags & kObjOtherTrackDuringDialog, 0u);
  EXPECT_NE(b->ple_Flags & kObjOtherTrackDuringDialog, 0u);
  MarkOtherTrackObjects(arr, a, false);
  EXPECT_EQ(b->ple_Flags & kObjOtherTrackDuringDialog, 0u);
}

TEST_F(FxKindSets, AWaveViewsObjectsCarryTheDialogsChainForItsTime) {
  ProjektInfo* wave = Wave("w", 1000);
  ProjektInfo* view = Arrangement("v", 1);
  view->pi_Flags |= kPiWaveView;
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_PI = wave;
  o->ple_SI = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  LockSample(o->ple_SI);
  o->ple_EndZeit = o->ple_SourceEnd = 1000;
  InsertObjectSorted(o, ListFirstAs<SampleInfo>(&view->pi_Samples));
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  AttachChainToWaveViewObjects(view, chain, kFxResampleChainId);
  ASSERT_EQ(o->ple_EffectCount, 1);
  EXPECT_EQ(o->ple_Effects[0], chain);
  // One reference is the test's own from creation, the other is held by the object; detaching must
  // give back exactly that one.
  EXPECT_EQ(chain->GetRefCount(), 2);
  EXPECT_NE(o->ple_Flags & 0x4000000u, 0u);
  DetachChainFromWaveViewObjects(view);
  EXPECT_EQ(o->ple_Effects, nullptr);
  EXPECT_EQ(o->ple_EffectCount, 0);
  EXPECT_EQ(o->ple_Flags & 0x4000000u, 0u);
  EXPECT_EQ(chain->GetRefCount(), 1);
  // An ordinary arrangement is left alone.
  view->pi_Flags &= ~kPiWaveView;
  // With the view flag gone nothing is attached and no reference should be taken, which leaves the
  // Release below to drop the test's own.
  AttachChainToWaveViewObjects(view, chain, 78);
  EXPECT_EQ(o->ple_EffectCount, 0);
  chain->Release();
}

}  // namespace
}  // namespace rx
