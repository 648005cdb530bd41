/*
 * Follows markers from the lists they are added to, through fill callbacks and fill contexts, to
 * the tempo engine, and counts beat markers in a project's lists. Names decide what kind a marker
 * is, unless its name travels with it. A fill source adds markers to the context of the effect
 * that pulls from it, where they can be copied out or searched for the end of the data. The
 * fixtures provide the record pools that marker entries come from, so lists have to be freed while
 * a fixture is alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "effects/beats/fill_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/marker_kinds.h"
#include "effects/framework/sample_fifo.h"
#include "effects/services/project_beats.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "test_effects.h"

namespace {

// Record pools for markers, as the system base provides them.
class TravellingMarkers : public ::testing::Test {
 protected:
  // As a member it exists before SetUp and is destroyed after TearDown, so the entries are given
  // back while their pools are still there.
  ActiveRecordPools pools_;
  void SetUp() override {
    rx::ListInit(&list_.list, &list_.count);
  }
  void TearDown() override {
    rx::FreePlayList(&list_.list, &list_.count, 0);
  }
  // Copies the names into strings, so the result stays valid after the list is changed or freed.
  std::vector<std::string> Names(const rx::CountedList& l) {
    std::vector<std::string> out;
    for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&l.list); m; m = rx::ListNextAs(m)) out.emplace_back(m->ml_Name);
    return out;
  }

  rx::CountedList list_{};
};

TEST_F(TravellingMarkers, KindsFollowTheNames) {
  // A whole name is matched without regard to case, so "bAR" is a bar. Inside a longer name the
  // spelling counts: "xBary" contains "Bar" and gives 8, while "XBARY" and "my bar 3" fall to
  // 0x8000. A travelling name gives 32 whatever it says, even for "Beat".
  struct Case {
    const char* name;
    bool travels;
    uint32_t kind;
  } cases[] = {
      {"Data end", false, 2}, {"loop END", false, 4}, {"beat", false, 1},  {"Quar", false, 16},
      {"bAR", false, 8},      {"xBary", false, 8}, {"XBARY", false, 0x8000}, {"my bar 3", false, 0x8000}, {"Intro", false, 0x8000}, {"", false, 0},
      {"Intro", true, 32},    {"Beat", true, 32},
  };
  for (const Case& c : cases) {
    rx::MarkerListEntry* m = AddMarkerToList(&list_, 0, c.name, c.travels ? kMarkerNameTravels : kMarkerKeepSecond);
    ASSERT_NE(m, nullptr);
    // The empty name is set afterwards, so the entry that gets classified has one for certain,
    // whatever AddMarkerToList made of the empty string.
    if (!*c.name) rx::SetMarkerName(m, "");
    EXPECT_EQ(ClassifyEffectMarker(m), c.kind) << c.name << (c.travels ? " (travels)" : "");
  }
  EXPECT_EQ(ClassifyEffectMarkerName("Intro", 0x40000000u), 32u);
  EXPECT_EQ(ClassifyEffectMarker(nullptr), 0u);
  TAEMarker named;
  // A marker of kind 32 carries its own text, which is handed back as the kind name. Kind 0x8000
  // has no name, so callers must be ready for null.
  named.kind = 32;
  std::strcpy(named.name, "Verse");
  EXPECT_STREQ(GetEffectMarkerKindName(&named), "Verse");
  named.kind = 0x8000;
  EXPECT_EQ(GetEffectMarkerKindName(&named), nullptr);
}

TEST_F(TravellingMarkers, AddMarkerNamesAndKeepsTheSecondValue) {
  // A null name becomes "Beat". The last argument is either a second position, stored in ml_End,
  // or one of two special values: kMarkerNameTravels sets a flag, and kMarkerKeepSecond leaves
  // ml_End at 0 in a new entry.
  rx::MarkerListEntry* beat = AddMarkerToList(&list_, 100, nullptr, 250);
  rx::MarkerListEntry* named = AddMarkerToList(&list_, 200, "Chorus", kMarkerNameTravels);
  rx::MarkerListEntry* kept = AddMarkerToList(&list_, 300, "Data end", kMarkerKeepSecond);
  ASSERT_TRUE(beat && named && kept);
  EXPECT_EQ(list_.count, 3);
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"Beat", "Chorus", "Data end"}));
  EXPECT_EQ(beat->ml_Position, 100);
  EXPECT_EQ(beat->ml_End, 250);
  EXPECT_TRUE(named->ml_Flags & kMarkerFlagNameTravels);
  EXPECT_EQ(kept->ml_End, 0);
  EXPECT_EQ(AddMarkerToList(nullptr, 0, "x", -1), nullptr);
}

// An effect whose fill callback hands out a block of frames and puts markers
// into the context the way the project sources do.
struct MarkedSource : SelfDescribedSource<MarkedSource> {
  std::vector<int16_t> values;
  size_t position = 0;
  std::vector<std::pair<int64_t, const char*>> markers;  // frame in the next block, name

  static int Fill(TAFXFillContext* c) {
    // The descriptor's data points to a slot that holds the source's address, not to the source
    // itself, hence the double indirection.
    auto* self = *static_cast<MarkedSource**>(c->source->data);
    auto* out = reinterpret_cast<int16_t*>(c->destination);
    // destinationLength is in bytes, so half of it is the number of 16-bit values. Past the end of
    // the source the rest of the block is filled with zeros.
    for (int32_t i = 0; i < c->destinationLength / 2; ++i)
      out[i] = self->position < self->values.size() ? self->values[self->position++] : 0;
    for (auto& [frame, name] : self->markers) AddMarkerToList(&c->markers, frame, name, kMarkerKeepSecond);
    // Cleared after one block, so each marker is handed out once and its frame refers to the block
    // it came with.
    self->markers.clear();
    return 1;
  }
};

TEST_F(TravellingMarkers, CopyFillMarkersReplacesTheHoldersList) {
  CountingEffect e;
  rx::CountedList holder{};
  rx::ListInit(&holder.list, &holder.count);
  EXPECT_EQ(e.CopyFillMarkers(&holder), 0);  // no fill context

  MarkedSource src;
  const TAFXSourceDesc d = src.Desc();
  ASSERT_EQ(e.SetFillSource(&d, 0, &MarkedSource::Fill), 0);
  AddMarkerToList(&e.GetFillContext()->markers, 10, "Beat", 12);
  AddMarkerToList(&e.GetFillContext()->markers, 20, "Song", kMarkerNameTravels);
  // An entry already in the holder shows the difference between the two calls below: a null holder
  // merely returns the count of 2, a real one has its old entries replaced.
  AddMarkerToList(&holder, 1, "old", -1);

  EXPECT_EQ(e.CopyFillMarkers(nullptr), 2);
  EXPECT_EQ(holder.count, 1);
  EXPECT_EQ(e.CopyFillMarkers(&holder), 2);
  EXPECT_EQ(Names(holder), (std::vector<std::string>{"Beat", "Song"}));
  auto* first = rx::ListFirstAs<rx::MarkerListEntry>(&holder.list);
  EXPECT_EQ(first->ml_Position, 10);
  EXPECT_EQ(first->ml_End, 12);
  EXPECT_TRUE(rx::ListNextAs(first)->ml_Flags & kMarkerFlagNameTravels);
  EXPECT_EQ(e.GetFillContext()->markers.count, 2);  // the context keeps its own
  // This list is local to the test, so TearDown, which frees list_, would not return its entries
  // to the pools.
  rx::FreePlayList(&holder.list, &holder.count, 0);
  e.ClearFillSource();
}

// A tempo/pitch effect pulling from a marked source, as the tempo engine
// reads it through its fill context.
class TempoSource : public TravellingMarkers {
 protected:
  void SetUp() override {
    TravellingMarkers::SetUp();
    // The values run from 1 to 64, so a block read from the start must hold 1 to 8, and skipped or
    // repeated data is easy to see.
    for (int i = 0; i < 64; ++i) src_.values.push_back(static_cast<int16_t>(i + 1));
    effect_.SetProperty(4, 6);
    effect_.SetProperty(5, 6);
    const TAFXStreamInfo s = TestStream(0x10);
    ASSERT_EQ(effect_.GlobalPlayStart(&s), 0);
    const TAFXSourceDesc d = src_.Desc();
    // The source is attached between the two starts. Local play comes last, once the formats, the
    // stream and the source are all known.
    ASSERT_EQ(effect_.SetFillSource(&d, 0, &MarkedSource::Fill), 0);
    ASSERT_EQ(effect_.LocalPlayStart(0), 0);
    named_ = ChainMemberSource{nullptr, &effect_};
    request_.kind = 5;
    // The request points into the fixture, to named_, which in turn points to effect_. All of them
    // are members, so the pointers hold for the whole test.
    request_.data = &named_;
    request_.dataLength = sizeof named_;
  }
  void TearDown() override {
    effect_.LocalPlayStop();
    effect_.GlobalPlayStop();
    TravellingMarkers::TearDown();
  }

  MarkedSource src_;
  CTempoPitchEff effect_;
  ChainMemberSource named_;
  TAFXSourceDesc request_;
};

TEST_F(TempoSource, ReadsTheEffectsInputAndTellsTheEngineWhereTheDataEnds) {
  // Both markers belong to the next block, which is 16 bytes or four stereo frames long, so frame
  // 3 is its last frame.
  src_.markers = {{3, "Data end"}, {1, "Beat"}};
  TAFXFillContext context{};
  InitFillContext(&context, false);
  context.source = &request_;
  context.inputFormat = 6;
  // Filled with -1, a value the source never yields, so a read that came up short would show.
  std::vector<int16_t> out(8, -1);
  context.destination = reinterpret_cast<uint8_t*>(out.data());
  context.destinationLength = 16;
  ASSERT_TRUE(ResizeEngineRingBuffer(&context));

  // Markers reach the effect's own context when its block leaves the FIFO.
  EXPECT_EQ(ReadTempoPitchSource(&context, 100, 0.5f), 0);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  TAFXFillContext* own = effect_.GetFillContext();
  int64_t dataEnd = -1, loopEnd = -1, target = -1;
  EXPECT_TRUE(FindDataAndLoopEnd(own, &dataEnd, &loopEnd, &target));
  // The position comes back as the marker's own frame, 3, without the offset of 100 passed to the
  // read. No loop end marker was added, so loopEnd keeps its -1.
  EXPECT_EQ(dataEnd, 3);
  EXPECT_EQ(loopEnd, -1);

  // A context without a tempo source keeps its markers: the data end plus
  // the offset, or the marker's own target, reaches the engine.
  TAFXFillContext plain{};
  InitFillContext(&plain, false);
  ASSERT_TRUE(ResizeEngineRingBuffer(&plain));
  AddMarkerToList(&plain.markers, 5, "Data end", kMarkerKeepSecond);
  EXPECT_EQ(ReadTempoPitchSource(&plain, -1, 0.5f), 0);
  EXPECT_EQ(plain.tempoEngine->endPosition, -1);  // no offset: not asked
  EXPECT_EQ(ReadTempoPitchSource(&plain, 100, 0.5f), 0);
  // No target is stored with this marker, so the end is its position plus the offset: 5 + 100 =
  // 105.
  EXPECT_EQ(plain.tempoEngine->endPosition, 105);
  EXPECT_FLOAT_EQ(plain.tempoEngine->endFactor, 0.5f);
  // The first marker has to go, or there would be two data ends in the list. The new one brings
  // its own target, and 77 is used instead of 105.
  FreeFillMarkers(&plain);
  AddMarkerToList(&plain.markers, 5, "Data end", 77);
  EXPECT_EQ(ReadTempoPitchSource(&plain, 100, 2.0f), 0);
  EXPECT_EQ(plain.tempoEngine->endPosition, 77);
  own = &plain;
  // Put back to -1 so that the rejected call with factor 0 can be told apart from one that stores
  // 40.
  own->tempoEngine->endPosition = -1;

  // A factor of 0 never reaches the engine.
  SetTempoEngineDataEnd(own, 40, 0.0f);
  EXPECT_EQ(own->tempoEngine->endPosition, -1);
  SetTempoEngineDataEnd(own, 40, 2.0f);
  EXPECT_EQ(own->tempoEngine->endPosition, 40);
  ResetFillContext(&plain);
  // The request belongs to the fixture, so the context gives up its pointer to it before being
  // reset.
  context.source = nullptr;
  ResetFillContext(&context);
}

}  // namespace

namespace {

TEST(ProjectBeatMarkers, CountedByNameInTheirListWithTheRangeRule) {
  // Marker list: beats at 0, 100, 200 and 300 (names in any case) and a
  // "Beats" (not a beat) at 150; the grid list: one beat at 250. Project
  // length 1000.
  rx::ProjektInfo project{};
  rx::ListInit(&project.pi_Markers[0], &project.pi_MarkerCount[0]);
  rx::ListInit(&project.pi_Markers[1], &project.pi_MarkerCount[1]);
  project.pi_Length = 1000;
  char beat[] = "Beat", lower[] = "beat", plural[] = "Beats";
  // The entries and their names are local arrays, not pool records, so these lists are filled with
  // ListAddTail and must not be handed to FreePlayList.
  rx::MarkerListEntry entries[6]{};
  const struct {
    int list;
    int64_t position;
    char* name;
  } layout[] = {{0, 0, beat}, {0, 100, lower}, {0, 150, plural}, {0, 200, beat}, {0, 300, beat}, {1, 250, beat}};
  for (int i = 0; i < 6; ++i) {
    entries[i].ml_Position = layout[i].position;
    entries[i].ml_Name = layout[i].name;
    rx::ListAddTail(&project.pi_Markers[layout[i].list], &entries[i].node, &project.pi_MarkerCount[layout[i].list],
                    rx::kListIndexLists);
  }
  struct Case {
    int list;
    int64_t start, end;
    int count;
  };
  // From 150 to 150 the range runs on to 1000 and finds the beats at 200 and 300, but not the
  // "Beats" at 150. From 100 to -1 just the beat at 100 counts. The range 301 to 999 begins one
  // past the last beat.
  const Case cases[] = {
      {rx::kBeatMarkerList, 0, 0, 4},      // 0, 0: the whole project
      {0, 0, 0, 4},                        // list 0 is the marker list too
      {rx::kBeatGridList, 0, 0, 1},        // the grid list apart
      {rx::kBeatMarkerList, 100, 200, 2},  // both ends count
      {rx::kBeatMarkerList, 150, 150, 2},  // an end not above the start: to the project end
      {rx::kBeatMarkerList, 100, -1, 1},   // a negative end: the start alone
      {rx::kBeatMarkerList, 301, 999, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountBeatMarkersInRange(&project, c.list, c.start, c.end), c.count) << c.start << ".." << c.end;
    // Asking for exactly the count must succeed and for one more must fail. In the empty range
    // this means that asking for 0 beats gives 1.
    for (int want : {c.count, c.count + 1})
      EXPECT_EQ(rx::HasBeatMarkersInRange(&project, want, c.list, c.start, c.end), want <= c.count ? 1 : 0)
          << c.start << ".." << c.end << " for " << want;
  }
  // Without a project the answer is 0 even when no beats are asked for, unlike the empty range
  // above.
  EXPECT_EQ(rx::HasBeatMarkersInRange(nullptr, 0, rx::kBeatMarkerList, 0, 0), 0);
}

}  // namespace
