/*
 * Turns a block of interleaved stereo floats into reverb in place, for rooms built on a hall, a
 * plate or a spring network. Parameter setters store targets and update groups of derived delays,
 * gains and filters. Process fixes the call's mix values and hands runs of at most kBlock frames
 * to ProcessBlock, which glides the parameters, then runs predelay, filters, reflections,
 * diffusion, tail and mix over shared rows. The tails run a row at a time where the delays allow
 * it, otherwise sample by sample with the same arithmetic. The delay lines must be allocated
 * first; until then blocks pass unchanged.
 */
#include "effects/reverb/room_reverb_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace rx::reverb {

namespace {

constexpr float kInitValues[RoomReverbEngine::kParameters] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f,
                                                              0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f};
// The gain with which each diffusion stage feeds its delayed value back into its own line. It is
// below 1, so the stage dies away.
constexpr float kDiffusionCoefficient = 0.58f;
constexpr float kRatioPerHz = 2.2675737e-05f;  // 1 / 44100
// The groups design at the stream's rate; a rate no stream has falls back
// to 44100 Hz (the lines are sized for the rate they were made at, and every
// delay is held inside its line).
constexpr float kLowestGroupRate = 8000.0f, kHighestGroupRate = 192000.0f;

// Holds a delay in 1..size. A delay of 0 would read the slot about to be overwritten, which holds
// the oldest value in the ring and not the newest. The inner max keeps the bounds in order for
// std::clamp when a size is 0.
int32_t HoldDelay(int32_t delay, int32_t size) { return std::clamp(delay, 1, std::max(size, 1)); }

// The spring's soft limit: linear to 0.71, then towards +-1 (with k = 1).
float Saturate(float x, float k) {
  constexpr float knee = 0.71f;
  // With k = 1 an input of 1.0 lies 0.29 past the knee and gives 0.71 + 0.29 / (1 + 1) = 0.855.
  // For a very large input the fraction tends to k - knee, so the result tends to k. The slope at
  // the knee is 1 / k, so with k = 1 the curve joins the linear part without a corner.
  if (x > knee) return knee + (x - knee) / (k + (x - knee) / (k - knee));
  if (x < -knee) {
    const float d = -x - knee;
    // 3.4482756 is 1 / 0.29, the same curve as above with k fixed at 1.
    return -(knee + d / (d * 3.4482756f + 1.0f));
  }
  return x;
}

// A line of `size` has size + 1 slots, numbered 0..size, so a negative index wraps by size + 1.
// With size 10, write 2 and delay 5 the index -3 becomes 8. One wrap is enough because no delay
// exceeds the size.
int32_t Wrap(int32_t index, int32_t size) { return index < 0 ? index + size + 1 : index; }

// Read-then-write in two halves: the read at write - delay, then the push.
inline float Read(const ReverbDelayLine& l) { return l.buffer[Wrap(l.write - l.delay, l.size)]; }
inline void Push(ReverbDelayLine& l, float v) {
  l.buffer[l.write] = v;
  if (++l.write > l.size) l.write = 0;
}
inline float ReadThenWrite(ReverbDelayLine& l, float v) {
  const float out = Read(l);
  Push(l, v);
  l.last = out;
  return out;
}
// The push moves the write position before the read, so a delay of d gives the value pushed d - 1
// samples ago, and a delay of 1 gives v itself. ReadThenWrite reads one sample farther back at the
// same delay, so the two can't be exchanged.
inline float WriteThenRead(ReverbDelayLine& l, float v) {
  Push(l, v);
  const float out = Read(l);
  l.last = out;
  return out;
}
inline float ReadInteger(const ModulatedDelayLine& m) {
  // The cast below truncates the position, which rounds a fractional delay up: write 10 and target
  // 3.4 give 6.6, slot 6, a delay of 4.
  float p = static_cast<float>(m.write) - m.target;
  if (p < 0.0f) p += static_cast<float>(m.size + 1);
  // The clamp is needed because a tiny negative position plus the ring length can round to the
  // ring length itself, one slot past the end.
  return m.buffer[std::clamp(static_cast<int32_t>(p), 0, m.size)];
}
// A first-order all-pass interpolator between two neighbours.
inline float ReadInterpolated(ModulatedDelayLine& m) {
  // Halves the distance to the target at each sample: from 100 towards 104 it goes 102, 103,
  // 103.5. This softens the step when a block sets a new target. Since the call changes the
  // smoothed delay and the interpolator's memory, it must run exactly once per sample and line.
  m.smoothed = (m.target + m.smoothed) * 0.5f;
  float p = static_cast<float>(m.write) - m.smoothed;
  if (p < 0.0f) p += static_cast<float>(m.size + 1);
  m.position = p;
  const int32_t i = std::clamp(static_cast<int32_t>(p), 0, m.size);
  const float f = p - std::floor(p);
  const int32_t j = i + 1 > m.size ? 0 : i + 1;
  // f is the position's fraction towards the newer neighbour j. At f = 0 eta is 0 and the value is
  // slot i alone; at f = 0.5 eta is 1/3. f stays below 1, so the divisor stays above 1.
  const float eta = f / (2.0f - f);
  const float y = m.buffer[i] + eta * (m.buffer[j] - m.previous);
  m.previous = y;
  return y;
}
inline void Push(ModulatedDelayLine& m, float v) {
  m.buffer[m.write] = v;
  if (++m.write > m.size) m.write = 0;
}
inline float Biquad(ReverbBiquad& b, float x) { return static_cast<float>(b.Process(x)); }

// --- The same steps a row (up to one block) at a time. A line read this way
// must give only values written before the row (its delay at least the row's
// length), so that its reads and its pushes need not alternate sample by
// sample: the row then reads and writes whole runs of the ring, which the
// compiler vectorises, and every value is the one the sample steps give.

// The `n` values `delay` behind the write position, oldest first (delay >= n).
inline void ReadBehind(const float* buffer, int32_t ring, int32_t write, int32_t delay, float* out, int32_t n) {
  // `ring` counts slots (size + 1), not the line's size. With ring 11, write 2, delay 5 and n = 4
  // the copy starts at slot 8, takes 8, 9 and 10, then slot 0. n may not exceed the ring, as just
  // one wrap is handled.
  int32_t from = write - delay;
  if (from < 0) from += ring;
  const int32_t first = std::min(n, ring - from);
  std::memcpy(out, buffer + from, sizeof(float) * static_cast<size_t>(first));
  if (first < n) std::memcpy(out + first, buffer, sizeof(float) * static_cast<size_t>(n - first));
}
// Takes the write position by reference and leaves it in 0..ring - 1. As with the read, n may not
// exceed the ring, or the second copy would run past the buffer.
inline void PushRow(float* buffer, int32_t ring, int32_t& write, const float* in, int32_t n) {
  const int32_t first = std::min(n, ring - write);
  std::memcpy(buffer + write, in, sizeof(float) * static_cast<size_t>(first));
  if (first < n) std::memcpy(buffer, in + first, sizeof(float) * static_cast<size_t>(n - first));
  write += n;
  if (write >= ring) write -= ring;
}
inline void ReadBehind(const ReverbDelayLine& l, float* out, int32_t n) {
  ReadBehind(l.buffer, l.size + 1, l.write, l.delay, out, n);
}
inline void PushRow(ReverbDelayLine& l, const float* in, int32_t n) { PushRow(l.buffer, l.size + 1, l.write, in, n); }
inline void PushRow(ModulatedDelayLine& m, const float* in, int32_t n) { PushRow(m.buffer, m.size + 1, m.write, in, n); }
// A line fed forward by a known row, at any delay: what a read before each
// push gives (the row's own values once the delay is inside it).
inline void DelayRow(ReverbDelayLine& l, const float* in, float* out, int32_t n) {
  // With a delay of 3 and a row of 8 the first three outputs come from the ring and out[3] is
  // in[0]. `in` and `out` must be different arrays, since `in` is still needed after `out` is
  // filled, and n must be at least 1 for the last line.
  const int32_t old = std::min(n, l.delay);
  ReadBehind(l, out, old);
  for (int32_t k = old; k < n; ++k) out[k] = in[k - l.delay];
  PushRow(l, in, n);
  l.last = out[n - 1];
}
// ReadThenWrite over a row, the delay at least the row.
inline void ReadThenWriteRow(ReverbDelayLine& l, const float* in, float* out, int32_t n) {
  ReadBehind(l, out, n);
  // The push comes after the read because a delay close to the ring's length reads slots that this
  // row overwrites. `in` and `out` must not overlap, or the read would destroy the values to be
  // pushed.
  PushRow(l, in, n);
  l.last = out[n - 1];
}
// ReadInteger at each sample's write position.
inline void ReadIntegerRow(const ModulatedDelayLine& m, float* out, int32_t n) {
  const int32_t ring = m.size + 1;
  // Walks a copy of the write position and leaves the line as it was; the PushRow that follows in
  // the caller moves the real one. The row must be read before it is pushed.
  int32_t w = m.write;
  for (int32_t k = 0; k < n; ++k) {
    float p = static_cast<float>(w) - m.target;
    if (p < 0.0f) p += static_cast<float>(ring);
    out[k] = m.buffer[std::clamp(static_cast<int32_t>(p), 0, m.size)];
    if (++w > m.size) w = 0;
  }
}
// ReadInterpolated at each sample's write position (its smoothing and its
// interpolator's memory step per sample, as there).
inline void ReadInterpolatedRow(ModulatedDelayLine& m, float* out, int32_t n) {
  const int32_t ring = m.size + 1;
  int32_t w = m.write;
  for (int32_t k = 0; k < n; ++k) {
    m.smoothed = (m.target + m.smoothed) * 0.5f;
    float p = static_cast<float>(w) - m.smoothed;
    if (p < 0.0f) p += static_cast<float>(ring);
    m.position = p;
    const int32_t i = std::clamp(static_cast<int32_t>(p), 0, m.size);
    const float f = p - std::floor(p);
    const int32_t j = i + 1 > m.size ? 0 : i + 1;
    const float eta = f / (2.0f - f);
    const float y = m.buffer[i] + eta * (m.buffer[j] - m.previous);
    m.previous = y;
    out[k] = y;
    if (++w > m.size) w = 0;
  }
}
// The farthest a modulated line reads back is at least its delay less one
// (the truncation of a fractional delay and its rounding); the interpolator
// reads one value nearer. Its delay over the row lies between the smoothed
// value and the target.
inline bool ReadsBeforeRow(const ModulatedDelayLine& m, int32_t n, bool interpolated) {
  // The smoothed delay moves steadily towards the target, so the smaller of the two bounds every
  // delay used in the row. A row of 64 needs at least 66 samples here, or 67 when interpolated.
  // After a full clear the smoothed delay is 0, so a plate's next block fails this test and runs
  // sample by sample.
  const float nearest = interpolated ? std::min(m.smoothed, m.target) : m.target;
  return nearest >= static_cast<float>(n + (interpolated ? 3 : 2));
}

// Two sections, one per channel, over their rows in step: the left and the
// right recursions are independent, so each one's latency hides the other's.
inline void BiquadRows(ReverbBiquad& l, ReverbBiquad& r, float* a, float* b, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    a[k] = Biquad(l, a[k]);
    b[k] = Biquad(r, b[k]);
  }
}

}  // namespace

RoomReverbEngine::RoomReverbEngine() {
  // -1 marks a setting as not yet applied, so the first ApplyEffectParams passes on each value
  // that differs from it.
  std::fill(std::begin(lastApplied_), std::end(lastApplied_), -1.0f);
  // A bias of 1e-10, inaudible, but far above the range where floats become denormal, so that
  // lines fed with silence don't sink into it. It has to be set before InitProgram, whose setters
  // fill the block rows with it.
  offset_ = static_cast<float>(std::pow(10.0, -10.0));
  InitProgram();
}

RoomReverbEngine::~RoomReverbEngine() { ReleaseLines(); }

void RoomReverbEngine::InitProgram() {
  std::copy(std::begin(kInitValues), std::end(kInitValues), program_.values);
  std::snprintf(program_.name, sizeof program_.name, "%s", "- init -");
  SelectProgram(0);
}

// Replays the stored program through SetParameter, so that a value's side effects (cleared lines,
// updated groups) happen along with the store.
void RoomReverbEngine::SelectProgram(int) {
  const EngineProgram p = program_;
  for (int i = 0; i < kParameters; ++i) SetParameter(i, p.values[i]);
}

void RoomReverbEngine::FillBlockRows() {
  for (auto& row : rows_) std::fill(std::begin(row), std::end(row), offset_);
}

// Gives all lines of both channels slices of one zeroed buffer, sized for the longest distances of
// any room. Changing the room therefore needs no new memory, while a new sample rate does. Calling
// it again when allocated changes nothing.
bool RoomReverbEngine::Allocate() {
  if (allocated_) return true;
  const float rate = rate_;
  const int32_t predelaySize = static_cast<int32_t>(MetresToSamples(kLongestPredelayMetres, rate)) + 1;
  const int32_t diffusionSize = static_cast<int32_t>(static_cast<float>(kLongestDiffusionDelay) * ratio_) + 1;
  int32_t earlySize[2];
  int64_t floats = 0;
  for (int c = 0; c < 2; ++c) {
    earlySize[c] = static_cast<int32_t>(MetresToSamples(kLongestTapMetres[c], rate)) + 1;
    // Per channel: one predelay line, four diffusion lines, and nine lines of the early size (the
    // early line, four modulated, four tail). Each takes its size plus one slot. This sum must
    // match the take() calls below, or the last lines would run past the buffer.
    floats += (predelaySize + 1) + 4 * (diffusionSize + 1) + 9 * (earlySize[c] + 1);
  }
  // One block for every line; without it the engine stays unallocated and
  // blocks pass dry.
  memory_.reset(new (std::nothrow) float[static_cast<size_t>(floats)]());
  if (!memory_) return false;
  float* at = memory_.get();
  // Hands out the next size + 1 floats. The lines only point into memory_, which owns them, so no
  // line frees its buffer.
  auto take = [&at](int32_t size) {
    float* b = at;
    at += size + 1;
    return b;
  };
  for (int c = 0; c < 2; ++c) {
    Channel& k = ch_[c];
    k.predelay = ReverbDelayLine{};
    k.predelay.size = predelaySize;
    k.predelay.buffer = take(predelaySize);
    k.early = MultiTapLine{};
    k.early.size = earlySize[c];
    k.early.buffer = take(earlySize[c]);
    for (ReverbDelayLine& d : k.diffusion) {
      d = ReverbDelayLine{};
      d.size = diffusionSize;
      d.g = kDiffusionCoefficient;
      d.buffer = take(diffusionSize);
    }
    for (ModulatedDelayLine& m : k.modulated) {
      m = ModulatedDelayLine{};
      m.size = earlySize[c];
      m.buffer = take(earlySize[c]);
    }
    for (ReverbDelayLine& t : k.tail) {
      t = ReverbDelayLine{};
      t.size = earlySize[c];
      t.buffer = take(earlySize[c]);
    }
  }
  FillBlockRows();
  allocated_ = true;
  return true;
}

void RoomReverbEngine::ReleaseLines() {
  // Does nothing when there is nothing to free, so repeated calls and the destructor need no check
  // of their own. The pointers are cleared along with the memory, so that none is left pointing
  // into freed floats.
  if (!allocated_ && !memory_) return;
  for (Channel& k : ch_) {
    k.predelay.buffer = nullptr;
    k.early.buffer = nullptr;
    for (auto& d : k.diffusion) d.buffer = nullptr;
    for (auto& m : k.modulated) m.buffer = nullptr;
    for (auto& t : k.tail) t.buffer = nullptr;
  }
  memory_.reset();
  allocated_ = false;
}

// Takes over the rate in integerRate_. The lines are remade only if the rate differs, which also
// drops the sound in them. The result is false only when the memory could not be had.
bool RoomReverbEngine::ChangeSampleRate() {
  previousRate_ = rate_;
  rate_ = static_cast<float>(integerRate_);
  ratio_ = rate_ * kRatioPerHz;
  if (allocated_ && rate_ != previousRate_) ReleaseLines();
  const bool made = Allocate();
  UpdateLfoRates();
  // The glide is skipped: current values jump to their targets, so the groups below are computed
  // once from the final values. Without lines UpdateGroup returns at once.
  std::copy(std::begin(target_), std::end(target_), current_);
  for (int g = 0; g <= 9; ++g) UpdateGroup(g);
  return made;
}

// Drops the sound but keeps the room, the parameters and the lines' memory.
bool RoomReverbEngine::Reset() {
  FillBlockRows();
  // As a freshly loaded room leaves the lines, so that a play sounds the
  // same whatever played before it.
  ClearState(true);
  return true;
}

bool RoomReverbEngine::ApplyEffectParams(const ReverbEffectParams& p, int32_t sampleRate) {
  previousRate_ = rate_;
  // Only the rate and its ratio change here. The lines keep their length, and HoldDelay and the
  // clamps keep delays that no longer fit inside them.
  rate_ = static_cast<float>(sampleRate);
  ratio_ = rate_ * kRatioPerHz;
  // The effect counts rooms from 1 and the engine from 0; LoadRoomPreset clamps, so 0 gives the
  // first room. The size is set again after the load, because the new room's distances must be
  // scaled by this call's first reflection time.
  if (p.preset != lastPreset_) {
    LoadRoomPreset(p.preset - 1);
    SetParameter(P_SIZE, p.firstReflectionMs * 0.02f);
    lastPreset_ = p.preset;
  }
  struct Setting {
    float value;
    int index;
    float scaled;
  };
  // "full drymix" drives the engine's full-dry switch, as it does the older
  // reverb; the cutoff moves the filters' high/low balance.
  const Setting settings[11] = {
      {p.firstReflectionMs, P_SIZE, p.firstReflectionMs * 0.02f},
      {p.reverbTimeMs, P_DECAY, p.reverbTimeMs * 0.0001f},
      {p.dryWet, P_DRY_WET, p.dryWet},
      {p.cutoff, P_HIGH_LOW, 1.0f - p.cutoff},
      {p.predelay, P_PREDELAY, p.predelay},
      {p.earlyTailMix, P_BALANCE, p.earlyTailMix},
      {p.diffusion, P_DIFFUSION, p.diffusion},
      {p.width, P_WIDTH, p.width},
      {p.damping, P_DAMPING, p.damping},
      {p.fullDry, P_FULL_DRY, p.fullDry},
      {0.0f, -1, 0.0f},
  };
  for (int s = 0; s < 10; ++s) {
    // The comparison is on the caller's unscaled values. Skipping equal ones is essential and not
    // just quicker: setting the size or the predelay empties the lines, so applying the same
    // parameters again would cut off the sounding tail.
    if (settings[s].value == lastApplied_[s]) continue;
    SetParameter(settings[s].index, settings[s].scaled);
    lastApplied_[s] = settings[s].value;
  }
  return true;
}

// Stores the value as the new target at once; ProcessBlock later moves current_ towards it. An
// index past the parameter count is not stored but still reaches the switch. For the parameters
// that update a group here, the parameter's index is also the group's number.
void RoomReverbEngine::SetParameter(int32_t index, float value) {
  if (index < 0) return;
  if (index < kParameters) {
    program_.values[index] = value;
    target_[index] = value;
  }
  switch (index) {
    case P_PREDELAY:
    case P_SIZE:
      // A jump in these delays would replay old sound from a different distance, so the lines are
      // emptied first. The filters keep their memory.
      FillBlockRows();
      ClearState(false);
      UpdateGroup(index);
      break;
    case P_DECAY:
    case P_MODULATION:
      UpdateGroup(index);
      break;
    case P_PRESET:
      LoadRoomPreset(static_cast<int>(value));
      UpdateGroup(P_SIZE);
      break;
    default:
      break;
  }
}

void RoomReverbEngine::LoadRoomPreset(int index) {
  // An index outside the table selects the first or the last room.
  index = std::clamp(index, 0, kRoomPresetCount - 1);
  preset_ = RoomPresetAt(index);
  std::memcpy(tapMetres_, preset_.tapMetres, sizeof tapMetres_);
  std::snprintf(presetName_, sizeof presetName_, "%s", preset_.name);
  presetIndex_ = index;
  // Groups 0 to 9 cover predelay, size, decay and the filters. The full clear comes after them, so
  // the new delays don't read what the previous room left in the lines.
  for (int g = 0; g <= 9; ++g) UpdateGroup(g);
  FillBlockRows();
  ClearState(true);
}

float RoomReverbEngine::GroupRate() {
  // The fallback is written back to rate_ because DesignFilters and UpdateLfoRates read that field
  // directly.
  if (rate_ < kLowestGroupRate || rate_ > kHighestGroupRate) rate_ = 44100.0f;
  return rate_;
}

// An LFO moves once per block, so its step is the frequency divided by the blocks per second: 1 Hz
// at 100 blocks a second gives 0.01. The floor keeps the step above 0 for a frequency of 0.
void RoomReverbEngine::UpdateLfoRates() {
  for (int i = 0; i < 2; ++i)
    lfo_[i].increment = std::max(preset_.lfoFrequency[i] / (rate_ / static_cast<float>(kBlock)), 1e-10f);
}

void RoomReverbEngine::DesignFilters() {
  const float rate = rate_;
  // Damping 0..1 scales the high cut's and the high shelves' frequencies by 0.5 to 2.5.
  const float V = 2.0f * current_[P_DAMPING] + 0.5f;
  // The balance is squared: 0.5 gives U = 0.25 and W = 0.75. The low shelf and the high cut move
  // between their two gains with W and the high shelf with U, so one control moves them in
  // opposite directions.
  const float U = current_[P_HIGH_LOW] * current_[P_HIGH_LOW], W = 1.0f - U;
  const RoomPreset& p = preset_;
  const float lowGain = p.lowShelfGain[0] + (p.lowShelfGain[1] - p.lowShelfGain[0]) * W;
  const float cutGain = p.highCutGain[0] + (p.highCutGain[1] - p.highCutGain[0]) * W;
  const float shelfGain = p.highShelfGain[0] + (p.highShelfGain[1] - p.highShelfGain[0]) * U;
  // All five filters are designed whatever the room's kind, and both channels get equal settings.
  // The network decides which of them run.
  for (Channel& k : ch_) {
    k.inputLowShelf.Set(RB_LOW_SHELF, p.lowShelfFrequency, p.lowShelfSlope, rate, lowGain, false);
    k.inputHighCut.Set(p.highCutType, V * p.highCutFrequency, p.highCutWidth, rate, cutGain, false);
    k.tailHighShelf.Set(RB_HIGH_SHELF, V * p.highShelfFrequency, p.highShelfSlope, rate, shelfGain, false);
    k.springLowShelf.Set(RB_LOW_SHELF, p.lowShelfFrequency, p.lowShelfSlope, rate, lowGain, false);
    k.springHighShelf.Set(RB_HIGH_SHELF, V * p.highShelfFrequency, p.highShelfSlope, rate, shelfGain, false);
  }
}

void RoomReverbEngine::UpdateGroup(int group) {
  // Delays are held to the lines' sizes, which are known only once the lines exist.
  // ChangeSampleRate runs the groups again after allocating.
  if (!allocated_) return;
  const float rate = GroupRate();
  const RoomPreset& p = preset_;
  switch (group) {
    case 0: {
      const float p0 = current_[P_PREDELAY];
      // The control is squared for finer steps at the short end: over a range of 0 to 40 m a value
      // of 0.5 gives 10 m.
      const float metres = p.predelayMin + (p.predelayMax - p.predelayMin) * p0 * p0;
      for (Channel& k : ch_)
        k.predelay.delay = HoldDelay(static_cast<int32_t>(MetresToSamples(metres, rate)), k.predelay.size);
      break;
    }
    case 1: {
      // Size reads its target and not the current value, because ProcessBlock leaves size out of
      // the glide. The change is therefore immediate.
      const float t1 = target_[P_SIZE];
      const float a = p.sizeMin + (p.sizeMax - p.sizeMin) * t1 * t1;
      for (int c = 0; c < 2; ++c) {
        Channel& k = ch_[c];
        for (int i = 0; i < 4; ++i) {
          // The right channel's diffusion delays are 23 samples longer than the left's (at 44100
          // Hz, scaled by the ratio), so that the two sides don't smear the sound alike.
          k.diffusion[i].delay = HoldDelay(
              static_cast<int32_t>(static_cast<float>(p.diffusionDelays[i] + 23 * c) * ratio_), k.diffusion[i].size);
          k.diffusion[i].g = kDiffusionCoefficient;
        }
        for (int j = 0; j < 8; ++j) {
          tapSamples_[c][j] = static_cast<int32_t>(MetresToSamples(tapMetres_[c][j], rate));
          scaledTaps_[c][j] = a * static_cast<float>(tapSamples_[c][j]);
          k.early.taps[j] = HoldDelay(static_cast<int32_t>(scaledTaps_[c][j]), k.early.size);
        }
        // The eight tap distances also set the tail: the odd ones give the tail delays and the
        // even ones the modulated lines, so i = 2 uses taps 5 and 4. The modulated targets hold
        // until the next ProcessBlock, which sets them again with its own size factor and
        // modulation.
        for (int i = 0; i < 4; ++i) {
          k.tail[i].delay =
              HoldDelay(static_cast<int32_t>(a * static_cast<float>(tapSamples_[c][2 * i + 1])), k.tail[i].size);
          k.modulated[i].target =
              std::clamp(a * static_cast<float>(tapSamples_[c][2 * i]), 1.0f, static_cast<float>(k.modulated[i].size));
        }
      }
      break;
    }
    case 2: {
      const float x = 0.88f * current_[P_DECAY] + 0.1f;
      // Decay 0 gives x = 0.1 and a gain of 0.25, decay 0.5 gives about 0.78 and decay 1 about
      // 0.993. The gain reaches 1 only at x = 1, so for a decay within 0..1 each pass through a
      // tail line loses level and the loop dies out.
      decayGain_ = 3.0f * x / (2.0f * x + 1.0f);
      break;
    }
    case 9:
    case 10:
      DesignFilters();
      break;
    case 12:
      UpdateLfoRates();
      break;
    default:
      break;
  }
}

void RoomReverbEngine::ClearState(bool full) {
  // A full clear also empties the filters' and interpolators' memory: left
  // over, it would carry the end of one play into the next one's first
  // block. A change of size or predelay while playing keeps it, for a
  // smooth join.
  if (full) {
    for (Channel& k : ch_) {
      k.predelay.last = 0.0f;
      for (auto& d : k.diffusion) d.last = 0.0f;
      for (auto& m : k.modulated) m.previous = 0.0f;
      for (auto& t : k.tail) t.last = 0.0f;
      for (ReverbBiquad* b :
           {&k.inputLowShelf, &k.inputHighCut, &k.tailHighShelf, &k.springLowShelf, &k.springHighShelf})
        b->s1 = b->s2 = 0.0;
    }
    // The sign flips after each block, so it is made positive again for every play to start from
    // the same value.
    offset_ = std::fabs(offset_);
  }
  if (allocated_) {
    for (Channel& k : ch_) {
      auto clear = [](float* b, int32_t size) { std::fill(b, b + size + 1, 0.0f); };
      // The predelay, early and diffusion lines keep their write positions: in a ring full of
      // zeros it makes no difference where writing goes on.
      clear(k.predelay.buffer, k.predelay.size);
      clear(k.early.buffer, k.early.size);
      for (auto& d : k.diffusion) clear(d.buffer, d.size);
      for (auto& m : k.modulated) {
        clear(m.buffer, m.size);
        // A modulated line's position is a float computed from its write position, so that one
        // goes back to 0 as well, to let a play repeat down to the rounding.
        if (full) m.write = 0, m.smoothed = 0.0f, m.position = 0.0f, m.previous = 0.0f;
      }
      for (auto& t : k.tail) {
        clear(t.buffer, t.size);
        if (full) t.write = t.read = 0;
      }
    }
  }
  // The LFOs restart on a partial clear too, so a change of size or predelay also restarts the
  // plate's modulation.
  for (Lfo& l : lfo_) {
    l.phase = 0.0f;
    l.up = true;
  }
}

bool RoomReverbEngine::Process(float* frames, int32_t bytes, bool stereo, bool isFloat) {
  // False means there was nothing to process. Formats other than stereo float and an engine
  // without lines return true with the frames untouched.
  if (!frames || bytes == 0) return false;
  if (!stereo || !isFloat || !allocated_ || bytes < 0) return true;
  const RoomPreset& p = preset_;
  float perCall[8];
  // The values below are worked out once per call and not per block. Modulation and size come from
  // their targets and act at once; diffusion, width and mix come from gliding values and so move
  // in steps from call to call.
  const float t12 = target_[P_MODULATION], t1 = target_[P_SIZE];
  const float p3 = current_[P_DIFFUSION], p5 = current_[P_WIDTH], p6 = current_[P_DRY_WET];
  perCall[0] = 0.2f * (p.modulationMin + (p.modulationMax - p.modulationMin) * t12 * t12);
  perCall[1] = p.erDiffusionMin + (p.erDiffusionMax - p.erDiffusionMin) * p3;
  perCall[2] = 1.0f - 0.9f * perCall[1];
  const float size = p.sizeMin + (p.sizeMax - p.sizeMin) * t1;
  perCall[3] = size * size;
  perCall[4] = p.allpassMin + (p.allpassMax - p.allpassMin) * p3;
  // The width control is bent upwards: 0.5 gives 2 * 0.5 / 1.5, two thirds of the range, and 1
  // gives all of it.
  perCall[5] = p.widthMin + (p.widthMax - p.widthMin) * 2.0f * p5 / (p5 + 1.0f);
  // Dry and wet overlap: at a mix of 0.5 both are 0.6. Dry stays at 1 up to a mix of 1/6 and wet
  // reaches 1 from 5/6 on. The full-dry switch raises only the dry part and leaves the wet part
  // in.
  float dry = std::clamp(1.2f * (1.0f - p6), 0.0f, 1.0f);
  if (target_[P_FULL_DRY] > 0.5f) dry = 1.0f;
  perCall[6] = dry;
  perCall[7] = std::clamp(1.2f * p6, 0.0f, 1.0f);
  // A frame is two floats, 8 bytes; a remainder shorter than that is left alone.
  int32_t remaining = bytes / 8;
  while (remaining > 0) {
    const int32_t n = std::min(remaining, static_cast<int32_t>(kBlock));
    ProcessBlock(frames, n, perCall);
    frames += 2 * n;
    remaining -= n;
  }
  return true;
}

// Runs one block of 1..kBlock frames through the stages, each reading the rows of the one before.
// The tail functions address the same rows by number: 2 and 3 are X, their input, and 4 and 5 are
// Y, their output.
void RoomReverbEngine::ProcessBlock(float* frames, int32_t n, const float perCall[8]) {
  enum { IN_L, IN_R, X_L, X_R, Y_L, Y_R, W_L, W_R, O_L, O_R };
  const RoomPreset& p = preset_;
  const float D = offset_;
  // 1. The current values follow their targets; the groups they drive follow.
  bool marked[kParameters] = {};
  for (int i = 0; i < kParameters; ++i) {
    if (i == P_SIZE) continue;
    if (std::fabs(current_[i] - target_[i]) > 0.001f) {
      // Each block covers 1/110 of the remaining distance, whatever its length. A step from 0 to 1
      // takes about 757 blocks to come within 0.001, where the glide stops just short of the
      // target.
      current_[i] += (target_[i] - current_[i]) / 110.0f;
      marked[i] = true;
    }
  }
  if (marked[P_PREDELAY]) UpdateGroup(0);
  if (marked[P_DECAY]) UpdateGroup(2);
  if (marked[P_DAMPING] || marked[P_HIGH_LOW]) DesignFilters();
  if (marked[P_MODULATION]) UpdateGroup(12);
  // 2..4. In, predelay, input filters.
  for (int32_t k = 0; k < n; ++k) {
    rows_[IN_L][k] = frames[2 * k] + D;
    rows_[IN_R][k] = frames[2 * k + 1] + D;
  }
  // Both channels step together through every stage: their recursions are
  // independent, so the one's latency hides the other's.
  Channel& L = ch_[0];
  Channel& R = ch_[1];
  float* xl = rows_[X_L];
  float* xr = rows_[X_R];
  // The plate runs inputLowShelf inside its tail loop. Running it here as well would push two
  // signals through one filter's memory.
  const bool lowShelf = p.kind != ROOM_NETWORK_PLATE;
  {
    float half[2][kBlock];
    for (int32_t k = 0; k < n; ++k) {
      half[0][k] = 0.5f * rows_[IN_L][k];
      half[1][k] = 0.5f * rows_[IN_R][k];
    }
    // The predelay may be shorter than the block, which DelayRow allows. It needs separate input
    // and output rows, hence the halved copy.
    DelayRow(L.predelay, half[0], xl, n);
    DelayRow(R.predelay, half[1], xr, n);
    if (lowShelf) BiquadRows(L.inputLowShelf, R.inputLowShelf, xl, xr, n);
    BiquadRows(L.inputHighCut, R.inputHighCut, xl, xr, n);
  }
  // 5. Early reflections (rooms and halls). A tap of t reads the value
  // pushed t - 1 samples before: the row's own for the short ones, the
  // ring's (read before the row overwrites any) for the others.
  if (p.kind == ROOM_NETWORK_HALL) {
    for (int c = 0; c < 2; ++c) {
      MultiTapLine& er = ch_[c].early;
      float* x = rows_[X_L + c];
      const int32_t ring = er.size + 1;
      float in[kBlock], sum[kBlock], tap[kBlock];
      for (int32_t k = 0; k < n; ++k) {
        in[k] = 0.125f * x[k] + D;
        sum[k] = 0.0f;
      }
      for (int j = 0; j < 8; ++j) {
        // A tap of 5 gives back = 4: the first four values come from the ring and the fifth is
        // in[0]. A tap of 1 gives back = 0 and takes the whole row from `in`.
        const int32_t back = er.taps[j] - 1;
        const int32_t old = std::min(n, back);
        ReadBehind(er.buffer, ring, er.write, back, tap, old);
        for (int32_t k = old; k < n; ++k) tap[k] = in[k - back];
        const float gain = p.tapGains[j];
        for (int32_t k = 0; k < n; ++k) sum[k] += gain * tap[k];
      }
      PushRow(er.buffer, ring, er.write, in, n);
      // The reflections replace the filtered input in the row, so in a hall they also feed the
      // diffusion and the tail.
      for (int32_t k = 0; k < n; ++k) x[k] = p.earlyGain * sum[k];
    }
  }
  // 7. Diffusion of the early part.
  bool diffusionRows = true;
  for (int c = 0; c < 2; ++c)
    for (const ReverbDelayLine& d : ch_[c].diffusion) diffusionRows = diffusionRows && d.delay >= n;
  // The row form is valid only if all eight diffusion delays are at least the block's length. A
  // last, shorter block may qualify where a full one does not.
  if (p.erDiffusionMax > 0.0f && diffusionRows) {
    const float erDiff = perCall[1], erIn = perCall[2];
    for (int c = 0; c < 2; ++c) {
      float* x = rows_[X_L + c];
      float h[kBlock], v[kBlock], push[kBlock];
      for (int32_t k = 0; k < n; ++k) h[k] = 0.25f * x[k] + D;
      for (ReverbDelayLine& dl : ch_[c].diffusion) {
        ReadBehind(dl, v, n);
        // Each stage stores h + g * v and passes on v - h. Both use the incoming h, so it may be
        // replaced only after the push row is complete.
        for (int32_t k = 0; k < n; ++k) push[k] = h[k] + dl.g * v[k];
        PushRow(dl, push, n);
        for (int32_t k = 0; k < n; ++k) h[k] = v[k] - h[k];
      }
      // More diffusion lowers the direct part: with erDiff 0.5, erIn is 0.55 and the undiffused
      // row keeps a gain of 0.3025.
      for (int32_t k = 0; k < n; ++k) x[k] = erDiff * h[k] + erIn * erIn * x[k];
    }
  } else if (p.erDiffusionMax > 0.0f) {
    // The same stages one sample at a time, for delays shorter than the block, where a read can
    // need a value pushed within the same block.
    const float erDiff = perCall[1], erIn = perCall[2];
    for (int32_t k = 0; k < n; ++k) {
      const float v0 = xl[k], w0 = xr[k];
      float h = 0.25f * v0 + D, g = 0.25f * w0 + D;
      for (int i = 0; i < 4; ++i) {
        ReverbDelayLine& dl = L.diffusion[i];
        ReverbDelayLine& dr = R.diffusion[i];
        const float v = Read(dl), w = Read(dr);
        Push(dl, h + dl.g * v);
        Push(dr, g + dr.g * w);
        h = v - h;
        g = w - g;
      }
      xl[k] = erDiff * h + erIn * erIn * v0;
      xr[k] = erDiff * g + erIn * erIn * w0;
    }
  }
  // 6. Balance of early part and tail.
  float erMix, tailMix;
  if (p.kind == ROOM_NETWORK_HALL) {
    const float p4 = current_[P_BALANCE];
    // At a balance of 0.5 the early part has gain 1 and the tail its full 0.5. Below that only the
    // tail falls, above it only the early part: 0.25 gives 1 and 0.25, 0.75 gives 0.5 and 0.5.
    erMix = std::clamp(2.0f * (1.0f - p4), 0.0f, 1.0f);
    tailMix = 0.5f * std::clamp(2.0f * p4, 0.0f, 1.0f);
  } else {
    // Plates and springs have no separate early part in the mix; the X rows serve only as the
    // tail's input.
    erMix = 0.0f;
    tailMix = 0.5f * p.earlyGain;
  }
  // 8. The modulated lines' delays for this block.
  float factor[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  if (p.kind == ROOM_NETWORK_PLATE) {
    // Each LFO is a triangle between 0 and 1 stepped once per block. It can pass an end by up to
    // one step, and the block in which it turns leaves the phase where it is.
    for (Lfo& l : lfo_) {
      if (l.up) {
        if (l.phase < 1.0f)
          l.phase += l.increment;
        else
          l.up = false;
      } else {
        if (l.phase > 0.0f)
          l.phase -= l.increment;
        else
          l.up = true;
      }
    }
    const float mA = 1.0f + lfo_[0].phase * perCall[0], mB = 1.0f + lfo_[1].phase * perCall[0];
    const float f[2][4] = {{mA, 1, mB, 1}, {mB, 1, mA, 1}};
    std::memcpy(factor, f, sizeof factor);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 4; ++i) {
      ModulatedDelayLine& m = ch_[c].modulated[i];
      // This has to come before the choice of tail below, because TailReadsBeforeRow tests these
      // targets.
      m.target = std::clamp(static_cast<float>(tapSamples_[c][2 * i]) * perCall[3] * factor[c][i], 1.0f,
                            static_cast<float>(m.size));
    }
  // 9. The tail.
  const float e = perCall[4];
  // The spring has no row form: within one sample its right half reads what its left half has just
  // written.
  if (p.kind == ROOM_NETWORK_SPRING)
    SpringTail(n, e);
  else if (TailReadsBeforeRow(n))
    TailRows(n, e, p.kind == ROOM_NETWORK_PLATE);
  else if (p.kind == ROOM_NETWORK_HALL)
    HallTail(n, e);
  else
    PlateTail(n, e);
  // 10, 11. Mix and out.
  const float wid = perCall[5], dry = perCall[6], wet = perCall[7];
  for (int32_t k = 0; k < n; ++k) {
    const float wl = tailMix * rows_[Y_L][k] + erMix * rows_[X_L][k];
    const float wr = tailMix * rows_[Y_R][k] + erMix * rows_[X_R][k];
    rows_[W_L][k] = wl;
    rows_[W_R][k] = wr;
    // Width 1 keeps the channels as they are. At 0.5 the left becomes wl + 0.5 * wr, and at 1.5 it
    // becomes wl - 0.5 * wr, wider than the source.
    const float mono = (wl + wr) * (1.0f - wid);
    rows_[O_L][k] = (wid * wl + mono) * wet + dry * rows_[IN_L][k];
    rows_[O_R][k] = (wid * wr + mono) * wet + dry * rows_[IN_R][k];
    frames[2 * k] = rows_[O_L][k];
    frames[2 * k + 1] = rows_[O_R][k];
  }
  // Turning the bias round at each block keeps it from adding up to a constant offset in the
  // feedback loops.
  offset_ = -offset_;
}

// Both channels form one loop: each starts from the other's last tail line, then passes four
// all-passes and four tail lines, with the decay gain applied four times. At G = 0.78 one
// channel's half of the loop keeps about 0.37 of the level. The output isn't the loop's end but a
// weighted sum of eight points along it.
void RoomReverbEngine::HallTail(int32_t n, float e) {
  Channel& L = ch_[0];
  Channel& R = ch_[1];
  const float* c = preset_.outputCoefficients;
  const float G = decayGain_, D = offset_;
  const float* xl = rows_[2];
  const float* xr = rows_[3];
  float* yl = rows_[4];
  float* yr = rows_[5];
  for (int32_t k = 0; k < n; ++k) {
    const float xL = xl[k], xR = xr[k];
    const float fL = Read(R.tail[3]), fR = Read(L.tail[3]);
    float sumL = c[0] * fL, sumR = c[0] * fR;
    const float mL = ReadInteger(L.modulated[0]), mR = ReadInteger(R.modulated[0]);
    // An all-pass: it stores input + e * old and gives old - e * stored. The second and fourth use
    // e with the opposite signs. The old value must be read before the push.
    const float uL = xL + fL + e * mL, uR = xR + fR + e * mR;
    Push(L.modulated[0], uL);
    Push(R.modulated[0], uR);
    const float aL = mL - e * uL, aR = mR - e * uR;
    sumL += c[1] * aL;
    sumR += c[1] * aR;
    // The sides cross here as well: the left's first tail line takes the right's all-pass output.
    const float gL = ReadThenWrite(L.tail[0], aR), gR = ReadThenWrite(R.tail[0], aL);
    sumL += c[2] * gL;
    sumR += c[2] * gR;
    const float hL = G * Biquad(L.tailHighShelf, gL), hR = G * Biquad(R.tailHighShelf, gR);
    float wL = ReadInteger(L.modulated[1]), wR = ReadInteger(R.modulated[1]);
    const float vL = hL - e * wL, vR = hR - e * wR;
    Push(L.modulated[1], vL);
    Push(R.modulated[1], vR);
    const float bL = wL + e * vL, bR = wR + e * vR;
    sumL += c[3] * bL;
    sumR += c[3] * bR;
    const float g2L = ReadThenWrite(L.tail[1], bL), g2R = ReadThenWrite(R.tail[1], bR);
    sumL += c[4] * g2L;
    sumR += c[4] * g2R;
    // The input enters the loop a second time, halfway along, so the sound builds up from two
    // places.
    const float h2L = G * g2L + xL, h2R = G * g2R + xR;
    wL = ReadInteger(L.modulated[2]);
    wR = ReadInteger(R.modulated[2]);
    const float qL = h2L + e * wL, qR = h2R + e * wR;
    Push(L.modulated[2], qL);
    Push(R.modulated[2], qR);
    const float dL = wL - e * qL, dR = wR - e * qR;
    sumL += c[5] * dL;
    sumR += c[5] * dR;
    const float g3L = ReadThenWrite(L.tail[2], dL), g3R = ReadThenWrite(R.tail[2], dR);
    sumL += c[6] * g3L;
    sumR += c[6] * g3R;
    const float h3L = G * g3L, h3R = G * g3R;
    wL = ReadInteger(L.modulated[3]);
    wR = ReadInteger(R.modulated[3]);
    const float zL = h3L - e * wL, zR = h3R - e * wR;
    Push(L.modulated[3], zL);
    Push(R.modulated[3], zR);
    const float oL = wL + e * zL, oR = wR + e * zR;
    sumL += c[7] * oL;
    sumR += c[7] * oR;
    // The bias goes into the loop at this point, so the feedback doesn't fade into denormals
    // during silence.
    Push(L.tail[3], G * oL + D);
    Push(R.tail[3], G * oR + D);
    yl[k] = sumL;
    yr[k] = sumR;
  }
}

void RoomReverbEngine::PlateTail(int32_t n, float e) {
  Channel& L = ch_[0];
  Channel& R = ch_[1];
  const float* c = preset_.outputCoefficients;
  const float G = decayGain_, D = offset_;
  const float* xl = rows_[2];
  const float* xr = rows_[3];
  float* yl = rows_[4];
  float* yr = rows_[5];
  for (int32_t k = 0; k < n; ++k) {
    const float xL = xl[k], xR = xr[k];
    const float fL = Read(R.tail[3]), fR = Read(L.tail[3]);
    float sumL = c[0] * fL, sumR = c[0] * fR;
    const float mL = ReadInterpolated(L.modulated[0]), mR = ReadInterpolated(R.modulated[0]);
    const float uL = xL + fL + e * mR, uR = xR + fR + e * mL;
    Push(L.modulated[0], uL);
    Push(R.modulated[0], uR);
    // The left's sum takes the value built on the right's old sample, while aL below, which goes
    // into the left's tail line, is the one added to the right's sum.
    sumL += c[1] * (mR - e * uL);
    sumR += c[1] * (mL - e * uR);
    const float aL = mL - e * uR, aR = mR - e * uL;
    const float gL = ReadThenWrite(L.tail[0], aL), gR = ReadThenWrite(R.tail[0], aR);
    sumL += c[2] * gL;
    sumR += c[2] * gR;
    // The low shelf sits inside the loop here, so its colour builds up with each round.
    const float hL = G * Biquad(L.tailHighShelf, Biquad(L.inputLowShelf, gL));
    const float hR = G * Biquad(R.tailHighShelf, Biquad(R.inputLowShelf, gR));
    float wL = ReadInteger(L.modulated[1]), wR = ReadInteger(R.modulated[1]);
    const float vL = hL - e * wR, vR = hR - e * wL;
    Push(L.modulated[1], vL);
    Push(R.modulated[1], vR);
    const float bL = wR + e * vL, bR = wL + e * vR;
    sumL += c[3] * bL;
    sumR += c[3] * bR;
    const float g2L = ReadThenWrite(L.tail[1], bL), g2R = ReadThenWrite(R.tail[1], bR);
    sumL += c[4] * g2L;
    sumR += c[4] * g2R;
    const float h2L = G * g2L + xL, h2R = G * g2R + xR;
    wL = ReadInterpolated(L.modulated[2]);
    wR = ReadInterpolated(R.modulated[2]);
    const float qL = h2L + e * wR, qR = h2R + e * wL;
    Push(L.modulated[2], qL);
    Push(R.modulated[2], qR);
    const float dL = wR - e * qL, dR = wL - e * qR;
    sumL += c[5] * dL;
    sumR += c[5] * dR;
    const float g3L = ReadThenWrite(L.tail[2], dL), g3R = ReadThenWrite(R.tail[2], dR);
    sumL += c[6] * g3L;
    sumR += c[6] * g3R;
    const float h3L = G * g3L, h3R = G * g3R;
    wL = ReadInteger(L.modulated[3]);
    wR = ReadInteger(R.modulated[3]);
    const float zL = h3L - e * wR, zR = h3R - e * wL;
    Push(L.modulated[3], zL);
    Push(R.modulated[3], zR);
    const float oL = wR + e * zL, oR = wL + e * zR;
    sumL += c[7] * oL;
    sumR += c[7] * oR;
    Push(L.tail[3], G * oL + D);
    Push(R.tail[3], G * oR + D);
    yl[k] = sumL;
    yr[k] = sumR;
  }
}

// Runs the left chain and then the right one within each sample, the two joined in a ring by an
// inverted feedback. The output is taken after the first all-pass and low shelf of each side. The
// order of reads and pushes is part of the sound: moving one shifts a delay by a sample.
void RoomReverbEngine::SpringTail(int32_t n, float e) {
  Channel& L = ch_[0];
  Channel& R = ch_[1];
  const RoomPreset& p = preset_;
  const float G = decayGain_;
  // The decay gain is mapped to a narrow feedback range: G = 0.25 gives about 0.718 and G = 0.993
  // about 0.986. It stays below 1 as long as G does.
  const float fb = 0.7f + 0.29f * G * G;
  float* xl = rows_[2];
  float* xr = rows_[3];
  float* yl = rows_[4];
  float* yr = rows_[5];
  for (int32_t k = 0; k < n; ++k) {
    // The drive comes before the soft limit, so a larger drive means more saturation and not just
    // more level. The X rows are overwritten, which the mix doesn't hear, its early gain being 0
    // for springs.
    xl[k] = Saturate(xl[k] * p.springDriveIn, saturation_[0]);
    xr[k] = Saturate(xr[k] * p.springDriveIn, saturation_[1]);
  }
  for (int32_t k = 0; k < n; ++k) {
    // The right's last line has not been pushed in this sample yet, so this reads one sample
    // farther back than the right side's WriteThenRead of the left's line does.
    const float BL = xl[k] - fb * Read(R.tail[3]);
    const float mR = ReadInteger(R.modulated[0]);
    const float uL = e * mR + BL;
    Push(L.modulated[0], uL);
    const float sL = Biquad(L.springLowShelf, mR - e * uL);
    float B = WriteThenRead(L.tail[0], sL);
    const float wR = ReadInteger(R.modulated[1]);
    const float vL = e * wR + B;
    Push(L.modulated[1], vL);
    B = WriteThenRead(L.tail[1], wR - e * vL);
    float w = ReadInteger(L.modulated[2]);
    float q = e * w + B;
    Push(L.modulated[2], q);
    B = WriteThenRead(L.tail[2], w - e * q);
    w = ReadInteger(L.modulated[3]);
    float z = e * w + B;
    Push(L.modulated[3], z);
    const float BR = xr[k] - fb * WriteThenRead(L.tail[3], Biquad(L.springHighShelf, w - e * z));
    // The left half has already pushed into this line, so the read is one sample nearer than the
    // left's read of the right's line above.
    const float mL = ReadInteger(L.modulated[0]);
    const float uR = e * mL + BR;
    Push(R.modulated[0], uR);
    const float sR = Biquad(R.springLowShelf, mL - e * uR);
    B = WriteThenRead(R.tail[0], sR);
    const float wL = ReadInteger(L.modulated[1]);
    const float vR = e * wL + B;
    Push(R.modulated[1], vR);
    B = WriteThenRead(R.tail[1], wL - e * vR);
    w = ReadInteger(R.modulated[2]);
    q = e * w + B;
    Push(R.modulated[2], q);
    B = WriteThenRead(R.tail[2], w - e * q);
    w = ReadInteger(R.modulated[3]);
    z = e * w + B;
    Push(R.modulated[3], z);
    Push(R.tail[3], Biquad(R.springHighShelf, w - e * z));
    yl[k] = sL;
    yr[k] = sR;
  }
  for (int32_t k = 0; k < n; ++k) {
    yl[k] = Saturate(yl[k] * p.springDriveOut, saturation_[0]);
    yr[k] = Saturate(yr[k] * p.springDriveOut, saturation_[1]);
  }
}

}  // namespace rx::reverb

namespace rx::reverb {

// Decides whether TailRows may replace the sample loops: all tail and modulated lines must read
// clear of the values the row is about to push. In a plate the even modulated lines need the
// interpolator's wider margin.
bool RoomReverbEngine::TailReadsBeforeRow(int32_t n) const {
  const bool plate = preset_.kind == ROOM_NETWORK_PLATE;
  for (const Channel& k : ch_) {
    for (const ReverbDelayLine& t : k.tail)
      if (t.delay < n) return false;
    for (int i = 0; i < 4; ++i)
      if (!ReadsBeforeRow(k.modulated[i], n, plate && i % 2 == 0)) return false;
  }
  return true;
}

// The hall's and the plate's tails (HallTail, PlateTail) a stage at a time
// over the row: each stage reads only what earlier rows wrote.
void RoomReverbEngine::TailRows(int32_t n, float e, bool plate) {
  Channel& L = ch_[0];
  Channel& R = ch_[1];
  const float* c = preset_.outputCoefficients;
  const float G = decayGain_, D = offset_;
  const float* xl = rows_[2];
  const float* xr = rows_[3];
  float* sumL = rows_[4];
  float* sumR = rows_[5];
  float fL[kBlock], fR[kBlock], mL[kBlock], mR[kBlock], uL[kBlock], uR[kBlock], aL[kBlock], aR[kBlock];
  float gL[kBlock], gR[kBlock];
  // Both feedback rows are read before anything is pushed into those lines, which happens at the
  // very end. This holds only because their delays are at least n.
  ReadBehind(R.tail[3], fL, n);
  ReadBehind(L.tail[3], fR, n);
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] = c[0] * fL[k];
    sumR[k] = c[0] * fR[k];
  }
  // The first all-pass; the plate crosses the channels in it.
  if (plate) {
    ReadInterpolatedRow(L.modulated[0], mL, n);
    ReadInterpolatedRow(R.modulated[0], mR, n);
    for (int32_t k = 0; k < n; ++k) {
      uL[k] = xl[k] + fL[k] + e * mR[k];
      uR[k] = xr[k] + fR[k] + e * mL[k];
    }
    PushRow(L.modulated[0], uL, n);
    PushRow(R.modulated[0], uR, n);
    for (int32_t k = 0; k < n; ++k) {
      sumL[k] += c[1] * (mR[k] - e * uL[k]);
      sumR[k] += c[1] * (mL[k] - e * uR[k]);
      aL[k] = mL[k] - e * uR[k];
      aR[k] = mR[k] - e * uL[k];
    }
    // aL and aR must be complete before this call. They are built from both sides' rows, so the
    // channels can't be finished one after the other.
    ReadThenWriteRow(L.tail[0], aL, gL, n);
    ReadThenWriteRow(R.tail[0], aR, gR, n);
  } else {
    ReadIntegerRow(L.modulated[0], mL, n);
    ReadIntegerRow(R.modulated[0], mR, n);
    for (int32_t k = 0; k < n; ++k) {
      uL[k] = xl[k] + fL[k] + e * mL[k];
      uR[k] = xr[k] + fR[k] + e * mR[k];
    }
    PushRow(L.modulated[0], uL, n);
    PushRow(R.modulated[0], uR, n);
    for (int32_t k = 0; k < n; ++k) {
      aL[k] = mL[k] - e * uL[k];
      aR[k] = mR[k] - e * uR[k];
      sumL[k] += c[1] * aL[k];
      sumR[k] += c[1] * aR[k];
    }
    // The hall feeds each channel's first tail line from the other's.
    ReadThenWriteRow(L.tail[0], aR, gL, n);
    ReadThenWriteRow(R.tail[0], aL, gR, n);
  }
  float* hL = fL;  // the rows' earlier values are spent
  float* hR = fR;
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] += c[2] * gL[k];
    sumR[k] += c[2] * gR[k];
    hL[k] = gL[k];
    hR[k] = gR[k];
  }
  if (plate) BiquadRows(L.inputLowShelf, R.inputLowShelf, hL, hR, n);
  BiquadRows(L.tailHighShelf, R.tailHighShelf, hL, hR, n);
  for (int32_t k = 0; k < n; ++k) {
    hL[k] = G * hL[k];
    hR[k] = G * hR[k];
  }
  // The second all-pass (crossed in the plate), the second tail line.
  float* wL = mL;
  float* wR = mR;
  float* vL = uL;
  float* vR = uR;
  float* bL = aL;
  float* bR = aR;
  ReadIntegerRow(L.modulated[1], wL, n);
  ReadIntegerRow(R.modulated[1], wR, n);
  if (plate) {
    for (int32_t k = 0; k < n; ++k) {
      vL[k] = hL[k] - e * wR[k];
      vR[k] = hR[k] - e * wL[k];
    }
    for (int32_t k = 0; k < n; ++k) {
      bL[k] = wR[k] + e * vL[k];
      bR[k] = wL[k] + e * vR[k];
    }
  } else {
    for (int32_t k = 0; k < n; ++k) {
      vL[k] = hL[k] - e * wL[k];
      vR[k] = hR[k] - e * wR[k];
    }
    for (int32_t k = 0; k < n; ++k) {
      bL[k] = wL[k] + e * vL[k];
      bR[k] = wR[k] + e * vR[k];
    }
  }
  // Pushed only after both sides' old values have been read. Pushing first would move the write
  // position and shift every read by a whole row.
  PushRow(L.modulated[1], vL, n);
  PushRow(R.modulated[1], vR, n);
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] += c[3] * bL[k];
    sumR[k] += c[3] * bR[k];
  }
  ReadThenWriteRow(L.tail[1], bL, gL, n);
  ReadThenWriteRow(R.tail[1], bR, gR, n);
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] += c[4] * gL[k];
    sumR[k] += c[4] * gR[k];
    // The input's second entry into the loop, as in the sample versions; the X rows must therefore
    // still be unchanged here.
    hL[k] = G * gL[k] + xl[k];
    hR[k] = G * gR[k] + xr[k];
  }
  // The third all-pass (interpolated and crossed in the plate), the third line.
  float* qL = uL;
  float* qR = uR;
  float* dL = aL;
  float* dR = aR;
  if (plate) {
    // The interpolated read moves the smoothed delay and the filter memory by n samples, just as n
    // single reads do, so blocks may switch between the row and sample forms without a jump.
    ReadInterpolatedRow(L.modulated[2], wL, n);
    ReadInterpolatedRow(R.modulated[2], wR, n);
    for (int32_t k = 0; k < n; ++k) {
      qL[k] = hL[k] + e * wR[k];
      qR[k] = hR[k] + e * wL[k];
      dL[k] = wR[k] - e * qL[k];
      dR[k] = wL[k] - e * qR[k];
    }
  } else {
    ReadIntegerRow(L.modulated[2], wL, n);
    ReadIntegerRow(R.modulated[2], wR, n);
    for (int32_t k = 0; k < n; ++k) {
      qL[k] = hL[k] + e * wL[k];
      qR[k] = hR[k] + e * wR[k];
      dL[k] = wL[k] - e * qL[k];
      dR[k] = wR[k] - e * qR[k];
    }
  }
  PushRow(L.modulated[2], qL, n);
  PushRow(R.modulated[2], qR, n);
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] += c[5] * dL[k];
    sumR[k] += c[5] * dR[k];
  }
  ReadThenWriteRow(L.tail[2], dL, gL, n);
  ReadThenWriteRow(R.tail[2], dR, gR, n);
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] += c[6] * gL[k];
    sumR[k] += c[6] * gR[k];
    hL[k] = G * gL[k];
    hR[k] = G * gR[k];
  }
  // The fourth all-pass (crossed in the plate) into the last tail line.
  float* zL = uL;
  float* zR = uR;
  float* oL = aL;
  float* oR = aR;
  ReadIntegerRow(L.modulated[3], wL, n);
  ReadIntegerRow(R.modulated[3], wR, n);
  if (plate) {
    for (int32_t k = 0; k < n; ++k) {
      zL[k] = hL[k] - e * wR[k];
      zR[k] = hR[k] - e * wL[k];
      oL[k] = wR[k] + e * zL[k];
      oR[k] = wL[k] + e * zR[k];
    }
  } else {
    for (int32_t k = 0; k < n; ++k) {
      zL[k] = hL[k] - e * wL[k];
      zR[k] = hR[k] - e * wR[k];
      oL[k] = wL[k] + e * zL[k];
      oR[k] = wR[k] + e * zR[k];
    }
  }
  PushRow(L.modulated[3], zL, n);
  PushRow(R.modulated[3], zR, n);
  for (int32_t k = 0; k < n; ++k) {
    sumL[k] += c[7] * oL[k];
    sumR[k] += c[7] * oR[k];
    // gL and gR serve as scratch for the feedback rows; their tail values were added to the sums
    // above.
    gL[k] = G * oL[k] + D;
    gR[k] = G * oR[k] + D;
  }
  PushRow(L.tail[3], gL, n);
  PushRow(R.tail[3], gR, n);
}

}  // namespace rx::reverb
