#pragma once
// What the playback and mix side keeps in objects and tracks, as far as the
// project model creates and frees it.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// The fade record of an object (memory type 1), created on demand by the mix.
struct ObjectFadeRecord {
  int32_t words[32];
};
// The auxiliary record of an object (memory type 1): an engine object of the
// mix and its words.
struct ObjectAuxRecord {
  void* engineObject;
  void (*releaseEngine)(void* engineObject);
  int32_t words[8];
};

// Frees the object's fade record and clears its pointer.
void FreeObjectFade(PlayListEntry* object);
// Releases the engine object that an auxiliary record holds and clears it;
// 0 when there is none.
int ReleaseObjectAux(ObjectAuxRecord* record);
// Releases what the auxiliary record holds, frees it and clears the pointer.
void FreeObjectAux(PlayListEntry* object);
// Frees the four envelopes (with their points) that the object extension may
// hold and clears its pointer.
void ReleaseObjectExtensionEnvelopes(PlayListEntry* object);
// The number, from 1, of a bus or aux track among the project's tracks of
// that kind; 0 when the track is none of them or not in the project.
int32_t GetBusNumber(const ProjektInfo* project, const SampleInfo* track);
int32_t GetAuxNumber(const ProjektInfo* project, const SampleInfo* track);

}  // namespace rx
