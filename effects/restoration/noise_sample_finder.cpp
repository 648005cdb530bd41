#include "effects/restoration/noise_sample_finder.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/restoration/restoration_texts.h"
#include "effects/restoration/sample_value_readers.h"
#include "engine/core/records.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/tempprojects.h"
#include "engine/project/project_shell.h"

NoiseSearchObject NoiseSearchObjectOf(rx::PlayListEntry* object) {
  NoiseSearchObject o;
  if (object == nullptr || object->ple_SI == nullptr || object->ple_PI == nullptr) return o;
  o.arrangementStart = object->ple_StartZeit;
  o.arrangementEnd = object->ple_EndZeit;
  o.sampleStart = static_cast<int32_t>(object->ple_SourceOffset);
  o.sampleEnd = static_cast<int32_t>(std::max<int64_t>(object->ple_SourceOffset, object->ple_SourceEnd - 1));
  o.rate = object->ple_PI->pi_Rate > 0 ? object->ple_PI->pi_Rate : 44100;
  o.channels = std::clamp<int>(object->ple_SI->si_Channels, 1, 2);
  o.read = SampleFrameReader(object->ple_SI, o.channels);
  o.source = object->ple_PI;
  return o;
}

namespace {

void QuickSave(rx::ProjektInfo* project) {
  rx::QuickSaveHDProjekt(project);
}

}  // namespace

NoiseSampleFinder::~NoiseSampleFinder() { ClosePreview(); }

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
  UpdateDisplay();
  if (object->source != nullptr) {
    preview_ = rx::CreateNoiseWizardProjekt(object->source, windowFrames_);
    if (preview_ == nullptr) return false;
    preview_->pi_RangeInfo.ri_Left = 0;
    preview_->pi_RangeInfo.ri_Right = std::max<int64_t>(0, windowFrames_ - 1);
    QuickSave(preview_);
  }
  if (!searchNow) return true;
  const bool found = Search();
  UpdateDisplay();
  return found;
}

void NoiseSampleFinder::UpdateDisplay() {
  (void)CopyCurrentToPreview();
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

bool NoiseSampleFinder::CopyCurrentToPreview() {
  const NoisePrintCandidate* c = Current();
  if (preview_ == nullptr || c == nullptr || object_ == nullptr || object_->source == nullptr) return false;
  if (current_ == previewIndex_) return true;
  if (!rx::CopySampleRangeAllChannels(object_->source, preview_, c->start, c->end - c->start + 1, 0, 0))
    return false;
  QuickSave(preview_);
  previewIndex_ = current_;
  return true;
}

bool NoiseSampleFinder::PreviewCurrent() {
  // The transport that still plays after the stop keeps playing.
  if (rx::StopForEffectPreview()) return true;
  if (!CopyCurrentToPreview()) return false;
  return rx::StartEffectPreviewPlay(preview_) != 0;
}

bool NoiseSampleFinder::Moved(bool play) {
  UpdateDisplay();
  if (play) (void)PreviewCurrent();
  return true;
}

void NoiseSampleFinder::ClosePreview() {
  if (preview_ == nullptr) return;
  if (rx::Playback().playProject.load() == preview_) (void)rx::StopForEffectPreview();
  rx::CloseTempProjekt(preview_);
  preview_ = nullptr;
  previewIndex_ = -1;
}

void NoiseSampleFinder::Reset() {
  scan_ = ScanFrames{};
  candidates_.clear();
  current_ = -1;
  level_ = startLevel_;
  passes_.clear();
  if (display != nullptr) display->Reset();
  ClosePreview();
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

namespace {

// The scan's rule for one stretch of frames, from the reset state: a window
// is a run of `window` frames at or under the threshold that holds no more
// than `allowance` silent frames, does not start silent, and has fewer
// frames at zero than above and than below it. Appends the windows found.
// Indexes count from `first`, the frame the candidates' positions start at.
// `allQuiet`: no frame of the stretch is above the threshold.
void ScanStretch(const uint16_t* magnitude, const uint16_t* signs, int64_t from, int64_t to, int64_t first,
                 int32_t threshold, int32_t silence, int32_t allowance, int32_t window, int32_t level, bool allQuiet,
                 std::vector<NoisePrintCandidate>* out) {
  int32_t run = 0, silent = 0, positive = 0, negative = 0, zero = 0;
  int64_t runStart = 0;
  for (int64_t i = from; i < to; ++i) {
    // From the reset state in a stretch of quiet frames, the run from a
    // frame that is not silent reaches a whole window unless more than the
    // allowance of its frames are silent: then its counts come from one
    // pass over the window (a loop on whole vectors) rather than frame by
    // frame. A window that the allowance ends, and a stretch's tail too
    // short for a window, go through the rule below.
    if (allQuiet && run == 0 && magnitude[i] > silence) {
      if (to - i < window) return;
      int32_t quietCount = 0;
      uint32_t above = 0, below = 0, atZero = 0;
      const uint16_t* m = magnitude + i;
      const uint16_t* s = signs + i;
      for (int32_t k = 0; k < window; ++k) {
        quietCount += m[k] <= silence;
        above += s[k] & 31u;
        below += (s[k] >> 5) & 31u;
        atZero += (s[k] >> 10) & 31u;
      }
      if (quietCount <= allowance) {
        if (atZero < above && atZero < below)
          out->push_back(NoisePrintCandidate{static_cast<int32_t>(first + i),
                                             static_cast<int32_t>(first + i + window - 1), level});
        i += window - 1;
        continue;
      }
    }
    const int64_t p = first + i;
    const int32_t a = magnitude[i];
    const uint16_t sign = signs[i];
    positive += sign & 31;
    negative += (sign >> 5) & 31;
    zero += (sign >> 10) & 31;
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
    if (run >= window) {
      if (zero < positive && zero < negative)
        out->push_back(NoisePrintCandidate{static_cast<int32_t>(runStart), static_cast<int32_t>(p), level});
      run = silent = positive = negative = zero = 0;
    }
  }
}

// Frames with a magnitude above the threshold are loud. Every search stays
// below `to`; the answer `to` means none was found.
struct LoudTest {
  explicit LoudTest(int32_t threshold) : limit(static_cast<uint16_t>(std::clamp(threshold, 0, 0xFFFF))) {}
  // Magnitudes never exceed 0xFFFF, so the limit held there tests the same.
  uint16_t limit;
#if defined(__SSE2__)
  // A bit pair per frame of the eight from p, set where the frame is quiet
  // (unsigned a - limit saturates at 0 exactly where a <= limit).
  int QuietBits(const uint16_t* p) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(a, _mm_set1_epi16(static_cast<int16_t>(limit))),
                                             _mm_setzero_si128()));
  }
#endif
  // The first loud frame at or after `at`.
  int64_t NextLoud(const uint16_t* magnitude, int64_t at, int64_t to) const {
#if defined(__SSE2__)
    for (; at + 8 <= to; at += 8) {
      const int quiet = QuietBits(magnitude + at);
      if (quiet != 0xFFFF) return at + __builtin_ctz(static_cast<unsigned>(~quiet)) / 2;
    }
#endif
    for (; at < to; ++at)
      if (magnitude[at] > limit) return at;
    return to;
  }
  // The first block of eight quiet frames at a multiple of eight at or
  // after `at`.
  int64_t NextQuietBlock(const uint16_t* magnitude, int64_t at, int64_t to) const {
    for (at = (at + 7) / 8 * 8; at + 8 <= to; at += 8) {
#if defined(__SSE2__)
      if (QuietBits(magnitude + at) == 0xFFFF) return at;
#else
      bool quiet = true;
      for (int k = 0; k < 8; ++k) quiet = quiet && magnitude[at + k] <= limit;
      if (quiet) return at;
#endif
    }
    return to;
  }
};

}  // namespace

int NoiseSampleFinder::FindCandidates(int32_t level, std::vector<NoisePrintCandidate>* out) {
  out->clear();
  if (object_ == nullptr || !object_->read || windowFrames_ <= 0) return 0;
  const NoiseSearchObject& o = *object_;
  const int rate = o.rate;
  const int32_t threshold = static_cast<int32_t>(std::pow(10.0, level * 0.05) * 32768.0);
  const int32_t silence = static_cast<int32_t>(1e-4 * 32768.0);
  const int32_t allowance = rate / 100;
  int64_t first = o.sampleStart, last = o.sampleEnd;
  if (startPosition_ > o.arrangementStart && startPosition_ < o.arrangementEnd)
    first += startPosition_ - o.arrangementStart;
  const int64_t span = static_cast<int64_t>(rate) * maxSeconds_;
  last = std::min(last, first + span);
  const int64_t progressEvery = display != nullptr ? std::max<int64_t>(1, (last - first) / 100) : 0;
  if (display != nullptr) {
    display->SetText(FormatRestorationText(21805, "Searching max. to %d dB...", level));
    display->SetRange(0, 100);
  }
  ReadScanFrames(first, last);
  const int64_t end = first + static_cast<int64_t>(scan_.magnitude.size()) - 1;
  const uint16_t* magnitude = scan_.magnitude.data();
  const uint16_t* signs = scan_.signs.data();
  // A frame louder than the threshold resets every count, so a window can
  // only lie in a stretch of quiet frames between two loud ones that is at
  // least a window long, and each stretch starts from the reset state.
  // Indexes count from `first`. A stop ends the scan at a chunk's start.
  const int64_t count = end - first + 1;
  int64_t scanned = 0;
  constexpr int32_t kChunk = 4096;
  for (int64_t base = 0; base < count && Running(); base += kChunk) {
    const int64_t chunkEnd = std::min<int64_t>(base + kChunk, count);
    if (progressEvery > 0 && last > first) {
      for (int64_t p = (base + progressEvery - 1) / progressEvery * progressEvery; p < chunkEnd; p += progressEvery)
        display->SetValue(static_cast<double>(p) / static_cast<double>(last - first) * 100.0, -1.0);
    }
    scanned = chunkEnd;
  }
  // The bisection and Next come back to levels they tried: a whole scan of
  // a level is kept with the reading it scanned.
  const bool whole = scan_.complete && scanned == count;
  if (whole) {
    for (const auto& [tried, windows] : scan_.found) {
      if (tried != level) continue;
      *out = windows;
      return static_cast<int>(out->size());
    }
  }
  auto scanStretch = [&](int64_t from, int64_t to, bool quiet) {
    ScanStretch(magnitude, signs, from, to, first, threshold, silence, allowance, windowFrames_, level, quiet, out);
  };
  // Any 15 frames in a row hold a block of eight at a multiple of eight:
  // for windows of 16 frames and more the scan looks for such all-quiet
  // blocks a vector at a time and walks out to the stretch around each.
  if (windowFrames_ < 16) {
    scanStretch(0, scanned, false);
  } else {
    const LoudTest loud(threshold);
    for (int64_t at = 0; at < scanned;) {
      const int64_t block = loud.NextQuietBlock(magnitude, at, scanned);
      if (block >= scanned) break;
      int64_t from = block;
      while (from > at && magnitude[from - 1] <= loud.limit) --from;
      const int64_t to = loud.NextLoud(magnitude, block + 8, scanned);
      if (to - from >= windowFrames_) scanStretch(from, to, true);
      at = to + 1;
    }
  }
  if (whole) scan_.found.emplace_back(level, *out);
  return static_cast<int>(out->size());
}

void NoiseSampleFinder::ReadScanFrames(int64_t first, int64_t last) {
  if (scan_.complete && scan_.object == object_ && scan_.first == first && scan_.last == last) return;
  scan_ = ScanFrames{};
  scan_.object = object_;
  scan_.first = first;
  scan_.last = last;
  if (last < first) {
    scan_.complete = true;
    return;
  }
  const NoiseSearchObject& o = *object_;
  const int channels = o.channels;
  const size_t total = static_cast<size_t>(last - first + 1);
  scan_.magnitude.resize(total);
  scan_.signs.resize(total);
  size_t filled = 0;
  // What was read is scanned: the arrays end at the last frame read.
  const auto keep = [this, &filled] {
    scan_.magnitude.resize(filled);
    scan_.signs.resize(filled);
  };
  constexpr int32_t kChunk = 4096;
  std::vector<float> chunk(static_cast<size_t>(kChunk) * channels);
  // Five bits a count (more channels than that saturate).
  const auto field = [](int32_t n) { return static_cast<uint16_t>(std::min(n, 31)); };
  for (int64_t base = first; base <= last; base += kChunk) {
    // A stop ends the reading too, and the next scan reads again.
    if (!Running()) {
      keep();
      return;
    }
    const int32_t frames = static_cast<int32_t>(std::min<int64_t>(kChunk, last - base + 1));
    if (!o.read(base, frames, chunk.data())) break;
    uint16_t* magnitude = scan_.magnitude.data() + filled;
    uint16_t* signs = scan_.signs.data() + filled;
    const float* in = chunk.data();
    // Saturated past twice full scale: thresholds stay at or under full
    // scale (0 dB).
    if (channels == 2) {
      // Without the channel loop, so that it runs on whole vectors.
      for (int32_t f = 0; f < frames; ++f) {
        const int32_t v0 = static_cast<int32_t>(in[2 * f]), v1 = static_cast<int32_t>(in[2 * f + 1]);
        magnitude[f] = static_cast<uint16_t>(std::min((std::abs(v0) + std::abs(v1)) / 2, 65535));
        signs[f] = static_cast<uint16_t>(((v0 > 0) + (v1 > 0)) | ((v0 < 0) + (v1 < 0)) << 5 |
                                         ((v0 == 0) + (v1 == 0)) << 10);
      }
    } else {
      for (int32_t f = 0; f < frames; ++f) {
        int32_t sum = 0, above = 0, below = 0, zero = 0;
        for (int c = 0; c < channels; ++c) {
          const int32_t v = static_cast<int32_t>(in[static_cast<size_t>(f) * channels + c]);
          above += v > 0;
          below += v < 0;
          zero += v == 0;
          sum += std::abs(v);
        }
        magnitude[f] = static_cast<uint16_t>(std::min(sum / channels, 65535));
        signs[f] = static_cast<uint16_t>(field(above) | field(below) << 5 | field(zero) << 10);
      }
    }
    filled += static_cast<size_t>(frames);
  }
  keep();
  scan_.complete = true;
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

bool NoiseSampleFinder::Next(bool play) {
  if (current_ + 1 < GetCandidateCount()) {
    ++current_;
    return Moved(play);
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
      UpdateDisplay();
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
      return Moved(play);
    }
    if (level_ >= 0 || !Running()) {
      UpdateDisplay();
      return false;
    }
  }
}

void NoiseSampleFinder::First(bool play) {
  if (candidates_.empty()) return;
  current_ = 0;
  (void)Moved(play);
}

bool NoiseSampleFinder::Previous(bool play) {
  if (current_ <= 0) return false;
  --current_;
  return Moved(play);
}

bool NoiseSampleFinder::Last(bool play) {
  if (candidates_.empty()) return false;
  current_ = GetCandidateCount() - 1;
  return Moved(play);
}
