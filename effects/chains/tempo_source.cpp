// How the tempo engine reads the input of a tempo/pitch effect in a chain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/beats/fill_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace {

CTempoPitchEff* TempoEffectOfSource(const TAFXSourceDesc* source) {
  if (!source || source->kind != 5 || !source->data) return nullptr;
  // The length is checked before the cast, since data too short for a ChainMemberSource must not
  // be read as one.
  if (source->dataLength < static_cast<int32_t>(sizeof(ChainMemberSource))) return nullptr;
  const auto* named = static_cast<const ChainMemberSource*>(source->data);
  if (auto* e = dynamic_cast<CTempoPitchEff*>(named->member)) return e;
  // The named member may be some other effect; then the chain itself is tried.
  return dynamic_cast<CTempoPitchEff*>(static_cast<CAudioEffect*>(named->chain));
}

}  // namespace

int ReadTempoPitchSource(TAFXFillContext* context, int64_t markerOffset, float factor) {
  if (!context) return 0;
  CTempoPitchEff* effect = TempoEffectOfSource(context->source);
  if (!effect) {
    // The owner's source counts only if this is the owner's own fill context.
    auto* owner = static_cast<CAudioEffect*>(context->owner);
    if (owner && owner->GetFillContext() == context) effect = TempoEffectOfSource(owner->GetFillSourceDesc());
  }
  if (effect) {
    FreeFillMarkers(context);
    const int frame = std::max(1, AfxFrameBytes(context->inputFormat ? context->inputFormat : 6));
    // Lengths are in bytes: a destination length is taken as given, while the play buffer size is
    // multiplied by the frame size.
    const int32_t wanted = (context->destination || (context->flags & 0x1)) && context->destinationLength > 0
                               ? context->destinationLength
                               : GetPlayBufferSize() * frame;
    if (const uint8_t* block = effect->GetInputBlock(wanted, false, nullptr)) {
      // A destination of positive length takes the whole block; without a destination fits is 0
      // and the block goes into the effect's FIFO.
      const int32_t fits = context->destination ? std::min(wanted, context->destinationLength) : 0;
      if (fits > 0) std::memcpy(context->destination, block, static_cast<size_t>(fits));
      if (wanted > fits) effect->WriteFifo(block + fits, wanted - fits);
    }
  }
  if (markerOffset >= 0) {
    int64_t dataEnd = -1, target = -1;
    FindDataAndLoopEnd(context, &dataEnd, nullptr, &target);
    // A found target replaces the computed end: with dataEnd 48000, markerOffset 480 and no target
    // the engine gets 48480.
    if (dataEnd > 0 && std::fabs(factor) >= 1e-6f) SetTempoEngineDataEnd(context, target > 0 ? target : dataEnd + markerOffset, factor);
  }
  return 0;
}
