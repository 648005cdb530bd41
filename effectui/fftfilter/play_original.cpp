/*
 * Turns one button press into a stop or a start, and reports success from the playing flag read
 * after the start.
 */
#include "effectui/fftfilter/play_original.h"

#include "engine/edit/fx_preview.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"

bool PlayOriginalRange(rx::ProjektInfo* project, uintptr_t owner) {
  if (project == nullptr) return false;
  if (rx::Playback().playing.load() != 0) {
    (void)rx::StopPlayback(0x1);
    return false;
  }
  if (rx::StopForEffectPreview()) return false;
  // A pi_Mode other than 2 plays as one channel.
  const int channels = project->pi_Mode == 2 ? 2 : 1;
  rx::PlayProjectDirect(project, owner, 1, channels, 0);
  return rx::Playback().playing.load() != 0;
}
