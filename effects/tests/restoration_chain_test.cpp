// The compound denoiser/dehisser/FFT filter as the mix plays it: inside a
// chain prepared for the real-time stream, one block after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/chains/chain_core.h"
#include "effects/dsp/fft_interface.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/noise_profile_analysis.h"
#include "engine/mixing/mix_chains.h"
#include "platform/base/userbridge.h"
#include "platform/testing/realtime_scope.h"
#include "test_effects.h"

namespace {

constexpr int32_t kRate = 44100;

// Interleaved stereo float: tones (frequency, amplitude) under steady
// white noise.
std::vector<float> Signal(int64_t frames, std::vector<std::pair<double, float>> tones, float noise,
                          uint32_t seed = 7, int32_t rate = kRate) {
  std::vector<float> s(static_cast<size_t>(2 * frames));
  uint32_t x = seed;
  for (int64_t i = 0; i < frames; ++i) {
    double t = 0.0;
    for (const auto& [hz, amplitude] : tones) t += amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < 2; ++c) {
      x = x * 1664525u + 1013904223u;
      const float r = static_cast<float>(x >> 8) / 16777216.0f * 2.0f - 1.0f;
      s[static_cast<size_t>(2 * i + c)] = static_cast<float>(t) + noise * r;
    }
  }
  return s;
}

std::vector<float> NoisyTone(int64_t frames, float tone, float noise, uint32_t seed = 7) {
  return Signal(frames, {{440.0, tone}}, noise, seed);
}

// Mains hum: 60 Hz and its harmonics up to 3 kHz.
std::vector<std::pair<double, float>> Hum(float amplitude) {
  std::vector<std::pair<double, float>> h;
  for (int k = 1; k * 60 <= 3000; ++k) h.push_back({60.0 * k, amplitude / static_cast<float>(k)});
  return h;
}

// A chain with one compound, started for the real-time stream the mix uses.
class PlayingCompound {
 public:
  explicit PlayingCompound(int32_t blockFrames, bool denoiser = true, bool dehisser = false) : frames_(blockFrames) {
    SetPlayBufferSize(blockFrames);
    chain_ = CreateAudioEffectChain(nullptr);
    compound_ = new CCompoundDenoisDehiss(203);
    EXPECT_EQ(chain_->AppendEffect(compound_), 0);
    chain_->SetOn(true);
    compound_->Denoiser()->SetOn(denoiser);
    compound_->Dehisser()->SetOn(dehisser);
    compound_->Filter()->SetOn(false);
  }
  ~PlayingCompound() {
    rx::StopChainPlay(chain_, 0);
    chain_->Release();
    SetPlayBufferSize(0);
  }
  PlayingCompound(const PlayingCompound&) = delete;
  PlayingCompound& operator=(const PlayingCompound&) = delete;

  void Start(int32_t rate = kRate) {
    TAFXStreamInfo info = TestStream(0x80, frames_ * 8);
    info.sampleRate = rate;
    info.format = 7;
    rx::PrepareChainForStream(chain_, &info);
    ASSERT_TRUE(chain_->HasFlag(EFFECT_LOCAL_PLAYING));
  }

  // Runs `input` through the chain in blocks of `block` frames (the last
  // one may be shorter); the answers of every block go into answers.
  std::vector<float> Run(const std::vector<float>& input, int32_t block, std::vector<int>* answers = nullptr) {
    std::vector<float> out = input;
    const int failed = RunInPlace(&out, block);
    if (answers != nullptr) answers->push_back(failed);
    return out;
  }
  // The same in place, without allocating: answers the number of blocks
  // whose answer was negative.
  int RunInPlace(std::vector<float>* data, int32_t block) {
    const int64_t frames = static_cast<int64_t>(data->size() / 2);
    int failed = 0;
    for (int64_t at = 0; at < frames; at += block) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, frames - at));
      const int r = chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(data->data() + 2 * at), n * 8, -1, nullptr,
                                          nullptr, nullptr);
      if (r < 0) {
        if (failed == 0) firstFailure_ = r;
        ++failed;
      }
    }
    return failed;
  }
  int FirstFailure() const { return firstFailure_; }
  // Ends the stream as the mix does at a stop; Start plays again.
  void Stop() { ASSERT_TRUE(rx::StopChainPlay(chain_, 0)); }

  // What the chain reports as its delay.
  int32_t Latency() { return chain_->GetTotalLatency(); }
  // A print of the first channel's noise, taken before play as the page does.
  void TakePrint(const std::vector<float>& noise) {
    ASSERT_EQ(compound_->Denoiser()->TakeNoisePrint(noise.data(), static_cast<int64_t>(noise.size() / 2), 2), 1);
  }
  CCompoundDenoisDehiss& Compound() { return *compound_; }
  CAudioEffect& Chain() { return *chain_; }

 private:
  int32_t frames_;
  int firstFailure_ = 0;
  CAudioEffChain* chain_ = nullptr;
  CCompoundDenoisDehiss* compound_ = nullptr;
};

// A compound fed from a signal, as its fill source would feed it.
class FedCompound : public CCompoundDenoisDehiss {
 public:
  explicit FedCompound(const std::vector<float>& signal) : CCompoundDenoisDehiss(203), signal_(signal) {}
  const uint8_t* PullInput(int32_t bytes, bool) override {
    const size_t n = static_cast<size_t>(bytes) / 4;
    for (size_t i = 0; i < n; ++i, ++at_) piece_[i] = at_ < signal_.size() ? signal_[at_] : 0.0f;
    return reinterpret_cast<const uint8_t*>(piece_.data());
  }

 private:
  const std::vector<float>& signal_;
  size_t at_ = 0;
  std::vector<float> piece_ = std::vector<float>(1 << 17);
};

double Rms(const float* s, int64_t count) {
  double sum = 0.0;
  for (int64_t i = 0; i < count; ++i) sum += static_cast<double>(s[i]) * s[i];
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}


double Rms(const std::vector<float>& s, int64_t fromFrame) {
  const int64_t from = std::min<int64_t>(2 * fromFrame, static_cast<int64_t>(s.size()));
  return Rms(s.data() + from, static_cast<int64_t>(s.size()) - from);
}

// Amplitude of one frequency in the first channel from `fromFrame` on.
double ToneLevel(const std::vector<float>& s, int64_t fromFrame, double hz, int32_t rate = kRate) {
  double re = 0.0, im = 0.0;
  int64_t count = 0;
  for (int64_t i = fromFrame; 2 * i < static_cast<int64_t>(s.size()); ++i, ++count) {
    const double w = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
    re += s[static_cast<size_t>(2 * i)] * std::cos(w);
    im += s[static_cast<size_t>(2 * i)] * std::sin(w);
  }
  return count > 0 ? 2.0 * std::hypot(re, im) / static_cast<double>(count) : 0.0;
}

// The lag (0..maxLag frames) at which the output best matches the input,
// and the relative error there.
std::pair<int32_t, double> BestLag(const std::vector<float>& in, const std::vector<float>& out, int32_t maxLag,
                                   int64_t frames) {
  int32_t best = -1;
  double bestError = 1e300, energy = 0.0;
  for (int64_t i = 0; i < frames; ++i) energy += static_cast<double>(in[static_cast<size_t>(2 * i)]) * in[static_cast<size_t>(2 * i)];
  for (int32_t lag = 0; lag <= maxLag; ++lag) {
    double e = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
      const double d = out[static_cast<size_t>(2 * (i + lag))] - in[static_cast<size_t>(2 * i)];
      e += d * d;
    }
    if (e < bestError) {
      bestError = e;
      best = lag;
    }
  }
  return {best, std::sqrt(bestError / std::max(energy, 1e-30))};
}

struct BlockCase {
  int32_t playBuffer;  // the program's play buffer (the stream's block)
  int32_t block;       // the blocks the chain is handed
};
// The real play-buffer sizes, one frame and an odd size.
constexpr BlockCase kBlockCases[] = {{16384, 16384}, {512, 512}, {512, 1}, {512, 441}};

// The mix plays a track's chain block after block: the compound with its
// denoiser on answers every block, leaves no gap after its reported delay
// and lowers the noise under a tone instead of raising it.
TEST(RestorationChain, DenoiserProcessesEveryBlockOfAPlayingChain) {
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(testing::Message() << "play buffer " << c.playBuffer << " block " << c.block);
    PlayingCompound p(c.playBuffer);
    p.TakePrint(NoisyTone(kRate / 2, 0.0f, 0.02f, 3));
    p.Start();
    const int64_t frames = c.block == 1 ? 3 * 8192 : 4 * 16384;
    const std::vector<float> in = NoisyTone(frames, 0.3f, 0.02f);
    std::vector<float> out = in;
    EXPECT_EQ(p.RunInPlace(&out, c.block), 0) << "first failure " << p.FirstFailure();
    const int32_t latency = p.Latency();
    EXPECT_GT(latency, 0);
    EXPECT_LE(latency, 2048);
    int64_t longestZero = 0, run = 0;
    for (int64_t i = 2 * static_cast<int64_t>(latency); i < static_cast<int64_t>(out.size()); ++i) {
      run = out[static_cast<size_t>(i)] == 0.0f ? run + 1 : 0;
      longestZero = std::max(longestZero, run);
    }
    EXPECT_LT(longestZero, 8) << "latency " << latency;
    // The tone stays, the noise around it goes down.
    const int64_t settled = latency + 8192;
    std::vector<float> noiseIn(in), noiseOut(out);
    const double toneIn = ToneLevel(in, settled, 440.0), toneOut = ToneLevel(out, settled, 440.0);
    EXPECT_NEAR(toneOut / toneIn, 1.0, 0.15);
    for (int64_t i = 0; 2 * i < static_cast<int64_t>(in.size()); ++i) {
      const double w = 2.0 * M_PI * 440.0 * static_cast<double>(i) / kRate;
      for (int ch = 0; ch < 2; ++ch) noiseIn[static_cast<size_t>(2 * i + ch)] -= static_cast<float>(0.3 * std::sin(w));
      if (i >= latency)
        for (int ch = 0; ch < 2; ++ch)
          noiseOut[static_cast<size_t>(2 * i + ch)] -= static_cast<float>(0.3 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i - latency) / kRate));
    }
    EXPECT_LT(Rms(noiseOut, settled), 0.7 * Rms(noiseIn, settled));
  }
}

// The start of the material is delayed by the reported latency, never cut
// off or faded in: with settings that keep a loud tone, the output is the
// input shifted by the latency from the very first frame.
TEST(RestorationChain, NothingIsLostAtTheStart) {
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(testing::Message() << "play buffer " << c.playBuffer << " block " << c.block);
    PlayingCompound p(c.playBuffer);
    p.TakePrint(NoisyTone(kRate / 2, 0.0f, 0.0001f, 3));
    p.Compound().Denoiser()->SetParameterValueById(0, 0.0f);  // the least subtraction
    p.Start();
    const std::vector<float> in = Signal(16384, {{440.0, 0.4f}, {3100.0, 0.2f}}, 0.0f);
    const std::vector<float> out = p.Run(in, c.block);
    const int32_t latency = p.Latency();
    const auto [lag, error] = BestLag(in, out, 4096, 4096);
    EXPECT_EQ(lag, latency);
    EXPECT_LT(error, 0.02);
    // The first frames of the input are there, at full level.
    double first = 0.0;
    for (int64_t i = 0; i < 64; ++i) first = std::max(first, std::fabs(static_cast<double>(out[static_cast<size_t>(2 * (latency + i))])));
    EXPECT_GT(first, 0.1);
  }
}

// The high work quality holds each frame back until three later frames are
// in and then puts it out where it was taken: with nothing to take out, the
// engine hands its input back in step, in every frame layout. A frame put
// out one hop early shifts the whole output in the short-time layouts and
// cannot be unfolded at all in the folded ones (qualities 1 and 3).
TEST(RestorationChain, TheLookAheadPutsEachFrameBackWhereItWasTaken) {
  constexpr int64_t kFrames = 65536;
  // Noise under the tones, so that no lag but the true one matches.
  const std::vector<float> in = Signal(kFrames, {{440.0, 0.4f}, {3100.0, 0.2f}}, 0.05f);
  for (const float quality : {11.0f, 1.0f, 3.0f})
    for (const bool dehisser : {false, true}) {
      SCOPED_TRACE(testing::Message() << "quality " << quality << (dehisser ? ", dehisser" : ", denoiser"));
      SetPlayBufferSize(512);
      FedCompound c(in);
      ASSERT_EQ(c.CreateEngineInterface(), 0);
      c.Denoiser()->SetOn(!dehisser);
      c.Dehisser()->SetOn(dehisser);
      c.Filter()->SetOn(false);
      CAudioEffect* member = dehisser ? static_cast<CAudioEffect*>(c.Dehisser()) : c.Denoiser();
      if (dehisser) c.Dehisser()->SetParameterValueById(33, 0.0f);  // the fixed threshold, 0 at strength 0
      else ASSERT_EQ(c.Denoiser()->TakeNoisePrint(NoisyTone(kRate / 2, 0.0f, 0.0001f, 3).data(), kRate / 2, 2), 1);
      member->SetParameterValueById(0, 0.0f);
      member->SetParameterValueById(34, 1.0f);
      c.SetQuality(quality, false);
      c.ConfigureEngine(4, true);
      CAECFFTInterface& face = *c.Interface();
      face.StopStages(true);
      face.PrepareStages();
      std::vector<float> out(in);
      for (int64_t at = 0; at < kFrames; at += 512) ASSERT_EQ(face.ProcessBlock(out.data() + 2 * at, 512, 2), 1);
      const auto [lag, error] = BestLag(in, out, 4096, kFrames / 2);
      EXPECT_EQ(lag, 0);
      EXPECT_LT(error, 0.02);
      SetPlayBufferSize(0);
    }
}

// A stream starts afresh in each channel: played again, the same stereo
// input comes out the same from its first frame, the second channel too
// (its smoothing over time must not carry the last run's gains), and so
// does a new compound's first run.
TEST(RestorationChain, EveryChannelStartsAfreshAtEachStreamStart) {
  const std::vector<float> print = Signal(kRate / 2, Hum(0.02f), 0.01f, 3);
  // The channels differ, so that one channel's gains are wrong for the other.
  std::vector<float> in = Signal(2 * kRate, {{440.0, 0.3f}, {60.0, 0.05f}}, 0.01f);
  for (size_t i = 1; i < in.size(); i += 2) in[i] *= 0.25f;
  struct Mode {
    const char* what;
    std::vector<std::pair<int, float>> values;
  };
  const Mode modes[] = {{"work mode 0", {}}, {"work mode 1", {{31, 1.0f}}}, {"work mode 1, hum", {{31, 1.0f}, {32, 1.0f}}}};
  for (const Mode& m : modes)
    for (int32_t block : {512, 441}) {
      SCOPED_TRACE(testing::Message() << m.what << ", blocks of " << block);
      std::vector<float> runs[3];
      for (int fresh = 0; fresh < 2; ++fresh) {
        PlayingCompound p(512);
        p.TakePrint(print);
        for (const auto& [id, v] : m.values) p.Compound().Denoiser()->SetParameterValueById(id, v);
        p.Start();
        runs[fresh] = p.Run(in, block);
        if (fresh == 1) continue;
        p.Stop();
        p.Start();
        runs[2] = p.Run(in, block);
      }
      for (int r : {1, 2}) {
        ASSERT_EQ(runs[r].size(), runs[0].size());
        size_t first = runs[0].size();
        for (size_t i = 0; i < runs[0].size() && first == runs[0].size(); ++i)
          if (std::memcmp(&runs[0][i], &runs[r][i], sizeof(float)) != 0) first = i;
        EXPECT_EQ(first, runs[0].size()) << (r == 1 ? "a new compound" : "played again") << ": frame " << first / 2
                                         << (first % 2 ? ", second channel" : ", first channel");
      }
    }
}

// With every member off the engine hands its input back unchanged, from the
// first frame: no silent start, no fade-in.
TEST(RestorationChain, EngineWithEveryMemberOffIsTransparent) {
  for (int32_t block : {512, 441, 1}) {
    SCOPED_TRACE(block);
    SetPlayBufferSize(512);
    const std::vector<float> in = Signal(8192, {{440.0, 0.4f}, {5000.0, 0.2f}}, 0.05f);
    FedCompound c(in);
    ASSERT_EQ(c.CreateEngineInterface(), 0);
    c.Denoiser()->SetOn(false);
    c.Dehisser()->SetOn(false);
    c.Filter()->SetOn(false);
    CAECFFTInterface& face = *c.Interface();
    face.StopStages(true);
    face.PrepareStages();
    std::vector<float> out(in);
    for (int64_t at = 0; at < 8192; at += block) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, 8192 - at));
      ASSERT_EQ(face.ProcessBlock(out.data() + 2 * at, n, 2), 1);
    }
    double worst = 0.0;
    for (size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::fabs(static_cast<double>(out[i] - in[i])));
    EXPECT_LT(worst, 1e-3);
    SetPlayBufferSize(0);
  }
}

// One block of NaN and infinities: the output is finite again once the
// stage's own delay has passed, and the tone is back at its level.
TEST(RestorationChain, EveryStageRecoversFromABadBlock) {
  struct Case {
    const char* name;
    bool denoiser, dehisser;
  } cases[] = {{"denoiser", true, false}, {"dehisser", false, true}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayingCompound p(512, c.denoiser, c.dehisser);
    p.TakePrint(NoisyTone(kRate / 2, 0.0f, 0.02f, 3));
    p.Start();
    std::vector<float> in = NoisyTone(16 * 4096, 0.3f, 0.02f);
    const int64_t bad = 8 * 4096;
    for (int64_t i = bad; i < bad + 512; ++i) {
      in[static_cast<size_t>(2 * i)] = std::nanf("");
      in[static_cast<size_t>(2 * i + 1)] = (i & 1) != 0 ? INFINITY : -INFINITY;
    }
    const std::vector<float> out = p.Run(in, 512);
    const int64_t recovered = bad + 512 + p.Latency() + 2048;
    int64_t nonFinite = 0;
    for (int64_t i = 2 * recovered; i < static_cast<int64_t>(out.size()); ++i) nonFinite += std::isfinite(out[static_cast<size_t>(i)]) ? 0 : 1;
    EXPECT_EQ(nonFinite, 0);
    EXPECT_NEAR(ToneLevel(out, recovered + 4096, 440.0), 0.3, 0.05);
  }
}

TEST(RestorationChain, DamagedSamplesMakeNoNoisePrint) {
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* previous = rx::platform::SetUserBridge(&bridge);
  CCompoundDenoisDehiss c(203);
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  std::vector<float> noise = NoisyTone(20000, 0.0f, 0.02f);
  std::vector<float> before(2050);
  int32_t count = 0;
  const float* print = static_cast<const float*>(c.Denoiser()->GetBufferData(11, 0, &count));
  ASSERT_NE(print, nullptr);
  std::copy(print, print + count, before.begin());
  noise[777] = std::nanf("");
  EXPECT_EQ(c.Denoiser()->TakeNoisePrint(noise.data(), 20000, 2), 0);
  EXPECT_NE(c.Denoiser()->NoisePrintName(), "NoisePrint");
  print = static_cast<const float*>(c.Denoiser()->GetBufferData(11, 0, &count));
  EXPECT_TRUE(std::equal(print, print + count, before.begin()));
  const auto asked = bridge.Questions();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, kDamagedNoisePrintText);
  noise[777] = 0.0f;
  EXPECT_EQ(c.Denoiser()->TakeNoisePrint(noise.data(), 20000, 2), 1);
  rx::platform::SetUserBridge(previous);
}

// A block longer than the stages were prepared for is processed in pieces:
// the same output as handing it over in prepared-size blocks.
TEST(RestorationChain, LongerBlockIsProcessedInPieces) {
  const std::vector<float> in = NoisyTone(4 * 2000, 0.3f, 0.05f);
  auto run = [&](std::initializer_list<int32_t> blocks) {
    FedCompound c(in);
    EXPECT_EQ(c.CreateEngineInterface(), 0);
    c.Denoiser()->SetOn(true);
    CAECFFTInterface& face = *c.Interface();
    face.SetBlockFrames(512);
    face.StopStages(true);
    face.PrepareStages();
    std::vector<float> out(in.size());
    int64_t at = 0;
    for (int32_t n : blocks) {
      EXPECT_EQ(face.ProcessBlock(out.data() + 2 * at, n, 2), 1);
      at += n;
    }
    return out;
  };
  const std::vector<float> whole = run({2000, 2000, 2000, 2000});
  const std::vector<float> pieces = run({512, 512, 512, 464, 2000, 2000, 2000});
  EXPECT_EQ(whole, pieces);
  EXPECT_NE(whole, in);
}

// Opening the denoiser page while the stream plays asks for the restart;
// the playback thread makes it at its next block start.
TEST(RestorationChain, DenoiserPageRestartsTheStreamAtTheNextBlock) {
  PlayingCompound p(512);
  p.Start();
  const std::vector<float> in = NoisyTone(8192, 0.3f, 0.02f);
  p.Run(in, 512);
  CAECFFTInterface& face = *p.Compound().Interface();
  BlockPipelineState& io = *face.Engine()->Pipeline();
  const int64_t produced = io.produced;
  ASSERT_GT(produced, 4096);
  EXPECT_EQ(p.Compound().Denoiser()->BeforeOpenDialog(), 0);
  EXPECT_TRUE(face.ResetPending());
  EXPECT_EQ(io.produced, produced);  // nothing touched while a block may run
  p.Run(NoisyTone(512, 0.3f, 0.02f), 512);
  EXPECT_FALSE(face.ResetPending());
  EXPECT_LT(io.produced, 4096);  // a new run began with this block
  EXPECT_EQ(p.Compound().Denoiser()->AfterOpenDialog(), 0);
}

// Playing blocks neither allocate nor free.
TEST(RestorationChain, PlayingBlocksAllocateNothing) {
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(testing::Message() << "play buffer " << c.playBuffer << " block " << c.block);
    PlayingCompound p(c.playBuffer, true, true);
    p.Start();
    const std::vector<float> in = NoisyTone(c.block == 1 ? 4096 : 2 * 16384, 0.3f, 0.02f);
    std::vector<float> out(in);
    EXPECT_EQ(p.RunInPlace(&out, c.block), 0);  // the run has begun
    out = in;
    DspAllocProbe probe;
    EXPECT_EQ(p.RunInPlace(&out, c.block), 0);
    EXPECT_EQ(probe.Allocations(), 0u);
  }
}

// ---- settings that act ----

// Runs `in` through a playing compound set up by `setUp` (before play) and
// answers the output after the delay has settled.
template <class SetUp>
std::vector<float> Played(const std::vector<float>& in, const std::vector<float>& print, SetUp setUp,
                          bool denoiser = true, bool dehisser = false) {
  PlayingCompound p(512, denoiser, dehisser);
  if (!print.empty()) p.TakePrint(print);
  setUp(p.Compound());
  p.Start();
  std::vector<float> out = p.Run(in, 512);
  out.erase(out.begin(), out.begin() + 2 * (p.Latency() + 8192));
  return out;
}

TEST(RestorationChain, DehisserStrengthAndDefaultMixAct) {
  const std::vector<float> in = NoisyTone(8 * 8192, 0.0f, 0.02f);
  double previous = 1e9;
  for (float strength : {35.0f, 50.0f, 70.0f, 100.0f}) {
    SCOPED_TRACE(strength);
    const double rms = Rms(Played(in, {}, [&](CCompoundDenoisDehiss& c) { c.Dehisser()->SetParameterValueById(0, strength); }, false, true), 0);
    EXPECT_LT(rms, 0.9 * previous);
    previous = rms;
  }
  // The reset state leaves the default mix of 6 dB of hiss; 12 takes more.
  const double byDefault = Rms(Played(in, {}, [](CCompoundDenoisDehiss&) {}, false, true), 0);
  const double six = Rms(Played(in, {}, [](CCompoundDenoisDehiss& c) { c.Dehisser()->SetParameterValueById(1, 6.0f); }, false, true), 0);
  const double twelve = Rms(Played(in, {}, [](CCompoundDenoisDehiss& c) { c.Dehisser()->SetParameterValueById(1, 12.0f); }, false, true), 0);
  EXPECT_EQ(byDefault, six);
  EXPECT_LT(twelve, 0.95 * six);
}

TEST(RestorationChain, DenoiserHumSettingsTakeMoreHum) {
  // The material hums ten times as loud as the print: the settings decide
  // how much of it goes.
  const std::vector<float> print = Signal(kRate / 2, Hum(0.02f), 0.002f, 3);
  const std::vector<float> in = Signal(8 * 8192, Hum(0.2f), 0.002f);
  auto humLeft = [&](auto setUp) {
    const std::vector<float> out = Played(in, print, setUp);
    return ToneLevel(out, 0, 60.0) + ToneLevel(out, 0, 180.0) + ToneLevel(out, 0, 300.0) + ToneLevel(out, 0, 1020.0);
  };
  const double plain = humLeft([](CCompoundDenoisDehiss&) {});
  const double ratio = humLeft([](CCompoundDenoisDehiss& c) { c.Denoiser()->SetParameterValueById(28, 100.0f); });
  const double half = humLeft([](CCompoundDenoisDehiss& c) { c.Denoiser()->SetParameterValueById(28, 50.0f); });
  const double tracking = humLeft([](CCompoundDenoisDehiss& c) { c.Denoiser()->SetParameterValueById(32, 1.0f); });
  SCOPED_TRACE(testing::Message() << plain << " " << half << " " << ratio << " " << tracking);
  EXPECT_LT(half, 0.9 * plain);
  EXPECT_LT(ratio, 0.9 * half);
  EXPECT_LT(tracking, 0.9 * plain);
}

TEST(RestorationChain, SpeechAndCamcorderSettingsShiftWhatIsTaken) {
  const std::vector<float> print = NoisyTone(kRate / 2, 0.0f, 0.02f, 3);
  // Tones about as loud as the noise in their bins: the settings decide.
  const std::vector<float> in = Signal(8 * 8192, {{215.0, 0.004f}, {1012.0, 0.004f}, {8010.0, 0.004f}}, 0.02f);
  auto levels = [&](auto setUp) {
    const std::vector<float> out = Played(in, print, setUp);
    return std::array<double, 3>{ToneLevel(out, 0, 215.0), ToneLevel(out, 0, 1012.0), ToneLevel(out, 0, 8010.0)};
  };
  const auto plain = levels([](CCompoundDenoisDehiss&) {});
  const auto speech = levels([](CCompoundDenoisDehiss& c) { c.Denoiser()->SetParameterValueById(27, 1.0f); });
  const auto camcorder = levels([](CCompoundDenoisDehiss& c) { c.Denoiser()->SetParameterValueById(26, 1.0f); });
  SCOPED_TRACE(testing::Message() << "plain " << plain[0] << " " << plain[1] << " " << plain[2] << ", speech "
                                  << speech[0] << " " << speech[1] << " " << speech[2] << ", camcorder "
                                  << camcorder[0] << " " << camcorder[1] << " " << camcorder[2]);
  EXPECT_GT(speech[1], 1.05 * plain[1]);   // the speech band is spared
  EXPECT_LT(speech[2], 0.9 * plain[2]);    // above it more goes
  EXPECT_LT(camcorder[0], 0.9 * plain[0]); // motor rumble goes
  EXPECT_NEAR(camcorder[2] / plain[2], 1.0, 0.05);
}

TEST(RestorationChain, NoisePrintLengthSettingsAct) {
  // A quiet quarter second, then louder noise.
  std::vector<float> material = NoisyTone(3 * kRate, 0.0f, 0.01f, 5);
  const std::vector<float> loud = NoisyTone(3 * kRate, 0.0f, 0.1f, 6);
  for (size_t i = static_cast<size_t>(2 * kRate / 4); i < material.size(); ++i) material[i] = loud[i];
  auto printLevel = [&](float autoLength, float length) {
    CCompoundDenoisDehiss c(203);
    EXPECT_EQ(c.CreateEngineInterface(), 0);
    c.Denoiser()->SetParameterValueById(4, autoLength);
    c.Denoiser()->SetParameterValueById(3, length);
    EXPECT_EQ(c.Denoiser()->TakeNoisePrint(material.data(), 3 * kRate, 2), 1);
    int32_t count = 0;
    const float* print = static_cast<const float*>(c.Denoiser()->GetBufferData(11, 0, &count));
    double sum = 0.0;
    for (int32_t i = 0; i < std::min(count, 1024); ++i) sum += print[i];
    return sum;
  };
  const double automatic = printLevel(1.0f, 25000.0f);
  const double shortest = printLevel(0.0f, 500.0f);
  const double longest = printLevel(0.0f, 25000.0f);
  EXPECT_NEAR(shortest / automatic, 1.0, 0.2);  // both inside the quiet start
  EXPECT_GT(longest, 3.0 * automatic);          // 2.5 s reach the loud part
}

// Hum follows the material's rate: 60 Hz at 96 kHz is 60, and at 8 kHz it
// is found at all, in the first look (2048 bins) and in the re-check over
// the whole sample (16384 bins).
TEST(RestorationChain, MainsHumTellsFiftyFromSixtyAtEveryRate) {
  struct Case {
    double rate;
    int N, kind;
  } cases[] = {{8000.0, 2048, 1}, {8000.0, 16384, 2}, {44100.0, 16384, 2}, {96000.0, 16384, 2}, {96000.0, 8192, 1}};
  for (const Case& c : cases) {
    for (int mains : {50, 60}) {
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, N " << c.N << ", " << mains << " Hz hum");
      const int n = c.N / 2;
      const double d = c.rate / c.N;
      std::vector<float> F(n + 2), L(n + 2, 50.0f), out(n + 2);
      uint32_t x = 11;
      for (float& v : F) {
        x = x * 1664525u + 1013904223u;
        v = 1000.0f + static_cast<float>(x >> 24);
      }
      // Harmonics up to 6 kHz, each spread over its nearest bins as the
      // window spreads it.
      for (int h = 1; h * mains <= 6000 && h * mains / d < n - 4; ++h) {
        const double at = h * mains / d;
        const int i = static_cast<int>(std::lround(at));
        const double off = at - i;
        F[i] += 60000.0f;
        F[i + (off > 0 ? 1 : -1)] += static_cast<float>(60000.0 * std::fabs(off));
      }
      int peaks50 = 0, peaks60 = 0;
      double prominence50 = 0.0, prominence60 = 0.0;
      const int r50 = DetectMainsHum(F.data(), L.data(), out.data(), c.N, c.rate, 1.0, c.kind, 50, &peaks50, &prominence50);
      const int r60 = DetectMainsHum(F.data(), L.data(), out.data(), c.N, c.rate, 1.0, c.kind, 60, &peaks60, &prominence60);
      EXPECT_EQ(ChooseMainsHum(r50, peaks50, prominence50, r60, peaks60, prominence60), mains)
          << peaks50 << " / " << peaks60 << " peaks";
    }
  }
}

// The denoiser's per-bin work gives the same output after it was made
// faster: samples and levels of a fixed hum-and-hiss programme, taken
// before, for the plain and hum-tracking work modes and the dehisser with
// it, to within the rounding a reordering of float work may bring.
TEST(RestorationChain, DenoiserOutputStaysAsBefore) {
  const std::vector<float> print = Signal(kRate / 2, Hum(0.02f), 0.01f, 3);
  const std::vector<float> in = Signal(8 * 8192, {{440.0, 0.3f}, {60.0, 0.05f}, {180.0, 0.03f}}, 0.01f);
  struct Expected {
    const char* what;
    std::function<void(CCompoundDenoisDehiss&)> setUp;
    bool dehisser;
    double rms;
    float samples[4];  // at frames 1000, 5000, 12345, 20000, first channel
  };
  const Expected cases[] = {
      {"work mode 0", [](CCompoundDenoisDehiss&) {}, false, 0.213315392,
       {-0.292658716f, -0.235642597f, -0.201760322f, 0.319495082f}},
      {"work mode 1, hum tracking",
       [](CCompoundDenoisDehiss& c) {
         c.Denoiser()->SetParameterValueById(31, 1.0f);
         c.Denoiser()->SetParameterValueById(32, 1.0f);
       },
       false, 0.216107779, {-0.292067617f, -0.25296092f, -0.221920416f, 0.344912589f}},
      {"with the dehisser", [](CCompoundDenoisDehiss&) {}, true, 0.213310427,
       {-0.293189168f, -0.234832138f, -0.200671256f, 0.319630742f}},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> out = Played(in, print, c.setUp, true, c.dehisser);
    ASSERT_GT(out.size(), 2u * 20001);
    const double rms = Rms(out, 0);
    EXPECT_NEAR(rms, c.rms, 1e-6 * c.rms);
    const int32_t at[] = {1000, 5000, 12345, 20000};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[static_cast<size_t>(2 * at[i])], c.samples[i], 1e-5f) << at[i];
  }
}

}  // namespace

namespace {

// FNV-1a over the bits of every sample: a change of the last bit shows.
uint64_t SampleBitsHash(const std::vector<float>& s) {
  uint64_t h = 1469598103934665603ull;
  for (float v : s) {
    uint32_t w = 0;
    std::memcpy(&w, &v, 4);
    for (int b = 0; b < 4; ++b) {
      h ^= (w >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// The same output, bit for bit, in every mode the per-bin work takes its
// own path in: work modes and audio types, hum tracking and the hum ratio,
// speech and camcorder material, sub-bass, inversion, the full mix, the
// look-ahead, the adaptive floor, the dehisser with and without the
// denoiser, the FFT filter's curve, the built-in mains print and other
// frame layouts. The hashes were taken from the build before the per-bin
// loops were made faster; every change there must keep the arithmetic.
// Those with the denoiser's smoothing over time were taken again once the
// second channel started it from its own gains (the first channel's bits
// stayed as they were).
TEST(RestorationChain, EveryModeStaysBitForBitAsThePreviousBuild) {
  const std::vector<float> print = Signal(kRate / 2, Hum(0.02f), 0.01f, 3);
  const std::vector<float> in = Signal(6 * 8192, {{440.0, 0.3f}, {50.0, 0.05f}, {150.0, 0.03f}, {60.0, 0.04f}}, 0.01f);
  using SetUp = std::function<void(CCompoundDenoisDehiss&)>;
  auto denoiser = [](std::vector<std::pair<int, float>> values) {
    return SetUp([values](CCompoundDenoisDehiss& c) {
      for (const auto& [id, v] : values) c.Denoiser()->SetParameterValueById(id, v);
    });
  };
  struct Case {
    const char* what;
    SetUp setUp;
    bool denoiser, dehisser, takePrint;
    uint64_t hash;
  };
  const Case cases[] = {
      {"work mode 0", denoiser({}), true, false, true, 0xca12f1c7f2742facull},
      {"work mode 0, strength 100, mix 40", denoiser({{0, 100.0f}, {1, 40.0f}}),
       true, false, true, 0x225a1382f10a62faull},
      {"work mode 1, strength 60, mix 30", denoiser({{31, 1.0f}, {0, 60.0f}, {1, 30.0f}}),
       true, false, true, 0xc7837fa1c03f5bf3ull},
      {"work mode 1, hum tracking", denoiser({{31, 1.0f}, {32, 1.0f}}), true, false, true, 0x9c851164f53544adull},
      {"work mode 1, type 0", denoiser({{31, 1.0f}, {35, 0.0f}}), true, false, true, 0xbc1040b4c23a67beull},
      {"work mode 1, type 1, hum tracking", denoiser({{31, 1.0f}, {35, 1.0f}, {32, 1.0f}}),
       true, false, true, 0xc587f2d4f27ec485ull},
      {"work mode 1, type 2", denoiser({{31, 1.0f}, {35, 2.0f}}), true, false, true, 0x42dee228a725b7fbull},
      {"work mode 1, type -1", denoiser({{31, 1.0f}, {35, -1.0f}}), true, false, true, 0x26a45a4ea8e73a94ull},
      {"work mode 1, type -1, hum tracking", denoiser({{31, 1.0f}, {35, -1.0f}, {32, 1.0f}}),
       true, false, true, 0x921012f2c077fe0cull},
      {"work mode 0, type 0", denoiser({{35, 0.0f}}), true, false, true, 0x8df3f8efe87d72c1ull},
      {"work mode 0, type 1", denoiser({{35, 1.0f}}), true, false, true, 0xabaedd030a4a3200ull},
      {"work mode 0, type 2", denoiser({{35, 2.0f}}), true, false, true, 0x01066c60a6b6b76eull},
      {"work mode 0, type -1", denoiser({{35, -1.0f}}), true, false, true, 0x92a749d81efca5daull},
      {"work mode 0, hum tracking and ratio", denoiser({{32, 1.0f}, {28, 50.0f}}),
       true, false, true, 0xb30924785b45294cull},
      {"work mode 1, ratio, speech, camcorder", denoiser({{31, 1.0f}, {28, 70.0f}, {27, 1.0f}, {26, 1.0f}}), true,
       false, true, 0x08e4305c8d7215f1ull},
      {"sub-bass, work mode 0", denoiser({{2, 1.0f}}), true, false, true, 0x86bb428ab4021922ull},
      {"sub-bass, work mode 1", denoiser({{2, 1.0f}, {31, 1.0f}}), true, false, true, 0xd5af0672170b10beull},
      {"inverted", denoiser({{12, 1.0f}}), true, false, true, 0x75ff8c7d96961335ull},
      {"look-ahead, work mode 0", denoiser({{34, 1.0f}}), true, false, true, 0xfed0b2e0e2997d05ull},
      {"look-ahead, work mode 1", denoiser({{34, 1.0f}, {31, 1.0f}}), true, false, true, 0x6dfdcdf471505480ull},
      {"adaptive floor", denoiser({{33, 1.0f}}), true, false, true, 0x2b107a8371439ac9ull},
      {"built-in mains print, strength 100",
       [](CCompoundDenoisDehiss& c) {
         c.Denoiser()->SelectNoisePrint(-1, "Mains_Humm_50Hz", 0);
         c.Denoiser()->SetParameterValueById(0, 100.0f);
       },
       true, false, false, 0xc7198f77afd68a0eull},
      {"denoiser and dehisser", denoiser({}), true, true, true, 0x0ccaa8aa66e7fe08ull},
      {"dehisser, strength 70", [](CCompoundDenoisDehiss& c) { c.Dehisser()->SetParameterValueById(0, 70.0f); },
       false, true, false, 0x2933f34be1f7bf24ull},
      {"dehisser, look-ahead, type 0",
       [](CCompoundDenoisDehiss& c) {
         c.Dehisser()->SetParameterValueById(34, 1.0f);
         c.Dehisser()->SetParameterValueById(35, 0.0f);
       },
       false, true, false, 0x8781d7f3db9622e1ull},
      {"dehisser, adaptive", [](CCompoundDenoisDehiss& c) { c.Dehisser()->SetParameterValueById(33, 1.0f); }, false,
       true, false, 0x2c0baa17794da903ull},
      {"FFT filter curve with the denoiser",
       [](CCompoundDenoisDehiss& c) {
         c.Filter()->SetOn(true);
         int32_t count = 0;
         auto* bins = static_cast<float*>(c.Filter()->GetBufferData(10, 0, &count));
         ASSERT_NE(bins, nullptr);
         for (int32_t i = 0; i < count; ++i) bins[i] = 1.0f / (1.0f + 0.01f * static_cast<float>(i % 97));
       },
       true, false, true, 0x5e98f9d7613d4933ull},
      {"quality 2", [](CCompoundDenoisDehiss& c) { c.SetQuality(2.0f, false); }, true, false, true,
       0x64722759c164eb8cull},
      {"quality 3, work mode 1",
       [](CCompoundDenoisDehiss& c) {
         c.SetQuality(3.0f, false);
         c.Denoiser()->SetParameterValueById(31, 1.0f);
       },
       true, false, true, 0xc399212116161590ull},
      {"quality 12 with the dehisser", [](CCompoundDenoisDehiss& c) { c.SetQuality(12.0f, false); }, true, true, true,
       0x8acf06a19733f5bbull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> out =
        Played(in, c.takePrint ? print : std::vector<float>{}, c.setUp, c.denoiser, c.dehisser);
    ASSERT_GT(out.size(), 2u * 8192);
    const uint64_t hash = SampleBitsHash(out);
    EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
  }
}

}  // namespace

namespace {

// The print the engine reads is the denoiser's buffer, which a new print
// overwrites in place while the chain plays: the next blocks subtract the
// new values, not the print the earlier blocks shaped.
TEST(RestorationChain, APrintReplacedWhilePlayingActsFromTheNextBlocks) {
  const std::vector<float> in = Signal(12 * 8192, {{440.0, 0.1f}, {60.0, 0.05f}, {180.0, 0.03f}}, 0.001f);
  const int64_t switchAt = 6 * 8192;
  for (const bool workMode1 : {false, true}) {
    SCOPED_TRACE(workMode1 ? "work mode 1" : "work mode 0");
    auto play = [&](bool replace) -> std::vector<float> {
      PlayingCompound p(512);
      CVirtualDenoiser& d = *p.Compound().Denoiser();
      d.SelectNoisePrint(-1, "Mains_Humm_60Hz", 0);
      d.SetParameterValueById(0, 100.0f);
      if (workMode1) d.SetParameterValueById(31, 1.0f);
      p.Start();
      std::vector<float> head(in.begin(), in.begin() + 2 * switchAt), tail(in.begin() + 2 * switchAt, in.end());
      EXPECT_EQ(p.RunInPlace(&head, 512), 0);
      // A print four times as loud, written over the old one through the
      // effect, as a loaded or analysed print is.
      for (int32_t id : {11, 12}) {
        int32_t count = 0;
        auto* print = static_cast<float*>(d.GetBufferData(id, 0, &count));
        EXPECT_NE(print, nullptr) << id;
        if (print == nullptr || !replace) continue;
        std::vector<float> louder(print, print + count);
        for (float& v : louder) v *= 4.0f;
        EXPECT_EQ(d.SetExtraData(louder.data(), count * 4, id - 10), 0) << id;
      }
      EXPECT_EQ(p.RunInPlace(&tail, 512), 0);
      // Half a second after the change, past the frames and smoothing.
      tail.erase(tail.begin(), tail.begin() + 2 * (p.Latency() + kRate / 2));
      return tail;
    };
    const std::vector<float> kept = play(false), replaced = play(true);
    const double humKept = ToneLevel(kept, 0, 60.0) + ToneLevel(kept, 0, 180.0);
    const double humReplaced = ToneLevel(replaced, 0, 60.0) + ToneLevel(replaced, 0, 180.0);
    SCOPED_TRACE(testing::Message() << "hum left: kept " << humKept << ", replaced " << humReplaced);
    EXPECT_LT(humReplaced, 0.9 * humKept);
    EXPECT_GT(ToneLevel(replaced, 0, 440.0), 0.7 * ToneLevel(kept, 0, 440.0));
  }
}

// Prints bound on the settings thread again and again while the mix plays
// the chain, each written through the effect at a new length (so the
// effect's old buffer is freed each time): every frame the stage reads
// holds one whole print of each channel, never a mix of two nor freed
// memory, and no block allocates or waits.
TEST(RestorationChain, APrintBoundWhilePlayingIsReadWholeByEveryBlock) {
  for (const BlockCase& c : {kBlockCases[0], kBlockCases[1], kBlockCases[3]}) {
    SCOPED_TRACE(testing::Message() << "play buffer " << c.playBuffer << " block " << c.block);
    PlayingCompound p(c.playBuffer);
    CVirtualDenoiser& d = *p.Compound().Denoiser();
    d.SelectNoisePrint(-1, "Mains_Humm_60Hz", 0);
    p.Start();
    CDSPEngine& engine = *p.Compound().Interface()->Engine();
    const int32_t half = engine.FFTLength() / 2;
    ASSERT_GT(half, 0);
    // Print 1 holds `level` in every bin, print 2 twice that.
    auto bind = [&](int32_t level, int32_t length) {
      std::vector<float> print(static_cast<size_t>(length), static_cast<float>(level));
      EXPECT_EQ(d.SetExtraData(print.data(), length * 4, 1), 0);
      for (float& v : print) v *= 2.0f;
      EXPECT_EQ(d.SetExtraData(print.data(), length * 4, 2), 0);
    };
    bind(1, half + 2);
    const std::vector<float> in = NoisyTone(4 * 16384, 0.3f, 0.02f);
    std::vector<float> out(in);
    ASSERT_EQ(p.RunInPlace(&out, c.block), 0);
    std::atomic<bool> done{false};
    std::atomic<int32_t> bound{1};
    std::thread settings([&] {
      for (int32_t level = 2; !done.load(); ++level) {
        bind(level, half + 2 + level);
        bound.store(level);
      }
    });
    // The blocks start once a second print is bound: on a loaded machine the
    // sixteen blocks of the largest size could otherwise all come before it.
    while (bound.load() < 2) std::this_thread::yield();
    uint64_t violations = 0;
    int failed = 0, torn = 0, unknown = 0;
    int32_t newest = 0;
    for (int round = 0; round < 4 && failed == 0; ++round) {
      out = in;
      const int64_t frames = static_cast<int64_t>(out.size() / 2);
      for (int64_t at = 0; at < frames; at += c.block) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(c.block, frames - at));
        rx::testing::RealtimeScope rt;
        if (p.Chain().ProcessAsynch(reinterpret_cast<uint8_t*>(out.data() + 2 * at), n * 8, -1, nullptr, nullptr,
                                    nullptr) < 0)
          ++failed;
        // What the stage's next frame reads, taken on the same thread.
        const BoundNoisePrints* prints = engine.AcquireNoisePrints();
        violations += rt.Violations();
        const int32_t highest = bound.load();
        if (prints == nullptr || prints->present[0] == 0 || prints->present[1] == 0) {
          ++unknown;
          continue;
        }
        // The first channel's print is bound before the second's, so the
        // second may still be the one before.
        const float level = prints->values[0][0], second = prints->values[1][0];
        if (level < 1.0f || level > static_cast<float>(highest) + 1.0f || level != std::floor(level) ||
            (second != 2.0f * level && second != 2.0f * (level - 1.0f)))
          ++unknown;
        for (int32_t i = 0; i < half; ++i)
          if (prints->values[0][i] != level || prints->values[1][i] != second) {
            ++torn;
            break;
          }
        newest = std::max(newest, static_cast<int32_t>(level));
      }
    }
    done = true;
    settings.join();
    EXPECT_EQ(violations, 0u);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(unknown, 0);
    EXPECT_GT(newest, 1);  // the blocks heard the new prints, not only the first
    // At rest, the last print bound is the one played.
    const int32_t last = bound.load();
    out = in;
    ASSERT_EQ(p.RunInPlace(&out, c.block), 0);
    const BoundNoisePrints* prints = engine.AcquireNoisePrints();
    ASSERT_NE(prints, nullptr);
    EXPECT_EQ(prints->values[0][half - 1], static_cast<float>(last));
    EXPECT_EQ(prints->values[1][half - 1], 2.0f * static_cast<float>(last));
  }
}

}  // namespace

namespace {

// The FFT filter's level changed on the settings thread while the mix
// plays the chain at every block size: no block allocates or waits, none
// fails or plays something that is not a number, and once the changes stop
// the tone comes out at the last level.
TEST(RestorationChain, AFilterLevelChangedWhilePlayingReachesTheAudioWithoutAWait) {
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(testing::Message() << "play buffer " << c.playBuffer << " block " << c.block);
    PlayingCompound p(c.playBuffer, false, false);
    p.Compound().Filter()->SetOn(true);
    p.Start();
    const std::vector<float> in = NoisyTone(c.block == 1 ? 8192 : 4 * 16384, 0.3f, 0.0f);
    std::vector<float> out(in);
    ASSERT_EQ(p.RunInPlace(&out, c.block), 0);
    std::atomic<bool> done{false};
    std::thread settings([&] {
      const float levels[] = {-40.0f, 6.0f, -3.0f, 20.0f, 0.0f};
      for (int i = 0; !done.load(); ++i) {
        p.Compound().Filter()->SetParameterValueById(7, levels[i % 5]);
        p.Compound().Filter()->SetParameterValueById(1, static_cast<float>((i * 7) % 41));
      }
    });
    uint64_t violations = 0;
    int failed = 0;
    bool finite = true;
    for (int round = 0; round < 3; ++round) {
      out = in;
      const int64_t frames = static_cast<int64_t>(out.size() / 2);
      for (int64_t at = 0; at < frames; at += c.block) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(c.block, frames - at));
        rx::testing::RealtimeScope rt;
        if (p.Chain().ProcessAsynch(reinterpret_cast<uint8_t*>(out.data() + 2 * at), n * 8, -1, nullptr, nullptr,
                                    nullptr) < 0)
          ++failed;
        violations += rt.Violations();
      }
      finite = finite && std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); });
    }
    done = true;
    settings.join();
    EXPECT_EQ(violations, 0u);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(finite);
    // At rest: -12 dB at full strength exponent 1 (mix 20).
    p.Compound().Filter()->SetParameterValueById(1, 20.0f);
    p.Compound().Filter()->SetParameterValueById(7, -12.0f);
    double level = 0.0;
    for (int round = 0; round < 2; ++round) {
      out = in;
      ASSERT_EQ(p.RunInPlace(&out, c.block), 0);
      level = ToneLevel(out, static_cast<int64_t>(out.size() / 4), 440.0);
    }
    EXPECT_NEAR(level / 0.3, std::pow(10.0, -12.0 / 20.0), 0.03);
  }
}

}  // namespace

namespace {

// A print taken with the automatic length (a quarter second) at every
// quality and work mode: the largest analysis frames span more than that,
// and the print is then taken over one whole frame, not refused; played,
// it takes the noise out.
TEST(RestorationChain, APrintIsTakenAtEveryQualityAndWorkMode) {
  const std::vector<float> noise = Signal(kRate, Hum(0.02f), 0.002f, 3);
  const std::vector<float> in = Signal(12 * 8192, Hum(0.02f), 0.002f);
  const double level = ToneLevel(in, 0, 60.0) + ToneLevel(in, 0, 180.0);
  for (const float quality : {11.0f, 2.0f, 3.0f, 12.0f}) {
    for (const float workMode : {0.0f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "quality " << quality << ", work mode " << workMode);
      PlayingCompound p(512);
      p.Compound().SetQuality(quality, false);
      p.Compound().Denoiser()->SetParameterValueById(31, workMode);
      ASSERT_GT(p.Compound().Denoiser()->GetParameterValueById(4), 0.5f);  // the automatic length
      p.TakePrint(noise);
      p.Start();
      std::vector<float> out = p.Run(in, 512);
      out.erase(out.begin(), out.begin() + 2 * (p.Latency() + 16384));
      EXPECT_LT(ToneLevel(out, 0, 60.0) + ToneLevel(out, 0, 180.0), 0.5 * level);
    }
  }
}

}  // namespace

namespace {

// The built-in prints hold their hum lines at their hertz at every project
// rate and in both frame sizes: chosen before play as the page does, they
// take the hum of their mains out of a playing chain and leave a tone
// between the lines standing.
TEST(RestorationChain, ABuiltInHumPrintTakesTheHumAtEveryRate) {
  struct Case {
    int32_t rate;
    const char* print;
    double mains;
    float workMode;
  };
  // The hum goes down by at least 8 dB in the 2048-point frames and 5 dB
  // in the 4096-point ones (the print at 44.1 kHz: 9.1 and 7.1 dB).
  const Case cases[] = {{8000, "Mains_Humm_50Hz", 50.0, 0.0f},  {22050, "Mains_Humm_50Hz", 50.0, 0.0f},
                        {44100, "Mains_Humm_50Hz", 50.0, 0.0f}, {48000, "Mains_Humm_50Hz", 50.0, 0.0f},
                        {96000, "Mains_Humm_50Hz", 50.0, 0.0f}, {44100, "Mains_Humm_50Hz", 50.0, 1.0f},
                        {8000, "Mains_Humm_60Hz", 60.0, 0.0f},  {48000, "Mains_Humm_60Hz", 60.0, 1.0f},
                        {96000, "Mains_Humm_60Hz", 60.0, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.print << " at " << c.rate << " Hz, work mode " << c.workMode);
    std::vector<std::pair<double, float>> tones = {{1000.0, 0.2f}};
    for (int k = 1; k <= 7; k += 2) tones.push_back({k * c.mains, 0.01f});
    const std::vector<float> in = Signal(c.rate * 3, tones, 0.0005f, 7, c.rate);
    PlayingCompound p(512);
    CVirtualDenoiser& d = *p.Compound().Denoiser();
    d.SetParameterValueById(31, c.workMode);
    d.SelectNoisePrint(-1, c.print, 0);
    ASSERT_EQ(d.NoisePrintName(), c.print);
    d.SetParameterValueById(0, 100.0f);
    p.Start(c.rate);
    std::vector<float> out = p.Run(in, 512);
    const int64_t settled = p.Latency() + c.rate / 2;
    out.erase(out.begin(), out.begin() + 2 * settled);
    double humIn = 0.0, humOut = 0.0;
    for (int k = 1; k <= 7; k += 2) {
      humIn += ToneLevel(in, settled, k * c.mains, c.rate);
      humOut += ToneLevel(out, 0, k * c.mains, c.rate);
    }
    EXPECT_GT(20.0 * std::log10(humIn / humOut), c.workMode > 0.5f ? 5.0 : 8.0);
    EXPECT_GT(ToneLevel(out, 0, 1000.0, c.rate), 0.7 * 0.2);
  }
}

}  // namespace
