#include "effects/tempo/dspc4_stretch.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "effects/resample/resample_settings.h"
#include "effectui/compute/grain_helpers.h"
#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int64_t Wrap(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

Dspc4Plan PlanDspc4Stretch(int64_t length, double ratio, int32_t sampleRate, int32_t quality) {
  Dspc4Plan p;
  p.outLength = static_cast<int64_t>(static_cast<double>(length) * ratio + 0.5);
  p.stretch = length > 0 ? static_cast<double>(p.outLength) / static_cast<double>(length) : 1.0;
  static const int32_t kBlocks[5] = {256, 512, 1024, 2048, 4096};
  static const int32_t kSpreads[5] = {14, 7, 6, 7, 4};
  const int q = std::clamp(quality, 1, 5) - 1;
  p.blockLength = kBlocks[q];
  p.spread = kSpreads[q];
  const bool low = sampleRate < 30000;
  if (low) p.blockLength /= 2;
  const int32_t c = p.blockLength;
  if (!low)
    p.windowLength = c == 4096 ? 4095 : c == 256 ? 1023 : 2 * c - 1;
  else
    p.windowLength = c == 2048 ? 2047 : c == 256 ? 1023 : c == 128 ? 511 : 2 * c - 1;
  p.half = (p.windowLength - 1) / 2;
  const double d = p.stretch;
  p.inputHop = d > 1.0 ? static_cast<int32_t>((p.windowLength + 1) / (p.spread * d))
                       : static_cast<int32_t>((p.windowLength + 1) / p.spread);
  p.inputHop = std::max(p.inputHop, 1);
  p.outputHop = static_cast<int32_t>(d * p.inputHop);
  p.foldLength = c + (c % 2 == 0 ? 1 : 0);
  const double j = static_cast<double>(c) / p.foldLength;
  p.usedOutputHop = static_cast<int32_t>(p.outputHop / j);
  return p;
}

bool RunDspc4Stretch(const Dspc4Plan& plan, int64_t length, const std::function<float(int64_t)>& read,
                     const std::function<void(int64_t, float)>& write) {
  const int32_t u = plan.windowLength, s = plan.half, c = plan.blockLength, g = plan.foldLength;
  const int32_t e = plan.inputHop, f = plan.outputHop, k = plan.usedOutputHop;
  if (u <= 0 || c <= 0 || length <= 0) return true;
  const double j = static_cast<double>(c) / g;
  const int64_t ring = 4LL * u;
  std::vector<float> input, output, accumulator, block, analysis, synthesis;
  try {
    input.assign(static_cast<size_t>(ring), 0.0f);
    output.assign(static_cast<size_t>(ring), 0.0f);
    accumulator.assign(static_cast<size_t>(c + 2), 0.0f);
    block.assign(static_cast<size_t>(g + 2), 0.0f);
    analysis.assign(static_cast<size_t>(u), 0.0f);
    synthesis.assign(static_cast<size_t>(u), 0.0f);
  } catch (...) {
    return false;
  }
  // Windowed-sinc analysis (cut-off of one block) and synthesis (of one
  // output hop) windows under a Hamming taper.
  MakeHammingTaper(analysis.data(), s, s);
  MakeHammingTaper(synthesis.data(), s, s);
  for (int32_t i = 1; i <= s; ++i) {
    const double a = c * std::sin(kPi * i / c) / (kPi * i);
    const double b = k > 0 ? k * std::sin(kPi * i / k) / (kPi * i) : 0.0;
    analysis[static_cast<size_t>(s + i)] *= static_cast<float>(a);
    analysis[static_cast<size_t>(s - i)] *= static_cast<float>(a);
    synthesis[static_cast<size_t>(s + i)] *= static_cast<float>(b);
    synthesis[static_cast<size_t>(s - i)] *= static_cast<float>(b);
  }
  double sum = 0.0;
  for (float v : analysis) sum += v;
  if (sum != 0.0)
    for (float& v : analysis) v = static_cast<float>(v * 2.0 / sum);
  for (float& v : synthesis) v = static_cast<float>(v * sum * 0.5);

  int64_t x = -static_cast<int64_t>(e) * (s / e);
  int64_t p = static_cast<int64_t>(static_cast<int64_t>(f / e) / j * static_cast<double>(x));
  int64_t readPos = 0, writePos = 0, inputEnd = length;
  int64_t pending = 0;
  bool first = true;
  while (rx::ProcessRunFlag.load() != 0) {
    const int64_t want = first ? (s % e) + 1 : e;
    for (int64_t i = 0; i < want; ++i, ++readPos)
      input[static_cast<size_t>(Wrap(readPos, ring))] = readPos < length ? read(readPos) : 0.0f;
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    for (int32_t i = 0; i <= 2 * s; ++i) {
      const int64_t at = x - s + i;
      accumulator[static_cast<size_t>(Wrap(at, c))] += analysis[static_cast<size_t>(i)] * input[static_cast<size_t>(Wrap(at, ring))];
    }
    for (int32_t i = 0; i < c; ++i) block[static_cast<size_t>(i)] = accumulator[static_cast<size_t>(i)];
    block[static_cast<size_t>(c)] = 0.0f;
    for (int32_t i = 0; i <= 2 * s; ++i) {
      const int64_t at = p - s + i;
      output[static_cast<size_t>(Wrap(at, ring))] += synthesis[static_cast<size_t>(i)] * block[static_cast<size_t>(Wrap(at, g))];
    }
    for (int64_t i = 0; i < pending && writePos < plan.outLength; ++i, ++writePos) {
      float& v = output[static_cast<size_t>(Wrap(writePos, ring))];
      write(writePos, v);
      v = 0.0f;
    }
    first = false;
    x += e;
    p += k;
    pending = static_cast<int64_t>(std::min<double>(f, std::max<int64_t>(0, p - s)) / j);
    if (p <= s)
      for (int64_t i = std::max<int64_t>(0, p + s); i < ring; ++i) output[static_cast<size_t>(i)] = 0.0f;
    if (x >= inputEnd + 2LL * s || writePos >= plan.outLength) break;
  }
  return true;
}

int DSPC4TimeStretch(rx::SampleInfo* source, rx::SampleInfo* destination, int progressA, int progressB,
                     int64_t length, int64_t sourceStart, int64_t destStart, double ratio, int32_t sampleRate,
                     int32_t direction, int32_t quality, int32_t step, int32_t channelOffset) {
  (void)direction;  // every caller stretches forwards
  step = std::max(step, 1);
  rx::VPointer* in = source ? rx::CreateVPointerAuto(source, channelOffset + step * sourceStart, 0, __FILE__, __LINE__, 1)
                            : nullptr;
  rx::VPointer* out = destination ? rx::CreateVPointerAuto(destination, channelOffset + step * destStart,
                                                           rx::kCursorWrite, __FILE__, __LINE__, 1)
                                  : nullptr;
  if (!in || !out) {
    if (in) rx::FreeVPointer(in, __FILE__, __LINE__);
    if (out) rx::FreeVPointer(out, __FILE__, __LINE__);
    return 0;
  }
  StartResampleProgress(in, sourceStart, length, progressA, progressB);
  const Dspc4Plan plan = PlanDspc4Stretch(length, ratio, sampleRate, quality);
  // Positions outside either track read as silence and are not written.
  const int64_t sourceValues = source->si_Size, destinationValues = destination->si_Size;
  const bool ran = RunDspc4Stretch(
      plan, length,
      [&](int64_t i) {
        const int64_t at = channelOffset + step * (sourceStart + i);
        if (at < 0 || at >= sourceValues) return 0.0f;
        rx::MovePointer(in, at);
        return rx::ReadVPointerSample(in);
      },
      [&](int64_t jOut, float v) {
        const int64_t at = channelOffset + step * (destStart + jOut);
        if (at < 0 || at >= destinationValues) return;
        rx::MovePointer(out, at);
        rx::WriteVPointerSampleDithered(out, v);
      });
  rx::EndProgress();
  rx::FreeVPointer(in, __FILE__, __LINE__);
  rx::FreeVPointer(out, __FILE__, __LINE__);
  // Without its buffers the stretch wrote nothing: no success.
  return ran ? 1 : 0;
}
