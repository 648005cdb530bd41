/*
 * Hooks the offline processors and preview fills into the program in one call: each effect's own
 * installer does the work, while the filter bank's fill is registered directly.
 */
#include "effects/eq/sound_range_runs.h"

#include "effects/convolution/convolution_range.h"
#include "effects/convolution/room_sim_engine.h"
#include "effects/echo/echo_offline.h"
#include "effects/eq/shared_eq.h"
#include "effects/reverb/comb_filter_bank.h"
#include "engine/playback/playback_queue.h"

void InstallSoundRangeRuns() {
  rx::eq::InstallSharedEqRuns();
  rx::echo::InstallEchoOfflineProcessor();
  rx::conv::InstallConvolutionProcessor();
  rx::conv::InstallRoomSimProcessor();
  rx::SetUnitFillRoutine(rx::comb::kCombPreviewKind, rx::comb::CombFilterBankPreviewFill);
}
