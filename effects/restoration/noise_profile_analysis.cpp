#include "effects/restoration/noise_profile_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsp/real_fft.h"

namespace {

constexpr float kNoValue = 10.0f;

struct FftHolder {
  rx::dsp::RealFFTSpec* spec = nullptr;
  ~FftHolder() {
    if (spec) rx::dsp::RealFFTSpecFree(spec);
  }
};

int Order(int n) {
  int o = 0;
  while ((1 << o) < n) ++o;
  return (1 << o) == n ? o : -1;
}

}  // namespace

int ChooseMainsHum(int found50, int peaks50, double prominence50, int found60, int peaks60, double prominence60) {
  if (found60 && found50) return peaks60 > peaks50 && prominence60 > prominence50 ? 60 : 50;
  return found60 ? 60 : found50 ? 50 : 0;
}

namespace {

// What DetectMainsHum needs of one floor spectrum at one mains frequency.
class HumPeaks {
 public:
  HumPeaks(const float* F, int N, double sampleRate, int mains)
      : F_(F), n_(N / 2), d_(sampleRate / N), reference_(44100.0 / N), mains_(mains), peak_(static_cast<size_t>(n_) + 1, 0) {
    for (int i = 7; i <= n_ - 3; ++i)
      peak_[i] = F[i] > 1.5f * F[i - 2] && F[i] > 1.02f * F[i - 1] && F[i] > 1.02f * F[i + 1] && F[i] > 1.5f * F[i + 2];
  }
  bool Peak(int i) const { return i >= 0 && i < static_cast<int>(peak_.size()) && peak_[i]; }
  // Distance of a frequency from the nearest multiple of the mains.
  double OffMains(double hz) const {
    const double f = std::fmod(hz, static_cast<double>(mains_));
    return std::min(f, mains_ - f);
  }
  // A peak is placed between its bins by the parabola through it and its
  // neighbours, and must lie within a fifth of the mains of a harmonic (or
  // a bin, where bins are finer): with bins as wide as the mains step, as
  // at high rates, every bin would otherwise lie near a harmonic of both.
  // Nor may it lie further off than a bin of the same transform at 44.1 kHz,
  // for which the counts were set: wider bins at a higher rate would let a
  // larger share of the noise's own peaks count as hum (at 96 kHz, 5.86 Hz
  // bins take in a quarter of every 50 Hz step).
  bool PeakNearMains(int i) const {
    const double a = F_[i - 1], b = F_[i], c = F_[i + 1];
    const double curve = a - 2.0 * b + c;
    const double shift = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    return OffMains((i + shift) * d_) < std::min({d_, 0.2 * mains_, reference_});
  }
  // The same test half a mains step away from the harmonics, where hum puts
  // nothing: what noise and music alone bring near a frequency grid.
  bool PeakBetweenMains(int i) const {
    const double a = F_[i - 1], b = F_[i], c = F_[i + 1];
    const double curve = a - 2.0 * b + c;
    const double shift = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    return OffMains((i + shift) * d_ + 0.5 * mains_) < std::min({d_, 0.2 * mains_, reference_});
  }
  // Only below 22.05 kHz, where the counts were set: above it, at a high
  // rate, lies noise alone.
  bool Counted(int i) const { return i * d_ < 22050.0; }
  // A bin of the profile: its centre within half a bin (at least a fifth
  // of the mains), never more than a bin, of a harmonic.
  bool NearMains(int j) const { return OffMains(j * d_) < std::min(d_, std::max(0.5 * d_, 0.2 * mains_)); }
  int Half() const { return n_; }

 private:
  const float* F_;
  int n_;
  double d_;
  double reference_;
  int mains_;
  std::vector<char> peak_;
};

void WriteHumProfile(const HumPeaks& h, const float* L, float* out, int kind) {
  const int n = h.Half();
  std::fill(out, out + n, 0.0f);
  for (int j = 1; j <= n - 2; ++j) {
    if (!h.NearMains(j)) continue;
    const float u = j <= 2 ? 0.2f : j <= 4 ? 0.3f : j <= 6 ? 0.5f : j == 7 ? 0.7f : j <= 9 ? 0.9f : 1.0f;
    const bool p = h.Peak(j);
    if (p && kind == 1 && j < 11) {
      out[j] = u * L[j] * 2.0f / 3.0f;
    } else if (p && kind == 1) {
      out[j - 1] = L[j - 1] / 6.0f;
      out[j] = L[j] * 2.0f / 3.0f;
      out[j + 1] = L[j + 1] / 6.0f;
    } else if (p) {
      out[j - 1] = L[j - 1] / 8.0f;
      out[j] = L[j] * 2.0f / 3.0f;
      out[j + 1] = L[j + 1] / 8.0f;
    } else if (kind == 1 && j < 11) {
      out[j] = u * L[j] / 3.0f;
    } else if (kind == 1) {
      out[j - 1] = L[j - 1] / 9.0f;
      out[j] = L[j] / 2.0f;
      out[j + 1] = L[j + 1] / 9.0f;
    }
  }
}

}  // namespace

void BuildHumProfile(const float* F, const float* L, float* out, int N, double sampleRate, int kind, int mains) {
  WriteHumProfile(HumPeaks(F, N, sampleRate, mains), L, out, kind);
}

int DetectMainsHum(const float* F, const float* L, float* out, int N, double sampleRate, double threshold, int kind,
                   int mains, int* peakCount, double* prominence) {
  const HumPeaks h(F, N, sampleRate, mains);
  const int n = h.Half();
  // The counts were set for the harmonics below 22.05 kHz: at a lower rate
  // fewer of them exist.
  const double room = std::min(1.0, sampleRate / 44100.0);
  int count = 0, between = 0;
  double prom = 0.0;
  for (int i = 10; i < n - 3; ++i) {
    if (!h.Counted(i) || !h.Peak(i)) continue;
    if (h.PeakBetweenMains(i)) ++between;
    if (!h.PeakNearMains(i)) continue;
    ++count;
    prom += (F[i] - F[i - 2]) + (F[i] - F[i + 2]);
  }
  *peakCount = count;
  *prominence = prom;
  // Fine bins hold so many peaks of the noise floor that the counts below
  // are reached near any frequency grid; hum puts its peaks on the grid
  // alone, so the grid must hold clearly more than the grid between it.
  if (count <= 2 * between) return 0;
  bool hum = false;
  if (kind == 2) {
    static constexpr double kRows[][2] = {{300000, 120},  {100000, 220},  {150000, 160},  {1500000, 90},
                                          {3600000, 85},  {5250000, 80},  {7500000, 75},  {15000000, 50}};
    for (const auto& r : kRows) hum |= prom > r[0] && count > r[1] * room;
  } else {
    hum = prom > 100000.0 * std::sqrt(threshold) && count > 60 * room;
  }
  if (!hum) return 0;
  WriteHumProfile(h, L, out, kind);
  return 1;
}

int NoiseProfileAnalysis::Run(const ChannelValueReader& read, const NoiseProfilePass& pass) {
  const int N = pass.fftLength;
  const int order = Order(N);
  if (!read || result_ == nullptr || order < 6 || N > 16384 || pass.length <= 0 || pass.channel < 0 ||
      pass.channel > 1 || pass.sampleRate <= 0.0)
    return 0;
  FftHolder fft;
  if (rx::dsp::RealFFTSpecCreate(&fft.spec, order, false) != 0) return 0;
  const int half = N / 2;
  const int nb = half + 1;
  // Block partition by the hop.
  int64_t length = pass.length;
  int64_t count = 0, hop = N;
  bool partial = false;
  if (pass.precision == 1) {
    hop = N / 2;
    count = 2 * length / N;
    if (count >= 3) length = count * hop;
    partial = length - count * hop > 0;
  } else if (pass.precision == 2) {
    hop = N / 8;
    count = 8 * length / N;
    partial = pass.sampleEnd - count * hop > 0;
  } else {
    count = length / N;
    if (count >= 6) length = count * N;
    partial = length - count * N > 0;
  }
  const int64_t blocks = count + (partial ? 1 : 0);

  auto arr = [&](float init) { return std::vector<float>(static_cast<size_t>(N) + 2, init); };
  std::vector<float> x = arr(0), w = arr(0), H1 = arr(0), H2 = arr(0), H3 = arr(0), H4 = arr(0);
  std::vector<float> C = arr(0), acc = arr(0), A = arr(kNoValue), F = arr(1e14f), G = arr(1e14f), S = arr(0);
  std::vector<float> W = arr(0), M = arr(0), Fs = arr(0), Gs = arr(0), E = arr(0), Mean = arr(0), Q = arr(0);
  for (int n = 0; n < N; ++n) w[n] = static_cast<float>(0.5 * (1.0 - std::cos(6.283185 * n / (N - 1))));
  NoiseAnalysisResult& r = *result_;
  float* profile = pass.channel == 0 ? r.profile0 : r.profile1;
  BandFigures& bands = pass.channel == 0 ? r.bands0 : r.bands1;
  int32_t& quietOut = pass.channel == 0 ? r.quietBlocks0 : r.quietBlocks1;
  int32_t quiet = 0;
  int64_t segment = 0;
  bool reported = false;

  auto report = [&](int64_t l) {
    // Accepted-noise mean around each bin, weighted by acceptance.
    for (int k = 0; k <= half; ++k) {
      double num = 0.0, den = 0.0;
      bool none = false;
      for (int j = k - 2; j <= k + 2; ++j) {
        if (j < 0 || j > half || A[j] == kNoValue) {
          none = true;
          break;
        }
        num += C[j] * A[j];
        den += C[j];
      }
      W[k] = none || den == 0.0 ? kNoValue : static_cast<float>(num / den);
    }
    for (int k = 0; k <= half; ++k) {
      if (k < 3 || k > half - 2) {
        M[k] = 0.0f;
        continue;
      }
      double sum = 0.0;
      int used = 0;
      for (int j = k - 3; j <= k + 3; ++j)
        if (j <= half) sum += F[j], ++used;
      M[k] = static_cast<float>(sum / used);
    }
    double gainSum = 0.0;
    int gainCount = 0;
    for (int k = 3; k <= half - 3; ++k)
      if (W[k] != kNoValue && M[k] != 0.0f) gainSum += W[k] / M[k], ++gainCount;
    const float g = gainCount > 0 ? static_cast<float>(gainSum / gainCount) : 1.0f;
    lastGain_ = g;
    for (int k = 0; k <= half; ++k) {
      M[k] *= g;
      Fs[k] = g * F[k];
      Gs[k] = g * G[k];
    }
    for (int k = 0; k <= half; ++k) {
      if (k < 3 || k > half - 3) {
        E[k] = 0.0f;
        continue;
      }
      double sum = 0.0;
      for (int j = k - 3; j <= k + 3; ++j) sum += M[j];
      E[k] = static_cast<float>(sum / 7.0);
    }
    const double blocksSeen = std::max<int64_t>(l, 1);
    for (int k = 0; k <= half; ++k) Mean[k] = static_cast<float>(S[k] / blocksSeen);
    const int bandFrom[3] = {nb / 3, static_cast<int>(nb * 0.5), static_cast<int>(nb * 0.56)};
    const double bandTo[3] = {nb * 0.5, nb * 0.56, nb * 0.833};
    BandFigures figures;
    for (int b = 0; b < 3; ++b) {
      double ratio = 0.0, level = 0.0, accepted = 0.0;
      int used = 0;
      for (int k = bandFrom[b]; k < bandTo[b]; ++k) {
        accepted += C[k];
        if (E[k] == kNoValue || E[k] <= 0.0f || Mean[k] <= 0.0f) continue;
        ratio += 20.0 * std::log10(Mean[k] / E[k]);
        level += 20.0 * std::log10(5.5e-8 * E[k]);
        ++used;
      }
      figures.ratio[b] = used ? static_cast<float>(ratio / used) : 0.0f;
      figures.level[b] = used ? static_cast<float>(level / used) : 0.0f;
      figures.acceptance[b] = static_cast<float>(accepted / blocksSeen);
    }
    for (int k = 0; k <= half; ++k) Q[k] = Fs[k];
    for (int k = 3; k <= half - 2; ++k) {
      if (Fs[k] < 0.9f * Fs[k + 1] && Fs[k] < 0.9f * Fs[k - 1])
        Q[k] = (Fs[k - 1] + Fs[k + 1]) * 0.5f;
      else if (k + 2 <= half && Fs[k] < 0.9f * Fs[k + 2] && Fs[k] < 0.9f * Fs[k - 2])
        Q[k] = (Fs[k - 2] + Fs[k + 2]) * 0.5f;
    }
    double mags[3];
    for (int b = 0; b < 3; ++b) mags[b] = std::pow(10.0, figures.level[b] / 20.0) * 18181818.18181818;
    double ceiling = 8000.0;
    for (int b = 0; b < 3; ++b)
      if (mags[b] > mags[(b + 1) % 3] && mags[b] > mags[(b + 2) % 3]) ceiling = 3.0 * mags[b];
    for (int k = 0; k <= half; ++k) Q[k] = static_cast<float>(std::min<double>(Q[k], ceiling) / N * 100.0);
    if (pass.kind == 1) {
      for (int k = 0; k < kProfileBins && k <= half; ++k) profile[k] = Q[k];
      bands = figures;
      quietOut = quiet;
    }
    reported = true;
    if (pass.display) {
      float value = kNoFigure;
      if (pass.kind == 1) {
        double sum = 0.0;
        for (int b = 0; b < 3; ++b) sum += figures.ratio[b] + figures.level[b];
        if (sum / 3.0 != 0.0) value = static_cast<float>(sum / 3.0);
      }
      double part = static_cast<double>(l) / static_cast<double>(std::max<int64_t>(count, 1));
      if (pass.trackCount > 1) part *= 0.5;
      if (pass.channel == 1) part += 0.5;
      const float progress = static_cast<float>((part + 1.0) / 2.0);
      pass.display(pass.channel == 0 ? value : kNoFigure, pass.channel == 1 ? value : kNoFigure, kNoFigure,
                   kNoFigure, progress);
    }
  };

  for (int64_t l = 0; l < blocks; ++l) {
    if (pass.running && !pass.running()) break;
    const int64_t from = pass.start + l * hop;
    std::fill(x.begin(), x.end(), 0.0f);
    const int64_t avail = std::max<int64_t>(0, std::min<int64_t>(N, pass.sampleEnd - from));
    if (avail > 0 && !read(from, static_cast<int32_t>(avail), x.data())) return 0;
    for (int n = 0; n < N; ++n) x[n] *= w[n];
    rx::dsp::RealFFTForwardCCS(fft.spec, x.data());
    // Band statistics of the block two before, for the acceptance test.
    float m3 = 1e18f;
    int lowBins = 0, rising = 0;
    for (int k = std::max(nb / 3, 3); k < nb * 5 / 6; ++k) {
      m3 = std::min(m3, (H2[k - 2] + H2[k - 1] + H2[k]) / 3.0f);
      lowBins += H2[k] < 3300.0f;
      rising += H2[k - 3] < H2[k - 2] && H2[k - 2] < H2[k - 1] && H2[k - 1] < H2[k];
    }
    float blockMin = 1e18f, blockPeak = 0.0f, prev1 = 0.0f, prev2 = 0.0f;
    const bool accepting = segment > 5 && lowBins > 400 && rising < 26;
    for (int k = 0; k <= half; ++k) {
      const float re = x[2 * k], im = x[2 * k + 1];
      const float a = std::sqrt(re * re + im * im);
      if (a == 0.0f) continue;
      if (k > nb / 3 && k < nb * 5.0 / 6.0 && a < blockMin) blockMin = (a + prev1 + prev2) / 3.0f;
      prev2 = prev1;
      prev1 = a;
      blockPeak = std::max(blockPeak, a);
      float s = 1e14f;
      if (H4[k] != 0.0f && H3[k] != 0.0f && H2[k] != 0.0f && H1[k] != 0.0f) s = (H4[k] + H3[k] + H2[k] + H1[k] + a) / 5.0f;
      H4[k] = H3[k];
      H3[k] = H2[k];
      H2[k] = H1[k];
      H1[k] = a;
      if (accepting && k > 100 && k < half - 9) {
        const float c = H2[k];
        const float sf[5] = {H2[k - 2], H2[k - 1], c, H2[k + 1], H2[k + 2]};
        const float st[5] = {a, a, H2[k], H3[k], H4[k]};
        const float Sf = sf[0] + sf[1] + sf[2] + sf[3] + sf[4];
        const float St = st[0] + st[1] + st[2] + st[3] + st[4];
        bool ok = Sf > 0.0f && St > 0.0f && Sf / 5 < 400000.0f && St / 5 < 400000.0f &&
                  std::max(Sf, St) / std::min(Sf, St) < 1.5f && Sf / 5 < 5 * m3;
        if (ok) {
          float spreadF = 0.0f, spreadT = 0.0f;
          for (int i = 0; i < 5; ++i) spreadF += std::fabs(sf[i] / Sf - 0.2f), spreadT += std::fabs(st[i] / St - 0.2f);
          ok = spreadF > 0.2f && spreadT > 0.2f && std::fabs(0.2f - c / Sf) < 0.3f && std::fabs(0.2f - c / St) < 0.3f;
        }
        if (ok) {
          C[k] += 1.0f;
          acc[k] += Sf / 5;
          A[k] = acc[k] / C[k];
        }
      }
      if (s < F[k]) F[k] = a;
      if (l > 20 && l < count - 20 && s < G[k]) G[k] = a;
      S[k] += a;
    }
    if (blockPeak < 30000.0f) ++quiet;
    const bool restart = (segment > 0 && segment % 200 == 0) || segment > count - 2;
    segment = restart ? 1 : segment + 1;
    const bool last = l == blocks - 1;
    if ((last && (!partial || l > 100)) || (l > 100 && l % 900 == 0)) report(l + 1);
  }
  if (!reported) return 1;
  // Hum decision at the material's own rate.
  const double threshold = 3.0 * 5292000.0 / (2.0 * static_cast<double>(pass.length));
  for (auto* v : {&hum50_[pass.channel], &hum60_[pass.channel]}) v->assign(static_cast<size_t>(half) + 1, 0.0f);
  int p50 = 0, p60 = 0;
  double m50 = 0, m60 = 0;
  const int r50 = DetectMainsHum(F.data(), Gs.data(), hum50_[pass.channel].data(), N, pass.sampleRate, threshold,
                                 pass.kind, 50, &p50, &m50);
  const int r60 = DetectMainsHum(F.data(), Gs.data(), hum60_[pass.channel].data(), N, pass.sampleRate, threshold,
                                 pass.kind, 60, &p60, &m60);
  // The first look's bins may be too coarse to resolve the harmonics (50 Hz
  // harmonics lie 2.3 bins apart at 44.1 kHz): the finer re-check over the
  // sample may find the hum this pass missed, and the denoiser then needs
  // the profile of this pass's bins at the frequency found.
  if (pass.kind == 1) {
    if (r50 == 0) BuildHumProfile(F.data(), Gs.data(), hum50_[pass.channel].data(), N, pass.sampleRate, 1, 50);
    if (r60 == 0) BuildHumProfile(F.data(), Gs.data(), hum60_[pass.channel].data(), N, pass.sampleRate, 1, 60);
  }
  const int taken = ChooseMainsHum(r50, p50, m50, r60, p60, m60);
  if (taken != 0) {
    r.hum50[pass.channel] = taken == 50;
    r.hum60[pass.channel] = taken == 60;
  }
  if (pass.kind == 1) seen_[pass.channel] = true;
  return 1;
}

void NoiseProfileAnalysis::FinishHumProfile() {
  if (result_ == nullptr) return;
  NoiseAnalysisResult& r = *result_;
  std::fill(std::begin(r.humProfile), std::end(r.humProfile), 0.0f);
  auto form = [&](std::vector<float>* outs) {
    int channels = 0;
    for (int c = 0; c < 2; ++c) channels += seen_[c] && !outs[c].empty();
    if (channels == 0) return;
    for (int k = 0; k < kProfileBins; ++k) {
      float sum = 0.0f;
      for (int c = 0; c < 2; ++c)
        if (seen_[c] && k < static_cast<int>(outs[c].size())) sum += outs[c][k];
      r.humProfile[k] = sum / channels;
    }
  };
  if (r.hum50[0] || r.hum50[1]) form(hum50_);
  if (r.hum60[0] || r.hum60[1]) form(hum60_);
}
