// The buffer families of the engine kinds: made on demand (only what is
// missing, or what became too short), released only where present.
#include <algorithm>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fir_filter.h"

namespace {
// Sizes and releases the engine's working memory, family by family. Reconfigure picks the spectral
// and analysis families by engine kind, while the multiband, dynamics, declipper and enhancer
// families have their own allocating and freeing methods. Delay-line memory is owned by rings_,
// and the banks hold bare pointers into it, so a ring is made and freed through EnsureRing and
// FreeRing, after SetBankRingLength has set its length. Flags such as made and control words 1 and
// 4 record which family stands, and later calls decide by them what to make, grow or release.
template <size_t N>
void FreeAll(EngineBuffer (&buffers)[N]) {
  for (EngineBuffer& b : buffers) b.Free();
}
}  // namespace

// Calls here overlap, since the work buffers bring the basic ones with them, but Ensure keeps what
// is long enough, so nothing is made twice.
void CDSPEngine::Reconfigure() {
  if (kind_ == 2) AllocAnalysisBuffers();
  if (kind_ == 2 || kind_ == 9 || kind_ == 13) {
    const int32_t b = ServedBlockSamples();
    // With a bytes factor of 4 and 4096 block samples this gives 4 * 15288 + 2000 = 63152.
    if (output_ != nullptr) output_->outputBufferLength = BytesFactor() * (b + 11192) + 2000;
    AllocSpectralWorkBuffers();
    AllocBasicSpectralBuffers();
    AllocAnalysisBuffers();
  }
  if (kind_ == 3) {
    AllocBasicSpectralBuffers();
    AllocAnalysisBuffers();
  }
  if (kind_ == 9) AllocBrillianceBuffers();
}

void CDSPEngine::AllocBasicSpectralBuffers() {
  if (spectral_ == nullptr) return;
  const int32_t n = FFTLength();
  for (EngineBuffer& b : spectral_->basic) b.Ensure(n);
  // Counted in bytes where n counts floats: a transform of 4096 gives 16384.
  spectral_->byteLength = 4 * n;
}

void CDSPEngine::AllocSpectralWorkBuffers() {
  if (spectral_ == nullptr) return;
  const int32_t n = FFTLength();
  AllocBasicSpectralBuffers();
  for (EngineBuffer& b : spectral_->further) b.Ensure(n);
  // Widened to 64 bits before the multiplication, so that a large transform length cannot
  // overflow.
  spectral_->block.Ensure(4 * static_cast<int64_t>(n));
  // The family counts as made only when the basic and further buffers are all present; one failed
  // allocation leaves the flag as it was.
  bool all = true;
  for (const EngineBuffer& b : spectral_->basic) all = all && b.Present();
  for (const EngineBuffer& b : spectral_->further) all = all && b.Present();
  if (all) spectral_->made = 1;
}

void CDSPEngine::AllocBrillianceBuffers() {
  if (spectral_ == nullptr || brilliance_ == nullptr) return;
  const int32_t n = FFTLength();
  for (EngineBuffer& b : spectral_->brilliance) b.Ensure(n);
  // The stored length is also the one passed to Ensure, so the two must change together.
  brilliance_->blockBufferLength = 4 * BytesFactor() * ServedBlockSamples();
  brilliance_->block.Ensure(brilliance_->blockBufferLength);
  brilliance_->longBuffer.Ensure(32767);
  // The stage is prepared for the same transform length as the buffers above; FreeStageBuffers
  // releases both together.
  brillianceStage_.Prepare(n);
}

// Kind 2 sizes its buffers by the transform and checks them on every call, because that length can
// change. Other kinds use one fixed length and skip the work once made is set.
void CDSPEngine::AllocAnalysisBuffers() {
  if (analysis_ == nullptr) return;
  if (kind_ == 2) {
    // A real transform of n points has n/2 + 1 complex bins, which take n + 2 floats: 4098 for n =
    // 4096.
    for (EngineBuffer& b : analysis_->buffers) b.Ensure(FFTLength() + 2);
    analysis_->made = 1;
    if (output_ != nullptr) output_->updateMarks[0] = output_->updateMarks[1] = 1;
  } else if (analysis_->made == 0) {
    // The first failure ends the loop and leaves made at 0, so the next call tries again and keeps
    // the buffers that did succeed.
    bool all = true;
    for (EngineBuffer& b : analysis_->buffers) {
      if (!b.Ensure(9192)) {
        all = false;
        break;
      }
    }
    if (all) {
      analysis_->made = 1;
      if (output_ != nullptr) output_->updateMarks[0] = output_->updateMarks[1] = 1;
    }
  }
  // A keep of 1 holds only until the next allocation, after which FreeAnalysisBuffers may release
  // again. Other nonzero values stay and go on blocking the release.
  if (analysis_->keep == 1) analysis_->keep = 0;
}

void CDSPEngine::FreeAnalysisBuffers() {
  if (analysis_ == nullptr || analysis_->made == 0 || analysis_->keep != 0) return;
  FreeAll(analysis_->buffers);
  analysis_->made = 0;
}

// Silences the contents without giving up memory. It tests the buffers one by one rather than
// made, because a failed allocation can leave only some of them present.
void CDSPEngine::ClearAnalysisBuffers() {
  if (analysis_ == nullptr) return;
  for (EngineBuffer& b : analysis_->buffers)
    if (b.Present()) std::fill(b.data, b.data + b.floats, 0.0f);
}

// Releases the spectral and brilliance memory unconditionally, but the transform stage and the
// output rings only while the output's keep is 0.
void CDSPEngine::FreeStageBuffers() {
  if (spectral_ != nullptr) {
    FreeAll(spectral_->basic);
    FreeAll(spectral_->further);
    FreeAll(spectral_->brilliance);
    spectral_->block.Free();
    for (auto& kind : spectral_->morphCurves) FreeAll(kind);
    spectral_->made = 0;
    spectral_->scratchBytes = 0;
  }
  if (brilliance_ != nullptr) {
    brilliance_->block.Free();
    brilliance_->longBuffer.Free();
    brillianceStage_.Release();
  }
  if (fftStage_ != nullptr && (output_ == nullptr || output_->keep == 0)) {
    FFTStage& s = *fftStage_;
    for (ChannelFFTBuffers& c : s.channels) {
      for (EngineBuffer* b : {&c.sourceBlock, &c.inputRing, &c.outputRing, &c.frame, &c.work[0], &c.work[1],
                              &c.secondRing, &c.secondFrame})
        b->Free();
      // These cursors go with their buffers; left alone they would still point into released
      // memory.
      c.inputRead = c.inputWrite = c.outputRead = c.outputWrite = nullptr;
    }
    for (EngineBuffer* b : {&s.analysisWindow, &s.synthesisWindow, &s.secondHalfInput, &s.secondHalfOutput,
                            &s.secondHalfFrame, &s.unityFrame, &s.normalisationRing, &s.secondSignal[0],
                            &s.secondSignal[1], &s.hopBuffers[0], &s.hopBuffers[1], &s.hopBuffer2})
      b->Free();
    s.analysisCentre = s.synthesisCentre = s.normalisationRead = nullptr;
    if (output_ != nullptr) {
      FreeAll(output_->outputRings);
      for (float*& p : output_->outputPointers) p = nullptr;
    }
  }
  // Cleared even when the transform stage above was kept.
  if (control_ != nullptr) control_->words[7] = 0;
}

// The scratch is no buffer of its own but basic[1], shared with AllocBasicSpectralBuffers. A
// positive scratchBytes is what lets FreeSpectralScratch release it, and from then on basic[1] is
// absent until one of the two allocates it again.
void CDSPEngine::AllocSpectralScratch() {
  if (spectral_ == nullptr) return;
  if (spectral_->basic[1].Ensure(FFTLength())) spectral_->scratchBytes = 4 * FFTLength();
}

void CDSPEngine::FreeSpectralScratch() {
  if (spectral_ == nullptr || spectral_->scratchBytes <= 0) return;
  spectral_->basic[1].Free();
  spectral_->scratchBytes = 0;
}

// Records lengths only; the memory follows with EnsureRing. A ring of 1000 gets 1004 floats
// allocated, and a length of 0 or less sets both lengths to 0, which makes EnsureRing pass the
// bank over.
void CDSPEngine::SetBankRingLength(int32_t bank, int32_t ringLength, int32_t delay) {
  if (banks_ == nullptr || bank < 0 || bank > 8) return;
  DelayLineBank& b = banks_->banks[bank];
  b.ringLength = ringLength > 0 ? ringLength : 0;
  b.allocatedLength = ringLength > 0 ? ringLength + 4 : 0;
  b.delay = delay;
}

void CDSPEngine::EnsureRing(int32_t bank, int32_t channel) {
  if (banks_ == nullptr) return;
  DelayLineBank& b = banks_->banks[bank];
  if (b.allocatedLength <= 0) return;
  // The old address shows whether Ensure made new memory. Only then is the channel reset, so a
  // ring that was long enough keeps its content and stream positions.
  const float* before = rings_[bank][channel].data;
  if (rings_[bank][channel].Ensure(b.allocatedLength)) {
    b.start[channel] = rings_[bank][channel].data;
    if (before != b.start[channel]) DelayLineBank::ResetChannel(&b, channel);
  }
}

// The memory is freed even without banks; with them, the start pointer and the positions must be
// cleared too, since they refer to it.
void CDSPEngine::FreeRing(int32_t bank, int32_t channel) {
  rings_[bank][channel].Free();
  if (banks_ == nullptr) return;
  DelayLineBank& b = banks_->banks[bank];
  b.start[channel] = nullptr;
  DelayLineBank::ResetChannel(&b, channel);
}

void CDSPEngine::FreeAllRings() {
  for (int32_t b = 0; b < 9; ++b) {
    // Runs to the maximum rather than channelCount_, so rings made under a larger channel count go
    // as well.
    for (int32_t c = 0; c < kEngineMaxChannels; ++c) FreeRing(b, c);
  }
}

void CDSPEngine::DeleteBandFilters() {
  for (auto& group : bandFilters_) {
    // Taken by reference so that the slot itself becomes null: LoadMultibandCrossoverTaps makes a
    // new filter only where it finds null.
    for (CFIRFilter*& f : group) {
      delete f;
      f = nullptr;
    }
  }
}

// DesignMultibandCrossover depends on both lengths: it clears 1024 taps per crossover and uses one
// of the curves as transform work space of 2050 floats.
void CDSPEngine::AllocBandResponseBuffers() {
  if (bandSplit_ == nullptr) return;
  for (EngineBuffer& b : bandSplit_->crossoverTaps) b.Ensure(1024);
  for (EngineBuffer& b : bandSplit_->responseCurves) b.Ensure(4098);
}

void CDSPEngine::FreeBandResponseBuffers() {
  if (bandSplit_ == nullptr) return;
  FreeAll(bandSplit_->crossoverTaps);
  FreeAll(bandSplit_->responseCurves);
}

namespace {
int32_t BandLength(BandSplitState* s, int32_t block) {
  // Chosen once and then kept: a block of 1024 gives 4102, as 2048 is below the minimum, and a
  // block of 4096 gives 8192.
  if (s->bandLength <= 0) s->bandLength = std::max(2 * block, 4102);
  return s->bandLength;
}
}  // namespace

namespace {
// The reduced form leaves out the history buffers but does not release those an earlier full
// allocation made.
void AllocMultiband(BandSplitState* s, bool reduced, int32_t channels, int32_t block) {
  const int32_t f = s->filterLength > 0 ? s->filterLength : 4102;
  const int32_t l = BandLength(s, block);
  for (EngineBuffer& b : s->bandWork) b.Ensure(f);
  if (!reduced) {
    for (EngineBuffer& b : s->filterHistory) b.Ensure(f + 4);
  }
  for (EngineBuffer& b : s->fixed1024) b.Ensure(1024);
  for (EngineBuffer& b : s->fixed2048) b.Ensure(2048);
  for (int32_t c = 0; c < channels; ++c) {
    BandSplitChannel& ch = s->channels[c];
    ch.chunk.Ensure(f);
    for (EngineBuffer& b : ch.crossover) b.Ensure(f);
    for (EngineBuffer& b : ch.scratch) b.Ensure(f);
    for (EngineBuffer& b : ch.bands) b.Ensure(l);
    if (!reduced) {
      for (EngineBuffer& b : ch.history) b.Ensure(f + 4);
    }
    for (EngineBuffer& b : ch.filterState) b.Ensure(2048);
  }
}
}  // namespace

void CDSPEngine::AllocMultibandBuffers() {
  if (bandSplit_ == nullptr) return;
  AllocBandResponseBuffers();
  // Made before (word 1): the lengths may have grown since, and a ring
  // shorter than its bank's length would be written past its end; Ensure
  // makes anew only what became too short.
  AllocMultiband(bandSplit_, false, channelCount_, ServedBlockSamples());
  // Banks whose length was never set, or was set to 0, are passed over inside EnsureRing.
  for (int32_t b = 0; b < 9; ++b) {
    for (int32_t c = 0; c < channelCount_; ++c) EnsureRing(b, c);
  }
  AllocDynamicsRings(4);
  // This word lets FreeMultibandBuffers release the set and DesignMultibandCrossover compute its
  // response curves.
  control_->words[1] = 1;
}

void CDSPEngine::AllocMultibandBuffersReduced() {
  if (bandSplit_ == nullptr) return;
  AllocBandResponseBuffers();
  // Made before (word 1): the lengths may have grown since, and a ring
  // shorter than its bank's length would be written past its end; Ensure
  // makes anew only what became too short.
  AllocMultiband(bandSplit_, true, channelCount_, ServedBlockSamples());
  for (int32_t b = 0; b < 9; ++b) {
    for (int32_t c = 0; c < channelCount_; ++c) EnsureRing(b, c);
  }
  AllocDynamicsRings(4);
  control_->words[1] = 1;
}

// Works in two layers. The working buffers and rings go if word 1 says they were made; the fixed
// buffers, filters and response buffers go only without keepTaps, and then whatever word 1 says.
void CDSPEngine::FreeMultibandBuffers(bool keepTaps) {
  if (bandSplit_ == nullptr || control_ == nullptr) return;
  if (control_->words[1] != 0) {
    FreeAll(bandSplit_->bandWork);
    FreeAll(bandSplit_->filterHistory);
    for (BandSplitChannel& ch : bandSplit_->channels) {
      ch.chunk.Free();
      FreeAll(ch.crossover);
      FreeAll(ch.scratch);
      FreeAll(ch.bands);
      FreeAll(ch.history);
      FreeAll(ch.filterState);
    }
    FreeAllRings();
    control_->words[1] = 0;
  }
  if (!keepTaps) {
    FreeAll(bandSplit_->fixed1024);
    FreeAll(bandSplit_->fixed2048);
    DeleteBandFilters();
    FreeBandResponseBuffers();
  }
}

void CDSPEngine::AllocDynamicsBuffers() {
  if (bandSplit_ == nullptr) return;
  const int32_t f = bandSplit_->filterLength > 0 ? bandSplit_->filterLength : 4102;
  const int32_t l = BandLength(bandSplit_, ServedBlockSamples());
  for (int32_t c = 0; c < channelCount_; ++c) {
    bandSplit_->channels[c].dynamicsWork.Ensure(f);
    bandSplit_->channels[c].bands[0].Ensure(l);
    EnsureRing(0, c);
  }
  AllocDynamicsRings(1);
}

// Shares the release with the declipper, so its work buffers and the rings of all banks go too.
// The processors' own delay lines stay until FreeDynamicsRings.
void CDSPEngine::FreeDynamicsBuffers() { FreeBandSplitBuffers(); }

// The processors' own delay lines: the longest look-ahead delay (12000
// frames of interleaved stereo) plus the limiter's.
void CDSPEngine::AllocDynamicsRings(int32_t bands) {
  constexpr int32_t kCapacity = 2 * 12000 + 2 * kDynLimiterCapacity;
  for (int32_t b = 0; b < bands && b < 4; ++b) {
    dynRings_[b].capacity = kCapacity;
    for (int32_t c = 0; c < channelCount_; ++c) {
      const bool ok = dynRingStore_[b][c].Ensure(kCapacity) && dynLimiterStore_[b][c].Ensure(kDynLimiterCapacity);
      // Both pointers are set or both are null, so a processor never gets a delay line without its
      // limiter part.
      dynRings_[b].start[c] = ok ? dynRingStore_[b][c].data : nullptr;
      dynRings_[b].limiter[c] = ok ? dynLimiterStore_[b][c].data : nullptr;
    }
  }
}

void CDSPEngine::FreeDynamicsRings() {
  for (int32_t b = 0; b < 4; ++b) {
    // The views are emptied before the stores they point into are freed.
    dynRings_[b] = DynamicsDelayRings();
    for (int32_t c = 0; c < kEngineMaxChannels; ++c) {
      dynRingStore_[b][c].Free();
      dynLimiterStore_[b][c].Free();
    }
  }
}

// ProcessDeclipBlock keeps the dry signal in bank 0 and bands[0], the repaired one in bank 1 and
// bands[1], and returns without output if one of them is missing or too short.
void CDSPEngine::AllocDeclipperBuffers() {
  if (bandSplit_ == nullptr) return;
  const int32_t f = bandSplit_->filterLength > 0 ? bandSplit_->filterLength : 4102;
  const int32_t l = BandLength(bandSplit_, ServedBlockSamples());
  for (int32_t c = 0; c < channelCount_; ++c) {
    // Also the scaled copy of a whole block.
    bandSplit_->channels[c].declipWork.Ensure(std::max(f + 4, l));
    bandSplit_->channels[c].bands[0].Ensure(l);
    bandSplit_->channels[c].bands[1].Ensure(l);
    EnsureRing(0, c);
    EnsureRing(1, c);
  }
  AllocDynamicsRings(1);  // the level adjustment
  PrepareDeclipLevelAdjust();
}

void CDSPEngine::FreeBandSplitBuffers() {
  if (bandSplit_ != nullptr) {
    for (BandSplitChannel& ch : bandSplit_->channels) {
      ch.dynamicsWork.Free();
      ch.declipWork.Free();
      FreeAll(ch.bands);
    }
  }
  FreeAllRings();
}

void CDSPEngine::AllocEnhancerFilterBuffers() {
  if (enhancer_ == nullptr) return;
  // Byte counts of the lengths below: 500 floats are 2000 bytes, 2058 floats are 8232.
  enhancer_->tapBytes = 2000;
  enhancer_->curveBytes = 8232;
  const int taps = enhancer_->splitMode != 0 ? 6 : 4;
  const int curves = enhancer_->splitMode != 0 ? 12 : 6;
  for (int i = 0; i < taps; ++i) enhancer_->taps[i].Ensure(500);
  for (int i = 0; i < curves; ++i) enhancer_->curves[i].Ensure(2058);
}

void CDSPEngine::FreeEnhancerFilterBuffers() {
  // The filter slots belong to the engine, not to the enhancer state, so they are emptied even
  // when that state is null.
  DeleteBandFilters();
  if (enhancer_ == nullptr) return;
  FreeAll(enhancer_->taps);
  FreeAll(enhancer_->curves);
}

void CDSPEngine::AllocEnhancerBuffers() {
  if (enhancer_ == nullptr) return;
  if (control_->words[4] != 0) {
    // Made before: only grow what the lengths outgrew (the rings of the
    // banks were given new lengths), keeping the stream positions.
    if (enhancer_->workLength <= 0) return;
    for (EngineBuffer& b : enhancer_->work) b.Ensure(enhancer_->workLength);
    if (enhancer_->splitMode != 0) {
      for (EngineBuffer& b : enhancer_->crossover) b.Ensure(enhancer_->workLength);
      for (EngineBuffer& b : enhancer_->splitWork) b.Ensure(enhancer_->workLength);
    }
    for (int32_t bank : {0, 1, 2, 3, 4, 5, 8}) {
      // Only rings that already exist are grown; one absent in the current split mode stays
      // absent.
      if (rings_[bank][0].Present()) EnsureRing(bank, 0);
    }
    return;
  }
  AllocEnhancerFilterBuffers();
  if (enhancer_->workLength <= 0) enhancer_->workLength = std::max(4102, 2 * ServedBlockSamples());
  const int32_t l = enhancer_->workLength;
  for (EngineBuffer& b : enhancer_->work) b.Ensure(l);
  for (int32_t bank : {1, 5}) EnsureRing(bank, 0);
  if (enhancer_->splitMode != 0) {
    for (EngineBuffer& b : enhancer_->crossover) b.Ensure(l);
    for (EngineBuffer& b : enhancer_->splitWork) b.Ensure(l);
    for (int32_t bank : {0, 2, 3, 4, 8}) EnsureRing(bank, 0);
  } else {
    FreeAll(enhancer_->crossover);
    FreeAll(enhancer_->splitWork);
    // Without the split only taps 0 to 3 and curves 0 to 5 are in use. The rest may remain from a
    // split setup released with keepFilters, so they are dropped here.
    for (int i = 4; i < 6; ++i) enhancer_->taps[i].Free();
    for (int i = 6; i < 12; ++i) enhancer_->curves[i].Free();
    for (int32_t bank : {0, 2, 3, 4, 8}) FreeRing(bank, 0);
  }
  if (banks_ != nullptr) {
    // EnsureRing resets only rings that moved, so this restarts the others too before the first
    // block.
    for (DelayLineBank& b : banks_->banks) DelayLineBank::ResetChannel(&b, 0);
  }
  control_->words[4] = 1;
}

void CDSPEngine::FreeEnhancerBuffers(bool keepFilters) {
  if (enhancer_ == nullptr || control_ == nullptr) return;
  // With keepFilters and nothing made there is nothing to do. Without it the release runs in full,
  // because filter buffers can outlast an earlier call that kept them.
  if (control_->words[4] != 0 || !keepFilters) {
    FreeAll(enhancer_->work);
    FreeAll(enhancer_->crossover);
    FreeAll(enhancer_->splitWork);
    FreeAllRings();
    control_->words[4] = 0;
    if (!keepFilters) FreeEnhancerFilterBuffers();
  }
}
