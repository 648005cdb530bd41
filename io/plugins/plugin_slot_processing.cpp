#include "io/plugins/plugin_slot_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/mixing/float_loops.h"
#include "engine/mixing/output_conversion.h"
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
  // A plug-in without outputs gives the next nothing to take; one wider
  // than the host feeds would read past the channels it is handed.
  auto runs = [pre](const VSTPlugin* p) {
    return p && p->IsLoaded() && !(p->Flags() & kVstPluginBypassed) &&
           ((p->Flags() & kVstPluginPreFader) != 0) == pre && p->GetNumOutputs() >= 1 &&
           p->GetNumOutputs() <= kMaxChannels && p->GetNumInputs() <= kMaxChannels;
  };
  // Every plug-in's output is cleaned of NaN, infinities and denormals
  // before the next one hears it. The last one's is cleaned by the write
  // back, which passes over it anyway: a pass of its own would cost as
  // much as a light plug-in. Not under Force Mono, whose fold reads the
  // output first.
  const size_t count = table->slots.size();
  size_t last = count;
  if (!fold) {
    for (size_t i = 0; i < count; ++i) {
      if (runs(table->slots[i])) last = i;
    }
  }
  int loaded = 0;
  bool ran = false;
  try {
    for (size_t slot = 0; slot < count; ++slot) {
      VSTPlugin* p = table->slots[slot];
      if (!p || !p->IsLoaded()) continue;
      if (p->Flags() & kVstPluginBypassed) {
        p->Suspend(true, false);
        continue;
      }
      if (!runs(p)) continue;
      p->SetBlockSize(block, 1);
      if (!ran) {
        if (sixteen && mono) {
          Int16ToFloat(a[0], static_cast<const int16_t*>(buffer), frames);
          loaded = 1;
        } else if (sixteen) {
          floatloops::Split16(a[0], a[1], static_cast<const int16_t*>(buffer), frames);
          loaded = 2;
        } else if (mono) {
          std::memcpy(a[0], buffer, sizeof(float) * static_cast<size_t>(frames));
          loaded = 1;
        } else {
          floatloops::Split(a[0], a[1], static_cast<const float*>(buffer), frames);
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
        if (!p->Process(in, out, n, replacing, slot != last)) {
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
  // The 16-bit conversion gives NaN and infinities 0 and rounds what lies
  // below 2^-47 to 0, as the cleaner would; the float writes clean.
  if (loaded == 1 && !mono) std::memcpy(a[1], a[0], sizeof(float) * static_cast<size_t>(frames));
  if (sixteen && mono) {
    floatloops::Narrow16(static_cast<int16_t*>(buffer), a[0], frames);
  } else if (sixteen) {
    floatloops::Join16(static_cast<int16_t*>(buffer), a[0], a[1], frames);
  } else if (mono) {
    floatloops::CopyCleaned(static_cast<float*>(buffer), a[0], frames);
  } else {
    floatloops::JoinCleaned(static_cast<float*>(buffer), a[0], a[1], frames);
  }
  return true;
}

}  // namespace rx
