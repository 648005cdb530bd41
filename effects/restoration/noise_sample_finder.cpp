#include "effects/restoration/noise_sample_finder.h"

#include <algorithm>
#include <cmath>

#include "effects/restoration/restoration_texts.h"

bool NoiseSampleFinder::Setup(const NoiseSearchObject* object, int32_t windowMs, int32_t resolution,
                              int64_t startPosition, int32_t maxSeconds, bool searchNow) {
  object_ = object;
  if (object == nullptr || !object->read || object->rate <= 0 || object->channels < 1) return false;
  Reset();
  windowMs_ = windowMs;
  windowFrames_ = static_cast<int32_t>(windowMs * static_cast<double>(object->rate) * 0.001);
  resolution_ = resolution;
  startPosition_ = startPosition;
  maxSeconds_ = maxSeconds;
  if (!searchNow) {
    UpdateDisplay();
    return true;
  }
  const bool found = Search();
  UpdateDisplay();
  return found;
}

void NoiseSampleFinder::UpdateDisplay() {
  if (display == nullptr) return;
  const NoisePrintCandidate* c = Current();
  if (c == nullptr || object_ == nullptr || object_->sampleEnd <= object_->sampleStart) {
    display->Reset();
    return;
  }
  const double span = static_cast<double>(object_->sampleEnd - object_->sampleStart);
  const double from = (c->start - object_->sampleStart) / span * 100.0;
  display->SetText(FormatRestorationText(21806, "Noise print position in object (max. %d dB)", c->level));
  display->SetRange(0, 100);
  display->SetValue(from, from + windowFrames_ / span * 100.0);
}

void NoiseSampleFinder::Reset() {
  candidates_.clear();
  current_ = -1;
  level_ = startLevel_;
  passes_.clear();
}

void NoiseSampleFinder::SetSearchRange(int64_t startPosition, int32_t maxSeconds) {
  startPosition_ = startPosition;
  maxSeconds_ = maxSeconds;
}

int32_t NoiseSampleFinder::Rounded(int32_t level) const {
  if (resolution_ <= 0) return level;
  return static_cast<int32_t>(std::floor(static_cast<double>(level) / resolution_)) * resolution_;
}

const NoisePrintCandidate* NoiseSampleFinder::Current() const {
  return current_ >= 0 && current_ < GetCandidateCount() ? &candidates_[static_cast<size_t>(current_)] : nullptr;
}

int NoiseSampleFinder::FindCandidates(int32_t level, std::vector<NoisePrintCandidate>* out) {
  out->clear();
  if (object_ == nullptr || !object_->read || windowFrames_ <= 0) return 0;
  const NoiseSearchObject& o = *object_;
  const int rate = o.rate;
  const int channels = o.channels;
  const int32_t threshold = static_cast<int32_t>(std::pow(10.0, level * 0.05) * 32768.0);
  const int32_t silence = static_cast<int32_t>(1e-4 * 32768.0);
  const int32_t allowance = rate / 100;
  int64_t first = o.sampleStart, last = o.sampleEnd;
  if (startPosition_ > o.arrangementStart && startPosition_ < o.arrangementEnd)
    first += startPosition_ - o.arrangementStart;
  const int64_t span = static_cast<int64_t>(rate) * maxSeconds_;
  last = std::min(last, first + span);
  int32_t run = 0, silent = 0, positive = 0, negative = 0, zero = 0;
  int64_t runStart = 0;
  const int64_t progressEvery = display != nullptr ? std::max<int64_t>(1, (last - first) / 100) : 0;
  if (display != nullptr) {
    display->SetText(FormatRestorationText(21805, "Searching max. to %d dB...", level));
    display->SetRange(0, 100);
  }
  constexpr int32_t kChunk = 4096;
  std::vector<float> chunk(static_cast<size_t>(kChunk) * channels);
  for (int64_t base = first; base <= last && Running(); base += kChunk) {
    const int32_t frames = static_cast<int32_t>(std::min<int64_t>(kChunk, last - base + 1));
    if (!o.read(base, frames, chunk.data())) break;
    for (int32_t f = 0; f < frames; ++f) {
      const int64_t p = base + f;
      if (progressEvery > 0 && (p - first) % progressEvery == 0 && last > first)
        display->SetValue(static_cast<double>(p - first) / static_cast<double>(last - first) * 100.0, -1.0);
      int32_t sum = 0;
      for (int c = 0; c < channels; ++c) {
        const int32_t v = static_cast<int32_t>(chunk[static_cast<size_t>(f) * channels + c]);
        positive += v > 0;
        negative += v < 0;
        zero += v == 0;
        sum += std::abs(v);
      }
      const int32_t a = sum / channels;
      if (a <= silence) ++silent;
      if (a > threshold || silent > allowance) {
        run = silent = positive = negative = zero = 0;
        continue;
      }
      ++run;
      if (run == 1) {
        if (a <= silence) {
          run = silent = positive = negative = zero = 0;
          continue;
        }
        runStart = p;
      }
      if (run >= windowFrames_) {
        if (zero < positive && zero < negative)
          out->push_back(NoisePrintCandidate{static_cast<int32_t>(runStart), static_cast<int32_t>(p), level});
        run = silent = positive = negative = zero = 0;
      }
    }
  }
  return static_cast<int>(out->size());
}

bool NoiseSampleFinder::Search() {
  candidates_.clear();
  current_ = -1;
  passes_.clear();
  int32_t L = startLevel_, step = 10;
  int prev = 0;
  bool firstPass = true;
  std::vector<NoisePrintCandidate> found, lastFound;
  int n = 0;
  for (;;) {
    n = FindCandidates(L, &found);
    passes_.push_back(L);
    level_ = Rounded(L);
    if (firstPass) prev = n;
    firstPass = false;
    if (n > 0) lastFound = found;
    if (!Running()) {
      level_ -= resolution_;
      break;
    }
    if (n == 0) {
      if (prev > 1) step >>= 1;
      if (L >= 0) break;
      L = std::min(0, L + step);
      if (step == 0) step = 1;
      prev = 0;
      continue;
    }
    if (n == 1) {
      candidates_ = found;
      break;
    }
    if (prev == 0) step >>= 1;
    L -= step;
    if (L <= -100 || step == 0) {
      candidates_ = found;
      break;
    }
    prev = n;
  }
  // Whatever ended the bisection, the candidates of the last pass that
  // found any are kept: an answer of true always comes with a list.
  if (candidates_.empty()) candidates_ = lastFound;
  if (!candidates_.empty()) current_ = 0;
  return !candidates_.empty();
}

bool NoiseSampleFinder::Next() {
  if (current_ + 1 < GetCandidateCount()) {
    ++current_;
    UpdateDisplay();
    return true;
  }
  const int32_t step = std::max(1, resolution_);
  std::vector<NoisePrintCandidate> found;
  for (;;) {
    int n = 0;
    while (Running()) {
      level_ += step;
      if (level_ >= 0) break;
      n = FindCandidates(level_, &found);
      if (!Running()) {
        level_ -= step;
        break;
      }
      if (n > 0) break;
    }
    if (n == 0) {
      if (nothingMore) nothingMore();
      return false;
    }
    // Only windows apart from every candidate already offered.
    const size_t before = candidates_.size();
    for (const NoisePrintCandidate& c : found) {
      bool overlaps = false;
      for (size_t i = 0; i < before && !overlaps; ++i)
        overlaps = c.start < candidates_[i].end && candidates_[i].start < c.end;
      if (!overlaps) candidates_.push_back(c);
    }
    if (candidates_.size() > before) {
      ++current_;
      UpdateDisplay();
      return true;
    }
    if (level_ >= 0 || !Running()) return false;
  }
}

void NoiseSampleFinder::First() {
  if (candidates_.empty()) return;
  current_ = 0;
  UpdateDisplay();
}

bool NoiseSampleFinder::Previous() {
  if (current_ <= 0) return false;
  --current_;
  UpdateDisplay();
  return true;
}

bool NoiseSampleFinder::Last() {
  if (candidates_.empty()) return false;
  current_ = GetCandidateCount() - 1;
  UpdateDisplay();
  return true;
}
