// The first block of a tempo/pitch effect in a chain that starts before
// play: the engine made at the chain's start (what plays now) against the
// first block making it itself (as before). Prints, per algorithm, the
// start's median and the first block's cold run, min and median, in ms.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/pools.h"

namespace {

// A 440 Hz tone in float stereo, as long as the chain asks.
int ToneFill(TAFXFillContext* c) {
  auto* next = *static_cast<int64_t**>(c->source->data);
  auto* out = reinterpret_cast<float*>(c->destination);
  for (int i = 0; i < c->destinationLength / 8; ++i, ++*next)
    out[2 * i] = out[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * *next / 44100.0));
  return 1;
}

struct Timing {
  double start = 0, first = 0;
};

Timing Run(float algorithm, bool prepared) {
  int64_t next = 0;
  int64_t* cursor = &next;
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  auto* effect = new CTempoPitchEff();
  chain->AppendEffect(effect);
  chain->SetOn(true);
  effect->SetParameterValueById(kTempoPitchModeParameter, algorithm);
  if (prepared) {
    effect->SetParameterValueById(kTempoFactorParameter, 0.8f);
    effect->SetParameterValueById(kPitchFactorParameter, 2.0f);
  }
  chain->SetProperty(4, 7);
  chain->SetProperty(5, 7);
  TAFXStreamInfo info;
  info.flags = 0x10;
  info.contextKind = 3;
  TAFXSourceDesc desc;
  desc.data = &cursor;
  desc.dataLength = sizeof cursor;
  const auto t0 = bench::Clock::now();
  chain->GlobalPlayStart(&info);
  chain->SetFillSource(&desc, 0, &ToneFill);
  chain->LocalPlayStart(0);
  const auto t1 = bench::Clock::now();
  if (!prepared) {
    // Audible only now: the first block starts the effect and makes the
    // engine on its own thread, as every first block did before.
    effect->SetParameterValueById(kTempoFactorParameter, 0.8f);
    effect->SetParameterValueById(kPitchFactorParameter, 2.0f);
  }
  std::vector<float> block(2 * 1024);
  const auto t2 = bench::Clock::now();
  chain->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 8, nullptr, nullptr);
  const auto t3 = bench::Clock::now();
  chain->LocalPlayStop();
  chain->GlobalPlayStop();
  chain->Release();
  return {1000.0 * bench::Seconds(t0, t1), 1000.0 * bench::Seconds(t2, t3)};
}

}  // namespace

// "prepared" or "block" runs one way only, so its first run is cold.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  auto pools = std::make_unique<rx::RecordPools>();
  rx::InitRecordPools(pools.get());
  rx::SetActivePools(pools.get());
  const struct {
    float algorithm;
    const char* name;
  } algorithms[] = {{2, "code 4"}, {4, "code 16"}, {7, "code 128"}, {8, "code 2048"}};
  // The first run of a kind plans its transforms cold; later runs find the
  // plans the transform library keeps.
  std::printf("%-10s %-12s %12s %26s\n", "", "", "start median", "1st block: cold, min, median");
  for (const auto& a : algorithms) {
    for (const bool prepared : {false, true}) {
      if ((only == "prepared" && !prepared) || (only == "block" && prepared)) continue;
      std::vector<double> start, first;
      for (int run = 0; run < 7; ++run) {
        const Timing t = Run(a.algorithm, prepared);
        start.push_back(t.start);
        first.push_back(t.first);
      }
      std::printf("%-10s %-12s %9.2f ms %8.2f %8.2f %8.2f ms\n", a.name, prepared ? "prepared" : "block makes",
                  bench::Median(start), first[0], bench::Min(first), bench::Median(first));
    }
  }
  rx::SetActivePools(nullptr);
  rx::ReleaseRecordPools(pools.get());
  return 0;
}
