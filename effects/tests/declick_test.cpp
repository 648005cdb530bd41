#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "effects/automation/effect_automation.h"
#include "effects/chains/chain_core.h"
#include "effects/declick/declick_chain.h"
#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "platform/declick/dscr.h"
#include "dsp_alloc_probe.h"
#include "playing_chain.h"
#include "test_effects.h"

namespace {

constexpr int32_t kBlockValues = kDscrBlockBytes / 4;

// Hands out consecutive blocks of a known float stream.
class StreamOwner : public CDeclickDecrackBase {
 public:
  explicit StreamOwner(float scale = 1.0f) : scale_(scale) {}
  // A smooth stream (a low tone in each channel), from -0.5 at the start:
  // the library must hand it on untouched whatever its settings.
  static float ValueAt(int64_t i) { return static_cast<float>(-0.5 * std::cos(6.283185307179586 * (i % 1000) / 1000.0)); }
  uint8_t* GetInputBlock(int32_t bytes, uint32_t) override {
    EXPECT_EQ(bytes, kDscrBlockBytes);
    if (failures > 0) {
      --failures;
      return nullptr;
    }
    ++blocks;
    if (delay.count() > 0) {
      inside = true;
      std::this_thread::sleep_for(delay);
    }
    for (int32_t i = 0; i < kBlockValues; ++i) block_[i] = ValueAt(next_++) * scale_;
    return reinterpret_cast<uint8_t*>(block_);
  }
  int blocks = 0;
  int failures = 0;  // the next requests that find no input
  std::atomic<bool> inside{false};
  std::chrono::milliseconds delay{0};

 private:
  float scale_;
  int64_t next_ = 0;
  alignas(16) float block_[kBlockValues];
};

// Every test leaves the one instance table empty again.
class Dscr : public ::testing::Test {
 protected:
  void TearDown() override { ShutdownDscrInstanceTable(); }
};

TEST_F(Dscr, FourOwnersShareThreeInstances) {
  StreamOwner a, b, c, d;
  const int32_t inits = DscrInitCount(), exits = DscrExitCount();
  for (StreamOwner* o : {&a, &b, &c, &d}) ASSERT_EQ(AcquireDscrInstance(o), 0);
  EXPECT_EQ(DscrInitCount(), inits + 1);
  EXPECT_EQ(GetDscrSlot(&a), 0);
  EXPECT_EQ(GetDscrSlot(&c), 2);
  EXPECT_EQ(GetDscrSlot(&d), -1);  // waits
  std::vector<uint8_t> out(64);
  EXPECT_EQ(ProcessDscr(&d, out.data(), 64, 0.0f, 0), afx::kNoMember);
  EXPECT_EQ(ReleaseDscrInstance(&b), 0);
  EXPECT_EQ(GetDscrSlot(&d), 1);  // handed over in order
  EXPECT_EQ(ReleaseDscrInstance(&b), afx::kNoMember);
  for (StreamOwner* o : {&a, &c, &d}) EXPECT_EQ(ReleaseDscrInstance(o), 0);
  EXPECT_EQ(DscrExitCount(), exits + 1);
  ASSERT_EQ(AcquireDscrInstance(&a), 0);
  EXPECT_EQ(DscrInitCount(), inits + 2);
  EXPECT_EQ(ReleaseDscrInstance(&a), 0);
  EXPECT_EQ(ProcessDscr(nullptr, out.data(), 64, 0.0f, 0), afx::kBadArgument);
}

// The first call primes the instance: its delay is skipped, so the output
// is the input stream from its first value on, whatever the call lengths.
TEST_F(Dscr, PrimingAndPendingOutputKeepTheStreamWhole) {
  StreamOwner owner;
  ASSERT_EQ(AcquireDscrInstance(&owner), 0);
  std::vector<float> out;
  auto run = [&](int32_t bytes) {
    std::vector<float> part(bytes / 4);
    EXPECT_EQ(ProcessDscr(&owner, reinterpret_cast<uint8_t*>(part.data()), bytes, 0.5f, 2), 0);
    out.insert(out.end(), part.begin(), part.end());
  };
  run(kDscrBlockBytes);
  EXPECT_EQ(owner.blocks, 2);  // 12288 bytes of the first block, 2048 of the second
  run(kDscrBlockBytes - kDscrLatencyBytes);
  EXPECT_EQ(owner.blocks, 2);  // all from what was pending
  run(5000);
  EXPECT_EQ(owner.blocks, 3);  // one block through the slot buffer, 9336 bytes pending
  run(9336);
  EXPECT_EQ(owner.blocks, 3);
  run(3 * kDscrBlockBytes);  // whole blocks straight in the output
  EXPECT_EQ(owner.blocks, 6);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], StreamOwner::ValueAt(static_cast<int64_t>(i))) << i;
  EXPECT_EQ(ReleaseDscrInstance(&owner), 0);
}

// Input that fails at the start or in the middle of a call ends the call
// with -2; the stream goes on with the next call from the next value, and a
// first call that got no block still primes the instance, so the output is
// never shifted by the library's delay.
TEST_F(Dscr, InputThatFailsKeepsTheStreamAligned) {
  StreamOwner owner;
  ASSERT_EQ(AcquireDscrInstance(&owner), 0);
  std::vector<float> out;
  auto run = [&](int32_t bytes, int result) {
    std::vector<float> part(bytes / 4, 99.0f);
    EXPECT_EQ(ProcessDscr(&owner, reinterpret_cast<uint8_t*>(part.data()), bytes, 0.0f, 0), result);
    if (result == 0) out.insert(out.end(), part.begin(), part.end());
  };
  owner.failures = 1;
  run(1000, afx::kNoMemory);  // the priming call gets no block
  run(3 * kDscrBlockBytes, 0);
  run(100, 0);  // short calls from what is pending
  run(kDscrBlockBytes + 4, 0);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], StreamOwner::ValueAt(static_cast<int64_t>(i))) << i;
  EXPECT_EQ(ReleaseDscrInstance(&owner), 0);
}

// The repair runs on the audio thread: with clicks to find and repair, at
// every setting, a block allocates nothing once the slot is primed.
TEST_F(Dscr, RepairAllocatesNothing) {
  struct ClickyOwner : StreamOwner {
    uint8_t* GetInputBlock(int32_t bytes, uint32_t flags) override {
      uint8_t* block = StreamOwner::GetInputBlock(bytes, flags);
      if (block)
        for (int32_t i = 0; i < kBlockValues; i += 301) reinterpret_cast<float*>(block)[i] = 0.9f;
      return block;
    }
  } owner;
  ASSERT_EQ(AcquireDscrInstance(&owner), 0);
  std::vector<float> out(kBlockValues);
  ASSERT_EQ(ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data()), kDscrBlockBytes, 0.0f, 0), 0);
  for (auto [amount, level] : {std::pair{1.0f, 0}, {0.5f, 2}, {0.0f, 4}, {0.0f, 0}}) {
    DspAllocProbe probe;
    ASSERT_EQ(ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data()), kDscrBlockBytes, amount, level), 0);
    ASSERT_EQ(ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data()), 4000, amount, level), 0);
    EXPECT_EQ(probe.Allocations(), 0u) << amount << " " << level;
  }
  DscrRun runs[4];
  EXPECT_GT(DscrRepairedRuns(GetDscrSlot(&owner), runs, 4), 0);
  EXPECT_EQ(ReleaseDscrInstance(&owner), 0);
}

TEST_F(Dscr, InputIsClampedBeforeTheLibrary) {
  StreamOwner owner(6.0f);  // values from -3.0 to +3.0
  ASSERT_EQ(AcquireDscrInstance(&owner), 0);
  std::vector<float> out(kBlockValues);
  ASSERT_EQ(ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data()), kDscrBlockBytes, 0.0f, 0), 0);
  for (int32_t i = 0; i < kBlockValues; ++i) {
    const float v = StreamOwner::ValueAt(i) * 6.0f;
    ASSERT_EQ(out[i], v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v)) << i;
  }
  EXPECT_EQ(out[0], -1.0f);  // -3.0 reaches the library as -1.0
  EXPECT_EQ(ReleaseDscrInstance(&owner), 0);
}

// A release from another thread waits until the block in progress is done,
// so the instance's buffer is never freed under it.
TEST_F(Dscr, ReleaseWaitsForProcessingToEnd) {
  StreamOwner owner;
  owner.delay = std::chrono::milliseconds(30);
  ASSERT_EQ(AcquireDscrInstance(&owner), 0);
  std::atomic<int> processed{1};
  std::thread worker([&] {
    std::vector<float> out(kBlockValues);
    processed = ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data()), kDscrBlockBytes, 0.0f, 0);
  });
  while (!owner.inside) std::this_thread::yield();
  EXPECT_EQ(ReleaseDscrInstance(&owner), 0);
  worker.join();
  EXPECT_EQ(processed.load(), 0);
  EXPECT_EQ(GetDscrSlot(&owner), -1);
}

TEST_F(Dscr, ChainRunsOnFloatOnlyAndPassesTheStream) {
  std::vector<float> in(2 * kBlockValues);
  for (size_t i = 0; i < in.size(); ++i) in[i] = StreamOwner::ValueAt(static_cast<int64_t>(i));
  TestSource source;
  source.Set(in);
  TAFXSourceDesc desc = source.Desc();

  CDeclickDecrackChain chain(nullptr);
  ASSERT_NE(chain.Declicker(), nullptr);
  ASSERT_NE(chain.Decrackler(), nullptr);
  EXPECT_FALSE(chain.IsActive());
  chain.Declicker()->SetOn(true);
  chain.Declicker()->SetParameterValueById(0, 0.7f);
  EXPECT_TRUE(chain.IsActive());
  EXPECT_TRUE(chain.Declicker()->HasAudibleSetting(0));
  EXPECT_FALSE(chain.Decrackler()->HasAudibleSetting(0));

  // 16-bit output is refused.
  EXPECT_EQ(StartTestPlay(chain, 6, 0x10), afx::kNoMemory);
  chain.GlobalPlayStop();

  ASSERT_EQ(chain.SetFillSource(&desc, 0, &TestSource::Fill), 0);
  ASSERT_EQ(StartTestPlay(chain, 7, 0x10), 0);
  std::vector<float> out(kBlockValues);
  ASSERT_EQ(chain.Process(reinterpret_cast<uint8_t*>(out.data()), kDscrBlockBytes, nullptr, nullptr), 0);
  for (int32_t i = 0; i < kBlockValues; ++i) ASSERT_EQ(out[i], in[i]) << i;
  EXPECT_EQ(chain.GetParameterValueById(16648), 0.0f);
  chain.GlobalPlayStop();
}

// Clean music with clicks of both signs in both channels, interleaved.
std::vector<float> ClickyMusic(int32_t frames, std::vector<float>* clean) {
  clean->assign(static_cast<size_t>(2 * frames), 0.0f);
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    double l = 0.0, r = 0.0;
    for (double f : {220.0, 277.18, 329.63})
      for (int h = 1; h <= 3; ++h) {
        l += 0.08 / h * std::sin(6.283185307179586 * f * h * t);
        r += 0.08 / h * std::sin(6.283185307179586 * f * h * t + 0.3 * h);
      }
    (*clean)[2 * i] = static_cast<float>(l);
    (*clean)[2 * i + 1] = static_cast<float>(r);
  }
  std::vector<float> dirty = *clean;
  for (int32_t at = 20; at + 8 < frames; at += 2777)
    for (int i = 0; i < 4; ++i) dirty[static_cast<size_t>(2 * (at + i) + (at / 2777) % 2)] += ((at / 2777) % 3 ? 0.5f : -0.4f) * static_cast<float>(std::exp(-0.8 * i));
  return dirty;
}

// The chain in a track's insert chain, prepared and run as the mix runs it,
// at the play-buffer size, in single frames and in odd blocks: the clicks
// are repaired (the first one in the first frames of the stream too), the
// rest passes unchanged, and no block allocates, the first included.
TEST_F(Dscr, ChainInAPlayingTrackRepairsAtEveryBlockSize) {
  const int32_t frames = 6 * 16384;
  std::vector<float> clean;
  const std::vector<float> dirty = ClickyMusic(frames, &clean);
  for (int32_t block : {GetPlayBufferSize(), 1, 1001, 77}) {
    SCOPED_TRACE(block);
    auto* chain = new CDeclickDecrackChain(nullptr);
    chain->Declicker()->SetOn(true);
    chain->Declicker()->SetParameterValueById(0, 0.7f);
    PlayingChain play(chain);
    ASSERT_TRUE(play.Prepared());
    ASSERT_GE(GetDscrSlot(chain), 0);
    std::vector<float> io = dirty;
    // (Under the sanitizer the probe also sees the framework's typed
    // allocators: the chain's sample FIFO takes its storage with the first
    // blocks.)
    {
      DspAllocProbe probe;
      ASSERT_GE(play.Block(io.data(), block), 0);
      if (!kProbeSeesEveryMalloc) {
        EXPECT_EQ(probe.Allocations(), 0u);
      }
    }
    for (int32_t at = block; at < frames; at += block) {
      DspAllocProbe probe;
      ASSERT_GE(play.Block(io.data() + 2 * at, std::min(block, frames - at)), 0) << at;
      if (!kProbeSeesEveryMalloc) {
        ASSERT_EQ(probe.Allocations(), 0u) << at;
      }
    }
    // The output is late by what the chain reports, silence first.
    const int32_t late = play.Chain()->GetLatencyFrames(true, false);
    EXPECT_EQ(late, kDscrReadAheadFrames);
    for (int32_t i = 0; i < 2 * late; ++i) ASSERT_EQ(io[static_cast<size_t>(i)], 0.0f) << i;
    double worst = 0.0;
    for (size_t i = 0; i + 2 * late < io.size(); ++i)
      worst = std::max(worst, std::fabs(double(io[i + 2 * late]) - clean[i]));
    EXPECT_LT(worst, 0.02);
  }
}

// The decrackler alone in a track's chain at the play-buffer size, on a
// speech-like programme (gliding formants, syllable-rate swell): alone it
// passes nearly unchanged, and with crackle added at seeded places (short
// impulses, smeared by a low-pass as crackle on a record is, so that the
// run the detector marks spans more than a dozen samples) the crackle goes.
TEST_F(Dscr, DecracklerInAPlayingChainRemovesSmearedCrackleFromSpeech) {
  const int32_t frames = 4 * 16384;
  std::vector<float> speech(static_cast<size_t>(2 * frames));
  double p1 = 0.0, p2 = 0.0, p3 = 0.0;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    p1 += 6.283185307179586 * (140.0 + 60.0 * std::sin(2.1 * t)) / 44100.0;
    p2 += 6.283185307179586 * (900.0 + 400.0 * std::sin(1.3 * t)) / 44100.0;
    p3 += 6.283185307179586 * (2500.0 + 300.0 * std::sin(0.7 * t)) / 44100.0;
    const double swell = 0.525 + 0.475 * std::sin(6.283185307179586 * 4.5 * t);
    const double v = swell * (0.25 * std::sin(p1) + 0.12 * std::sin(p2) + 0.05 * std::sin(p3));
    speech[static_cast<size_t>(2 * i)] = speech[static_cast<size_t>(2 * i + 1)] = static_cast<float>(v);
  }
  // Impulses of one to three samples, about 300 a second per channel at
  // random places, through a two-pole low-pass at 12 kHz: in the quiet
  // between syllables each rings above the residual's scale for well over
  // a dozen samples.
  std::vector<float> crackle(speech.size(), 0.0f);
  std::mt19937 rng(51);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double w = 6.283185307179586 * 12000.0 / 44100.0, alpha = std::sin(w) / (2.0 * 0.7071), a0 = 1.0 + alpha;
  const double b0 = (1.0 - std::cos(w)) / 2.0 / a0, b1 = (1.0 - std::cos(w)) / a0, a1 = -2.0 * std::cos(w) / a0,
               a2 = (1.0 - alpha) / a0;
  for (int c = 0; c < 2; ++c) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int32_t i = 2048; i < frames; ++i) {
      const double x = unit(rng) < 0.0068 ? (unit(rng) - 0.5) * 0.6 : 0.0;
      const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      crackle[static_cast<size_t>(2 * i + c)] = static_cast<float>(y);
    }
  }
  auto run = [&](const std::vector<float>& in) {
    auto* chain = new CDeclickDecrackChain(nullptr);
    chain->Decrackler()->SetOn(true);
    chain->Decrackler()->SetParameterValueById(0, 2.0f);  // "Low"
    PlayingChain play(chain);
    EXPECT_TRUE(play.Prepared());
    std::vector<float> io = in;
    const int32_t block = GetPlayBufferSize();
    for (int32_t at = 0; at < frames; at += block) EXPECT_GE(play.Block(io.data() + 2 * at, std::min(block, frames - at)), 0);
    const int32_t late = play.Chain()->GetLatencyFrames(true, false);
    io.erase(io.begin(), io.begin() + 2 * late);
    return io;
  };
  // Error energy against the clean programme, from frame 2048 on (after the
  // chain's start), and the signal's, in dB.
  auto snr = [&](const std::vector<float>& out) {
    double e = 0.0, s = 0.0;
    for (size_t i = 4096; i < out.size(); ++i) {
      e += (double(out[i]) - speech[i]) * (double(out[i]) - speech[i]);
      s += double(speech[i]) * speech[i];
    }
    return 10.0 * std::log10(s / std::max(e, 1e-30));
  };
  const double clean = snr(run(speech));
  std::vector<float> dirty = speech;
  for (size_t i = 0; i < dirty.size(); ++i) dirty[i] += crackle[i];
  const double before = snr(dirty);
  const double after = snr(run(dirty));
  std::printf("decrackler on speech: clean passes at %.2f dB; crackle %.2f dB, after %.2f dB\n", clean, before, after);
  EXPECT_GT(clean, 60.0);
  EXPECT_GT(after, before + 6.0);
}

// Voiced speech without a click: a glottal pulse train (a flow that opens
// slowly and closes sharply, at a gliding pitch) through three formant
// resonators, in syllables that start within a few milliseconds and stop
// for near-silence between them. Each closure is a sharp excitation the
// model of the vocal tract cannot predict, and each syllable starts far
// above the quiet before it. Both members of the chain at their "Low"
// preset, in a track's chain at the play-buffer size, must leave it close
// to the input: they once took whole voiced stretches after an onset for
// long clicks and interpolated them away (17 dB, changes of a third of full
// scale), and the chain's one pass with the crackle's threshold and the
// click's test still made long clicks of voiced closures (30 dB). The
// closures alone still draw a few short crackle repairs.
std::vector<float> VoicedSyllables(int32_t frames) {
  std::vector<float> out(static_cast<size_t>(2 * frames), 0.0f);
  struct Resonator {
    double b0, a1, a2, y1 = 0.0, y2 = 0.0;
    Resonator(double hz, double bandwidth) {
      const double r = std::exp(-3.141592653589793 * bandwidth / 44100.0);
      a1 = 2.0 * r * std::cos(6.283185307179586 * hz / 44100.0);
      a2 = -r * r;
      b0 = 1.0 - r;
    }
    double Step(double x) {
      const double y = b0 * x + a1 * y1 + a2 * y2;
      y2 = y1;
      y1 = y;
      return y;
    }
  };
  Resonator f1(700.0, 90.0), f2(1220.0, 110.0), f3(2600.0, 160.0);
  double phase = 0.0, previousFlow = 0.0;
  std::mt19937 rng(93);
  std::normal_distribution<double> breath(0.0, 1.0);
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    phase += (110.0 + 40.0 * std::sin(6.283185307179586 * 0.7 * t)) / 44100.0;
    phase -= std::floor(phase);
    // Rosenberg flow: opens over 60 % of the period, closes over 15 %.
    const double flow = phase < 0.6 ? 0.5 - 0.5 * std::cos(3.141592653589793 * phase / 0.6)
                        : phase < 0.75 ? std::cos(1.5707963267948966 * (phase - 0.6) / 0.15)
                                       : 0.0;
    const double excitation = flow - previousFlow;
    previousFlow = flow;
    // Syllables of 180 ms every 250 ms: a 4 ms attack, a 30 ms release.
    const double s = std::fmod(t, 0.25);
    const double gate = s < 0.004 ? s / 0.004 : s < 0.18 ? 1.0 : s < 0.21 ? 1.0 - (s - 0.18) / 0.03 : 0.0;
    const double x = gate * excitation + 1e-5 * breath(rng);
    const double v = 15.0 * (f1.Step(x) + 0.6 * f2.Step(x) + 0.3 * f3.Step(x));
    out[static_cast<size_t>(2 * i)] = out[static_cast<size_t>(2 * i + 1)] = static_cast<float>(v);
  }
  return out;
}

TEST_F(Dscr, ChainAtLowLeavesVoicedSpeechAlone) {
  const int32_t frames = 4 * 16384;
  const std::vector<float> speech = VoicedSyllables(frames);
  double peak = 0.0;
  for (float v : speech) peak = std::max(peak, double(std::fabs(v)));
  ASSERT_GT(peak, 0.2);
  ASSERT_LT(peak, 0.9);
  auto* chain = new CDeclickDecrackChain(nullptr);
  chain->Declicker()->SetOn(true);
  chain->Declicker()->SetParameterValueById(0, 0.3f);  // "Low"
  chain->Decrackler()->SetOn(true);
  chain->Decrackler()->SetParameterValueById(0, 2.0f);  // "Low"
  PlayingChain play(chain);
  ASSERT_TRUE(play.Prepared());
  std::vector<float> io = speech;
  const int32_t block = GetPlayBufferSize();
  for (int32_t at = 0; at < frames; at += block) ASSERT_GE(play.Block(io.data() + 2 * at, std::min(block, frames - at)), 0);
  const int32_t late = play.Chain()->GetLatencyFrames(true, false);
  double e = 0.0, s = 0.0, worst = 0.0;
  for (size_t i = 0; i + 2 * late < io.size(); ++i) {
    const double d = double(io[i + 2 * late]) - speech[i];
    e += d * d;
    s += double(speech[i]) * speech[i];
    worst = std::max(worst, std::fabs(d));
  }
  const double snr = 10.0 * std::log10(s / std::max(e, 1e-30));
  std::printf("chain at Low on voiced speech: %.2f dB, worst change %.4f\n", snr, worst);
  EXPECT_GT(snr, 33.0);
  EXPECT_LT(worst, 0.08);
}

// "Sensitivity" of the declicker acts: at the same amount a higher one
// finds quieter clicks, and the decrackle level acts as set, between the
// whole levels too.
TEST_F(Dscr, SensitivityAndFractionalLevelsAct) {
  // A tone over a noise floor, so that the thresholds meet a residual of
  // known scale, and crackle from below to well above it.
  std::vector<float> in(3 * kBlockValues);
  std::mt19937 rng(4);
  std::normal_distribution<float> noise(0.0f, 0.002f);
  std::uniform_int_distribution<int> gap(30, 200);
  std::uniform_real_distribution<float> height(0.004f, 0.03f);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.3f * std::sin(0.02f * static_cast<float>(i / 2)) + noise(rng);
  for (size_t at = 600; at + 4 < in.size(); at += 2 * gap(rng)) in[at] += (rng() % 2 ? 1.0f : -1.0f) * height(rng);
  auto changed = [&](float amount, float sensitivity, float level) {
    TestSource source;
    source.Set(in);
    TAFXSourceDesc desc = source.Desc();
    CDeclickDecrackChain chain(nullptr);
    chain.Declicker()->SetOn(true);
    chain.Declicker()->SetParameterValueById(0, amount);
    chain.Declicker()->SetParameterValueById(2, sensitivity);
    chain.Decrackler()->SetOn(level > 0.0f);
    chain.Decrackler()->SetParameterValueById(0, level);
    EXPECT_EQ(chain.SetFillSource(&desc, 0, &TestSource::Fill), 0);
    EXPECT_EQ(StartTestPlay(chain, 7, 0x10), 0);
    std::vector<float> out(2 * kBlockValues);
    for (int b = 0; b < 2; ++b)
      EXPECT_EQ(chain.Process(reinterpret_cast<uint8_t*>(out.data() + b * kBlockValues), kDscrBlockBytes, nullptr,
                              nullptr),
                0);
    chain.GlobalPlayStop();
    size_t n = 0;
    for (size_t i = 0; i < out.size(); ++i) n += out[i] != in[i];
    return n;
  };
  const size_t low = changed(0.4f, 0.0f, 0.0f), high = changed(0.4f, 100.0f, 0.0f);
  EXPECT_GT(high, low);
  EXPECT_GE(changed(0.4f, 30.0f, 0.0f), low);
  EXPECT_GT(changed(0.0f, 30.0f, 2.9f), changed(0.0f, 30.0f, 2.0f));
}

// The click-marker check applies to the compound chain alone.
TEST_F(Dscr, OnlyTheCompoundChainAnswersAsTheChain) {
  CDeclickDecrackChain chain(nullptr);
  CDeclicker single(nullptr, true);
  StreamOwner plain;
  CDeclickDecrackBase* asBase = &chain;
  EXPECT_EQ(asBase->AsDeclickChain(), &chain);
  EXPECT_EQ(static_cast<CDeclickDecrackBase&>(single).AsDeclickChain(), nullptr);
  EXPECT_EQ(plain.AsDeclickChain(), nullptr);
}

// With "FlagUseMarkers" the declicker works at full strength on blocks
// whose window (half a second either side) holds a click marker, and says
// so through its marker meter.
TEST_F(Dscr, ClickMarkersInTheWindowRaiseTheAmount) {
  const ActiveRecordPools pools;
  struct Case {
    const char* name;
    int64_t marker;  // frame of the one marker named "C"
    bool useMarkers;
    float meter;
  };
  // The first block covers frames 0..1791; its window reaches half a
  // second (22050 frames) and one block beyond.
  const Case cases[] = {
      {"inside the window", 20000, true, 1.0f},
      {"behind the window", 30000, true, 0.0f},
      {"markers not used", 20000, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto project = std::make_unique<rx::ProjektInfo>();
    project->pi_Rate = 44100;
    project->pi_Length = 10'000'000;
    rx::ListInit(&project->pi_Markers[0], &project->pi_MarkerCount[0]);
    rx::MarkerListEntry* m = rx::CreateMarkerListEntry();
    ASSERT_NE(m, nullptr);
    m->ml_Kind = rx::kEntryMarker;
    m->ml_Position = c.marker;
    rx::SetMarkerName(m, "C");
    rx::ListAddTail(&project->pi_Markers[0], reinterpret_cast<rx::ListNode*>(m), &project->pi_MarkerCount[0], -1);

    // The declicker sits in a track's chain, which collects the markers.
    std::vector<float> in(4 * kBlockValues, 0.25f);
    TestSource source;
    source.Set(in);
    TAFXSourceDesc desc = source.Desc();
    CAudioEffChain* track = CreateAudioEffectChain(nullptr);
    auto* chain = new CDeclickDecrackChain(nullptr);
    chain->Declicker()->SetOn(true);
    chain->Declicker()->SetParameterValueById(0, 0.3f);
    chain->Declicker()->SetParameterValueById(1, c.useMarkers ? 1.0f : 0.0f);
    ASSERT_EQ(track->AppendEffect(chain), 0);
    ASSERT_EQ(track->SetFillSource(&desc, 0, &TestSource::Fill), 0);
    ASSERT_EQ(StartTestPlay(*track, 7, 0x10), 0);
    chain->BeforeFill();
    SetFillAutomationPosition(track->GetFillContext(), 0.0);
    CollectClickMarkers(track->GetFillContext(), project.get(), 0, kDscrBlockBytes / 8);
    std::vector<float> out(kBlockValues);
    ASSERT_EQ(track->Process(reinterpret_cast<uint8_t*>(out.data()), kDscrBlockBytes, nullptr, nullptr), 0);
    EXPECT_EQ(chain->GetParameterValueById(16648), c.meter);
    track->GlobalPlayStop();
    track->ClearFillSource();
    track->Release();
    while (rx::ListNode* n = rx::ListRemHead(&project->pi_Markers[0], &project->pi_MarkerCount[0]))
      rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
  }
}

}  // namespace
