#include "engine/playback/playback_setup.h"

#include <algorithm>

#include "engine/diskcache/read_ahead_cache.h"
#include "engine/diskcache/write_behind.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_units.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"

namespace rx {

int InitPlayback() {
  if (SysBase == nullptr) return 0;
  SysBase->sb_WaveOutDevices = std::min(audio::WaveOutDeviceCount(), kOutputUnitCount);
  SysBase->sb_WaveInDevices = std::min(audio::WaveInDeviceCount(), kRecordUnitCount);
  for (int i = 0; i < kOutputUnitCount; ++i) OutputUnits()[i].unitIndex = i;
  // Dialogs set up dynamics before any play: they get the mix's answers.
  InstallMixDynamicsEnvironment();
  InitRecordFillState();
  if (!StartPlaybackThread()) return 0;
  // The disk-cache thread runs from the start, not only once an arrangement
  // plays: it writes every recording behind as it goes, with or without
  // playback and with the cache switched off. Should it fail here, the
  // record path tries again when a recording starts.
  (void)StartDiskCacheThread(nullptr);
  return 1;
}

void ExitPlayback() {
  StopPlayback(0x3);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
  StopPlaybackThread();
  StopRecordWorkerThread();
  FlushRecordWriteBehind();
  StopDiskCacheThread();
}

}  // namespace rx
