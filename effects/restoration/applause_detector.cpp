/*
 * Finds applause in two stages, working on units that each stand for one waveform colour.
 * CollectColours must run first: it lays the objects' colours end to end in arrays that share one
 * unit index. Detect then rates each unit by a Gaussian colour model, refits that model once on
 * its best passages, and turns the ratings into passages. AnalyseApplause reads the audio around
 * the widest set of candidates and scores it by spectrum, where a low score speaks for applause.
 * Once scores exist, later Detect calls also use them to drop, trim and extend passages.
 */
#include "effects/restoration/applause_detector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "engine/storage/progress.h"
#include "platform/dsp/real_fft.h"

namespace {

// Real scores are sums of absolute values and so never negative, which keeps this marker distinct
// from them.
constexpr float kUnscored = -1.0f;
constexpr int kAnalysingTextId = 312;  // "Analysing"
// The block size must stay 2 to the power 12, the order BlockScore gives the FFT.
constexpr int kBlock = 4096;
constexpr int kScoreBins = 150;
constexpr uint32_t kNoColours = 0xFFFFFFFFu;

// Rounds to the nearest integer, 10.5 to 11; a result of 0 or an even one is corrected by
// MedianFilter.
int Mask(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

}  // namespace

// Values equal to unknown are left out of the window. NAN as unknown leaves nothing out, since a
// comparison with NaN by != is always true.
void MedianFilter(std::vector<float>* values, int mask, float unknown) {
  // An even window has no middle value, and a window of none nothing to
  // take it from.
  if (mask < 1) mask = 1;
  if (mask % 2 == 0) ++mask;
  const int half = mask / 2;
  const int n = static_cast<int>(values->size());
  // The medians are taken from this copy, so values already replaced do not feed into later
  // windows.
  std::vector<float> in = *values, window;
  window.reserve(static_cast<size_t>(mask));
  for (int i = 0; i < n; ++i) {
    window.clear();
    // The window shrinks at both ends instead of being padded. It can thus hold an even number of
    // values, and then the upper middle is taken: of 1, 2, 3, 4 it is 3.
    for (int j = std::max(0, i - half); j <= std::min(n - 1, i + half); ++j)
      if (in[j] != unknown) window.push_back(in[j]);
    // Only a unit whose whole window is unknown stays unknown; one with known neighbours receives
    // their median.
    if (window.empty()) {
      (*values)[i] = in[i];
      continue;
    }
    std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
    (*values)[i] = window[window.size() / 2];
  }
}

ApplauseDetector::ApplauseDetector(std::vector<ApplauseObject> objects) : objects_(std::move(objects)) {
  ResetColourModel();
  window_.resize(kBlock);
  // A Hann window, zero at both ends, to limit spectral leakage from the block's edges.
  for (int i = 0; i < kBlock; ++i)
    window_[i] = static_cast<float>(0.5 * (1.0 - std::cos(6.283185307179586 * i / (kBlock - 1))));
  for (auto& h : history_) h.assign(kScoreBins, 0.0f);
}

// Starting means and deviations for red, green and blue. Clearing fitted_ makes the next Detect
// run the first pass again.
void ApplauseDetector::ResetColourModel() {
  model_[0] = {205.0f, 7.5f};
  model_[1] = {192.0f, 7.0f};
  model_[2] = {185.0f, 7.0f};
  fitted_ = false;
}

bool ApplauseDetector::CollectColours() {
  int64_t m = 0;
  double framesPerColour = 0.0;
  int withColours = 0;
  for (const ApplauseObject& o : objects_)
    if (o.framesPerColour > 0) {
      // An upper limit for the units. Start and end are rounded separately below, so the real
      // count can differ: for a single object, frames 140 to 260 at 100 per colour give 1 here but
      // units 1 to 3 there, and the loop stops at m.
      m += static_cast<int64_t>(std::floor(static_cast<double>(o.sampleEnd - o.sampleStart) / o.framesPerColour + 0.5));
      framesPerColour += o.framesPerColour;
      ++withColours;
    }
  if (m <= 0) return false;
  r_.assign(static_cast<size_t>(m), 0.0f);
  g_ = b_ = l_ = l2_ = r_;
  sc_.assign(static_cast<size_t>(m), kUnscored);
  firstUnit_.clear();
  int64_t i = 0;
  for (const ApplauseObject& o : objects_) {
    // Every object gets an entry, with or without colours, so that the index stays the same as in
    // objects_.
    firstUnit_.push_back(kNoColours);
    if (o.framesPerColour <= 0) continue;
    const int64_t count = static_cast<int64_t>(o.colours.size());
    const int64_t u0 = std::min(count, static_cast<int64_t>(std::floor(static_cast<double>(o.sampleStart) / o.framesPerColour + 0.5)));
    const int64_t u1 = std::min(count, static_cast<int64_t>(std::floor(static_cast<double>(o.sampleEnd) / o.framesPerColour + 0.5)));
    firstUnit_.back() = i;
    for (int64_t u = u0; u < u1 && i < m; ++u, ++i) {
      // Red is in the lowest byte, then green, then blue.
      const uint32_t c = o.colours[static_cast<size_t>(u)];
      r_[i] = static_cast<float>(c & 0xFF);
      g_[i] = static_cast<float>((c >> 8) & 0xFF);
      b_[i] = static_cast<float>((c >> 16) & 0xFF);
    }
  }
  // Cuts all arrays to the units really filled, so that they keep one common length.
  for (auto* v : {&r_, &g_, &b_, &l_, &l2_, &sc_}) v->resize(static_cast<size_t>(i));
  // The scale for all lengths given in units: a mean of 2205 frames per colour gives 1.0, 4410
  // gives 2.0. withColours is not zero here, because m is positive only if an object added to it.
  d_ = static_cast<float>(std::floor(framesPerColour / withColours) / 2205.0);
  coloursReady_ = i > 0;
  return coloursReady_;
}

// Multiplies the three channels' Gaussians without normalising them: a unit on all three means
// gets 1.0, and a channel one deviation off multiplies by about 0.61. A channel with deviation 0
// is left out, which also avoids the division by zero.
void ApplauseDetector::Likelihood(std::vector<float>* out) const {
  const std::vector<float>* ch[3] = {&r_, &g_, &b_};
  out->assign(r_.size(), 1.0f);
  for (size_t u = 0; u < r_.size(); ++u)
    for (int c = 0; c < 3; ++c) {
      if (model_[c].deviation == 0.0f) continue;
      const float x = (*ch[c])[u] - model_[c].mean;
      (*out)[u] *= std::exp(-x * x / (2.0f * model_[c].deviation * model_[c].deviation));
    }
}

void ApplauseDetector::FindRegions(const std::vector<float>& likelihood, float minLength, float maxGap,
                                   float sensitivity, ApplausePassages* out) const {
  out->starts.clear();
  out->ends.clear();
  std::vector<float> v = likelihood;
  const int64_t n = static_cast<int64_t>(v.size());
  if (n == 0) return;
  MedianFilter(&v, Mask(d_ * 21.0f), NAN);
  // The limit of 0.001 corresponds to a combined distance of about 3.7 deviations. The second
  // median then removes short runs from the resulting zeros and ones.
  for (float& x : v) x = x < 0.001f ? 0.0f : 1.0f;
  MedianFilter(&v, Mask(d_ * 31.0f), NAN);
  std::vector<int64_t> starts, ends;
  // A run that touches the first or last unit has no edge there, so its start or end is added by
  // hand to keep the two lists paired.
  if (v[0] >= 0.5f) starts.push_back(0);
  for (int64_t i = 0; i + 1 < n; ++i) {
    // Ends are inclusive: 0, 1, 1, 0 gives start 1 and end 2.
    if (v[i] <= 0.5f && v[i + 1] > 0.5f) starts.push_back(i + 1);
    if (v[i] > 0.5f && v[i + 1] <= 0.5f) ends.push_back(i);
  }
  if (v[n - 1] >= 0.5f) ends.push_back(n - 1);
  const size_t count = std::min(starts.size(), ends.size());
  for (size_t i = 0; i < count;) {
    int64_t s = starts[i], e = ends[i];
    // Joins following runs while the gap to the end reached so far stays below maxGap: with 300, a
    // run ending at 1000 takes in one starting at 1299 but not at 1300.
    size_t j = i + 1;
    while (j < count && starts[j] < e + maxGap) e = ends[j++];
    // The difference is one less than the number of units, so even with minLength 0 a passage of a
    // single unit is dropped.
    if (e - s > minLength) {
      out->starts.push_back(s);
      out->ends.push_back(e);
    }
    i = j;
  }
  if (scoresReady_) DropTrimExtend(sensitivity, minLength, out);
}

void ApplauseDetector::DropTrimExtend(float s, float minLength, ApplausePassages* p) const {
  const int64_t n = static_cast<int64_t>(sc_.size());
  auto known = [&](int64_t u) { return std::fabs(sc_[u] - kUnscored) > 1e-6f; };
  // The score a passage must fall below somewhere to be kept. It sinks from 0.012 at s = 0 to
  // 0.006 at s = 0.5, where both formulas meet, and rises to 0.0075 at s = 1.
  const float t1 = s < 0.5f ? (1.0f - s) * 0.012f : (1.0f - std::pow(1.0f - s, 3.0f)) * 0.012f - 0.0045f;
  const float t2 = (1.0f - s) * 0.02f;
  const float t3 = (1.0f - s) * 0.016f;
  ApplausePassages kept;
  for (size_t i = 0; i < p->Count(); ++i) {
    int64_t a = std::clamp<int64_t>(p->starts[i], 0, n - 1), e = std::clamp<int64_t>(p->ends[i], 0, n - 1);
    // A passage the scoring never reached (the user stopped it) is kept as
    // it stands: unknown is no evidence either way.
    bool anyKnown = false, below = false;
    for (int64_t u = a; u <= e; ++u)
      if (known(u)) {
        anyKnown = true;
        below |= sc_[u] < t1;
      }
    // Drops a passage that has scores but none low enough.
    if (anyKnown && !below) continue;
    if (anyKnown) {
      // Trims high-scoring units from both ends and stops at an unknown one. If the two edges
      // meet, the passage keeps its untrimmed extent.
      int64_t na = a, ne = e;
      while (na < ne && known(na) && sc_[na] >= t2) ++na;
      while (ne > na && known(ne) && sc_[ne] >= t2) --ne;
      if (na < ne) a = na, e = ne;
      if (a + minLength > e) continue;
    }
    kept.starts.push_back(a);
    kept.ends.push_back(e);
  }
  // Extend from the last passage to the first, joining those that meet.
  for (int64_t i = static_cast<int64_t>(kept.Count()) - 1; i >= 0; --i) {
    int64_t& a = kept.starts[static_cast<size_t>(i)];
    int64_t& e = kept.ends[static_cast<size_t>(i)];
    const int64_t oldA = a, oldE = e;
    int64_t na = a;
    while (na > 0 && known(na - 1) && sc_[na - 1] >= 0.0f && sc_[na - 1] <= t3) --na;
    // The edge stays 5 units inside the low-scoring stretch: 20 such units move it by 15, and
    // fewer than 6 do not move it.
    a = std::min(oldA, na + 5);
    int64_t ne = e;
    while (ne + 1 < n && known(ne + 1) && sc_[ne + 1] >= 0.0f && sc_[ne + 1] <= t3) ++ne;
    e = std::max(oldE, ne - 5);
    if (i + 1 < static_cast<int64_t>(kept.Count()) && e >= kept.starts[static_cast<size_t>(i + 1)]) {
      e = kept.ends[static_cast<size_t>(i + 1)];
      // Erasing behind entry i leaves the references a and e valid.
      kept.starts.erase(kept.starts.begin() + i + 1);
      kept.ends.erase(kept.ends.begin() + i + 1);
    }
    if (i > 0 && a <= kept.ends[static_cast<size_t>(i - 1)]) {
      // The previous passage takes over this end and is itself extended in the next round,
      // starting from there.
      kept.ends[static_cast<size_t>(i - 1)] = e;
      kept.starts.erase(kept.starts.begin() + i);
      kept.ends.erase(kept.ends.begin() + i);
    }
  }
  *p = kept;
}

bool ApplauseDetector::FirstPass(float sensitivity) {
  Likelihood(&l2_);
  l_ = l2_;
  ApplausePassages found;
  FindRegions(l_, d_ * 100.0f, d_ * 300.0f, sensitivity, &found);
  const int64_t n = static_cast<int64_t>(l_.size());
  double total = 0.0;
  for (size_t i = 0; i < found.Count(); ++i) total += static_cast<double>(found.ends[i] - found.starts[i] + 1);
  const double target = 0.2 * total;
  std::vector<double> means(found.Count(), 0.0);
  // Halves the required length until the passages longer than it hold over a fifth of all units
  // found. The means are computed anew each round, so at the end only passages above the last
  // limit have a positive one.
  for (double limit = d_ * 500.0; limit >= 1.0; limit *= 0.5) {
    double sum = 0.0;
    for (size_t i = 0; i < found.Count(); ++i) {
      const int64_t s = found.starts[i], e = found.ends[i];
      means[i] = 0.0;
      if (e - s > limit && e < n) {
        double acc = 0.0;
        for (int64_t u = s; u <= e; ++u) acc += l2_[u];
        means[i] = acc / static_cast<double>(e - s + 1);
      }
      if (means[i] > 0.0) sum += static_cast<double>(e - s + 1);
    }
    if (sum > target) break;
  }
  std::vector<size_t> order(found.Count());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return means[a] > means[b]; });
  ApplausePassages taken;
  double takenTotal = 0.0;
  for (size_t i : order) {
    // Takes the best-rated passages until the target is reached; the last may overshoot: with a
    // target of 200, passages of 150 and 100 are both taken.
    if (means[i] <= 0.0 || takenTotal >= target) break;
    taken.starts.push_back(found.starts[i]);
    taken.ends.push_back(found.ends[i]);
    takenTotal += static_cast<double>(found.ends[i] - found.starts[i] + 1);
  }
  // Refit each channel's Gaussian on the histogram of the taken passages.
  const std::vector<float>* ch[3] = {&r_, &g_, &b_};
  for (int c = 0; c < 3; ++c) {
    double hist[256] = {};
    for (size_t i = 0; i < taken.Count(); ++i)
      for (int64_t u = taken.starts[i]; u <= taken.ends[i] && u < n; ++u)
        hist[std::clamp(static_cast<int>((*ch[c])[u]), 0, 255)] += 1.0;
    const double peak = *std::max_element(hist, hist + 256);
    if (peak <= 0.0) continue;
    // Scaled to a peak of 1, the height of the Gaussian it is compared with.
    for (double& h : hist) h /= peak;
    auto misfit = [&](float mean, float dev) {
      double sum = 0.0;
      for (int x = 0; x < 256; ++x) {
        const double g = dev > 0.0f ? std::exp(-(x - mean) * (x - mean) / (2.0 * dev * dev)) : (x == mean);
        sum += std::fabs(g - hist[x]);
      }
      return sum;
    };
    Gauss& m = model_[c];
    float bestMean = m.mean;
    double best = 1e300;
    // Searches the mean first, within 20 of the old one and with the old deviation, then the
    // deviation within 3 around the best mean. The model is written only afterwards, because both
    // loops read their limits from it.
    for (float mu = m.mean - 20.0f; mu < m.mean + 20.0f; mu += 1.0f) {
      const double f = misfit(mu, m.deviation);
      if (f < best) best = f, bestMean = mu;
    }
    float bestDev = m.deviation;
    best = 1e300;
    for (float dev = m.deviation - 3.0f; dev < m.deviation + 3.0f; dev += 0.1f) {
      const double f = misfit(bestMean, dev);
      if (f < best) best = f, bestDev = dev;
    }
    m = {bestMean, bestDev};
  }
  fitted_ = taken.Count() > 0;
  return fitted_;
}

bool ApplauseDetector::Detect(float s, ApplausePassages* out) {
  if (!coloursReady_) return false;
  // Fails if the first pass had nothing to fit on; after a success, later calls go straight to the
  // fitted model.
  if (!fitted_ && !FirstPass(s)) return false;
  // Both branches give 300 times d_ at s = 0.75; above that the permitted gap shrinks to 0 at s =
  // 1.
  const float maxGap = s > 0.75f ? d_ * (1.0f - s) * 1200.0f : d_ * 300.0f;
  const float minLength = s * d_ * 200.0f;
  Likelihood(&l_);
  FindRegions(l_, minLength, maxGap, s, out ? out : &own_);
  return true;
}

void ApplauseDetector::SetScores(const std::vector<float>& scores) {
  sc_ = scores;
  // Brings foreign scores to the number of units: missing ones count as unscored, surplus ones are
  // cut off.
  sc_.resize(r_.size(), kUnscored);
  scoresReady_ = true;
}

// First units rise with the object index, so the search can stop at the first one beyond unit; -1
// means no object starts at or before it.
int ApplauseDetector::FindObjectOfUnit(int64_t unit) const {
  int last = -1;
  for (size_t f = 0; f < firstUnit_.size(); ++f) {
    if (firstUnit_[f] == kNoColours) continue;
    if (firstUnit_[f] <= unit) last = static_cast<int>(f);
    else break;
  }
  return last;
}

int64_t ApplauseDetector::UnitToPosition(int object, int64_t unit) const {
  if (object < 0 || object >= static_cast<int>(objects_.size()) || firstUnit_[object] == kNoColours) return -1;
  const ApplauseObject& o = objects_[static_cast<size_t>(object)];
  // Source frames are divided by the stretch: 10 units of 2205 frames at stretch 2 lie 11025
  // frames after the object's position.
  return o.position + static_cast<int64_t>((unit - firstUnit_[object]) * o.framesPerColour / (o.stretch > 0 ? o.stretch : 1.0));
}

float ApplauseDetector::BlockScore(const float* block) {
  // Each thread creates its FFT setup on first use and keeps it until the thread ends.
  static thread_local std::unique_ptr<rx::dsp::RealFFTSpec, int (*)(rx::dsp::RealFFTSpec*)> fft(nullptr,
                                                                                               rx::dsp::RealFFTSpecFree);
  if (!fft) {
    rx::dsp::RealFFTSpec* spec = nullptr;
    if (rx::dsp::RealFFTSpecCreate(&spec, 12, false) != 0) return 0.0f;
    fft.reset(spec);
  }
  // The two extra floats hold the last complex bin of the packed spectrum.
  std::vector<float> x(kBlock + 2, 0.0f);
  for (int i = 0; i < kBlock; ++i) x[i] = block[i] * window_[i];
  rx::dsp::RealFFTForwardCCS(fft.get(), x.data());
  std::vector<float> v(200);
  for (int k = 0; k < 200; ++k) {
    const double re = x[2 * k] / kBlock, im = x[2 * k + 1] / kBlock;
    v[k] = static_cast<float>(std::log(std::max(std::sqrt(re * re + im * im), 1e-30)) * 0.10857362);
  }
  std::vector<float> e(v.begin(), v.begin() + kScoreBins);
  // The wide median follows the spectrum's broad shape, so the difference D keeps only narrow
  // peaks and dips.
  MedianFilter(&e, 51, NAN);
  std::vector<float> D(kScoreBins);
  for (int k = 0; k < kScoreBins; ++k) D[k] = v[k] - e[k];
  history_[3] = history_[2];
  history_[2] = history_[1];
  history_[1] = history_[0];
  history_[0] = D;
  double score = 0.0;
  // A bin adds to the score only if it departs from the median in this block and the three before
  // it. Lasting tones therefore score high and noise low, and the first three blocks after a
  // cleared history score 0.
  for (int k = 0; k < kScoreBins; ++k) score += std::fabs(D[k] * history_[1][k] * history_[2][k] * history_[3][k]);
  return static_cast<float>(score);
}

bool ApplauseDetector::AnalyseApplause(const std::function<bool()>& running) {
  ApplausePassages candidates;
  // Sensitivity 0 asks for the shortest minimum length, so that as many candidates as possible are
  // scored.
  if (!Detect(0.0f, &candidates)) return false;
  std::fill(sc_.begin(), sc_.end(), kUnscored);
  const int64_t m = static_cast<int64_t>(sc_.size());
  bool scored = false;
  std::vector<float> block(kBlock), piece;
  if (candidates.Count() == 0) return false;
  // The progress counts the units around every candidate; it is drawn
  // again about every half percent of them.
  double units = 0.0;
  for (size_t c = 0; c < candidates.Count(); ++c)
    units += static_cast<double>(candidates.ends[c] - candidates.starts[c] + 200) / d_;
  const int64_t steps = std::max<int64_t>(1, static_cast<int64_t>(units));
  const int64_t redrawEvery = std::max<int64_t>(1, static_cast<int64_t>(std::floor(steps * 0.005 + 0.5)));
  int64_t done = 0;
  rx::StartProgress(0, steps, kAnalysingTextId, 0, 0, 0);
  for (size_t c = 0; c < candidates.Count(); ++c) {
    if (running && !running()) break;
    const int64_t u = candidates.starts[c] - 100;
    const int f = FindObjectOfUnit(std::max<int64_t>(u, 0));
    if (f < 0) continue;
    const ApplauseObject& o = objects_[static_cast<size_t>(f)];
    if (!o.read || o.framesPerColour <= 0) continue;
    const int64_t S = o.framesPerColour;
    // The object's first colour index, rounded as in CollectColours, turns units into source
    // frames: with sampleStart 22050 and 2205 frames per colour it is 10, so the fifth unit after
    // the first begins at frame 33075.
    const int64_t base = static_cast<int64_t>(std::floor(static_cast<double>(o.sampleStart) / S + 0.5));
    const int64_t first = std::clamp<int64_t>((u - firstUnit_[f] + base) * S, 0, o.sampleEnd);
    const int64_t last = std::clamp<int64_t>((candidates.ends[c] - firstUnit_[f] + base + 100) * S, first, o.sampleEnd);
    int64_t p = std::clamp<int64_t>(u, 0, m);
    // Blocks of the previous candidate must not enter this one's products.
    for (auto& h : history_) std::fill(h.begin(), h.end(), 0.0f);
    int filled = 0;
    for (int64_t at = first; at < last && (!running || running());) {
      const int32_t want = static_cast<int32_t>(std::min<int64_t>(kBlock - filled, last - at));
      // A failed read ends this candidate only; the scores so far stay.
      if (!o.read(at, want, block.data() + filled)) break;
      filled += want;
      at += want;
      if (filled < kBlock) continue;
      // Units already scored by an overlapping candidate are not scored again.
      if (p < m && (p + 1 >= m || std::fabs(sc_[p + 1] - kUnscored) < 1e-6f)) {
        sc_[p] = BlockScore(block.data());
        scored = true;
        if (++done % redrawEvery == 0) rx::SetProgress(std::min(done, steps), true);
      }
      ++p;
      // Moves the block on by one unit and keeps the overlap: at 2205 frames per colour, 1891 of
      // the 4096 samples are reused.
      const int shift = static_cast<int>(std::min<int64_t>(S, kBlock));
      std::move(block.begin() + shift, block.end(), block.begin());
      filled = kBlock - shift;
    }
  }
  rx::EndProgress();
  // Smooths the scores and also gives unscored units within 10 of a scored one a value.
  MedianFilter(&sc_, 21, kUnscored);
  scoresReady_ = scored;
  return scored;
}
