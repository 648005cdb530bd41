#include "platform/declick/dscr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/declick/ar_repair.h"

namespace {

using dscr::kArOrder;
using dscr::kMaxRunLength;

constexpr int kChannels = 2;
constexpr int kBlockFrames = kDscrBlockBytes / (kChannels * 4);  // 1792
constexpr int kAheadFrames = kDscrLatencyBytes / (kChannels * 4);  // 256
// Audio before the block that is already out: the left context of the
// model and of runs at the block's start.
constexpr int kBehindFrames = 512;
constexpr int kSpan = kBehindFrames + kBlockFrames + kAheadFrames;
// The block's first frame in the history; it leaves the library now.
constexpr int kRegionStart = kBehindFrames;
constexpr int kRegionEnd = kRegionStart + kBlockFrames;
// The residual's scale is the robust scale of windows of kSegment around
// points kScaleHop apart, followed in a straight line between them, so that
// a loud passage does not hide the clicks of a quiet one next to it. A
// scale that stepped at fixed segment edges put a syllable's onset, or the
// voiced sound after a pause, many times above the scale of the quiet audio
// it shared a segment with: the whole loud stretch up to the edge was then
// taken for one long click and interpolated away.
constexpr int kSegment = 256;
constexpr int kScaleHop = kSegment / 2;
// Flags closer than this belong to one click: a click's residual dips
// between its edges when its shape is smooth.
constexpr int kJoinGap = 16;
// Runs this close are repaired as one: a long click's body can leave a
// quiet stretch between two runs, and kept as audio it would pin the
// interpolation of both to the click's level.
constexpr int kMergeGap = 16;
// Crackles are short and dense: two of them a few samples apart are two
// damages with clean audio between, and repaired as one the clean audio
// goes with them. Only crackles at most one sample apart are one run.
constexpr int kCrackleMergeGap = 1;
// The longest quiet stretch between a click's onset and its end.
constexpr int kPairGap = kArOrder;
// Runs whose residual peak comes within this factor of the loudest one's
// are taken as certain clicks when the model is checked (see ProcessChannel).
constexpr double kLoudRatio = 8.0;
constexpr int kCrackleMaxLength = 12;
// Crackle that stands far above the residual's scale (in the quiet between
// words, where the scale is tiny) rings above the threshold for many
// samples once a low-pass has smeared it, so its marked run outgrows the
// short limit: such a run may reach this far. A quiet crackle keeps the
// short limit, so that it is not repaired over more than it spoils.
constexpr int kLoudCrackleMaxLength = 64;
constexpr double kLoudCrackleRatio = 4.0;
constexpr int kMaxRunsPerBlock = 512;
constexpr int kRefits = 2;
// Below about -114 dBFS a residual is rounding, not a click.
constexpr double kScaleFloor = 2e-6;

constexpr int kScanStart = kRegionStart - dscr::kArOrder;
constexpr int kScanEnd = kSpan - dscr::kArOrder;
// The first point is the scan's start, the last its end.
constexpr int kScalePoints = (kScanEnd - kScanStart + kScaleHop - 1) / kScaleHop + 1;

struct Cluster {
  int firstF, lastF, firstB, lastB;
  bool strong;
  double peak;  // the largest residual in it, in units of the scale
  int Start() const { return firstF >= 0 ? firstF : firstB; }
  int End() const { return lastB >= 0 ? lastB : lastF; }
};

struct RunSpan {
  int start;
  int length;
  double peak;
  // The audio starts within the model's left context: the run is predicted
  // backwards from its right context alone.
  bool openLeft;
  bool click;
};

struct Instance {
  // Per channel, the last kSpan input frames: behind, block, look-ahead.
  float history[kChannels][kSpan] = {};
  // The same frames as given, before any repair: what a repair is judged
  // against.
  float input[kChannels][kSpan] = {};
  int64_t received = 0;  // frames given to the instance since InitDscr
  // Frames of audio since InitDscr or the last flush (a silent block with
  // zero settings, given before the instance changes hands): the history
  // before them is no part of the signal now playing.
  int64_t given = 0;
  // Where that audio starts in the history (0 once it fills the span).
  int streamStart = 0;
  DscrRun memory[kDscrRunMemory] = {};
  int64_t repaired = 0;
  // Scratch of one channel's analysis.
  double x[kSpan];
  double windowed[kSpan];
  double forward[kSpan];
  double backward[kSpan];
  double damage[kSpan];
  double segment[kSegment / 4 + 1];
  double scaleF[kScalePoints];
  double scaleB[kScalePoints];
  RunSpan runs[kMaxRunsPerBlock];
  RunSpan loud[kMaxRunsPerBlock];
  RunSpan found[kMaxRunsPerBlock];
  RunSpan clickRuns[kMaxRunsPerBlock];
  RunSpan crackleRuns[kMaxRunsPerBlock];
  Cluster clusters[kMaxRunsPerBlock];
  dscr::InterpolationScratch interpolation;
};

Instance g_instances[kDscrInstances];
double g_fitWindow[kSpan];
// Before the instance has a whole span, its first block alone.
static_assert(2 * kBlockFrames >= kSpan);
double g_firstFitWindow[kBlockFrames];
std::atomic<bool> g_open{false};
std::atomic<int32_t> g_inits{0};
std::atomic<int32_t> g_exits{0};

// Residual scale of a segment: the median of |e| as a Gaussian sigma, so
// that a few clicks inside it do not lift it. Every fourth value is enough
// for a median and a quarter of the work.
double SegmentScale(const double* e, int from, int to, double* work) {
  int n = 0;
  for (int i = from; i < to; i += 4) work[n++] = std::fabs(e[i]);
  if (n == 0) return kScaleFloor;
  std::nth_element(work, work + n / 2, work + n);
  return std::max(work[n / 2] * 1.4826, kScaleFloor);
}

bool InBlock(int start) { return start >= kRegionStart && start < kRegionEnd; }

int ScalePoint(int j) { return std::min(kScanStart + j * kScaleHop, kScanEnd); }

// Thresholds in units of the residual's scale. The sensitivity scales the
// click threshold by an octave over its range, around the default.
double ClickFactor(float amount, float sensitivity) {
  return (4.0 + 8.0 * (1.0 - amount)) * std::exp2((kDscrDefaultSensitivity - sensitivity) / 100.0);
}
// Between the whole levels the threshold moves in a straight line; below
// level 1 it rises without bound towards level 0 (off).
double CrackleFactor(float level) {
  static constexpr double kFactors[5] = {0.0, 5.5, 4.5, 3.5, 3.0};
  if (level < 1.0f) return kFactors[1] / level;
  const int whole = std::min(static_cast<int>(level), 3);
  const double part = static_cast<double>(level) - whole;
  return kFactors[whole] + (kFactors[whole + 1] - kFactors[whole]) * part;
}

// Turns the residuals in Instance::forward and ::backward into |e| / scale
// over the scan.
void Normalise(Instance& in) {
  double* zf = in.forward;
  double* zb = in.backward;
  for (int j = 0; j < kScalePoints; ++j) {
    const int from = std::max(ScalePoint(j) - kSegment / 2, kScanStart);
    const int to = std::min(ScalePoint(j) + kSegment / 2, kScanEnd);
    in.scaleF[j] = SegmentScale(zf, from, to, in.segment);
    in.scaleB[j] = SegmentScale(zb, from, to, in.segment);
  }
  for (int j = 0; j + 1 < kScalePoints; ++j) {
    const int from = ScalePoint(j);
    const int to = ScalePoint(j + 1);
    for (int i = from; i < to; ++i) {
      const double w = static_cast<double>(i - from) / (to - from);
      zf[i] = std::fabs(zf[i]) / (in.scaleF[j] + (in.scaleF[j + 1] - in.scaleF[j]) * w);
      zb[i] = std::fabs(zb[i]) / (in.scaleB[j] + (in.scaleB[j + 1] - in.scaleB[j]) * w);
    }
  }
}

struct Thresholds {
  double low;   // a flag
  double high;  // a click (else a crackle run, when crackle is on)
  bool clicks, crackle;
};

Thresholds ThresholdsFor(float amount, float level, float sensitivity) {
  Thresholds t;
  t.clicks = amount > 0.0f;
  t.crackle = level > 0.0f;
  t.high = t.clicks ? ClickFactor(amount, sensitivity) : HUGE_VAL;
  t.low = t.crackle ? std::min(t.high, CrackleFactor(level)) : t.high;
  return t;
}

// Residuals that look across the start of the audio now playing see the
// step from the silence before it: they are no evidence of a click. The
// backward residual from the start on looks only into the audio.
void QuietBeforeStream(Instance& in) {
  const int forwardEnd = std::min(in.streamStart + kArOrder, kScanEnd);
  for (int i = kScanStart; i < forwardEnd; ++i) in.forward[i] = 0.0;
  const int backwardEnd = std::min(in.streamStart, kScanEnd);
  for (int i = kScanStart; i < backwardEnd; ++i) in.backward[i] = 0.0;
}

// Whether x[from .. to) holds one value (digital silence, the plateau of a
// square wave).
bool Flat(const double* x, int from, int to) {
  for (int i = from + 1; i < to; ++i)
    if (x[i] != x[from]) return false;
  return true;
}

// A run between a flat stretch and moving audio is where audio begins or
// ends (after digital silence, at its last sample before it), and a run
// between two flat stretches of different levels is the edge of a square
// wave: neither is a click, and no model of the audio on one side
// predicts the other.
constexpr int kFlatSide = 8;
bool EdgeOfFlatAudio(const double* x, int start, int end, bool openLeft) {
  const bool leftFlat = !openLeft && Flat(x, start - kFlatSide, start);
  const bool rightFlat = Flat(x, end + 1, end + 1 + kFlatSide);
  if (leftFlat != rightFlat) return true;
  return leftFlat && x[start - 1] != x[end + 1];
}

constexpr int kOpenOnsetReach = 4;

// The residual's scale at a frame of the scan, as Normalise follows it.
double ScaleAt(const double* scale, int i) {
  const int j = std::clamp((i - kScanStart) / kScaleHop, 0, kScalePoints - 2);
  const int from = ScalePoint(j);
  const int to = ScalePoint(j + 1);
  const double w = std::clamp(static_cast<double>(i - from) / (to - from), 0.0, 1.0);
  return scale[j] + (scale[j + 1] - scale[j]) * w;
}

// Splits x[from .. to] by what its repair would take away: the stretches
// that the model's interpolation changes by more than `low` times the
// residual's scale are damage, each handed to `take` as a run; the samples
// between them it reproduces are audio.
template <typename Take>
void SplitByDamage(Instance& in, const double* a, int from, int to, double low, double peak, Take& take) {
  from = std::max(from, kArOrder);
  to = std::min(to, kSpan - kArOrder - 1);
  double* damage = in.damage;
  for (int s0 = from; s0 <= to; s0 += dscr::kMaxRunLength) {
    const int len = std::min(dscr::kMaxRunLength, to - s0 + 1);
    double saved[dscr::kMaxRunLength];
    std::copy(in.x + s0, in.x + s0 + len, saved);
    const bool ok = dscr::InterpolateRun(in.x, kSpan, s0, len, a, &in.interpolation);
    for (int i = 0; i < len; ++i) {
      damage[s0 + i] = ok ? saved[i] - in.x[s0 + i] : HUGE_VAL;
      in.x[s0 + i] = saved[i];
    }
  }
  auto marked = [&](int i) { return std::fabs(damage[i]) > low * ScaleAt(in.scaleF, i); };
  for (int i = from; i <= to;) {
    if (!marked(i)) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 <= to && (marked(j + 1) || (j + 2 <= to && marked(j + 2)))) ++j;
    take(i - 1, j + 1, peak, false, false);
    i = j + 1;
  }
}

// Finds the runs of one channel from the normalised residuals into
// `runs`, in order; answers how many. Only runs that start in the block,
// unless `wholeSpan`: then also those before and after it that can be
// repaired. `a` is the model the residuals come from.
int FindRuns(Instance& in, const Thresholds& t, bool wholeSpan, const double* a, RunSpan* runs) {
  const double* zf = in.forward;
  const double* zb = in.backward;
  const bool clicks = t.clicks;
  const bool crackle = t.crackle;
  const double high = t.high;
  const double low = t.low;
  const int scanStart = kScanStart;
  const int scanEnd = kScanEnd;

  // Forward excess marks a click's onset and smears after it; backward
  // excess marks its end and smears before it. A cluster of flags spans
  // both; the run is taken from its first forward to its last backward flag.
  Cluster* clusters = in.clusters;
  int found = 0;
  for (int n = scanStart; n < scanEnd && found < kMaxRunsPerBlock;) {
    if (!(zf[n] > low || zb[n] > low)) {
      ++n;
      continue;
    }
    Cluster c{-1, -1, -1, -1, false, 0.0};
    int last = n;
    for (int i = n; i < scanEnd && i - last <= kJoinGap; ++i) {
      if (zf[i] > low) {
        if (c.firstF < 0) c.firstF = i;
        c.lastF = last = i;
      }
      if (zb[i] > low) {
        if (c.firstB < 0) c.firstB = i;
        c.lastB = last = i;
      }
      if (zf[i] > high || zb[i] > high) c.strong = true;
      c.peak = std::max(c.peak, std::max(zf[i], zb[i]));
    }
    n = last + 1;
    clusters[found++] = c;
  }

  // Checks one run and adds it to `runs`, joined to the one before when
  // they lie close.
  int count = 0;
  auto take = [&](int start, int end, double peak, bool strong, bool longCrackle) {
    // Nothing before the audio now playing is repaired; a run whose left
    // context reaches before it is predicted from the right.
    start = std::max(start, in.streamStart);
    if (end < start) return;
    const bool openLeft = start - kArOrder < in.streamStart;
    // Without audio before it, a click's onset shows in the backward
    // residual alone, which blurs it: the run reaches a few samples further
    // back. Only a certain click is repaired there, on the evidence of one
    // side alone.
    if (openLeft) start = std::max(in.streamStart, start - kOpenOnsetReach);
    const int length = end - start + 1;
    if (start < kArOrder || (!wholeSpan && !InBlock(start))) return;
    if (length > kMaxRunLength || end + kArOrder >= kSpan) return;
    if (EdgeOfFlatAudio(in.x, start, end, openLeft)) return;
    const bool isClick = clicks && strong;
    const int crackleMax = longCrackle && peak >= kLoudCrackleRatio * low ? kLoudCrackleMaxLength : kCrackleMaxLength;
    const bool isCrackle = crackle && length <= crackleMax && !openLeft;
    if (!isClick && !isCrackle) return;
    if (count > 0) {
      RunSpan& prev = runs[count - 1];
      const int gap = isClick || prev.click ? kMergeGap : kCrackleMergeGap;
      if (start - (prev.start + prev.length) <= gap && end - prev.start + 1 <= kMaxRunLength &&
          !EdgeOfFlatAudio(in.x, prev.start, end, prev.openLeft)) {
        prev.length = std::max(prev.length, end - prev.start + 1);
        prev.peak = std::max(prev.peak, peak);
        prev.click = prev.click || isClick;
        return;
      }
    }
    if (count < kMaxRunsPerBlock) runs[count++] = RunSpan{start, length, peak, openLeft, isClick};
  };
  for (int k = 0; k < found; ++k) {
    Cluster c = clusters[k];
    // A one-sided cluster right after or before another is the smear of
    // that one's residual, not a click of its own.
    if (c.firstB < 0 && k > 0 && c.firstF - clusters[k - 1].End() <= kArOrder) continue;
    // Near the start of the audio the forward residual is silenced: an end
    // alone there is a click's only evidence.
    const bool atAudioStart = c.firstB >= 0 && c.firstB < in.streamStart + kArOrder;
    if (c.firstF < 0 && !atAudioStart && k + 1 < found && clusters[k + 1].Start() - c.lastB <= kArOrder) continue;
    // A click with a smooth body leaves its onset to the forward residual
    // and its end to the backward one, with too quiet a gap between to join
    // them: an onset followed closely by a cluster that begins with an end
    // is one click, when the onset has no end of its own or that cluster
    // is an end alone (and not the smear of a click after it).
    if (c.firstF >= 0 && k + 1 < found) {
      const Cluster& next = clusters[k + 1];
      const bool endsFirst = next.firstB >= 0 && (next.firstF < 0 || next.firstB <= next.firstF);
      const bool openOnset = c.lastB < c.lastF;
      const bool endAlone = next.firstF < 0 && !(k + 2 < found && clusters[k + 2].Start() - next.lastB <= kArOrder);
      if (endsFirst && (openOnset || endAlone) && next.firstB - std::max(c.lastF, c.lastB) <= kPairGap) {
        if (c.firstB < 0) c.firstB = next.firstB;
        c.lastB = next.lastB;
        c.lastF = std::max(c.lastF, next.lastF);
        c.strong = c.strong || next.strong;
        c.peak = std::max(c.peak, next.peak);
        ++k;
      }
    }
    int start = c.Start();
    int end = c.End();
    if (end < start) std::swap(start, end);
    // One sample either side for the edges the residual blurs.
    --start;
    ++end;
    if (crackle && !(clicks && c.strong) && end - start + 1 > kCrackleMaxLength) {
      // A crackle's residual smears kArOrder samples past each side of it;
      // in quiet or very predictable audio the smear of crackles close
      // together stands above the threshold and joins them, with the clean
      // audio between, into one run too long for crackle, which was then
      // left in the audio whole. Inside such a cluster the damage lies
      // where the forward residual (the onset and after) and the backward
      // residual (the end and before) both stand out; where the smear lifts
      // both even there, the repair itself tells damage from audio.
      for (int i = std::max(start, scanStart); i <= end && i < scanEnd;) {
        if (!(std::min(zf[i], zb[i]) > low)) {
          ++i;
          continue;
        }
        int j = i;
        double peak = 0.0;
        while (j + 1 <= end && j + 1 < scanEnd && std::min(zf[j + 1], zb[j + 1]) > low) ++j;
        for (int m = i; m <= j; ++m) peak = std::max(peak, std::max(zf[m], zb[m]));
        if (j - i + 3 > kCrackleMaxLength) {
          // Over digital silence the smear joins even the cores; there the
          // audio itself shows the damage: what moves between samples that
          // keep one value.
          const double* x = in.x;
          auto still = [&](int m) { return x[m] == x[m - 1] && x[m] == x[m + 1]; };
          for (int m = i; m <= j;) {
            if (still(m)) {
              ++m;
              continue;
            }
            int e = m;
            while (e + 1 <= j && !still(e + 1)) ++e;
            take(m, e, peak, false, false);
            m = e + 1;
          }
        } else {
          SplitByDamage(in, a, i - 1, j + 1, low, peak, take);
        }
        i = j + 1;
      }
      continue;
    }
    take(start, end, c.peak, c.strong, true);
  }
  return count;
}

bool ClickBeyondCrackle(Instance& in, const RunSpan& click, const RunSpan* crackles, int count, const double* a,
                        double high);

// The runs of both detectors: the declicker's as it finds them alone and
// the decrackler's as it finds them alone, joined where they overlap. One
// pass with the crackle's lower flag threshold and the click's strength
// test took every loud onset or voiced closure whose residual rang on above
// the lower threshold for a hundred samples as one long click, and
// interpolated the audio away: the chain repaired far more, and worse,
// than its two members did one at a time.
int FindAllRuns(Instance& in, const Thresholds& t, bool wholeSpan, const double* a, RunSpan* runs) {
  if (!t.clicks || !t.crackle) return FindRuns(in, t, wholeSpan, a, runs);
  const Thresholds clicksAlone{t.high, t.high, true, false};
  const Thresholds crackleAlone{t.low, HUGE_VAL, false, true};
  int clicks = FindRuns(in, clicksAlone, wholeSpan, a, in.clickRuns);
  const int crackle = FindRuns(in, crackleAlone, wholeSpan, a, in.crackleRuns);
  // A click run over several crackles may be no click at all: the smear of
  // crackles close together lifts the residual between them above the
  // click threshold too. Unless the run holds damage beyond its crackles,
  // the crackles keep their short runs instead of one long run that takes
  // the clean audio between them.
  int kept = 0;
  for (int i = 0, j = 0; i < clicks; ++i) {
    const RunSpan& c = in.clickRuns[i];
    while (j < crackle && in.crackleRuns[j].start + in.crackleRuns[j].length <= c.start) ++j;
    int inside = 0;
    while (j + inside < crackle && in.crackleRuns[j + inside].start < c.start + c.length) ++inside;
    if (inside >= 2 && !c.openLeft && !ClickBeyondCrackle(in, c, in.crackleRuns + j, inside, a, t.high)) continue;
    in.clickRuns[kept++] = c;
  }
  clicks = kept;
  int count = 0;
  for (int i = 0, j = 0; i < clicks || j < crackle;) {
    const bool takeClick = j >= crackle || (i < clicks && in.clickRuns[i].start <= in.crackleRuns[j].start);
    const RunSpan r = takeClick ? in.clickRuns[i++] : in.crackleRuns[j++];
    if (count > 0) {
      RunSpan& prev = runs[count - 1];
      const int prevEnd = prev.start + prev.length;
      if (r.start <= prevEnd) {
        const int end = std::max(prevEnd, r.start + r.length);
        // Too long to repair as one: the click keeps its run.
        if (end - prev.start <= kMaxRunLength) {
          prev.length = end - prev.start;
          prev.peak = std::max(prev.peak, r.peak);
          prev.click = prev.click || r.click;
        } else if (takeClick) {
          prev = r;
        }
        continue;
      }
    }
    runs[count++] = r;
  }
  return count;
}

// Fits the model over the audio now playing: the silence before its first
// frame is no part of the signal, and the step from it into a loud start
// would pull the model off as a click does.
bool FitModel(Instance& in, double* a) {
  if (in.given >= kSpan) return dscr::FitArModel(in.x, kSpan, g_fitWindow, in.windowed, a);
  return dscr::FitArModel(in.x + kSpan - kBlockFrames, kBlockFrames, g_firstFitWindow, in.windowed, a);
}

void Residuals(Instance& in, const double* a) {
  dscr::ForwardResidual(in.x, kRegionStart - kArOrder, kSpan - kArOrder, a, in.forward);
  dscr::BackwardResidual(in.x, kSpan, kRegionStart - kArOrder, kSpan - kArOrder, a, in.backward);
}

// Repairs one run in Instance::x with the model.
bool Repair(Instance& in, const RunSpan& run, const double* a) {
  if (run.openLeft) return dscr::ExtrapolateRunBackward(in.x, kSpan, run.start, run.length, a);
  return dscr::InterpolateRun(in.x, kSpan, run.start, run.length, a, &in.interpolation);
}

// Whether the click's run holds damage beyond the crackles in it: with
// the crackles repaired, the repair of the whole run still changes the
// audio outside them by more than kBodyFactor times the click threshold
// (`high` times the residual's scale). The repair reproduces the audio
// between crackles to within its error on clean audio, which grows with
// the length repaired; the body of a long click stands out by far more,
// though its residual may be small (a smooth body). The audio is left as
// it was.
constexpr double kBodyFactor = 4.0;
bool ClickBeyondCrackle(Instance& in, const RunSpan& click, const RunSpan* crackles, int count, const double* a,
                        double high) {
  double* saved = in.windowed;
  std::memcpy(saved, in.x, sizeof in.x);
  for (int k = 0; k < count; ++k) (void)Repair(in, crackles[k], a);
  double before[kMaxRunLength];
  std::copy(in.x + click.start, in.x + click.start + click.length, before);
  bool found = !dscr::InterpolateRun(in.x, kSpan, click.start, click.length, a, &in.interpolation);
  for (int i = 0; i < click.length && !found; ++i) {
    const int at = click.start + i;
    bool inCrackle = false;
    for (int k = 0; k < count && !inCrackle; ++k)
      inCrackle = at >= crackles[k].start && at < crackles[k].start + crackles[k].length;
    found = !inCrackle && std::fabs(in.x[at] - before[i]) > kBodyFactor * high * ScaleAt(in.scaleF, at);
  }
  std::memcpy(in.x, saved, sizeof in.x);
  return found;
}

// A repair leaves the range of the input around it (its neighbours) by no
// more than the click it replaces leaves it: a click that stands out by
// 0.5 may hide a true peak as far out. A tenth of the range is allowed on
// top, for the peak of a wave that a click within the range hides. A model
// pulled off by dense crackle can answer a run with a burst far outside;
// the input is then the better output. The range is the input's as given
// (`h`), not the history's: a run may reach into frames that a repair of
// the block before already rewrote, and judged against that repair a
// second one could stray further from the audio with each block.
constexpr int kBoundSide = 64;
constexpr double kBoundSlack = 0.1;
bool WithinNeighbours(const Instance& in, const float* h, const RunSpan& run) {
  const int end = run.start + run.length;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  const int from = std::max(run.start - kBoundSide, in.streamStart);
  const int to = std::min(end + kBoundSide, kSpan);
  for (int i = from; i < to; ++i) {
    if (i >= run.start && i < end) continue;
    lo = std::min(lo, static_cast<double>(h[i]));
    hi = std::max(hi, static_cast<double>(h[i]));
  }
  const double slack = kBoundSlack * (hi - lo);
  double margin = slack;
  for (int i = run.start; i < end; ++i) margin = std::max({margin, h[i] - hi + slack, lo - h[i] + slack});
  for (int i = run.start; i < end; ++i)
    if (!(in.x[i] >= lo - margin && in.x[i] <= hi + margin)) return false;
  return true;
}

bool Overlaps(const RunSpan& r, const RunSpan* list, int count) {
  for (int k = 0; k < count; ++k)
    if (list[k].start < r.start + r.length && r.start < list[k].start + list[k].length) return true;
  return false;
}

void ProcessChannel(Instance& in, int channel, float amount, float level, float sensitivity) {
  float* h = in.history[channel];
  for (int i = 0; i < kSpan; ++i) in.x[i] = h[i];
  double a[kArOrder + 1];
  if (!FitModel(in, a)) return;
  // FindRuns reads the residuals from the scan's start and the scale's
  // segments from the block's start, both up to the model's right context.
  Residuals(in, a);
  Normalise(in);
  QuietBeforeStream(in);
  const int64_t firstFrame = in.received - kSpan;
  const Thresholds t = ThresholdsFor(amount, level, sensitivity);
  const int found = FindAllRuns(in, t, true, a, in.found);
  double loudest = 0.0;
  for (int r = 0; r < found; ++r) loudest = std::max(loudest, in.found[r].peak);
  int loud = 0, runs = 0;
  for (int r = 0; r < found; ++r) {
    if (in.found[r].peak * kLoudRatio >= loudest) in.loud[loud++] = in.found[r];
    if (InBlock(in.found[r].start)) in.runs[runs++] = in.found[r];
  }
  if (runs == 0) return;
  const double* model = a;
  double checked[kArOrder + 1];
  if (loud < found) {
    // A loud click anywhere in the span (the look-ahead too) pulls the model
    // off the audio around it, so that very predictable audio such as a
    // steady tone shows residual peaks above the threshold, which that model
    // would then "repair" badly. With the loud runs repaired the model is
    // fitted again; the quieter runs it no longer finds are dropped.
    for (int r = 0; r < loud; ++r) (void)Repair(in, in.loud[r], a);
    if (FitModel(in, checked)) {
      model = checked;
      Residuals(in, model);
      Normalise(in);
      QuietBeforeStream(in);
      const int again = FindAllRuns(in, t, false, model, in.found);
      int kept = 0;
      for (int r = 0; r < runs; ++r)
        if (Overlaps(in.runs[r], in.loud, loud) || Overlaps(in.runs[r], in.found, again)) in.runs[kept++] = in.runs[r];
      runs = kept;
    }
    // The loud runs outside the block stay repaired as context; the rest
    // of the span is the audio as given.
    for (int i = 0; i < kSpan; ++i) in.x[i] = h[i];
    for (int r = 0; r < loud; ++r)
      if (!InBlock(in.loud[r].start)) (void)Repair(in, in.loud[r], model);
    if (runs == 0) return;
  }
  bool any = false;
  for (int r = 0; r < runs; ++r) any |= Repair(in, in.runs[r], model);
  if (!any) return;
  // The clicks pulled the first model off; fitted again on the repaired
  // audio it interpolates closer to the true signal. One refit still
  // carries part of a loud long click's pull (a few per cent of full scale
  // in a steady tone); the second brings it to the rounding of the audio.
  double refit[kArOrder + 1];
  for (int pass = 0; pass < kRefits && FitModel(in, refit); ++pass) {
    for (int r = 0; r < runs; ++r) (void)Repair(in, in.runs[r], refit);
  }
  // Every run is judged against the input before any is written.
  bool accepted[kMaxRunsPerBlock];
  for (int r = 0; r < runs; ++r) accepted[r] = WithinNeighbours(in, in.input[channel], in.runs[r]);
  for (int r = 0; r < runs; ++r) {
    const RunSpan& run = in.runs[r];
    if (!accepted[r]) continue;
    bool changed = false;
    for (int i = run.start; i < run.start + run.length; ++i) {
      const float v = static_cast<float>(std::clamp(in.x[i], -1.0, 1.0));
      if (v != h[i]) changed = true;
      h[i] = v;
    }
    if (!changed) continue;
    DscrRun& m = in.memory[in.repaired % kDscrRunMemory];
    m.start = firstFrame + run.start;
    m.length = run.length;
    m.channel = channel;
    ++in.repaired;
  }
}

}  // namespace

int InitDscr() {
  dscr::MakeFitWindow(g_fitWindow, kSpan);
  dscr::MakeFitWindow(g_firstFitWindow, kBlockFrames);
  for (Instance& i : g_instances) {
    std::memset(i.history, 0, sizeof i.history);
    std::memset(i.input, 0, sizeof i.input);
    i.received = 0;
    i.given = 0;
    i.repaired = 0;
  }
  g_open.store(true);
  ++g_inits;
  return 0;
}

int DoDscr(float* block, float amount, int level, int instance) {
  if (level < 0 || level > 4) return -1;
  return DoDscrTuned(block, amount, static_cast<float>(level), kDscrDefaultSensitivity, instance);
}

int DoDscrTuned(float* block, float amount, float level, float sensitivity, int instance) {
  if (!g_open.load() || !block || instance < 0 || instance >= kDscrInstances) return -1;
  if (!(amount >= 0.0f && amount <= 1.0f) || !(level >= 0.0f && level <= 4.0f)) return -1;
  if (!(sensitivity >= 0.0f && sensitivity <= 100.0f)) return -1;
  Instance& in = g_instances[instance];
  for (int c = 0; c < kChannels; ++c) {
    for (float* h : {in.history[c], in.input[c]}) {
      std::memmove(h, h + kBlockFrames, (kSpan - kBlockFrames) * sizeof(float));
      float* tail = h + kSpan - kBlockFrames;
      for (int i = 0; i < kBlockFrames; ++i) tail[i] = block[i * kChannels + c];
    }
  }
  in.received += kBlockFrames;
  bool silent = amount == 0.0f && level == 0.0f;
  for (int i = 0; silent && i < kBlockFrames * kChannels; ++i) silent = block[i] == 0.0f;
  in.given = silent ? 0 : in.given + kBlockFrames;
  in.streamStart = static_cast<int>(kSpan - std::min<int64_t>(in.given, kSpan));
  if (amount > 0.0f || level > 0.0f)
    for (int c = 0; c < kChannels; ++c) ProcessChannel(in, c, amount, level, sensitivity);
  for (int c = 0; c < kChannels; ++c) {
    const float* out = in.history[c] + kRegionStart;
    for (int i = 0; i < kBlockFrames; ++i) block[i * kChannels + c] = out[i];
  }
  return 0;
}

void ExitDscr() {
  g_open.store(false);
  ++g_exits;
}

int32_t DscrInitCount() { return g_inits.load(); }
int32_t DscrExitCount() { return g_exits.load(); }

int32_t DscrRepairedRuns(int instance, DscrRun* runs, int32_t capacity) {
  if (instance < 0 || instance >= kDscrInstances || capacity < 0 || (capacity > 0 && !runs)) return -1;
  const Instance& in = g_instances[instance];
  const int64_t kept = std::min<int64_t>(in.repaired, kDscrRunMemory);
  const int64_t n = std::min<int64_t>(kept, capacity);
  for (int64_t i = 0; i < n; ++i) runs[i] = in.memory[(in.repaired - n + i) % kDscrRunMemory];
  return static_cast<int32_t>(n);
}
