#include "effects/dsp/offline_fft_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/dsp/hiss_attenuation.h"
#include "effects/dsp/offline_fft_steps.h"
#include "effects/dsp/offline_range_analysis.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "engine/core/memory.h"
#include "engine/storage/progress.h"

namespace {

SpectralRunHooks& Hooks() {
  static SpectralRunHooks h;
  return h;
}

// Frees the buffers also while a run is busy: the run itself remakes them.
void FreeRunBuffersOf(SpectralRunState& r);

DenoiseStep& Denoise() {
  static DenoiseStep s = nullptr;
  return s;
}

constexpr double kSincPi = 3.14159;  // the sinc factors' pi, as the bank was tuned with
constexpr double kPi = 3.14159265358979323846;
constexpr float kUnit = 100000.0f;  // the constant the bank's response is measured with

int64_t Wrap(int64_t t, int64_t m) { return ((t % m) + m) % m; }

struct Sizes {
  int64_t ring, norm, block, window, feed;
};
Sizes BufferSizes(int32_t n) {
  return {16LL * n, 32LL * n, static_cast<int64_t>(n) + 2, 4LL * n, 4LL * n};
}

float* Alloc(int64_t floats) {
  return static_cast<float*>(rx::MyGlobalAllocMemPtr(floats * 4, kMemWorkBuffer));
}
void Free(float** p, int64_t floats) {
  if (*p != nullptr) rx::MyGlobalFreeMemPtr(*p, floats * 4, kMemWorkBuffer);
  *p = nullptr;
}

void Report(const char* text) {
  if (Hooks().message != nullptr) Hooks().message(text);
}

void ProgressBegin(int32_t id, int64_t steps, int32_t a, int32_t b) {
  if (Hooks().begin != nullptr) Hooks().begin(id, steps, a, b);
}
void ProgressStep(int64_t done) {
  if (Hooks().step != nullptr) Hooks().step(done);
}
void ProgressEnd() {
  if (Hooks().end != nullptr) Hooks().end();
}

bool AllocateRunBuffers(SpectralRunState& r, int32_t n) {
  const Sizes z = BufferSizes(n);
  r.allocatedSize = n;  // the sizes the release frees with
  r.inLeft = Alloc(z.ring);
  r.outLeft = Alloc(z.ring);
  r.inRight = Alloc(z.ring);
  r.norm = Alloc(z.norm);
  r.outRight = Alloc(z.ring);
  r.testRing = Alloc(kTestRingValues);
  r.blockLeft = Alloc(z.block);
  r.blockRight = Alloc(z.block);
  r.scratchB = Alloc(z.block);
  r.scratchA = Alloc(z.block);
  r.analysisWindow = Alloc(z.window);
  r.synthesisWindow = Alloc(z.window);
  r.feed = Alloc(z.feed);
  r.edgeSpan = Alloc(2LL * kEdgeSpanFrames);
  r.edgeScratch = Alloc(kEdgeScratchFloats);
  r.allocState = 2;
  int order = 0;
  while ((1 << order) < n) ++order;
  const bool made = r.inLeft && r.outLeft && r.inRight && r.norm && r.outRight && r.testRing && r.blockLeft &&
                    r.blockRight && r.scratchB && r.scratchA && r.analysisWindow && r.synthesisWindow && r.feed &&
                    r.edgeSpan && r.edgeScratch && rx::dsp::RealFFTSpecCreate(&r.fft, order, true) == 0 &&
                    r.fft != nullptr && rx::dsp::RealFFTSpecCreate(&r.edgeFft, kEdgeToneOrder, true) == 0;
  if (!made) FreeRunBuffersOf(r);
  return made;
}

void ClearRings(SpectralRunState& r) {
  const Sizes z = BufferSizes(r.allocatedSize);
  for (float* p : {r.inLeft, r.inRight, r.outLeft, r.outRight}) std::fill(p, p + z.ring, 0.0f);
  std::fill(r.norm, r.norm + z.norm, 0.0f);
  std::fill(r.testRing, r.testRing + kTestRingValues, 0.0f);
}

bool Mono(const SpectralRunRequest& q) { return q.layout == 1 && q.progressB < 2; }

// The channels the blocks are processed for.
bool TwoChannels(const SpectralRunRequest& q) { return !Mono(q) && OfflineTestState().singleChannel == 0; }

// The normalisation entry of output frame f: the steady-state entry of the
// same phase of the hop (hop + L .. hop + L + hop - 1).
float NormAt(const SpectralRunState& r, int64_t f) {
  const int64_t base = r.hop + r.windowLength;
  const float v = r.norm[base + Wrap(f - base, r.hop)];
  return v != 0.0f ? v : kUnit;
}

// ---- the spectral step -----------------------------------------------------------

void Step(SpectralRunState& r, float* block, bool right) {
  const OfflineSpectralSettings& s = OfflineSettings();
  const int32_t n = r.fftSize;
  switch (r.runEffect) {
    case kRunFilter: {
      if (s.Mode == 1) return ApplyStaticFilter(block, n, r.scratchA, r.scratchB, r.fft);
      if (s.Mode != 2 && s.Mode != 3) return;
      void (*morph)(float*, int32_t, float*, float*, const rx::dsp::RealFFTSpec*) = nullptr;
      switch (s.Morph_Mode) {
        case 1: morph = MorphInterpolate; break;
        case 2: morph = MorphInterpolateShifted; break;
        case 3: morph = MorphShiftStart; break;
        case 4: morph = MorphPeakEdges; break;
        default: return;
      }
      if (right) OfflineBuffers().morphBlock -= 1.0f;  // both channels of a block at one position
      return morph(block, n, r.scratchA, r.scratchB, r.fft);
    }
    case kRunDehiss:
      return DehissSpectrumBlock(block, n, r.scratchB, MakeDehissKernelGains(s), r.fft);
    case kRunDenoise:
      if (Denoise() != nullptr) Denoise()(block, n, right ? 1 : 0, r.fft);
      return;
    default:
      return;
  }
}

// ---- the offline feed and write ----------------------------------------------------

// The kEdgeSpanFrames frames of the material from `start` into the edge
// span, each channel on its own and at the rings' scale; reversed for the
// start of the material, whose tones go on backwards. False when the
// material could not be read.
bool ReadEdgeSpan(SpectralRunState& r, const SpectralRunRequest& q, int64_t start, bool reversed) {
  const bool two = !Mono(q);
  const float k = r.floatMaterial ? 32768.0f : 1.0f;
  float* left = r.edgeSpan;
  float* right = r.edgeSpan + kEdgeSpanFrames;
  if (q.layout == 2) {
    // In two halves through the scratch, as the span holds one channel after the other.
    constexpr int32_t half = kEdgeSpanFrames / 2;
    for (int32_t part = 0; part < 2; ++part) {
      if (!q.streamA->Read(2 * (start + part * half), 2 * half, r.edgeScratch)) return false;
      for (int32_t i = 0; i < half; ++i) {
        left[part * half + i] = r.edgeScratch[2 * i];
        right[part * half + i] = r.edgeScratch[2 * i + 1];
      }
    }
  } else {
    if (!q.streamA->Read(start, kEdgeSpanFrames, left)) return false;
    if (two && (q.streamB == nullptr || !q.streamB->Read(start, kEdgeSpanFrames, right))) return false;
  }
  for (float* v : {left, right}) {
    if (v == right && !two) break;
    for (int32_t i = 0; i < kEdgeSpanFrames; ++i) v[i] *= k;
    if (reversed) std::reverse(v, v + kEdgeSpanFrames);
  }
  return true;
}

// Before the start of the material (a range that starts closer to it than
// the pre-roll): the windows of the first blocks read the ring's slots of
// the frames before frame 0, which now hold the material's steady tones
// continued backwards for one window length. False when the material could
// not be read.
bool FeedBeforeStart(SpectralRunState& r, const SpectralRunRequest& q) {
  if (q.totalLength < kEdgeSpanFrames) return true;
  if (!ReadEdgeSpan(r, q, 0, true)) return false;
  const bool two = !Mono(q);
  EdgeContinuation before;
  for (int32_t ch = 0; ch < (two ? 2 : 1); ++ch) {
    StartEdgeContinuation(&before, r.edgeSpan + ch * kEdgeSpanFrames, r.edgeFft, r.edgeScratch);
    float* ring = ch == 0 ? r.inLeft : r.inRight;
    for (int64_t t = -1; t >= -r.windowLength; --t) ring[Wrap(t, r.capacity)] = NextEdgeValue(&before);
  }
  return true;
}

// Past the end of the material: its steady tones go on
// (edge_continuation.h) for one window length, the farthest an output
// frame's windows reach; silence after that. The tones are found when the
// feed first passes the end, from the material's last frames (none when it
// is shorter than the stretch they are taken from). False when the
// material could not be read.
bool FeedPastEnd(SpectralRunState& r, const SpectralRunRequest& q, int64_t frame, float* dl, float* dr,
                 int32_t from, int32_t to) {
  const bool two = !Mono(q);
  if (from >= to) return true;
  if (!r.endStarted) {
    r.endStarted = true;
    r.endLeft.tones = r.endRight.tones = 0;
    const int64_t start = q.totalLength - kEdgeSpanFrames;
    if (start >= 0) {
      if (!ReadEdgeSpan(r, q, start, false)) return false;
      StartEdgeContinuation(&r.endLeft, r.edgeSpan, r.edgeFft, r.edgeScratch);
      if (two) StartEdgeContinuation(&r.endRight, r.edgeSpan + kEdgeSpanFrames, r.edgeFft, r.edgeScratch);
    }
  }
  for (int32_t i = from; i < to; ++i) {
    const bool reached = frame + i - q.totalLength < r.windowLength;
    dl[i] = reached ? NextEdgeValue(&r.endLeft) : 0.0f;
    if (two) dr[i] = reached ? NextEdgeValue(&r.endRight) : 0.0f;
  }
  return true;
}

// Offline: reads the next hop frames into the input rings; past the end of
// the material they hold its continuation. False when a stream could not be
// read.
bool FeedOfflineFrames(SpectralRunState& r, const SpectralRunRequest& q, int64_t firstFrame) {
  const bool two = !Mono(q);
  int64_t left = r.hop;
  while (left > 0) {
    const int64_t frame = firstFrame + r.framesRead;
    const int64_t slot = Wrap(r.framesRead, r.capacity);
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(left, r.capacity - slot));
    const int32_t real = static_cast<int32_t>(std::clamp<int64_t>(q.totalLength - frame, 0, chunk));
    float* dl = r.inLeft + slot;
    float* dr = r.inRight + slot;
    const float k = r.floatMaterial ? 32768.0f : 1.0f;
    if (real > 0) {
      if (q.layout == 2) {
        if (!q.streamA->Read(2 * frame, 2 * real, r.feed)) return false;
        for (int32_t i = 0; i < real; ++i) {
          dl[i] = r.feed[2 * i] * k;
          dr[i] = r.feed[2 * i + 1] * k;
        }
      } else {
        if (!q.streamA->Read(frame, real, dl)) return false;
        for (int32_t i = 0; i < real; ++i) dl[i] *= k;
        if (two) {
          if (q.streamB == nullptr || !q.streamB->Read(frame, real, dr)) return false;
          for (int32_t i = 0; i < real; ++i) dr[i] *= k;
        }
      }
    }
    if (!FeedPastEnd(r, q, frame, dl, dr, real, chunk)) return false;
    r.framesRead += chunk;
    left -= chunk;
  }
  return true;
}

// Offline: hands outputCount frames to the material; pre-roll frames are
// skipped and nothing is written at or past the end of the range. False
// when a stream could not be written.
bool WriteOfflineFrames(SpectralRunState& r, const SpectralRunRequest& q, int64_t firstFrame) {
  const bool two = !Mono(q);
  const float scale = r.floatMaterial ? kUnit / 32768.0f : kUnit;
  int32_t pending = 0;
  int64_t pendingFrame = 0;
  auto flush = [&]() -> bool {
    if (pending == 0) return true;
    bool ok;
    if (q.layout == 2) {
      ok = q.streamA->Write(2 * pendingFrame + q.writeOffset, 2 * pending, r.feed);
    } else {
      ok = q.streamA->Write(pendingFrame + q.writeOffset, pending, r.feed);
      if (ok && two) ok = q.streamB != nullptr && q.streamB->Write(pendingFrame + q.writeOffset, pending, r.feed + 2 * r.fftSize);
    }
    pending = 0;
    return ok;
  };
  for (int32_t i = 0; i < r.outputCount; ++i) {
    const int64_t slot = Wrap(r.outRead, r.capacity);
    const int64_t f = r.framesWritten;
    const float g = scale / NormAt(r, f);
    const float vl = r.outLeft[slot] * g, vr = r.outRight[slot] * g;
    r.outLeft[slot] = r.outRight[slot] = 0.0f;
    ++r.outRead;
    ++r.framesWritten;
    if (f < r.preRoll || f >= r.endPosition) continue;
    if (pending == 0) pendingFrame = firstFrame + f;
    if (q.layout == 2) {
      r.feed[2 * pending] = vl;
      r.feed[2 * pending + 1] = vr;
    } else {
      r.feed[pending] = vl;
      if (two) r.feed[2 * r.fftSize + pending] = vr;
    }
    ++pending;
    if (pending >= r.fftSize && !flush()) return false;  // the staging holds N frames
  }
  return flush();
}

void NextTimes(SpectralRunState& r) {
  r.analysisTime += r.hop;
  r.synthesisTime += r.hop;
  if (r.synthesisTime > r.half + r.hop) r.outputCount = r.hop;
  else if (r.synthesisTime > r.half) r.outputCount = static_cast<int32_t>(r.synthesisTime - r.half);
  else r.outputCount = 0;
}

// ---- the test feed and write ---------------------------------------------------------

bool ReadFrames(SpectralStream* s, int64_t index, int32_t count, float* out) {
  return s != nullptr && s->Read(index, count, out);
}

// The test: hop frames of the range, looping at its end, as the test's
// input choice takes them (both channels, their mix or one of them).
bool FeedTestFrames(SpectralRunState& r, const SpectralRunRequest& q) {
  SpectralTestState& t = OfflineTestState();
  const bool stereo = !Mono(q);
  if (!stereo) t.inputChoice = 2;
  t.singleChannel = t.inputChoice == 2 ? 0 : 1;
  const float k = r.floatMaterial ? 32768.0f : 1.0f;
  int64_t left = r.hop;
  while (left > 0) {
    if (r.framesRead >= q.count) r.framesRead = 0;
    const int64_t slot = Wrap(r.inWrite, r.capacity);
    const int32_t chunk = static_cast<int32_t>(
        std::min<int64_t>({left, r.capacity - slot, q.count - r.framesRead, static_cast<int64_t>(r.fftSize)}));
    const int64_t frame = q.start + r.framesRead;
    float* dl = r.inLeft + slot;
    float* dr = r.inRight + slot;
    float* a = r.feed;
    float* b = r.feed + 2 * r.fftSize;
    bool ok = true;
    if (q.layout == 2) {
      ok = ReadFrames(q.streamA, 2 * frame, 2 * chunk, a);
      for (int32_t i = 0; ok && i < chunk; ++i) {
        const float x = a[2 * i] * k, y = a[2 * i + 1] * k;
        if (t.inputChoice == 2) {
          dl[i] = x;
          dr[i] = y;
        } else {
          dl[i] = t.inputChoice == 1 ? (x + y) * 0.5f : (t.testChannel == 0 ? x : y);
        }
      }
    } else if (stereo) {
      ok = ReadFrames(q.streamA, frame, chunk, a) && ReadFrames(q.streamB, frame, chunk, b);
      for (int32_t i = 0; ok && i < chunk; ++i) {
        const float x = a[i] * k, y = b[i] * k;
        if (t.inputChoice == 2) {
          dl[i] = x;
          dr[i] = y;
        } else {
          dl[i] = t.inputChoice == 1 ? (x + y) * 0.5f : (t.testChannel == 0 ? x : y);
        }
      }
    } else {
      ok = ReadFrames(q.streamA, frame, chunk, dl);
      for (int32_t i = 0; ok && i < chunk; ++i) dl[i] *= k;
    }
    if (!ok) return false;
    r.inWrite += chunk;
    r.framesRead += chunk;
    left -= chunk;
    if (r.framesRead >= q.count) {
      r.framesRead = 0;  // the range plays in a loop, the morph with it
      OfflineBuffers().morphBlock = 1.0f;
    }
  }
  return true;
}

// The test: hop frames into the test output ring, saturated to 16 bits.
void WriteTestFrames(SpectralRunState& r, const SpectralRunRequest& q) {
  SpectralTestState& t = OfflineTestState();
  const bool two = TwoChannels(q);
  for (int32_t i = 0; i < r.hop; ++i) {
    const int64_t slot = Wrap(r.outRead, r.capacity);
    // The slot at the read cursor holds the frame a ring earlier.
    const float g = kUnit / NormAt(r, r.outRead - r.capacity);
    const float vl = std::clamp(r.outLeft[slot] * g, -32768.0f, 32767.0f);
    const float vr = std::clamp(r.outRight[slot] * g, -32768.0f, 32767.0f);
    r.outLeft[slot] = r.outRight[slot] = 0.0f;
    ++r.outRead;
    ++r.framesWritten;
    r.testRing[Wrap(t.ringWrite++, kTestRingValues)] = vl;
    if (two) r.testRing[Wrap(t.ringWrite++, kTestRingValues)] = vr;
  }
}

int32_t TestMargin(int32_t precision, int32_t n) {
  if (precision == 3 || precision == 7) return 3;
  if (precision == 5 || precision == 10) return n <= 8192 ? 3 : 2;
  return 2;
}

// ---- the block loop -------------------------------------------------------------------

// The next block's input: the material's next hop frames, or the test's.
bool FeedRunInput(SpectralRunState& r, const SpectralRunRequest& q, int64_t firstFrame) {
  return OfflineTestState().testFlag ? FeedTestFrames(r, q) : FeedOfflineFrames(r, q, firstFrame);
}

// The frames the block completed: into the material, or the test ring.
bool WriteRunOutput(SpectralRunState& r, const SpectralRunRequest& q, int64_t firstFrame) {
  if (!OfflineTestState().testFlag) return WriteOfflineFrames(r, q, firstFrame);
  WriteTestFrames(r, q);
  return true;
}

// Every geometry field, position and counter of the run to 0, and its
// buffers released with the size they were made for: an offline run
// allocates them anew.
void ResetRunGeometry(SpectralRunState& r) {
  FreeRunBuffersOf(r);
  r.fftSize = r.precision = r.windowLength = r.half = r.hop = r.capacity = r.outputCount = 0;
  r.overlap = 0.0f;
  r.blocksEstimate = r.analysisTime = r.synthesisTime = 0;
  r.preRoll = r.endPosition = r.framesWritten = r.writePosition = r.blockCounter = 0;
  r.normCount = r.inWrite = r.outRead = 0;
}

bool StartStream(SpectralRunState& r, const SpectralRunRequest& q, int32_t n) {
  const int32_t precision = OfflineSettings().Filter_Precision;
  if (r.allocState != 2 || r.allocatedSize != n) {
    // Inside the run (busy): the public release would keep the old buffers
    // and their pointers would be lost.
    FreeRunBuffersOf(r);
    if (!AllocateRunBuffers(r, n)) return false;
  } else {
    ClearRings(r);
  }
  r.fftSize = n;
  r.precision = precision;
  (void)SpectralRunGeometry(precision, n, &r.windowLength, &r.hop, &r.overlap);
  r.half = (r.windowLength - 1) / 2;
  r.capacity = 4 * r.windowLength;
  r.blocksEstimate = static_cast<int64_t>(std::floor(static_cast<double>(q.count) * r.overlap / r.windowLength)) - 1;
  OfflineBuffers().morphBlocks = static_cast<float>(r.blocksEstimate);
  DesignFilterBankWindows();
  MeasureFilterBankGain();
  r.framesWritten = 0;
  r.outRead = 0;
  r.inWrite = 0;
  r.endLeft = r.endRight = EdgeContinuation{};
  r.endStarted = false;
  r.analysisTime = r.synthesisTime = -r.half;
  r.outputCount = 0;
  return true;
}

// The blocks of one call: offline the whole range with its pre-roll under
// the progress display; in the test as many blocks as one playback buffer
// needs, the stream carried over from the call before. 1 done, 0 failure
// (reported offline; the caller puts the range back).
int32_t RunSpectralBlocks(SpectralRunState& r, const SpectralRunRequest& q) {
  SpectralTestState& t = OfflineTestState();
  const bool test = t.testFlag != 0;
  const int32_t n = OfflineSettings().Resolution;
  int64_t first = 0;
  double limit = 0.0;
  if (!test) {
    ResetRunGeometry(r);
    r.framesRead = 0;
    int32_t l = 0, hop = 0;
    float v = 0.0f;
    (void)SpectralRunGeometry(OfflineSettings().Filter_Precision, n, &l, &hop, &v);
    ProgressBegin(kFilteringTextId,
                  std::max<int64_t>(0, static_cast<int64_t>(std::floor(static_cast<double>(q.count) * v / l)) - 1),
                  q.progressA, q.progressB);
    if (!StartStream(r, q, n)) {
      ProgressEnd();
      Report(kRunMemoryText);
      return 0;
    }
    r.preRoll = std::min<int64_t>(q.start, 4LL * r.windowLength);
    first = q.start - r.preRoll;
    r.endPosition = q.count + r.preRoll;
    r.writePosition = first;
    if (first == 0 && !FeedBeforeStart(r, q)) {
      ProgressEnd();
      r.engineState = 1;
      Report(kRunReadFailedText);
      return 0;
    }
  } else {
    if (OfflineSettings().Filter_Precision != t.testPrecision) r.engineState = 1;
    t.testPrecision = OfflineSettings().Filter_Precision;
    if (q.count <= 0) return 0;
    if (r.engineState != 0 || r.allocatedSize != n) {
      if (!StartStream(r, q, n)) return 0;
      r.framesRead = 0;
      t.ringWrite = t.ringRead = 0;
      t.backlog = 0;
      // The read cursors trail the writes by half a ring: the sound lags 2 L.
      r.outRead = r.capacity / 2;
      r.endPosition = 100000;
      r.preRoll = 0;
      if (r.engineState != 2 && r.engineState != -1) r.engineState = 0;
      t.blocksPerCall = static_cast<int32_t>(t.valuesPerBuffer / r.hop + TestMargin(r.precision, n));
    }
    const bool interleavedNormal = q.layout == 2 && t.inputChoice == 2;
    limit = interleavedNormal ? t.blocksPerCall * 0.5 - t.backlog : t.blocksPerCall - 1.0 - t.backlog;
  }
  r.blockCounter = 0;
  const bool two = test ? TwoChannels(q) : !Mono(q);
  while (rx::ProcessRunFlag.load() != 0 &&
         (test ? r.blockCounter < limit : r.analysisTime < r.endPosition + 8LL * r.windowLength)) {
    if (!test) ProgressStep(++r.blockCounter);
    if (!FeedRunInput(r, q, first)) {
      r.failed = true;
      break;
    }
    if (test) r.outputCount = r.hop;
    FoldAnalysisFrame(two);
    Step(r, r.blockLeft, false);
    if (two) Step(r, r.blockRight, true);
    OverlapAddSynthesis(two);
    if (!WriteRunOutput(r, q, first)) {
      r.failed = true;
      break;
    }
    if (test) {
      r.analysisTime += r.hop;
      r.synthesisTime += r.hop;
      ++r.blockCounter;
      continue;
    }
    if (r.framesWritten >= r.endPosition) break;  // the rest would write nothing
    NextTimes(r);
  }
  if (test) {
    if (r.failed) return 0;
    float* staging = OfflineBuffers().staging;
    for (int32_t i = 0; i < t.valuesPerBuffer; ++i) {
      const float v = r.testRing[Wrap(t.ringRead++, kTestRingValues)];
      if (staging != nullptr && i < kTestRingValues) staging[i] = v;
    }
    const int64_t d = std::llabs(t.ringWrite - t.ringRead);
    t.backlog = d <= r.hop ? 0 : std::max<int32_t>(0, static_cast<int32_t>(d / r.hop) - 1);
    return 1;
  }
  ProgressEnd();
  r.engineState = 1;
  if (r.failed) {
    Report(kRunReadFailedText);
    return 0;
  }
  return 1;
}

}  // namespace

void SetSpectralRunHooks(const SpectralRunHooks& hooks) { Hooks() = hooks; }
const SpectralRunHooks& GetSpectralRunHooks() { return Hooks(); }
void SetOfflineDenoiseStep(DenoiseStep step) { Denoise() = step; }

SpectralRunState& OfflineRunState() {
  static SpectralRunState r;
  return r;
}

SpectralTestState& OfflineTestState() {
  static SpectralTestState t;
  return t;
}

bool SpectralRunGeometry(int32_t precision, int32_t n, int32_t* windowLength, int32_t* hop, float* overlap) {
  int32_t l = 0;
  float v = 0.0f;
  switch (precision) {
    case 2:
    case 8: l = 2 * n; v = 4.0f; break;
    case 3: l = n; v = 3.0f; break;
    case 4: l = n - 1; v = 4.0f; break;
    case 5: l = 4 * n - 1; v = 7.0f; break;
    case 7: l = 4 * n; v = 8.0f; break;
    case 10: l = static_cast<int32_t>(1.5 * n - 1); v = 2.0f; break;
    default: break;
  }
  const int32_t h = v > 0.0f ? static_cast<int32_t>((l + 1) / v) : 0;
  if (windowLength != nullptr) *windowLength = l;
  if (hop != nullptr) *hop = h;
  if (overlap != nullptr) *overlap = v;
  return n >= 4 && h > 0;
}

void DesignFilterBankWindows() {
  SpectralRunState& r = OfflineRunState();
  const int32_t h = r.half, n = r.fftSize, m = r.hop;
  float* a = r.analysisWindow + h;
  float* y = r.synthesisWindow + h;
  auto hamming = [h](int32_t i) { return 0.54 + 0.46 * std::cos(kPi * i / h); };
  a[0] = 1.0f;
  y[0] = 1.0f;
  double sum = 1.0;
  for (int32_t i = 1; i <= h; ++i) {
    const double w = hamming(i);
    a[i] = a[-i] = static_cast<float>(w * n * std::sin(kSincPi * i / n) / (kSincPi * i));
    y[i] = y[-i] = static_cast<float>(w * m * std::sin(kSincPi * i / m) / (kSincPi * i));
    sum += 2.0 * a[i];
  }
  if (sum > 0.0) {
    const double s = 2.0 / sum;
    for (int32_t j = -h; j <= h; ++j) {
      a[j] = static_cast<float>(a[j] * s);
      y[j] = static_cast<float>(y[j] / s);
    }
  }
}

void FoldAnalysisFrame(bool twoChannels) {
  SpectralRunState& r = OfflineRunState();
  const int32_t n = r.fftSize, h = r.half;
  const int64_t c = r.capacity;
  const float* a = r.analysisWindow + h;
  for (int ch = 0; ch < (twoChannels ? 2 : 1); ++ch) {
    float* block = ch == 0 ? r.blockLeft : r.blockRight;
    const float* in = ch == 0 ? r.inLeft : r.inRight;
    std::fill(block, block + n + 2, 0.0f);
    // Segments between the wraps of the ring and of the block.
    int64_t j = -h;
    while (j <= h) {
      const int64_t t = r.analysisTime + j;
      int64_t bi = Wrap(t, n), ri = Wrap(t, c);
      const int64_t len = std::min({static_cast<int64_t>(h) - j + 1, n - bi, c - ri});
      for (int64_t k = 0; k < len; ++k) block[bi + k] += a[j + k] * in[ri + k];
      j += len;
    }
  }
}

void OverlapAddSynthesis(bool twoChannels) {
  SpectralRunState& r = OfflineRunState();
  const int32_t n = r.fftSize, h = r.half;
  const int64_t c = r.capacity;
  const float* y = r.synthesisWindow + h;
  // Frames before the first one read get nothing: their ring slots stand for
  // frames a ring later.
  int64_t j0 = std::max<int64_t>(-h, -r.synthesisTime);
  for (int ch = 0; ch < (twoChannels ? 2 : 1); ++ch) {
    const float* block = ch == 0 ? r.blockLeft : r.blockRight;
    float* out = ch == 0 ? r.outLeft : r.outRight;
    int64_t j = j0;
    while (j <= h) {
      const int64_t t = r.synthesisTime + j;
      const int64_t bi = Wrap(t, n), ri = Wrap(t, c);
      const int64_t len = std::min({static_cast<int64_t>(h) - j + 1, n - bi, c - ri});
      for (int64_t k = 0; k < len; ++k) out[ri + k] += y[j + k] * block[bi + k];
      j += len;
    }
  }
}

void MeasureFilterBankGain() {
  SpectralRunState& r = OfflineRunState();
  const int64_t c = r.capacity;
  const int32_t h = r.half, hop = r.hop, l = r.windowLength;
  int64_t endPosition = c;
  int64_t feed = 1;
  int64_t inWrite = 0, outRead = 0;
  r.normCount = 0;
  r.outputCount = 0;
  r.analysisTime = r.synthesisTime = -h;
  while (r.analysisTime < l + endPosition) {
    for (int64_t i = 0; i < feed; ++i) r.inLeft[Wrap(inWrite++, c)] = kUnit;
    FoldAnalysisFrame(false);
    OverlapAddSynthesis(false);
    for (int32_t i = 0; i < r.outputCount && r.normCount < c; ++i) {
      const int64_t slot = Wrap(outRead++, c);
      r.norm[r.normCount++] = r.outLeft[slot];
      r.outLeft[slot] = 0.0f;
    }
    if (r.normCount >= c) break;
    r.analysisTime += hop;
    r.synthesisTime += hop;
    feed = hop;
    if (endPosition < r.analysisTime + h)
      feed = endPosition < r.analysisTime - hop + h ? 0 : hop - r.analysisTime - h + endPosition;
    feed = std::max<int64_t>(0, feed);
    if (r.synthesisTime > hop + h) r.outputCount = hop;
    else if (r.synthesisTime > h) r.outputCount = static_cast<int32_t>(r.synthesisTime - h);
    else r.outputCount = 0;
  }
  std::fill(r.inLeft, r.inLeft + c, 0.0f);
  std::fill(r.outLeft, r.outLeft + c, 0.0f);
  r.outputCount = 0;
  r.analysisTime = r.synthesisTime = -h;
}

void ReleaseOfflineRunBuffers() {
  if (OfflineRunState().busy != 0) return;
  FreeRunBuffersOf(OfflineRunState());
}

namespace {
void FreeRunBuffersOf(SpectralRunState& r) {
  if (r.fft != nullptr) rx::dsp::RealFFTSpecFree(r.fft);
  r.fft = nullptr;
  if (r.edgeFft != nullptr) rx::dsp::RealFFTSpecFree(r.edgeFft);
  r.edgeFft = nullptr;
  if (r.allocatedSize <= 0) return;
  const Sizes z = BufferSizes(r.allocatedSize);
  Free(&r.inLeft, z.ring);
  Free(&r.outLeft, z.ring);
  Free(&r.inRight, z.ring);
  Free(&r.norm, z.norm);
  Free(&r.outRight, z.ring);
  Free(&r.testRing, kTestRingValues);
  Free(&r.edgeSpan, 2LL * kEdgeSpanFrames);
  Free(&r.edgeScratch, kEdgeScratchFloats);
  Free(&r.blockLeft, z.block);
  Free(&r.blockRight, z.block);
  Free(&r.scratchB, z.block);
  Free(&r.scratchA, z.block);
  Free(&r.analysisWindow, z.window);
  Free(&r.synthesisWindow, z.window);
  Free(&r.feed, z.feed);
  r.allocatedSize = 0;
  r.allocState = -2;
  r.engineState = 1;
}
}  // namespace

void ResetOfflineSpectralRunState() { OfflineRunState().engineState = -1; }

int32_t OfflineFFTRun(const SpectralRunRequest& q) {
  SpectralRunState& r = OfflineRunState();
  if (q.mode == 0) return AnalyseRangeSpectrumEntry(q);
  if (q.mode != 1) return 1;
  const OfflineSpectralSettings& s = OfflineSettings();
  // Settings from files are checked before every run: an unknown framing
  // has hop 0 and would never advance.
  int32_t l = 0, hop = 0;
  if (!IsOfflineFftSize(s.Resolution) || !SpectralRunGeometry(s.Filter_Precision, s.Resolution, &l, &hop, nullptr)) {
    Report(kRunPrecisionText);
    return 0;
  }
  if (q.streamA == nullptr || (q.layout == 1 && q.progressB >= 2 && q.streamB == nullptr)) return 0;
  r.floatMaterial = q.streamA->IsFloat();
  r.failed = false;
  r.busy = 1;
  if (!OfflineTestState().testFlag) OfflineBuffers().morphBlock = 1.0f;
  const int32_t result = RunSpectralBlocks(r, q);
  r.busy = 0;
  return result;
}
