/*
 * Binds effect ids 302 to 312 to wrappers that pass their work to the master section. The table of
 * kinds is the common source: registration walks it to give the factory each id, and a wrapper
 * copies its row when built, then uses the row's slot for processing and for its editor.
 */
#include "effects/mixer/mixer_wrappers.h"

#include <new>

#include "effects/framework/effect_factory.h"
#include "engine/services/master_bus.h"

namespace {

using rx::TrackFxSlotId;

// Bypass (0x100) and switching off (0x200) are not allowed for the volume:
// the master's level must always apply.
constexpr CVelFXWrapper::Kind kKinds[] = {
    {302, "Equalizer", rx::kSlotEqualizer, 0x7},
    {303, "Distortion", rx::kSlotDistortion, 0x7},
    {304, "Volume", rx::kSlotVolume, 0x303},
    {305, "DirectX / VST Plugin (Pre)", rx::kSlotPluginPre, 0x7},
    {306, "DirectX / VST Plugin (Post)", rx::kSlotPluginPost, 0x7},
    {307, "Dynamics*", rx::kSlotDynamics, 0x7},
    {308, "Pan*", rx::kSlotPan, 0x7},
    {309, "Delay/Reverb*", rx::kSlotDelayReverb, 0x7},
    {310, "Gain*", rx::kSlotGain, 0x7},
    {311, "AUX Send (Pre)*", rx::kSlotAuxSendPre, 0x7},
    {312, "AUX Send (Post)*", rx::kSlotAuxSendPost, 0x7},
};

// Null means an unknown id or no memory. The cases must match the table: a row added there without
// a case here would register an id that can never be built.
CAudioEffect* MakeWrapper(AudioEffectId id, const TAFXStreamInfo* stream) {
  switch (id) {
    case 302: return new (std::nothrow) CVelFXWrapperEQ(stream);
    case 303: return new (std::nothrow) CVelFXWrapperDistortion(stream);
    case 304: return new (std::nothrow) CVelFXWrapperVolume(stream);
    case 305: return new (std::nothrow) CVelFXWrapperDirectXPre(stream);
    case 306: return new (std::nothrow) CVelFXWrapperDirectXPost(stream);
    case 307: return new (std::nothrow) CVelFXWrapperOldDynamics(stream);
    case 308: return new (std::nothrow) CVelFXWrapperPan(stream);
    case 309: return new (std::nothrow) CVelFXWrapperDelay(stream);
    case 310: return new (std::nothrow) CVelFXWrapperGain(stream);
    case 311: return new (std::nothrow) CVelFXWrapperAuxSendPre(stream);
    case 312: return new (std::nothrow) CVelFXWrapperAuxSendPost(stream);
    default: return nullptr;
  }
}

}  // namespace

const CVelFXWrapper::Kind* FindMixerWrapperKind(AudioEffectId id) {
  for (const auto& k : kKinds)
    if (k.id == id) return &k;
  return nullptr;
}

// An id outside the table gets the equalizer's row, so such a wrapper would report id 302 and work
// on that slot.
const CVelFXWrapper::Kind& CVelFXWrapper::KindOf(AudioEffectId id) {
  const Kind* kind = FindMixerWrapperKind(id);
  return kind != nullptr ? *kind : kKinds[0];
}

int CVelFXWrapper::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet*) {
  // Not the member kind_: this value is property 3, and 1 stands where GetProperty writes nothing.
  int32_t kind = 1;
  GetProperty(3, &kind);
  rx::ProcessMasterFxSlot(kind_.slot, block, bytes, kind);
  return 0;
}

int CVelFXWrapper::OpenDialog(EffectDialogContext* context) {
  // Without a context the editor call still runs, with a null project.
  return rx::OpenMasterSectionEditor(kind_.slot, context ? context->project : nullptr);
}

void RegisterMixerWrappers() {
  for (const auto& k : kKinds) RegisterAudioEffectConstructor(k.id, MakeWrapper);
}
