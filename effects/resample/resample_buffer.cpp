#include "effects/resample/resample_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "effects/tempo/pitch_envelope.h"

namespace {

// The engine's diagnostic hook: it never reaches the user.
void Trace(const char*) {}

struct ExactPair {
  double ratio;
  int source, target;
};
constexpr ExactPair kExactPairs[] = {
    {4.353741496598639, 44100, 192000}, {2.1768707482993195, 44100, 96000}, {1.9954648526077097, 44100, 88000},
    {1.0884353741496597, 44100, 48000}, {0.7482993197278911, 44100, 33000}, {0.7256235827664399, 44100, 32000},
    {1.378125, 32000, 44100},           {1.3363636363636364, 33000, 44100}, {0.91875, 48000, 44100},
    {0.5011363636363636, 88000, 44100}, {0.459375, 96000, 44100},           {0.22968750000000002, 192000, 44100},
};

// Wide enough that a ratio typed to three places (1.088 for 48 kHz over
// 44.1 kHz) still finds its exact pair; the pairs lie far further apart.
constexpr double kExactPairTolerance = 0.0005;

template <typename T, typename Store>
int LinearResample(int inputFrames, int requestedFrames, const T* in, T* out, int maxOut, int channels, double ratio,
                   LinearResampleState& s, PitchAutomation* automation, Store store) {
  const bool ring = automation && automation->mode == 1 && channels != 1;
  if (!ring && (ratio == 0.0 || ratio == 1.0)) return 0;
  if (!in || !out) return 0;
  const int ch = channels == 1 ? 1 : 2;
  int produced = 0;
  for (int i = 0; i < inputFrames; ++i) {
    for (int c = 0; c < ch; ++c) s.current[c] = in[static_cast<int64_t>(i) * ch + c];
    while (s.inPos >= s.outPos && produced < maxOut) {
      const double frac = s.inPos - s.outPos;
      for (int c = 0; c < ch; ++c)
        out[static_cast<int64_t>(produced) * ch + c] = store((1.0 - frac) * s.current[c] + frac * s.previous[c]);
      if (ring) ratio = automation->NextStageRatio();
      s.outPos += ratio > 0.0 ? 1.0 / ratio : 1.0;
      ++produced;
    }
    for (int c = 0; c < ch; ++c) s.previous[c] = s.current[c];
    s.inPos += 1.0;
  }
  if (ring) {
    automation->stage.outputMinusRequested += produced - requestedFrames;
    if (std::is_same_v<T, float>) automation->stage.requested += requestedFrames;
  }
  return produced;
}

// Appends values to a ring of `cap` values, dropping the first `skip`.
template <typename T>
void Append(T* ringBuffer, int cap, int& write, const T* values, int count) {
  for (int i = 0; i < count; ++i) {
    ringBuffer[write] = values[i];
    if (++write >= cap) write = 0;
  }
}

template <typename T>
void Take(const T* ringBuffer, int cap, int& read, int write, T* out, int count) {
  int i = 0;
  for (; i < count && read != write; ++i) {
    out[i] = ringBuffer[read];
    if (++read >= cap) read = 0;
  }
  for (; i < count; ++i) out[i] = T{};
}

}  // namespace

void ResetLinearResampleState(LinearResampleState& s) { s.outPos = s.inPos = 0.0; }

void ClearLinearResampleState(LinearResampleState& s) { s = LinearResampleState{}; }

bool ResampleOutputFifo::Allocate(int frames, bool withFloat, bool withShort) {
  Clear();
  size = std::max(frames, 1);
  // Left uninitialised: Take reads only what Append wrote, and zero-filling
  // a ring of several hundred kilobytes up front touches every page of it
  // before any is needed.
  if (withFloat) floatRing.reset(new (std::nothrow) float[2 * static_cast<size_t>(size)]);
  if (withShort) shortRing.reset(new (std::nothrow) int16_t[2 * static_cast<size_t>(size)]);
  return (!withFloat || floatRing) && (!withShort || shortRing);
}

void ResampleOutputFifo::Clear() {
  floatWrite = floatRead = shortWrite = shortRead = 0;
  written = read = 0;
}

int LinearResampleFloat(int inputFrames, int requestedFrames, const float* in, float* out, int maxOut, int channels,
                        double ratio, LinearResampleState& state, PitchAutomation* automation) {
  return LinearResample(inputFrames, requestedFrames, in, out, maxOut, channels, ratio, state, automation,
                        [](double v) { return static_cast<float>(v); });
}

int LinearResample16(int inputFrames, int requestedFrames, const int16_t* in, int16_t* out, int maxOut,
                     int channels, double ratio, LinearResampleState& state, PitchAutomation* automation) {
  // Unity in every format and channel count: the stereo-only 0.98 trim of
  // the old loop made the level depend on the layout.
  return LinearResample(inputFrames, requestedFrames, in, out, maxOut, channels, ratio, state, automation,
                        [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); });
}

int ProcessResampleBuffer(const float* floatIn, float* floatOut, const int16_t* shortIn, int16_t* shortOut,
                          int inputFrames, int requestedFrames, double ratio, int channels, int kind,
                          ResampleOutputFifo& fifo, LinearResampleState& linear, PolyphaseState& poly,
                          PolyphaseBuffers& buffers, PitchAutomation* automation) {
  if (!floatIn && !floatOut && !shortIn && !shortOut) {
    Trace("Resample Buffer fehlt");
    return 0;
  }
  const int ch = channels == 1 ? 1 : 2;
  int d = PolyphaseDelay(poly);
  const bool ring = automation && automation->mode == 1;
  const float* producedFloat = nullptr;
  const int16_t* producedShort = nullptr;
  int frames = 0;
  int count = 0;
  bool polyphaseRan = false;
  if ((ratio != 1.0 && ratio != 0.0) || ring) {
    if (kind == kResamplerLinear || kind == kResamplerLinear8) {
      d = 0;
      // Both forms read the same stream: the 16-bit one from the same start.
      const LinearResampleState start = linear;
      const PitchAutomation::StageCursor stageStart = automation ? automation->stage : PitchAutomation::StageCursor{};
      if (buffers.floatOutput && floatIn) {
        frames = LinearResampleFloat(inputFrames, requestedFrames, floatIn, buffers.floatOutput.get(),
                                     buffers.outputCapacity, ch, ratio, linear, automation);
        producedFloat = buffers.floatOutput.get();
      }
      if (buffers.shortOutput && shortIn) {
        if (producedFloat) {
          linear = start;
          if (automation) automation->stage = stageStart;
        }
        frames = LinearResample16(inputFrames, requestedFrames, shortIn, buffers.shortOutput.get(),
                                  buffers.outputCapacity, ch, ratio, linear, automation);
        producedShort = buffers.shortOutput.get();
      }
      count = 2 * frames;
    } else if (kind == kResamplerPolyphase) {
      PolyphaseProcess(poly, buffers, inputFrames, floatIn, floatIn ? nullptr : shortIn, ch == 1);
      polyphaseRan = true;
      frames = poly.outputCount;
      producedFloat = buffers.floatOutput.get();
      producedShort = buffers.shortOutput.get();
      if (ch == 1) d = std::max(d - 1, 0);
      count = frames;
    } else {
      d = 0;
    }
  } else {
    d = 0;
    frames = inputFrames;
    producedFloat = floatIn;
    producedShort = shortIn;
    count = frames;
  }
  int drop = 0;
  if (polyphaseRan) {
    if (poly.firstBlock && d > 0) {
      poly.delayLeft = d;
      poly.firstBlock = 0;
    }
    // Small blocks: the delay is dropped over as many blocks as it takes,
    // and each reports only what it delivered.
    drop = std::min(poly.delayLeft, frames);
    poly.delayLeft -= drop;
    count -= drop;
  }
  const int cap = 2 * fifo.size;
  const int values = (frames - drop) * ch;
  // An empty ring starts again at its front. Written on round and round,
  // it would bring every page of it into memory over a long run, though
  // it never holds more than a few blocks (a stretch's ring is sized for
  // its widest pass, several hundred kilobytes).
  if (fifo.floatRead == fifo.floatWrite) fifo.floatRead = fifo.floatWrite = 0;
  if (fifo.shortRead == fifo.shortWrite) fifo.shortRead = fifo.shortWrite = 0;
  if (values > 0) {
    if (producedFloat && fifo.floatRing)
      Append(fifo.floatRing.get(), cap, fifo.floatWrite, producedFloat + static_cast<int64_t>(drop) * ch, values);
    if (producedShort && fifo.shortRing)
      Append(fifo.shortRing.get(), cap, fifo.shortWrite, producedShort + static_cast<int64_t>(drop) * ch, values);
    fifo.written += values;
  }
  const int wanted = requestedFrames * ch;
  if (floatOut && fifo.floatRing) Take(fifo.floatRing.get(), cap, fifo.floatRead, fifo.floatWrite, floatOut, wanted);
  if (shortOut && fifo.shortRing) Take(fifo.shortRing.get(), cap, fifo.shortRead, fifo.shortWrite, shortOut, wanted);
  fifo.read += wanted;
  return count;
}

namespace {

bool SetupResampleBuffer(int blockFrames, double ratio, PolyphaseState& s, PolyphaseBuffers& b, bool shortOutput) {
  b.inputBlockFrames = blockFrames;
  s.ratio = ratio;
  s.sourceRate = 44100;
  s.targetRate = std::max(1, static_cast<int>(ratio * 44100));
  if (!PolyphaseInit(s, b, shortOutput)) {
    // A pair without an exact ratio: the linear kinds still need room.
    PolyphaseFree(s, b);
    b.inputBlockFrames = blockFrames;
    b.outputCapacity = static_cast<int>(blockFrames * std::max(ratio, 1.0) * 2 + 16);
    if (shortOutput) {
      b.shortOutput.reset(new (std::nothrow) int16_t[2 * static_cast<size_t>(b.outputCapacity)]());
      return b.shortOutput != nullptr;
    }
    b.floatOutput.reset(new (std::nothrow) float[2 * static_cast<size_t>(b.outputCapacity)]());
    return b.floatOutput != nullptr;
  }
  b.outputBlockFrames = blockFrames;
  return true;
}

}  // namespace

bool SetupResampleBuffer16(int blockFrames, double ratio, PolyphaseState& s, PolyphaseBuffers& b) {
  return SetupResampleBuffer(blockFrames, ratio, s, b, true);
}

bool SetupResampleBufferFloat(int blockFrames, double ratio, PolyphaseState& s, PolyphaseBuffers& b) {
  return SetupResampleBuffer(blockFrames, ratio, s, b, false);
}

namespace {

// The exact rate pair for a ratio, nudging it by 1.00001 until L and M are
// within the limit. The ratio used; 0 when none is found.
double PairForRatio(double ratio, int* source, int* target) {
  if (ratio == 0.0 || !(ratio > 0.0)) return 0.0;
  // Each nudge moves the target by about 0.44 Hz; a usable pair is never
  // more than a few hundred nudges away, and the loop is bounded anyway.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    *source = 44100;
    *target = static_cast<int>(ratio * 44100);
    for (const ExactPair& p : kExactPairs) {
      if (std::fabs(ratio - p.ratio) < kExactPairTolerance) {
        *source = p.source;
        *target = p.target;
        break;
      }
    }
    if (PolyphaseRatesSupported(*source, *target)) return ratio;
    ratio *= 1.00001;
  }
  return 0.0;
}

}  // namespace

double ChoosePolyphaseRates(int blockFrames, double ratio, int tapsPerPhase, PolyphaseState& s, PolyphaseBuffers& b,
                            bool shortOutput) {
  s.tapsPerPhase = tapsPerPhase;
  ratio = PairForRatio(ratio, &s.sourceRate, &s.targetRate);
  if (ratio == 0.0) return 0.0;
  b.inputBlockFrames = blockFrames;
  if (!PolyphaseInit(s, b, shortOutput)) return 0.0;
  return ratio;
}

bool RedesignPolyphaseRates(double ratio, PolyphaseState& s, PolyphaseBuffers& b, PolyphaseTable& room) {
  PolyphaseState next = s;
  if (PairForRatio(ratio, &next.sourceRate, &next.targetRate) == 0.0) return false;
  if (!PolyphaseRedesign(next, b, room)) return false;
  s = next;
  return true;
}
