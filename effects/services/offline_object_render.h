#pragma once
// Offline rendering through the effect chains of an object: the stream
// description of an offline run, one block pulled through an object's
// chains, and the rendered result written into the samples of a
// destination wave project with progress and cancellation. The destructive
// effects render a range through a rack chain this way. User-interface
// thread (under the progress display).
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "engine/core/records.h"

namespace rx::effects {

inline constexpr int kEffectProgressTextId = 234;  // "Calculating Audio Effect....."

void StartEffectProgress(int64_t first, int64_t count, int32_t a, int32_t b);
// Fills the holder's description (made when the holder is empty): stream
// kind 16 with 0x400, context kind 4, the engine format and its block
// length, the rate (or the object's source rate when 0).
void PrepareOfflineStreamInfo(TAFXStreamInfo** holder, int rate, PlayListEntry* object);
// The bytes produced, or -1.
int RenderObjectChainBlock(PlayListEntry* object, int64_t sourcePosition, int inFormat, int outFormat,
                           uint8_t* buffer, int32_t bytes);

struct ObjectRenderRequest {
  SampleInfo* destination = nullptr;
  int64_t start = 0;        // in values of the destination
  int rate = 44100;
  PlayListEntry* object = nullptr;
  int64_t sourceStart = 0;  // frames of the object's source
  int64_t values = 0;       // stereo values to produce (mono: twice the frames)
};
// True when every value was written, or the user stopped the run; false
// when the destination could not be written or a chain failed half way.
bool RenderObjectEffectsToSample(const ObjectRenderRequest& request);
// whole: from 0 over the destination's length. Otherwise from `start` (a
// negative start: the object's source offset) over the object's source
// length (x ratio when it is not 1), cut at the destination's end. False
// when one of the destination's samples was not rendered whole.
bool RenderObjectEffectsToProject(ProjektInfo* destination, PlayListEntry* object, int whole, int64_t start,
                                  double ratio);

// Frames [start, end) of `source` through `chain` as the only chain of a
// temporary object (stretch 1.0), written into `destination` at `write`;
// ratio scales the length for a resampling chain. 1 done (ProcessRunFlag
// 0 when stopped), 0 when the object could not be made or the chain failed
// before the result was whole.
[[nodiscard]] int RenderRangeThroughChain(ProjektInfo* destination, ProjektInfo* source, CAudioEffect* chain,
                                          int64_t start, int64_t end, int64_t write, double ratio);

}  // namespace rx::effects
