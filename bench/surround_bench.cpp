// The surround panner's share of a mixed block: 16 surround tracks of 1024
// frames at 48 kHz over the default 5.1 layout, each panned and encoded as
// matrix surround (float and 16 bits, each with one gain set and a ramp),
// against a plain reference doing the same work frame by frame (the same
// folded gains, the four rear bands run through the same section
// recurrence).
// Prints min and median of each, the time ratio (at most 1.2 wanted), the
// outputs' largest difference (float at most 1e-6; 16-bit in steps), x real
// time, and the gain computation in microseconds per panner mode. Writes no
// files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/bench_common.h"
#include "engine/mixing/surround_setup.h"
#include "io/surround/surround_encoder.h"
#include "io/surround/surround_gains.h"
#include "platform/dsp/eq_design.h"

namespace {

// Builds a fixed set of noise tracks once, snapshots their filter state, then drives pairs of
// closures over the same buffers, one calling the library and one calling a plain reference here.
// Each closure recopies its input, computes its gains and leaves its result in the track's work
// buffer, where the comparison picks it up. The filter state inside the tracks is shared and
// changes with every pass, so it has to be restored before either side of a pair starts. The last
// part times the gain computation without any audio.
constexpr int kTracks = 16;
constexpr int kFrames = 1024;
constexpr int kRate = 48000;
constexpr int kRuns = 300;

// One track's settings, filter state and interleaved stereo buffers. The in buffers stay untouched
// after setup; work starts as a copy of them and ends as the output, and sig receives the derived
// surround signal. extra carries the section state, which changes as frames are filtered.
struct Track {
  rx::SurroundSetup setup;
  rx::SurroundExtra extra;
  std::vector<float> in, work, sig;
  std::vector<int16_t> in16, work16, sig16;
};

struct Timing {
  double min, median;
};

// Returns seconds per pass. The second clock reading is taken before push_back runs, so growing
// the vector is not counted; the call through std::function is, equally for both sides.
Timing Time(const std::function<void()>& run) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; ++i) {
    const auto a = bench::Clock::now();
    run();
    t.push_back(bench::Seconds(a, bench::Clock::now()));
  }
  return {bench::Min(t), bench::Median(t)};
}

// The reference: every frame at once through the sections and the matrix.
void PlainFrames(float* f, rx::SurroundExtra* e, const rx::SurroundGains& g, const rx::SurroundGains* end) {
  const rx::EncoderCoefficients a = rx::SurroundEncoderCoefficients(g.g);
  const rx::EncoderCoefficients b = end != nullptr ? rx::SurroundEncoderCoefficients(end->g) : a;
  for (int i = 0; i < kFrames; ++i) {
    // The ramp divides by kFrames, not kFrames - 1: the last frame sits at 1023/1024 of the way,
    // and the end gains would fall on the first frame of a next block.
    const double t = end != nullptr ? static_cast<double>(i) / kFrames : 0.0;
    const double ll = a.ll + (b.ll - a.ll) * t, rl = a.rl + (b.rl - a.rl) * t, lr = a.lr + (b.lr - a.lr) * t,
                 rr = a.rr + (b.rr - a.rr) * t, s = a.s + (b.s - a.s) * t;
    // The sum must be taken before the matrix overwrites this frame. The four sections run in
    // series, each one fed the previous one's output.
    float sl = f[2 * i] + f[2 * i + 1];
    for (int k = 0; k < 4; ++k) sl = rx::dsp::RunEqSection(e->sections[k], e->bands[k].type, 0, sl);
    const float sr = sl;
    // Both inputs are kept because the left output replaces f[2 * i] before the right output,
    // which also needs the left input, is computed.
    const double l = f[2 * i], r = f[2 * i + 1];
    // Constant gains are narrowed to float and summed in float; a ramp sums in double and rounds
    // once at the end. The surround signal is added on the left and subtracted on the right.
    if (end == nullptr) {
      const float fl = static_cast<float>(ll), frl = static_cast<float>(rl), flr = static_cast<float>(lr),
                  frr = static_cast<float>(rr), fs = static_cast<float>(s);
      f[2 * i] = fl * f[2 * i] + frl * f[2 * i + 1] + fs * sl;
      f[2 * i + 1] = flr * static_cast<float>(l) + frr * static_cast<float>(r) - fs * sr;
    } else {
      f[2 * i] = static_cast<float>(ll * l + rl * r + s * sl);
      f[2 * i + 1] = static_cast<float>(lr * l + rr * r - s * sr);
    }
  }
}

// The 16-bit reference: the saturated sum through the same four sections
// as floats, rounded back to a sample, and the matrix at 2^15 per unit (a
// ramp: the scaled gains' coefficients at 2^29, stepped every frame).
void PlainFrames16(int16_t* f, rx::SurroundExtra* e, const rx::SurroundGains& g, const rx::SurroundGains* end) {
  const auto coefficients = [](const rx::SurroundGains& gains, double scale) {
    float scaled[10];
    for (int k = 0; k < 10; ++k) scaled[k] = static_cast<float>(gains.g[k] * scale);
    return rx::SurroundEncoderCoefficients(scaled);
  };
  // A ramp scales the gains by 2^14 and q adds another 2^15, giving the 29 bits that shift removes
  // later; constant gains have only q's 15. Scale and shift have to change together.
  const double scale = end != nullptr ? 16384.0 : 1.0;
  const rx::EncoderCoefficients a = coefficients(g, scale), b = end != nullptr ? coefficients(*end, scale) : a;
  const auto q = [](double v) { return std::llround(v * 32768.0); };
  const int64_t from[5] = {q(a.ll), q(a.rl), q(a.lr), q(a.rr), q(a.s)};
  const int64_t to[5] = {q(b.ll), q(b.rl), q(b.lr), q(b.rr), q(b.s)};
  const int shift = end != nullptr ? 29 : 15;
  for (int i = 0; i < kFrames; ++i) {
    int64_t c[5];
    // The step is an integer, truncated before it is multiplied: a difference of 3000 gives a step
    // of 2, so frame 1023 has moved by 2046, not 2997.
    for (int k = 0; k < 5; ++k) c[k] = from[k] + (to[k] - from[k]) / kFrames * i;
    const int64_t l = f[2 * i], r = f[2 * i + 1];
    float x = static_cast<float>(std::clamp<int64_t>(l + r, -32767, 32767));
    for (int k = 0; k < 4; ++k) x = rx::dsp::RunEqSection(e->sections[k], e->bands[k].type, 0, x);
    // The clamp keeps the cast within the sample range, since the filters can push the sum beyond
    // it.
    const int64_t m = static_cast<int64_t>(std::clamp(std::nearbyint(x), -32768.0f, 32767.0f));
    // Adding half a unit before the shift rounds to nearest. With shift 15, a coefficient of 16384
    // (0.5) and a sample of 1001 give 16400384 + 16384, shifted to 501. The 64-bit type leaves
    // room for 2^29 coefficients times samples, and the limit is symmetric, so -32768 is never
    // written.
    const auto sat = [shift](int64_t v) {
      return static_cast<int16_t>(std::clamp<int64_t>((v + (int64_t{1} << (shift - 1))) >> shift, -32767, 32767));
    };
    f[2 * i] = sat(c[0] * l + c[1] * r + c[4] * m);
    f[2 * i + 1] = sat(c[2] * l + c[3] * r - c[4] * m);
  }
}

}  // namespace

int main() {
  rx::SpeakerLayout layout;
  rx::InitSpeakerLayout(&layout, nullptr);
  std::vector<Track> tracks(kTracks);
  uint32_t seed = 12345;
  // A fixed seed and wrapping unsigned arithmetic repeat the same input on each start. The top 24
  // bits, centred and divided by 2^24, give values from -0.5 to just under 0.5, so the 16-bit
  // copies stay within 10000 either way.
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / (1 << 24);
  };
  for (int t = 0; t < kTracks; ++t) {
    Track& k = tracks[t];
    rx::InitSurroundSetup(&k.setup);
    // Each track gets its own position, from (100, 50) for the first to (850, 575) for the last,
    // so the gains are not computed for one place only.
    k.setup.sourceX[0] = 100 + 50 * t;
    k.setup.sourceY[0] = 50 + 35 * t;
    rx::FillSurroundExtra(&k.extra, k.setup);
    rx::dsp::DesignEQBands(k.extra.bands, k.extra.sections, 4, kRate);
    k.in.resize(2 * kFrames);
    for (float& v : k.in) v = noise();
    k.in16.resize(2 * kFrames);
    for (size_t i = 0; i < k.in.size(); ++i) k.in16[i] = static_cast<int16_t>(k.in[i] * 20000.0f);
    k.work = k.in;
    k.sig.resize(2 * kFrames);
    k.work16 = k.in16;
    k.sig16.resize(2 * kFrames);
  }
  // Static cases pass a null place; ramps call this twice, with an explicit start and end
  // position.
  const auto gainsOf = [&](const Track& k, const float* place) {
    rx::SurroundGains g{};
    rx::ComputeSurroundGains(layout, k.setup, rx::kGainsFold, &g, nullptr, place);
    return g;
  };
  // Each run starts from the same filter state, so both sides see alike.
  std::vector<rx::SurroundExtra> fresh;
  // Taken after the bands are designed and before any pass has run, so the copies hold the
  // sections with their starting state.
  for (const Track& k : tracks) fresh.push_back(k.extra);
  // Called before a series of timed passes, not between them: within a series the filter state
  // carries over from pass to pass, in the same sequence for both sides.
  const auto reset = [&] {
    for (int t = 0; t < kTracks; ++t) tracks[t].extra = fresh[t];
  };

  // The copy and the gain computation are inside the timed pass here and in the reference alike,
  // so the ratio covers them too. Without the copy, a pass would process the previous pass's
  // output. The surround signal has to be made before the gains are applied, because that step
  // overwrites work.
  const auto oursStatic = [&] {
    for (Track& k : tracks) {
      std::copy(k.in.begin(), k.in.end(), k.work.begin());
      const rx::SurroundGains g = gainsOf(k, nullptr);
      rx::MakeSurroundChannel(&k.extra, k.work.data(), k.sig.data(), kFrames);
      rx::ApplySurroundGains(k.work.data(), k.sig.data(), kFrames, g, rx::SurroundPass::kNormal);
    }
  };
  const auto plainStatic = [&] {
    for (Track& k : tracks) {
      std::copy(k.in.begin(), k.in.end(), k.work.begin());
      PlainFrames(k.work.data(), &k.extra, gainsOf(k, nullptr), nullptr);
    }
  };
  const auto oursRamp = [&] {
    for (Track& k : tracks) {
      std::copy(k.in.begin(), k.in.end(), k.work.begin());
      const float from[2] = {static_cast<float>(k.setup.sourceX[0]), static_cast<float>(k.setup.sourceY[0])};
      const float to[2] = {from[0] + 40.0f, from[1] + 20.0f};
      const rx::SurroundGains a = gainsOf(k, from), b = gainsOf(k, to);
      double da[10], db[10];
      // The ramp call is given gains scaled by 2^14, for float samples as well as 16-bit ones; the
      // constant-gain calls take them unscaled.
      for (int i = 0; i < 10; ++i) da[i] = a.g[i] * 16384.0, db[i] = b.g[i] * 16384.0;
      rx::MakeSurroundChannel(&k.extra, k.work.data(), k.sig.data(), kFrames);
      rx::ApplySurroundGainRamp(k.work.data(), k.sig.data(), kFrames, da, db, rx::SurroundPass::kNormal);
    }
  };
  const auto plainRamp = [&] {
    for (Track& k : tracks) {
      std::copy(k.in.begin(), k.in.end(), k.work.begin());
      const float from[2] = {static_cast<float>(k.setup.sourceX[0]), static_cast<float>(k.setup.sourceY[0])};
      const float to[2] = {from[0] + 40.0f, from[1] + 20.0f};
      const rx::SurroundGains a = gainsOf(k, from), b = gainsOf(k, to);
      PlainFrames(k.work.data(), &k.extra, a, &b);
    }
  };
  const auto ours16 = [&] {
    for (Track& k : tracks) {
      std::copy(k.in16.begin(), k.in16.end(), k.work16.begin());
      const rx::SurroundGains g = gainsOf(k, nullptr);
      rx::MakeSurroundChannel16(&k.extra, k.work16.data(), k.sig16.data(), kFrames);
      rx::ApplySurroundGains16(k.work16.data(), k.sig16.data(), kFrames, g, rx::SurroundPass::kNormal);
    }
  };
  const auto plain16 = [&] {
    for (Track& k : tracks) {
      std::copy(k.in16.begin(), k.in16.end(), k.work16.begin());
      PlainFrames16(k.work16.data(), &k.extra, gainsOf(k, nullptr), nullptr);
    }
  };
  const auto ours16Ramp = [&] {
    for (Track& k : tracks) {
      std::copy(k.in16.begin(), k.in16.end(), k.work16.begin());
      const float from[2] = {static_cast<float>(k.setup.sourceX[0]), static_cast<float>(k.setup.sourceY[0])};
      const float to[2] = {from[0] + 40.0f, from[1] + 20.0f};
      const rx::SurroundGains a = gainsOf(k, from), b = gainsOf(k, to);
      double da[10], db[10];
      for (int i = 0; i < 10; ++i) da[i] = a.g[i] * 16384.0, db[i] = b.g[i] * 16384.0;
      rx::MakeSurroundChannel16(&k.extra, k.work16.data(), k.sig16.data(), kFrames);
      rx::ApplySurroundGainRamp16(k.work16.data(), k.sig16.data(), kFrames, da, db, rx::SurroundPass::kNormal);
    }
  };
  const auto plain16Ramp = [&] {
    for (Track& k : tracks) {
      std::copy(k.in16.begin(), k.in16.end(), k.work16.begin());
      const float from[2] = {static_cast<float>(k.setup.sourceX[0]), static_cast<float>(k.setup.sourceY[0])};
      const float to[2] = {from[0] + 40.0f, from[1] + 20.0f};
      const rx::SurroundGains a = gainsOf(k, from), b = gainsOf(k, to);
      // The gains go in unscaled because PlainFrames16 applies the 2^14 itself when it has an end.
      PlainFrames16(k.work16.data(), &k.extra, a, &b);
    }
  };

  // Both sides' outputs (float, or 16-bit in steps), from the same filter
  // state.
  const auto difference = [&](const std::function<void()>& a, const std::function<void()>& b, bool wide) {
    const auto output = [&](const Track& k) {
      return wide ? std::vector<double>(k.work16.begin(), k.work16.end())
                  : std::vector<double>(k.work.begin(), k.work.end());
    };
    reset();
    a();
    std::vector<std::vector<double>> first;
    for (const Track& k : tracks) first.push_back(output(k));
    reset();
    b();
    double most = 0.0;
    for (int t = 0; t < kTracks; ++t) {
      const std::vector<double> second = output(tracks[t]);
      for (size_t i = 0; i < first[t].size(); ++i) most = std::max(most, std::fabs(first[t][i] - second[i]));
    }
    return most;
  };
  // All tracks sound at once, so a pass over the 16 of them covers one block's duration, 1024 /
  // 48000 = 21.3 ms. A median of 100 us would print as x213.
  const double audio = static_cast<double>(kFrames) / kRate;
  const struct {
    const char* what;
    std::function<void()> ours, plain;
    bool wide;
  } cases[] = {
      {"float, one gain set", oursStatic, plainStatic, false},
      {"float, ramped", oursRamp, plainRamp, false},
      {"16-bit, one gain set", ours16, plain16, true},
      {"16-bit, ramped", ours16Ramp, plain16Ramp, true},
  };
  std::printf("surround_bench: %d tracks x %d frames at %d Hz, 5.1, %d runs\n", kTracks, kFrames, kRate, kRuns);
  for (const auto& c : cases) {
    reset();
    const Timing o = Time(c.ours);
    reset();
    const Timing p = Time(c.plain);
    // The ratio is taken between the medians, not the minimums.
    std::printf("%-40s ours min %8.1f us median %8.1f us (x%.0f real time) | plain min %8.1f us median %8.1f us"
                " | ratio %.2f",
                c.what, o.min * 1e6, o.median * 1e6, audio / o.median, p.min * 1e6, p.median * 1e6,
                o.median / p.median);
    // The comparison runs after both timings and resets the state itself, so it does not disturb
    // them.
    if (c.wide) {
      std::printf(" | largest difference %.0f steps", difference(c.ours, c.plain, true));
    } else {
      std::printf(" | largest difference %.2e", difference(c.ours, c.plain, false));
    }
    std::printf("\n");
  }
  // The gain computation alone, per mode.
  const char* modes[] = {"sound field", "panning law", "angle", "matrix"};
  // m indexes the printed names and is also the panner mode, so the order of the names must follow
  // the mode numbers.
  for (int m = 0; m < 4; ++m) {
    rx::SurroundSetup s;
    rx::InitSurroundSetup(&s);
    s.pannerMode = m;
    s.centerLevel = 0.5f;
    std::vector<double> t;
    for (int r = 0; r < kRuns; ++r) {
      const auto a = bench::Clock::now();
      // A hundred calls share one clock interval, which keeps the clock's own cost small against
      // them; the position moves from (100, 30) to (892, 624) so that they differ. Each stored
      // time is their average, so the minimum is that of a batch, not of a single call.
      for (int i = 0; i < 100; ++i) {
        const float place[2] = {static_cast<float>(100 + 8 * i), static_cast<float>(30 + 6 * i)};
        rx::SurroundGains g{};
        rx::ComputeSurroundGains(layout, s, rx::kGainsFold, &g, nullptr, place);
      }
      t.push_back(bench::Seconds(a, bench::Clock::now()) / 100);
    }
    std::printf("ComputeSurroundGains, %-12s min %6.2f us median %6.2f us\n", modes[m], bench::Min(t) * 1e6,
                bench::Median(t) * 1e6);
  }
  return 0;
}
