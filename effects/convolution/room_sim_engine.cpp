/*
 * Runs a range through a shaped impulse response to simulate a room. The response is cut to a
 * percentage of its length, weighted in time by an envelope and in frequency by damping weights,
 * then folded with each channel. Quality 2 works at the full rate; other qualities average pairs
 * of frames, fold at half the rate and interpolate the result back. ApplyRoomSimulation checks the
 * memory first, then RoomSimConvolveChannel does one channel per pass and records the measured
 * response length and taps in the shared settings, which the envelope reads.
 */
#include "effects/convolution/room_sim_engine.h"

#include <algorithm>
#include <span>
#include <cmath>
#include <string>

#include "effects/convolution/channel_pairs.h"
#include "effects/convolution/fft_convolver.h"
#include "engine/core/failure.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/room_sim.h"
#include "engine/project/overview.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/vpointer_holder.h"
#include "effects/convolution/stream_values.h"
#include "engine/storage/progress.h"

RoomSimSettings& GetRoomSimSettings() {
  static RoomSimSettings settings;
  return settings;
}

namespace rx::conv {

namespace {

using Cursor = VPointerHolder;

int32_t HeldLength(const RoomSimSettings& s) { return std::clamp(s.length, 1, 100); }

// The pass's response length and taps, as the graph shows them too.
void MeasureResponse(RoomSimSettings& s, int64_t responseLength) {
  s.responseLength = std::min(responseLength, kRoomSimMaxResponse);
  // A response of 10000 frames at a length of 50 percent gives 5000 taps.
  s.taps = static_cast<int64_t>(static_cast<double>(HeldLength(s)) * static_cast<double>(s.responseLength) * 0.01);
}

}  // namespace

// The gain for one tap: it rises to 1 at D, a point a tenth of the way into the response, and
// falls after it. count may differ from s.taps, as it does at half rate, and D is scaled to match:
// response 10000, taps 5000 and count 2500 give E = 1000 and D = 500.
float RoomSimEnvelope(const RoomSimSettings& s, int64_t count, int64_t index) {
  if (count <= 0 || s.taps <= 0) return 1.0f;
  const int64_t E = static_cast<int64_t>(static_cast<float>(s.responseLength) * 10.0f * 0.01f);
  const int64_t D = static_cast<int64_t>(static_cast<double>(E) * static_cast<double>(count) / static_cast<double>(s.taps));
  if (index < D) {
    const float fr = std::clamp(s.firstReflections, 0, 100) / 100.0f;
    // The exponent runs from 6 at index 0 towards 0 at D. With firstReflections 50 the first tap
    // gets 0.5^6, about 0.016; with 100 the gain is 1 throughout.
    return std::pow(fr, 0.3f * static_cast<float>(D - index) / (0.05f * static_cast<float>(D)));
  }
  // Keeps the division below from a zero or negative length.
  if (count <= D) return 1.0f;
  // Maps 0..100 to 0.15..1, so even full damping leaves a base above 0; at 100 the tail does not
  // decay.
  const float q = (static_cast<float>(std::clamp(s.diffuseDamping, 0, 100)) * 0.85f + 15.0f) / 100.0f;
  return std::pow(q, 0.3f * static_cast<float>(index - D) / (0.05f * static_cast<float>(count - D)));
}

// One weight for each of the bins 0..n. A setting of 100 means no damping, and an empty result
// tells the caller to skip the weighting.
std::vector<float> RoomSimDampingWeights(const RoomSimSettings& s, int64_t n) {
  const int32_t low = std::clamp(s.lowDamping, 0, 100), high = std::clamp(s.highDamping, 0, 100);
  if (low == 100 && high == 100) return {};
  const double M = 2.0 * static_cast<double>(n);
  std::vector<float> w(static_cast<size_t>(n + 1), 1.0f);
  // X is 0 for low = 100 and about 0.033 for low = 0. In the latter case bin 0 falls to about
  // 0.023, while bin n stays at 1.
  const float X = (100.0f - (static_cast<float>(low) + 2900.0f) * 0.033333335f) * 0.01f;
  for (int64_t i = 0; i <= n; ++i)
    w[static_cast<size_t>(n - i)] = static_cast<float>(std::pow(1.0 - static_cast<double>(i) / M * 0.5 * X, 450.0));
  // The opposite slope: bin 0 keeps its value, and with high = 0 bin n is multiplied by 0.75^16,
  // about 0.01.
  const double H = (100 - high) * 0.01;
  for (int64_t j = 0; j <= n; ++j)
    w[static_cast<size_t>(j)] *= static_cast<float>(std::pow(1.0 - static_cast<double>(j) / M * 0.5 * H, 16.0));
  return w;
}

int RoomSimConvolveChannel(SampleInfo* stream, SampleInfo* writeStream, SampleInfo* responseStream, int64_t startFrame,
                           int64_t frames, int64_t writeFrame, int64_t responseLength, int responseStride,
                           int streamStride, int responseOffset, int streamOffset) {
  if (!stream || !writeStream || !responseStream || frames <= 0 || responseLength <= 0) return 0;
  RoomSimSettings& s = GetRoomSimSettings();
  // Must come before the envelope is used, as it sets the s.taps and s.responseLength that
  // RoomSimEnvelope reads.
  MeasureResponse(s, responseLength);
  const bool high = s.quality == 2;
  // At half rate each tap stands for two response frames.
  const int64_t responseTaps = high ? s.taps : s.taps / 2;
  // A response too short for one tap of this quality adds nothing: one tap of
  // 0, so that the range still becomes its dry share.
  const int64_t taps = std::max<int64_t>(responseTaps, 1);
  const float g = std::pow(10.0f, static_cast<float>(s.gain) * 0.05f);
  const float dry = static_cast<float>(s.dryShare) * 0.01f;
  FftConvolver conv;
  // The dry copy is kept here at the full rate, not in the convolver.
  if (!conv.Allocate(taps, false)) return 0;
  const int64_t n = conv.BlockLength();
  const int64_t block = conv.InputLength();
  {
    Cursor r(responseStream, responseOffset, 0);
    if (!r.vp) return 0;
    std::vector<float> h(static_cast<size_t>(taps), 0.0f);
    const float scale = ScaleOf(responseStream) * g;
    // The span covers only the real taps, so the single substitute tap stays 0 when responseTaps
    // is 0.
    for (float& v : std::span<float>(h.data(), static_cast<size_t>(responseTaps))) {
      if (high) {
        v = Read(r.vp, responseStride) * scale;
      } else {
        // Two separate initialisers are evaluated in order, so a is the earlier frame.
        const float a = Read(r.vp, responseStride), b = Read(r.vp, responseStride);
        v = (a + b) * 0.5f * scale;
      }
    }
    for (int64_t i = 0; i < responseTaps; ++i) h[static_cast<size_t>(i)] *= RoomSimEnvelope(s, responseTaps, i);
    conv.SetResponse(h.data(), taps);
    // The weights multiply the transformed response, so they can be applied only after
    // SetResponse.
    const std::vector<float> weights = RoomSimDampingWeights(s, n);
    if (!weights.empty()) conv.WeightResponse(weights.data());
  }
  Cursor in(stream, startFrame * streamStride + streamOffset, 0);
  Cursor out(writeStream, writeFrame * streamStride + streamOffset, kCursorWrite);
  if (!in.vp || !out.vp) return 0;
  const float inScale = ScaleOf(stream), outScale = 1.0f / ScaleOf(writeStream);
  // A half-rate block covers two frames for each convolver value, hence twice the size.
  std::vector<float> dryCopy(static_cast<size_t>(high ? block : 2 * block));
  conv.Restart();
  // The last folded value of the previous block, so that the interpolation continues across the
  // block border.
  float lastWet = 0.0f;
  for (int64_t done = 0; done < frames && !Stopped();) {
    float* x = conv.In();
    int64_t count;  // full-rate frames of this block
    int64_t values;  // values the convolver runs
    if (high) {
      count = values = std::min(block, frames - done);
      for (int64_t i = 0; i < count; ++i) dryCopy[i] = x[i] = Read(in.vp, streamStride) * inScale;
    } else {
      count = std::min(2 * block, frames - done);
      // Rounded up for an odd count: 5 frames make 3 values. Only the last block can be odd, since
      // 2 * block is even.
      values = (count + 1) / 2;
      for (int64_t j = 0; j < values; ++j) {
        const float a = Read(in.vp, streamStride) * inScale;
        // A single last frame pairs with itself: the range ends where it ends.
        const float b = 2 * j + 1 < count ? Read(in.vp, streamStride) * inScale : a;
        dryCopy[2 * j] = a;
        dryCopy[2 * j + 1] = b;
        x[j] = (a + b) * 0.5f;
      }
    }
    conv.Block(values, 0.0f);
    const float* y = conv.Out();
    if (high) {
      for (int64_t i = 0; i < count; ++i) Write(out.vp, streamStride, (y[i] + dry * dryCopy[i]) * outScale);
    } else {
      // Even frames lie between two folded values, odd frames on one. The sum and the factor 2
      // make up for half as many taps in the fold. Folded values 1 and 3 after a lastWet of 0 give
      // 1, 2, 4, 6 before the dry share.
      for (int64_t j = 0; j < values; ++j) {
        const float previous = j == 0 ? lastWet : y[j - 1];
        Write(out.vp, streamStride, (previous + y[j] + dry * dryCopy[2 * j]) * outScale);
        // Skipped for the missing partner of a single last frame, so nothing is written past the
        // range.
        if (2 * j + 1 < count) Write(out.vp, streamStride, (2.0f * y[j] + dry * dryCopy[2 * j + 1]) * outScale);
      }
      // Has to be saved before the next block is filled in, because y points into the buffer that
      // In() returns.
      lastWet = y[values - 1];
    }
    if (CursorStopped(out.vp)) return 0;
    done += count;
  }
  return 1;
}

int ApplyRoomSimulation(ProjektInfo* project, ProjektInfo* response, int64_t start, int64_t end,
                        ProjektInfo* destination, int64_t write) {
  if (!project || !response || end <= start) return 0;
  if (!destination) destination = project;
  if (write < 0) write = start;
  const std::vector<ChannelPass> passes = PairChannels(project, response, destination);
  if (passes.empty()) return 0;
  RoomSimSettings& s = GetRoomSimSettings();
  const int64_t length = TrackFrames(passes[0].response);
  if (static_cast<int64_t>(static_cast<double>(s.length) * static_cast<double>(length) * 0.01) > kRoomSimMaxResponse) {
    const std::string text = "The impulse response is longer than " + std::to_string(kRoomSimMaxResponse) +
                             " samples: only its first " + std::to_string(kRoomSimMaxResponse) + " are used.";
    (void)ShowMessageText(LoadResString(kRoomSimTooLongTextId, text.c_str()), 0);
  }
  // Memory is checked before anything is written, so that a run that cannot
  // be done leaves the range (and the undo) as they were.
  {
    // Measured on a copy, so that the check does not change the shared settings.
    RoomSimSettings probe = s;
    MeasureResponse(probe, length);
    // Released at the end of this scope, before the passes allocate their own convolvers.
    FftConvolver test;
    const int64_t taps = s.quality == 2 ? probe.taps : probe.taps / 2;
    // With no taps the pass runs on a single zero tap, so there is no large allocation to try.
    if (taps > 0 && !test.Allocate(taps, false)) {
      (void)ShowMessageText("Not enough memory for the room simulation. Nothing was changed.", 0);
      return 0;
    }
  }
  for (const ChannelPass& p : passes) {
    if (!RoomSimConvolveChannel(p.stream, p.writeStream, p.response, start, end - start, write, length,
                                p.responseStride, p.streamStride, p.responseOffset, p.streamOffset))
      return 0;
    // After a stop the loop ends, but the peaks are still rebuilt for the part already written.
    if (Stopped()) break;
  }
  BuildUpperPeakLevels(destination, 0, 0, 1);
  RedrawArrangement(destination);
  return 1;
}

void InstallRoomSimProcessor() {
  (void)SetFxProcessor(kFxRoomSim, [](const FxRunArgs& a) {
    const auto* settings = static_cast<const SurroundRoomSettings*>(a.dialogObject);
    // The dialog's answer supplies only the impulse here; the other values come from
    // GetRoomSimSettings.
    if (!settings || !settings->impulse) return 0;
    return ApplyRoomSimulation(a.source, settings->impulse, a.start, a.end, a.destination, a.write);
  });
}

}  // namespace rx::conv
