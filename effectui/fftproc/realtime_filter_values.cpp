#include "effectui/fftproc/realtime_filter_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/tempo/tempo_setup.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace fft_processor {

void ScaleSpectrumBuffer(const float* pairs, int n, float factor, float* out) {
  int i = 0;
#if defined(__SSE2__)
  // The same products, sum, correctly rounded root and product as the
  // scalar form.
  const __m128 f = _mm_set1_ps(factor);
  for (; i + 4 <= n; i += 4) {
    const __m128 a = _mm_loadu_ps(pairs + 2 * i), b = _mm_loadu_ps(pairs + 2 * i + 4);
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    _mm_storeu_ps(out + i, _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))), f));
  }
#endif
  for (; i < n; ++i) out[i] = std::sqrt(pairs[2 * i] * pairs[2 * i] + pairs[2 * i + 1] * pairs[2 * i + 1]) * factor;
}

std::vector<float> InterpolateCurveDb(const std::vector<CurveTextPair>& given, int n, double sampleRate) {
  std::vector<float> values;
  // A number too large for a double ("1e999") reads as infinite: such a
  // pair would put an endless gain into the filter, so it is left out.
  std::vector<CurveTextPair> pairs;
  for (const CurveTextPair& p : given)
    if (std::isfinite(p.frequency) && std::isfinite(p.factor)) pairs.push_back(p);
  if (pairs.empty() || n < 1 || !(sampleRate > 0)) return values;
  values.resize(static_cast<size_t>(n));
  // Between -200 and +200 dB: the filter's gains stay finite floats.
  auto db = [](double v) { return 20.0 * std::log10(std::clamp(v, 1e-10, 1e10)); };
  size_t k = 0;
  for (int i = 0; i < n; ++i) {
    const double f = i * sampleRate / (2.0 * n);
    while (k + 1 < pairs.size() && pairs[k + 1].frequency <= f) ++k;
    double level = db(pairs[k].factor);
    if (f > pairs[k].frequency && k + 1 < pairs.size() && pairs[k + 1].frequency > pairs[k].frequency) {
      const double t = (f - pairs[k].frequency) / (pairs[k + 1].frequency - pairs[k].frequency);
      level += t * (db(pairs[k + 1].factor) - level);
    }
    values[static_cast<size_t>(i)] = static_cast<float>(std::pow(10.0, level / 20.0));
  }
  return values;
}

double CloneAmountPercent(double x) {
  return x >= 20.0 ? ((x - 20.0) * 0.05 + 1.0) * 100.0 : (x * 0.0475 + 0.05) * 100.0;
}

double CloneAmountFromPercent(double v) {
  return v < 100.0 ? (v / 100.0 - 0.05) * 20.0 * 1.0526315797729175 : (v / 100.0 - 1.0) * 20.0 + 20.0;
}

int LevelFromText(const char* text) {
  // strtol, not atoi: a number beyond int is held at the end, not undefined.
  const long v = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return static_cast<int>(std::clamp(v, -40L, 20L));
}

std::string FormatFreqDbTip(double frequency, double db) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f Hz, %.2f dB", frequency, db);
  return text;
}

std::string FormatNoteTip(double frequency, double db) {
  char note[32];
  int32_t cents = 0;
  rx::tempo::FrequencyToNoteName(note, sizeof note, frequency, 440.0, 0, &cents);
  // The name comes with a blank before natural notes; the tip shows it bare.
  const char* name = note[0] == ' ' ? note + 1 : note;
  char text[128];
  std::snprintf(text, sizeof text, cents >= 0 ? "%s + %.0f Cent, %.2f dB" : "%s - %.0f Cent, %.2f dB", name,
                std::fabs(static_cast<double>(cents)), db);
  return text;
}

}  // namespace fft_processor
