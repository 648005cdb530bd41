#include "engine/import/viewmemory.h"

#include <cstring>
#include <map>
#include <mutex>

#include "engine/project/projects.h"

namespace rx {
namespace {

using projectfile::StoredView;
using projectfile::ViewMemoryChunk;

// An entry is believed only while the record still names the same project,
// so a project made later at the same address never inherits views.
struct Entry {
  ProjektViewMemories mem;
  int64_t created = 0;
  char name[260] = {};
};

std::mutex g_mutex;
std::map<const ProjektInfo*, Entry>& Entries() {
  static std::map<const ProjektInfo*, Entry> entries;
  return entries;
}

bool SameProject(const Entry& e, const ProjektInfo* p) {
  return e.created == p->pi_Created && std::strncmp(e.name, p->pi_Name, sizeof e.name) == 0;
}

// The span words are 32 bits in the file.
int64_t Span(const ViewMemoryChunk& r, size_t off) { return static_cast<int64_t>(r.I32(off)); }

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
  r.SetI32(span, static_cast<int32_t>(part.start));
  r.SetI32(span + 4, static_cast<int32_t>(part.end));
  r.SetI32(used, part.used);
  if (tail != 0) {
    r.SetI32(tail, part.tailWords[0]);
    r.SetI32(tail + 4, part.tailWords[1]);
  }
}

}  // namespace

void ApplyStoredViews(ProjektInfo* project, const std::vector<StoredView>& views) {
  if (project == nullptr) return;
  Entry e;
  bool any = false;
  for (const StoredView& v : views) {
    if (!v.rec.Valid()) continue;
    const int pane = v.rec.I32(ViewMemoryChunk::kPane);
    const int slot = v.rec.I32(ViewMemoryChunk::kSlot);
    ViewMemorySlot& s = e.mem.slots[pane][slot];
    if (v.zoomOnly) {
      ReadPart(v.rec, 8, 16, 24, 64, &s.zoom);
    } else {
      ReadPart(v.rec, 8, 16, 24, 64, &s.view);
      ReadPart(v.rec, 28, 36, 44, 0, &s.zoom);
    }
    any = true;
  }
  for (int slot = 0; slot < 4; ++slot) {
    if (e.mem.slots[0][slot].view.used != 0) e.mem.viewButtons |= 1u << slot;
    if (e.mem.slots[0][slot].zoom.used != 0) e.mem.zoomButtons |= 1u << slot;
  }
  e.created = project->pi_Created;
  std::memcpy(e.name, project->pi_Name, sizeof e.name);
  e.name[sizeof e.name - 1] = '\0';
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& all = Entries();
  // Entries of records that are no longer open projects go on the way.
  for (auto it = all.begin(); it != all.end();) {
    if (it->first != project && !IsValidPhysicalPI(it->first)) {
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

bool GetProjektViewMemories(const ProjektInfo* project, ProjektViewMemories* out) {
  if (project == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& all = Entries();
  auto it = all.find(project);
  if (it == all.end()) return false;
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

void ForgetProjektViewMemories(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Entries().erase(project);
}

}  // namespace rx
