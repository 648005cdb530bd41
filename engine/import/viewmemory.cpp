/*
 * Keeps the view memories of projects in one process-wide map, keyed by the address of the project
 * record and guarded by one mutex. A load fills an entry through ApplyStoredViews. The project's
 * window then claims that entry once with TakeLoadedViewMemories or replaces it with
 * SetProjektViewMemories, and either way the entry becomes live. A save goes the other way: the
 * two Store functions copy the entry out and turn it into file records. Lookups check the entry
 * against the record's creation time and name, since an address alone can be reused.
 */
#include "engine/import/viewmemory.h"

#include <cstring>
#include <map>
#include <mutex>

#include "engine/project/projects.h"

namespace rx {
namespace {

using projectfile::StoredView;
using projectfile::ViewMemoryChunk;
using projectfile::ViewSpanChunk;

// An entry is believed only while the record still names the same project,
// so a project made later at the same address never inherits views.
struct Entry {
  ProjektViewMemories mem;
  int64_t created = 0;
  char name[260] = {};
  // Kept by the project's open window, which forgets it when it closes: a
  // save under a new name still finds it.
  bool live = false;
};

// Guards Entries() and is not recursive. Keep calls IsValidPhysicalPI and IsValidVip while holding
// it, so neither may call back into the functions here.
std::mutex g_mutex;
std::map<const ProjektInfo*, Entry>& Entries() {
  static std::map<const ProjektInfo*, Entry> entries;
  return entries;
}

// A live entry skips only the name test; the creation time must match in both cases.
bool SameProject(const Entry& e, const ProjektInfo* p) {
  return e.created == p->pi_Created && (e.live || std::strncmp(e.name, p->pi_Name, sizeof e.name) == 0);
}

// The span words are 32 bits in the file.
int64_t Span(const ViewMemoryChunk& r, size_t off) { return static_cast<int64_t>(r.I32(off)); }

// The offsets are byte positions in the record. A tail of 0 means that the record has no tail
// words for this part, and the part's own are then left as they were. The record has no pane
// count, so `panes` is not touched here.
void ReadPart(const ViewMemoryChunk& r, size_t words, size_t span, size_t used, size_t tail,
              ViewMemoryPart* part) {
  part->words[0] = r.I32(words);
  part->words[1] = r.I32(words + 4);
  part->start = Span(r, span);
  part->end = Span(r, span + 4);
  part->used = r.I32(used);
  if (tail != 0) {
    part->tailWords[0] = r.I32(tail);
    part->tailWords[1] = r.I32(tail + 4);
  }
}

void WritePart(ViewMemoryChunk& r, size_t words, size_t span, size_t used, size_t tail,
               const ViewMemoryPart& part) {
  r.SetI32(words, part.words[0]);
  r.SetI32(words + 4, part.words[1]);
  // Only the low 32 bits of a bound fit here: a start of 4294967396 (2^32 + 100) is written as
  // 100. StoreProjektViewSpans supplies the full value.
  r.SetI32(span, static_cast<int32_t>(part.start));
  r.SetI32(span + 4, static_cast<int32_t>(part.end));
  r.SetI32(used, part.used);
  if (tail != 0) {
    r.SetI32(tail, part.tailWords[0]);
    r.SetI32(tail + 4, part.tailWords[1]);
  }
}

// A 64-bit section for the 32-bit one the record held, when they agree.
void Widen(int64_t* value, int64_t wide) {
  // With 100 in the record, a wide value of 4294967396 has the same low half and is taken; with
  // 200 in the record it is refused and 200 stays. Start and end are judged separately.
  if (static_cast<int32_t>(wide) == static_cast<int32_t>(*value)) *value = wide;
}

// Stores an entry for the project (none when `any` is false) and lets
// entries of records that are no longer open projects go.
void Keep(ProjektInfo* project, Entry e, bool any) {
  e.created = project->pi_Created;
  std::memcpy(e.name, project->pi_Name, sizeof e.name);
  e.name[sizeof e.name - 1] = '\0';
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& all = Entries();
  for (auto it = all.begin(); it != all.end();) {
    // The project being stored is exempt from the test, so its entry survives even if it does not
    // count as open yet.
    if (it->first != project && !IsValidPhysicalPI(it->first) && !IsValidVip(it->first)) {
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  if (any) {
    all[project] = e;
  } else {
    all.erase(project);
  }
}

}  // namespace

void ApplyStoredViews(ProjektInfo* project, const std::vector<StoredView>& views,
                      const std::vector<ViewSpanChunk>& spans) {
  if (project == nullptr) return;
  Entry e;
  bool any = false;
  for (const StoredView& v : views) {
    if (!v.rec.Valid()) continue;
    const int pane = v.rec.I32(ViewMemoryChunk::kPane);
    const int slot = v.rec.I32(ViewMemoryChunk::kSlot);
    // The array is 3 by 4 and has no bounds check of its own; Valid() above must already have
    // refused other pane and slot numbers.
    ViewMemorySlot& s = e.mem.slots[pane][slot];
    // A zoom-only record has its zoom at offset 8, where a full record has its view. The full
    // record repeats the zoom at 28 without tail words, so those come from the zoom-only record
    // alone. When records repeat a slot, the later one wins for the fields it carries.
    if (v.zoomOnly) {
      ReadPart(v.rec, 8, 16, 24, 64, &s.zoom);
    } else {
      ReadPart(v.rec, 8, 16, 24, 64, &s.view);
      ReadPart(v.rec, 28, 36, 44, 0, &s.zoom);
    }
    any = true;
  }
  if (any) {
    for (const ViewSpanChunk& w : spans) {
      if (!w.Valid()) continue;
      ViewMemorySlot& s = e.mem.slots[w.I32(ViewSpanChunk::kPane)][w.I32(ViewSpanChunk::kSlot)];
      Widen(&s.view.start, w.I64(ViewSpanChunk::kViewStart));
      Widen(&s.view.end, w.I64(ViewSpanChunk::kViewEnd));
      Widen(&s.zoom.start, w.I64(ViewSpanChunk::kZoomStart));
      Widen(&s.zoom.end, w.I64(ViewSpanChunk::kZoomEnd));
      // Counts outside 1 to 3 become 0, the mark for not known. They are taken over even when
      // Widen refused the sections of the same chunk.
      const auto panes = [](int32_t n) { return n >= 1 && n <= 3 ? n : 0; };
      s.view.panes = panes(w.I32(ViewSpanChunk::kViewPanes));
      s.zoom.panes = panes(w.I32(ViewSpanChunk::kZoomPanes));
    }
  }
  // The button bits are derived from pane 0 alone: used views in slots 0 and 2 give 1 | 4 = 5.
  for (int slot = 0; slot < 4; ++slot) {
    if (e.mem.slots[0][slot].view.used != 0) e.mem.viewButtons |= 1u << slot;
    if (e.mem.slots[0][slot].zoom.used != 0) e.mem.zoomButtons |= 1u << slot;
  }
  // With no valid record, `any` is false and Keep removes whatever entry the project had before.
  Keep(project, e, any);
}

void SetProjektViewMemories(const ProjektInfo* project, const ProjektViewMemories& memories) {
  if (project == nullptr) return;
  Entry e;
  e.mem = memories;
  e.live = true;
  // The caller's button bits are ignored and worked out again, so they cannot disagree with the
  // slots.
  e.mem.viewButtons = e.mem.zoomButtons = 0;
  for (int slot = 0; slot < 4; ++slot) {
    if (e.mem.slots[0][slot].view.used != 0) e.mem.viewButtons |= 1u << slot;
    if (e.mem.slots[0][slot].zoom.used != 0) e.mem.zoomButtons |= 1u << slot;
  }
  // The cast is harmless because Keep only reads the record and uses its address as the key.
  // Passing true keeps an entry even when every slot is unused.
  Keep(const_cast<ProjektInfo*>(project), e, true);
}

std::vector<ViewSpanChunk> StoreProjektViewSpans(const ProjektInfo* project) {
  std::vector<ViewSpanChunk> spans;
  ProjektViewMemories mem;
  // Works on a copy, so the mutex is not held while the chunks are built. Unused slots are written
  // too, which makes 3 x 4 = 12 chunks.
  if (!GetProjektViewMemories(project, &mem)) return spans;
  for (int pane = 0; pane < 3; ++pane) {
    for (int slot = 0; slot < 4; ++slot) {
      const ViewMemorySlot& s = mem.slots[pane][slot];
      ViewSpanChunk w;
      w.SetI32(ViewSpanChunk::kPane, pane);
      w.SetI32(ViewSpanChunk::kSlot, slot);
      w.SetI64(ViewSpanChunk::kViewStart, s.view.start);
      w.SetI64(ViewSpanChunk::kViewEnd, s.view.end);
      w.SetI64(ViewSpanChunk::kZoomStart, s.zoom.start);
      w.SetI64(ViewSpanChunk::kZoomEnd, s.zoom.end);
      w.SetI32(ViewSpanChunk::kViewPanes, s.view.panes);
      w.SetI32(ViewSpanChunk::kZoomPanes, s.zoom.panes);
      spans.push_back(w);
    }
  }
  return spans;
}

bool GetProjektViewMemories(const ProjektInfo* project, ProjektViewMemories* out) {
  if (project == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& all = Entries();
  auto it = all.find(project);
  if (it == all.end()) return false;
  // An entry left by another project at this address is removed on sight, and the caller sees a
  // project without memories.
  if (!SameProject(it->second, project)) {
    all.erase(it);
    return false;
  }
  if (out != nullptr) *out = it->second.mem;
  return true;
}

std::vector<StoredView> StoreProjektViews(const ProjektInfo* project) {
  std::vector<StoredView> views;
  ProjektViewMemories mem;
  if (!GetProjektViewMemories(project, &mem)) return views;
  for (int pane = 0; pane < 3; ++pane) {
    for (int slot = 0; slot < 4; ++slot) {
      const ViewMemorySlot& s = mem.slots[pane][slot];
      // Gives 24 records, the full one before the zoom-only one of each slot. Only the second
      // carries the zoom's tail words.
      for (bool zoomOnly : {false, true}) {
        StoredView v;
        v.zoomOnly = zoomOnly;
        v.rec.SetI32(ViewMemoryChunk::kPane, pane);
        v.rec.SetI32(ViewMemoryChunk::kSlot, slot);
        if (zoomOnly) {
          WritePart(v.rec, 8, 16, 24, 64, s.zoom);
        } else {
          WritePart(v.rec, 8, 16, 24, 64, s.view);
          WritePart(v.rec, 28, 36, 44, 0, s.zoom);
        }
        views.push_back(v);
      }
    }
  }
  return views;
}

bool TakeLoadedViewMemories(const ProjektInfo* project, ProjektViewMemories* out) {
  if (project == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& all = Entries();
  const auto it = all.find(project);
  // The live flag is what makes this work once: after the first take, or after the window has set
  // its own memories, the answer is false.
  if (it == all.end() || it->second.live) return false;
  if (!SameProject(it->second, project)) {
    all.erase(it);
    return false;
  }
  it->second.live = true;
  if (out != nullptr) *out = it->second.mem;
  return true;
}

void ForgetProjektViewMemories(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Entries().erase(project);
}

}  // namespace rx
