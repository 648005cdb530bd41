/*
 * Handles the upkeep of the model's plain records: user counts on samples, entry names, side
 * records made on demand, project texts, object ids, and the small rules for bit widths and track
 * names. The records have no destructors doing this work, so ownership rests on pairs of calls: a
 * Get or Set function allocates and stores the pointer in the record, and its Free or Reset
 * partner releases the block and clears that pointer. A block must go back with the memory type,
 * and for raw blocks the size, it was allocated with. User counts and list walks run under the
 * list lock, while the id counter and the registered project list are atomics shared by the whole
 * program.
 */
#include "engine/core/records.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/services/object_mix.h"
#include "engine/storage/samplefile.h"
#include "engine/mixing/mixer_services.h"

namespace rx {

namespace {

// Holds the last id handed out, so the first object gets 1.
std::atomic<uint32_t> objectIdCounter{0};
// Borrowed pointer: nothing here frees the list, and null means no list is registered.
std::atomic<ListHeader*> openWaveProjekts{nullptr};

// Copies at most size-1 bytes and terminates.
void CopyText(char* to, size_t size, const char* from) {
  // A zero size leaves no room even for the terminator. A null source is treated as empty text.
  if (size == 0) return;
  size_t n = from ? std::strlen(from) : 0;
  if (n >= size) n = size - 1;
  if (n > 0) std::memcpy(to, from, n);
  to[n] = '\0';
}

// The shared naming rule of objects and markers: names of up to 29
// characters live inline; longer ones need the 128-byte block, with the
// first 29 characters also inline.
void SetEntryName(char** name, char* inlineBuffer, const char* text) {
  // The length decides the storage: 29 characters still fit inline, while 30 need the block and
  // leave their first 29 in the inline buffer. The text must not point into the entry's own name
  // storage, because a short name frees the old block before copying.
  const size_t length = std::strlen(text);
  if (length < static_cast<size_t>(kInlineNameSize)) {
    // Comparing the pointer with the inline buffer is the ownership test: any other non-null value
    // is a heap block of kLongNameSize bytes.
    if (*name != nullptr && *name != inlineBuffer) {
      MyGlobalFreeMemPtr(*name, kLongNameSize, mem::kPoolMemory);
    }
    *name = inlineBuffer;
    CopyText(inlineBuffer, kInlineNameSize, text);
    return;
  }
  CopyText(inlineBuffer, kInlineNameSize, text);
  // A block from an earlier long name is reused, which works because these blocks all have the
  // same size.
  if (*name == nullptr || *name == inlineBuffer) {
    char* block = static_cast<char*>(MyGlobalAllocMemPtr(kLongNameSize, mem::kPoolMemory));
    if (block == nullptr) {
      *name = inlineBuffer;  // keeps the name cut to 29 characters
      return;
    }
    *name = block;
  }
  // Cuts the name to 127 characters.
  CopyText(*name, kLongNameSize, text);
}

void ResetEntryName(char** name, char* inlineBuffer) {
  if (*name != nullptr && *name != inlineBuffer) {
    MyGlobalFreeMemPtr(*name, kLongNameSize, mem::kPoolMemory);
  }
  *name = inlineBuffer;
  inlineBuffer[0] = '\0';
}

}  // namespace

// The answer holds only while the lock is held; a count can change as soon as this returns.
int IsSampleInUse(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  ListLockScope lock(kListIndexLists);
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr;
       s = ListNextAs(s)) {
    if (s->si_Users > 0) return 1;
  }
  return 0;
}

void LockSample(SampleInfo* sample) {
  if (sample == nullptr) return;
  ListLockScope lock(kListIndexLists);
  sample->si_Users += 1;
}

void UnLockSample(SampleInfo* sample) {
  if (sample == nullptr) return;
  // Copied out under the lock so that the failure report below is built and sent after the lock is
  // released.
  int32_t users;
  {
    ListLockScope lock(kListIndexLists);
    users = --sample->si_Users;
  }
  if (users < 0) {
    // A sample without a file part is reported with an empty name.
    const std::string text = std::string("Negative SI->si_Users in UnLockSample - File: ") +
                             (sample->si_Extension ? sample->si_Extension->sfi_Name : "");
    InternalFailure(text.c_str(), nullptr, 0, 0);
  }
}

void SetObjectName(PlayListEntry* object, const char* text) {
  if (object == nullptr || text == nullptr) return;
  SetEntryName(&object->ple_Name, object->ple_NameBuf, text);
}

void SetMarkerName(MarkerListEntry* entry, const char* text) {
  if (entry == nullptr || text == nullptr) return;
  SetEntryName(&entry->ml_Name, entry->ml_NameBuf, text);
}

void ResetObjectName(PlayListEntry* object) {
  if (object != nullptr) ResetEntryName(&object->ple_Name, object->ple_NameBuf);
}

void ResetMarkerName(MarkerListEntry* entry) {
  if (entry != nullptr) ResetEntryName(&entry->ml_Name, entry->ml_NameBuf);
}

void SetProjektInfoText(ProjektInfo* project, int slot, const char* text) {
  if (project == nullptr || slot < 0 || slot >= 9 || text == nullptr) return;
  char*& held = project->pi_InfoTexts[slot];
  if (held != nullptr) {
    // The size is recomputed from the text, so a held text must not be changed in length in place.
    // The new text must not be the slot's own, since that is freed before being read.
    MyGlobalFreeMemPtr(held, static_cast<int64_t>(std::strlen(held) + 1), mem::kPoolMemory);
    held = nullptr;
  }
  const size_t n = std::strlen(text);
  if (n == 0) return;
  held = static_cast<char*>(MyGlobalAllocMemPtr(static_cast<int64_t>(n + 1), mem::kPoolMemory));
  // If the allocation fails the slot stays null; the old text is already gone.
  if (held != nullptr) std::memcpy(held, text, n + 1);
}

void FreeProjektInfoTexts(ProjektInfo* project) {
  if (project == nullptr) return;
  for (int slot = 0; slot < 9; ++slot) SetProjektInfoText(project, slot, "");
}

void FreeProjektSampleLoops(ProjektInfo* project) {
  if (project == nullptr || project->pi_SampleLoops == nullptr) return;
  // The byte count must still be the one the block was allocated with, so pointer and count change
  // together.
  MyGlobalFreeMemPtr(project->pi_SampleLoops, project->pi_SampleLoopBytes, mem::kProjekt);
  project->pi_SampleLoops = nullptr;
  project->pi_SampleLoopBytes = 0;
}

int32_t NewObjectId() {
  uint32_t expected = objectIdCounter.load();
  uint32_t next;
  // A failed exchange reloads expected, so next is worked out afresh and two threads cannot take
  // the same step. After 0xFFFFFFFF the sum wraps to 0 and is replaced by 1. Ids above 0x7FFFFFFF
  // come out negative, so test against 0, not for a positive value.
  do {
    next = expected + 1;
    if (next == 0) next = 1;
  } while (!objectIdCounter.compare_exchange_weak(expected, next));
  return static_cast<int32_t>(next);
}

void SetObjectIdCounter(int32_t value) { objectIdCounter.store(static_cast<uint32_t>(value)); }

ObjectExtension* GetObjectExtension(PlayListEntry* object, int create) {
  if (object == nullptr) return nullptr;
  if (object->ple_Ext == nullptr && create) {
    object->ple_Ext = AllocRecord<ObjectExtension>(mem::kPoolMemory);
    if (object->ple_Ext != nullptr) {
      // Zero would be a real value for these fields, so the unset state is written explicitly.
      object->ple_Ext->oe_Mark = -1;
      for (auto& r : object->ple_Ext->oe_Handles) r[0] = r[1] = r[2] = r[3] = -1;
    }
  }
  return object->ple_Ext;
}

void FreeObjectExtension(PlayListEntry* object) {
  if (object == nullptr || object->ple_Ext == nullptr) return;
  // Takes the object, not the extension, so it has to run while ple_Ext is still attached.
  ReleaseObjectExtensionEnvelopes(object);
  FreeRecord(object->ple_Ext, mem::kPoolMemory);
  object->ple_Ext = nullptr;
}

SampleExtension* GetSampleExtension(SampleInfo* sample, int create) {
  if (sample == nullptr) return nullptr;
  if (sample->si_SampleExt == nullptr && create) {
    sample->si_SampleExt = AllocRecord<SampleExtension>(mem::kSampleInfo);
  }
  return sample->si_SampleExt;
}

void FreeSampleExtension(SampleInfo* sample) {
  if (sample == nullptr || sample->si_SampleExt == nullptr) return;
  SampleExtension* ext = sample->si_SampleExt;
  // What hangs on the extension is released first, as the pointers to it are lost with the record.
  for (RubberBand& e : ext->se_Envelopes) FreeEnvelopePoints(&e);
  FreeSampleExtMixData(ext);
  FreeRecord(ext, mem::kSampleInfo);
  sample->si_SampleExt = nullptr;
}

TrackMixExtension* GetTrackMixExtension(SampleInfo* sample, int create) {
  if (sample == nullptr) return nullptr;
  // A reference to the field itself, so the assignment below stores the new record in the track.
  TrackMixExtension*& ext = sample->si_MixSettings.extension;
  if (ext == nullptr && create) ext = AllocRecord<TrackMixExtension>(mem::kSampleInfo);
  return ext;
}

void FreeTrackMixExtension(SampleInfo* sample) {
  if (sample == nullptr) return;
  FreeRecord(sample->si_MixSettings.extension, mem::kSampleInfo);
  sample->si_MixSettings.extension = nullptr;
}

// There is no three-byte form in memory: 24 bits give 4 here but 3 in GetFileBitWidth.
int32_t GetBitWidth(int32_t bits) {
  if (bits >= 0 && bits <= 8) return 1;
  if (bits >= 9 && bits <= 16) return 2;
  if (bits >= 17 && bits <= 32) return 4;
  InternalFailure("Bad bit resolution", nullptr, 0, 0);
  return 0;
}

int32_t GetFileBitWidth(int32_t bits) {
  if (bits >= 0 && bits <= 8) return 1;
  if (bits >= 9 && bits <= 16) return 2;
  if (bits >= 17 && bits <= 24) return 3;
  if (bits >= 25 && bits <= 32) return 4;
  InternalFailure("Bad bit resolution", nullptr, 0, 0);
  return 0;
}

void GetSampleValueRange(int32_t bits, int32_t* minValue, int32_t* maxValue) {
  // 32-bit data (float) shares the 24-bit range.
  const int32_t b = bits > 24 ? 24 : bits;
  int32_t lo = 0, hi = 0;
  // Below 1 bit the shift count would be negative, so the range stays 0..0. For 16 bits this gives
  // -32768..32767, for 32 bits -8388608..8388607.
  if (b >= 1) {
    lo = -(int32_t{1} << (b - 1));
    hi = (int32_t{1} << (b - 1)) - 1;
  }
  if (minValue) *minValue = lo;
  if (maxValue) *maxValue = hi;
}

void SetTrackName(ProjektInfo* project, SampleInfo* track, int32_t index, int onlyIfDefault,
                  int32_t number) {
  if (track == nullptr) return;
  // A number of -1 means the index is used. Both count from 0: index 0 on a stereo track gives "S:
  // 1", padded to two places.
  const long n = number == -1 ? index : number;
  const bool bus = (track->si_TrackFlags & 2) != 0;
  const bool aux = (track->si_TrackFlags & 4) != 0;
  if (onlyIfDefault) {
    // With onlyIfDefault, bus and AUX names are left alone. For other tracks the prefix alone
    // marks a default name, whatever text follows it.
    if (bus || aux) return;
    static const char* const kPrefixes[] = {"S: ", "M: ", "L: ", "R: "};
    bool isDefault = false;
    for (const char* p : kPrefixes)
      if (std::strncmp(track->si_TrackName, p, 3) == 0) isDefault = true;
    if (!isDefault) return;
  }
  char text[128];
  if (bus) {
    std::snprintf(text, sizeof text, "Bus %2ld", static_cast<long>(GetBusNumber(project, track)));
  } else if (aux) {
    std::snprintf(text, sizeof text, "AUX %2ld", static_cast<long>(GetAuxNumber(project, track)));
  } else if (track->si_Flags & kSiStereo) {
    std::snprintf(text, sizeof text, "S: %2ld", n + 1);
  } else if (track->si_Flags & kSiMonoTrack) {
    std::snprintf(text, sizeof text, "M: %2ld", n + 1);
  } else if (track->si_Flags & kSiLeftTrack) {
    std::snprintf(text, sizeof text, "L: %2ld", n + 1);
  } else if (track->si_Flags & kSiRightTrack) {
    std::snprintf(text, sizeof text, "R: %2ld", n + 1);
  } else {
    // Reached when none of the four channel flags is set; the number is printed here without
    // adding 1.
    std::snprintf(text, sizeof text, "Igitt: %2ld", n);
  }
  CopyText(track->si_TrackName, sizeof track->si_TrackName, text);
}

int32_t* GetMarkerListCountRef(ProjektInfo* project, int n) {
  if (project == nullptr || n < 0 || n > 1) return nullptr;
  // Points into the project, so it is valid only as long as the project is.
  return &project->pi_MarkerCount[n];
}

MarkerCdExtension* MarkerCdText(MarkerListEntry* marker) {
  if (marker == nullptr) return nullptr;
  if (marker->ml_CdExt == nullptr) marker->ml_CdExt = AllocRecord<MarkerCdExtension>(mem::kPoolMemory);
  return marker->ml_CdExt;
}

namespace {
MarkerCdExtension* CdExt(MarkerListEntry* marker) { return MarkerCdText(marker); }
}  // namespace

void SetMarkerCdArtist(MarkerListEntry* marker, const char* text) {
  // Without a marker or memory the text is dropped silently; a null text empties the field.
  if (MarkerCdExtension* e = CdExt(marker)) CopyText(e->artist, 128, text);
}
void SetMarkerCdAlbum(MarkerListEntry* marker, const char* text) {
  if (MarkerCdExtension* e = CdExt(marker)) CopyText(e->album, 128, text);
}
void SetMarkerCdYear(MarkerListEntry* marker, const char* text) {
  if (MarkerCdExtension* e = CdExt(marker)) CopyText(e->year, 64, text);
}
void SetMarkerCdGenre(MarkerListEntry* marker, const char* text, int genreNumber) {
  if (MarkerCdExtension* e = CdExt(marker)) {
    CopyText(e->genre, 128, text);
    // Kept as one byte, so -1 is stored as 255, the value for no genre.
    e->genreNumber = static_cast<uint8_t>(genreNumber);
  }
}

void FreeMarkerCdExtension(MarkerListEntry* marker) {
  if (marker == nullptr) return;
  FreeRecord(marker->ml_CdExt, mem::kPoolMemory);
  marker->ml_CdExt = nullptr;
}

bool CopyMarkerCdText(MarkerListEntry* target, const MarkerListEntry* source) {
  // A null source or the target itself changes nothing and counts as success; only a null target
  // gives false.
  if (target == nullptr || source == nullptr || target == source) return target != nullptr;
  if (source->ml_CdExt == nullptr) {
    FreeMarkerCdExtension(target);
    return true;
  }
  MarkerCdExtension* e = MarkerCdText(target);
  // Can happen only when the target had no record before, so no old text is lost.
  if (e == nullptr) return false;
  *e = *source->ml_CdExt;
  return true;
}

void SetOpenWaveProjektList(ListHeader* list) { openWaveProjekts.store(list); }
ListHeader* GetOpenWaveProjektList() { return openWaveProjekts.load(); }

ProjektInfo* FindProjektOfSample(const SampleInfo* sample) {
  ListHeader* list = openWaveProjekts.load();
  if (sample == nullptr || list == nullptr) return nullptr;
  // One lock spans both walks, so the project and sample lists are held still together. The sample
  // is compared by address and never read. The lock ends on return, so the caller must itself see
  // that the project stays open.
  ListLockScope lock(kListIndexLists);
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
    for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s != nullptr;
         s = ListNextAs(s)) {
      if (s == sample) return p;
    }
  }
  return nullptr;
}

}  // namespace rx
