#include "engine/services/import_wavemarkers.h"

#include <cstring>
#include <map>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/storage/mmiofile.h"

namespace rx {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

}  // namespace

int ReadWaveMarkerChunks(ProjektInfo* project, const std::string& path) {
  if (project == nullptr) return 0;
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return 0;
  const int64_t length = MmioLength(h);
  uint8_t form[12];
  std::map<uint32_t, int64_t> cues;
  std::map<uint32_t, std::string> names;
  if (MmioReadAt(h, form, 12, 0) == 12 && std::memcmp(form, "RIFF", 4) == 0 &&
      std::memcmp(form + 8, "WAVE", 4) == 0) {
    int64_t pos = 12;
    for (int i = 0; i < 1000 && pos + 8 <= length; ++i) {
      uint8_t hdr[8];
      if (MmioReadAt(h, hdr, 8, pos) != 8) break;
      const uint32_t size = Le32(hdr + 4);
      const int64_t body = pos + 8;
      const int64_t avail = std::min<int64_t>(size, length - body);
      if (std::memcmp(hdr, "cue ", 4) == 0 && avail >= 4 && avail < (1 << 24)) {
        std::vector<uint8_t> b(static_cast<size_t>(avail));
        if (MmioReadAt(h, b.data(), avail, body) == avail) {
          const uint32_t n = Le32(b.data());
          for (uint32_t k = 0; k < n && 4 + 24 * (static_cast<int64_t>(k) + 1) <= avail; ++k) {
            const uint8_t* c = b.data() + 4 + 24 * k;
            cues[Le32(c)] = Le32(c + 20);  // sample offset
          }
        }
      } else if (std::memcmp(hdr, "LIST", 4) == 0 && avail >= 4 && avail < (1 << 24)) {
        std::vector<uint8_t> b(static_cast<size_t>(avail));
        if (MmioReadAt(h, b.data(), avail, body) == avail && std::memcmp(b.data(), "adtl", 4) == 0) {
          int64_t q = 4;
          while (q + 8 <= avail) {
            const uint32_t sz = Le32(b.data() + q + 4);
            if (std::memcmp(b.data() + q, "labl", 4) == 0 && sz >= 4 && q + 8 + sz <= avail) {
              const char* t = reinterpret_cast<const char*>(b.data() + q + 12);
              names[Le32(b.data() + q + 8)] = std::string(t, strnlen(t, sz - 4));
            }
            q += 8 + static_cast<int64_t>(sz) + (sz & 1);
          }
        }
      }
      pos = body + static_cast<int64_t>(size) + (size & 1);
    }
  }
  MyClose(h);
  int added = 0;
  for (const auto& [id, position] : cues) {
    MarkerListEntry* m = CreateMarkerListEntry();
    if (m == nullptr) break;
    m->ml_Kind = kEntryMarker;
    m->ml_Position = position;
    m->ml_End = position;
    auto it = names.find(id);
    SetMarkerName(m, it != names.end() ? it->second.c_str() : "");
    ListAddTail(&project->pi_Markers[0], &m->node, &project->pi_MarkerCount[0], kListIndexLists);
    ++added;
  }
  return added;
}

std::vector<uint8_t> BuildWaveMarkerChunks(const ProjektInfo* project) {
  std::vector<uint8_t> out;
  if (project == nullptr) return out;
  std::vector<const MarkerListEntry*> marks;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m;
       m = ListNextAs(m)) {
    if (m->ml_Kind == kEntryMarker && m->ml_Position >= 0 && m->ml_Position <= 0xFFFFFFFFll) {
      marks.push_back(m);
    }
  }
  if (marks.empty()) return out;
  PutId(out, "cue ");
  Put32(out, static_cast<uint32_t>(4 + 24 * marks.size()));
  Put32(out, static_cast<uint32_t>(marks.size()));
  for (size_t i = 0; i < marks.size(); ++i) {
    const uint32_t pos = static_cast<uint32_t>(marks[i]->ml_Position);
    Put32(out, static_cast<uint32_t>(i + 1));
    Put32(out, pos);
    PutId(out, "data");
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, pos);
  }
  std::vector<uint8_t> list;
  PutId(list, "adtl");
  for (size_t i = 0; i < marks.size(); ++i) {
    const char* name = marks[i]->ml_Name != nullptr ? marks[i]->ml_Name : "";
    const size_t len = std::strlen(name) + 1;
    PutId(list, "labl");
    Put32(list, static_cast<uint32_t>(4 + len));
    Put32(list, static_cast<uint32_t>(i + 1));
    list.insert(list.end(), name, name + len);
    if ((4 + len) & 1) list.push_back(0);
  }
  PutId(out, "LIST");
  Put32(out, static_cast<uint32_t>(list.size()));
  out.insert(out.end(), list.begin(), list.end());
  return out;
}

}  // namespace rx
