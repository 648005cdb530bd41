#include "engine/services/master_section.h"

#include <cmath>
#include <cstring>

#include "engine/core/records.h"
#include "engine/playback/sample_kernels.h"
#include "engine/services/mix_state.h"

namespace rx {

std::atomic<uint32_t> MixClipCount{0};

namespace {

std::atomic<MasterMixState*> g_playing{nullptr};
std::atomic<bool> g_suspended{false};
std::atomic<MasterSectionEditorOpener> g_opener{nullptr};

void ApplyVolumeFloat(MasterMixState* ms, float* v, int32_t frames) {
  for (int c = 0; c < 2; ++c) {
    const float f = ms->volumeFactor[c];
    if (std::fabs(f - 1.0f) <= 0.00001f) continue;
    for (int32_t i = 0; i < frames; ++i) v[2 * i + c] *= f;
  }
}

void ApplyVolume16(MasterMixState* ms, int16_t* v, int32_t frames) {
  for (int c = 0; c < 2; ++c) {
    if (ms->volumeFactor[c] == 1.0f) continue;
    // 16 fractional bits, as the mix's fixed-point kernels use.
    const int64_t m = static_cast<int64_t>(ms->volumeFactor[c] * 65536.0f);
    uint32_t clipped = 0;
    for (int32_t i = 0; i < frames; ++i) {
      int64_t y = (static_cast<int64_t>(v[2 * i + c]) * m) >> 16;
      if (y > 32767) {
        y = 32767;
        ++clipped;
      } else if (y < -32768) {
        y = -32768;
        ++clipped;
      }
      v[2 * i + c] = static_cast<int16_t>(y);
    }
    ms->overloads[c] += clipped;
    MixClipCount += clipped;
    // The master meters show a clip of the channel.
    AddClipCounts(c == 0 ? clipped : 0, c == 1 ? clipped : 0);
  }
}

}  // namespace

void SetPlayingMasterSection(MasterMixState* state) { g_playing = state; }
MasterMixState* GetPlayingMasterSection() { return g_playing.load(); }
void SetMasterSectionSuspended(bool suspended) { g_suspended = suspended; }

int ProcessMasterFxSlot(int slotId, uint8_t* block, int32_t bytes, int sampleKind) {
  MasterMixState* ms = g_playing.load();
  if (!ms || !block || bytes <= 0 || g_suspended.load()) return 0;
  const bool isFloat = sampleKind == 2;
  const int32_t frames = bytes / (isFloat ? 8 : 4);
  switch (slotId) {
    case kSlotVolume:
      if (isFloat)
        ApplyVolumeFloat(ms, reinterpret_cast<float*>(block), frames);
      else
        ApplyVolume16(ms, reinterpret_cast<int16_t*>(block), frames);
      break;
    // The master state keeps its equaliser and distortion only as stored
    // records (no designed sections or curve to run), and this program has
    // no plug-in host: those wrappers leave the block as it is. The
    // remaining slots have no master-section effect (the master dynamics is
    // an effect of the master chain).
    default: break;
  }
  return 0;
}

int OpenMasterSectionEditor(int slot, ProjektInfo* arrangement) {
  if (!arrangement || arrangement->pi_Kind != kProjektVirtual) return -2;
  MasterSectionEditorOpener open = g_opener.load();
  if (!open) return -2;
  open(slot, arrangement);
  return 2;
}

void SetMasterSectionEditorOpener(MasterSectionEditorOpener opener) { g_opener = opener; }

}  // namespace rx
