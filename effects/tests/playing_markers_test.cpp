#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <cmath>
#include <string>
#include <vector>

#include "effects/beats/fill_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/declick/declick_chain.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "platform/declick/dscr.h"
#include "platform/testing/realtime_scope.h"
#include "list_lock_holder.h"
#include "test_effects.h"

namespace {

// A track's source that carries markers with every fill, as a track whose
// project has beats, bars, named markers and click marks does: more of
// them in one fill than a stack holds.
struct MarkingSource : SelfDescribedSource<MarkingSource> {
  int64_t frame = 0;
  int32_t spacing = 500;

  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<MarkingSource**>(c->source->data);
    auto* out = reinterpret_cast<float*>(c->destination);
    const int32_t frames = c->destinationLength / 8;
    static const char* const kNames[] = {"Beat", "Verse", "C", "Bar 2", "Take with a name longer than the inline part"};
    for (int32_t i = 0; i < frames; ++i) {
      const int64_t at = self->frame + i;
      // A low tone with a click every 301 frames for the declicker.
      const float v = at % 301 == 0 ? 0.9f : static_cast<float>(0.3 * std::sin(0.01 * static_cast<double>(at)));
      out[2 * i] = out[2 * i + 1] = v;
      // The long name travels with its marker, whole.
      if (const int64_t k = at / self->spacing; at % self->spacing == 0)
        AddEffectMarker(c, i, kNames[k % 5], k % 5 == 4 ? kMarkerNameTravels : -1);
    }
    self->frame += frames;
    return 1;
  }
};

int32_t FreeMarkerRecords() { return rx::CounterRead(&rx::ActivePools()->ml.freeCount); }

uint64_t Fnv(const void* data, size_t bytes, uint64_t h) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct PlayedRun {
  uint64_t audioHash = 1469598103934665603ull;
  std::vector<std::string> markers;  // what each block's context carried out
  uint64_t violations = 0, frees = 0;
};

// Reads each block out of its FIFO, as the spectral effects do.
class PullingEffect : public CAudioEffect {
 public:
  PullingEffect() : CAudioEffect(0, 0x3) { SetEffectIdField(24); }
  int DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet*) override {
    uint8_t* block = GetInputBlock(bytes, false, nullptr);
    if (!block) return afx::kNoMemory;
    std::memmove(buffer, block, static_cast<size_t>(bytes));
    return 0;
  }
};

std::string CarriedMarkers(const CAudioEffect& effect) {
  std::string s;
  if (TAFXFillContext* c = effect.GetFillContext(); c && c->markerListReady)
    for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&c->markers.list); m; m = rx::ListNextAs(m))
      s += std::to_string(m->ml_Position) + ":" + m->ml_Name + " ";
  return s;
}

// Blocks of the real play-buffer size in stereo float, from a source with
// markers every `spacing` frames; with `holdLock` another thread holds the
// list lock over every block after the first two (which take the FIFO's
// storage).
PlayedRun Play(CAudioEffect& effect, bool holdLock, int32_t spacing) {
  PlayedRun run;
  MarkingSource source;
  source.spacing = spacing;
  const TAFXSourceDesc desc = source.Desc();
  effect.SetProperty(4, 7);
  effect.SetProperty(5, 7);
  const int32_t frames = GetPlayBufferSize();
  TAFXStreamInfo s = TestStream(0x10);
  s.lookAheadLength = frames * 8;
  EXPECT_EQ(effect.GlobalPlayStart(&s), 0);
  EXPECT_EQ(effect.SetFillSource(&desc, 0, &MarkingSource::Fill), 0);
  EXPECT_EQ(effect.LocalPlayStart(0), 0);
  std::vector<float> out(static_cast<size_t>(2 * frames));
  const auto block = [&](bool counted) {
    int r = 0;
    {
      rx::testing::RealtimeScope rt;
      r = effect.Process(reinterpret_cast<uint8_t*>(out.data()), frames * 8, nullptr, nullptr);
      if (counted) {
        run.violations += rt.Violations();
        run.frees += rt.Frees();
      }
    }
    EXPECT_EQ(r, 0);
    run.audioHash = Fnv(out.data(), out.size() * sizeof(float), run.audioHash);
    run.markers.push_back(CarriedMarkers(effect));
  };
  for (int i = 0; i < 2; ++i) block(false);
  {
    std::optional<ListLockHolder> holder;
    if (holdLock) holder.emplace();
    for (int i = 0; i < 4; ++i) block(true);
  }
  effect.LocalPlayStop();
  effect.GlobalPlayStop();
  effect.ClearFillSource();
  return run;
}

std::unique_ptr<CAudioEffect> MakePulling() { return std::make_unique<PullingEffect>(); }
std::unique_ptr<CAudioEffect> MakeDeclickChain() {
  auto chain = std::make_unique<CDeclickDecrackChain>(nullptr);
  chain->Declicker()->SetOn(true);
  chain->Declicker()->SetParameterValueById(0, 0.7f);
  return chain;
}

std::unique_ptr<CAudioEffect> MakeDehisser() {
  auto compound = std::make_unique<CCompoundDenoisDehiss>(203);
  compound->SetOn(true);
  compound->Denoiser()->SetOn(false);
  compound->Dehisser()->SetOn(true);
  compound->Filter()->SetOn(false);
  return compound;
}

class PlayingMarkers : public ::testing::Test {
 protected:
  void TearDown() override { ShutdownDscrInstanceTable(); }
  ActiveRecordPools pools_;
};

// An editor on the user-interface thread holds the list lock while the
// playing thread pulls blocks that carry markers: the blocks neither wait
// for it nor take or give back memory, the audio and the markers that come
// out are those of a run without the held lock (and of the build before the
// records were kept), and every marker record is back in its pool once the
// effect is gone.
TEST_F(PlayingMarkers, BlocksWithMarkersNeverWaitForTheListLock) {
  struct Case {
    const char* name;
    std::unique_ptr<CAudioEffect> (*make)();
    int32_t spacing;  // frames between the source's markers
    uint64_t audioHash, markerHash;
  };
  const Case cases[] = {
      {"more markers than a stack holds", &MakePulling, 500, 0x9377e519521254f7ull, 0xfcdf18bfa1ae3f62ull},
      {"more markers than the FIFO holds", &MakePulling, 60, 0x9377e519521254f7ull, 0x43e13cc2988a5213ull},
      {"declicker, more markers than a stack holds", &MakeDeclickChain, 500, 0x4ee2127047c1034full,
       0x2e086888ddef4ca4ull},
      {"dehisser, more markers than a stack holds", &MakeDehisser, 500, 0xeee36f4296894fbull, 0x966d19d223b2ea69ull},
      {"declicker, more markers than the FIFO holds", &MakeDeclickChain, 60, 0x4ee2127047c1034full,
       0x6e5e2caad6dd8762ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayedRun free = Play(*c.make(), false, c.spacing);
    const int32_t freeBefore = FreeMarkerRecords();
    const PlayedRun held = Play(*c.make(), true, c.spacing);
    EXPECT_EQ(held.violations, 0u);
    EXPECT_EQ(held.frees, 0u);
    EXPECT_EQ(held.audioHash, free.audioHash);
    EXPECT_EQ(held.audioHash, c.audioHash);
    EXPECT_EQ(held.markers, free.markers);
    EXPECT_FALSE(held.markers.back().empty());
    EXPECT_EQ(FreeMarkerRecords(), freeBefore);
    uint64_t markerHash = 1469598103934665603ull;
    for (const std::string& m : held.markers) markerHash = Fnv(m.data(), m.size() + 1, markerHash);
    EXPECT_EQ(markerHash, c.markerHash);
  }
}

// When the kept records run out: markers other than beats, the loop end
// and the data end stop taking them while the last sixteen are left; one of
// those kinds then takes the record of the latest other marker, and finds
// none only when the list holds no other. The pool is never asked.
TEST_F(PlayingMarkers, FullRecordsDropTheLatestOtherMarkersFirst) {
  constexpr int32_t kAll = FillMarkerRecords::kRecords, kOrdered = FillMarkerRecords::kOrderedRecords;
  struct Case {
    const char* name;
    int32_t others, ordered;  // added in this order
    const char* orderedName;
    int32_t keptOthers, keptOrdered;
  };
  const Case cases[] = {
      {"others alone stop at the reserve", kAll, 0, "Beat", kAll - kOrdered, 0},
      {"beats take the latest others' records", kAll, kOrdered + 4, "Beat", kAll - kOrdered - 4, kOrdered + 4},
      {"the data end after a full run of others", kAll + 50, 1, "Data end", kAll - kOrdered, 1},
      {"beats alone fill every record", 0, kAll + 9, "Beat", 0, kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkingSource source;
    const TAFXSourceDesc desc = source.Desc();
    PullingEffect effect;
    const TAFXStreamInfo s = TestStream(0x10);
    ASSERT_EQ(effect.GlobalPlayStart(&s), 0);
    ASSERT_EQ(effect.SetFillSource(&desc, 0, &MarkingSource::Fill), 0);
    TAFXFillContext* context = effect.GetFillContext();
    ASSERT_NE(context->markerRecords, nullptr);
    const int32_t freeBefore = FreeMarkerRecords();
    {
      rx::testing::RealtimeScope rt;
      for (int32_t i = 0; i < c.others; ++i) AddFillMarker(context, i, "C", kMarkerKeepSecond);
      for (int32_t i = 0; i < c.ordered; ++i) AddFillMarker(context, 10000 + i, c.orderedName, kMarkerKeepSecond);
      EXPECT_EQ(rt.Violations(), 0u);
    }
    int32_t others = 0, ordered = 0;
    int64_t lastOther = -1;
    for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&context->markers.list); m; m = rx::ListNextAs(m)) {
      if (std::strcmp(m->ml_Name, "C") == 0) {
        EXPECT_EQ(m->ml_Position, others);  // the earliest stay, in order
        lastOther = m->ml_Position;
        ++others;
      } else {
        EXPECT_STREQ(m->ml_Name, c.orderedName);
        EXPECT_EQ(m->ml_Position, 10000 + ordered);
        ++ordered;
      }
    }
    EXPECT_EQ(others, c.keptOthers);
    EXPECT_EQ(ordered, c.keptOrdered);
    EXPECT_EQ(lastOther, c.keptOthers - 1);
    EXPECT_EQ(context->markers.count, others + ordered);
    EXPECT_EQ(FreeMarkerRecords(), freeBefore);
    FreeFillMarkers(context);
    EXPECT_EQ(context->markerRecords->spare.count, kAll);  // every record back
    effect.GlobalPlayStop();
    effect.ClearFillSource();
  }
}

}  // namespace
