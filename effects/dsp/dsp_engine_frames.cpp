// Frame configuration of the FFT kinds: the frame mode from a quality, the
// stage geometry, its buffers and windows.
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/compute/windows.h"

// Turns a quality into a frame mode and builds what the FFT stage needs to run in it.
// SetEngineMode only stores the mode in the settings and reports whether it changed; the geometry,
// buffers, windows and positions follow in SetupFFTMode, which stores the mode it is given as
// well. StageSettingsChanged compares the settings with the copy SaveStageSettings took last, so
// that copy decides what counts as a change.
bool CDSPEngine::SetEngineMode(int32_t quality) {
  if (fftSettings_ == nullptr) return false;
  const int32_t m = MapQualityToEngineMode(quality);
  if (m == fftSettings_->frameMode) return false;
  fftSettings_->frameMode = m;
  return true;
}

// Compares the whole record byte by byte, so a field added to the settings is covered without a
// change here. A missing record counts as unchanged.
bool CDSPEngine::StageSettingsChanged() const {
  if (fftSettings_ == nullptr || fftSettingsBackup_ == nullptr) return false;
  return std::memcmp(fftSettings_, fftSettingsBackup_, sizeof(FFTStageSettings)) != 0;
}

void CDSPEngine::SaveStageSettings() {
  if (fftSettings_ != nullptr && fftSettingsBackup_ != nullptr) *fftSettingsBackup_ = *fftSettings_;
}

// Works in a fixed order: geometry, then buffers sized from it, then windows in those buffers,
// then positions from the window's half span h. The result is 1 on every path, early exits
// included, so it does not tell whether the stage was built.
int CDSPEngine::SetupFFTMode(int32_t frameMode, int32_t variant) {
  if (fftSettings_ == nullptr || fftStage_ == nullptr) return 1;
  FFTStage& s = *fftStage_;
  const int32_t n = fftSettings_->fftLength;
  s.fftLength = n;
  fftSettings_->frameMode = frameMode;
  s.layout = MapFrameModeToLayout(frameMode);
  // Taken before the geometry below replaces ringBlocks; later the old count would be lost.
  s.previousRingBlocks = s.ringBlocks;
  s.blockCounter = 0;
  s.shortTimeScale = 1.0f;
  s.windowKind = 9;
  s.gain = 1.0f;

  FrameLayoutGeometry g;
  // When no layout is found, span, hop and ring blocks keep their earlier values, while window
  // kind 9 and gain 1 from above stand.
  if (ComputeFrameLayout(frameMode, n, &g)) {
    s.overlapCount = g.overlapCount;
    s.overlap = g.overlap;
    s.span = g.span;
    s.windowKind = g.windowKind;
    s.gain = g.gain;
    s.hop = s.synthesisHop = g.hop;
    s.ringBlocks = g.ringBlocks;
    if (spectral_ != nullptr) spectral_->overlapNumber = g.overlapNumber;
  }
  s.synthesisSpan = s.span;
  s.inputRingLength = s.outputRingLength = 4 * s.span;
  // For n = 2048 a frame has 2060 floats, halfPlusTwo is 1026 and half is 1024.
  s.frameLength = n + 12;
  s.halfPlusTwo = n / 2 + 2;
  s.half = n / 2;
  if (s.span < 1 || s.ringBlocks < 1 || n < 1) return 1;  // no geometry yet: nothing to build

  // Widened before the multiplication, so the product is formed in 64 bits.
  const int64_t ring = static_cast<int64_t>(s.ringBlocks) * n;
  const int64_t frame = n + 12;
  if (variant == 5) {
    s.secondSignal[0].Ensure(ring);
    s.secondSignal[1].Ensure(ring);
    s.hopBuffers[0].Ensure(4 * static_cast<int64_t>(s.hop));
    s.hopBuffers[1].Ensure(4 * static_cast<int64_t>(s.hop));
    s.hopBuffer2.Ensure(2 * static_cast<int64_t>(s.hop));
  }
  for (int32_t c = 0; c < channelCount_; ++c) {
    ChannelFFTBuffers& ch = s.channels[c];
    ch.sourceBlock.Ensure(ring);
    ch.inputRing.Ensure(ring);
    ch.outputRing.Ensure(ring);
    ch.frame.Ensure(frame);
    ch.work[0].Ensure(frame);
    ch.work[1].Ensure(frame);
    if (output_ != nullptr && output_->outputBufferLength > 0) output_->outputRings[c].Ensure(output_->outputBufferLength);
    if (variant == 5) {
      ch.secondRing.Ensure(ring);
      ch.secondFrame.Ensure(ring);
    }
    // Set after the Ensure calls, so that the pointers refer to the buffers as they are now;
    // reading and writing both start at the beginning.
    ch.inputRead = ch.inputWrite = ch.inputRing.data;
    ch.outputRead = ch.outputWrite = ch.outputRing.data;
    if (output_ != nullptr) output_->outputPointers[c] = output_->outputRings[c].data;
  }
  s.secondHalfInput.Ensure(ring);
  s.normalisationRing.Ensure(2 * ring);
  s.secondHalfOutput.Ensure(ring);
  s.unityFrame.Ensure(frame);
  s.secondHalfFrame.Ensure(frame);
  s.analysisWindow.Ensure(4 * static_cast<int64_t>(n));
  s.synthesisWindow.Ensure(6 * static_cast<int64_t>(n));
  if (!s.analysisWindow.Present() || !s.synthesisWindow.Present()) return 1;

  int32_t h = 0;
  // The middle of the 4n analysis window. The 6n synthesis window uses the same centre, which
  // leaves it 4n floats after the centre for the folded tail.
  const int32_t centre = 2 * n;
  s.synthesisTail = 0;
  if (s.windowKind == 1 || s.windowKind == 9) {
    std::memset(s.analysisWindow.data, 0, static_cast<size_t>(s.analysisWindow.floats) * sizeof(float));
    std::memset(s.synthesisWindow.data, 0, static_cast<size_t>(s.synthesisWindow.floats) * sizeof(float));
    float sum = 0.0f;
    if (variant == 4) {
      h = DesignTriangleWindows(s.analysisWindow.data, s.synthesisWindow.data, s.span, &sum);
      // The triangle pair is centred at its own half span h, not at 2n.
      s.analysisCentre = s.analysisWindow.data + h;
      s.synthesisCentre = s.synthesisWindow.data + h;
    } else {
      h = DesignSincWindows(s.analysisWindow.data, s.synthesisWindow.data, centre, s.span, n, s.synthesisHop, &sum);
      s.analysisCentre = s.analysisWindow.data + centre;
      s.synthesisCentre = s.synthesisWindow.data + centre;
      const int32_t tail = FoldSynthesisTail(h, n);
      // The tail counts only if the cancellation succeeds; otherwise synthesisTail stays 0.
      if (CancelFoldAliasing(s.analysisCentre, h, s.synthesisCentre, tail, n, s.synthesisHop)) s.synthesisTail = tail;
    }
    s.analysisHalfSpan = s.synthesisHalfSpan = h;
    s.normalisationRead = s.normalisationRing.data;
  } else if (s.windowKind != 8) {
    CreateWindowFunction(s.analysisWindow.data, s.span, static_cast<uint32_t>(s.windowKind), 1, &s.shortTimeScale);
    s.analysisCentre = s.synthesisCentre = s.analysisWindow.data;
    h = s.span;
  }
  s.analysisPosition = s.synthesisPosition = h + 1;
  s.secondAnalysisPosition = s.plainSynthesisPosition = s.historyPosition = s.lookAheadPosition = -h;
  s.shortTimeRead = s.shortTimeWrite = 0;
  // With a span of 4096 and 4 overlaps this is 4096 - 1024 = 3072. The test keeps a zero overlap
  // count out of the division.
  s.shortTimeRewind = s.overlapCount > 0 ? s.span - s.span / s.overlapCount : 0;
  return 1;
}
