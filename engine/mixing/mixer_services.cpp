/*
 * Keeps two kinds of per-track mixer data: the control table held by the sample extension and the
 * AUX-send list held by the track's mix settings. The table is ordinary memory of the
 * user-interface thread. The send list is shared with the mixing thread, so a larger list or a
 * copy is built aside, filled, and then handed over by PublishAuxSendList, which swaps the pointer
 * and retires the old block. AuxSendReadScope counts the blocks now reading, and a retired list is
 * freed only when that count is found at 0. Growing, copying and freeing a list all end in this
 * one publish step.
 */
#include "engine/mixing/mixer_services.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/services/mix_records.h"

namespace rx {

// The size given back is worked out from se_MixDataCount, so the count must still be the one the
// table was allocated with when this runs. Pointer and count are cleared together, which makes a
// second call do nothing.
void FreeSampleExtMixData(SampleExtension* extension) {
  if (extension == nullptr || extension->se_MixData == nullptr) return;
  MyGlobalFreeMemPtr(extension->se_MixData,
                     static_cast<int64_t>(sizeof(MixerControlEntry)) * extension->se_MixDataCount,
                     mem::kMixerWindow);
  extension->se_MixData = nullptr;
  extension->se_MixDataCount = 0;
}

MixerControlEntry* TrackControlTable(SampleInfo* track, bool create) {
  SampleExtension* ext = GetSampleExtension(track, create ? 1 : 0);
  if (ext == nullptr) return nullptr;
  if (ext->se_MixData != nullptr && ext->se_MixDataCount >= kTrackControlEntries)
    return static_cast<MixerControlEntry*>(ext->se_MixData);
  if (!create) return nullptr;
  // A smaller table (none is made so, but a block is only trusted as far
  // as its count) is made again at the full size.
  FreeSampleExtMixData(ext);
  auto* table = static_cast<MixerControlEntry*>(
      MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(MixerControlEntry)) * kTrackControlEntries, mem::kMixerWindow));
  if (table == nullptr) return nullptr;
  // Each entry carries its own number, and id -1 makes it an end mark, so a new table reads as an
  // empty list from its first entry on.
  for (int32_t i = 0; i < kTrackControlEntries; ++i) table[i] = MixerControlEntry{i, -1, 0, 0, 0, 0, 0.0};
  ext->se_MixData = table;
  ext->se_MixDataCount = kTrackControlEntries;
  return table;
}

bool CopyTrackControlTable(const SampleInfo* from, SampleInfo* to) {
  if (from == nullptr || to == nullptr || from == to) return true;
  // The const_cast changes nothing in the source track's table: without create, TrackControlTable
  // returns before it frees or allocates one.
  const MixerControlEntry* source = TrackControlTable(const_cast<SampleInfo*>(from), false);
  if (source == nullptr) {
    if (SampleExtension* ext = GetSampleExtension(to, 0)) FreeSampleExtMixData(ext);
    return true;
  }
  MixerControlEntry* target = TrackControlTable(to, true);
  if (target == nullptr) return false;
  std::copy_n(source, kTrackControlEntries, target);
  return true;
}

bool SameTrackControlTable(const SampleInfo* a, const SampleInfo* b) {
  const MixerControlEntry* x = TrackControlTable(const_cast<SampleInfo*>(a), false);
  const MixerControlEntry* y = TrackControlTable(const_cast<SampleInfo*>(b), false);
  if (x == nullptr || y == nullptr) return x == y;
  // The entries are compared as raw bytes. This works because the six int32_t and the double fill
  // the 32 bytes without padding, but it also means that reserved counts and that 0.0 differs from
  // -0.0.
  return std::memcmp(x, y, sizeof(MixerControlEntry) * kTrackControlEntries) == 0;
}

namespace {

// Blocks of the mix that may be reading a list now. A list replaced while
// this is 0 can no longer be seen by any block: a block that starts later
// loads the new pointer.
std::atomic<int32_t> g_auxReaders{0};

// The lists replaced while a block read; the user-interface thread alone
// touches them.
std::vector<void*>& Retired() {
  static std::vector<void*> lists;
  return lists;
}

void FreeListBlock(void* list) {
  if (list == nullptr) return;
  // The block size comes from the count in the list's own header, so that count must stay as
  // NewList wrote it for as long as the block lives.
  MyGlobalFreeMemPtr(list, AuxSendListBytes(std::max(AuxSendCount(list), 0)), mem::kMixerWindow);
}

void* NewList(int32_t count) {
  auto* list = static_cast<char*>(MyGlobalAllocMemPtr(AuxSendListBytes(count), mem::kMixerWindow));
  if (list == nullptr) return nullptr;
  AuxSendListHeader header{count, 0};
  std::memcpy(list, &header, sizeof header);
  AuxSend* e = AuxSendEntries(list);
  // Entries start as free ones because FindAuxSend looks for kAuxSendFree when it needs a place
  // for a new target.
  for (int32_t k = 0; k < count; ++k) e[k] = AuxSend{kAuxSendFree, 0, 0.0f};
  return list;
}

void* CurrentList(const TrackMixSettings* tms) {
  // The acquire load pairs with the exchange in PublishAuxSendList: whoever sees the new pointer
  // also sees the header and entries written before it was published.
  return std::atomic_ref<void*>(const_cast<TrackMixSettings*>(tms)->auxSends).load(std::memory_order_acquire);
}

}  // namespace

AuxSend* AuxSendEntries(void* list) {
  return list != nullptr ? reinterpret_cast<AuxSend*>(static_cast<char*>(list) + sizeof(AuxSendListHeader)) : nullptr;
}
const AuxSend* AuxSendEntries(const void* list) {
  return list != nullptr
             ? reinterpret_cast<const AuxSend*>(static_cast<const char*>(list) + sizeof(AuxSendListHeader))
             : nullptr;
}
int32_t AuxSendCount(const void* list) {
  return list != nullptr ? static_cast<const AuxSendListHeader*>(list)->count : 0;
}
// For 4 entries this gives 8 + 12 * 4 = 56 bytes; the product is taken in 64 bits so that a large
// count cannot overflow it.
int64_t AuxSendListBytes(int32_t count) {
  return static_cast<int64_t>(sizeof(AuxSendListHeader)) + static_cast<int64_t>(sizeof(AuxSend)) * count;
}

const void* LoadAuxSendList(const TrackMixSettings* tms) { return tms != nullptr ? CurrentList(tms) : nullptr; }

// A count and not a flag, so scopes may nest or overlap; the replaced lists of every track wait
// until the last scope has ended.
AuxSendReadScope::AuxSendReadScope() { g_auxReaders.fetch_add(1, std::memory_order_seq_cst); }
AuxSendReadScope::~AuxSendReadScope() { g_auxReaders.fetch_sub(1, std::memory_order_seq_cst); }

void PublishAuxSendList(TrackMixSettings* tms, void* list) {
  // The caller has given up the list already, so without a track to take it the block is freed
  // here instead of leaking.
  if (tms == nullptr) {
    FreeListBlock(list);
    return;
  }
  void* old = std::atomic_ref<void*>(tms->auxSends).exchange(list, std::memory_order_seq_cst);
  // Publishing the list the track already has must not retire it, or the block in use would be
  // freed.
  if (old != nullptr && old != list) Retired().push_back(old);
  (void)FreeRetiredAuxSendLists();
}

int FreeRetiredAuxSendLists() {
  std::vector<void*>& lists = Retired();
  if (lists.empty() || g_auxReaders.load(std::memory_order_seq_cst) != 0) return static_cast<int>(lists.size());
  for (void* list : lists) FreeListBlock(list);
  lists.clear();
  return 0;
}

int ResizeAuxSendList(TrackMixSettings* tms, int32_t n) {
  if (tms == nullptr || n <= 0) return 0;
  void* old = CurrentList(tms);
  const int32_t have = std::max(AuxSendCount(old), 0);
  if (have >= n) return 1;
  // Rounds up to whole groups of four: n = 1 gives 4, n = 5 gives (5 + 3) / 4 * 4 = 8. Growing by
  // one entry at a time thus seldom needs a new block.
  const int32_t count = (std::max(n, 4) + 3) / 4 * 4;
  void* list = NewList(count);
  if (list != nullptr && old != nullptr) {
    static_cast<AuxSendListHeader*>(list)->listFlags = static_cast<const AuxSendListHeader*>(old)->listFlags;
    std::memcpy(AuxSendEntries(list), AuxSendEntries(old), sizeof(AuxSend) * static_cast<size_t>(have));
  }
  PublishAuxSendList(tms, list);
  return list != nullptr ? 1 : 0;
}

void FreeAuxSendList(TrackMixSettings* tms) {
  if (tms == nullptr || CurrentList(tms) == nullptr) return;
  PublishAuxSendList(tms, nullptr);
}

AuxSend* FindAuxSend(TrackMixSettings* tms, int32_t target, bool create, int32_t* index) {
  if (tms == nullptr) return nullptr;
  // Loads the list anew on each call, because the resize below replaces the block; an AuxSend
  // pointer obtained before a resize must not be used after it.
  auto find = [&](int32_t wanted) -> AuxSend* {
    void* list = CurrentList(tms);
    AuxSend* e = AuxSendEntries(list);
    for (int32_t k = 0; k < AuxSendCount(list); ++k) {
      const bool match = wanted == kAuxSendWildcard ? (e[k].flags & kAuxSendMatchesWildcard) != 0 : e[k].target == wanted;
      if (match) {
        if (index != nullptr) *index = k;
        return &e[k];
      }
    }
    return nullptr;
  };
  if (AuxSend* e = find(target)) return e;
  if (!create) return nullptr;
  AuxSend* e = find(kAuxSendFree);
  if (e == nullptr) {
    const int32_t have = std::max(AuxSendCount(CurrentList(tms)), 0);
    if (!ResizeAuxSendList(tms, have + 1)) return nullptr;
    e = find(kAuxSendFree);
    if (e == nullptr) return nullptr;
  }
  e->target = target;
  e->flags = target == kAuxSendWildcard ? kAuxSendMatchesWildcard : 0;
  e->level = 0.0f;
  return e;
}

int AuxSendListFromBytes(const void* bytes, size_t size, void** out) {
  if (out == nullptr || (bytes == nullptr && size != 0) || size < sizeof(AuxSendListHeader)) return 0;
  AuxSendListHeader header{};
  std::memcpy(&header, bytes, sizeof header);
  if (header.count < 0) return 0;
  // Dividing the bytes avoids the overflow that multiplying an untested count could cause. 32
  // bytes leave 24 after the header, room for 2 entries, so a count of 3 is refused; spare bytes
  // at the end are ignored.
  const size_t room = (size - sizeof header) / sizeof(AuxSend);
  if (static_cast<size_t>(header.count) > room) return 0;
  if (header.count == 0) {
    *out = nullptr;
    return 1;
  }
  void* list = NewList(header.count);
  if (list == nullptr) return 0;
  static_cast<AuxSendListHeader*>(list)->listFlags = header.listFlags;
  std::memcpy(AuxSendEntries(list), static_cast<const char*>(bytes) + sizeof header,
              sizeof(AuxSend) * static_cast<size_t>(header.count));
  *out = list;
  return 1;
}

void FreeAuxSends(TrackMixSettings* tms) { FreeAuxSendList(tms); }

int CopyAuxSends(const TrackMixSettings* from, TrackMixSettings* to) {
  // This 0 leaves the target's list as it was, unlike the 0 after a failed allocation, where the
  // target ends up with none.
  if (from == nullptr || to == nullptr || from == to) return 0;
  const void* sends = CurrentList(from);
  if (sends == nullptr) {
    FreeAuxSendList(to);
    return 1;
  }
  // A count below 0 is an empty list.
  const int32_t count = std::max(AuxSendCount(sends), 0);
  // A count of 0 still gets a block of its own, a bare header, so the list flags survive the copy.
  void* copy = NewList(count);
  if (copy != nullptr) {
    static_cast<AuxSendListHeader*>(copy)->listFlags = static_cast<const AuxSendListHeader*>(sends)->listFlags;
    std::memcpy(AuxSendEntries(copy), AuxSendEntries(sends), sizeof(AuxSend) * static_cast<size_t>(count));
  }
  PublishAuxSendList(to, copy);
  return copy != nullptr ? 1 : 0;
}

}  // namespace rx
