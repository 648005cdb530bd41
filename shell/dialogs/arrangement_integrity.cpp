#include "shell/dialogs/arrangement_integrity.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/length_limits.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr uint32_t kIntervalMs = 1000;
std::optional<uint32_t> g_lastRun;

ListNode* HeadSentinel(ListHeader* h) { return reinterpret_cast<ListNode*>(&h->first); }
ListNode* TailSentinel(ListHeader* h) { return reinterpret_cast<ListNode*>(&h->tail); }

// The entries of a list in order, its links set right on the way: every
// entry points back at the one before it, and an entry met twice or a
// null link ends the list at the last entry that was sound.
std::vector<ListNode*> RelinkList(ListHeader* h, int* repairs) {
  std::vector<ListNode*> nodes;
  std::unordered_set<ListNode*> seen;
  ListNode* prev = HeadSentinel(h);
  ListNode* n = h->first;
  while (n != TailSentinel(h)) {
    if (n == nullptr || n == HeadSentinel(h) || !seen.insert(n).second) {
      prev->succ = TailSentinel(h);
      ++*repairs;
      break;
    }
    if (n->pred != prev) {
      n->pred = prev;
      ++*repairs;
    }
    nodes.push_back(n);
    prev = n;
    n = n->succ;
  }
  if (h->last != prev) {
    h->last = prev;
    ++*repairs;
  }
  if (h->tail != nullptr) {
    h->tail = nullptr;
    ++*repairs;
  }
  return nodes;
}

void SetCount(int32_t* counter, size_t found, int* repairs) {
  if (CounterRead(counter) == static_cast<int32_t>(found)) return;
  CounterAdd(counter, static_cast<int32_t>(found) - CounterRead(counter));
  ++*repairs;
}

// False when the object has no place on a track.
bool PlaceObject(PlayListEntry* o, int* repairs) {
  if (o->ple_Kind != kEntryObject) return false;
  if (o->ple_StartZeit < 0) {
    const int64_t by = -o->ple_StartZeit;
    o->ple_StartZeit = 0;
    o->ple_EndZeit = o->ple_EndZeit > kMaxVirtualLength - by ? kMaxVirtualLength : o->ple_EndZeit + by;
    o->ple_EffEndZeit = o->ple_EffEndZeit > kMaxVirtualLength - by ? kMaxVirtualLength : o->ple_EffEndZeit + by;
    ++*repairs;
  }
  if (o->ple_EndZeit > kMaxVirtualLength) {
    o->ple_EndZeit = kMaxVirtualLength;
    o->ple_EffEndZeit = std::min(o->ple_EffEndZeit, kMaxVirtualLength);
    ++*repairs;
  }
  return o->ple_EndZeit > o->ple_StartZeit;
}

// The header's words are the sentinels: first and last follow.
void Unlink(ListNode* n) {
  n->pred->succ = n->succ;
  n->succ->pred = n->pred;
}

void RepairTrack(ProjektInfo* project, SampleInfo* track, int* repairs) {
  std::vector<ListNode*> nodes = RelinkList(&track->si_Objects, repairs);
  size_t kept = 0;
  for (ListNode* n : nodes) {
    auto* o = reinterpret_cast<PlayListEntry*>(n);
    if (PlaceObject(o, repairs)) {
      ++kept;
      continue;
    }
    ++*repairs;
    if (project->pi_CurrentSourceObject == o) project->pi_CurrentSourceObject = nullptr;
    // An object without length is this track's to delete, with the hold
    // on its source; an entry of another kind may belong to another list
    // and is only taken out.
    if (o->ple_Kind == kEntryObject) {
      DeleteVipObject(project, track, o);
    } else {
      Unlink(n);
    }
  }
  SetCount(&track->si_ObjectCount, kept, repairs);
}

}  // namespace

void ResetIntegrityCheckTime() { g_lastRun.reset(); }

int CheckVirtualProjektIntegrity(ProjektInfo* project, int /*flags*/) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  const uint32_t now = ::GetTickCount();
  if (g_lastRun && now - *g_lastRun < kIntervalMs) return 0;
  g_lastRun = now;
  // The mix walks the same lists while it plays.
  PlayBufferLock lock(1);
  if (!lock.Held()) return 0;
  int repairs = 0;
  std::vector<ListNode*> tracks = RelinkList(&project->pi_Samples, &repairs);
  SetCount(&project->pi_Mode, tracks.size(), &repairs);
  for (ListNode* n : tracks) RepairTrack(project, reinterpret_cast<SampleInfo*>(n), &repairs);
  if (repairs != 0) RX_INTERNAL_FAILURE("Arrangement records repaired");
  return repairs;
}

}  // namespace rx
