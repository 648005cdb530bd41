/*
 * Carries a track's mixer control table between memory and its "nsml" chunks, one 32-byte record
 * per entry. Loading checks each chunk's entry number before it indexes the table, and entry 0 has
 * to come first because it is the one that resets or creates the table. Saving drops the stored
 * records and writes the full table at a fixed place among the other chunks.
 */
#include "engine/projectfile/track_control_chunks.h"

#include <algorithm>
#include <cstring>

#include "engine/mixing/mixer_services.h"
#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {

namespace {

constexpr size_t kEntryBytes = 32;

std::string_view IdOf(const std::string& whole) { return std::string_view(whole).substr(0, 4); }

uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }

MixerControlEntry EntryFrom(std::string_view data, int32_t number) {
  // A chunk shorter than an entry fills what it holds; the rest is an
  // empty entry, not an end mark.
  uint8_t b[kEntryBytes] = {};
  std::memcpy(b, data.data(), std::min(data.size(), kEntryBytes));
  MixerControlEntry e{};
  // The index comes from the number the caller has checked, not from the bytes.
  e.index = number;
  e.id = static_cast<int32_t>(GetU32(b + 4));
  e.column = static_cast<int32_t>(GetU32(b + 8));
  e.link = static_cast<int32_t>(GetU32(b + 12));
  e.mode = static_cast<int32_t>(GetU32(b + 16));
  e.reserved = static_cast<int32_t>(GetU32(b + 20));
  const uint64_t bits = GetU64(b + 24);
  // The reference is moved as raw bits, so its value survives a load and save exactly.
  std::memcpy(&e.reference, &bits, sizeof bits);
  return e;
}

std::string EntryChunk(const MixerControlEntry& e, int32_t number) {
  uint8_t b[kEntryBytes];
  PutU32(b, static_cast<uint32_t>(number));
  PutU32(b + 4, static_cast<uint32_t>(e.id));
  PutU32(b + 8, static_cast<uint32_t>(e.column));
  PutU32(b + 12, static_cast<uint32_t>(e.link));
  PutU32(b + 16, static_cast<uint32_t>(e.mode));
  PutU32(b + 20, static_cast<uint32_t>(e.reserved));
  uint64_t bits;
  std::memcpy(&bits, &e.reference, sizeof bits);
  PutU32(b + 24, static_cast<uint32_t>(bits));
  PutU32(b + 28, static_cast<uint32_t>(bits >> 32));
  return WholeChunk("nsml", b, sizeof b);
}

}  // namespace

void ApplyTrackControlChunks(const std::vector<std::string>& chunks, SampleInfo* track) {
  if (track == nullptr) return;
  for (const std::string& whole : chunks) {
    if (IdOf(whole) != "nsml") continue;
    RiffReader rr(whole);
    RiffChunk c;
    // Four bytes are the least that hold the entry number; a chunk with just those gives a zeroed
    // entry with its index set.
    if (!rr.Next(&c) || c.IsList() || c.data.size() < 4) continue;
    const auto number = static_cast<int32_t>(GetU32(reinterpret_cast<const uint8_t*>(c.data.data())));
    if (number < 0 || number >= kTrackControlEntries) continue;
    if (number == 0) {
      // Set up afresh: a table a merge finds on the track is replaced.
      if (MixerControlEntry* old = TrackControlTable(track, false))
        for (int32_t i = 0; i < kTrackControlEntries; ++i) old[i] = MixerControlEntry{i, -1, 0, 0, 0, 0, 0.0};
    }
    MixerControlEntry* table = TrackControlTable(track, number == 0);
    if (table == nullptr) continue;
    table[number] = EntryFrom(c.data, number);
  }
}

void ReplaceTrackControlChunks(std::vector<std::string>* chunks, SampleInfo* track) {
  const MixerControlEntry* table = TrackControlTable(track, false);
  if (chunks == nullptr || table == nullptr) return;
  chunks->erase(std::remove_if(chunks->begin(), chunks->end(), [](const std::string& w) { return IdOf(w) == "nsml"; }),
                chunks->end());
  // The position is taken after the erase, which invalidates earlier iterators. It ends up behind
  // the last "tsur" or "mmsr", or at the front when there is neither.
  auto at = chunks->begin();
  for (auto it = chunks->begin(); it != chunks->end(); ++it)
    if (IdOf(*it) == "tsur" || IdOf(*it) == "mmsr") at = it + 1;
  std::vector<std::string> entries;
  entries.reserve(kTrackControlEntries);
  // Entries are numbered by their place in the table, so entry 0 is written first, as loading
  // needs.
  for (int32_t n = 0; n < kTrackControlEntries; ++n) entries.push_back(EntryChunk(table[n], n));
  chunks->insert(at, entries.begin(), entries.end());
}

}  // namespace rx::projectfile
