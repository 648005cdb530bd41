#include "io/plugins/plugin_slot_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/scratch_channel_buffers.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_time_info.h"

namespace rx {

namespace {

// The most channels a plug-in is fed or read from (the scratch pools hold
// 255 more than none); a plug-in declaring more is not run.
constexpr int kMaxChannels = 255;

void Zero(float* p, int32_t n) { std::memset(p, 0, sizeof(float) * static_cast<size_t>(n)); }

int16_t ToSample16(float v) {
  const float scaled = std::nearbyint(v * 32768.0f);
  return static_cast<int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
}

}  // namespace

bool ProcessPluginSlotTable(PluginSlotTable* const* ref, void* buffer, int32_t frames, uint32_t mode) {
  if (!ref || !*ref || !buffer || frames <= 0) return false;
  const PluginSlotTable* table = *ref;
  const int32_t block = std::max<int32_t>(GetVstBlockSize(), 1);
  float* a[kMaxChannels + 1];
  float* b[kMaxChannels + 1];
  if (!GetScratchChannelBuffers(a, frames, false, kScratchInputs, 2, -1) ||
      !GetScratchChannelBuffers(b, frames, false, kScratchOutputs, 2, -1)) {
    return false;
  }
  const bool pre = mode & kSlotProcessPreFader;
  const bool sixteen = mode & kSlotProcess16BitStereo;
  // A one-channel block: float, or 16-bit when both bits are given (a
  // one-channel track's 16-bit mix).
  const bool mono = mode & kSlotProcessMonoFloat;
  // Force Mono on a stereo block: every plug-in hears one channel, as a
  // one-channel chain would, and both channels get the result.
  const bool fold = !mono && (table->options & kSlotTableMono);
  auto foldInto0 = [frames](float* l, const float* r) {
    for (int32_t i = 0; i < frames; ++i) l[i] = (l[i] + r[i]) * 0.5f;
  };
  int loaded = 0;
  bool ran = false;
  try {
    for (VSTPlugin* p : table->slots) {
      if (!p || !p->IsLoaded()) continue;
      if (p->Flags() & kVstPluginBypassed) {
        p->Suspend(true, false);
        continue;
      }
      if (((p->Flags() & kVstPluginPreFader) != 0) != pre) continue;
      // A plug-in without outputs gives the next nothing to take; one wider
      // than the host feeds would read past the channels it is handed.
      if (p->GetNumOutputs() < 1 || p->GetNumOutputs() > kMaxChannels || p->GetNumInputs() > kMaxChannels) continue;
      p->SetBlockSize(block, 1);
      if (!ran) {
        if (sixteen && mono) {
          const auto* s = static_cast<const int16_t*>(buffer);
          for (int32_t i = 0; i < frames; ++i) a[0][i] = static_cast<float>(s[i]) / 32768.0f;
          loaded = 1;
        } else if (sixteen) {
          const auto* s = static_cast<const int16_t*>(buffer);
          for (int32_t i = 0; i < frames; ++i) {
            a[0][i] = static_cast<float>(s[2 * i]) / 32768.0f;
            a[1][i] = static_cast<float>(s[2 * i + 1]) / 32768.0f;
          }
          loaded = 2;
        } else if (mono) {
          std::memcpy(a[0], buffer, sizeof(float) * static_cast<size_t>(frames));
          loaded = 1;
        } else {
          const auto* s = static_cast<const float*>(buffer);
          for (int32_t i = 0; i < frames; ++i) {
            a[0][i] = s[2 * i];
            a[1][i] = s[2 * i + 1];
          }
          loaded = 2;
        }
        if (fold) {
          foldInto0(a[0], a[1]);
          loaded = 1;
        }
        ran = true;
      }
      const int32_t inputs = std::max(p->GetNumInputs(), 0);
      const int32_t outputs = p->GetNumOutputs();
      if (inputs == 1 && loaded == 2) {
        for (int32_t i = 0; i < frames; ++i) a[0][i] = (a[0][i] + a[1][i]) * 0.5f;
      } else if (loaded == 1) {
        std::memcpy(a[1], a[0], sizeof(float) * static_cast<size_t>(frames));
      }
      // Channels beyond the second are fed silence; their output is dropped.
      // Entries 0 and 1 of both pools are the two pairs above; the further
      // channels take the entries after them.
      float* extra[kMaxChannels + 1];
      if (inputs > 2) {
        if (!GetScratchChannelBuffers(extra, frames, false, kScratchInputs, inputs, -1)) return ran;
        for (int32_t c = 2; c < inputs; ++c) {
          a[c] = extra[c];
          Zero(a[c], frames);
        }
      }
      if (outputs > 2) {
        if (!GetScratchChannelBuffers(extra, frames, false, kScratchOutputs, outputs, -1)) return ran;
        for (int32_t c = 2; c < outputs; ++c) b[c] = extra[c];
      }
      const int replacing = (p->Effect()->flags & vst2::kEffFlagsCanReplacing) ? 1 : 0;
      // An accumulating plug-in adds to its outputs, which start silent; a
      // replacing one writes them whole.
      if (!replacing || p->Effect()->processReplacing == nullptr) {
        const int32_t written = outputs > 2 ? outputs : std::min(2, outputs);
        for (int32_t c = 0; c < written; ++c) Zero(b[c], frames);
      }
      float* in[kMaxChannels + 1];
      float* out[kMaxChannels + 1];
      for (int32_t offset = 0; offset < frames; offset += block) {
        const int32_t n = std::min(block, frames - offset);
        for (int32_t c = 0; c < std::max(inputs, 2); ++c) in[c] = a[c] + offset;
        for (int32_t c = 0; c < std::max(outputs, 2); ++c) out[c] = b[c] + offset;
        SetVstTimeInfoPosition(0, 0, offset);
        if (!p->Process(in, out, n, replacing)) {
          // A plug-in that failed in its processing does nothing to the
          // block: its half-written outputs would sound as clicks.
          for (int32_t c = 0; c < std::min(outputs, 2); ++c) {
            std::memcpy(out[c], in[c < inputs ? c : 0], sizeof(float) * static_cast<size_t>(n));
          }
        }
      }
      if (p->LatencySilence() > 0) {
        const int32_t k = std::min(p->LatencySilence(), frames);
        Zero(b[0], k);
        if (outputs > 1) Zero(b[1], k);
        p->LatencySilence() -= k;
      }
      loaded = std::min(outputs, 2);
      if (fold && loaded == 2) {
        foldInto0(b[0], b[1]);
        loaded = 1;
      }
      std::swap(a[0], b[0]);
      std::swap(a[1], b[1]);
    }
  } catch (...) {
    // The buffer keeps what was written so far.
    return ran;
  }
  if (!ran) return false;
  if (loaded == 1 && !mono) std::memcpy(a[1], a[0], sizeof(float) * static_cast<size_t>(frames));
  if (sixteen && mono) {
    auto* s = static_cast<int16_t*>(buffer);
    for (int32_t i = 0; i < frames; ++i) s[i] = ToSample16(a[0][i]);
  } else if (sixteen) {
    auto* s = static_cast<int16_t*>(buffer);
    for (int32_t i = 0; i < frames; ++i) {
      s[2 * i] = ToSample16(a[0][i]);
      s[2 * i + 1] = ToSample16(a[1][i]);
    }
  } else if (mono) {
    std::memcpy(buffer, a[0], sizeof(float) * static_cast<size_t>(frames));
  } else {
    auto* s = static_cast<float*>(buffer);
    for (int32_t i = 0; i < frames; ++i) {
      s[2 * i] = a[0][i];
      s[2 * i + 1] = a[1][i];
    }
  }
  return true;
}

}  // namespace rx
