// The multiband dynamics (kind 8) on the audio thread: the input is pulled
// in chunks of 2048 frames, split by the crossovers into up to four bands
// that the delay lines line up with the dry signal, each band runs through
// its processor and the bands are summed again.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/band_transfer_record.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fir_filter.h"
#include "effects/dsp/multiband_state.h"
#include "engine/storage/progress.h"
#include "effects/compute/fft_helpers.h"
#include "effects/compute/level_meters.h"

namespace {

// Pulls input in fixed chunks that need not match the block length, splits it with FIR crossovers
// and queues the bands in delay lines, from which exactly one block is then read. Each crossover
// filters out a low band and gets the high band by subtraction from the delayed input, and the
// next crossover splits that high band again. Layouts 1 to 3 have that many crossovers and one
// band more; layout 4 runs a single undivided band. Bank 8 carries the dry signal of the split
// layouts, and its block buffer later becomes the output. Filter histories, overlaps and delay
// lines live on between blocks, so they are cleared only at a reset.
constexpr int32_t kChunk = 2048;
constexpr int32_t kSplitLatency = 1024;

// high = input delayed by `delay` floats minus low; `history` keeps the
// last `delay` floats of the input between chunks.
void DelayAndComplement(const float* input, int32_t n, const float* low, float* high, float* history,
                        int32_t delay) {
  // Since high is the delayed input minus low, low + high gives back the delayed input exactly
  // apart from rounding. high must not share a buffer with input, as input[i - delay] is read
  // after high[i - delay] was written.
  for (int32_t i = 0; i < n; ++i) {
    const float x = i < delay ? history[i] : input[i - delay];
    high[i] = x - low[i];
  }
  // Needs delay <= n; the copy would otherwise start before the input.
  if (delay > 0) std::memcpy(history, input + n - delay, static_cast<size_t>(delay) * sizeof(float));
}

}  // namespace

// first and end count frames and are turned into floats here: frames 10 to 20 of interleaved
// stereo are floats 20 to 40.
void CDSPEngine::SumBands(float* out, const float* b1, const float* b2, const float* b3, const float* b4,
                          int32_t first, int32_t end, bool planar, int32_t layout) {
  if (out == nullptr || multiband_ == nullptr) return;
  const int32_t fpf = planar ? 1 : 2;
  const int32_t from = first * fpf, to = end * fpf;
  if (!multiband_->solo.load(std::memory_order_relaxed)) {
    for (int32_t i = from; i < to; ++i) {
      // b3 and b4 are read only in layouts that have them; the caller passes null for the others.
      float v = b1[i] + b2[i];
      if (layout >= 2) v += b3[i];
      if (layout >= 3) v += b4[i];
      out[i] = v;
    }
    return;
  }
  // Band 4 means the highest band, whatever the layout: b2 with two bands, b3 with three. Band 2
  // of layout 1 and band 3 of layout 2 therefore do not exist.
  const int32_t band = multiband_->soloBand.load(std::memory_order_relaxed);
  const float* alone = nullptr;
  if (band == 1) alone = b1;
  else if (band == 2 && layout >= 2) alone = b2;
  else if (band == 3 && layout == 3) alone = b3;
  else if (band == 4) alone = layout == 3 ? b4 : layout == 2 ? b3 : b2;
  if (alone == nullptr) return;  // no such band: the dry block stays
  std::memcpy(out + from, alone + from, static_cast<size_t>(to - from) * sizeof(float));
}

void CDSPEngine::ProcessMultibandDynamicsBlock(bool asFloat, bool reset, int32_t frames,
                                               const BandTransferRecord& record) {
  MultibandState* m = multiband_;
  if (m == nullptr || served_ == nullptr || banks_ == nullptr || bandSplit_ == nullptr || frames <= 0) return;
  const int32_t layout = m->liveLayout.load(std::memory_order_acquire);
  if (layout < 1 || layout > 4) return;
  int32_t taps[3];
  // Read once, so that the delays and the readiness test of this block rest on the same tap
  // counts.
  for (int32_t k = 0; k < 3; ++k) taps[k] = m->liveTaps[k].load(std::memory_order_acquire);
  const bool planar = planar_ != 0;
  const int32_t fpf = planar ? 1 : 2;
  const int32_t channels = channelCount_;
  const int32_t n = frames * fpf;
  // Without crossovers there is no filter delay to allow for.
  const int32_t split = layout == 4 ? 0 : kSplitLatency;
  const int32_t a = LookAhead();
  for (int32_t c = 0; c < channels; ++c) {
    const BandSplitChannel& ch = bandSplit_->channels[c];
    // Tested for every channel before any input is read, so a missing buffer ends the block with
    // nothing moved.
    if (ch.chunk.floats < kChunk * fpf || ch.bands[4].floats < n || banks_->banks[0].start[c] == nullptr) return;
  }
  if (layout != 4) {
    bool ready = true;
    // Only the crossovers the layout uses have to be ready: layout 2 looks at the first two.
    for (int32_t k = 0; k < layout; ++k) ready = ready && taps[k] > 0 && bandFilters_[k][0] != nullptr;
    if (!ready) {
      // No crossover taps: the input passes as it is rather than leaving
      // whatever the destinations held.
      float* dry[kEngineMaxChannels];
      for (int32_t c = 0; c < channels; ++c) dry[c] = bandSplit_->channels[c].bands[4].data;
      ReadEffectInput(served_, dry, frames, asFloat, reset);
      for (int32_t c = 0; c < channels; ++c) WriteEffectOutput(dry[c], frames, asFloat, planar, c);
      return;
    }
  }

  // An offline run the user stopped leaves this block's destinations as
  // they were, and ends its chunks where it reads the stop; playback never
  // stops on the flag.
  const bool offline = !served_->RunsInRealTime();
  const auto stopped = [offline] { return offline && rx::ProcessRunFlag.load() == 0; };
  if (stopped()) return;
  int32_t chunks;
  if (reset) {
    // Enough chunks to cover the block, the look-ahead and the split latency: 4096 frames with a
    // look-ahead of 0 give 5120 / 2048 + 1 = 3.5, so 3 chunks or 6144 frames.
    chunks = static_cast<int32_t>((frames + a + split) / static_cast<double>(kChunk) + 1.0);
  } else {
    // Rounds up to at least one chunk, so short blocks pull in more than they hand out: 512 frames
    // still read 2048. The fill test below takes that surplus back.
    chunks = frames / kChunk + 1;
    const DelayLineBank& b0 = banks_->banks[0];
    const int64_t fill = b0.written[0] - b0.readCount[0];
    const int64_t target = a + split + 4000;
    // With a = 0 and a split of 1024 the target is 5024. A fill of 7000 gives 1 - 0 - 1 = 0 chunks
    // for a 512 frame block, which then lives on what the lines hold.
    if (fill > target) chunks = std::max<int32_t>(0, chunks - static_cast<int32_t>((fill - target) / kChunk) - 1);
  }
  int32_t delay[3];
  for (int32_t k = 0; k < 3; ++k) delay[k] = std::max(0, taps[k] / 2);  // the FIR's group delay
  // A band lags by the delays of all the filters it went through. With 1025 taps each the delays
  // are 512, so these are 512, 1024 and 1536; the writes below pass them on to line the bands up
  // with the dry signal.
  const int32_t back1 = delay[0], back2 = delay[0] + delay[1], back3 = back2 + delay[2];

  // Block convolution where a crossover asks for it and its buffers hold
  // every channel side.
  bool fft[2];
  for (int32_t k = 0; k < 2; ++k) {
    const int64_t sides = planar ? channels : 2;
    // The second crossover qualifies only in layout 3, and the third always runs through its FIR
    // filter. Each side needs an overlap of one chunk of its own.
    fft[k] = m->method[k].load(std::memory_order_acquire) == 1 && (k == 0 || layout == 3) && m->fftWork.Present() &&
             m->tapSpectrum[k][1].Present() && m->fftOverlap[k].floats >= sides * kChunk;
  }
  float* chunkPtr[kEngineMaxChannels];
  for (int32_t c = 0; c < channels; ++c) chunkPtr[c] = bandSplit_->channels[c].chunk.data;
  for (int32_t e = 0; e < chunks; ++e) {
    // The delay lines count only the chunks moved; the next block goes on
    // from there.
    if (stopped()) return;
    // Only the first chunk after a reset clears state; clearing in a later one would cut the
    // signal between chunks.
    const bool first = reset && e == 0;
    // One call fills the chunks of all channels, so it stands outside the channel loop.
    ReadEffectInput(served_, chunkPtr, kChunk, asFloat, first);
    for (int32_t c = 0; c < channels; ++c) {
      BandSplitChannel& ch = bandSplit_->channels[c];
      float* in = ch.chunk.data;
      if (layout == 4) {
        DelayLineWrite(kChunk, in, 0, first, planar, &banks_->banks[0], c);
        continue;
      }
      if (first)
        for (EngineBuffer& h : ch.history) std::fill(h.data, h.data + h.floats, 0.0f);
      DelayLineWrite(kChunk, in, 0, first, planar, &banks_->banks[8], c);
      float* low1 = ch.crossover[0].data;
      float* high1 = ch.crossover[1].data;
      float* low2 = ch.crossover[2].data;
      float* high2 = ch.crossover[3].data;
      const auto filter = [&](int32_t k, const float* src, float* dst) {
        if (k < 2 && fft[k]) {
          float* work = m->fftWork.data;
          const int32_t live = m->liveSpectrum[k].load(std::memory_order_acquire);
          // The mark is the spectrum's index plus one, which leaves 0 for none in use. The
          // sequentially consistent order keeps this store ahead of the load that follows; with
          // release and acquire alone the load could come first.
          m->readingSpectrum[k].store(live + 1, std::memory_order_seq_cst);
          // Taken again after the mark: a flip in between is seen here.
          const int32_t now = m->liveSpectrum[k].load(std::memory_order_seq_cst);
          if (now != live) m->readingSpectrum[k].store(now + 1, std::memory_order_seq_cst);
          const float* spectrum = m->tapSpectrum[k][now].data;
          const int32_t sides = planar ? 1 : 2;
          for (int32_t s = 0; s < sides; ++s) {
            // Planar channels pick their overlap by channel, interleaved stereo by side, as there
            // one pass handles both sides.
            float* overlap = m->fftOverlap[k].data + static_cast<int64_t>(planar ? c : s) * kChunk;
            if (first) std::fill(overlap, overlap + kChunk, 0.0f);
            for (int32_t i = 0; i < kChunk; ++i) work[i] = src[i * sides + s];
            // The zero second half gives the convolution's tail room; without it the tail would
            // wrap round into the chunk.
            std::fill(work + kChunk, work + 2 * kChunk + 2, 0.0f);
            FFTConvolveBlock(kChunk, dst, spectrum, overlap, work, s, false, planar);
          }
          m->readingSpectrum[k].store(0, std::memory_order_release);
          return;
        }
        if (planar) {
          if (CFIRFilter* f = bandFilters_[k][c]) f->Process(src, dst, kChunk, 0, true);
          return;
        }
        // Interleaved stereo: each side through its channel of the filter.
        float* split = ch.scratch[0].data;
        float* done = ch.scratch[1].data;
        // The left side goes to the first half of the scratch buffer and the right to the second,
        // so each filter channel sees consecutive samples.
        for (int32_t i = 0; i < kChunk; ++i) {
          split[i] = src[2 * i];
          split[kChunk + i] = src[2 * i + 1];
        }
        CFIRFilter* f = bandFilters_[k][0];
        f->Process(split, done, kChunk, 0, true);
        f->Process(split + kChunk, done + kChunk, kChunk, 1, false);
        for (int32_t i = 0; i < kChunk; ++i) {
          dst[2 * i] = done[i];
          dst[2 * i + 1] = done[kChunk + i];
        }
      };
      const int32_t total = kChunk * fpf;
      filter(0, in, low1);
      // The delay is given in floats, so interleaved stereo doubles it: 512 frames are 1024
      // floats.
      DelayAndComplement(in, total, low1, high1, ch.history[0].data, delay[0] * fpf);
      DelayLineWrite(kChunk, low1, back1, first, planar, &banks_->banks[0], c);
      // With two bands, high 1 is final. It carries the same delay as low 1, because the
      // subtraction used the input delayed by that amount.
      if (layout == 1) {
        DelayLineWrite(kChunk, high1, back1, first, planar, &banks_->banks[1], c);
        continue;
      }
      filter(1, high1, low2);
      DelayAndComplement(high1, total, low2, high2, ch.history[1].data, delay[1] * fpf);
      DelayLineWrite(kChunk, low2, back2, first, planar, &banks_->banks[1], c);
      if (layout == 2) {
        DelayLineWrite(kChunk, high2, back2, first, planar, &banks_->banks[2], c);
        continue;
      }
      // Low 3 and high 3 reuse the buffers of high 1 and low 2.
      float* low3 = high1;
      // Both buffers are free by now: low 2 is already in its delay line, and high 1 has been
      // filtered and its end kept in the history.
      float* high3 = low2;
      filter(2, high2, low3);
      DelayAndComplement(high2, total, low3, high3, ch.history[2].data, delay[2] * fpf);
      DelayLineWrite(kChunk, low3, back3, first, planar, &banks_->banks[2], c);
      DelayLineWrite(kChunk, high3, back3, first, planar, &banks_->banks[3], c);
    }
    for (std::atomic<bool>& mark : m->redesign) mark.store(false, std::memory_order_release);
  }

  const int32_t used = layout == 4 ? 1 : layout + 1;
  float* bandPtr[4][kEngineMaxChannels] = {};
  float* dry[kEngineMaxChannels] = {};
  for (int32_t c = 0; c < channels; ++c) {
    BandSplitChannel& ch = bandSplit_->channels[c];
    for (int32_t b = 0; b < used; ++b) {
      // Pointers of bands beyond the layout stay null, which is why SumBands must not touch them.
      bandPtr[b][c] = ch.bands[b].data;
      DelayLineRead(frames, bandPtr[b][c], reset, planar, &banks_->banks[b], c);
    }
    dry[c] = ch.bands[4].data;
    // Layout 4 wrote nothing to bank 8, so its dry copy is taken from band 1 before the dynamics
    // change it.
    if (layout == 4) std::memcpy(dry[c], bandPtr[0][c], static_cast<size_t>(n) * sizeof(float));
    else DelayLineRead(frames, dry[c], reset, planar, &banks_->banks[8], c);
  }
  // Measured here because the same buffers hold the output by the end.
  m->inputDb = MeasureBlockLevel(nullptr, n, 0, 1.0f, channels, dry, nullptr);

  const bool bypass = record.bypass.load(std::memory_order_relaxed) != 0;
  const bool off = record.dialogFlag.load(std::memory_order_relaxed) != 0;
  const int32_t preview = record.PreviewFrames();
  if (!off && record.perBlock != nullptr) {
    // The band each state runs: the highest band always takes state 4.
    static constexpr int32_t kStates[4][4] = {{0, 3, -1, -1}, {0, 1, 3, -1}, {0, 1, 2, 3}, {0, -1, -1, -1}};
    // Three bands (layout 2) run states 0, 1 and 3, so the top band keeps its settings when the
    // number of bands changes.
    for (int32_t b = 0; b < used; ++b) {
      const int32_t s = kStates[layout - 1][b];
      AdvancedDynamicsProcessor* p = s >= 0 ? record.states[s].load(std::memory_order_acquire) : nullptr;
      // Bypass skips the dynamics only in layout 4. The split layouts still process their bands,
      // though the output then ignores them.
      if (p == nullptr || (layout == 4 && bypass)) continue;
      if (reset) p->RequestReset();
      (void)record.perBlock(p->BeginBlock(), bandPtr[b], n, channels, preview * fpf, planar ? 1 : 0, &dynRings_[s],
                            served_->Statistics(), false);
    }
  }
  const float vol = record.volumeDb.load(std::memory_order_relaxed);
  // -6 dB gives about 0.501. A volume within 1e-6 dB of zero gives exactly 1, and the scaling
  // below is skipped.
  const float gain = std::fabs(vol) >= 1e-6f ? std::pow(10.0f, vol / 20.0f) : 1.0f;
  for (int32_t c = 0; c < channels; ++c) {
    // The output is built over the dry signal, so whatever is not overwritten is heard dry: under
    // bypass, or when a band is soloed that the layout lacks.
    float* out = dry[c];
    if (layout == 4) {
      if (!bypass) std::memcpy(out, bandPtr[0][c], static_cast<size_t>(n) * sizeof(float));
    } else if (!bypass) {
      SumBands(out, bandPtr[0][c], bandPtr[1][c], bandPtr[2][c], bandPtr[3][c], 0, frames, planar, layout);
    }
    // The volume still applies under bypass in layout 4, but not in the split layouts.
    if ((!bypass || layout == 4) && gain != 1.0f)
      for (int32_t i = 0; i < n; ++i) out[i] *= gain;
    WriteEffectOutput(out, frames, asFloat, planar, c);
  }
  m->outputDb = MeasureBlockLevel(nullptr, n, 0, 1.0f, channels, dry, nullptr);
  // Reached only by a block that ran to its end; the early returns leave the earlier layout in
  // place.
  m->lastLayout = layout;
}
