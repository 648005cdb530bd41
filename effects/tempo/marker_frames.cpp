#include "effects/tempo/marker_frames.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/compute/grain_helpers.h"

namespace rx::tempo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(x pi / width) x width / (x pi): the band limit of a window of `width`.
double Sinc(int32_t x, int32_t width) {
  const double a = x * kPi / width;
  return std::sin(a) / a;
}

}  // namespace

void MarkerFrameQuality(int32_t quality, int32_t* frameLength, int32_t* overlap) {
  static constexpr int32_t kTable[7][2] = {{256, 6}, {512, 6}, {1024, 4}, {1024, 6}, {2048, 6}, {4096, 4}, {1024, 4}};
  const int32_t q = quality >= 0 && quality <= 6 ? quality : 2;
  if (frameLength) *frameLength = kTable[q][0];
  if (overlap) *overlap = kTable[q][1];
}

int32_t LongestMarkerFrame(int32_t onlyQuality) {
  if (onlyQuality < 0 || onlyQuality > 6) return GrainVocoder::kMaxFrameLength;
  int32_t length = 0;
  MarkerFrameQuality(onlyQuality, &length, nullptr);
  return 2 * length - 1;
}

bool BuildMarkerFrames(MarkerFrames* f, int32_t quality, double factor, const MarkerFrames* shared) {
  if (!f || !(factor > 0.0)) return false;
  int32_t length = 0, overlap = 0;
  MarkerFrameQuality(quality, &length, &overlap);
  const bool sharing = shared && shared != f && shared->frameLength == length && shared->overlap == overlap &&
                       shared->analysisWindow && shared->analysisWindow == shared->analysis.data();
  const float* window = sharing ? shared->analysisWindow : (f->analysis.empty() ? nullptr : f->analysis.data());
  if (f->quality == quality && f->frameLength == length && f->factor == factor && window &&
      f->analysisWindow == window)
    return false;
  f->quality = quality;
  f->frameLength = length;
  f->overlap = overlap;
  f->factor = factor;
  f->size = 2 * length - 1;
  f->half = (f->size - 1) / 2;
  f->outputHop = (f->size + 1) / overlap;
  const double inputHop = std::trunc((f->size + 1) / (overlap * factor));
  f->inputHop = inputHop < 1.0 ? 1 : static_cast<int32_t>(inputHop);
  f->grainLength = 2 * f->half + 1;
  if (sharing) {
    f->analysis.clear();
    f->synthesis.clear();
    f->analysisWindow = shared->analysisWindow;
    f->synthesisWindow = shared->synthesisWindow;
    return true;
  }
  f->analysisWindow = f->synthesisWindow = nullptr;
  try {
    f->analysis.assign(static_cast<size_t>(f->grainLength), 0.0f);
    f->synthesis.assign(static_cast<size_t>(f->grainLength), 0.0f);
  } catch (const std::bad_alloc&) {
    f->analysis.clear();
    f->synthesis.clear();
    return true;
  }
  f->analysisWindow = f->analysis.data();
  f->synthesisWindow = f->synthesis.data();
  const int32_t b = f->half;
  MakeHammingTaper(f->analysis.data(), b, b);
  MakeHammingTaper(f->synthesis.data(), b, b);
  for (int32_t i = 1; i <= b; ++i) {
    const float a = static_cast<float>(Sinc(i, length));
    const float s = static_cast<float>(Sinc(i, f->outputHop));
    f->analysis[static_cast<size_t>(b - i)] *= a;
    f->analysis[static_cast<size_t>(b + i)] *= a;
    f->synthesis[static_cast<size_t>(b - i)] *= s;
    f->synthesis[static_cast<size_t>(b + i)] *= s;
  }
  double sum = 0.0;
  for (float v : f->analysis) sum += v;
  // The synthesis window carries what the analysis normalisation takes off.
  for (float& v : f->synthesis) v = static_cast<float>(v * sum / 2.0);
  for (float& v : f->analysis) v = static_cast<float>(v * 2.0 / sum);
  return true;
}


namespace {

// A new factor maps the output from here on.
void Reanchor(MarkerStretchState& m, double factor) {
  m.factor = factor;
  m.anchorRead = m.readPosition;
  m.anchorWrite = m.writePosition;
}

// The cross-fade of neighbouring segments in process slots: short enough
// to stay inside one period of most sound, long enough not to click.
constexpr double kJoinSeconds = 0.0015;

// The longest frame and the widest shift the last grain is matched over.
constexpr int32_t kLongestFrame = GrainVocoder::kMaxFrameLength;
constexpr int32_t kWidestShift = 2048;

// The source of the last grain is moved by up to one output hop so its
// waveform continues the frames before it: those carry phases of their
// own, and a grain read where the hops put it would meet them out of
// phase in the cross-fade and dip. Answers the shift (source frames).
int64_t MatchLastGrain(const GrainProcessor& grains, const GrainSource& source, MarkerStretchState& m, int64_t end) {
  if (m.lastFrame < 0 || m.lastFrame >= grains.size() || !source.read) return 0;
  const Grain& g = grains.grain(m.lastFrame);
  const int32_t h = m.frames.outputHop;
  if (!g.inUse || !g.data || g.outputStart != m.writePosition - h) return 0;
  // The search runs inside one block: it compares at most 50 ms over
  // shifts of half the period of 43 Hz either way, coarsely (every second
  // shift on every fourth frame) and then finely around the best.
  const int32_t rate = m.vocoder.sampleRate();
  const int32_t span = std::min({g.length, m.frames.grainLength, h + rate / 20}) - h;
  const int32_t reach = std::min({h, kWidestShift, rate / 86});
  // The grain keeps at least a quarter hop of source to stretch.
  const int64_t latest = std::min<int64_t>(reach, end - m.readPosition - h / 4);
  std::vector<float>& align = m.scratch ? m.scratch->align : m.align;
  if (span <= 0 || static_cast<size_t>(2 * (span + 2 * reach)) > align.size()) return 0;
  // The source from read - reach, mono.
  float* x = align.data();
  const int32_t count = span + 2 * reach;
  const int32_t got = source.read(source.user, x, m.readPosition - reach, count);
  for (int32_t i = 0; i < count; ++i) x[i] = i < got ? 0.5f * (x[2 * i] + x[2 * i + 1]) : 0.0f;
  const float* tail = g.data + 2 * static_cast<int64_t>(h);
  auto score = [&](int32_t d, int32_t stride) {
    double dot = 0.0, energy = 0.0;
    for (int32_t t = 0; t < span; t += stride) {
      const double v = x[d + t];
      dot += v * 0.5 * (tail[2 * t] + tail[2 * t + 1]);
      energy += v * v;
    }
    // Of matches alike (the periods of a steady tone) the nearest wins: a
    // far shift leaves the grain much more to stretch.
    return energy > 0.0 ? dot / std::sqrt(energy) * (1.0 - 0.25 * std::abs(d - reach) / reach) : 0.0;
  };
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(2 * reach, reach + latest));
  double best = 0.0;
  int32_t at = -1;
  for (int32_t d = 0; d <= last; d += 2) {
    const double s = score(d, 4);
    if (s > best) best = s, at = d;
  }
  if (at < 0) return 0;
  best = 0.0;
  int32_t fine = at;
  for (int32_t d = std::max(0, at - 2); d <= std::min(last, at + 2); ++d) {
    const double s = score(d, 1);
    if (s > best) best = s, fine = d;
  }
  return fine - reach;
}

// A segment joined to the one before starts from its source as read,
// while the one before ends in the phases its frames have taken: met at
// the source position the cut gives, a steady tone under the join dips to
// three quarters or less where the two cross-fade. The segment's start
// is moved by up to a 220 Hz period either way to where its source
// continues what the segment before has laid just before the join (its
// last grain, when it is there already). Answers the shift (source frames).
int64_t MatchJoin(const GrainProcessor& grains, const GrainSource& source, MarkerStretchState& m) {
  if (!source.read || m.firstOutput <= 0) return 0;
  const Grain* before = nullptr;
  for (int32_t i = 0; i < grains.size(); ++i) {
    const Grain& g = grains.grain(i);
    if (!g.inUse || !g.data || g.outputStart >= m.firstOutput || g.outputStart + g.length < m.firstOutput) continue;
    if (!before || g.outputStart > before->outputStart) before = &g;
  }
  if (!before) return 0;
  const int32_t rate = m.vocoder.sampleRate();
  const int32_t reach = std::min(rate / 440, kWidestShift);
  const int32_t span = static_cast<int32_t>(std::min<int64_t>(rate / 100, m.firstOutput - before->outputStart));
  std::vector<float>& align = m.scratch ? m.scratch->align : m.align;
  if (span <= 0 || reach <= 0 || static_cast<size_t>(2 * (span + 2 * reach)) > align.size()) return 0;
  if (m.firstPosition - span - reach < 0) return 0;
  // The source over [start - span - reach, start + reach), mono.
  float* x = align.data();
  const int32_t count = span + 2 * reach;
  const int32_t got = source.read(source.user, x, m.firstPosition - span - reach, count);
  for (int32_t i = 0; i < count; ++i) x[i] = i < got ? 0.5f * (x[2 * i] + x[2 * i + 1]) : 0.0f;
  // What the segment before laid over the span before the join, mono.
  const float* laid = before->data + 2 * (m.firstOutput - span - before->outputStart);
  auto score = [&](int32_t d) {
    double dot = 0.0, energy = 0.0;
    for (int32_t t = 0; t < span; ++t) {
      const double v = x[d + t];
      dot += v * 0.5 * (laid[2 * t] + laid[2 * t + 1]);
      energy += v * v;
    }
    // Of matches alike the nearest wins.
    return energy > 0.0 ? dot / std::sqrt(energy) * (1.0 - 0.25 * std::abs(d - reach) / reach) : 0.0;
  };
  double best = 0.0;
  int32_t at = reach;
  for (int32_t d = 0; d <= 2 * reach; ++d) {
    const double v = score(d);
    if (v > best) best = v, at = d;
  }
  return at - reach;
}

}  // namespace

bool PrepareMarkerStretch(MarkerStretchState* state, int32_t sampleRate, CRealFFTBank* shared,
                          MarkerStretchScratch* scratch, int32_t onlyQuality) {
  if (!state) return false;
  state->grains.spectral = true;
  state->grains.vocoder = &state->vocoder;
  const int32_t longest = LongestMarkerFrame(onlyQuality);
  const size_t alignValues = 2 * static_cast<size_t>(kLongestFrame + 2 * kWidestShift);
  state->scratch = scratch;
  try {
    std::vector<float>& align = scratch ? scratch->align : state->align;
    if (align.size() < alignValues) align.assign(alignValues, 0.0f);
    if (scratch) state->align = {};
    if (scratch && onlyQuality >= 0 && onlyQuality <= 6) {
      // Slots of one quality lay the same windows: kept once for them all.
      MarkerFrames& w = scratch->windows;
      if (w.quality != onlyQuality || !w.analysisWindow) {
        w = MarkerFrames{};
        BuildMarkerFrames(&w, onlyQuality, 1.0);
        if (!w.analysisWindow) return false;
      }
    } else {
      // Room for the windows of any frame quality the run may take, so a
      // change of quality while playing rebuilds them in place.
      state->frames.analysis.reserve(static_cast<size_t>(longest));
      state->frames.synthesis.reserve(static_cast<size_t>(longest));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return state->vocoder.Prepare(sampleRate, shared, scratch ? &scratch->vocoder : nullptr, longest);
}

void ResetMarkerStretch(MarkerStretchState* state) {
  if (!state) return;
  MarkerStretchState& m = *state;
  MarkerFrames& f = m.frames;
  f.quality = -1;
  f.frameLength = f.overlap = f.size = f.half = f.outputHop = f.inputHop = f.grainLength = 0;
  f.factor = 0.0;
  f.analysis.clear();
  f.synthesis.clear();
  f.analysisWindow = f.synthesisWindow = nullptr;
  m.vocoder.ResetRun();
  m.grains = GrainSlotState{};
  if (m.vocoder.prepared()) {
    m.grains.spectral = true;
    m.grains.vocoder = &m.vocoder;
  }
  m.firstPosition = m.firstOutput = m.readPosition = m.writePosition = m.previousRead = 0;
  m.anchorRead = m.anchorWrite = 0;
  m.slotEnd = int64_t{1} << 40;
  m.limit = 0;
  m.outputEnd = kUnsetPosition;
  m.factor = 1.0;
  m.joinFade = 0;
  m.automation = FrameFactorSource{};
  m.finalState = m.done = m.restart = false;
  m.sequence = -1;
  m.lastFrame = -1;
  std::fill(m.align.begin(), m.align.end(), 0.0f);
  if (m.scratch) std::fill(m.scratch->align.begin(), m.scratch->align.end(), 0.0f);
}

int MarkerStretchBlock(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                       int32_t quality, bool first, MarkerStretchState* state) {
  if (!state) return kGrainNoMemory;
  // No factor, no frames: the block stays as it is.
  if (!(ratio > 0.0)) return kGrainAdded;
  MarkerStretchState& m = *state;
  m.grains.spectral = true;
  m.grains.vocoder = &m.vocoder;
  const bool restart = m.restart;
  if (first || restart) {
    const int64_t shift = m.joinFade > 0 ? MatchJoin(grains, source, m) : 0;
    m.readPosition = m.previousRead = m.anchorRead = m.firstPosition + shift;
    m.writePosition = m.anchorWrite = m.firstOutput;
    m.factor = ratio;
    m.done = false;
    m.restart = false;
    m.grains.startFlag = true;
    m.vocoder.Restart();
  } else if (ratio != m.factor && !m.automation.mean) {
    Reanchor(m, ratio);
  }
  const MarkerFrames* shared = m.scratch ? &m.scratch->windows : nullptr;
  if (BuildMarkerFrames(&m.frames, quality, m.factor, shared) || first || restart) {
    m.vocoder.SetFrames(m.frames.analysisWindow, m.frames.synthesisWindow, m.frames.grainLength, m.frames.outputHop);
  }
  if (!m.frames.analysisWindow) return kGrainNoMemory;
  if (m.grains.grainLength <= 0) m.grains.grainLength = m.frames.frameLength;
  const int64_t end = m.limit > 0 ? std::min(m.slotEnd, m.limit) : m.slotEnd;
  m.grains.slotEnd = end;
  const int32_t n = m.frames.grainLength;
  int result = kGrainAdded;
  while (m.writePosition < blockEnd && !m.done) {
    // A frame must find its source inside the segment and, when shrinking
    // below half, also end before the segment's output does: the walk
    // stops once less than n / factor is left.
    const int64_t needed = m.factor >= 1.0 ? n : std::max<int64_t>(2 * static_cast<int64_t>(n),
                                                                      static_cast<int64_t>(std::ceil(n / m.factor)));
    const bool runsOut = end < m.readPosition + needed;
    if (runsOut) {
      // The rest of the source, stretched so the segment ends exactly
      // where the factor puts it.
      const int64_t target =
          m.outputEnd < kUnsetPosition
              ? m.outputEnd
              : m.anchorWrite + RoundToInt(static_cast<double>(end - m.anchorRead) * m.factor, 0.5);
      if (!m.grains.startFlag) m.readPosition = std::min(end, m.readPosition + MatchLastGrain(grains, source, m, end));
      const int64_t rest = end - m.readPosition;
      const int64_t out = target - m.writePosition;
      if (rest > 0 && out > 0) {
        // Past the end by the join: the next segment fades in over it.
        const int32_t join = std::max(m.joinFade, 0);
        const int64_t beyond = join > 0 ? RoundToInt(join / m.factor, 0.5) : 0;
        GrainRequest r;
        r.sourceStart = m.readPosition;
        r.outputStart = m.writePosition;
        r.length = static_cast<int32_t>(std::min<int64_t>(rest + beyond, 1 << 30));
        r.sourceEnd = end + beyond;
        r.slotLength = end + beyond;
        r.endFrame = true;
        r.fadeIn = 0;
        r.fadeOut = std::max(m.grains.trailingTransition, join);
        GrainDescription d;
        d.timeFactor = m.factor;
        // Half a frame over the exact quotient: the stretch truncates.
        d.secondFactor = (static_cast<double>(out + join) + 0.5) / static_cast<double>(rest + beyond);
        m.grains.endFlag = true;
        result = grains.AddGrain(r, d, &m.grains, source);
        m.grains.endFlag = false;
      }
      m.readPosition = end;
      m.writePosition = std::max(m.writePosition, target);
      m.done = true;
      break;
    }
    if (m.automation.mean) {
      const double f = m.automation.mean(m.automation.user, m.readPosition, n) * ratio;
      if (f > 0.0 && f != m.factor) {
        Reanchor(m, f);
        if (BuildMarkerFrames(&m.frames, quality, f, shared)) {
          m.vocoder.SetFrames(m.frames.analysisWindow, m.frames.synthesisWindow, m.frames.grainLength,
                              m.frames.outputHop);
        }
      }
    }
    GrainRequest r;
    r.sourceStart = m.readPosition;
    r.outputStart = m.writePosition;
    r.length = n;
    r.sourceEnd = end;
    r.slotLength = end;
    r.noFade = true;
    if (m.grains.startFlag && m.joinFade > 0 && m.firstOutput > 0) {
      r.noFade = false;
      r.fadeIn = m.joinFade;
    }
    r.unitFactor = restart;
    GrainDescription d;
    d.timeFactor = m.factor;
    m.grains.frameHop = static_cast<int32_t>(m.readPosition - m.previousRead);
    result = grains.AddGrain(r, d, &m.grains, source);
    if (result != kGrainAdded) break;
    m.lastFrame = grains.lastAdded();
    m.grains.startFlag = false;
    m.previousRead = m.readPosition;
    m.writePosition += m.frames.outputHop;
    m.readPosition = m.anchorRead + RoundToInt(static_cast<double>(m.writePosition - m.anchorWrite) / m.factor, 0.5);
    if (m.finalState && m.readPosition >= end) m.done = true;
  }
  return result;
}

int MarkerStretchSlot(GrainProcessor& grains, const GrainSource& source, double ratio, int64_t blockEnd,
                      int32_t quality, ProcessSlot* slot, MarkerStretchState* state) {
  if (!slot || !state) return kGrainNoMemory;
  if (slot->inUse == 0) return kGrainAdded;
  const bool first = state->sequence != slot->sequence || slot->restart;
  if (first) {
    state->sequence = slot->sequence;
    state->firstPosition = slot->firstPosition;
    state->firstOutput = slot->firstOutput;
  }
  // A default run that goes on has no end yet: its segment end only marks
  // how far it has been decided, and its frames walk on until an output
  // end is set.
  const bool open = slot->outputEnd >= kUnsetPosition;
  state->slotEnd = open ? kUnsetPosition : slot->segmentEnd;
  state->limit = !open && slot->limit > 0 && slot->limit < kUnsetPosition ? slot->limit : 0;
  state->outputEnd = open ? kUnsetPosition : slot->outputEnd;
  state->finalState = slot->endOfRun;
  state->grains.grainLength = slot->grainLength;
  state->grains.leadingTransition = slot->leadingTransition;
  state->grains.trailingTransition = slot->trailingTransition;
  state->joinFade = static_cast<int32_t>(state->vocoder.sampleRate() * kJoinSeconds);
  slot->spectral = true;
  const int result = MarkerStretchBlock(grains, source, ratio, blockEnd, quality, first, state);
  // An open run is not finished by its read position passing the decided
  // end.
  slot->readPosition =
      open && !state->done ? std::min(state->readPosition, slot->segmentEnd - 1) : state->readPosition;
  slot->writePosition = state->writePosition;
  slot->firstGrain = false;
  slot->restart = false;
  if (state->done) slot->done = true;
  return result;
}

}  // namespace rx::tempo
