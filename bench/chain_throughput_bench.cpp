// The project's own effect chains, pulled block by block as the mix pulls
// them: chains of 1, 4 and 16 pass-through members (the work is the chain's
// own: fills, locks, markers), and the declicker and decrackler, alone and as
// their compound chain. Blocks of 512 and 16384 stereo float frames.
//
// Reports x-real-time at 44.1 kHz (how many times faster than the audio
// plays; 1.0 = just in time). The share of the time spent in locks is
// measured with perf, e.g.
//   perf record -g build/bench/chain_throughput_bench --benchmark_filter='Chain/16/512'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/declick/declick_chain.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"

namespace {

constexpr double kRate = 44100.0;

// Feeds a steady tone with a click in it now and then, so that the
// declicker has something to find; computed once, so that the source costs
// no more than a copy.
struct ToneSource {
  static constexpr int64_t kPeriod = 7919 * 4;  // frames before it repeats
  std::vector<float> tone;
  int64_t frame = 0;
  ToneSource() : tone(static_cast<size_t>(kPeriod) * 2) {
    for (int64_t f = 0; f < kPeriod; ++f) {
      const float v = 0.25f * std::sin(static_cast<float>(f % 4410) * 0.0142475f) + (f % 7919 == 0 ? 0.9f : 0.0f);
      tone[static_cast<size_t>(2 * f)] = v;
      tone[static_cast<size_t>(2 * f + 1)] = -v;
    }
  }
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<ToneSource**>(c->source->data);
    auto* out = reinterpret_cast<float*>(c->destination);
    int64_t frames = c->destinationLength / 8;
    while (frames > 0) {
      const int64_t at = self->frame % kPeriod;
      const int64_t n = std::min(frames, kPeriod - at);
      std::memcpy(out, &self->tone[static_cast<size_t>(2 * at)], static_cast<size_t>(n) * 8);
      out += 2 * n;
      frames -= n;
      self->frame += n;
    }
    return 1;
  }
};

// Runs `effect` (holding one reference, released here) over blocks of `frames`.
void Pull(benchmark::State& state, CAudioEffect* effect, int frames) {
  if (effect == nullptr) {
    state.SkipWithError("the effect could not be made");
    return;
  }
  const int32_t bytes = frames * 8;
  ToneSource source;
  ToneSource* self = &source;
  TAFXSourceDesc desc;
  desc.kind = 0;
  desc.data = &self;
  desc.dataLength = sizeof self;
  effect->SetFillSource(&desc, 0, &ToneSource::Fill);
  effect->SetProperty(4, 7);
  effect->SetProperty(5, 7);
  TAFXStreamInfo stream;
  stream.flags = 0x10;
  stream.contextKind = 0;
  stream.blockLength = bytes;
  effect->GlobalPlayStart(&stream);
  if (effect->LocalPlayStart(0) < 0) {
    state.SkipWithError("the effect did not start");
    effect->GlobalPlayStop();
    effect->Release();
    return;
  }
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    effect->Process(reinterpret_cast<uint8_t*>(out.data()), bytes, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double audio = static_cast<double>(state.iterations()) * frames / kRate;
  state.counters["x_realtime"] = seconds > 0.0 ? audio / seconds : 0.0;
  state.counters["us_per_block"] = state.iterations() > 0 ? 1e6 * seconds / static_cast<double>(state.iterations()) : 0.0;
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  effect->Release();
}

// A chain of range(0) pass-through members (the framework's null effect).
void Chain(benchmark::State& state) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  for (int i = 0; i < state.range(0); ++i) {
    CAudioEffect* member = CreateAudioEffect(3);
    member->SetOn(true);  // an inactive member would be passed over
    chain->AppendEffect(member);
  }
  Pull(state, chain, static_cast<int>(state.range(1)));
}

// Switched on at a middle setting: for the compound chain its declicker.
void Effect(benchmark::State& state) {
  const auto id = static_cast<AudioEffectId>(state.range(0));
  CAudioEffect* effect = CreateAudioEffect(id);
  if (effect != nullptr) {
    CAudioEffect* worker = id == 210 ? static_cast<CDeclickDecrackChain*>(effect)->Declicker() : effect;
    worker->SetOn(true);
    worker->SetParameterValueById(0, 0.7f);
  }
  Pull(state, effect, static_cast<int>(state.range(1)));
}

BENCHMARK(Chain)->ArgNames({"members", "frames"})->ArgsProduct({{1, 4, 16}, {512, 16384}})
    ->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
// 212 declicker, 222 decrackler, 210 their compound chain.
BENCHMARK(Effect)->ArgNames({"id", "frames"})->ArgsProduct({{212, 222, 210}, {512, 16384}})
    ->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
