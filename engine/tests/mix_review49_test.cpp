// The mix kernels made faster must keep their output: a mixed arrangement
// against levels taken before the speed work, and the dynamics lanes
// against the per-sample rule at the edges the faster loops choose by.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "effects/compute/dynamics_state.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_clip.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/lane_kernels.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/mix_state.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/samplefile.h"
#include "engine/project/objects.h"
#include "engine/tests/bus_play_test_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "engine/storage/import_reader.h"
#include "engine/storage/storage_reader.h"
#include "platform/dsp/eq_design.h"

namespace rx {
namespace {

using projecttest::PlaceObject;

constexpr int kRate = 44100;

// ---- a mixed arrangement -------------------------------------------------------------------

class MixReview49Render : public projecttest::ProjectTest {
 protected:
  // A memory wave of `channels` 16-bit channels: partials and a little
  // noise, distinct per wave, near -10 dBFS.
  ProjektInfo* Wave(int k, int channels, int64_t frames) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.flags = kSiRam | (channels == 2 ? kSiStereo : 0);
    r.channels = channels;
    r.name = "wave" + std::to_string(k);
    r.folder = Folder();
    ProjektInfo* p = CreateProjekt(&r);
    if (p == nullptr) return nullptr;
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    for (int64_t v = 0; v < frames * channels;) {
      BlockEntry* b = FindBlockForSample(s, v);
      if (b == nullptr) return nullptr;
      for (; v < b->be_EndSample && v < frames * channels; ++v) {
        const int64_t i = v / channels;
        const int c = static_cast<int>(v % channels);
        const double t = static_cast<double>(i) / kRate, f = 97.0 * (k + 1) + 5.0 * c;
        const double x = 0.2 * std::sin(2 * M_PI * f * t) + 0.08 * std::sin(2 * M_PI * 2.7 * f * t) +
                         0.03 * ((((i * 1103515245 + 12345 + k) >> 16) & 0x7FFF) / 16384.0 - 1.0);
        const auto w = static_cast<int16_t>(std::lround(x * 32767.0));
        std::memcpy(b->be_Memory + 2 * (v - b->be_FirstSample), &w, 2);
      }
    }
    return p;
  }

  // A stereo float copy of a 16-bit wave with an object's pan p (default
  // placement, width 0) worked into its samples by the law itself: the
  // mix's read value x / 32768, times 1 - p / 32768 on the left for p > 0,
  // times p / 32768 + 1 on the right for p < 0; a mono wave is copied to
  // both sides first, as the read spreads it.
  ProjektInfo* PannedCopy(ProjektInfo* wave, int pan, int64_t frames) {
    const SampleInfo* from = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    const int channels = from->si_Channels >= 2 ? 2 : 1;
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.bits = 32;
    r.flags = kSiRam | kSiStereo;
    r.channels = 2;
    r.name = std::string(wave->pi_Name) + "_pan" + std::to_string(pan);
    r.folder = Folder();
    ProjektInfo* p = CreateProjekt(&r);
    if (p == nullptr) return nullptr;
    SampleInfo* to = ListFirstAs<SampleInfo>(&p->pi_Samples);
    if (to->si_Width != 4) return nullptr;
    const double x = pan / 32768.0;
    const float gains[2] = {pan > 0 ? static_cast<float>(1.0 - x) : 1.0f, pan < 0 ? static_cast<float>(x + 1.0) : 1.0f};
    for (int64_t v = 0; v < 2 * frames;) {
      BlockEntry* b = FindBlockForSample(to, v);
      if (b == nullptr) return nullptr;
      for (; v < b->be_EndSample && v < 2 * frames; ++v) {
        const int64_t at = channels * (v / 2) + (channels == 2 ? v % 2 : 0);
        const BlockEntry* src = FindBlockForSample(const_cast<SampleInfo*>(from), at);
        if (src == nullptr) return nullptr;
        int16_t w;
        std::memcpy(&w, src->be_Memory + 2 * (at - src->be_FirstSample), 2);
        const float f = static_cast<float>(w) / 32768.0f * gains[v % 2];
        std::memcpy(b->be_Memory + 4 * (v - b->be_FirstSample), &f, 4);
      }
    }
    return p;
  }

  // 32 tracks of objects that crossfade (shaped both ways), some cut at the
  // same places, others offset by odd frame counts; pans, object gains
  // (one of them 0), track volumes, EQ and compressors or limiters that
  // move their gain; mono and stereo waves. With `panInSources` each panned
  // object plays a copy of its wave with its pan worked in (PannedCopy) and
  // is itself centred.
  ProjektInfo* Arrangement(int64_t frames, bool panInSources = false) {
    ProjektInfo* waves[6];
    for (int k = 0; k < 6; ++k) {
      waves[k] = Wave(k, k % 3 == 2 ? 1 : 2, frames);
      if (waves[k] == nullptr) return nullptr;
    }
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = frames;
    r.channels = 2;
    r.name = "review";
    r.folder = Folder();
    ProjektInfo* a = CreateProjekt(&r);
    if (a == nullptr) return nullptr;
    while (a->pi_Mode < 32) CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples));
    GetMasterMixState(a, 0, 0);
    ProjektInfo* copies[6][2] = {};
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
      // Half the tracks shape their fade-outs, half play them as read.
      if (i % 2 == 0) t->si_MixFlags |= kTrackShapedFadeOut;
      else t->si_MixFlags &= ~kTrackShapedFadeOut;
      TrackMixSettings& m = t->si_MixSettings;
      m.pan = (i % 7 - 3) * 9000;
      m.volume = 0x7fff - 1500 * (i % 5);
      if (i % 4 != 3) {
        m.flags &= ~0x400000u;  // EQ on
        m.eq.bands[1].gain = 2.0f + static_cast<float>(i % 3);
        m.eq.bands[3].gain = -3.0f;
        dsp::DesignEQBands(m.eq.bands, m.eq.sections, 4, kRate);
      }
      if (i % 3 != 1) {
        m.dynamics.Type = i % 5 == 4 ? 3 : 1;
        m.dynamics.Ratio = 2.0f + static_cast<float>(i % 4);
        m.dynamics.Threshold = -14.0f - static_cast<float>(i % 6);
        m.dynamics.Attack = 0.5f + 0.5f * static_cast<float>(i % 3);
        m.dynamics.Release = 20.0f;
        m.dynamics.ownerFlags |= 0x400;
        SetupDynamicsState(&m.dynamics, 2, kRate, 0);
      }
      // Tracks 0-15 cut together every 20000 frames; the others by their own steps.
      const int64_t length = i < 16 ? 20000 : 17011 + 37 * i, overlap = i < 16 ? 3000 : 1999 + i;
      int n = 0;
      for (int64_t s = i < 16 ? 0 : 13 * i; s < frames; s += length - overlap, ++n) {
        PlayListEntry* o = PlaceObject(t, waves[(i + n) % 6], s, std::min(s + length, frames), s / 3);
        if (o == nullptr) return nullptr;
        o->ple_FadeIn = o->ple_FadeInLen = static_cast<int32_t>(overlap);
        o->ple_FadeOut = o->ple_FadeOutLen = static_cast<int32_t>(overlap);
        // Tracks cut together share their curves four by four.
        const int shape = i < 16 ? i / 4 : i;
        o->ple_FadeShape[0] = static_cast<int16_t>((shape * 13) % 201 - 100);
        o->ple_FadeShape[1] = static_cast<int16_t>(-((shape * 29) % 201 - 100));
        o->ple_Gain = i == 5 && n == 1 ? 0 : 0xFFFF - 900 * static_cast<uint32_t>(n % 4);
        o->ple_Pan = (n % 3 - 1) * 12000;
        if (panInSources && o->ple_Pan != 0) {
          ProjektInfo*& copy = copies[(i + n) % 6][o->ple_Pan > 0 ? 1 : 0];
          if (copy == nullptr) copy = PannedCopy(waves[(i + n) % 6], o->ple_Pan, frames);
          if (copy == nullptr) return nullptr;
          UnLockSample(o->ple_SI);
          o->ple_PI = copy;
          o->ple_SI = ListFirstAs<SampleInfo>(&copy->pi_Samples);
          LockSample(o->ple_SI);
          o->ple_Pan = 0;
        }
        o->ple_Flags |= kObjectAutoCrossfade;
        UpdateObjectDerivedPositions(o, 3, 0x20000);
      }
    }
    return a;
  }

  // The arrangement mixed from 0 to `frames` in blocks of `block` frames
  // into float device data.
  std::vector<float> Mix(ProjektInfo* a, int block, int64_t frames) {
    AudioOutUnit u;
    std::vector<float> device(2 * static_cast<size_t>(block));
    u.project = a;
    u.framesPerBuffer = block;
    u.bufferCount = 2;
    u.channels = 2;
    u.outputSubformat = kOutputFloat;
    u.deviceId = -1;
    u.playRangeStart = 0;
    u.playRangeEnd = frames;
    for (auto& target : u.renderTargets) target = reinterpret_cast<uint8_t*>(device.data());
    std::vector<float> out;
    EXPECT_EQ(PrepareUnitMix(&u), 1);
    for (int64_t done = 0; done + block <= frames; done += block) {
      MixMultitrackBuffer(&u, 0, 0);
      out.insert(out.end(), device.begin(), device.end());
    }
    ReleaseUnitMix(&u);
    return out;
  }
};

// Levels of 4096-frame stretches (sum of squares per channel, left then
// right) and a few samples of the mix in blocks of 1024, 333 and 1 frames
// (the first 3000 frames for the last), as the mix made them before its
// fade curves were shared between tracks, its object reads cleared only
// what they left out and its dynamics made their gains along a segment
// (recorded again once the 16-bit engine read the track volume word as the
// gain - 32768, as the float engine always did, and again once the objects'
// pans were heard: the test below shows those values right).
TEST_F(MixReview49Render, ThirtyTwoTracksSoundAsBeforeTheSpeedWork) {
  struct Sample {
    size_t index;
    double value;
  };
  struct Run {
    int block;
    int64_t frames;  // mixed from 0
    std::vector<double> levels;
    std::vector<Sample> samples;
  };
  const Run runs[] = {
      {1024, 98304,
       {1819.23709, 905.054183, 3570.57961, 1665.1965, 3505.95039, 1732.7657, 3524.62437, 1662.40035, 3284.73449, 2886.84826, 4516.33897, 3266.44807, 4633.29279, 3285.21116, 4495.04684, 3168.39888, 3928.06551, 6751.63802, 2436.58208, 6299.5546, 2311.78906, 6017.2689, 2406.124, 5918.9546, 3036.29238, 3501.90731, 6061.82386, 2331.96188, 6439.876, 2064.37251, 6639.18061, 2596.40784, 6914.88961, 4127.86928, 5485.41345, 6418.9846, 4807.77059, 6366.7919, 4363.41902, 5525.43448, 4330.01627, 4682.02195, 2660.61308, 4774.62657, 1908.92636, 4616.46289, 1991.45918, 3849.91133},
       {{18453, -0.361403674}, {36906, -0.053436324}, {55359, -1.50099397}, {73812, 0.652153254}, {92265, 0.0824825838}, {110718, -1.42244673}, {129171, -1.88417053}, {147624, -0.109923862}}},
      {333, 98235,
       {1819.27461, 905.068803, 3570.57953, 1665.19816, 3505.94955, 1732.76578, 3524.62616, 1662.40246, 3284.73687, 2886.86804, 4516.33645, 3266.44652, 4633.29244, 3285.21024, 4495.05309, 3168.40772, 3924.93187, 6749.66424, 2436.54706, 6299.39936, 2311.79969, 6017.02938, 2406.09727, 5918.87945, 3036.58685, 3502.5356, 6061.86918, 2332.00555, 6439.86323, 2064.3481, 6639.17497, 2596.39976, 6914.91001, 4127.93909, 5485.40861, 6419.01012, 4807.77701, 6366.74375, 4363.41179, 5525.41604, 4330.00227, 4682.0393, 2660.61209, 4774.59077, 1908.93197, 4616.55035, 1971.87558, 3759.04604},
       {{18453, -0.361403674}, {36906, -0.0534742884}, {55359, -1.50099277}, {73812, 0.65215826}, {92265, 0.0824950561}, {110718, -1.4224894}, {129171, -1.8841989}, {147624, -0.109920882}}},
      {1, 3000,
       {824.983107, 441.719427},
       {{746, 0.0614720695}, {1492, 0.153175682}, {2238, -0.467582256}, {2984, -0.549613357}, {3730, 0.85832268}, {4476, -1.75656593}, {5222, 0.294179261}, {5968, 0.795046151}}},
  };
  constexpr int64_t kFrames = 6 * 16384;
  ProjektInfo* a = Arrangement(kFrames);
  ASSERT_NE(a, nullptr);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.block);
    const std::vector<float> out = Mix(a, run.block, run.frames);
    ASSERT_EQ(out.size(), 2 * static_cast<size_t>(run.frames));
    for (size_t s = 0; s < run.levels.size(); ++s) {
      double e = 0;
      for (size_t k = 8192 * (s / 2) + s % 2; k < std::min(out.size(), 8192 * (s / 2 + 1)); k += 2) {
        e += double{out[k]} * out[k];
      }
      EXPECT_NEAR(e, run.levels[s], 1e-6 * run.levels[s]) << "stretch " << s / 2 << ", channel " << s % 2;
    }
    for (const Sample& x : run.samples) {
      EXPECT_NEAR(out[x.index], x.value, 1e-6 * std::max(1.0, std::fabs(x.value))) << x.index;
    }
  }
}

// The pins above hold the objects' pans (the mix once left them out):
// the same arrangement whose panned objects play copies of their waves
// with the pan law worked into the samples, and are centred, must mix to
// the same values, in blocks of 1024 and of 333 frames.
TEST_F(MixReview49Render, PannedObjectsSoundAsTheirWavesWithThePanLawWorkedIn) {
  constexpr int64_t kFrames = 6 * 16384;
  ProjektInfo* panned = Arrangement(kFrames);
  ASSERT_NE(panned, nullptr);
  ProjektInfo* worked = Arrangement(kFrames, true);
  ASSERT_NE(worked, nullptr);
  for (const int block : {1024, 333}) {
    SCOPED_TRACE(block);
    const int64_t frames = kFrames / block * block;
    const std::vector<float> a = Mix(panned, block, frames), b = Mix(worked, block, frames);
    ASSERT_EQ(a.size(), b.size());
    double worst = 0, level = 0;
    for (size_t k = 0; k < a.size(); ++k) {
      worst = std::max(worst, std::fabs(double{a[k]} - b[k]));
      level = std::max(level, std::fabs(double{b[k]}));
    }
    EXPECT_GT(level, 0.5);
    EXPECT_LE(worst, 1e-6) << "of a peak of " << level;
  }
}

// ---- the dynamics lanes' gain ramp ---------------------------------------------------------

// The per-sample rule the lanes promise: peak = max(peak, |x|) (a NaN
// sample leaves it), y = gain x, clamped to [lo, hi] where bounds are
// given, then gain += step, each rounded to float.
struct RampTrack {
  float gain, step, lo, hi;
  std::vector<float> x;
};

void RampByTheRule(RampTrack* t, int64_t first, int64_t count, float* peak) {
  for (int64_t j = first; j < first + count; ++j) {
    const float ax = std::fabs(t->x[static_cast<size_t>(j)]);
    *peak = *peak < ax ? ax : *peak;
    float y = t->gain * t->x[static_cast<size_t>(j)];
    y = y < t->lo ? t->lo : y;
    y = t->hi < y ? t->hi : y;
    t->x[static_cast<size_t>(j)] = y;
    t->gain += t->step;
  }
}

// Segments of every length around the eight-sample vectors, gains at the
// limit where the lanes start making them straight and just under it, at
// 0, denormal, at powers of two and far up; steps that are denormal, NaN,
// infinite or cross a power of two; NaN, infinite and denormal samples;
// finite bounds; a segment that starts inside its block. Every case runs
// with eight tracks whose gains all run straight but the case's own
// track, and with the case's track alone, in both builds of the loops.
TEST(MixReview49Lanes, GainRampFollowsTheRuleSampleBySample) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float gain, step;
    int64_t first, count;
    float lo = -kInf, hi = kInf;
    int samples = 0;  // 0 tone, 1 NaN and infinities among it, 2 denormals
  } cases[] = {
      {"one sample", 0.7f, 3e-6f, 0, 1},
      {"seven", 0.7f, 3e-6f, 0, 7},
      {"eight", 0.7f, 3e-6f, 0, 8},
      {"nine", 0.7f, 3e-6f, 0, 9},
      {"fifteen, inside the block", 0.7f, 3e-6f, 5, 15},
      {"a long odd segment", 0.7f, -3e-6f, 3, 1021},
      {"gain at the straight limit", 0x1p-100f, 0x1p-124f, 0, 64},
      {"gain just under it", 0x1.fffffep-101f, 0x1p-125f, 0, 64},
      {"gain denormal", 1e-40f, 1e-44f, 0, 64},
      {"gain 0, rising", 0.0f, 1e-4f, 0, 64},
      {"gain 0, still", 0.0f, 0.0f, 0, 64},
      {"gain negative", -0.5f, 1e-5f, 0, 64},
      {"denormal step", 0.5f, 1e-42f, 0, 64},
      {"NaN step", 0.5f, kNaN, 0, 64},
      {"infinite step", 0.5f, kInf, 0, 64},
      {"NaN gain", kNaN, 1e-5f, 0, 64},
      {"rising across 2", 1.99999f, 1e-6f, 0, 64},
      {"falling onto 1", 1.0f + 0x1p-20f, -0x1p-23f, 0, 64},
      {"step a spacing and a half, from an odd gain", 0.75f + 0x1p-24f, 0x1.8p-24f, 0, 64},
      {"far up", 1e30f, 1e23f, 0, 64},
      {"near the top", 0x1.fffff0p126f, 0x1p103f, 0, 16},
      {"clamped", 0.9f, 2e-5f, 0, 256, -0.3f, 0.3f},
      {"NaN and infinite samples", 0.7f, 3e-6f, 0, 64, -kInf, kInf, 1},
      {"NaN and infinite samples, clamped", 0.7f, 3e-6f, 0, 64, -0.3f, 0.3f, 1},
      {"denormal samples", 0.7f, 3e-6f, 0, 64, -kInf, kInf, 2},
  };
  auto sample = [](int kind, int64_t j) {
    const float tone = 0.8f * std::sin(0.05f * static_cast<float>(j));
    if (kind == 1) return j % 11 == 3 ? std::numeric_limits<float>::quiet_NaN() : j % 13 == 5 ? -kInf : tone;
    if (kind == 2) return tone * 1e-39f;
    return tone;
  };
  auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  for (const bool wide : {true, false}) {
    lanes::AllowWideLaneLoops(wide);
    for (const Case& c : cases) {
      for (const int tracks : {1, 8}) {
        SCOPED_TRACE(std::string(c.name) + ", tracks " + std::to_string(tracks) + (wide ? ", wide" : ""));
        const int64_t size = c.first + c.count + 3;
        std::vector<RampTrack> want(static_cast<size_t>(tracks));
        lanes::DynamicsLaneSegment s;
        s.tracks = tracks;
        s.first = c.first;
        s.count = static_cast<int32_t>(c.count);
        for (int t = 0; t < tracks; ++t) {
          RampTrack& w = want[static_cast<size_t>(t)];
          // The other tracks run straight: 0.6 and up, small steps.
          w = t == 0 ? RampTrack{c.gain, c.step, c.lo, c.hi, {}}
                     : RampTrack{0.6f + 0.01f * static_cast<float>(t), 1e-6f * static_cast<float>(t), -kInf, kInf, {}};
          for (int64_t j = 0; j < size; ++j) w.x.push_back(t == 0 ? sample(c.samples, j) : sample(0, j + 7 * t));
          s.gain[t] = w.gain;
          s.step[t] = w.step;
          s.lo[t] = w.lo;
          s.hi[t] = w.hi;
          s.peak[t] = 0.01f;
        }
        std::vector<std::vector<float>> got;
        for (int t = 0; t < tracks; ++t) got.push_back(want[static_cast<size_t>(t)].x);
        for (int t = 0; t < tracks; ++t) s.block[t] = got[static_cast<size_t>(t)].data();
        lanes::RunDynamicsLaneSegment(&s);
        for (int t = 0; t < tracks; ++t) {
          RampTrack& w = want[static_cast<size_t>(t)];
          float peak = 0.01f;
          RampByTheRule(&w, c.first, c.count, &peak);
          for (int64_t j = 0; j < size; ++j) {
            const float a = got[static_cast<size_t>(t)][static_cast<size_t>(j)], b = w.x[static_cast<size_t>(j)];
            ASSERT_TRUE(bits(a) == bits(b) || (std::isnan(a) && std::isnan(b))) << "track " << t << " sample " << j
                                                                                 << ": " << a << " != " << b;
          }
          EXPECT_TRUE(bits(s.gain[t]) == bits(w.gain) || (std::isnan(s.gain[t]) && std::isnan(w.gain)))
              << "track " << t << ": gain " << s.gain[t] << " != " << w.gain;
          EXPECT_EQ(bits(s.peak[t]), bits(peak)) << "track " << t;
        }
      }
    }
  }
  lanes::AllowWideLaneLoops(true);
}

// ---- a source read that fails half way ----------------------------------------------------

// A reader that has written part of a read into the buffer when it fails,
// as a file read that stops short does.
class ScribblingReader final : public SampleDataReader {
 public:
  int64_t ReadFrames(int64_t, void* buffer, int64_t frames) override {
    std::memset(buffer, 0x7F, static_cast<size_t>(frames) * 2);
    return 0;
  }
  int64_t WriteFrames(int64_t, const void*, int64_t) override { return 0; }
  bool IsReadOnly() const override { return true; }
  int Kind() const override { return 1; }
  int FrameBytes() const override { return 4; }
};

// A mono WAVE file of `frames` frames of `width` bytes (8-bit unsigned or
// 24-bit), value i * 0x101 in frame i (its low byte for 8 bits).
void WriteMonoWave(const std::string& path, int width, int64_t frames) {
  const auto data = static_cast<uint32_t>(width * frames);
  std::string s = "RIFF";
  auto put = [&s](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto w = static_cast<uint32_t>(width);
  put(36 + data + (data & 1), 4);
  s += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);
  put(44100, 4);
  put(44100 * w, 4);
  put(w, 2);
  put(8 * w, 2);
  s += "data";
  put(data, 4);
  for (int64_t i = 0; i < frames; ++i) put(static_cast<uint32_t>(i * 0x101), width);
  if (data & 1) s.push_back('\0');
  std::ofstream(path, std::ios::binary) << s;
}

// A read of a disk source that stops short gives the mix no values, which
// then keeps the object's span silent; the object read used to take any
// answer of the storage read as sound, and play what the read had left in
// the block: a reader's bytes from before it failed (noise up to full
// scale or NaN), or the zeros of an 8-bit file's missing bytes (full-scale
// -1). Each source is read at frames 2000-2999 of 4000, the last 500 past
// where another program cut its file while it was open; the 24-bit
// reader gives silence for what is gone, as past the end.
TEST_F(MixReview49Render, ASourceReadThatStopsShortGivesNoStrayValues) {
  constexpr int64_t kFrames = 4000, kCut = 2500, kFirst = 2000, kCount = 1000;
  enum Kind { kScribbling, kCut24, kCut8 };
  for (const Kind kind : {kScribbling, kCut24, kCut8}) {
    SCOPED_TRACE(kind == kScribbling ? "a reader failing after scribbling"
                 : kind == kCut24    ? "a 24-bit file cut short"
                                     : "an 8-bit file cut short");
    const std::string path = Folder() + "cut" + std::to_string(kind) + ".wav";
    auto file = std::make_unique<SampleFileInfo>();
    SampleInfo sample{};
    sample.si_Extension = file.get();
    sample.si_Channels = 1;
    sample.si_Size = kFrames;
    ScribblingReader scribbling;
    SampleDataReader* reader = nullptr;
    if (kind == kCut8) {
      WriteMonoWave(path, 1, kFrames);
      std::snprintf(file->sfi_Name, sizeof file->sfi_Name, "%s", path.c_str());
      file->sfi_DataOffset = 44;
      sample.si_Flags = kSiDisk;
      sample.si_Width = sample.si_FileWidth = 1;
    } else {
      if (kind == kCut24) {
        WriteMonoWave(path, 3, kFrames);
        ImportReaderInfo info;
        ASSERT_TRUE(OpenImportReader(path, &reader, &info));
        ASSERT_EQ(info.frames, kFrames);
      } else {
        reader = &scribbling;
      }
      file->sfi_Reader = reader;
      sample.si_Flags = kSiDisk | kSiReader;
      sample.si_Width = sample.si_FileWidth = 4;
    }
    if (kind != kScribbling) std::filesystem::resize_file(path, 44 + (kind == kCut8 ? 1 : 3) * kCut);
    ProjektInfo project{};
    std::vector<float> block(kCount, 0.0f);
    const int ok = ReadObjectSamples(nullptr, &project, nullptr, nullptr, kCount, &sample, block.data(), kFirst, 0, 0);
    // A read given as sound holds the file's values, and silence past the cut.
    int wrong = 0;
    for (int64_t i = 0; ok != 0 && i < kCount; ++i) {
      const int64_t frame = kFirst + i;
      const float want = frame >= kCut ? 0.0f
                         : kind == kCut8 ? static_cast<float>((frame & 0xFF) - 128) / 128.0f
                                         : static_cast<float>(frame * 0x101) * 0x1p-23f;
      wrong += block[static_cast<size_t>(i)] != want;
    }
    EXPECT_EQ(wrong, 0);
    if (kind != kCut24) {
      EXPECT_EQ(ok, 0);
    }
    if (file->sfi_Handle != nullptr) MyClose(file->sfi_Handle);
    if (kind == kCut24) reader->Release();
  }
}

// ---- an arrangement that edits one channel -------------------------------------------------

// An arrangement in its destructive wave-editing mode (project flag
// 0x4000000) that edits only one channel plays only that channel: its
// objects' other channel is cleared, except while a mixdown runs (the
// bounce state is set), which renders both. Without the mode the edit flags change nothing here.
TEST_F(MixReview49Render, AnArrangementEditingOneChannelPlaysOnlyThatChannel) {
  constexpr int kBlock = 512;
  ProjektInfo* wave = Wave(1, 2, 4 * kBlock);
  ASSERT_NE(wave, nullptr);
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = 4 * kBlock;
  r.channels = 2;
  r.name = "one-side";
  r.folder = Folder();
  ProjektInfo* a = CreateProjekt(&r);
  ASSERT_NE(a, nullptr);
  GetMasterMixState(a, 0, 0);
  ASSERT_NE(PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), wave, 0, 4 * kBlock), nullptr);
  struct Case {
    const char* what;
    bool mode;
    uint32_t edit;
    bool bounce;
    bool left, right;  // sounds
  } cases[] = {
      {"plain arrangement", false, 0, false, true, true},
      {"mode, both channels", true, 0, false, true, true},
      {"mode, left only", true, kPi2OnlyLeft, false, true, false},
      {"mode, right only", true, kPi2OnlyRight, false, false, true},
      {"mode, left only, in a mixdown", true, kPi2OnlyLeft, true, true, true},
      {"mode, right only, in a mixdown", true, kPi2OnlyRight, true, true, true},
      {"left only without the mode", false, kPi2OnlyLeft, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->pi_Flags = c.mode ? a->pi_Flags | kPiWaveView : a->pi_Flags & ~kPiWaveView;
    a->pi_Flags2 = (a->pi_Flags2 & ~(kPi2OnlyLeft | kPi2OnlyRight)) | c.edit;
    Playback().bounceState.store(c.bounce ? 1 : 0);  // 1: a plain mixdown
    const std::vector<float> out = Mix(a, kBlock, 2 * kBlock);
    Playback().bounceState.store(0);
    float peak[2] = {0, 0};
    for (size_t i = 0; i < out.size(); ++i) peak[i % 2] = std::max(peak[i % 2], std::fabs(out[i]));
    EXPECT_EQ(peak[0] > 0.05f, c.left) << peak[0];
    EXPECT_EQ(peak[1] > 0.05f, c.right) << peak[1];
    EXPECT_EQ(peak[0] == 0.0f, !c.left) << peak[0];
    EXPECT_EQ(peak[1] == 0.0f, !c.right) << peak[1];
  }
}

// ---- a mixdown, play and track edits at once ---------------------------------------------

class MixReview49Threads : public projecttest::BusPlayTest {};

// A mixdown mixes on its own thread (no refill lock, PlayLock per buffer)
// while a unit plays another arrangement under the refill lock and the
// user's side inserts and deletes tracks of the playing one and holds
// PlayLock as a chain edit does. No lock request gives up, nothing waits
// for ever (the run ends), and every buffer of both holds its level.
TEST_F(MixReview49Threads, AMixdownPlayAndTrackEditsAtOnce) {
  constexpr float kLevel = 3 / 512.0f;  // QuietThroughBusSix with its bus heard
  constexpr int kRounds = 8, kBounceFrames = 1024;
  ProjektInfo* bounced = QuietThroughBusSix();
  AudioOutUnit mixdown;
  std::vector<float> bounceDevice;
  projecttest::PrepareUnitOn(mixdown, bounceDevice, bounced, kBounceFrames);
  ProjektInfo* played = QuietThroughBusSix();
  ProjektInfo* silent = Level(0, 1000);
  silent->pi_RangeInfo.ri_Left = 0;
  silent->pi_RangeInfo.ri_Right = 1000;
  SetActiveProject(silent);
  AudioOutUnit& u = Play(played, 256, 0);
  const DeadLockCounters before = GetDeadLockCounters();
  std::atomic<int> playWrong{0}, bounceWrong{0}, bounces{0};
  std::atomic<bool> stop{false};
  const auto level = [](const float* d, int frames) {
    for (int i = 0; i < 2 * frames; ++i) {
      if (std::fabs(d[i] - kLevel) > 1e-6f) return false;
    }
    return true;
  };
  projecttest::RefillThread refill(
      u, [&] { playWrong += level(Device(), 256) ? 0 : 1; }, [&u] { u.renderPosition = u.audiblePosition = 0; });
  std::thread bounce([&] {
    while (!stop.load()) {
      mixdown.renderPosition = mixdown.audiblePosition = 0;
      if (MixMultitrackBuffer(&mixdown, -1, 0) != 1 || !level(bounceDevice.data(), kBounceFrames)) ++bounceWrong;
      ++bounces;
      // A mixdown writes its buffer out before the next.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  for (int r = 0; r < kRounds; ++r) {
    SampleInfo* track = nullptr;
    ASSERT_NE(InsertNewObjectAddTracks(played, 0, 0, 0, 0, 0, "", 0, 0, &track), nullptr);
    refill.AwaitBuffer();
    {
      PlayLock edit(1);
      ASSERT_TRUE(edit.Held());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    played->pi_RangeInfo.ri_StartChannel = played->pi_RangeInfo.ri_EndChannel = 0;
    ASSERT_EQ(DeleteVipRange(played, 1, 0, 0), 1);
    ASSERT_EQ(played->pi_Mode, 8);
    refill.AwaitBuffer();
  }
  stop = true;
  bounce.join();
  refill.Stop();
  ReleaseUnitMix(&mixdown);
  const DeadLockCounters after = GetDeadLockCounters();
  EXPECT_EQ(after.playLock, before.playLock);
  EXPECT_EQ(after.playBufferLock, before.playBufferLock);
  EXPECT_EQ(after.listAccess, before.listAccess);
  EXPECT_EQ(after.pageAccess, before.pageAccess);
  EXPECT_EQ(refill.Failures(), 0);
  EXPECT_EQ(playWrong.load(), 0);
  EXPECT_EQ(bounceWrong.load(), 0);
  EXPECT_GT(bounces.load(), 0);
}

}  // namespace
}  // namespace rx
