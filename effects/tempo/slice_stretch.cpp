#include "effects/tempo/slice_stretch.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/compute/grain_helpers.h"
#include "engine/core/diagnostic_trace.h"

namespace rx::tempo {

namespace {

// A cycle that never ends: the neutral ratio copies the source.
constexpr double kEndlessCycle = 1e12;
// Pieces per block at most, so a block always ends.
constexpr int kMaxPiecesPerBlock = 2000;

// Frames an onset keeps clear of a splice.
constexpr int32_t kOnsetClearance = 250;

// Results of the slicing steps.
constexpr int kSliceStepFailed = 0;  // a grain could not be added
constexpr int kSliceStepLaid = 1;
constexpr int kSliceStepEnd = 2;     // the slot reached its output end

// A slot with an output end: the cycle being opened is cut there, and the
// slot is done once its pieces reach it. True when done.
bool SegmentEndFit(ProcessSlot* s, bool opening) {
  if (!s || s->outputEnd == kUnsetPosition) return false;
  if (opening) s->cycleEnd = std::min(s->cycleEnd, s->outputEnd);
  if (s->pieceWrite >= s->outputEnd) s->done = true;
  return s->done;
}

int32_t Radius(int32_t u) { return std::max(u / 2, 1); }

// Source frames and output frames of one splice cycle at ratio x.
void CycleLengths(double x, int32_t u, double* in, double* out) {
  if (x > 1.0) {
    *in = u / (x - 1.0);
  } else if (x < 1.0) {
    *in = u / (1.0 - x);
  } else {
    *in = kEndlessCycle;
  }
  *in = std::min(*in, kEndlessCycle);
  *out = x == 1.0 ? *in : *in * x;
}


// Opens the slot's next splice cycle at its current output position.
void OpenCycle(const SliceJob& job, ProcessSlot* s) {
  const int32_t u = job.grainLength;
  double in = 0.0, out = 0.0;
  CycleLengths(job.ratio, u, &in, &out);
  // Inside a cycle the source runs on at the output's pace, so it drifts
  // from where the ratio would read by (out - in) frames in all; starting
  // half that early keeps the output within half a grain of its place.
  // The first cycle of a slot starts exactly at its position.
  const double centre = s->firstGrain || out > 1e9 ? 0.0 : (out - in) / 2.0;
  int64_t nominal = static_cast<int64_t>(std::floor(s->cycleRead - centre + 0.5));
  // Inside a cycle the source runs ahead of the ratio's place, up to half
  // the cycle's drift: near the end of the data the last cycles would read
  // past it and splice silence into the sound. A cycle that starts before
  // the data's stretched end starts early enough to reach the data's end,
  // fade-out included, no sooner than the stretched end (or its own end).
  if (job.dataEnd && out <= 1e9) {
    const int32_t r = Radius(u);
    const int64_t span = static_cast<int64_t>(std::ceil(out));
    const int64_t end = job.dataEnd(job.user, nominal, nominal + span + u + 2 * r);
    if (end >= 0) {
      const double stretchedEnd = s->cycleOutput + (static_cast<double>(end) - s->cycleRead) * job.ratio;
      if (static_cast<double>(s->cycleWrite) < stretchedEnd) {
        const int64_t reach =
            std::max<int64_t>(std::min<int64_t>(span, static_cast<int64_t>(std::ceil(stretchedEnd)) - s->cycleWrite), u);
        // The cycle's last piece fades out over u more, while the next one
        // fades in: that too is read from the data.
        nominal = std::max<int64_t>(std::min(nominal, end - reach - u - r), 0);
      }
    }
  }
  int32_t lag = 0;
  int32_t r = Radius(u);
  if (s->onsetSplice) {
    // The cycle starts at the onset's place, which its first piece reaches
    // after the cross-fade. The splice below may read the piece's source
    // later by no more than keeps the onset clear of the fade-in.
    nominal = RoundToInt(s->cycleRead - (s->cycleOutput - static_cast<double>(s->cycleWrite)), 0.5);
    const double room = s->cycleOutput - static_cast<double>(s->cycleWrite) - s->incomingFade;
    r = static_cast<int32_t>(std::clamp(std::floor(room), 1.0, static_cast<double>(r)));
    s->onsetSplice = false;
  }
  if (!s->firstGrain && job.scratch && u <= job.scratch->maxGrain) {
    // The previous piece fades out over [cycleWrite, cycleWrite + u) with
    // the source at its offset; the new cycle starts where the source
    // continues that best. Before an onset too: the cross-fade lies ahead
    // of it, where nothing masks two pieces out of phase.
    ReadSourceFrames(job.source, s->cycleWrite + s->offset, u, job.scratch->target.get());
    ReadSourceFrames(job.source, nominal - r, u + 2 * r, job.scratch->candidates.get());
    lag = FindSplice(job.scratch->target.get(), job.scratch->candidates.get(), u, r, 2);
  }
  if (nominal + lag < 0) lag = static_cast<int32_t>(-nominal);
  s->offset = nominal + lag - s->cycleWrite;
  s->spliceOffset = lag;
  s->cycleRatio = job.ratio;
  s->cycleEnd = RoundToInt(s->cycleOutput + out, 0.5);
  (void)SegmentEndFit(s, true);
  // Pieces cross-fade over a grain, or over the whole cycle when it is
  // shorter (shrinking below half): never more than two pieces overlap, so
  // their fades add up to one.
  s->trailingTransition = static_cast<int32_t>(std::clamp(std::floor(out), 1.0, static_cast<double>(u)));
  s->longSplice = static_cast<int32_t>(std::min(in, 1e9));
  s->shortSplice = static_cast<int32_t>(std::min(out, 1e9));
  s->cycleOpen = true;
  s->cycleStartRead = s->cycleRead;
  s->cycleStartOutput = s->cycleOutput;
  // What the cycle moves on by, kept exact for the next one.
  s->cycleRead += in;
  s->cycleOutput += out;
}

// Ends an open cycle early at the current piece (the ratio changed): the
// next cycle starts where the source of this one got to.
void CloseCycleEarly(ProcessSlot* s) {
  s->cycleRead = static_cast<double>(s->pieceWrite + s->offset);
  s->cycleOutput = static_cast<double>(s->pieceWrite);
  s->cycleEnd = s->pieceWrite;
  s->cycleOpen = false;
}

// The first onset of the job's positions that the piece [from, to) would
// carry into its fade-out (or its clearance): *onset takes it (0: none, or
// one close behind the last onset, which the cycle takes along) and the
// answer is how far the piece's end moves back so it ends before it.
// Segment slots start at their onsets and look for none.
int64_t OnsetShift(const SliceJob& job, int64_t from, int64_t to, ProcessSlot* s, int64_t* onset) {
  *onset = 0;
  if (!job.positions || !s || s->kind == kSubProcessKind) return 0;
  // The piece's fade-out and the clearance lie beyond its end.
  const int64_t clearance = s->trailingTransition + kOnsetClearance;
  from += clearance;
  to += clearance;
  if (job.lookAhead) job.lookAhead(job.user, to);
  while (s->positionIndex < job.positionCount && job.positions[s->positionIndex] != 0 &&
         job.positions[s->positionIndex] <= from)
    ++s->positionIndex;
  if (s->positionIndex >= job.positionCount || job.positions[s->positionIndex] == 0 ||
      job.positions[s->positionIndex] >= to)
    return 0;
  const int64_t at = job.positions[s->positionIndex++];
  // An onset close behind the last one stays where the cycle takes it: a
  // splice between them would double the first.
  if (s->lastOnset >= 0 && at - s->lastOnset < 4 * clearance) return 0;
  *onset = at;
  return to - at;
}

// The next piece of the open cycle without a splice search: u + 2500
// frames while the cycle has room for that and half another, else the
// rest of the cycle.
int SliceStepPlain(const SliceJob& job, ProcessSlot* s, int* result) {
  const int32_t u = job.grainLength;
  const int64_t remaining = s->cycleEnd - s->pieceWrite;
  const int64_t plainStep = u + kPlainPieceStep;
  int64_t step = remaining >= plainStep + plainStep / 2 ? plainStep : remaining;
  GrainRequest r;
  r.outputStart = s->pieceWrite;
  r.sourceStart = s->pieceWrite + s->offset;
  const int32_t fade = s->trailingTransition;
  // An onset this piece would carry into its fade-out ends the piece
  // before it; the next cycle plays it whole, at its place.
  int64_t onset = 0;
  step -= OnsetShift(job, r.sourceStart, r.sourceStart + step, s, &onset);
  r.length = static_cast<int32_t>(step + fade);
  r.sourceEnd = r.sourceStart + r.length;
  r.slotLength = int64_t{1} << 62;
  r.fadeIn = s->incomingFade;
  r.fadeOut = fade;
  GrainSlotState fades;
  *result = job.grains->AddGrain(r, GrainDescription{}, &fades, job.source);
  if (*result != kGrainAdded) return kSliceStepFailed;
  s->firstGrain = false;
  s->incomingFade = fade;
  s->pieceWrite += step;
  if (onset > 0) {
    // The next cycle starts here and runs on from the onset's place.
    s->lastOnset = onset;
    s->cycleRead = static_cast<double>(onset);
    s->cycleOutput = s->cycleStartOutput + (static_cast<double>(onset) - s->cycleStartRead) * s->cycleRatio;
    // Never into the cross-fade: the onset comes after the new piece's
    // fade-in, wherever the splice search moves the piece's source.
    s->cycleOutput = std::max(s->cycleOutput, static_cast<double>(s->pieceWrite + fade + kOnsetClearance));
    s->cycleEnd = s->pieceWrite;
    s->cycleOpen = false;
    s->onsetSplice = true;
  }
  s->writePosition = s->pieceWrite;
  // A segment's slot is free once its read position reaches the end, so
  // the splice jitter must not take it there before its last piece.
  s->readPosition = s->pieceWrite + s->offset;
  if (s->kind == kSubProcessKind) s->readPosition = std::min(s->readPosition, s->segmentEnd - 1);
  return SegmentEndFit(s, false) ? kSliceStepEnd : kSliceStepLaid;
}

// The step that opens the slot's next splice cycle: where the source best
// continues the piece fading out (FindSplice), then its first piece.
// *result takes the AddGrain result.
int SliceStep(const SliceJob& job, ProcessSlot* s, int* result) {
  s->cycleOpen = false;
  s->cycleWrite = s->pieceWrite;
  OpenCycle(job, s);
  if (s->done) return kSliceStepEnd;
  if (s->cycleEnd <= s->pieceWrite) {
    // A cycle shorter than a frame: nothing to lay, the next one goes on.
    s->cycleOpen = false;
    return kSliceStepLaid;
  }
  return SliceStepPlain(job, s, result);
}

}  // namespace

bool SliceScratch::Reserve(int32_t grain) {
  if (grain <= maxGrain) return true;
  const int64_t values = 2 * (2 * static_cast<int64_t>(grain) + 2);
  std::unique_ptr<float[]> t(new (std::nothrow) float[static_cast<size_t>(2 * static_cast<int64_t>(grain))]);
  std::unique_ptr<float[]> c(t ? new (std::nothrow) float[static_cast<size_t>(values)] : nullptr);
  if (!t || !c) {
    target.reset();
    candidates.reset();
    candidateValues = 0;
    maxGrain = 0;
    return false;
  }
  target = std::move(t);
  candidates = std::move(c);
  candidateValues = values;
  maxGrain = grain;
  return true;
}

void ReadSourceFrames(const GrainSource& source, int64_t pos, int32_t n, float* stereo) {
  const int32_t got = source.read ? std::clamp(source.read(source.user, stereo, pos, n), 0, n) : 0;
  std::fill(stereo + 2 * static_cast<int64_t>(got), stereo + 2 * static_cast<int64_t>(n), 0.0f);
}

int32_t FindSplice(const float* target, const float* candidates, int32_t length, int32_t radius, int32_t channels) {
  if (!target || !candidates || length <= 0 || radius <= 0 || channels < 1) {
    rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Problem Korrelation");
    return 0;
  }
  const int64_t values = static_cast<int64_t>(length) * channels;
  double targetEnergy = 0.0;
  for (int64_t i = 0; i < values; ++i) targetEnergy += static_cast<double>(target[i]) * target[i];
  if (targetEnergy <= 1e-12) return 0;
  // Full resolution: the correlation at lag k over every frame.
  auto fine = [&](int32_t k) {
    double sum = 0.0, energy = 0.0;
    const float* c = candidates + static_cast<int64_t>(k) * channels;
    for (int64_t i = 0; i < values; ++i) {
      sum += static_cast<double>(target[i]) * c[i];
      energy += static_cast<double>(c[i]) * c[i];
    }
    return sum / std::sqrt(energy + 1e-9);
  };
  // Coarse: every second lag on sums of frame pairs (a gentle low-pass, so
  // a lag between two tested ones still shows), then the neighbours in full.
  auto coarse = [&](int32_t k) {
    double sum = 0.0, energy = 0.0;
    const float* c = candidates + static_cast<int64_t>(k) * channels;
    for (int64_t i = 0; i + 1 < length; i += 2) {
      for (int32_t ch = 0; ch < channels; ++ch) {
        const int64_t at = i * channels + ch;
        const double a = static_cast<double>(target[at]) + target[at + channels];
        const double b = static_cast<double>(c[at]) + c[at + channels];
        sum += a * b;
        energy += b * b;
      }
    }
    return sum / std::sqrt(energy + 1e-9);
  };
  int32_t best = radius;
  double bestScore = -1e300;
  // Among similar matches the one nearer the nominal place wins: it keeps
  // the output nearer where the ratio puts it.
  auto near = [&](int32_t k, double v) { return v > 0.0 ? v * (1.0 - 0.3 * std::abs(k - radius) / radius) : v; };
  for (int32_t k = 0; k <= 2 * radius; k += 2) {
    const double v = near(k, coarse(k));
    if (v > bestScore) bestScore = v, best = k;
  }
  const int32_t around = best;
  bestScore = -1e300;
  for (int32_t k = std::max(0, around - 3); k <= std::min(2 * radius, around + 3); ++k) {
    const double v = near(k, fine(k));
    if (v > bestScore) bestScore = v, best = k;
  }
  return best - radius;
}

int SliceStretchBlock(const SliceJob& job, ProcessSlot* s, int64_t blockEnd, bool first) {
  if (!s || !job.grains || job.grainLength <= 0 || !(job.ratio > 0.0)) return kGrainNoMemory;
  if (first || s->restart) {
    s->restart = false;
    s->firstGrain = true;
    s->cycleOpen = false;
    s->done = false;
    s->cycleRead = static_cast<double>(s->firstPosition);
    s->cycleOutput = static_cast<double>(s->firstOutput);
    s->cycleWrite = s->pieceWrite = s->firstOutput;
    s->offset = s->firstPosition - s->firstOutput;
    s->readPosition = s->firstPosition;
    s->writePosition = s->firstOutput;
    s->incomingFade = s->leadingTransition;
    s->positionIndex = 0;
    s->lastOnset = -1;
    s->onsetSplice = false;
  }
  int result = kGrainAdded;
  for (int pieces = 0; pieces < kMaxPiecesPerBlock && s->pieceWrite < blockEnd && !s->done; ++pieces) {
    if (SegmentEndFit(s, false)) break;
    if (s->cycleOpen && s->cycleRatio != job.ratio) CloseCycleEarly(s);
    const bool opens = !s->cycleOpen || s->pieceWrite >= s->cycleEnd;
    const int step = opens ? SliceStep(job, s, &result) : SliceStepPlain(job, s, &result);
    if (step != kSliceStepLaid) break;
  }
  (void)SegmentEndFit(s, false);
  return result;
}

double AutomatedSliceRatio(double ratio, bool automation) {
  return automation && ratio > 0.95 && ratio < 1.05 ? 1.0 : ratio;
}

}  // namespace rx::tempo
