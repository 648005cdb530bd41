// The block pipeline of the FFT kinds: new input is cut into the overlapping
// frames of the configured layout, each frame goes through the spectral
// stage of the processing mode, the processed frames are added back,
// normalised by the summed window response and delivered in exactly the
// number the caller asked for. No allocation: every ring is made by the
// frame set-up and the restoration preparation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/frame_layout.h"
#include "effects/dsp/fft_restoration.h"

namespace {

bool FoldedLayout(int32_t layout) { return layout >= 2 && layout <= 10; }

// Float input in full-scale units: far above any real signal, far below
// where a frame's sum of squares overflows.
constexpr float kInputLimit = 1.0e6f;

int64_t Wrap(int64_t i, int64_t r) {
  i %= r;
  return i < 0 ? i + r : i;
}

}  // namespace

float* CDSPEngine::AnalysisBuffer(int32_t half, int32_t which) {
  if (analysis_ == nullptr || analysis_->made == 0 || half < 0 || half > 1 || which < 0 || which > 5) return nullptr;
  return analysis_->buffers[6 * half + which].data;
}

void CDSPEngine::ReadStageInput(int32_t samplesPerFrame) {
  FFTStage& s = *fftStage_;
  BlockPipelineState& io = *pipeline_;
  const int32_t hop = s.hop;
  const int64_t r = s.inputRingLength;
  if (io.restartRequest != 0) io.inputWrite = io.startDelay;
  float* rings[2] = {s.channels[0].inputRing.data, s.secondHalfInput.data};
  const int32_t halves = samplesPerFrame == 2 ? 2 : 1;
  ChannelBufferSet in;
  const bool got = served_ != nullptr &&
                   served_->ReadFillInput(hop, io.sourceFormat == 1 ? 4 : 2, io.restartRequest != 0, &in) &&
                   in.count > 0;
  for (int32_t h = 0; h < halves; ++h) {
    float* ring = rings[h];
    if (ring == nullptr) continue;
    const void* src = got ? in.channels[std::min(h, in.count - 1)] : nullptr;
    if (got && h >= in.count) src = nullptr;  // a mono source gives no second half
    // The hop in the ring's (at most two) contiguous pieces.
    int64_t w = io.inputWrite;
    for (int32_t i = 0; i < hop;) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(hop - i, r - w));
      float* to = ring + w;
      if (src == nullptr) {
        std::fill(to, to + n, 0.0f);
      } else if (io.sourceFormat == 1) {
        // One bad sample must not stay in the per-bin states (smoothing,
        // adaptive floor, history) for the rest of the run: a sample that
        // is not finite counts as silence and one beyond any real level is
        // held at a level whose squares the frames still sum finitely.
        const float* from = static_cast<const float*>(src) + i;
        for (int32_t j = 0; j < n; ++j) {
          const float v = from[j];
          to[j] = std::isfinite(v) ? std::clamp(v, -kInputLimit, kInputLimit) * 32768.0f : 0.0f;
        }
      } else {
        const int16_t* from = static_cast<const int16_t*>(src) + i;
        for (int32_t j = 0; j < n; ++j) to[j] = static_cast<float>(from[j]);
      }
      i += n;
      w += n;
      if (w >= r) w = 0;
    }
  }
  io.inputWrite = Wrap(io.inputWrite + hop, r);
}

void CDSPEngine::AnalyseFoldedFrame(bool unity, int32_t half) {
  FFTStage& s = *fftStage_;
  const int32_t n = s.fftLength;
  const int32_t h = s.analysisHalfSpan;
  const int64_t r = s.inputRingLength;
  const float* a = s.analysisCentre;
  float* frame = unity ? s.unityFrame.data : (half == 0 ? s.channels[0].frame.data : s.secondHalfFrame.data);
  const float* ring = half == 0 ? s.channels[0].inputRing.data : s.secondHalfInput.data;
  if (frame == nullptr || ring == nullptr || a == nullptr) return;
  std::memset(frame, 0, static_cast<size_t>(n + 2) * sizeof(float));
  const int64_t p = unity ? s.synthesisPosition : s.analysisPosition;
  int64_t ri = Wrap(p - h, r);
  int64_t f = Wrap(p - h, n);
  for (int32_t j = 0; j < 2 * h; ++j) {
    frame[f] += (unity ? 32768.0f : ring[ri]) * a[j - h];
    if (++ri >= r) ri = 0;
    if (++f >= n) f = 0;
  }
}

void CDSPEngine::SynthesiseFoldedFrame(bool unity, int32_t half) {
  FFTStage& s = *fftStage_;
  const int32_t n = s.fftLength;
  const int32_t h2 = s.synthesisHalfSpan;
  const int64_t r = s.outputRingLength;
  const float* w = s.synthesisCentre;
  const float* frame = unity ? s.unityFrame.data : (half == 0 ? s.channels[0].frame.data : s.secondHalfFrame.data);
  float* acc = unity ? s.normalisationRing.data : (half == 0 ? s.channels[0].outputRing.data : s.secondHalfOutput.data);
  if (frame == nullptr || acc == nullptr || w == nullptr) return;
  int64_t ri = Wrap(s.synthesisPosition - h2, r);
  int64_t f = Wrap(s.synthesisPosition - h2, n);
  for (int32_t j = 0; j < 2 * h2 + s.synthesisTail; ++j) {
    acc[ri] += frame[f] * w[j - h2];
    if (++ri >= r) ri = 0;
    if (++f >= n) f = 0;
  }
}

void CDSPEngine::AnalyseShortTimeFrame(int32_t half) {
  FFTStage& s = *fftStage_;
  const int32_t len = s.span;
  const int64_t r = s.inputRingLength;
  const float* w = s.analysisCentre;
  float* frame = half == 0 ? s.channels[0].frame.data : s.secondHalfFrame.data;
  const float* ring = half == 0 ? s.channels[0].inputRing.data : s.secondHalfInput.data;
  if (frame == nullptr || ring == nullptr || w == nullptr) return;
  const float q = 4.0f / static_cast<float>(len);
  if (len < s.fftLength + 2)
    std::memset(frame + len, 0, static_cast<size_t>(s.fftLength + 2 - len) * sizeof(float));
  // The span in the ring's (at most two) contiguous pieces, each a loop
  // without a wrap test.
  const int64_t at = Wrap(s.analysisPosition, r);
  const int32_t first = static_cast<int32_t>(std::min<int64_t>(len, r - at));
  const float* piece = ring + at;
  for (int32_t i = 0; i < first; ++i) frame[i] = piece[i] * w[i] * q;
  for (int32_t i = first; i < len; ++i) frame[i] = ring[i - first] * w[i] * q;
}

void CDSPEngine::SynthesiseShortTimeFrame(int32_t half) {
  FFTStage& s = *fftStage_;
  const int32_t len = s.span;
  const int64_t r = s.outputRingLength;
  const float* w = s.synthesisCentre;
  const float* frame = half == 0 ? s.channels[0].frame.data : s.secondHalfFrame.data;
  float* acc = half == 0 ? s.channels[0].outputRing.data : s.secondHalfOutput.data;
  if (frame == nullptr || acc == nullptr || w == nullptr) return;
  const float q = 4.0f / static_cast<float>(len);
  const int64_t at = Wrap(s.synthesisPosition, r);
  const int32_t first = static_cast<int32_t>(std::min<int64_t>(len, r - at));
  float* piece = acc + at;
  // Dividing by a power of two and multiplying by its exact reciprocal
  // round the same real value: the same bits, without a division a sample.
  int exponent = 0;
  if (std::frexp(q, &exponent) == 0.5f) {
    const float unq = 1.0f / q;
    for (int32_t i = 0; i < first; ++i) piece[i] += frame[i] * w[i] * unq;
    for (int32_t i = first; i < len; ++i) acc[i - first] += frame[i] * w[i] * unq;
    return;
  }
  for (int32_t i = 0; i < first; ++i) piece[i] += frame[i] * w[i] / q;
  for (int32_t i = first; i < len; ++i) acc[i - first] += frame[i] * w[i] / q;
}

void CDSPEngine::WriteStageOutput(int32_t samplesPerFrame) {
  FFTStage& s = *fftStage_;
  BlockPipelineState& io = *pipeline_;
  const int64_t r = s.outputRingLength;
  const bool folded = FoldedLayout(s.layout);
  float* acc[2] = {s.channels[0].outputRing.data, s.secondHalfOutput.data};
  float* norm = s.normalisationRing.data;
  float* out = output_->outputRings[0].data;
  const int64_t outLen = output_->outputBufferLength;
  if (out == nullptr || acc[0] == nullptr || outLen < 2) return;
  const int32_t halves = samplesPerFrame == 2 ? 2 : 1;
  for (int32_t i = 0; i < s.hop;) {
    const int64_t k = io.accumulatorRead;
    // Frames up to the next wrap of either ring go in one piece; a frame
    // that straddles the output ring's end goes sample by sample.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>({s.hop - i, r - k, (outLen - io.outputWrite) / halves}));
    if (n <= 0) {
      const float nv = norm != nullptr ? norm[k] : 0.0f;
      for (int32_t h = 0; h < halves; ++h) {
        float v = acc[h] != nullptr ? acc[h][k] : 0.0f;
        if (acc[h] != nullptr) acc[h][k] = 0.0f;
        if (folded) v = nv != 0.0f ? v * 32768.0f / nv : 0.0f;
        else v *= s.gain;
        out[io.outputWrite] = v;
        if (++io.outputWrite >= outLen) io.outputWrite = 0;
      }
      if (norm != nullptr) norm[k] = 0.0f;
      if (++io.accumulatorRead >= r) io.accumulatorRead = 0;
      ++i;
      continue;
    }
    float* to = out + io.outputWrite;
    for (int32_t h = 0; h < halves; ++h) {
      float* a = acc[h] != nullptr ? acc[h] + k : nullptr;
      if (folded) {
        for (int32_t j = 0; j < n; ++j) {
          const float nv = norm != nullptr ? norm[k + j] : 0.0f;
          const float v = a != nullptr ? a[j] : 0.0f;
          to[j * halves + h] = nv != 0.0f ? v * 32768.0f / nv : 0.0f;
        }
      } else if (a != nullptr) {
        for (int32_t j = 0; j < n; ++j) to[j * halves + h] = a[j] * s.gain;
      } else {
        for (int32_t j = 0; j < n; ++j) to[j * halves + h] = 0.0f;
      }
      if (a != nullptr) std::fill(a, a + n, 0.0f);
    }
    if (norm != nullptr) std::fill(norm + k, norm + k + n, 0.0f);
    io.outputWrite += static_cast<int64_t>(n) * halves;
    if (io.outputWrite >= outLen) io.outputWrite = 0;
    io.accumulatorRead += n;
    if (io.accumulatorRead >= r) io.accumulatorRead = 0;
    i += n;
  }
}

void CDSPEngine::RunSpectralStage(int32_t mode, int32_t samplesPerFrame, bool single) {
  FFTStage& s = *fftStage_;
  const int32_t n = s.fftLength, half = n / 2;
  if (mode == 4) {
    RunBrillianceStage(samplesPerFrame == 2 && !single);
    return;
  }
  if (mode == 6) {
    RunDesignerStage(samplesPerFrame == 2 && !single);
    return;
  }
  if (mode != 3 || restoration_ == nullptr) return;
  // Every channel of a stream's first frame starts its smoothing over time
  // from its own gains (a channel left with the last run's state would make
  // two runs over the same input differ): the flag goes once all are through.
  struct ClearResetAfterFrame {
    SpectralSmoothingSettings& sm;
    ~ClearResetAfterFrame() {
      if (sm.reset == 2) sm.reset = 0;
    }
  } clearReset{restoration_->smoothing};
  ChannelFFTBuffers& ch = s.channels[0];
  float* mag = ch.work[0].data;
  float* spare = ch.work[1].data;
  const bool stereo = samplesPerFrame == 2 && !single;
  RestorationParams& p = params_;
  int32_t transform = 0;
  // The adaptive floor: the dehisser's when it is on, else the denoiser's in
  // work mode 0 with the first print as its reference.
  // The prints as last published, whatever the interface is writing now.
  const BoundNoisePrints* bound = AcquireNoisePrints();
  const float* print1 = bound != nullptr && bound->present[0] != 0 ? bound->values[0] : nullptr;
  const float* print2 = bound != nullptr && bound->present[1] != 0 ? bound->values[1] : nullptr;
  if (p.dehisserOn && p.dhAdaptive) {
    UpdateAdaptiveThreshold(ch.frame.data, stereo ? s.secondHalfFrame.data : nullptr, nullptr, &restoration_->adaptive,
                            mag, n, nullptr, 0, false);
    transform = 1;
  } else if (!p.dehisserOn && p.adaptive && p.workMode == 0) {
    const bool usable = print1 != nullptr && print1[0] != 0.0f;
    UpdateAdaptiveThreshold(ch.frame.data, stereo ? s.secondHalfFrame.data : nullptr, nullptr, &restoration_->adaptive,
                            mag, n, usable ? print1 : nullptr, usable ? 1 : 0, false);
    transform = 1;
  }
  if (pipeline_->singleSource != 0) {
    // Single-source operation: the print the selector names, no history.
    const int32_t sel = pipeline_->printSelector;
    if (sel != 0 && sel != 1 && sel != 4) return;
    const float* printSel = sel == 0 ? print1 : sel == 1 ? print2 : restoration_->ownPrint.data;
    ProcessRestorationChannel(ch.frame.data, AnalysisBuffer(0, kRestCopy), n, half, mag, spare,
                              AnalysisBuffer(0, kRestGainCopy), AnalysisBuffer(0, kRestGain), printSel,
                              AnalysisBuffer(0, kRestSmoothing), 1.0f, 1.0f, transform, nullptr, 0);
    return;
  }
  if (single && samplesPerFrame == 1) {
    // Each channel on its own, with the engine's own print (one stream here).
    ProcessRestorationChannel(ch.frame.data, AnalysisBuffer(0, kRestCopy), n, half, mag, spare,
                              AnalysisBuffer(0, kRestGainCopy), AnalysisBuffer(0, kRestGain),
                              restoration_->ownPrint.data, AnalysisBuffer(0, kRestSmoothing), 1.0f, 1.0f, transform,
                              &restoration_->history[0], 1);
    return;
  }
  ProcessRestorationChannel(ch.frame.data, AnalysisBuffer(0, kRestCopy), n, half, mag, spare,
                            AnalysisBuffer(0, kRestGainCopy), AnalysisBuffer(0, kRestGain), print1,
                            AnalysisBuffer(0, kRestSmoothing), 1.0f, 1.0f, transform, &restoration_->history[0], -1);
  if (stereo) {
    ProcessRestorationChannel(s.secondHalfFrame.data, AnalysisBuffer(1, kRestCopy), n, half, mag, spare,
                              AnalysisBuffer(1, kRestGainCopy), AnalysisBuffer(1, kRestGain), print2,
                              AnalysisBuffer(1, kRestSmoothing), 1.0f, 1.0f, transform, &restoration_->history[1], -2);
  }
}

int CDSPEngine::ProcessBlock(void* source1, void* source2, int32_t mode, int32_t inputSwitch, int32_t singleSwitch,
                             int32_t samplesPerFrame, int32_t start, DelayLineBankSet* inputLines) {
  (void)source1;
  (void)source2;
  (void)inputLines;
  if (fftStage_ == nullptr || output_ == nullptr || pipeline_ == nullptr || !PipelineReady()) return 0;
  FFTStage& s = *fftStage_;
  BlockPipelineState& io = *pipeline_;
  const bool single = (singleSwitch != 0 && samplesPerFrame == 1) || io.singleSource != 0;
  const int32_t spf = samplesPerFrame == 2 ? 2 : 1;
  const bool folded = FoldedLayout(s.layout);
  s.blockCounter = 0;
  if (start == 1) io.restartRequest = 1;
  if (start != 0) io.pendingStart = start;
  SpectralSmoothingSettings* sm = restoration_ != nullptr ? &restoration_->smoothing : nullptr;
  if (mode == 3) ReadRestorationParams();

  while (io.produced - io.startDelay < io.target) {
    ++s.blockCounter;
    int32_t outer = 1;
    const bool lookAhead =
        mode == 3 && ((params_.dehisserOn && std::fabs(params_.dhWorkQuality - 1.0f) < 1e-6f) ||
                      (!params_.dehisserOn && params_.denoiserOn && std::fabs(params_.workQuality - 1.0f) < 1e-6f));
    if (lookAhead && restoration_ != nullptr) outer = std::max(1, restoration_->history[0].slotCount);
    int32_t passes = 1;
    if (io.pendingStart == 0) {
      outer = 1;
      if (sm != nullptr) sm->reset = 0;
    } else {
      if (sm != nullptr) {
        sm->reset = 1;
        sm->blockCounter = 0;
      }
      if (io.pendingStart == 1) {
        const double ratio = s.hop > 0 ? static_cast<double>(s.fftLength) / s.hop : 0.0;
        if (s.span >= 2 * s.fftLength) passes = s.span / s.fftLength;
        else if (ratio > 2.8 && ratio < 3.2) passes = 2;
        // Never analyse a first frame whose end the input has not reached.
        const int64_t need = (folded ? s.analysisPosition + s.analysisHalfSpan : s.analysisPosition + s.span) - io.startDelay;
        if (s.hop > 0) passes = std::max<int32_t>(passes, static_cast<int32_t>((need + s.hop - 1) / s.hop));
      }
    }
    for (int32_t o = 0; o < outer; ++o) {
      if (sm != nullptr) ++sm->blockCounter;
      if (inputSwitch != 0) {
        for (int32_t pass = 0; pass < passes; ++pass) {
          ReadStageInput(spf);
          io.restartRequest = 0;
          io.pendingStart = 0;
        }
        passes = 1;
      } else {
        io.restartRequest = 0;
        io.pendingStart = 0;
      }
      if (folded) {
        AnalyseFoldedFrame(true, 0);
        AnalyseFoldedFrame(false, 0);
        if (spf == 2 && !single) AnalyseFoldedFrame(false, 1);
      } else {
        AnalyseShortTimeFrame(0);
        if (spf == 2 && !single) AnalyseShortTimeFrame(1);
      }
      s.analysisPosition += s.hop;
      if (lookAhead) {
        if (sm != nullptr && sm->blockCounter > 3) s.lookAheadPosition += s.hop;
        s.historyPosition += s.hop;
      }
      RunSpectralStage(mode, spf, single);
    }
    if (folded) {
      SynthesiseFoldedFrame(true, 0);
      SynthesiseFoldedFrame(false, 0);
      if (spf == 2 && !single) SynthesiseFoldedFrame(false, 1);
    } else {
      SynthesiseShortTimeFrame(0);
      if (spf == 2 && !single) SynthesiseShortTimeFrame(1);
    }
    s.synthesisPosition += s.hop;
    io.produced += s.hop;
    WriteStageOutput(spf);
  }

  // Delivery: exactly the count asked for, from the output ring, in its (at
  // most two) contiguous pieces, each a loop without a test per sample.
  const float* out = output_->outputRings[0].data;
  const int64_t outLen = output_->outputBufferLength;
  for (int32_t i = 0; i < io.deliverCount && out != nullptr && outLen > 0;) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(io.deliverCount - i, outLen - io.outputRead));
    const float* from = out + io.outputRead;
    if (io.sourceFormat == 0) {
      if (int16_t* to = io.destination16; to != nullptr) {
        for (int32_t j = 0; j < n; ++j)
          to[i + j] = static_cast<int16_t>(std::clamp(std::trunc(from[j]), -32767.0f, 32767.0f));
      }
    } else if (float* to = io.destinationFloat; to != nullptr) {
      if (served_ != nullptr) {
        for (int32_t j = 0; j < n; ++j) to[i + j] = from[j] / 32768.0f;
      } else {
        std::memcpy(to + i, from, static_cast<size_t>(n) * sizeof(float));
      }
    }
    io.outputRead += n;
    if (io.outputRead >= outLen) io.outputRead = 0;
    i += n;
  }
  if (mode == 3) WriteBackOutputLevels();
  return 1;
}

bool CDSPEngine::ProcessStoredMode(int32_t samplesPerFrame) {
  if (control_ == nullptr) return false;
  return ProcessBlock(nullptr, nullptr, control_->words[0], 0, 0, samplesPerFrame, 0, nullptr) != 0;
}

bool CDSPEngine::PipelineReady() const {
  if (fftStage_ == nullptr || output_ == nullptr) return false;
  const FFTStage& s = *fftStage_;
  return s.hop > 0 && s.inputRingLength > 0 && s.channels[0].inputRing.Present() &&
         s.channels[0].outputRing.Present() && s.normalisationRing.Present() && output_->outputRings[0].Present() &&
         s.analysisCentre != nullptr && s.synthesisCentre != nullptr;
}

void CDSPEngine::SetDestinations(int16_t* words, float* floats) {
  if (pipeline_ == nullptr) return;
  pipeline_->destination16 = words;
  pipeline_->destinationFloat = floats;
}

void CDSPEngine::RestartStage(bool coverFirstOutput) {
  if (fftStage_ == nullptr) return;
  FFTStage& s = *fftStage_;
  auto clear = [](EngineBuffer& b) {
    if (b.Present()) std::memset(b.data, 0, static_cast<size_t>(b.floats) * sizeof(float));
  };
  for (int32_t c = 0; c < channelCount_; ++c) {
    clear(s.channels[c].inputRing);
    clear(s.channels[c].outputRing);
    clear(s.channels[c].frame);
  }
  clear(s.secondHalfInput);
  clear(s.secondHalfOutput);
  if (spectral_ != nullptr)
    for (EngineBuffer& b : spectral_->brilliance) clear(b);
  brillianceStage_.ResetDisplay();
  clear(s.secondHalfFrame);
  clear(s.normalisationRing);
  if (output_ != nullptr) clear(output_->outputRings[0]);
  const bool folded = FoldedLayout(s.layout);
  const int32_t h = folded ? s.analysisHalfSpan : s.span;
  s.analysisPosition = s.synthesisPosition = h + 1;
  if (!folded && coverFirstOutput) {
    // A short-time frame is not normalised by the sum of its windows: the
    // first output sample (ring position D) must already lie under every
    // frame that overlaps it, or the run would start silent and fade in.
    // The frames before the input begins read the ring's zeros.
    int32_t d = 0;
    if (GetFrameGeometry(FrameMode(), FFTLength(), &d, nullptr, nullptr, nullptr))
      s.analysisPosition = s.synthesisPosition = std::min<int64_t>(h + 1, d - s.span + s.hop);
  }
  s.secondAnalysisPosition = s.plainSynthesisPosition = s.historyPosition = s.lookAheadPosition = -h;
  s.blockCounter = 0;
  if (restoration_ != nullptr) {
    for (SpectralHistoryRing& ring : restoration_->history) ResizeHistoryRing(ring.slotCount, &ring, ring.fftLength);
    restoration_->smoothing.blockCounter = 0;
    restoration_->smoothing.reset = 1;
  }
  for (DesignerPlayback& p : designer_) {
    for (DesignerRegion& r : p.regions) r.start = r.end = 0;
    p.nextSlot = 0;
  }
}

int32_t CDSPEngine::PrimeRun(int32_t samplesPerFrame, int32_t start, int32_t mode, bool coverFirstOutput) {
  if (pipeline_ == nullptr || fftStage_ == nullptr) return 0;
  BlockPipelineState& io = *pipeline_;
  // Every run starts from silence at the first frame's position, so two
  // runs over the same input give the same output.
  RestartStage(coverFirstOutput);
  int32_t d = 0;
  GetFrameGeometry(FrameMode(), FFTLength(), &d, nullptr, nullptr, nullptr);
  io.target = 0;
  io.produced = 0;
  io.startDelay = d;
  io.inputWrite = d;
  io.accumulatorRead = 0;
  io.outputRead = io.outputWrite = 0;
  const int32_t spf = samplesPerFrame == 2 ? 2 : 1;
  io.deliverCount = spf * d;
  int16_t* w = io.destination16;
  float* f = io.destinationFloat;
  io.destination16 = nullptr;  // the first D samples are discarded
  io.destinationFloat = nullptr;
  const int frames = static_cast<int>(fftStage_->blockCounter);
  ProcessBlock(nullptr, nullptr, mode, 1, 0, spf, start, nullptr);
  (void)frames;
  io.destination16 = w;
  io.destinationFloat = f;
  if (control_ != nullptr) control_->words[6] = 0;
  return static_cast<int32_t>(fftStage_->blockCounter);
}

int32_t CDSPEngine::RunBlock(int32_t blockLength, int32_t samplesPerFrame, int32_t mode) {
  if (pipeline_ == nullptr || fftStage_ == nullptr) return 0;
  const int32_t spf = samplesPerFrame == 2 ? 2 : 1;
  pipeline_->target += blockLength;
  pipeline_->deliverCount = spf * blockLength;
  ProcessBlock(nullptr, nullptr, mode, 1, 0, spf, 0, nullptr);
  return static_cast<int32_t>(fftStage_->blockCounter);
}
