#pragma once
// An arrangement's first track rendered as its objects sound, before the
// track's own processing, into a WAVE file: what replaces those objects
// by one object of the file. Played again through the track, the file
// then sounds as the objects did, with the track's volume, effects and
// master stage applied once, not twice.
//
// The render runs beside a play of the same arrangement: it takes no
// output unit and no device, mixes into work buffers of its own and reads
// the objects' sources past the play's disk cache. Each block is mixed
// under PlayBufferLock, so the objects' state it shares with the play's
// mix never changes under a buffer the play is mixing. Where an object of
// the range runs state of its own through the play (effect chains,
// plug-ins, a surround panner, a source decoded as it plays, or the track
// replaced by its bus input), rendering it would disturb what plays: the
// play of that arrangement is stopped first, as a bounce stops it.
#include <cstdint>
#include <string>

#include "engine/services/periph_mixdown.h"

namespace rx {

struct ProjektInfo;

// User-interface thread. Renders [start, end) of the objects of the
// arrangement's first track into `path` (written whole or not at all) in
// `format`'s channels (one: the mean of both sides), rate and sample type.
// False when the render or the file fails; nothing is asked.
[[nodiscard]] bool RenderFirstTrackObjectsToWaveFile(ProjektInfo* arrangement, int64_t start, int64_t end,
                                                     const std::string& path, const MixdownFormat& format);

}  // namespace rx
