/*
 * Holds one process-wide set of callbacks and turns their answers into values a plug-in can be
 * given. A missing callback, or an answer of zero or less, yields the default, so callers need no
 * check of their own. The block size uses no callback: it comes from the play buffer and the
 * plug-in buffer settings.
 */
#include "io/vst/vst_host_environment.h"

#include <algorithm>

#include "effects/framework/fill_context.h"
#include "engine/diskcache/cache_settings.h"
#include "engine/playback/effects_playback_thread.h"

namespace rx {

namespace {
VstHostEnvironment g_environment;
}  // namespace

void SetVstHostEnvironment(const VstHostEnvironment& environment) { g_environment = environment; }

const VstHostEnvironment& GetVstHostEnvironment() { return g_environment; }

int32_t VstHostSampleRate() {
  const int32_t rate = g_environment.sampleRate ? g_environment.sampleRate() : 0;
  return rate > 0 ? rate : 44100;
}

double VstHostTempo() {
  const double tempo = g_environment.tempo ? g_environment.tempo() : 0.0;
  return tempo > 0.0 ? tempo : 120.0;
}

void VstHostTimeSignature(int32_t* numerator, int32_t* denominator) {
  int32_t n = 0, d = 0;
  if (g_environment.timeSignature) g_environment.timeSignature(&n, &d);
  *numerator = n > 0 ? n : 4;
  *denominator = d > 0 ? d : 4;
}

// Mixing down is tested first, so a plug-in asking on the playback thread during a mixdown still
// gets kOffline.
VstProcessLevel VstHostProcessLevel() {
  if (g_environment.mixingDown && g_environment.mixingDown()) return VstProcessLevel::kOffline;
  if ((g_environment.playStarting && g_environment.playStarting()) || IsPlaybackThread()) {
    return VstProcessLevel::kRealtime;
  }
  return VstProcessLevel::kUser;
}

// With a play buffer of 4096, an option of 512 gives 512, -1 gives 1024 and 0 gives 4096.
int32_t VstBlockSizeFor(int32_t playBufferSize, int32_t maxBufferSize) {
  if (maxBufferSize > 0) return std::min(playBufferSize, maxBufferSize);
  if (maxBufferSize < 0) return std::min(playBufferSize, 1024);
  return playBufferSize;
}

int32_t GetVstBlockSize() {
  return VstBlockSizeFor(GetPlayBufferSize(), GetPluginBufferSettings().vstMaxBufferSize);
}

}  // namespace rx
