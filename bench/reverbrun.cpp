// The room reverb's eight rooms and the echo's five modes on 60 s of
// 48 kHz stereo float in play-buffer blocks: min and median of three
// runs, x real time. bench/reverb_compare.sh sets them against sox's
// reverb and echos on the same length.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_common.h"
#include "effects/reverb/room_reverb_engine.h"
#include "effects/simple/mix_echo_buffers.h"
#include "engine/core/records.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/playback/dither.h"

namespace {

constexpr int kRate = 48000;
constexpr int64_t kFrames = 60LL * kRate;
constexpr int kBlock = 4096;

// The fixed seed and wrapping unsigned arithmetic give the same noise on every launch, so timings
// from separate builds cover identical input.
std::vector<float> Input() {
  std::vector<float> x(2 * kFrames);
  uint32_t s = 99;
  for (int64_t i = 0; i < kFrames; ++i) {
    s = s * 1664525u + 1013904223u;
    // The shift leaves 24 bits, 0 to 16777215; subtracting 2^23 and dividing by 2^24 puts n in
    // -0.5 to just under 0.5, so with the 0.2 tone samples stay within about 0.7.
    const float n = (static_cast<int32_t>(s >> 8) - (1 << 23)) / static_cast<float>(1 << 24);
    x[2 * i] = 0.2f * std::sin(0.03f * i) + n;
    x[2 * i + 1] = 0.2f * std::cos(0.021f * i) - n;
  }
  return x;
}

void Report(const char* what, int index, const bench::Times& t) {
  // The factor comes from the fastest run: 120 ms gives 60000 / 120 = 500 x. The 60 here must
  // follow the length in kFrames.
  std::printf("%-6s %d: min %7.1f ms  median %7.1f ms  %7.1f x real time\n", what, index, t.min, t.median,
              60.0 * 1000.0 / t.min);
}

}  // namespace

int main() {
  const std::vector<float> input = Input();
  std::vector<float> io;
  for (int preset = 1; preset <= 8; ++preset) {
    // A new engine per preset keeps one room's tail out of the next, though the runs of one preset
    // share it.
    rx::reverb::RoomReverbEngine e;
    rx::reverb::ReverbEffectParams p{20, 1500, 0.5f, 0.75f, preset, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0};
    e.SetIntegerRate(kRate);
    e.ApplyEffectParams(p, kRate);
    e.ChangeSampleRate();
    const bench::Times t = bench::MeasureMs(
        [&] {
          // Process takes bytes, 8 per stereo float frame: 32768 for a full block, 4096 for the
          // last one, which holds 512 frames.
          for (int64_t at = 0; at < kFrames; at += kBlock)
            e.Process(io.data() + 2 * at, static_cast<int32_t>(8 * std::min<int64_t>(kBlock, kFrames - at)), true, true);
        },
        3, [&] { io = input; });
    Report("room", preset, t);
  }
  rx::SetEngineSampleFormat(rx::kEngineFloat);
  for (int mode = 0; mode <= 4; ++mode) {
    rx::EchoSettings echo = rx::DefaultEchoSettings();
    echo.mode = mode;
    echo.wet = 16000;
    rx::ReverbState hall;
    rx::InitReverbState(&hall);
    rx::ProjektInfo project{};
    project.pi_Rate = kRate;
    if (!rx::SetupEchoBuffers(&project, &echo, &hall, 0.3f, 0)) return 1;
    const bench::Times t = bench::MeasureMs(
        [&] {
          // Unlike the room loop, the length passed here is in frames, with the channel count
          // separate.
          for (int64_t at = 0; at < kFrames; at += kBlock)
            rx::ProcessEchoFloat(&echo, io.data() + 2 * at, static_cast<int32_t>(std::min<int64_t>(kBlock, kFrames - at)),
                                 2, &hall, 0);
        },
        3, [&] { io = input; });
    Report("echo", mode, t);
    // Each mode sets up its own buffers, so they are released before the next pass, after timing
    // has ended.
    rx::FreeEchoBuffers(&echo, &hall);
  }
  return 0;
}
