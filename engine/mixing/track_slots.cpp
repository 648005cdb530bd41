#include "engine/mixing/track_slots.h"

#include <cmath>
#include <cstring>

#include "engine/mixing/track_mix.h"
#include "engine/playback/sample_kernels.h"
#include "engine/services/master_section.h"
#include "engine/services/mix_state.h"

namespace rx {

namespace {

// Non-finite values and values below 2^-31 become 0, so that no later slot
// sees them.
void CleanBlock(float* block, int samples) {
  for (int i = 0; i < samples; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &block[i], sizeof bits);
    const uint32_t exponent = bits & 0x7F800000u;
    if (exponent == 0x7F800000u || (bits & 0x78000000u) <= 0x28000000u) block[i] = 0.0f;
  }
}

// The track's volume (71) or gain (72) word: 0x7fff is unity.
void TrackLevelSlot(float* block, int samples, int32_t level) {
  if (level == 0x7fff) return;
  ApplyGainFloat(block, samples, static_cast<float>(level) / 32767.0f, 1);
}

// Balance: the channel away from the pan side is attenuated.
void TrackBalanceSlot(float* block, int frames, int32_t pan) { MixStereoFloat(block, block, 2 * frames, pan, false); }

}  // namespace

void ApplyGainFloat(float* block, int samples, float factor, int step) {
  if (block == nullptr || step <= 0) return;
  for (int i = 0; i < samples; ++i) block[static_cast<int64_t>(i) * step] *= factor;
}

void StereoCrossFeedFloat(float* block, int frames, float percent, int step) {
  if (block == nullptr) return;
  const float k = percent * 0.01f;
  const int stride = step > 0 ? step : 2;
  for (int i = 0; i < frames; ++i) {
    float* f = block + static_cast<int64_t>(i) * stride;
    const float l = f[0], r = f[1];
    f[0] = l + r * k;
    f[1] = r + l * k;
  }
}

void ClearChannel(float* block, int channel, int frames, int stride) {
  if (block == nullptr) return;
  for (int i = 0; i < frames; ++i) block[static_cast<int64_t>(i) * stride + channel] = 0.0f;
}

void MeasureStereoPeaksFloat(const float* block, int frames, int* leftPeak, int* rightPeak) {
  if (block == nullptr || frames < 2) return;
  float l = static_cast<float>(*leftPeak) / 32768.0f, r = static_cast<float>(*rightPeak) / 32768.0f;
  for (int i = 0; i < frames; ++i) {
    l = std::fmax(l, std::fabs(block[2 * i]));
    r = std::fmax(r, std::fabs(block[2 * i + 1]));
  }
  *leftPeak = static_cast<int>(std::fmin(l, 65535.0f) * 32768.0f);
  *rightPeak = static_cast<int>(std::fmin(r, 65535.0f) * 32768.0f);
}

void MasterMonoSumFloat(const MasterMixState* master, float* block, int frames) {
  if (master == nullptr || block == nullptr || (master->flags & kMasterMono) == 0) return;
  for (int i = 0; i < frames; ++i) {
    const float m = (block[2 * i] + block[2 * i + 1]) * 0.5f;
    block[2 * i] = block[2 * i + 1] = m;
  }
}

void ProcessTrackFxFloat(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, float* block,
                         int32_t frames, TrackFxBlock* context, int cleaned) {
  const MasterMixState* master = GetPlayingMasterSection();
  if (project == nullptr || track == nullptr || master == nullptr || frames <= 0 || block == nullptr) return;
  TrackMixSettings& tms = track->si_MixSettings;
  const bool trackFxOff = (master->flags & kMasterTrackFxBypassed) != 0;
  const bool bypass = trackFxOff || (context != nullptr && context->bypass != 0);
  const int samples = frames * channels;
  if (!cleaned) CleanBlock(block, samples);
  // The order holds at most 20 ids; one without its ending 0 stops there.
  for (int k = 0; k < kSlotOrderSize && tms.slotOrder[k] != 0; ++k) {
    switch (tms.slotOrder[k]) {
      case kFxSlotVolume:
        TrackLevelSlot(block, samples, tms.volume);
        if (!cleaned) CleanBlock(block, samples);
        break;
      case kFxSlotGain:
        TrackLevelSlot(block, samples, tms.gain);
        if (!cleaned) CleanBlock(block, samples);
        break;
      case kFxSlotPan:
        if (channels == 2) TrackBalanceSlot(block, frames, tms.pan);
        break;
      case kFxSlotAuxPre:
      case kFxSlotAuxPost:
        if (!trackFxOff && context != nullptr) {
          SendToAuxBuses(project, track, index, context, tms.slotOrder[k] == kFxSlotAuxPost ? 1 : 0);
        }
        break;
      default:
        (void)bypass;
        break;
    }
  }
  if (!cleaned) CleanBlock(block, samples);
}

}  // namespace rx
