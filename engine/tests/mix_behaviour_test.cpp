// What a playing unit makes of an arrangement at the edges: output widths
// and dither at and past full scale, speeds over tiny and empty loops, fades
// longer than their object, many tracks through chains of buses, tracks
// deleted under a submix, and a meter queue past its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <limits>
#include <thread>
#include <memory>
#include <vector>

#include "effects/framework/fill_context.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_clip.h"
#include "effects/compute/dynamics_state.h"
#include "engine/mixing/block_drivers.h"
#include "engine/project/undo.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/output_conversion.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/mix_state.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/tests/bus_play_test_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "engine/project/view_options.h"

namespace rx {
namespace {

class MixBehaviour : public projecttest::BusPlayTest {};

// ---- output widths and dither -----------------------------------------------------------------

// Every dither type at every device width: full scale lands on the ends of
// the scale (the dither may move a value by one step, never past an end)
// and whatever lies beyond, up to the largest float, stays on the end.
TEST_F(MixBehaviour, EveryWidthAndDitherEndsAtTheScale) {
  const float over = std::nextafter(1.0f, 2.0f);
  const float in[] = {1.0f, -1.0f, over, -over, 4.0f, -4.0f, std::numeric_limits<float>::max(),
                      -std::numeric_limits<float>::max()};
  constexpr int kValues = sizeof in / sizeof in[0];
  struct Width {
    const char* name;
    int subformat;  // -1: the 8-bit converter
    int64_t lo, hi;
    double scale;
  } widths[] = {
      {"8", -1, 0, 255, 128.0},
      {"16", kOutput16, -32768, 32767, 32768.0},
      {"24", kOutputPacked24, -0x800000, 0x7FFFFF, 8388608.0},
      {"32", kOutput32, INT32_MIN, 0x7FFFFFFE, 2147483648.0},
  };
  const DitherSettings saved = GetDitherSettings();
  for (int type : {kDitherNone, kDitherRectangular, kDitherTriangular}) {
    for (float bits : {0.5f, 16.0f}) {
      SetDitherSettings(DitherSettings{bits, type});
      SetupDitherNoise();
      for (const Width& w : widths) {
        SCOPED_TRACE(testing::Message() << "type " << type << " bits " << bits << " width " << w.name);
        // Many repeats, so that runs start at many places of the table.
        std::vector<float> mix;
        for (int r = 0; r < 3000; ++r) mix.insert(mix.end(), in, in + kValues);
        const int32_t frames = static_cast<int32_t>(mix.size() / 2);
        std::vector<int64_t> got(mix.size());
        if (w.subformat < 0) {
          std::vector<uint8_t> d(mix.size());
          FloatTo8Dithered(d.data(), mix.data(), static_cast<int32_t>(mix.size()));
          for (size_t i = 0; i < d.size(); ++i) got[i] = d[i];
        } else {
          std::vector<uint8_t> d(mix.size() * 4 + 4);
          AudioOutUnit unit;
          ConvertUnitOutput(&unit, w.subformat, d.data(), mix.data(), frames);
          for (size_t i = 0; i < mix.size(); ++i) {
            if (w.subformat == kOutput16) {
              int16_t v;
              std::memcpy(&v, d.data() + 2 * i, 2);
              got[i] = v;
            } else if (w.subformat == kOutputPacked24) {
              const uint8_t* b = d.data() + 3 * i;
              got[i] = static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 8 | static_cast<uint32_t>(b[1]) << 16 |
                                            static_cast<uint32_t>(b[2]) << 24) >> 8;
            } else {
              int32_t v;
              std::memcpy(&v, d.data() + 4 * i, 4);
              got[i] = v;
            }
          }
        }
        const bool dithered = type != kDitherNone;
        for (size_t i = 0; i < mix.size(); ++i) {
          const float x = mix[i];
          const int64_t end = x > 0 ? w.hi : w.lo;
          ASSERT_GE(got[i], w.lo) << i;
          ASSERT_LE(got[i], w.hi) << i;
          // Past full scale by more than the noise reaches: on the end.
          if (!dithered || std::fabs(x) >= 4.0f) {
            ASSERT_EQ(got[i], end) << "x " << x << " at " << i;
          } else if (bits < 1.0f) {
            // Half a bit of noise moves full scale (or just past it) by one
            // step at most.
            ASSERT_LE(std::llabs(got[i] - end), w.subformat == kOutput32 ? 2 : 1) << "x " << x << " at " << i;
          }
        }
      }
    }
  }
  SetDitherSettings(saved);
  SetupDitherNoise();
}

// ---- speeds over tiny and empty loops -------------------------------------------------------

// A unit playing a one-frame loop window, or an arrangement of no frames,
// at a crawl, at double speed and backwards: every buffer is the window's
// one frame over and over (or silence), the position stays inside the
// window and the play goes on.
TEST_F(MixBehaviour, SpeedsOverAOneFrameAndAnEmptyLoop) {
  struct Case {
    const char* name;
    int64_t length, left, right;
    double speed;
    float level;  // every frame of every buffer
  } cases[] = {
      {"whole", 1000, 0, 1000, 1.0, 0.5f},
      {"ten frames", 1000, 500, 510, 1.0, 0.5f},
      {"one frame, crawl", 1000, 500, 501, 0.0005, 0.0f},
      {"one frame, double", 1000, 500, 501, 2.0, 0.5f},
      {"one frame, reverse", 1000, 500, 501, -1.0, 0.5f},
      {"one frame, normal", 1000, 500, 501, 1.0, 0.5f},
      {"no frames, normal", 0, 0, 0, 1.0, 0.0f},
      {"no frames, double", 0, 0, 0, 2.0, 0.0f},
      {"no frames, reverse", 0, 0, 0, -1.0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* src = Level(16384, 1000);
    ProjektInfo* a = Tracks(1, 1000);
    Place(GetTrackByIndex(a, 0), src, 0, 1000);
    a->pi_Length = c.length;
    a->pi_RangeInfo.ri_Left = c.left;
    a->pi_RangeInfo.ri_Right = c.right;
    SetPlaySpeed(c.speed);
    AudioOutUnit& u = Play(a, 256, c.left);
    u.playRangeStart = c.left;
    u.playRangeEnd = c.right;
    AdvanceSpeedUnit(&u);
    for (int buffer = 0; buffer < 4; ++buffer) {
      SCOPED_TRACE(buffer);
      std::fill(device_.begin(), device_.end(), 0xEE);
      ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
      for (int i = 0; i < 2 * 256; ++i) ASSERT_EQ(Device()[i], c.level) << i;
      if (c.length > 0) {
        EXPECT_GE(u.renderPosition, c.left);
        EXPECT_LE(u.renderPosition, c.right);
      }
      EXPECT_EQ(u.endState.load(), 0);
    }
    ReleaseUnitMix(&u);
  }
}

// An object loop of one frame repeats it; a loop of none plays the object
// as it is.
TEST_F(MixBehaviour, ObjectLoopsOfOneFrameAndOfNone) {
  ProjektInfo* ramp = Wave("ramp", 1000, 44100, 16, kSiRam, 1);
  ASSERT_NE(ramp, nullptr);
  projecttest::FillMonoWave(ramp, 1000, [](int64_t i) { return i; });
  for (int64_t loopLength : {1, 0}) {
    SCOPED_TRACE(loopLength);
    ProjektInfo* a = Tracks(1, 1000);
    PlayListEntry* o = Place(GetTrackByIndex(a, 0), ramp, 0, 1000);
    o->ple_Flags |= kObjectLoop;
    o->ple_LoopStart = 100;
    o->ple_LoopEnd = 100 + loopLength;
    AudioOutUnit& u = Play(a, 400, 0);
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
    for (int i = 0; i < 400; ++i) {
      const int64_t frame = loopLength == 0 || i < 100 ? i : 100;
      ASSERT_FLOAT_EQ(Device()[2 * i], static_cast<float>(frame) / 32768.0f) << i;
    }
    ReleaseUnitMix(&u);
  }
}

// ---- fades longer than their object -----------------------------------------------------------

struct FadeCase {
  const char* name;
  int32_t fadeIn, fadeOut;
  bool shapedOut;  // the track shapes its objects' fade-outs
};

class LongObjectFades : public MixBehaviour {
 protected:
  // Plays a 500-frame object at 0.5 from frame 100 with straight fades and
  // gives the left channel of the 1000 frames heard.
  std::vector<float> Render(const FadeCase& c) {
    ProjektInfo* src = Level(16384, 1000);
    ProjektInfo* a = Tracks(1, 1000);
    SampleInfo* t = GetTrackByIndex(a, 0);
    if (c.shapedOut) t->si_MixFlags |= kTrackShapedFadeOut;
    else t->si_MixFlags &= ~kTrackShapedFadeOut;
    PlayListEntry* o = Place(t, src, 100, 600);
    o->ple_FadeIn = o->ple_FadeInLen = c.fadeIn;
    o->ple_FadeOut = o->ple_FadeOutLen = c.fadeOut;
    AudioOutUnit& u = Play(a, 1000, 0);
    std::vector<float> left;
    if (MixMultitrackBuffer(&u, -1, 0) == 1) {
      for (int i = 0; i < 1000; ++i) left.push_back(Device()[2 * i]);
    }
    ReleaseUnitMix(&u);
    return left;
  }

  // Checks each frame against the fades: at frame x of the object the level
  // is at most 0.5 x / fadeIn and (shaped) at most 0.5 (500 - x) / fadeOut.
  void Check(const FadeCase& c) {
    SCOPED_TRACE(c.name);
    const std::vector<float> left = Render(c);
    ASSERT_EQ(left.size(), 1000u);
    int first = -1, count = 0;
    for (int i = 0; i < 1000; ++i) {
      const double x = i - 100;
      double bound = 0.0;
      if (x >= 0 && x < 500) {
        bound = 0.5;
        if (c.fadeIn > 0) bound = std::min(bound, 0.5 * x / c.fadeIn);
        if (c.fadeOut > 0 && c.shapedOut) bound = std::min(bound, 0.5 * (500 - x) / c.fadeOut);
      }
      const float v = left[i];
      if (v < 0.0f || v > bound + 1e-4) {
        if (first < 0) first = i;
        ++count;
      }
    }
    EXPECT_EQ(count, 0) << "first at " << first << ": " << (first >= 0 ? left[first] : 0.0f);
  }
};

// A fade-in or fade-out longer than its object is cut short at the
// object's other end.
TEST_F(LongObjectFades, OneFadeLongerThanTheObjectIsCutShort) {
  const FadeCase cases[] = {
      {"fade-in", 800, 0, true},
      {"fade-out", 0, 800, true},
      {"fade-in, fade-out as read", 800, 0, false},
  };
  for (const FadeCase& c : cases) Check(c);
}

// A fade-in and a fade-out that together outlast the object share its
// frames: each frame sounds once, under both fades, at the product of the
// two straight lines (the object's gain once); without the track's shaped
// fade-outs only the fade-in is heard. Mixing the shared frames twice
// reaches up to 4/3 of the object's level and loses the fade-out.
TEST_F(LongObjectFades, FadesThatOverlapSoundEachFrameOnce) {
  const FadeCase cases[] = {
      {"overlapping, shaped", 300, 300, true},
      {"overlapping, as read", 300, 300, false},
      {"both longer, shaped", 800, 800, true},
      {"both longer, as read", 800, 800, false},
      {"fade-out longer, shaped", 100, 800, true},
  };
  for (const FadeCase& c : cases) {
    Check(c);
    SCOPED_TRACE(c.name);
    const std::vector<float> left = Render(c);
    ASSERT_EQ(left.size(), 1000u);
    int first = -1, count = 0;
    for (int x = 0; x < 500; ++x) {
      double want = 0.5 * std::min(1.0, static_cast<double>(x) / c.fadeIn);
      if (c.shapedOut) want *= std::min(1.0, (500.0 - x) / c.fadeOut);
      if (std::abs(left[100 + x] - want) > 1e-4) {
        if (first < 0) first = x;
        ++count;
      }
    }
    EXPECT_EQ(count, 0) << "first at object frame " << first << ": " << (first >= 0 ? left[100 + first] : 0.0f);
  }
}

// Fades drawn as curves: while an object's fade-in (lane 0) or fade-out
// (lane 1) volume lane acts, the fade follows its points instead of the
// straight line; a lane that does not act leaves the straight fade. Each
// fade is 200 frames with one point half way at silence, so the fade-in
// stays silent for its first half and the fade-out falls to silence by its
// middle.
TEST_F(LongObjectFades, FadesDrawnAsCurvesFollowTheirLanes) {
  struct LaneCase {
    const char* name;
    uint32_t flags;
    float inQuarter, inThreeQuarters, outQuarter;  // object level at fade frames 50, 150 / fade-out frame 50
  };
  const LaneCase cases[] = {
      {"lanes act", kLaneActs, 0.0f, 0.25f, 0.25f},
      {"lanes drawn, not acting", 0, 0.125f, 0.375f, 0.375f},
  };
  const int saved = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* src = Level(16384, 1000);
    ProjektInfo* a = Tracks(1, 1000);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* o = Place(t, src, 100, 600);
    o->ple_FadeIn = o->ple_FadeInLen = 200;
    o->ple_FadeOut = o->ple_FadeOutLen = 200;
    RubberBand in{}, out{};
    RubberListEntry inPoint{}, outPoint{};
    in.number = 0;
    out.number = 1;
    in.laneFlags = out.laneFlags = c.flags;
    ListInit(&in.points, nullptr);
    ListInit(&out.points, nullptr);
    inPoint.position = outPoint.position = 100;
    inPoint.value = outPoint.value = -32768.0f;
    ListAddTail(&in.points, &inPoint.node, &in.count, -1);
    ListAddTail(&out.points, &outPoint.node, &out.count, -1);
    ListInit(&o->ple_Envelopes, &o->ple_EnvelopeCount);
    ListAddTail(&o->ple_Envelopes, &in.node, &o->ple_EnvelopeCount, -1);
    ListAddTail(&o->ple_Envelopes, &out.node, &o->ple_EnvelopeCount, -1);
    AudioOutUnit& u = Play(a, 1000, 0);
    const int mixed = MixMultitrackBuffer(&u, -1, 0);
    ReleaseUnitMix(&u);
    ListInit(&o->ple_Envelopes, &o->ple_EnvelopeCount);  // the lanes live on this stack
    ASSERT_EQ(mixed, 1);
    EXPECT_NEAR(Device()[2 * (100 + 50)], c.inQuarter, 2e-3f);
    EXPECT_NEAR(Device()[2 * (100 + 150)], c.inThreeQuarters, 2e-3f);
    EXPECT_NEAR(Device()[2 * (100 + 350)], c.outQuarter, 2e-3f);
  }
  SetEngineSampleFormat(saved);
}

// ---- slot order ---------------------------------------------------------------------------------

// An order of 20 ids has no ending 0: the slots stop at the twentieth id,
// whatever the bytes after the order hold (here more volume ids).
TEST_F(MixBehaviour, SlotOrderOfTwentyIdsIgnoresTheBytesAfterIt) {
  ProjektInfo* src = Level(16384, 1000);
  ProjektInfo* a = Tracks(1, 1000);
  SampleInfo* t = GetTrackByIndex(a, 0);
  Place(t, src, 0, 1000);
  TrackMixSettings& tms = t->si_MixSettings;
  auto* bytes = reinterpret_cast<uint8_t*>(&tms);
  const size_t orderEnd = offsetof(TrackMixSettings, slotOrder) + kSlotOrderSize;
  const size_t after = offsetof(TrackMixSettings, fxChains) - orderEnd;
  ASSERT_GT(after, 0u) << "nothing lies between the order and the next field";
  std::memset(tms.slotOrder, kFxSlotVolume, kSlotOrderSize);
  std::memset(bytes + orderEnd, kFxSlotVolume, after);
  tms.volume = 0x7fff - 1000;
  for (const bool floatSlots : {false, true}) {
    SetProgramProcessesInFloat(floatSlots);
    AudioOutUnit& u = Play(a, 16, 0);
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
    // Both engines read the word as the gain - 32768.
    const double once = (0x7fff - 1000 + 32768) / 65535.0;
    EXPECT_NEAR(Device()[0] / 0.5, std::pow(once, 20.0), 1e-4) << floatSlots;
  }
  SetProgramProcessesInFloat(false);
  std::memset(bytes + orderEnd, 0, after);
}

// ---- many tracks through chains of buses --------------------------------------------------------

// 128 tracks: 120 sources, each routed into one of four submix buses, two
// of which feed later buses, one a bus two steps on. Every buffer of the
// master holds each source once; a bus routed back to an earlier bus loses
// what it carries, as a route to an earlier track does.
TEST_F(MixBehaviour, HundredTwentyEightTracksThroughChainedBuses) {
  constexpr int kTracks = 128, kSources = 120;
  ProjektInfo* src = Level(64, 4096);  // 1/512
  ProjektInfo* a = Tracks(kTracks, 4096);
  ASSERT_EQ(a->pi_Mode, kTracks);
  for (int i = 0; i < kSources; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    Place(t, src, 0, 4096);
    t->si_TrackFlags = kBusToSubmix;
    t->si_OutputNumber = kSources + i % 4;
  }
  // 120 -> 124 -> 127, 121 -> 125, 122 -> 126, 123 -> 127; 125, 126 and 127
  // go to the output.
  const int32_t routes[8] = {124, 125, 126, 127, 127, -1, -1, -1};
  for (int k = 0; k < 8; ++k) {
    SampleInfo* bus = GetTrackByIndex(a, kSources + k);
    bus->si_TrackFlags = kBusSubmix | (routes[k] >= 0 ? kBusToSubmix : 0u);
    if (routes[k] >= 0) bus->si_OutputNumber = routes[k];
  }
  for (const int frames : {256, 1000}) {
    SCOPED_TRACE(frames);
    AudioOutUnit& u = Play(a, frames, 0);
    for (int buffer = 0; buffer < 3; ++buffer) {
      ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
      for (int i = 0; i < 2 * frames; ++i) ASSERT_NEAR(Device()[i], kSources / 512.0f, 1e-5) << buffer << " " << i;
    }
  }
  // Bus 126 routed back to bus 121: the sources of 122 go nowhere.
  GetTrackByIndex(a, 126)->si_TrackFlags |= kBusToSubmix;
  GetTrackByIndex(a, 126)->si_OutputNumber = 121;
  AudioOutUnit& u = Play(a, 256, 0);
  for (int buffer = 0; buffer < 3; ++buffer) {
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
    for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], 90 / 512.0f, 1e-5) << buffer << " " << i;
  }
}

// ---- deleting tracks under a submix ------------------------------------------------------------

// Tracks deleted while the unit plays and submixes point past them or at
// them: the routes follow their buses to their new places, and a track
// whose bus was deleted sounds on the output; every buffer between the
// edits holds both sources once. A deleted track's bus input and meter
// record go with it.
TEST_F(MixBehaviour, DeletingTracksUnderASubmixKeepsEverySourceOnce) {
  ProjektInfo* quiet = Level(64, 4096);   // 1/512
  ProjektInfo* louder = Level(128, 4096);  // 2/512
  ProjektInfo* a = Tracks(6, 4096);
  Place(GetTrackByIndex(a, 0), quiet, 0, 4096);
  Place(GetTrackByIndex(a, 1), louder, 0, 4096);
  GetTrackByIndex(a, 0)->si_TrackFlags = kBusToSubmix;
  GetTrackByIndex(a, 0)->si_OutputNumber = 4;
  GetTrackByIndex(a, 1)->si_TrackFlags = kBusToSubmix;
  GetTrackByIndex(a, 1)->si_OutputNumber = 5;
  GetTrackByIndex(a, 4)->si_TrackFlags = kBusSubmix;
  GetTrackByIndex(a, 5)->si_TrackFlags = kBusSubmix;
  AudioOutUnit& u = Play(a, 256, 0);
  auto heard = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int buffer = 0; buffer < 2; ++buffer) {
      ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
      for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], 3 / 512.0f, 1e-6) << buffer << " " << i;
    }
  };
  heard("before");
  auto remove = [&](int first, int last) {
    a->pi_RangeInfo.ri_StartChannel = first;
    a->pi_RangeInfo.ri_EndChannel = last;
    ASSERT_EQ(DeleteVipRange(a, 1, kVipStepErase, 0), 1);
  };
  // What the mix gave the two tracks goes with them.
  int64_t theirs = 0;
  for (int k = 2; k <= 3; ++k) {
    const TrackBusInput& in = GetTrackByIndex(a, k)->si_MixSettings.busInput;
    ASSERT_NE(GetTrackByIndex(a, k)->si_MixSettings.extension, nullptr);
    if (in.memory != nullptr) theirs += in.capacity;
  }
  ASSERT_GT(theirs, 0);
  const int64_t mixMemory = MemTypeTotal(mem::kOutputMix);
  remove(2, 3);  // two empty tracks before the buses
  EXPECT_EQ(MemTypeTotal(mem::kOutputMix), mixMemory - theirs);
  ASSERT_EQ(a->pi_Mode, 4);
  EXPECT_EQ(GetTrackByIndex(a, 0)->si_OutputNumber, 2);
  EXPECT_EQ(GetTrackByIndex(a, 1)->si_OutputNumber, 3);
  heard("after the tracks before the buses went");
  remove(2, 2);  // the quiet source's bus
  ASSERT_EQ(a->pi_Mode, 3);
  EXPECT_EQ(GetTrackByIndex(a, 0)->si_TrackFlags & kBusToSubmix, 0u);
  EXPECT_EQ(GetTrackByIndex(a, 1)->si_OutputNumber, 2);
  heard("after its bus went");
  // Undone, the bus comes back with its route; redone, it goes again.
  ASSERT_EQ(UndoProjektStep(a, 0), 1);
  ASSERT_EQ(a->pi_Mode, 4);
  EXPECT_EQ(GetTrackByIndex(a, 0)->si_OutputNumber, 2);
  AudioOutUnit& again = Play(a, 256, 0);
  ASSERT_EQ(MixMultitrackBuffer(&again, -1, 0), 1);
  for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], 3 / 512.0f, 1e-6) << i;
  // Whichever record the redo lets go, what the mix gave it goes too.
  auto busMemory = [&] {
    int64_t sum = 0;
    for (int k = 0; k < a->pi_Mode; ++k) {
      const TrackBusInput& in = GetTrackByIndex(a, k)->si_MixSettings.busInput;
      if (in.memory != nullptr) sum += in.capacity;
    }
    return sum;
  };
  const int64_t besideTheTracks = MemTypeTotal(mem::kOutputMix) - busMemory();
  ASSERT_EQ(RedoProjektStep(a), 1);
  ASSERT_EQ(a->pi_Mode, 3);
  EXPECT_EQ(MemTypeTotal(mem::kOutputMix) - busMemory(), besideTheTracks);
  ASSERT_EQ(MixMultitrackBuffer(&again, -1, 0), 1);
  for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], 3 / 512.0f, 1e-6) << i;
}

// Tracks deleted, undone and redone on the user-interface thread while
// another thread refills the unit's buffers under the refill lock, as the
// device callbacks do: every buffer mixes and sounds the arrangement (the
// deleted tracks are empty, so it sounds the same throughout), and once play
// starts again the arrangement sounds as before.
TEST_F(MixBehaviour, TracksDeletedWhileAnotherThreadMixes) {
  ProjektInfo* a = QuietThroughBusSix();
  AudioOutUnit& u = Play(a, 256, 0);
  std::atomic<int> wrong{0};
  // From the start each time: a refill left to run on would soon mix past
  // the arrangement's end and sound nothing at all.
  auto mixer = projecttest::MixFromStartAtLevel(u, Device(), 3 / 512.0f, &wrong);
  // Each edit waits for a buffer mixed after the one before it.
  for (int round = 0; round < 20; ++round) {
    a->pi_RangeInfo.ri_StartChannel = 2;
    a->pi_RangeInfo.ri_EndChannel = 3;
    mixer->AwaitBuffer();
    ASSERT_EQ(DeleteVipRange(a, 1, kVipStepErase, 0), 1);
    mixer->AwaitBuffer();
    ASSERT_EQ(UndoProjektStep(a, 0), 1);
    mixer->AwaitBuffer();
    ASSERT_EQ(RedoProjektStep(a), 1);
    mixer->AwaitBuffer();
    ASSERT_EQ(UndoProjektStep(a, 0), 1);
  }
  mixer->Stop();
  EXPECT_EQ(mixer->Failures(), 0);
  EXPECT_GT(mixer->Buffers(), 0);
  EXPECT_EQ(wrong.load(), 0);
  ASSERT_EQ(a->pi_Mode, 8);
  AudioOutUnit& restarted = Play(a, 256, 0);
  ASSERT_EQ(MixMultitrackBuffer(&restarted, -1, 0), 1);
  for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], 3 / 512.0f, 1e-6) << i;
}

// A submix bus whose track record is made while the arrangement plays (an
// undo gives back deleted tracks as new records at the end of the list)
// must receive its submix in the next block: the mix never allocates, so
// the records made on the user-interface thread get their mix records (bus
// input, meter record) there, at the size play was prepared with.
TEST_F(MixBehaviour, ABusMadeWhilePlayingReceivesItsSubmixAtOnce) {
  ProjektInfo* a = QuietThroughBusSix();
  AudioOutUnit& u = Play(a, 256, 0);
  a->pi_RangeInfo.ri_StartChannel = 2;
  a->pi_RangeInfo.ri_EndChannel = 3;
  ASSERT_EQ(DeleteVipRange(a, 1, kVipStepErase, 0), 1);
  ASSERT_EQ(UndoProjektStep(a, 0), 1);
  SampleInfo* bus = GetTrackByIndex(a, 6);
  ASSERT_EQ(bus->si_TrackFlags & kBusSubmix, kBusSubmix);
  EXPECT_NE(GetTrackMixExtension(bus, 0), nullptr);
  // The mix block itself allocates nothing.
  const int64_t mixMemory = MemTypeTotal(mem::kOutputMix);
  ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
  EXPECT_EQ(MemTypeTotal(mem::kOutputMix), mixMemory);
  for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], 3 / 512.0f, 1e-6) << i;
}

// ---- meter events past the queue's limit --------------------------------------------------------

// 128 metered tracks post 16 events a track and buffer, far past the
// queue's 15000: the queue keeps the newest 15000, in time order, without
// growing its pool on the mixing thread. While the project's view hides the
// track meters, its tracks post none.
TEST_F(MixBehaviour, MeterQueuePastItsLimitKeepsTheNewest) {
  constexpr int kTrackCount = 128;
  ASSERT_EQ(MeterPieceFrames(1024), 102);
  SetProgramProcessesInFloat(true);
  ProjektInfo* src = Level(1000, 1 << 16);
  ProjektInfo* a = Tracks(kTrackCount, 1 << 16);
  for (int i = 0; i < kTrackCount; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    Place(t, src, 0, 1 << 16);
    TrackMixExtension* e = GetTrackMixExtension(t, 1);
    ASSERT_NE(e, nullptr);
    e->meterHold = 1;
    e->flags |= 0x2;
  }
  AudioOutUnit& u = Play(a, 1024, 0);
  ClearPositionRecords();
  const int64_t pool = MemTypeTotal(mem::kPeakPoolMemory);
  // 1024 frames are 11 pieces (ten of 102 frames and the rest): 1419
  // events a buffer with the master's.
  for (int buffer = 0; buffer < 16; ++buffer) ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
  EXPECT_EQ(MemTypeTotal(mem::kPeakPoolMemory), pool);
  EXPECT_EQ(SysBase->sb_OutputEventCount, kMeterEventLimit);
  std::vector<MeterEventFields> events;
  for (auto* e = ListFirstAs<PeakPositionListEntry>(&SysBase->sb_OutputEvents); e; e = ListNextAs(e))
    events.push_back(ReadMeterEvent(e));
  ASSERT_EQ(static_cast<int>(events.size()), kMeterEventLimit);
  // The last buffer's pieces of the last track, then the master's, are
  // the newest.
  EXPECT_EQ(events.back().track, -1);
  EXPECT_EQ(events[events.size() - 12].track, kTrackCount - 1);
  EXPECT_EQ(events[events.size() - 12].peakLeft, 1000);
  for (size_t i = 1; i < events.size(); ++i) {
    if (events[i].track == events[i - 1].track) {
      ASSERT_GT(events[i].time, events[i - 1].time) << i;
    }
  }

  ClearPositionRecords();
  const uint32_t shown = ViewOptionWords()[a->pi_ViewOptionSet];
  ViewOptionWords()[a->pi_ViewOptionSet] = shown & ~kViewMeters;
  ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
  ViewOptionWords()[a->pi_ViewOptionSet] = shown;
  int trackEvents = 0;
  for (auto* e = ListFirstAs<PeakPositionListEntry>(&SysBase->sb_OutputEvents); e; e = ListNextAs(e))
    trackEvents += ReadMeterEvent(e).track >= 0 ? 1 : 0;
  EXPECT_EQ(trackEvents, 0);
  ClearPositionRecords();
  SetProgramProcessesInFloat(false);
}

// The arrangement's header meters ask the mix for their track's peaks by
// being laid out shown, as the header layout lays them out, with the
// console closed; a header that hides them (no room, the track off) or
// headers switched off let go. The console's request stands on its own.
TEST_F(MixBehaviour, HeaderMetersGetTheirTracksPeaksWithoutTheConsole) {
  SetProgramProcessesInFloat(true);
  ProjektInfo* src = Level(1000, 1 << 16);
  ProjektInfo* a = Tracks(4, 1 << 16);
  enum Asks { kShownHeader, kHiddenHeader, kNeverLaidOut, kConsole };
  for (int i = 0; i < 4; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    Place(t, src, 0, 1 << 16);
    TrackMixExtension* e = GetTrackMixExtension(t, 1);
    ASSERT_NE(e, nullptr);
    if (i == kConsole) {
      e->meterHold = 1;
      e->flags |= kTrackMeterWanted;
    }
    // A playing track's header lays its meters out shown (0x12), an off
    // track's hidden (0x10).
    if (i == kShownHeader || i == kHiddenHeader)
      for (int m = 0; m < 2; ++m)
        LayoutPeakMeter(a, &e->tme_Meters[m], 6, 40 + 10 * m, 96, 8, i == kShownHeader ? kMeterShown | 0x10 : 0x10);
  }
  uint32_t& view = ViewOptionWords()[a->pi_ViewOptionSet];
  const uint32_t before = view;
  AudioOutUnit& u = Play(a, 1024, 0);
  const struct {
    const char* what;
    uint32_t view;
    int wanted[4];  // events per track, 0 or 1 (any)
  } cases[] = {
      {"headers with meters", before | kViewTrackHeaders | kViewMeters, {1, 0, 0, 1}},
      {"headers hidden", (before | kViewMeters) & ~kViewTrackHeaders, {0, 0, 0, 1}},
      {"meters hidden", (before | kViewTrackHeaders) & ~kViewMeters, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPositionRecords();
    view = c.view;
    ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
    int events[4] = {};
    int32_t peak = 0;
    for (auto* e = ListFirstAs<PeakPositionListEntry>(&SysBase->sb_OutputEvents); e; e = ListNextAs(e)) {
      const MeterEventFields f = ReadMeterEvent(e);
      if (f.track < 0 || f.track > 3) continue;
      ++events[f.track];
      if (f.track == kShownHeader) peak = std::max(peak, f.peakLeft);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(events[i] > 0 ? 1 : 0, c.wanted[i]) << "track " << i;
    if (c.wanted[kShownHeader] != 0) {
      EXPECT_EQ(peak, 1000) << "the track's own level";
    }
  }
  EXPECT_EQ(FeedTrackMetersFromMix(a, 5000), -1) << "the float mix's events carry the peaks";
  // The 16-bit mix posts no events: the peaks it keeps per track feed the
  // meters of the tracks that asked, on the play follower's pass.
  SetProgramProcessesInFloat(false);
  view = before | kViewTrackHeaders | kViewMeters;
  ClearPositionRecords();
  ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
  EXPECT_EQ(FeedTrackMetersFromMix(a, 5000), 2);
  const PeakMeter* shown = TrackMeters(GetTrackByIndex(a, kShownHeader), 0);
  const PeakMeter* hidden = TrackMeters(GetTrackByIndex(a, kHiddenHeader), 0);
  EXPECT_NEAR(shown[0].peak, 1000, 2) << "the track's own level on its header meter";
  EXPECT_EQ(hidden[0].peak, 0);
  view = before;
  ClearPositionRecords();
}

// ---- the gate in both engines --------------------------------------------------------------------

// A tone 20 dB under the gate level is driven to silence in the 16-bit
// engine as in the float one; a tone above it keeps its gain.
TEST(MixGate, BelowItsLevelSilencesInBothEngines) {
  struct Case {
    bool isFloat;
    double level;  // of full scale
    bool silenced;
  } cases[] = {{true, 0.001, true}, {false, 0.001, true}, {true, 0.1, false}, {false, 0.1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.isFloat ? "float " : "16-bit ") << c.level);
    DynamicsEnvironment env;
    env.processesInFloat = c.isFloat ? +[] { return true; } : +[] { return false; };
    SetDynamicsEnvironment(env);
    DynamicsSettings d{};
    d.Attack = 1.0f;
    d.Release = 10.0f;
    d.Threshold = -10.0f;
    d.Ratio = 1.0f;
    d.Gate = -40.0f;
    d.DistDB = -20;
    d.Type = 1;
    SetupDynamicsState(&d, 2, 44100, 0);
    constexpr int kFrames = 8192;
    std::vector<float> f(2 * kFrames);
    std::vector<int16_t> s(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
      const double v = c.level * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0);
      f[2 * i] = f[2 * i + 1] = static_cast<float>(v);
      s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    double tail = 0.0;
    if (c.isFloat) {
      ProcessDynamicsFloat(&d, f.data(), kFrames);
      for (int i = 8000; i < kFrames; ++i) tail = std::max(tail, std::fabs(static_cast<double>(f[2 * i])));
    } else {
      ProcessDynamics16Stereo(&d, s.data(), kFrames);
      for (int i = 8000; i < kFrames; ++i) tail = std::max(tail, std::fabs(s[2 * i] / 32767.0));
    }
    if (c.silenced) {
      EXPECT_LT(d.currentGain, 1e-3f);
      EXPECT_LT(tail, 1e-5);
    } else {
      EXPECT_NEAR(d.currentGain, 1.0f, 1e-3f);
      EXPECT_NEAR(tail, c.level, 0.01 * c.level + 1.0 / 32767.0);
    }
  }
  SetDynamicsEnvironment(DynamicsEnvironment());
}

}  // namespace
}  // namespace rx
