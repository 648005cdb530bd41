/*
 * Runs equaliser bands in order over interleaved samples and then applies the volume. The float
 * form takes the whole block through one band after another, the 16-bit form takes each sample
 * through all bands. The sections keep filter history per channel between calls, so blocks of one
 * stream must arrive in order and streams must not share sections.
 */
#include "engine/services/eq_kernels.h"

#include <cmath>

#include "engine/services/master_bus.h"

namespace rx {

namespace {

// A low or high pass shapes the signal even at gain 0; other kinds are skipped there.
bool BandRuns(const dsp::EqBandParams& b) {
  return b.type == dsp::EQ_LOW_PASS || b.type == dsp::EQ_HIGH_PASS || b.gain != 0.0f;
}

// One band over a block of float frames (16-bit values as floats).
void RunBand(dsp::EqFilterSection& s, int32_t type, float* v, int32_t frames, int channels) {
  const int filtered = channels < 2 ? channels : 2;
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < filtered; ++c) v[i * channels + c] = dsp::RunEqSection(s, type, c, v[i * channels + c]);
}

// Rounds to the nearest value and saturates to 16 bits, counting overflows.
int16_t Saturate16(float x, uint32_t* clipped) {
  // The limits are tested after rounding: 32767.4 becomes 32767 and is not counted as clipped.
  const float y = std::nearbyint(x);
  if (y > 32767.0f || y < -32768.0f) {
    ++*clipped;
    return y > 0.0f ? 32767 : -32768;
  }
  return static_cast<int16_t>(y);
}

}  // namespace

void ProcessEQBandsFloat(dsp::EqFilterSection* const* sections, const dsp::EqBandParams* bands, int count,
                         float* samples, int32_t frames, int channels, float volumeDb) {
  // Null bands leave the block untouched, volume included; a count of 0 with valid pointers still
  // applies the volume.
  if (!sections || !bands || !samples || frames <= 0 || channels <= 0) return;
  for (int b = 0; b < count; ++b)
    if (sections[b] && BandRuns(bands[b])) RunBand(*sections[b], bands[b].type, samples, frames, channels);
  if (std::fabs(volumeDb) > 0.0001f) {
    const float g = std::pow(10.0f, volumeDb / 20.0f);
    for (int32_t i = 0; i < frames * channels; ++i) samples[i] *= g;
  }
}

void ProcessEQBands16(dsp::EqFilterSection* const* sections, const dsp::EqBandParams* bands, int count,
                      int16_t* samples, int32_t frames, int channels, float volumeDb) {
  if (!sections || !bands || !samples || frames <= 0 || channels <= 0) return;
  const float g = std::fabs(volumeDb) > 0.0001f ? std::pow(10.0f, volumeDb / 20.0f) : 1.0f;
  // Sample by sample, so that no block of floats is needed.
  const int filtered = channels < 2 ? channels : 2;
  // Overflows are summed locally and added to the shared counter once per block.
  uint32_t clipped = 0;
  for (int32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < filtered; ++c) {
      float x = samples[i * channels + c];
      for (int b = 0; b < count; ++b)
        if (sections[b] && BandRuns(bands[b])) x = dsp::RunEqSection(*sections[b], bands[b].type, c, x);
      // Values stay float between bands and are rounded once, here. With g = 2, a sample of 20000
      // becomes 40000, is stored as 32767 and counts as one overflow.
      samples[i * channels + c] = Saturate16(x * g, &clipped);
    }
    // Channels past the second get only the volume, and at g = 1 are not rewritten.
    for (int c = filtered; c < channels && g != 1.0f; ++c)
      samples[i * channels + c] = Saturate16(samples[i * channels + c] * g, &clipped);
  }
  if (clipped) MixClipCount += clipped;
}

// Looks at the bands alone: a volume change without a running band still gives false.
bool EqBandsActive(const dsp::EqBandParams* bands, int count) {
  for (int b = 0; bands && b < count; ++b)
    if (BandRuns(bands[b])) return true;
  return false;
}

void ResetFilterStates(dsp::EqFilterSection* sections, int count, int flags) {
  // Indices of the history words, one row per channel. Flags of 1 clear words 6, 7, 10 and 11,
  // while the second channel's words are only flushed when tiny.
  static const int kWords[2][4] = {{6, 7, 10, 11}, {8, 9, 12, 13}};
  for (int i = 0; sections && i < count; ++i) {
    for (int c = 0; c < 2; ++c) {
      for (int w : kWords[c]) {
        float& v = sections[i].w[w];
        if ((flags & (1 << c)) || std::fabs(v) < 4.656613e-10f) v = 0.0f;
      }
    }
  }
}

}  // namespace rx
