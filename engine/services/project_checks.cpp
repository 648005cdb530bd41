/*
 * Answers whether a project may be changed, whether a path may be used and which sample resolution
 * a project has. The first answer comes from one installed callback, with the project's flags as
 * fallback. The path check queries the file system at each call, and the resolution queries read
 * the first track.
 */
#include "engine/services/project_checks.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/storage_reader.h"

namespace rx {

namespace {
ProjektWritableCheck g_check = nullptr;
constexpr uint32_t kReadOnlyMarks = 0x10 | 0x20;
constexpr uint16_t kFormatFloat = 3;
}  // namespace

void SetProjektWritableCheck(ProjektWritableCheck check) { g_check = check; }

int AskProjektWritable(ProjektInfo* project, int showMessage, int refuseVirtual) {
  if (project == nullptr) return 0;
  if (g_check != nullptr) return g_check(project, showMessage, refuseVirtual);
  return (project->pi_Flags & kReadOnlyMarks) == 0 ? 1 : 0;
}

bool IsPathAllowed(const std::string& path, int mode) {
  // A NUL inside the string would cut it short in the access call below, which takes a C string.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p[0] != '/') return false;
  std::filesystem::path at(p);
  std::error_code ec;
  if (mode == 0) {
    // A stored folder, or a stored file in one.
    return std::filesystem::is_directory(at, ec) || std::filesystem::is_directory(at.parent_path(), ec);
  }
  for (const auto& part : at)
    if (part == "..") return false;
  // The nearest folder that exists decides: what is missing below it is
  // made there.
  while (!std::filesystem::exists(at, ec)) {
    // The root is its own parent, so the climb ends here instead of looping.
    if (at == at.parent_path()) return false;
    at = at.parent_path();
  }
  // With only /a present, /a/b/c.wav climbs to /a; an existing file is judged by its folder.
  if (!std::filesystem::is_directory(at, ec)) at = at.parent_path();
  return ::access(at.c_str(), W_OK) == 0;
}

void ClearPath(std::string& path) { path.clear(); }

int GetProjectBitsPerSample(const ProjektInfo* project, bool* isFloat) {
  if (isFloat != nullptr) *isFloat = false;
  const SampleInfo* s = project != nullptr ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  if (s == nullptr) return 0;
  // Its own file holds float; the user's file, integers.
  if (project->pi_SourceIntegerBits != 0) return project->pi_SourceIntegerBits;
  if (s->si_Extension != nullptr && s->si_Extension->sfi_Format.bitsPerSample != 0) {
    const WaveFormatBlock& f = s->si_Extension->sfi_Format;
    if (isFloat != nullptr) *isFloat = f.formatTag == kFormatFloat;
    return f.bitsPerSample;
  }
  // `isFloat` is still false from the top here, so three-byte samples count as integers.
  if (s->si_FileWidth == 3) return 24;
  if (isFloat != nullptr) *isFloat = s->si_Width == 4;
  // A width of 4 bytes gives 32 bits and float; a width of 0 falls back to si_Bits.
  return s->si_Width > 0 ? s->si_Width * 8 : s->si_Bits;
}

int GetStoredBitsPerSample(const ProjektInfo* project, bool* isFloat) {
  const SampleInfo* s = project != nullptr ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  if (SampleIs24BitReader(s)) {
    if (isFloat != nullptr) *isFloat = false;
    return 24;
  }
  return GetProjectBitsPerSample(project, isFloat);
}

}  // namespace rx
