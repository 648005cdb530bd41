/*
 * Exercises the helpers that work on records without a pool: names, ids, bit widths, sample use
 * counts, track names and extensions. The records are mostly zeroed locals, so a test must first
 * point a name at its inline buffer and initialise a list before using it. Blocks hanging off a
 * record, such as long names and extensions, belong to it and have to be given back through the
 * matching reset or free call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core_test_util.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

PlayListEntry NewObject() {
  PlayListEntry o{};
  o.ple_Name = o.ple_NameBuf;
  return o;
}

TEST(Names, InlineAndOutOfLineLimits) {
  PlayListEntry o = NewObject();
  const int64_t before = MemTypeTotal(mem::kPoolMemory);
  const std::string n29(29, 'a');
  SetObjectName(&o, n29.c_str());
  EXPECT_EQ(o.ple_Name, o.ple_NameBuf);
  EXPECT_EQ(std::string(o.ple_Name), n29);
  EXPECT_EQ(MemTypeTotal(mem::kPoolMemory), before);

  const std::string n30 = std::string(29, 'b') + "c";
  SetObjectName(&o, n30.c_str());
  EXPECT_NE(o.ple_Name, o.ple_NameBuf);
  EXPECT_EQ(std::string(o.ple_Name), n30);
  EXPECT_EQ(std::string(o.ple_NameBuf), std::string(29, 'b'));
  // Exactly one block of fixed size is booked, whatever the length of the name.
  EXPECT_EQ(MemTypeTotal(mem::kPoolMemory), before + kLongNameSize);

  const std::string n200(200, 'd');
  SetObjectName(&o, n200.c_str());
  EXPECT_EQ(std::string(o.ple_Name), std::string(127, 'd'));
  // The 200 characters are cut to 127 and the total has not moved: going from one long name to
  // another still leaves a single block.
  EXPECT_EQ(MemTypeTotal(mem::kPoolMemory), before + kLongNameSize);

  SetObjectName(&o, "short");
  EXPECT_EQ(o.ple_Name, o.ple_NameBuf);
  EXPECT_STREQ(o.ple_Name, "short");
  // A short name moves back inline and gives up the long block, so the total is where it began.
  EXPECT_EQ(MemTypeTotal(mem::kPoolMemory), before);

  // A null record or a null text is ignored, and the name set before stays.
  SetObjectName(nullptr, "x");
  SetObjectName(&o, nullptr);
  EXPECT_STREQ(o.ple_Name, "short");
}

TEST(Names, MarkersFollowTheSameRule) {
  MarkerListEntry m{};
  m.ml_Name = m.ml_NameBuf;
  SetMarkerName(&m, std::string(40, 'm').c_str());
  EXPECT_NE(m.ml_Name, m.ml_NameBuf);
  EXPECT_EQ(std::strlen(m.ml_NameBuf), 29u);
  ResetMarkerName(&m);
  EXPECT_EQ(m.ml_Name, m.ml_NameBuf);
  EXPECT_STREQ(m.ml_Name, "");
}

TEST(ObjectIds, WrapSkipsZero) {
  // The counter is advanced before use: from -2 the next id is -1, the step after that would give
  // 0 and is skipped, so 1 follows.
  SetObjectIdCounter(-2);
  EXPECT_EQ(NewObjectId(), -1);
  EXPECT_EQ(NewObjectId(), 1);
  EXPECT_EQ(NewObjectId(), 2);
}

// The limits follow from the bits: 20 bits give -2^19 = -524288 to 2^19 - 1 = 524287. Above 24
// bits the range stays at the 24-bit limits, as the row for 32 shows.
TEST(BitWidths, Table) {
  ExpectInternalFailure expect;
  struct Case {
    int bits, width, fileWidth, minValue, maxValue;
  };
  for (const Case c : {Case{8, 1, 1, -128, 127}, Case{12, 2, 2, -2048, 2047},
                       Case{16, 2, 2, -32768, 32767}, Case{20, 4, 3, -524288, 524287},
                       Case{24, 4, 3, -8388608, 8388607}, Case{32, 4, 4, -8388608, 8388607}}) {
    EXPECT_EQ(GetBitWidth(c.bits), c.width) << c.bits;
    EXPECT_EQ(GetFileBitWidth(c.bits), c.fileWidth) << c.bits;
    int32_t lo = 0, hi = 0;
    GetSampleValueRange(c.bits, &lo, &hi);
    EXPECT_EQ(lo, c.minValue) << c.bits;
    EXPECT_EQ(hi, c.maxValue) << c.bits;
  }
  // Just above and below the accepted range the widths are 0, so a caller that divides by the
  // result has to check it first.
  for (int bad : {33, -1}) {
    coretest::ClearCrashLog();
    EXPECT_EQ(GetBitWidth(bad), 0);
    EXPECT_EQ(GetFileBitWidth(bad), 0);
    EXPECT_NE(coretest::ReadCrashLog().find("Bad bit resolution"), std::string::npos);
  }
}

TEST(Samples, UsersAndNegativeUnlock) {
  ExpectInternalFailure expect;
  SampleInfo s{};
  LockSample(&s);
  LockSample(&s);
  EXPECT_EQ(s.si_Users, 2);
  UnLockSample(&s);
  UnLockSample(&s);
  LockSample(nullptr);
  UnLockSample(nullptr);
  coretest::ClearCrashLog();
  // One unlock more than there were locks. It is reported, but the count is left at -1 and not put
  // back to 0.
  UnLockSample(&s);
  EXPECT_EQ(s.si_Users, -1);
  EXPECT_NE(coretest::ReadCrashLog().find("Negative SI->si_Users in UnLockSample - File: "),
            std::string::npos);
}

TEST(Samples, InUseAndOwningProject) {
  ProjektInfo p{};
  SampleInfo a{}, b{};
  // pi_Mode is passed as the counter of the sample list, so it reads 2 after two samples are
  // added.
  ListInit(&p.pi_Samples, &p.pi_Mode);
  ListAddTail(&p.pi_Samples, &a.node, &p.pi_Mode, 0);
  ListAddTail(&p.pi_Samples, &b.node, &p.pi_Mode, 0);
  EXPECT_EQ(p.pi_Mode, 2);
  EXPECT_EQ(IsSampleInUse(&p), 0);
  b.si_Users = 1;
  EXPECT_EQ(IsSampleInUse(&p), 1);

  ListHeader open;
  int32_t openCount = 0;
  ListInit(&open, &openCount);
  ListAddTail(&open, &p.node, &openCount, 0);
  // The owner is found through this list of open projects, so a sample in a project that is not
  // listed has no owner.
  SetOpenWaveProjektList(&open);
  EXPECT_EQ(FindProjektOfSample(&b), &p);
  SampleInfo stranger{};
  EXPECT_EQ(FindProjektOfSample(&stranger), nullptr);
  // The list is a local variable, so the global pointer to it must be cleared before the test
  // returns.
  SetOpenWaveProjektList(nullptr);
  EXPECT_EQ(FindProjektOfSample(&b), nullptr);
}

TEST(Tracks, DefaultNames) {
  struct Case {
    uint32_t flags, trackFlags;
    int index;
    const char* name;
  };
  ProjektInfo p{};
  ListInit(&p.pi_Samples, &p.pi_Mode);
  // The stereo, mono, left and right names show the index plus one, padded to two places: 11 gives
  // "M: 12". Without a kind flag the index appears unchanged. Track flags 2 and 4 win over the
  // stereo flag.
  for (const Case c : {Case{kSiStereo, 0, 0, "S:  1"}, Case{kSiMonoTrack, 0, 11, "M: 12"},
                       Case{kSiLeftTrack, 0, 2, "L:  3"}, Case{kSiRightTrack, 0, 3, "R:  4"},
                       Case{0, 0, 5, "Igitt:  5"}, Case{kSiStereo, 2, 0, "Bus  1"},
                       Case{kSiStereo, 4, 0, "AUX  1"}}) {
    SampleInfo t{};
    t.si_Flags = c.flags;
    t.si_TrackFlags = c.trackFlags;
    ListAddTail(&p.pi_Samples, &t.node, &p.pi_Mode, 0);
    SetTrackName(&p, &t, c.index, 0, -1);
    EXPECT_STREQ(t.si_TrackName, c.name);
    // The track is a local of this loop pass and must leave the list before it goes out of scope.
    ListRemove(&t.node, &p.pi_Mode, 0);
  }
  SampleInfo t{};
  t.si_Flags = kSiStereo;
  std::strcpy(t.si_TrackName, "Vocals");
  // With the fourth argument set, a name that does not look like a default is kept.
  SetTrackName(&p, &t, 0, 1, -1);
  EXPECT_STREQ(t.si_TrackName, "Vocals");
  std::strcpy(t.si_TrackName, "M:  1");
  // "M:  1" has the form of a default name and is replaced. The last argument, 7, takes the place
  // of index 4 and gives number 8; -1 leaves the index in force.
  SetTrackName(&p, &t, 4, 1, 7);
  EXPECT_STREQ(t.si_TrackName, "S:  8");
}

TEST(Extensions, CreatedOnRequestAndFreed) {
  PlayListEntry o = NewObject();
  // With 0 the call just looks and returns null. With 1 it creates the extension once and returns
  // the same one on later requests.
  EXPECT_EQ(GetObjectExtension(&o, 0), nullptr);
  ObjectExtension* e = GetObjectExtension(&o, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->oe_Mark, -1);
  EXPECT_EQ(GetObjectExtension(&o, 1), e);
  FreeObjectExtension(&o);
  EXPECT_EQ(o.ple_Ext, nullptr);

  SampleInfo s{};
  ASSERT_NE(GetSampleExtension(&s, 1), nullptr);
  ASSERT_NE(GetTrackMixExtension(&s, 1), nullptr);
  FreeSampleExtension(&s);
  FreeTrackMixExtension(&s);
  EXPECT_EQ(s.si_SampleExt, nullptr);
  EXPECT_EQ(s.si_MixSettings.extension, nullptr);

  ProjektInfo p{};
  EXPECT_EQ(GetMarkerListCountRef(&p, 1), &p.pi_MarkerCount[1]);
  EXPECT_EQ(GetMarkerListCountRef(&p, 2), nullptr);
  EXPECT_EQ(GetMarkerListCountRef(nullptr, 0), nullptr);
}

TEST(Markers, CdFieldsAreCut) {
  MarkerListEntry m{};
  m.ml_Name = m.ml_NameBuf;
  // The first CD field set on a marker creates the extension. Longer texts are cut to the size of
  // their field, 63 characters for the year and 127 for the artist.
  SetMarkerCdYear(&m, std::string(100, '9').c_str());
  SetMarkerCdArtist(&m, std::string(300, 'a').c_str());
  ASSERT_NE(m.ml_CdExt, nullptr);
  EXPECT_EQ(std::strlen(m.ml_CdExt->year), 63u);
  EXPECT_EQ(std::strlen(m.ml_CdExt->artist), 127u);
  FreeMarkerCdExtension(&m);
  EXPECT_EQ(m.ml_CdExt, nullptr);
}

}  // namespace
}  // namespace rx
