// Effect chains of 1, 4 and 16 gain effects over blocks of 16384 stereo
// float frames, pulled through the chain as the mix pulls them: blocks per
// second and the share of the real-time budget at 44.1 kHz that one block
// takes (1.0 = all of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "effects/chains/effect_chain.h"
#include "effects/framework/fill_context.h"

namespace {

constexpr int kFrames = 16384;
constexpr int32_t kBytes = kFrames * 8;  // stereo float
constexpr double kBudgetSeconds = static_cast<double>(kFrames) / 44100.0;

class BenchGain : public CAudioEffect {
 public:
  explicit BenchGain(float gain) : CAudioEffect(0, 0x3, nullptr), gain_(gain) {}
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    auto* f = reinterpret_cast<float*>(buffer);
    for (int32_t i = 0; i < bytes / 4; ++i) f[i] *= gain_;
    return 0;
  }

 private:
  float gain_;
};

struct ConstantSource {
  std::vector<float> block = std::vector<float>(kFrames * 2, 0.25f);
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<ConstantSource**>(c->source->data);
    std::memcpy(c->destination, self->block.data(), static_cast<size_t>(c->destinationLength));
    return 1;
  }
};

void ChainOfGains(benchmark::State& state) {
  ConstantSource source;
  ConstantSource* self = &source;
  TAFXSourceDesc desc;
  desc.kind = 0;
  desc.data = &self;
  desc.dataLength = sizeof self;

  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  for (int i = 0; i < state.range(0); ++i) chain->AppendEffect(new BenchGain(i % 2 ? 2.0f : 0.5f));
  chain->SetFillSource(&desc, 0, &ConstantSource::Fill);
  chain->SetProperty(4, 7);
  chain->SetProperty(5, 7);
  TAFXStreamInfo stream;
  stream.flags = 0x10;
  stream.contextKind = 0;
  stream.blockLength = kBytes;
  chain->GlobalPlayStart(&stream);
  if (chain->LocalPlayStart(0) < 0) {
    state.SkipWithError("the chain did not start");
    chain->Release();
    return;
  }
  std::vector<float> out(kFrames * 2);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    chain->Process(reinterpret_cast<uint8_t*>(out.data()), kBytes, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double blocks = static_cast<double>(state.iterations());
  state.counters["blocks_per_s"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
  // Percent of the 44.1 kHz real-time budget one block uses (wall time).
  state.counters["realtime_pct"] = blocks > 0 ? 100.0 * seconds / (blocks * kBudgetSeconds) : 0.0;
  chain->GlobalPlayStop();
  chain->Release();
}

BENCHMARK(ChainOfGains)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
