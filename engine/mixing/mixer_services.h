#pragma once
// Mixer-window data kept in the project model's records.
#include <cstddef>
#include <cstdint>

namespace rx {

struct SampleExtension;
struct SampleInfo;
struct TrackMixSettings;

// One entry of a track's mixer control table (kept in the sample extension):
// how one control of the track's strip is linked to others. The file's
// "nsml" chunks carry the entries as they are, word 0 the entry number.
struct MixerControlEntry {
  int32_t index;
  int32_t id;  // -1 ends the table's list
  int32_t column;
  int32_t link;
  int32_t mode;
  int32_t reserved;
  double reference;
};
static_assert(sizeof(MixerControlEntry) == 32);
inline constexpr int32_t kTrackControlEntries = 100;

// User-interface thread. The track's control table of kTrackControlEntries
// entries; with `create` made when missing (every entry an end mark). Null
// without one or when memory runs out.
[[nodiscard]] MixerControlEntry* TrackControlTable(SampleInfo* track, bool create);

// The control table as an undo snapshot keeps it: `to` gets a copy of
// `from`'s table, or loses its own when `from` has none. false (and `to`
// unchanged) when memory for the copy runs out.
bool CopyTrackControlTable(const SampleInfo* from, SampleInfo* to);
// Whether both tracks have no table, or tables with the same entries.
[[nodiscard]] bool SameTrackControlTable(const SampleInfo* a, const SampleInfo* b);

// Frees the array of mixer control entries that the sample extension may
// hold and clears its pointer and count.
void FreeSampleExtMixData(SampleExtension* extension);

// A track's AUX-send list (TrackMixSettings::auxSends): one block of
// memory type 18, count x 12 + 8 bytes: the count, the list flags, then the
// entries. The mix reads the list while the user interface replaces it, so
// a list is never changed in size in place: a grown (or freed) list is made
// aside, published whole by an atomic pointer swap, and the old block is
// freed only once no block of the mix can still be reading it.
struct AuxSend {
  int32_t target;  // the AUX bus track fed; -1 free, -2 a search's wildcard
  int32_t flags;   // kAuxSend*
  float level;     // linear send gain 0..2 (2 = +6 dB)
};
static_assert(sizeof(AuxSend) == 12);
struct AuxSendListHeader {
  int32_t count;
  int32_t listFlags;  // kAuxListReset
};
static_assert(sizeof(AuxSendListHeader) == 8);

inline constexpr int32_t kAuxSendFree = -1, kAuxSendWildcard = -2;
inline constexpr int32_t kAuxSendOff = 0x1;
// The mix sends an entry with this bit after the fader (slot 73), others
// before it (slot 74).
inline constexpr int32_t kAuxSendFaderBit = 0x2;
inline constexpr int32_t kAuxSendMatchesWildcard = 0x8;
// Every send of the list is off until a knob turns one on again.
inline constexpr int32_t kAuxListReset = 0x1;

// Any thread. The entries of a list (null list: null).
[[nodiscard]] AuxSend* AuxSendEntries(void* list);
[[nodiscard]] const AuxSend* AuxSendEntries(const void* list);
[[nodiscard]] int32_t AuxSendCount(const void* list);
[[nodiscard]] int64_t AuxSendListBytes(int32_t count);

// Mixing thread: the list as last published (acquire). Only inside an
// AuxSendReadScope, which keeps the list it returns alive.
[[nodiscard]] const void* LoadAuxSendList(const TrackMixSettings* tms);
// Mixing thread: held around a block that reads AUX-send lists.
class AuxSendReadScope {
 public:
  AuxSendReadScope();
  ~AuxSendReadScope();
  AuxSendReadScope(const AuxSendReadScope&) = delete;
  AuxSendReadScope& operator=(const AuxSendReadScope&) = delete;
};

// User-interface thread. Hands `list` (owned from now on by the track, may
// be null) to the mix in place of the track's list; the old one is freed
// at once when no block reads, else kept until FreeRetiredAuxSendLists
// finds none reading.
void PublishAuxSendList(TrackMixSettings* tms, void* list);
// User-interface thread (a timer, the next publish): frees the replaced
// lists once no block reads. The number still waiting.
int FreeRetiredAuxSendLists();

// User-interface thread. n <= 0: nothing. Otherwise the list grows (never
// shrinks) to max(n, 4) entries rounded up to a multiple of 4, new entries
// free with level 0, the old entries and the list flags kept. 1 when the
// list holds at least n entries afterwards; a failed allocation leaves the
// track without a list (0).
int ResizeAuxSendList(TrackMixSettings* tms, int32_t n);
// The block freed (after the mix has let it go) and the pointer cleared.
void FreeAuxSendList(TrackMixSettings* tms);
// The first entry with `target` (for kAuxSendWildcard: the first with
// kAuxSendMatchesWildcard) and its index. Without a match: null, or with
// create the first free entry (the list grown by one when there is none)
// given the target, flags 0 (the wildcard bit for -2) and level 0.
AuxSend* FindAuxSend(TrackMixSettings* tms, int32_t target, bool create, int32_t* index);
// A stored list block: refused (0, *out untouched) when the count is
// negative or claims more entries than the bytes hold; else a new list of
// exactly that count in *out (null for a count of 0), owned by the caller.
int AuxSendListFromBytes(const void* bytes, size_t size, void** out);

// FreeAuxSends frees the list (FreeAuxSendList); CopyAuxSends gives `to`
// its own copy of `from`'s in place of its own (0 when memory runs out;
// `to` then has none).
void FreeAuxSends(TrackMixSettings* tms);
int CopyAuxSends(const TrackMixSettings* from, TrackMixSettings* to);

}  // namespace rx
