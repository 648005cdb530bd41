/*
 * Translates between a project's markers, ranges, marked loop, texts and tempo and the RIFF chunks
 * that carry them. Reading indexes the chunks of the form first, then hands the known ones in file
 * order to a Reader, whose id maps tie labels and region texts to the cue points read before them.
 * Writing assembles byte vectors in memory, so sizes are known before a header is laid down.
 * Building the marker chunks also changes the project: entries receive new cue ids and the stored
 * loop block takes over the marked range.
 */
#include "engine/edit/wave_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/edit/marker_list.h"
#include "engine/storage/storage_reader.h"
#include "platform/base/textcodec.h"

namespace rx {

// The position in this table is the slot number in pi_InfoTexts, for reading and writing alike;
// reordering it would put texts under other ids.
const char kInfoTextIds[kInfoTextSlots][5] = {"INAM", "ICMT", "ISBJ", "IKEY", "ISFT",
                                              "IENG", "ITCH", "ICOP", "IART"};

namespace {

// Offsets in the loop record of its three fixed-point values and the time
// signature.
constexpr int kLoopValueOffsets[3] = {16, 128, 168};
constexpr int kLoopTimeSigNum = 24;
constexpr int kLoopTimeSigDen = 28;
// The largest metadata chunk body that is read; a bigger one is read up
// to here, as if the file ended there.
constexpr int64_t kChunkReadLimit = 16 << 20;
// Chunks walked in one form at most (a file of empty chunks is no reason
// to spin).
constexpr int kChunkWalkLimit = 100000;

// Assembled byte by byte, so neither the alignment of the buffer nor the byte order of the machine
// matters. The casts come before the shifts because a top byte of 0x80 or more would not fit a
// signed int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void PutId(std::vector<uint8_t>& v, const char* id) { v.insert(v.end(), id, id + 4); }
bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// A chunk: id, size, body, padded to an even length. The size word counts
// the body without its pad byte.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  PutId(out, id);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // A 5-byte body gets the size word 5 and takes 8 + 5 + 1 = 14 bytes in the file.
  if (body.size() & 1) out.push_back(0);
}

const char* NameOf(const MarkerListEntry* m) { return m->ml_Name != nullptr ? m->ml_Name : ""; }

// Text of a chunk body: up to kChunkTextLimit bytes, ending at the first zero.
// The chunks hold 8-bit text: Windows-1252, or UTF-8 from writers that
// store it so.
std::string ChunkText(const uint8_t* p, size_t size) {
  // The bounded length search lets a text fill its chunk with no terminating zero.
  const size_t n = std::min<size_t>(size, kChunkTextLimit);
  const char* t = reinterpret_cast<const char*>(p);
  return platform::DecodeText8(std::string_view(t, strnlen(t, n)));
}

MarkerListEntry* FindByCueId(ListHeader* list, uint32_t id) {
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(list); m; m = ListNextAs(m)) {
    if (m->ml_CueId == id) return m;
  }
  return nullptr;
}

// ---- reading ---------------------------------------------------------------------

struct Reader {
  // One Reader serves one read of one file; it borrows the project, and its maps point at entries
  // the project's lists hold.
  explicit Reader(ProjektInfo* p) : project(p) {}
  ProjektInfo* project;
  int32_t blockAlign = 0;   // of the file's "fmt " chunk, 0 when unknown
  bool pcm = true;          // the project's samples are the file's PCM values
  // The entries this read made, by cue id: labels and region texts refer to
  // them, never to markers the project held before.
  std::map<uint32_t, MarkerListEntry*> markers;
  // RegionText moves an id from the marker map to this one, so that a label following it names the
  // range.
  std::map<uint32_t, MarkerListEntry*> ranges;
  // Counts markers made from cue points; it does not go down when one is later merged or becomes a
  // range.
  int cuePoints = 0;

  // A new marker at the position, behind those at or before it.
  MarkerListEntry* NewMarker(int64_t position, const char* name) {
    MarkerListEntry* m = CreateMarkerListEntry();
    if (m == nullptr) return nullptr;
    m->ml_Kind = kEntryMarker;
    // A marker is an entry of no length: start and end coincide.
    m->ml_Position = m->ml_End = position;
    m->ml_StartChannel = m->ml_EndChannel = -1;
    SetMarkerName(m, name);
    InsertMarkerSorted(project, m, 0);
    project->pi_CurrentMarker = m;
    return m;
  }

  // A new range over [start, end), refused when one with those bounds exists.
  MarkerListEntry* NewRange(int64_t start, int64_t end, const char* name) {
    // Reading the same regions twice therefore adds no second copy. Null also stands for a failed
    // allocation, so callers can't tell the two apart.
    for (MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&project->pi_Ranges); r; r = ListNextAs(r)) {
      if (r->ml_Position == start && r->ml_End == end) return nullptr;
    }
    MarkerListEntry* r = CreateMarkerListEntry();
    if (r == nullptr) return nullptr;
    r->ml_Kind = kEntryRange;
    r->ml_Position = start;
    r->ml_End = end;
    r->ml_StartChannel = r->ml_EndChannel = -1;
    SetMarkerName(r, name);
    ListAddTail(&project->pi_Ranges, &r->node, &project->pi_RangeCount, kListIndexLists);
    project->pi_CurrentRangeEntry = r;
    return r;
  }

  void Cue(const uint8_t* p, size_t size) {
    if (size < 4) return;
    // The count is what the chunk says, but never more than it holds.
    const uint64_t held = (size - 4) / kCuePointBytes;
    // A 62-byte body holds (62 - 4) / 24 = 2 whole points, so a stated count of 1000 is cut to 2.
    const uint64_t count = std::min<uint64_t>(Le32(p), held);
    for (uint64_t k = 0; k < count; ++k) {
      const uint8_t* c = p + 4 + kCuePointBytes * k;
      const uint32_t id = Le32(c);
      int64_t derived = 0;
      // The block start is a byte offset and is turned into frames: 176400 with a block of 4 bytes
      // gives 44100, to which the sample offset is added. Without a known block size, or with
      // decoded samples, nothing is derived.
      if (pcm && blockAlign > 0) derived = static_cast<int64_t>(Le32(c + 16) / static_cast<uint32_t>(blockAlign)) + Le32(c + 20);
      int64_t position = Le32(c + 4);
      // A position field below 100 gives way to the derived one if that lies inside the project; a
      // larger one is taken as it stands. Points written by PutCuesAndTexts have block start 0 and
      // the position as sample offset, so both ways agree for them.
      if (position < 100 && derived > 0 && derived < project->pi_Length) position = derived;
      char name[16];
      // The number serves as the name until a label replaces it.
      std::snprintf(name, sizeof name, "%ld", static_cast<long>(id));
      MarkerListEntry* m = NewMarker(position, name);
      if (m == nullptr) continue;
      m->ml_CueId = id;
      m->ml_State |= kMarkerStateFromCue;
      // With a repeated id the later marker takes the map entry; the earlier one stays in the
      // project but no label reaches it.
      markers[id] = m;
      ++cuePoints;
    }
  }

  void Label(const uint8_t* p, size_t size) {
    if (size < 4) return;
    const uint32_t id = Le32(p);
    const std::string text = ChunkText(p + 4, size - 4);
    auto it = markers.find(id);
    if (it != markers.end()) {
      MarkerListEntry* m = it->second;
      SetMarkerName(m, text.c_str());
      m->ml_State |= kMarkerStateFromCue;
      MarkerListEntry* survivor = m;
      // Once the merge has kept another entry, the id must leave the map, or a following region
      // text would work on a marker that was merged away.
      if (MergeDuplicateMarker(project, m, 0, &survivor) && survivor != m) markers.erase(it);
    }
    auto r = ranges.find(id);
    if (r != ranges.end()) SetMarkerName(r->second, text.c_str());
  }

  void RegionText(const uint8_t* p, size_t size) {
    // The 20 bytes are the id, the length, the purpose code and four 16-bit words; the text behind
    // them is not read.
    if (size < 20) return;
    const uint32_t id = Le32(p);
    auto it = markers.find(id);
    if (it == markers.end()) return;
    MarkerListEntry* m = it->second;
    // Replaces the marker by a range: a cue point at 1000 with the length 500 becomes [1000,
    // 1500). The position has to be read and the map entry dropped before the marker is deleted.
    // If a range with those bounds exists, the marker is still gone and no new range appears.
    const int64_t start = m->ml_Position;
    const int64_t end = start + static_cast<int64_t>(Le32(p + 4));
    markers.erase(it);
    DeleteMarker(project, m, 0);
    char name[24];
    // The first range of an empty list is named F2, the next F3.
    std::snprintf(name, sizeof name, "F%ld", static_cast<long>(project->pi_RangeCount + 2));
    MarkerListEntry* r = NewRange(start, end, name);
    if (r == nullptr) return;
    r->ml_CueId = id;
    r->ml_State |= kMarkerStateFromCue;
    ranges[id] = r;
  }

  // Walks the sub-chunks of a LIST body (after its type), each bounded by
  // the list.
  template <class F>
  static void SubChunks(const uint8_t* p, size_t size, F&& visit) {
    size_t q = 0;
    // The condition guarantees a whole sub-chunk header and keeps the subtractions below from
    // wrapping around zero.
    while (q + 8 <= size) {
      const uint32_t declared = Le32(p + q + 4);
      const size_t avail = std::min<size_t>(declared, size - q - 8);
      // The visitor gets the clipped length for reading and the declared one as well, so it can
      // tell an empty chunk from one that was cut off.
      visit(p + q, p + q + 8, avail, declared);
      if (declared > size - q - 8) break;  // runs past the list: nothing behind it
      // A declared size of 5 steps 8 + 5 + 1 = 14 bytes on. If the last pad byte is absent, q
      // lands past the end and the loop stops.
      q += 8 + static_cast<size_t>(declared) + (declared & 1);
    }
  }

  void List(const uint8_t* p, size_t size) {
    if (size < 4) return;
    if (IdIs(p, "adtl")) {
      SubChunks(p + 4, size - 4, [&](const uint8_t* id, const uint8_t* body, size_t avail, uint32_t) {
        if (IdIs(id, "labl")) Label(body, avail);
        else if (IdIs(id, "ltxt")) RegionText(body, avail);
      });
    } else if (IdIs(p, "INFO")) {
      SubChunks(p + 4, size - 4, [&](const uint8_t* id, const uint8_t* body, size_t avail, uint32_t declared) {
        // A chunk of declared size 0 leaves the slot's text alone, while one holding just a zero
        // byte replaces it with an empty text.
        if (declared == 0) return;
        for (int slot = 0; slot < kInfoTextSlots; ++slot) {
          if (IdIs(id, kInfoTextIds[slot])) NewInfoText(project, slot, ChunkText(body, avail).c_str());
        }
      });
    }
  }

  void SampleLoops(const uint8_t* p, size_t size) {
    if (size < static_cast<size_t>(kSampleLoopHeaderBytes)) return;
    const uint64_t held = (size - kSampleLoopHeaderBytes) / kSampleLoopBytes;
    const uint64_t loops = std::min<uint64_t>(Le32(p + 28), held);
    // Done after the header check, so a chunk too short to hold a header leaves the project's
    // former loop block in place.
    FreeProjektSampleLoops(project);
    // Two loops take 36 + 2 * 24 = 84 bytes. Whatever follows the loops in the chunk is not
    // copied.
    const int64_t bytes = kSampleLoopHeaderBytes + kSampleLoopBytes * static_cast<int64_t>(loops);
    auto* block = static_cast<uint8_t*>(MyGlobalAllocMemPtr(bytes, mem::kProjekt));
    if (block != nullptr) {
      std::memcpy(block, p, static_cast<size_t>(bytes));
      // The stored count must match the loops really copied, not the number the file claimed.
      Set32(block + 28, static_cast<uint32_t>(loops));
      project->pi_SampleLoops = block;
      project->pi_SampleLoopBytes = static_cast<int32_t>(bytes);
    }
    if (loops == 0) return;
    const int64_t start = Le32(p + kSampleLoopHeaderBytes + 8);
    const int64_t end = Le32(p + kSampleLoopHeaderBytes + 12);
    // A loop ending before it starts marks nothing: taken as it stands it
    // would leave the marked range inverted for every edit after it.
    if (start <= end && start < project->pi_Length && end < project->pi_Length) {
      project->pi_RangeInfo.ri_Left = start;
      // The file names the last frame of the loop, the project the frame behind it: 1000 to 1999
      // becomes left 1000, right 2000. PutSampleLoops takes the 1 off again.
      project->pi_RangeInfo.ri_Right = end + 1;
    }
  }

  void Tempo(const uint8_t* p, size_t size) {
    // Starting from zeros, a short chunk yields a record whose missing tail is zero; a longer one
    // is cut at the record size.
    uint8_t record[kLoopInfoBytes] = {};
    // An empty chunk's body may have no storage at all.
    if (size > 0) std::memcpy(record, p, std::min<size_t>(size, kLoopInfoBytes));
    std::memcpy(project->pi_LoopInfo, record, kLoopInfoBytes);
    // A record without a tempo leaves the project's own.
    const double tempo = GetLoopInfoValue(record, 0);
    // A zeroed tempo reads as 0.0, which lies below the valid range and so fails this test.
    if (IsValidTempo(tempo)) project->pi_Tempo = tempo;
  }

  void Chirp(const uint8_t* p, size_t size) {
    // Words the chunk does not reach become 0 instead of keeping the project's values.
    uint8_t words[12] = {};
    if (size > 0) std::memcpy(words, p, std::min<size_t>(size, sizeof words));
    for (int i = 0; i < 3; ++i) project->pi_Chrp[i] = Le32(words + 4 * i);
  }
};

// ---- writing -----------------------------------------------------------------------

bool IsTake(const MarkerListEntry* range) { return std::strncmp(NameOf(range), "Take", 4) == 0; }

// Writes the loops the project read, with the marked range as the first. An unmarked project with
// no stored block writes nothing, and one with two or more stored loops writes them unchanged. A
// marked range adds a loop where none is stored.
void PutSampleLoops(ProjektInfo* p, std::vector<uint8_t>& out) {
  const bool marked = p->pi_RangeInfo.ri_Left < p->pi_RangeInfo.ri_Right;
  const uint32_t loopStart = static_cast<uint32_t>(p->pi_RangeInfo.ri_Left);
  const uint32_t loopEnd = static_cast<uint32_t>(p->pi_RangeInfo.ri_Right - 1);
  std::vector<uint8_t> body;
  if (p->pi_SampleLoops != nullptr && p->pi_SampleLoopBytes >= kSampleLoopHeaderBytes) {
    // The count comes from the length of the block, not from its header word.
    const uint32_t loops = static_cast<uint32_t>((p->pi_SampleLoopBytes - kSampleLoopHeaderBytes) / kSampleLoopBytes);
    if (!marked && loops == 1) return;  // the loop was the marked range, now gone
    uint8_t* block = p->pi_SampleLoops;
    if (marked && loops > 0) {
      // Written into the project's own block, not just the output, so the stored loop follows the
      // marked range from here on. A range from 1000 to 2000 is stored as 1000 and 1999.
      Set32(block + kSampleLoopHeaderBytes + 8, loopStart);
      Set32(block + kSampleLoopHeaderBytes + 12, loopEnd);
    }
    body.assign(block, block + kSampleLoopHeaderBytes + kSampleLoopBytes * loops);
    if (marked && loops == 0) {
      body.resize(kSampleLoopHeaderBytes + kSampleLoopBytes, 0);
      Set32(body.data() + kSampleLoopHeaderBytes + 8, loopStart);
      Set32(body.data() + kSampleLoopHeaderBytes + 12, loopEnd);
    }
    Set32(body.data() + 28, static_cast<uint32_t>((body.size() - kSampleLoopHeaderBytes) / kSampleLoopBytes));
    // The sampler data behind the loops is not kept; a header that still
    // counted it would send readers past the chunk.
    Set32(body.data() + 32, 0);
  } else {
    if (!marked) return;
    // Header fields and loop fields not set below stay 0.
    body.assign(kSampleLoopHeaderBytes + kSampleLoopBytes, 0);
    Set32(body.data() + 28, 1);
    Set32(body.data() + kSampleLoopHeaderBytes + 8, loopStart);
    Set32(body.data() + kSampleLoopHeaderBytes + 12, loopEnd);
  }
  PutChunk(out, "smpl", body);
}

void PutCuesAndTexts(ProjektInfo* p, std::vector<uint8_t>& out, int64_t filePosition) {
  std::vector<MarkerListEntry*> marks;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) marks.push_back(m);
  // Ranges with their index in the range list: takes are left out but still
  // count, so identifiers may skip numbers.
  std::vector<std::pair<MarkerListEntry*, uint32_t>> ranges;
  // Counted in the loop header, so takes advance it as well.
  uint32_t index = 0;
  for (MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); r; r = ListNextAs(r), ++index) {
    if (!IsTake(r)) ranges.emplace_back(r, index);
  }
  const int64_t estimate = 32 * static_cast<int64_t>(marks.size()) + 60 * static_cast<int64_t>(ranges.size());
  // Ten markers and five ranges are reckoned as 320 + 300 = 620 bytes; the sum must stay below the
  // limit. Returning here leaves the entries' former cue ids untouched, since ids are handed out
  // further down.
  if (filePosition + estimate >= kCueChunkFileLimit) return;

  std::vector<uint8_t> cue;
  Put32(cue, static_cast<uint32_t>(marks.size() + ranges.size()));
  auto point = [&](MarkerListEntry* e, uint32_t id) {
    const uint32_t position = static_cast<uint32_t>(e->ml_Position);
    // The id is kept in the entry because the label and region text loops below refer to their
    // points through it.
    e->ml_CueId = id;
    Put32(cue, id);
    Put32(cue, position);
    PutId(cue, "data");
    Put32(cue, 0);
    Put32(cue, 0);
    Put32(cue, position);
  };
  for (size_t i = 0; i < marks.size(); ++i) point(marks[i], static_cast<uint32_t>(i));
  // Marker ids come first, so the two groups can't collide. With three markers and the ranges A, a
  // take and B, the markers get 0 to 2, A gets 3 and B gets 5.
  for (const auto& [r, at] : ranges) point(r, static_cast<uint32_t>(marks.size()) + at);
  // Written even with no entries: a count of 0 here, and below a list that holds just its type.
  PutChunk(out, "cue ", cue);

  std::vector<uint8_t> list;
  PutId(list, "adtl");
  for (MarkerListEntry* m : marks) {
    std::vector<uint8_t> label;
    Put32(label, m->ml_CueId);
    const std::string name = platform::Utf8ToCp1252(NameOf(m));
    label.insert(label.end(), name.begin(), name.end());
    label.push_back(0);
    PutChunk(list, "labl", label);
  }
  for (const auto& entry : ranges) {
    MarkerListEntry* r = entry.first;
    std::vector<uint8_t> text;
    Put32(text, r->ml_CueId);
    // The region gives its length, not its end; the start is the position of the cue point with
    // the same id. These fields make exactly the 20 bytes RegionText asks for.
    Put32(text, static_cast<uint32_t>(r->ml_End - r->ml_Position));
    PutId(text, "rgn ");
    for (int i = 0; i < 4; ++i) Put16(text, 0);  // country, language, dialect, code page
    PutChunk(list, "ltxt", text);
  }
  PutChunk(out, "LIST", list);
}

}  // namespace

// ---- the tempo and loop record ------------------------------------------------------------

double LoopInfoFixedPoint(int32_t integer, int32_t fraction) {
  // An integer of 123 with a fraction of 50000000 gives 123.5.
  if (fraction == 0) return integer;
  return integer + fraction * 1e-8;
}

double GetLoopInfoValue(const uint8_t* loopInfo, int index) {
  if (loopInfo == nullptr || index < 0 || index > 2) return 0.0;
  // Each value is a pair of 32-bit words, the integer part first and the fraction right behind it.
  const uint8_t* v = loopInfo + kLoopValueOffsets[index];
  return LoopInfoFixedPoint(static_cast<int32_t>(Le32(v)), static_cast<int32_t>(Le32(v + 4)));
}

bool SetLoopInfoTempo(uint8_t* loopInfo, double tempo, bool keepValid) {
  if (loopInfo == nullptr) return false;
  // The test looks at value 1, while the tempo goes into value 0: a valid tempo already in value 0
  // does not prevent the change.
  if (keepValid && IsLoopInfoValueValidTempo(loopInfo, 1)) return false;
  // Tempos beyond the 32-bit integer part are no tempos; they are not
  // stored rather than wrapped.
  if (!(std::fabs(tempo) < 2147483647.0)) return false;
  const double whole = std::trunc(tempo);
  const int32_t integer = static_cast<int32_t>(whole);
  // 123.5 splits into 123 and 50000000. Truncation can drop the last place: 120.1 is stored with
  // the fraction 9999999. For a negative tempo both parts are negative, so their sum still comes
  // out right.
  const int32_t fraction = static_cast<int32_t>((tempo - whole) * 1e8);
  Set32(loopInfo + kLoopValueOffsets[0], static_cast<uint32_t>(integer));
  Set32(loopInfo + kLoopValueOffsets[0] + 4, static_cast<uint32_t>(fraction));
  return true;
}

bool IsValidTempo(double tempo) { return tempo >= 2.0 && tempo <= 240.0; }

bool IsLoopInfoValueValidTempo(const uint8_t* loopInfo, int index) {
  return IsValidTempo(GetLoopInfoValue(loopInfo, index));
}

int GetLoopInfoMaterialKind(const uint8_t* loopInfo) {
  // The byte is passed on as stored, without a check of its range.
  return loopInfo == nullptr ? 0 : loopInfo[kLoopInfoMaterialKindOffset];
}

bool ScaleProjektTempo(ProjektInfo* project, double factor) {
  // A factor of practically zero would wipe out the tempos and is ignored.
  if (project == nullptr || std::fabs(factor) < 1e-6) return false;
  if (IsValidTempo(project->pi_Tempo)) project->pi_Tempo *= factor;
  if (IsLoopInfoValueValidTempo(project->pi_LoopInfo, 0)) {
    // The record is judged and scaled apart from the project tempo, so one may change without the
    // other. Since valid values are kept, a record whose value 1 is a valid tempo keeps its value
    // 0 as well.
    SetLoopInfoTempo(project->pi_LoopInfo, factor * GetLoopInfoValue(project->pi_LoopInfo, 0), true);
  }
  return false;
}

// ---- INFO texts and cue ids ------------------------------------------------------------

std::vector<uint8_t> InfoTextBytes(const char* text) {
  const std::string bytes = platform::Utf8ToCp1252(text != nullptr ? text : "");
  std::vector<uint8_t> body(bytes.begin(), bytes.end());
  // The terminator makes the body at least one byte long, even for a null text.
  body.push_back(0);
  return body;
}

void DeleteInfoText(char* text) {
  // The size handed back is measured from the text, so it must equal the size allocated: a held
  // text may be replaced, but not shortened in place.
  if (text != nullptr) MyGlobalFreeMemPtr(text, static_cast<int64_t>(std::strlen(text) + 1), mem::kPoolMemory);
}

char* NewInfoText(ProjektInfo* project, int slot, const char* text) {
  if (project == nullptr || slot < 0 || slot >= kInfoTextSlots || text == nullptr) return nullptr;
  char*& held = project->pi_InfoTexts[slot];
  // The old text is freed before the new one is copied, so `text` must not point into this slot.
  // If the allocation fails, the slot is left null and the old text is gone.
  DeleteInfoText(held);
  const size_t n = std::strlen(text);
  held = static_cast<char*>(MyGlobalAllocMemPtr(static_cast<int64_t>(n + 1), mem::kPoolMemory));
  if (held != nullptr) std::memcpy(held, text, n + 1);
  return held;
}

void SetInfoText(ProjektInfo* project, int slot, const char* text) {
  if (project == nullptr || slot < 0 || slot >= kInfoTextSlots || text == nullptr) return;
  if (*text != 0) {
    NewInfoText(project, slot, text);
    return;
  }
  DeleteInfoText(project->pi_InfoTexts[slot]);
  project->pi_InfoTexts[slot] = nullptr;
}

void CopyProjektInfoTexts(const ProjektInfo* from, ProjektInfo* to) {
  // Copying a project onto itself would have each slot freed while it is still the source.
  if (from == nullptr || to == nullptr || from == to) return;
  for (int slot = 0; slot < kInfoTextSlots; ++slot) {
    // Null slots are passed over, but an empty text held in `from` clears the slot in `to`.
    if (from->pi_InfoTexts[slot] != nullptr) SetInfoText(to, slot, from->pi_InfoTexts[slot]);
  }
}

MarkerListEntry* FindMarkerByCueId(ProjektInfo* project, uint32_t id) {
  return project != nullptr ? FindByCueId(&project->pi_Markers[0], id) : nullptr;
}

MarkerListEntry* FindRangeByCueId(ProjektInfo* project, uint32_t id) {
  return project != nullptr ? FindByCueId(&project->pi_Ranges, id) : nullptr;
}

// ---- reading and writing ---------------------------------------------------------------

int ReadWaveMetadataChunks(ProjektInfo* project, MmioHandle file) {
  if (project == nullptr || file == nullptr) return -1;
  const int64_t length = MmioLength(file);
  uint8_t form[12];
  if (length < 12 || MmioReadAt(file, form, 12, 0) != 12 || !IdIs(form, "RIFF") || !IdIs(form + 8, "WAVE")) {
    return -1;
  }
  // The form ends where its size says, or at the end of a file cut short
  // (streaming writers leave 0 or -1 there).
  const int64_t declared = 8 + static_cast<int64_t>(Le32(form + 4));
  // A size word of 36 ends the form at 44. A word of 0 gives 8, less than the form header itself,
  // so the end of the file is used.
  const int64_t formEnd = declared >= 12 && declared <= length ? declared : length;

  struct Chunk {
    uint8_t id[4];
    int64_t body;
    int64_t avail;
  };
  // The whole form is indexed before a chunk is interpreted, so the block size is known to the cue
  // points even if "fmt " comes after them.
  std::vector<Chunk> chunks;
  Reader reader(project);
  for (int64_t pos = 12; pos + 8 <= formEnd && static_cast<int>(chunks.size()) < kChunkWalkLimit;) {
    uint8_t header[8];
    if (MmioReadAt(file, header, 8, pos) != 8) break;
    const int64_t size = Le32(header + 4);
    // Body offsets count from the start of the file; the available length is what the form really
    // has left of the declared one.
    Chunk c{{header[0], header[1], header[2], header[3]}, pos + 8, std::min(size, formEnd - (pos + 8))};
    chunks.push_back(c);
    // The block size is the 16-bit word at offset 12 of the format chunk, hence at least 14 bytes.
    if (IdIs(c.id, "fmt ") && c.avail >= 14) {
      uint8_t align[2];
      if (MmioReadAt(file, align, 2, c.body + 12) == 2) reader.blockAlign = Le16(align);
    }
    if (c.avail < size) break;  // cut short: the damage ends the walk
    // A 5-byte chunk at 12 has its body at 20 and its successor at 26, past the pad byte.
    pos = c.body + size + (size & 1);
  }
  // Samples served by a decoder are not the file's blocks: block offsets
  // say nothing about their positions.
  reader.pcm = GetProjectReader(project) == nullptr;

  std::vector<uint8_t> body;
  // File order matters: a label or region text takes effect only if the cue point it names was
  // read earlier.
  for (const Chunk& c : chunks) {
    const bool wanted = IdIs(c.id, "cue ") || IdIs(c.id, "LIST") || IdIs(c.id, "smpl") || IdIs(c.id, "tuno") ||
                        IdIs(c.id, "chrp");
    if (!wanted) continue;
    const int64_t n = std::min(c.avail, kChunkReadLimit);
    body.resize(static_cast<size_t>(n));
    // An empty body skips the read and still reaches its handler. A failed read ends the loop, and
    // what earlier chunks brought stays in the project.
    if (n > 0 && MmioReadAt(file, body.data(), n, c.body) != n) break;
    const size_t size = body.size();
    if (IdIs(c.id, "cue ")) reader.Cue(body.data(), size);
    else if (IdIs(c.id, "LIST")) reader.List(body.data(), size);
    else if (IdIs(c.id, "smpl")) reader.SampleLoops(body.data(), size);
    else if (IdIs(c.id, "tuno")) reader.Tempo(body.data(), size);
    else reader.Chirp(body.data(), size);
  }
  return reader.cuePoints;
}

bool ProjektOwnsSampleLoopChunk(const ProjektInfo* project) {
  return project != nullptr && (project->pi_SampleLoops != nullptr ||
                                project->pi_RangeInfo.ri_Left < project->pi_RangeInfo.ri_Right);
}

std::vector<uint8_t> BuildCueAndLoopChunks(ProjektInfo* project, int64_t filePosition) {
  std::vector<uint8_t> out;
  if (project == nullptr) return out;
  PutSampleLoops(project, out);
  PutCuesAndTexts(project, out, filePosition);
  return out;
}

std::vector<uint8_t> BuildTempoChunks(const ProjektInfo* project) {
  std::vector<uint8_t> out;
  if (project == nullptr) return out;
  // The fraction of the tempo stays: a tempo of 123.5 comes back as 123.5.
  std::vector<uint8_t> tempo(project->pi_LoopInfo, project->pi_LoopInfo + kLoopInfoBytes);
  // The project's time signature replaces the one in the copied record; pi_LoopInfo itself is not
  // changed.
  Set32(tempo.data() + kLoopTimeSigNum, static_cast<uint32_t>(project->pi_TimeSigNum));
  Set32(tempo.data() + kLoopTimeSigDen, static_cast<uint32_t>(project->pi_TimeSigDen));
  PutChunk(out, "tuno", tempo);
  std::vector<uint8_t> chirp;
  for (uint32_t w : project->pi_Chrp) Put32(chirp, w);
  PutChunk(out, "chrp", chirp);
  return out;
}

std::vector<uint8_t> BuildWaveMetadataChunks(ProjektInfo* project, bool withMarkers, int64_t filePosition) {
  std::vector<uint8_t> out;
  if (project == nullptr) return out;
  // This step alters the project, so a call without markers leaves cue ids and the loop block as
  // they were.
  if (withMarkers) out = BuildCueAndLoopChunks(project, filePosition);
  std::vector<uint8_t> info;
  PutId(info, "INFO");
  for (int slot = 0; slot < kInfoTextSlots; ++slot) {
    const char* text = project->pi_InfoTexts[slot];
    // Null and empty texts get no sub-chunk; with none at all the list still goes out as 12 bytes,
    // its header and the type.
    if (text == nullptr || *text == 0) continue;
    PutChunk(info, kInfoTextIds[slot], InfoTextBytes(text));
  }
  PutChunk(out, "LIST", info);
  const std::vector<uint8_t> tempo = BuildTempoChunks(project);
  out.insert(out.end(), tempo.begin(), tempo.end());
  return out;
}

}  // namespace rx
