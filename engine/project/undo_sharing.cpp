#include "engine/project/undo_sharing.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/project_engine.h"

namespace rx {

namespace {

// What a track held, folded into one value.
struct TrackObjects {
  const SampleInfo* track = nullptr;
  int32_t count = 0;
  uint64_t fold = 0;
};

struct Remembered {
  const ProjektInfo* snapshot = nullptr;
  int64_t length = 0;
  std::vector<TrackObjects> tracks;
};

std::unordered_map<const ProjektInfo*, Remembered>& Memory() {
  static std::unordered_map<const ProjektInfo*, Remembered> memory;
  return memory;
}

bool gChecks = false;

uint64_t Fold(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}
uint64_t Fold(uint64_t h, const void* p) { return Fold(h, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }

// Lanes, the extension's envelopes, fades, surround settings and the
// object's EQ and dynamics are edited in place by their owners: an object
// that has any is always compared.
bool HasOwnedParts(const PlayListEntry* o) {
  // An empty lane list's first link points at the header's own tail word.
  const bool lanes = o->ple_Envelopes.first != nullptr &&
                     o->ple_Envelopes.first != reinterpret_cast<const ListNode*>(&o->ple_Envelopes.tail);
  return lanes || o->ple_EnvelopeCount != 0 || (o->ple_Ext != nullptr && o->ple_Ext->oe_Envelopes != nullptr) ||
         o->ple_Fade != nullptr || o->ple_Surround != nullptr || o->objectEq != nullptr ||
         o->objectDynamics != nullptr;
}

// What the comparison reads of the other owned parts: the extension's mark
// and saved group (every object that played has one), and which chains the
// object holds (a chain is compared as itself, not by its settings).
uint64_t OwnedFingerprint(const PlayListEntry* o) {
  uint64_t h = 0;
  if (const ObjectExtension* e = o->ple_Ext) {
    h = Fold(Fold(h + 1, static_cast<uint32_t>(e->oe_Mark)), e->oe_SavedGroup);
  }
  h = Fold(h, static_cast<uint32_t>(o->ple_EffectCount));
  for (int32_t i = 0; o->ple_Effects != nullptr && i < o->ple_EffectCount; ++i) h = Fold(h, o->ple_Effects[i]);
  return h;
}

bool Read(const SampleInfo* track, TrackObjects* out) {
  TrackObjects r;
  r.track = track;
  for (const ListNode* n = ListFirst(&track->si_Objects); n != nullptr; n = ListNext(n)) {
    const auto* o = reinterpret_cast<const PlayListEntry*>(n);
    if (o->ple_Kind != kEntryObject || o->ple_Changed || HasOwnedParts(o)) return false;
    // The address keeps the order and who is who; the fingerprint what each
    // one holds.
    r.fold = Fold(r.fold, o) + (ObjectFingerprint(o) ^ OwnedFingerprint(o)) * (2 * static_cast<uint64_t>(r.count) + 1);
    ++r.count;
  }
  *out = r;
  return true;
}

// The check under test: the track's objects equal the snapshot track's,
// field by field.
bool FieldsEqual(const SampleInfo* track, const SampleInfo* snapshotTrack) {
  const SampleInfo* holder = ObjectListHolder(snapshotTrack);
  const ListNode* b = ListFirst(&holder->si_Objects);
  for (const ListNode* a = ListFirst(&track->si_Objects); a != nullptr; a = ListNext(a), b = ListNext(b)) {
    if (b == nullptr) return false;
    if (!ObjectsEqual(reinterpret_cast<const PlayListEntry*>(a), ResolveEntry(b))) return false;
  }
  return b == nullptr;
}

bool Checked(bool unchanged, const SampleInfo* track, const ProjektInfo* snapshot, int index) {
  if (!unchanged || !gChecks) return unchanged;
  const SampleInfo* st = GetTrackByIndex(snapshot, index);
  if (st != nullptr && FieldsEqual(track, st)) return true;
  RX_INTERNAL_FAILURE("An object of an arrangement differs from its snapshot though its fingerprint does not");
  return false;
}

}  // namespace

SampleInfo* ObjectListHolder(SampleInfo* track) {
  if (track == nullptr) return nullptr;
  return track->si_SharedObjects != nullptr ? track->si_SharedObjects : track;
}

const SampleInfo* ObjectListHolder(const SampleInfo* track) {
  return ObjectListHolder(const_cast<SampleInfo*>(track));
}

void RememberObjectsOf(const ProjektInfo* project, const ProjektInfo* snapshot, bool sharedAsBefore) {
  if (project == nullptr || snapshot == nullptr) return;
  auto it = Memory().find(project);
  const Remembered* before = it != Memory().end() ? &it->second : nullptr;
  Remembered r;
  r.snapshot = snapshot;
  r.length = project->pi_Length;
  const SampleInfo* st = ListFirstAs<SampleInfo>(&snapshot->pi_Samples);
  size_t index = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t;
       t = ListNextAs(t), st = st != nullptr ? ListNextAs(st) : nullptr, ++index) {
    TrackObjects objects;
    if (sharedAsBefore && st != nullptr && st->si_SharedObjects != nullptr && before != nullptr &&
        index < before->tracks.size() && before->tracks[index].track == t) {
      // Shared because it was found as remembered: read just now.
      objects = before->tracks[index];
    } else if (!Read(t, &objects)) {
      // A track that cannot be read so is remembered as no track: it is
      // compared the next time.
      objects = TrackObjects{};
    }
    r.tracks.push_back(objects);
  }
  Memory()[project] = std::move(r);
}

bool TrackUnchangedSince(const ProjektInfo* project, const ProjektInfo* snapshot, int index,
                         const SampleInfo* track) {
  auto it = Memory().find(project);
  if (it == Memory().end() || snapshot == nullptr || it->second.snapshot != snapshot) return false;
  const Remembered& r = it->second;
  if (r.length != project->pi_Length || index < 0 || index >= static_cast<int>(r.tracks.size())) return false;
  const TrackObjects& then = r.tracks[static_cast<size_t>(index)];
  TrackObjects now;
  const bool same = then.track != nullptr && then.track == track && Read(track, &now) && now.count == then.count &&
                    now.fold == then.fold;
  return Checked(same, track, snapshot, index);
}

bool ObjectsUnchangedSince(const ProjektInfo* project, const ProjektInfo* snapshot) {
  auto it = Memory().find(project);
  if (it == Memory().end() || it->second.snapshot != snapshot) return false;
  if (static_cast<int>(it->second.tracks.size()) != project->pi_Mode) return false;
  int index = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    if (!TrackUnchangedSince(project, snapshot, index, t)) return false;
  }
  return index == static_cast<int>(it->second.tracks.size());
}

namespace {

std::unordered_map<const ProjektInfo*, std::vector<const SampleInfo*>>& TrackRecords() {
  static std::unordered_map<const ProjektInfo*, std::vector<const SampleInfo*>> records;
  return records;
}

}  // namespace

void RememberTrackRecordsOf(const ProjektInfo* project, const ProjektInfo* snapshot) {
  std::vector<const SampleInfo*>& records = TrackRecords()[snapshot];
  records.clear();
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) records.push_back(t);
}

std::vector<const SampleInfo*> TrackRecordsOf(const ProjektInfo* snapshot) {
  const auto it = TrackRecords().find(snapshot);
  return it != TrackRecords().end() ? it->second : std::vector<const SampleInfo*>{};
}

void ForgetObjectsOf(const ProjektInfo* projectOrSnapshot) {
  TrackRecords().erase(projectOrSnapshot);
  auto& memory = Memory();
  memory.erase(projectOrSnapshot);
  for (auto it = memory.begin(); it != memory.end();) {
    it = it->second.snapshot == projectOrSnapshot ? memory.erase(it) : std::next(it);
  }
}

void HandOverSharedObjectLists(ProjektInfo* snapshot) {
  if (snapshot == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&snapshot->pi_Samples); t; t = ListNextAs(t)) {
    if (t->si_SharedObjects != nullptr) {
      t->si_SharedObjects = nullptr;
      continue;
    }
    // The sharers are tracks of the other snapshots of the same project,
    // this snapshot's neighbours in the project's list.
    if (snapshot->node.succ == nullptr) continue;
    SampleInfo* heir = nullptr;
    const auto visit = [&](ProjektInfo* other) {
      for (SampleInfo* u = ListFirstAs<SampleInfo>(&other->pi_Samples); u; u = ListNextAs(u)) {
        if (u->si_SharedObjects != t) continue;
        if (heir == nullptr) {
          heir = u;
          u->si_SharedObjects = nullptr;
          ListMoveAll(&t->si_Objects, &t->si_ObjectCount, &u->si_Objects, &u->si_ObjectCount, kListIndexLists);
        } else {
          u->si_SharedObjects = heir;
        }
      }
    };
    for (ProjektInfo* o = ListNextAs(snapshot); o; o = ListNextAs(o)) visit(o);
    for (ProjektInfo* o = ListPrevAs(snapshot); o; o = ListPrevAs(o)) visit(o);
  }
}

void SetUndoSharingChecks(bool on) { gChecks = on; }

}  // namespace rx
