/*
 * Frees the records that the mix hangs on an object and numbers the bus and aux tracks of a
 * project. The free functions accept a null object or an empty pointer and clear the pointer after
 * freeing, so a repeated call does nothing.
 */
#include "engine/services/object_mix.h"

#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace rx {

void FreeObjectFade(PlayListEntry* object) {
  if (object == nullptr || object->ple_Fade == nullptr) return;
  FreeRecord(static_cast<ObjectFadeRecord*>(object->ple_Fade), mem::kPoolMemory);
  object->ple_Fade = nullptr;
}

int ReleaseObjectAux(ObjectAuxRecord* record) {
  if (record == nullptr || record->engineObject == nullptr) return 0;
  // Without a release function the engine object is only forgotten, and the answer is still 1.
  if (record->releaseEngine != nullptr) record->releaseEngine(record->engineObject);
  record->engineObject = nullptr;
  return 1;
}

void FreeObjectAux(PlayListEntry* object) {
  if (object == nullptr || object->ple_Aux == nullptr) return;
  auto* aux = static_cast<ObjectAuxRecord*>(object->ple_Aux);
  // This must come before the record is freed, because the record holds both the engine object and
  // its release function.
  ReleaseObjectAux(aux);
  FreeRecord(aux, mem::kPoolMemory);
  object->ple_Aux = nullptr;
}

void ReleaseObjectExtensionEnvelopes(PlayListEntry* object) {
  if (object == nullptr || object->ple_Ext == nullptr) return;
  RubberBand* envelopes = object->ple_Ext->oe_Envelopes;
  if (envelopes == nullptr) return;
  // The points hang on the envelopes, so they go before the array that holds them.
  for (int i = 0; i < 4; ++i) FreeEnvelopePoints(&envelopes[i]);
  MyGlobalFreeMemPtr(envelopes, static_cast<int64_t>(sizeof(RubberBand)) * 4, mem::kWorkBuffer);
  object->ple_Ext->oe_Envelopes = nullptr;
}

namespace {
int32_t TrackNumberOfKind(const ProjektInfo* project, const SampleInfo* track, uint32_t kind) {
  if (project == nullptr || track == nullptr || (track->si_TrackFlags & kind) == 0) return 0;
  int32_t n = 0;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr;
       s = ListNextAs(s)) {
    if (s->si_TrackFlags & kind) ++n;
    // The track itself is already counted here: with bus, plain, bus in the list, the third track
    // gets 2.
    if (s == track) return n;
  }
  return 0;
}
}  // namespace

int32_t GetBusNumber(const ProjektInfo* project, const SampleInfo* track) {
  return TrackNumberOfKind(project, track, 2);
}

int32_t GetAuxNumber(const ProjektInfo* project, const SampleInfo* track) {
  return TrackNumberOfKind(project, track, 4);
}

}  // namespace rx
