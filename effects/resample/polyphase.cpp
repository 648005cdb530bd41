#include "effects/resample/polyphase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "effects/resample/polyphase_dot.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kKernelTail = 20000;  // zero floats behind the kernel
// Values of a 64-byte line; a table's rows begin up to one less into theirs.
constexpr int kLineValues = 16;
// Values a history run keeps before its newest ones: the rows kernel's
// windows are moved back by up to a line less one, and a pointer before
// the run would be one outside it.
constexpr int kHistoryFront = kLineValues;
static_assert(kPolyphaseTableGapRoom >= kPolyphaseMaxFactor, "a table has room for the gaps of every converter's rows");

inline int16_t Saturate16(float v) {
  // Truncation toward zero as before, but a sinc overshoot clips instead of
  // wrapping to the other rail.
  if (!(v > -32768.0f)) return v != v ? 0 : -32768;
  if (v > 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}

template <typename T>
std::unique_ptr<T[]> Allocate(int64_t count) {
  if (count <= 0) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]());
}

}  // namespace

int64_t Gcd64(int64_t a, int64_t b) {
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

int PolyphaseTapsForQuality(int quality) {
  switch (std::clamp(quality, 1, 5)) {
    case 1: return 0;
    case 2: return 32;
    case 3: return 64;
    case 4: return 256;
    default: return 1024;
  }
}

int PolyphaseTapsForFlags(uint32_t flags) {
  int taps = 64;
  if (flags & 0x10000) taps = 32;
  if (flags & 0x20000) taps = 64;
  if (flags & 0x40000) taps = 256;
  if (flags & 0x80000) taps = 1024;
  return taps;
}

bool PolyphaseRatesSupported(int sourceRate, int targetRate) {
  if (sourceRate <= 0 || targetRate <= 0) return false;
  const int64_t g = Gcd64(sourceRate, targetRate);
  return targetRate / g <= kPolyphaseMaxFactor && sourceRate / g <= kPolyphaseMaxFactor;
}

int PolyphaseDelay(const PolyphaseState& s) {
  if (s.M <= 0) return 0;
  return static_cast<int>(static_cast<double>(s.L) / s.M * s.tapsPerPhase / 2.0);
}

float PolyphaseKernelTap(int i, int length, float cutoff) {
  const double denominator = length > 1 ? static_cast<double>(length - 1) : 1.0;
  const double w = 0.5 - 0.46 * std::cos(2.0 * M_PI * i / denominator);
  const double t = static_cast<double>(i - length / 2) * cutoff * M_PI;
  const double sinc = std::fabs(t) < 1e-50 ? 1.0 : std::sin(t) / t;
  return static_cast<float>(sinc * w);
}

void DesignPolyphaseKernel(float* buffer, int length, float cutoff) {
  if (!buffer || length < 0) return;
  std::memset(buffer, 0, (static_cast<size_t>(length) + kKernelTail) * sizeof(float));
  if (length == 0) return;
  double sum = 0.0;
  for (int i = 0; i < length; ++i) {
    buffer[i] = PolyphaseKernelTap(i, length, cutoff);
    sum += buffer[i];
  }
  if (sum == 0.0) return;
  const double scale = 0.9999 / sum;
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<float>(buffer[i] * scale);
}

void PolyphaseFree(PolyphaseState& state, PolyphaseBuffers& b) {
  b.historyLeft.reset();
  b.historyRight.reset();
  b.outputPlan.reset();
  b.converted.reset();
  b.inputOutputs.reset();
  b.runs.reset();
  b.period.reset();
  b.periodAt.reset();
  b.table.reset();
  b.floatInput.reset();
  b.floatOutput.reset();
  b.shortOutput.reset();
  b.inputCapacity = b.outputCapacity = 0;
  b.historyLength = b.historyPosition = b.historyCapacity = 0;
  state.kernelLengthAtAllocation = 0;
}

bool PolyphaseInit(PolyphaseState& s, PolyphaseBuffers& b, bool shortOutput) {
  PolyphaseFree(s, b);
  // The processor is asked here, at set-up, not by the first block on the
  // audio thread (its detection builds texts and runs once under a guard).
  (void)PolyphaseDotPathInUse();
  if (s.sourceRate <= 0 || s.targetRate <= 0 || s.tapsPerPhase < 0) return false;
  // In 64 bits: two nearby rates such as 44100 and 44101 overflow an int.
  const int64_t g = Gcd64(s.sourceRate, s.targetRate);
  const int64_t lcm = static_cast<int64_t>(s.sourceRate) / g * s.targetRate;
  const int64_t l = lcm / s.sourceRate, m = lcm / s.targetRate;
  if (l > kPolyphaseMaxFactor || m > kPolyphaseMaxFactor) return false;
  s.L = static_cast<int>(l);
  s.M = static_cast<int>(m);
  s.ratio = static_cast<double>(s.targetRate) / s.sourceRate;
  s.ratioAtAllocation = s.ratio;
  s.kernelLength = s.L * s.tapsPerPhase;
  s.kernelLengthAtAllocation = s.kernelLength;
  if (b.inputBlockFrames <= 0) b.inputBlockFrames = 512;
  b.outputBlockFrames = static_cast<int>(b.inputBlockFrames * s.ratio);
  const int taps = s.tapsPerPhase;
  b.historyLength = std::max(taps, 1);
  // Room for the history and two blocks behind it: the newest values move
  // back to the start once every two blocks or more.
  b.historyCapacity = kHistoryFront + 2 * (b.historyLength + b.inputBlockFrames) + kPolyphaseRowStep;
  b.historyLeft = Allocate<float>(b.historyCapacity);
  b.historyRight = Allocate<float>(b.historyCapacity);
  if (taps > 0) b.table = SharedPolyphaseTable(s.L, s.M, taps);
  b.inputCapacity = 2 * b.inputBlockFrames;
  b.floatInput = Allocate<float>(b.inputCapacity);
  // Each input frame gives at most ceil(L / M) outputs.
  b.outputCapacity = static_cast<int>((static_cast<int64_t>(b.inputBlockFrames) * s.L + s.M - 1) / s.M + 4);
  if (shortOutput) {
    b.shortOutput = Allocate<int16_t>(2 * static_cast<int64_t>(b.outputCapacity));
  } else {
    b.floatOutput = Allocate<float>(2 * static_cast<int64_t>(b.outputCapacity));
  }
  b.outputPlan = Allocate<int32_t>(2 * static_cast<int64_t>(b.outputCapacity));
  b.converted = Allocate<uint8_t>(b.outputCapacity);
  b.inputOutputs = Allocate<int32_t>(static_cast<int64_t>(b.inputBlockFrames) + 2);
  b.runs = Allocate<int32_t>(4 * static_cast<int64_t>(b.outputCapacity));
  b.period = Allocate<int32_t>(4 * kPolyphaseMaxFactor);
  b.periodAt = Allocate<int32_t>(kPolyphaseMaxFactor);
  if (!b.runs || !b.period || !b.periodAt || !b.outputPlan || !b.converted || !b.inputOutputs ||
      !b.historyLeft || !b.historyRight || (taps > 0 && !b.table) || !b.floatInput ||
      (shortOutput ? !b.shortOutput : !b.floatOutput)) {
    PolyphaseFree(s, b);
    return false;
  }
  PolyphaseRestart(s, b);
  return true;
}

bool PolyphaseRedesign(PolyphaseState& s, PolyphaseBuffers& b, PolyphaseTable& room) {
  const int taps = s.tapsPerPhase;
  if (s.sourceRate <= 0 || s.targetRate <= 0 || taps < 1 || b.historyLength != taps || !b.historyLeft ||
      !b.historyRight || !b.outputPlan || !b.converted ||
      !b.inputOutputs || !b.runs || !b.period || !b.periodAt || !b.floatInput || (!b.floatOutput && !b.shortOutput))
    return false;
  const int64_t g = Gcd64(s.sourceRate, s.targetRate);
  const int64_t lcm = static_cast<int64_t>(s.sourceRate) / g * s.targetRate;
  const int64_t l = lcm / s.sourceRate, m = lcm / s.targetRate;
  if (l > kPolyphaseMaxFactor || m > kPolyphaseMaxFactor) return false;
  if ((static_cast<int64_t>(b.inputBlockFrames) * l + m - 1) / m + 4 > b.outputCapacity) return false;
  if (!DesignPolyphaseTableInPlace(room, static_cast<int>(l), static_cast<int>(m), taps)) return false;
  s.L = static_cast<int>(l);
  s.M = static_cast<int>(m);
  s.ratio = static_cast<double>(s.targetRate) / s.sourceRate;
  s.ratioAtAllocation = s.ratio;
  s.kernelLength = s.L * taps;
  s.kernelLengthAtAllocation = s.kernelLength;
  b.outputBlockFrames = static_cast<int>(b.inputBlockFrames * s.ratio);
  // The caller keeps the table it replaces alive elsewhere, so this drops
  // no last reference here.
  if (b.table.get() != &room) b.table = room.self.lock();
  if (!b.table) return false;
  PolyphaseRestart(s, b);
  return true;
}

namespace {

// Output o of a stream whose first output is of phase 0 follows input
// o M / L at phase o M mod L; each phase comes first at an o below L
// (L and M share no factor).
void PlanPeriods(int L, int M, int32_t* period, int32_t* periodAt) {
  if (L < 1 || L > kPolyphaseMaxFactor || M < 1) return;
  int64_t phase = 0, input = 0;
  for (int o = 0; o < 2 * L; ++o) {
    period[2 * o] = static_cast<int32_t>(phase);
    period[2 * o + 1] = static_cast<int32_t>(input);
    if (o < L) periodAt[phase] = o;
    phase += M;
    input += phase / L;
    phase %= L;
  }
}

}  // namespace

void PolyphaseRestart(PolyphaseState& s, PolyphaseBuffers& b) {
  if (b.period && b.periodAt) PlanPeriods(s.L, s.M, b.period.get(), b.periodAt.get());
  // An output at clock c weighs the inputs around upsampled time c - L, and
  // the kernel's centre lies kernelLength / 2 behind that. Users drop the
  // first PolyphaseDelay outputs, D whole frames of that delay; the first
  // clock takes up the rest, so that output k, after the dropped ones, lies
  // exactly at input k / ratio (upsampled time k x M) in either direction.
  const int64_t centre = s.kernelLength / 2;
  const int64_t rest = s.M > 0 ? centre - static_cast<int64_t>(PolyphaseDelay(s)) * s.M : 0;
  s.outputClock = static_cast<int64_t>(s.L) - s.M + std::clamp<int64_t>(rest, 0, std::max(s.M - 1, 0));
  s.inputClock = 0;
  s.outputCount = 0;
  s.delayLeft = 0;
  s.firstBlock = 1;
  b.historyPosition = kHistoryFront;
  b.backward = false;
  for (float* history : {b.historyLeft.get(), b.historyRight.get()})
    if (history) std::fill(history, history + b.historyCapacity, 0.0f);
}

namespace {

// Blocks of fewer inputs than this convert output by output, each input
// appended to the history in turn: planning a block's runs would cost more
// than it saves.
constexpr int kGroupedBlockFrames = 32;

void StoreOutput(PolyphaseBuffers& b, int64_t o, bool mono, float yl, float yr) {
  if (b.floatOutput) {
    b.floatOutput[o] = yl;
    if (!mono) b.floatOutput[o + 1] = yr;
  }
  if (b.shortOutput) {
    b.shortOutput[o] = Saturate16(yl);
    if (!mono) b.shortOutput[o + 1] = Saturate16(yr);
  }
}

// Lists the block's outputs (phase, input each follows) and, where firstOf
// is given, each input's first output (NoteFirstOutputs), and moves the
// clocks on, as the input-by-input loop would:
// output c (clock outputClock + (c + 1) M) follows the first input i whose
// clock plus L exceeds it, at phase clock - input clock. Walked output by
// output with the phase carried in a register, the loop has no branch that
// follows the ratio's pattern (the input-by-input loop branched at every
// input on whether another output follows it) and no division.
// firstOf[i + 1]: one past the last output after input i, then carried
// on, so that firstOf[i] .. firstOf[i + 1] are the outputs after input i
// (the plan's inputs never fall).
void NoteFirstOutputs(const int32_t* plan, int produced, int count, int32_t* firstOf) {
  std::fill(firstOf, firstOf + count + 1, 0);
  for (int o = 0; o < produced; ++o) firstOf[plan[2 * o + 1] + 1] = o + 1;
  // Inputs without an output start where the input before them ends.
  for (int i = 1; i <= count; ++i) firstOf[i] = std::max(firstOf[i], firstOf[i - 1]);
}

// The walk of PlanOutputs over one stretch of outputs from e (the first
// one's clock less that of the first input, not below 0): phase and input
// of `listed` outputs.
void ListOutputs(int64_t L, int64_t M, int64_t e, int listed, int32_t* plan) {
  const int64_t wholeInputs = M / L, restPhase = M % L;
  int64_t input = e / L, phase = e % L;
  for (int o = 0; o < listed; ++o) {
    plan[2 * o] = static_cast<int32_t>(phase);
    plan[2 * o + 1] = static_cast<int32_t>(input);
    phase += restPhase;
    const int64_t carry = phase >= L ? 1 : 0;
    phase -= carry * L;
    input += wholeInputs + carry;
  }
}

// Outputs from e on whose inputs lie before input count (output o follows
// input (e + o M) / L), at most capacity.
int OutputsBefore(int64_t L, int64_t M, int64_t e, int count, int capacity) {
  const int64_t end = static_cast<int64_t>(count) * L;
  const int64_t outputs = e < end ? (end - e + M - 1) / M : 0;
  return static_cast<int>(std::min<int64_t>(outputs, capacity));
}

int PlanOutputs(PolyphaseState& s, int count, int capacity, int32_t* plan, int32_t* firstOf) {
  const int64_t L = s.L, M = s.M;
  // e: the output's clock less that of the first input (inputClock + L).
  int64_t e = s.outputClock + M - s.inputClock - L;
  int produced = 0;
  // Clocks behind the inputs (a state set by hand, never one of ours): phase
  // 0 after the first input, as the input-by-input loop's clamp gave them.
  for (; e < 0 && produced < capacity && count > 0; e += M, ++produced) {
    plan[2 * produced] = 0;
    plan[2 * produced + 1] = 0;
  }
  if (e >= 0) {
    const int more = OutputsBefore(L, M, e, count, capacity - produced);
    ListOutputs(L, M, e, more, plan + 2 * produced);
    produced += more;
  }
  s.inputClock += static_cast<int64_t>(count) * L;
  s.outputClock += static_cast<int64_t>(produced) * M;
  if (firstOf) NoteFirstOutputs(plan, produced, count, firstOf);
  return produced;
}

// PlanOutputs for the runs of consecutive outputs, which need only the
// block's first period: output o + L is of o's phase and follows the input
// M after o's, so the first min(L, outputs) are listed and the rest only
// counted. -1, with the clocks left as they were, where the clocks lie
// behind the inputs (a state set by hand): such a plan does not repeat.
int PlanFirstPeriod(PolyphaseState& s, const PolyphaseBuffers& b, int count, int capacity, int32_t* plan) {
  const int64_t L = s.L, M = s.M;
  const int64_t e = s.outputClock + M - s.inputClock - L;
  if (e < 0) return -1;
  const int produced = OutputsBefore(L, M, e, count, capacity);
  // The block's first output is of phase e mod L after input e / L: the
  // stretch of the two periods from where that phase comes first, its
  // inputs moved to begin there.
  const int32_t* from = b.period.get() + 2 * b.periodAt[e % L];
  const int32_t base = static_cast<int32_t>(e / L) - from[1];
  const int listed = static_cast<int>(std::min<int64_t>(produced, L));
  for (int o = 0; o < listed; ++o) {
    plan[2 * o] = from[2 * o];
    plan[2 * o + 1] = from[2 * o + 1] + base;
  }
  s.inputClock += static_cast<int64_t>(count) * L;
  s.outputClock += static_cast<int64_t>(produced) * M;
  return produced;
}

// Interleaved stereo into one run per channel. The compiler leaves the
// plain loop scalar (it cannot tell the runs from the input), a load and a
// store per value; four frames a step take two loads, two shuffles and two
// stores.
void SplitStereo(const float* in, int frames, float* left, float* right) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= frames; i += 4) {
    const __m128 a = _mm_loadu_ps(in + 2 * i), b = _mm_loadu_ps(in + 2 * i + 4);
    _mm_storeu_ps(left + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(right + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  }
#endif
  for (; i < frames; ++i) {
    left[i] = in[2 * static_cast<int64_t>(i)];
    right[i] = in[2 * static_cast<int64_t>(i) + 1];
  }
}

// Stereo frames 0 .. count - 1 at out from the pairs at y, y + step, ...,
// each value times gain. Two frames a step take two loads, a multiply and
// one store, where the plain loop takes two of each per value.
void StoreFrames(float* out, const float* y, int step, int count, float gain) {
  int f = 0;
#if defined(__SSE2__)
  const __m128 gains = _mm_set1_ps(gain);
  for (; f + 2 <= count; f += 2) {
    const __m128 two = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(y + f * step)),
                                    reinterpret_cast<const __m64*>(y + (f + 1) * step));
    _mm_storeu_ps(out + 2 * f, _mm_mul_ps(two, gains));
  }
#endif
  for (; f < count; ++f) {
    out[2 * f] = gain * y[f * step];
    out[2 * f + 1] = gain * y[f * step + 1];
  }
}

// Room behind the newest history values for count inputs and the rows'
// padding: where the run has none left, the newest values move back to its
// start.
void MakeHistoryRoom(PolyphaseBuffers& b, int count) {
  const int h = b.historyLength;
  if (b.historyPosition + h + count + kPolyphaseRowStep <= b.historyCapacity) return;
  const size_t bytes = static_cast<size_t>(h) * sizeof(float);
  std::memmove(b.historyLeft.get() + kHistoryFront, b.historyLeft.get() + b.historyPosition, bytes);
  // Both channels, so that a stream that turns stereo finds the right
  // channel's history where the left one's is.
  std::memmove(b.historyRight.get() + kHistoryFront, b.historyRight.get() + b.historyPosition, bytes);
  b.historyPosition = kHistoryFront;
}

// The first 512 bytes of a row towards the core.
inline void StartRowFetch(const float* row) {
  const char* at = reinterpret_cast<const char*>(row);
  for (int c = 0; c < 512; c += 64) __builtin_prefetch(at + c);
}

// The outputs the plan lists: those of one phase, which recur every L
// outputs, up to kPolyphaseDotGroup windows at a time, each row read once
// for all of them. Where an output has a partner, an output of another
// phase that follows an input 8 x shift later, the two and their next
// members run as a pair, whose history vectors serve both rows. Chosen in
// the block's direction, so that the partners a few inputs on are still to
// convert, into a list of runs first. The sums are those of one output at a
// time (PolyphaseDotGroup and PolyphaseDotPair keep their order), so that
// neither a block's size nor the pairing changes a bit.
void ConvertPlannedOutputs(PolyphaseState& s, PolyphaseBuffers& b, int count, int produced, bool mono) {
  const int L = s.L;
  const int stride = b.table->stride;
  const float gain = static_cast<float>(L);
  const int32_t* plan = b.outputPlan.get();
  uint8_t* done = b.converted.get();
  // firstOf[i] .. firstOf[i + 1] are the outputs after input i (the
  // block's loop noted each input's first).
  int32_t* firstOf = b.inputOutputs.get();
  firstOf[count] = produced;
  std::fill(done, done + produced, uint8_t{0});
  const int channels = mono ? 1 : 2;
  const int perGroup = kPolyphaseDotGroup / channels;
  const int perPair = kPolyphaseDotPair / channels;
  // Per run: its first output, the partner's first (-1: a group of one
  // row), the members of each, the partner's shift.
  int32_t* runs = b.runs.get();
  int runCount = 0;
  // Every other block runs from its last output back to its first: a
  // design larger than the core's second-level cache (640 KB for 44.1 ->
  // 48 kHz at 1024 taps) is then read in an order that begins with the
  // rows the block before ended with, still in that cache, where one
  // direction throughout would always find the row it needs the oldest and
  // gone. The outputs are the same either way.
  const int d = b.backward ? -1 : 1;
  b.backward = !b.backward;
  // Member j of the outputs from o on in o's phase, in the direction of
  // the run: o + d j L, while it is in the block, of the phase and not
  // converted yet.
  auto member = [&](int o, int j) { return o + d * j * L; };
  auto isMember = [&](int o, int j, int phase) {
    const int64_t at = o + static_cast<int64_t>(d) * j * L;
    return at >= 0 && at < produced && plan[2 * at] == phase && !done[at];
  };
  auto take = [&](int o, int members) {
    for (int j = 0; j < members; ++j) done[member(o, j)] = 1;
  };
  auto push = [&](int a, int partnerA, int many, int m) {
    int32_t* run = runs + 4 * runCount++;
    run[0] = a;
    run[1] = partnerA;
    run[2] = many;
    run[3] = m;
  };
  // The earliest of members from .. from + many - 1 of o.
  auto earliest = [&](int o, int from, int many) { return std::min(member(o, from), member(o, from + many - 1)); };
  for (int k = 0; k < produced; ++k) {
    const int o = d > 0 ? k : produced - 1 - k;
    if (done[o]) continue;
    const int phase = plan[2 * o];
    const int input = plan[2 * o + 1];
    int partner = -1, shift = 0;
    for (int m = 0; m <= kPolyphaseDotPairMaxShift && partner < 0 && 8 * m < stride; ++m) {
      const int other = input + d * 8 * m;
      if (other < 0 || other >= count) break;
      for (int c = firstOf[other]; c < firstOf[other + 1]; ++c) {
        if (done[c] || plan[2 * c] == phase) continue;
        partner = c;
        shift = m;
        break;
      }
    }
    int members = 1;
    if (partner >= 0) {
      // Members pair while their inputs keep the distance of the first two.
      const int partnerPhase = plan[2 * partner];
      while (members < 2 * perPair && isMember(o, members, phase) && isMember(partner, members, partnerPhase) &&
             d * (plan[2 * member(partner, members) + 1] - plan[2 * member(o, members) + 1]) == 8 * shift)
        ++members;
      take(partner, members);
      take(o, members);
      // A few more than one pair holds run as two pairs of about half each:
      // a pair of one window per row does half the work a load of its
      // rows could feed. The second half runs right after the first, while
      // the two rows are still in the core's first-level cache: left for
      // later, it would fetch them again from farther out.
      const int first = members > perPair ? (members + 1) / 2 : members;
      for (int from = 0; from < members;) {
        const int part = from == 0 ? first : members - first;
        // A run lists each row's earliest member, the row of the earlier
        // windows first.
        const int mine = earliest(o, from, part), theirs = earliest(partner, from, part);
        push(d > 0 ? mine : theirs, d > 0 ? theirs : mine, part, shift);
        from += part;
      }
    } else {
      while (members < perGroup && isMember(o, members, phase)) ++members;
      take(o, members);
      push(earliest(o, 0, members), -1, members, 0);
    }
  }
  const float* const ll = b.historyLeft.get() + b.historyPosition;
  const float* const lr = b.historyRight.get() + b.historyPosition;
  const float* windows[kPolyphaseDotGroup];
  float sums[kPolyphaseDotGroup];
  float partnerSums[kPolyphaseDotPair];
  auto gather = [&](int o, int members) {
    int entries = 0;
    for (int j = 0; j < members; ++j) {
      // The window of the output after input i: the taps values up to it.
      const int first = plan[2 * (o + j * L) + 1] + 1;
      windows[entries++] = ll + first;
      if (!mono) windows[entries++] = lr + first;
    }
    return entries;
  };
  auto store = [&](int o, int members, const float* y) {
    for (int j = 0; j < members; ++j) {
      const int at = o + j * L;
      const float yl = gain * y[j * channels];
      const float yr = mono ? 0.0f : gain * y[j * channels + 1];
      StoreOutput(b, static_cast<int64_t>(at) * channels, mono, yl, yr);
    }
  };
  for (int r = 0; r < runCount; ++r) {
    const int32_t* run = runs + 4 * r;
    // The next run's rows begin pages of their own, where the processor's
    // own fetching ahead stops. A pair fetches them whole while it runs; a
    // group asks for their first lines now, and the processor follows on
    // from them.
    const float* nextA = nullptr;
    const float* nextB = nullptr;
    if (r + 1 < runCount) {
      nextA = b.table->Row(plan[2 * run[4]]);
      if (run[5] >= 0) nextB = b.table->Row(plan[2 * run[5]]);
      if (run[1] < 0) {
        StartRowFetch(nextA);
        if (nextB) StartRowFetch(nextB);
      }
    }
    const int o = run[0], partner = run[1], members = run[2];
    const int entries = gather(o, members);
    if (partner >= 0) {
      // The rest of the next rows come in while the pair runs.
      PolyphaseDotPair(b.table->Row(plan[2 * o]), b.table->Row(plan[2 * partner]), run[3], windows, entries, stride,
                       sums, partnerSums, nextA, nextB);
      store(o, members, sums);
      store(partner, members, partnerSums);
    } else {
      PolyphaseDotGroup(b.table->Row(plan[2 * o]), windows, entries, stride, sums);
      store(o, members, sums);
    }
  }
}

// How far apart the inputs of a group's outputs may lie: the kernel's
// leads, less the move of the windows to the first row's line.
constexpr int kGroupReach = kPolyphaseDotRowsMaxLead - (kLineValues - 1);
static_assert(kGroupReach >= 16, "a group reaches across a vector of the widest path");

// Where the path's kernel runs several rows over shared windows
// (PolyphaseDotRows): the plan repeats every L outputs (output o + L is of
// o's phase and follows the input M after o's), and consecutive outputs
// follow inputs a value or a few apart, so the rows of outputs g, g + 1,
// ... run together over the windows of output g's members g, g + L, ...,
// each row weighing them moved by its output's lead (on the 512-bit path
// 4 rows over 3 members of both channels, 3 rows over 4; on the AVX2 path,
// half as many products a slice, 2 rows over 3 members, 3 over 2). No
// search for partners:
// the runs are the periods' columns, a few cycles an output. Groups of
// rows go from the last back to the first every other block, as the
// planned runs do, so that a design larger than the core's second-level
// cache begins with the rows the block before ended with. The sums are
// those of one output at a time. The plan lists the block's first period
// (PlanFirstPeriod).
void ConvertConsecutiveOutputs(PolyphaseState& s, PolyphaseBuffers& b, int produced, bool mono) {
  const int L = s.L, M = s.M;
  const int32_t* plan = b.outputPlan.get();
  const int stride = b.table->stride;
  const float gain = static_cast<float>(L);
  const int channels = mono ? 1 : 2;
  // Windows for at least two rows a slice: a row alone is a group, whose
  // loads its sums cannot repay.
  const int products = PolyphaseDotRowsProductsInUse();
  const int perRun = std::max(1, std::min(kPolyphaseDotRowsWindows, products / 2) / channels);
  const int columns = std::min(L, produced);
  const float* const ll = b.historyLeft.get() + b.historyPosition;
  const float* const lr = b.historyRight.get() + b.historyPosition;
  const bool backward = b.backward;
  b.backward = !b.backward;
  const int vectorValues = PolyphaseDotRowsVectorValues();
  // Members of column c: the first columns have one more than the last
  // where the block ends inside a period. Worked out once a block, each
  // for both counts there are: a division an output would cost more than
  // the plan.
  const int whole = produced / L, rest = produced % L;
  struct Shape {
    int members = 0, parts = 1, rows = 1;
    // Each part has `least` members, the first `longer` one more.
    int least = 0, longer = 0;
  } shapes[2];
  for (int i = 0; i < 2; ++i) {
    Shape& shape = shapes[i];
    shape.members = whole + 1 - i;
    // More members than a run holds go in runs of nearly equal size.
    shape.parts = std::max(1, (shape.members + perRun - 1) / perRun);
    const int windows = std::max(1, (shape.members + shape.parts - 1) / shape.parts * channels);
    shape.rows = std::clamp(products / windows, 1, kPolyphaseDotRows);
    shape.least = shape.members / shape.parts;
    shape.longer = shape.members % shape.parts;
  }
  auto shapeOf = [&](int c) -> const Shape& { return shapes[c < rest ? 0 : 1]; };
  // The groups of columns: of as many members each, beginning within the
  // kernel's reach of the group's first, as many rows as a slice holds
  // beside the windows of the largest part.
  int groupStart[kPolyphaseMaxFactor + 1];
  int groups = 0;
  for (int g = 0; g < columns; ++groups) {
    groupStart[groups] = g;
    const int most = shapeOf(g).rows, end = std::min(columns, g < rest ? rest : columns);
    int r = 1;
    while (r < most && g + r < end && plan[2 * (g + r) + 1] - plan[2 * g + 1] <= kGroupReach) ++r;
    g += r;
  }
  groupStart[groups] = columns;
  float* const floatOut = b.floatOutput.get();
  const bool floatOnly = floatOut != nullptr && !b.shortOutput;
  const float* k[kPolyphaseDotRows];
  const float* windows[kPolyphaseDotRowsWindows];
  int lead[kPolyphaseDotRows];
  float sums[kPolyphaseDotRows * kPolyphaseDotRowsWindows];
  for (int q = 0; q < groups; ++q) {
    const int at = backward ? groups - 1 - q : q;
    const int g = groupStart[at], rows = groupStart[at + 1] - g;
    // No fetch of the next group's rows ahead: the kernel reads its rows
    // in order from start to end, which the processor's own fetching
    // follows, and the fetch instructions cost more than they saved. That
    // still holds with the rows placed in their lines, for the first four
    // lines of each next row before a group and for fetches spread through
    // the kernel (a line of each next row a step): the 512-bit path
    // converted up to 4 % slower with either at 44.1 -> 48 and 48 -> 44.1 kHz.
    // The table puts each row as far into its line as its output's input
    // lies into one (but where the group runs across the end of a period),
    // so with the windows moved back by the first row's place in its line
    // (in the kernel's vectors: the AVX2 path's half lines need less) and
    // the leads on by as much, no row's vector runs across two lines.
    // (The vectors' values are a power of two: a mask, not a division.)
    const int back = static_cast<int>(reinterpret_cast<uintptr_t>(b.table->Row(plan[2 * g])) / sizeof(float) &
                                      (vectorValues - 1));
    for (int r = 0; r < rows; ++r) {
      k[r] = b.table->Row(plan[2 * (g + r)]);
      lead[r] = plan[2 * (g + r) + 1] - plan[2 * g + 1] + back;
    }
    const Shape& shape = shapeOf(g);
    for (int part = 0, from = 0, to = 0; part < shape.parts; ++part, from = to) {
      to = from + shape.least + (part < shape.longer ? 1 : 0);
      int entries = 0;
      for (int j = from; j < to; ++j) {
        // The window of the output after input i: the taps values up to it,
        // moved back (the kernel reads none of the values it moved over).
        const int first = plan[2 * g + 1] + j * M + 1 - back;
        windows[entries++] = ll + first;
        if (!mono) windows[entries++] = lr + first;
      }
      PolyphaseDotRows(k, lead, rows, windows, entries, stride, sums);
      if (floatOnly && !mono) {
        // The common case written straight, without StoreOutput's tests:
        // the rows' outputs of one member are consecutive frames.
        for (int j = from; j < to; ++j)
          StoreFrames(floatOut + 2 * static_cast<int64_t>(g + j * L), sums + 2 * (j - from), entries, rows, gain);
        continue;
      }
      for (int r = 0; r < rows; ++r) {
        const float* y = sums + r * entries;
        if (floatOnly) {
          for (int j = from; j < to; ++j) floatOut[g + r + j * L] = gain * y[j - from];
          continue;
        }
        for (int j = from; j < to; ++j) {
          const int o = g + r + j * L;
          const float yl = gain * y[(j - from) * channels];
          const float yr = mono ? 0.0f : gain * y[(j - from) * channels + 1];
          StoreOutput(b, static_cast<int64_t>(o) * channels, mono, yl, yr);
        }
      }
    }
  }
}

}  // namespace

void PolyphaseProcess(PolyphaseState& s, PolyphaseBuffers& b, int count, const float* floatInput,
                      const int16_t* shortInput, bool mono) {
  s.outputCount = 0;
  const int taps = s.tapsPerPhase;
  // A state whose taps or factors changed after set-up no longer fits its
  // histories and table.
  if (!b.historyLeft || !b.historyRight || (taps > 0 && (!b.table || b.table->taps != taps || b.table->L != s.L || b.table->M != s.M)) ||
      (!floatInput && !shortInput) || count <= 0)
    return;
  if (!b.floatOutput && !b.shortOutput) return;
  if (s.L > kPolyphaseMaxFactor ||
      b.historyCapacity < kHistoryFront + b.historyLength + b.inputBlockFrames + kPolyphaseRowStep ||
      !b.outputPlan || !b.converted ||
      !b.inputOutputs || !b.runs || !b.period || !b.periodAt)
    return;
  count = std::min(count, b.inputBlockFrames);
  const int channels = mono ? 1 : 2;
  const int h = b.historyLength;
  const int stride = taps > 0 ? b.table->stride : 0;
  const float gain = static_cast<float>(s.L);
  MakeHistoryRoom(b, count);
  float* const hl = b.historyLeft.get();
  float* const hr = b.historyRight.get();
  // Larger blocks convert from their windows in one run per channel: the
  // history before the block, then its inputs, written behind it.
  const bool grouped = taps > 0 && count >= kGroupedBlockFrames;
  float* const ll = hl + b.historyPosition;
  float* const lr = hr + b.historyPosition;
  int32_t* const plan = b.outputPlan.get();
  int produced = 0;
  if (grouped) {
    // The block's inputs are asked for at once, and the plan made while
    // they come in: a block's inputs seldom lie in the core's caches (the
    // block before was read thousands of cycles ago), and read in turn
    // they wait for memory one line after another.
    {
      const char* from = floatInput ? reinterpret_cast<const char*>(floatInput)
                                    : reinterpret_cast<const char*>(shortInput);
      const size_t bytes = static_cast<size_t>(count) * channels * (floatInput ? sizeof(float) : sizeof(int16_t));
      for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(from + at);
    }
    // The runs of consecutive outputs need only the first period of the
    // plan, and no output per input.
    produced = PolyphaseDotRowsFast() ? PlanFirstPeriod(s, b, count, b.outputCapacity, plan) : -1;
    const bool consecutive = produced >= 0;
    if (!consecutive) produced = PlanOutputs(s, count, b.outputCapacity, plan, b.inputOutputs.get());
    // One loop per input form, so that each runs as plain vector moves.
    if (floatInput && mono) {
      std::copy(floatInput, floatInput + count, ll + h);
    } else if (floatInput) {
      SplitStereo(floatInput, count, ll + h, lr + h);
    } else {
      for (int i = 0; i < count; ++i) {
        const int64_t at = static_cast<int64_t>(i) * channels;
        ll[h + i] = static_cast<float>(shortInput[at]);
        if (!mono) lr[h + i] = static_cast<float>(shortInput[at + 1]);
      }
    }
    // The rows' zero padding reads past the newest input.
    std::fill(ll + h + count, ll + h + count + kPolyphaseRowStep, 0.0f);
    if (!mono) std::fill(lr + h + count, lr + h + count + kPolyphaseRowStep, 0.0f);
    if (consecutive)
      ConvertConsecutiveOutputs(s, b, produced, mono);
    else
      ConvertPlannedOutputs(s, b, count, produced, mono);
    // The newest h values, those the next block's windows begin with.
    b.historyPosition += count;
    s.outputCount = produced;
    return;
  }
  for (int i = 0; i < count; ++i) {
    s.inputClock += s.L;
    const int64_t at = static_cast<int64_t>(i) * channels;
    const float left = floatInput ? floatInput[at] : static_cast<float>(shortInput[at]);
    hl[b.historyPosition + h] = left;
    if (!mono) hr[b.historyPosition + h] = floatInput ? floatInput[at + 1] : static_cast<float>(shortInput[at + 1]);
    ++b.historyPosition;
    while (s.outputClock + s.M < s.inputClock + s.L && produced < b.outputCapacity) {
      s.outputClock += s.M;
      const int64_t phase = std::clamp<int64_t>(s.outputClock - s.inputClock, 0, s.L - 1);
      float yl = 0.0f, yr = 0.0f;
      if (taps > 0) {
        const float* k = b.table->Row(phase);
        if (mono) {
          yl = gain * PolyphaseDot(k, hl + b.historyPosition, stride);
        } else {
          PolyphaseDot2(k, hl + b.historyPosition, hr + b.historyPosition, stride, &yl, &yr);
          yl *= gain;
          yr *= gain;
        }
      }
      StoreOutput(b, static_cast<int64_t>(produced) * channels, mono, yl, yr);
      ++produced;
    }
  }
  s.outputCount = produced;
}

// ---------------------------------------------------------------------------
// Bounce

namespace {

struct Bounce {
  std::mutex lock;  // open and close against a late block of another thread
  PolyphaseState state;
  PolyphaseBuffers buffers;
  std::unique_ptr<CRateConverter> fallback;
  std::unique_ptr<float[]> fallbackIn;
  std::unique_ptr<float[]> fallbackOut;
  int fallbackCapacity = 0;
  float fallbackRatio = 1.0f;
  int skipLeft = 0;  // delay frames still to drop
  bool open = false;
};

Bounce& TheBounce() {
  static Bounce b;
  return b;
}

// Converts count/2 frames of input (already float) into interleaved float
// frames at out; the delay still to drop is dropped. Returns frames.
int BounceConvert(Bounce& b, const float* in, int frames, float* out, int outCapacity) {
  int produced;
  const float* result;
  if (b.fallback) {
    produced = b.fallback->Process(in, b.fallbackOut.get(), frames, b.fallbackCapacity, false, b.fallbackRatio);
    result = b.fallbackOut.get();
  } else {
    PolyphaseProcess(b.state, b.buffers, frames, in, nullptr, false);
    produced = b.state.outputCount;
    result = b.buffers.floatOutput.get();
  }
  const int skip = std::min(b.skipLeft, produced);
  b.skipLeft -= skip;
  b.state.firstBlock = 0;
  const int n = std::min(produced - skip, outCapacity);
  if (n > 0 && out) std::memmove(out, result + 2 * skip, static_cast<size_t>(n) * 2 * sizeof(float));
  b.state.outputCount = std::max(n, 0);
  return std::max(n, 0);
}

}  // namespace

bool BounceResamplerOpen(int sourceRate, int targetRate, int inputBlockFrames, uint32_t flags) {
  Bounce& b = TheBounce();
  std::lock_guard<std::mutex> guard(b.lock);
  PolyphaseFree(b.state, b.buffers);
  b.fallback.reset();
  b.open = false;
  if (sourceRate <= 0 || targetRate <= 0) return false;
  b.state.tapsPerPhase = PolyphaseTapsForFlags(flags);
  b.state.sourceRate = sourceRate;
  b.state.targetRate = targetRate;
  b.buffers.inputBlockFrames = inputBlockFrames > 0 ? inputBlockFrames : 512;
  if (PolyphaseInit(b.state, b.buffers, false)) {
    b.skipLeft = PolyphaseDelay(b.state);
    b.open = true;
    return true;
  }
  // Rates too close for an exact ratio: the arbitrary-ratio converter.
  // It cannot raise a rate more than a hundredfold: refused, not silence.
  b.fallbackRatio = static_cast<float>(static_cast<double>(sourceRate) / targetRate);
  if (!(b.fallbackRatio > 0.01f)) return false;
  const bool steep = (sourceRate >= 88000 && targetRate <= 48000) || (targetRate >= 88000 && sourceRate <= 48000);
  b.fallback = std::make_unique<CRateConverter>(true, steep);
  const int frames = b.buffers.inputBlockFrames;
  b.fallbackCapacity = static_cast<int>(frames / b.fallbackRatio + 17);
  b.fallbackIn = Allocate<float>(2 * static_cast<int64_t>(frames));
  b.fallbackOut = Allocate<float>(2 * static_cast<int64_t>(b.fallbackCapacity));
  b.fallback->Reserve(frames, b.fallbackRatio);
  b.state.L = b.state.M = 0;
  b.state.ratio = static_cast<double>(targetRate) / sourceRate;
  b.state.firstBlock = 1;
  b.skipLeft = 0;
  b.open = b.fallbackIn && b.fallbackOut;
  return b.open;
}

void BounceResamplerClose() {
  Bounce& b = TheBounce();
  std::lock_guard<std::mutex> guard(b.lock);
  PolyphaseFree(b.state, b.buffers);
  b.fallback.reset();
  b.fallbackIn.reset();
  b.fallbackOut.reset();
  b.open = false;
}

int BounceResampleFloat(const float* input, float* output, int count) {
  Bounce& b = TheBounce();
  std::lock_guard<std::mutex> guard(b.lock);
  if (!b.open || !input || count < 2) return 0;
  const int frames = std::min(count / 2, b.buffers.inputBlockFrames);
  float* in = b.fallback ? b.fallbackIn.get() : b.buffers.floatInput.get();
  if (!in) return 0;
  std::memcpy(in, input, static_cast<size_t>(frames) * 2 * sizeof(float));
  const int cap = b.fallback ? b.fallbackCapacity : b.buffers.outputCapacity;
  return BounceConvert(b, in, frames, output, cap) * 8;
}

int BounceResample16(const BounceMixContext* context, const int16_t* input, int16_t* output, int count) {
  if (!context) return 0;
  Bounce& b = TheBounce();
  std::lock_guard<std::mutex> guard(b.lock);
  if (!b.open || !input || count < 2) return 0;
  const int frames = std::min(count / 2, b.buffers.inputBlockFrames);
  float* in = b.fallback ? b.fallbackIn.get() : b.buffers.floatInput.get();
  if (!in) return 0;
  // The fallback works on the +-1 scale; the polyphase path on the 16-bit scale.
  const float inScale = b.fallback ? 1.0f / 32768.0f : 1.0f;
  for (int i = 0; i < 2 * frames; ++i) in[i] = input[i] * inScale;
  const int cap = b.fallback ? b.fallbackCapacity : b.buffers.outputCapacity;
  float* out = b.fallback ? b.fallbackOut.get() : b.buffers.floatOutput.get();
  // Converted in place: BounceConvert moves the kept frames to the front.
  const int n = BounceConvert(b, in, frames, out, cap);
  const float outScale = b.fallback ? 32768.0f * 32769.0f / 1073741824.0f : 32769.0f / 1073741824.0f;
  for (int i = 0; i < 2 * n; ++i) out[i] *= outScale;
  if (output)
    for (int i = 0; i < 2 * n; ++i) output[i] = Saturate16(out[i] * 32767.0f);
  if (context->writeBlock && n > 0)
    context->writeBlock(context->destination, out, 2 * n, context->format1, context->format2);
  return n * 4;
}

const PolyphaseState& BounceState() { return TheBounce().state; }

bool BounceUsesRateConverter() { return TheBounce().fallback != nullptr; }
