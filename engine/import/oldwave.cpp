#include "engine/import/oldwave.h"

#include <string>

#include "engine/projectfile/old_formats.h"

namespace rx {
namespace {

void PutWord(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

bool ReadOldWaveTables(MmioHandle handle, projectfile::ProjectFileDocument* doc) {
  if (handle == nullptr || doc == nullptr) return false;
  const int64_t pos = MySeek(handle, 0, 2);
  const int64_t rest = MmioLength(handle) - pos;
  // The tables are small; a rest beyond this is no old project.
  if (pos < 0 || rest < 0 || rest > (int64_t{64} << 20)) return false;
  std::string tables(static_cast<size_t>(rest), '\0');
  if (rest > 0 && MmioReadAt(handle, tables.data(), rest, pos) != rest) return false;
  // The tables are those of the old arrangements, and the one reader of
  // those formats reads them: they are put behind an old arrangement of one
  // empty track.
  std::string bytes = "WOLBVIP3";
  PutWord(bytes, 0);
  const uint32_t header[9] = {0, 48, 12, 106, 0, 1, 0, 0, 44100};
  for (uint32_t w : header) PutWord(bytes, w);
  bytes.append(48, '\0');
  bytes += tables;
  projectfile::ProjectReadOptions options;
  options.trackLimit = 0;
  const projectfile::ProjectReadResult r = projectfile::ReadOldProjectBytes(bytes, options);
  if (!r.ok) return false;
  doc->ranges = r.doc.ranges;
  doc->markers[0] = r.doc.markers[0];
  doc->hasInfo = r.doc.hasInfo;
  doc->info = r.doc.info;
  return true;
}

}  // namespace rx
