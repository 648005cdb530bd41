/*
 * Walks the RIFF chunks of an arrangement held in memory and turns its file entries into paths
 * with sizes. For each entry a candidate path is built from the stored folder or full path,
 * checked by TrustedStoredPath and probed through sizeOf; if that fails, the bare name is tried in
 * the arrangement's own folder. What is found is sorted into two groups that are joined at the
 * end.
 */
#include "engine/projectfile/arrangement_audio_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/projectfile/project_records.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/storage/filenames.h"

namespace rx::projectfile {
namespace {

// A zero-ended text inside a fixed field.
std::string FieldText(const uint8_t* p, size_t size) {
  // The search stops at the field's end, so a field without a zero yields all its bytes and
  // nothing beyond.
  const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, size));
  return std::string(reinterpret_cast<const char*>(p), end ? static_cast<size_t>(end - p) : size);
}

// The path checks split at '/' alone, so this must run before them, or a ".." followed by a
// backslash would pass as part of a name.
std::string Slashed(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Ignores trailing slashes and letter case, so "/Music/" equals "/music". It only decides the
// group a file goes into; duplicates are found by exact path.
bool SameFolder(std::string a, std::string b) {
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  while (b.size() > 1 && b.back() == '/') b.pop_back();
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::string TrustedStoredPath(const std::string& stored) {
  const std::string p = Slashed(stored);
  if (p.empty() || p.front() != '/' || p.back() == '/') return {};
  size_t start = 1;
  while (start <= p.size()) {
    // At the last part find returns npos, which min turns into the length. "/a/../b" fails at its
    // second part and "/a//b" at the empty one.
    const size_t end = std::min(p.find('/', start), p.size());
    const std::string_view part(p.data() + start, end - start);
    if (part == "." || part == ".." || (part.empty() && end < p.size())) return {};
    start = end + 1;
  }
  return p;
}

int64_t ReadArrangementStoredSize(std::string_view bytes) {
  RiffChunk form;
  if (!ParseForm(bytes, "WOLB", &form)) return 0;
  RiffReader r(form.data);
  for (RiffChunk c; r.Next(&c);) {
    if (!c.Is("PROI")) continue;
    ProjectInfoChunk info;
    // The size field takes 8 bytes from kDataBytes on, so a shorter chunk carries none. The first
    // "PROI" chunk settles the result either way.
    if (c.data.size() < ProjectInfoChunk::kDataBytes + 8) return 0;
    (void)ReadRecord(c.data, info.b.data(), ProjectInfoChunk::kSize);
    return std::max<int64_t>(0, info.I64(ProjectInfoChunk::kDataBytes));
  }
  return 0;
}

bool ListArrangementAudioFiles(std::string_view bytes, const std::string& arrangementPath,
                               const std::function<int64_t(const std::string&)>& sizeOf,
                               std::vector<ArrangementAudioFile>* out) {
  out->clear();
  RiffChunk form;
  if (!ParseForm(bytes, "WOLB", &form)) return false;
  const std::string ownFolder = GetPathFolderOrCurrent(Slashed(arrangementPath));
  std::vector<ArrangementAudioFile> beside, elsewhere;
  const auto listed = [&](const std::string& path) {
    const auto same = [&](const ArrangementAudioFile& f) { return f.path == path; };
    return std::any_of(beside.begin(), beside.end(), same) || std::any_of(elsewhere.begin(), elsewhere.end(), same);
  };
  RiffReader r(form.data);
  for (RiffChunk list; r.Next(&list);) {
    if (!list.IsList("phys")) continue;
    RiffReader files(list.data);
    for (RiffChunk c; files.Next(&c);) {
      // A shorter chunk cannot be read whole and is passed over; a longer
      // one is read up to the record.
      if (!c.Is("file") || c.data.size() < FileEntryChunk::kSize) continue;
      FileEntryChunk e;
      std::memcpy(e.b.data(), c.data.data(), FileEntryChunk::kSize);
      // Only the name part of the stored name: it never climbs folders.
      std::string name = GetPathFileName(Slashed(FieldText(&e.b[FileEntryChunk::kName], 128)));
      if (name.empty() || name == "." || name == "..") continue;
      // An entry that names an ".hdp" file stands for the audio beside it: "song.hdp" is looked
      // for as "song.wav".
      if (GetLowerPathExtension(name) == ".hdp") ChangeFileExtension(name, ".wav", true);
      std::string recordedFolder = Slashed(FieldText(&e.b[FileEntryChunk::kFolder], 130));
      std::string candidate;
      // The added "/x" lets a folder be checked as if it were a file path, since a path without a
      // file name is refused; GetPathFolder then takes it off again.
      const std::string folder = TrustedStoredPath(recordedFolder + "/x");
      if (!folder.empty()) candidate = JoinPath(GetPathFolder(folder), name);
      const std::string full = FieldText(&e.b[FileEntryChunk::kFullPath], 260);
      // A stored full path overrides folder and name even when it is refused: the candidate is
      // then empty and the search falls to the arrangement's own folder.
      if (!full.empty()) candidate = TrustedStoredPath(full);
      int64_t size = candidate.empty() ? 0 : sizeOf(candidate);
      if (size <= 0) {
        candidate = JoinPath(ownFolder, name);
        recordedFolder = ownFolder;
        size = sizeOf(candidate);
      } else {
        // The full path may lie elsewhere than the folder field says, so the grouping follows the
        // path that was found.
        recordedFolder = GetPathFolder(candidate);
      }
      if (size <= 0 || listed(candidate)) continue;
      ArrangementAudioFile f{candidate, size, SameFolder(recordedFolder, ownFolder)};
      (f.besideArrangement ? beside : elsewhere).push_back(std::move(f));
    }
  }
  // Each file beside the arrangement goes to the top: the last found first.
  std::reverse(beside.begin(), beside.end());
  out->insert(out->end(), beside.begin(), beside.end());
  out->insert(out->end(), elsewhere.begin(), elsewhere.end());
  return true;
}

}  // namespace rx::projectfile
