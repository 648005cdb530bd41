/*
 * Opens files dropped on a window or named by a play list, and on an arrangement track lines them
 * up as CD tracks. DropFilesOnProject first looks for an arrangement project, then expands play
 * lists into one flat list, and last opens the entries in order. When inserting, each wave is
 * opened hidden, made active with its whole length as range, and placed behind what is already
 * there. The path helpers work on the text alone and accept both kinds of slash.
 */
#include "shell/view/drop_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/object_queries.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/ui/win/messages.h"
#include "shell/view/open_file.h"
#include "shell/view/section.h"

namespace rx {
namespace {

std::string Lower(std::string s) {
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "My.Songs/Take1" has no extension, while
  // "My.Songs/Take1.WAV" gives ".wav".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(path.substr(dot));
}

// Cuts at the last dot only, so "01.Intro.wav" becomes "01.Intro".
std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

constexpr uint32_t kStopForDrop = 0;

}  // namespace

std::vector<std::string> TakeDroppedFiles(HDROP drop, POINT* point) {
  std::vector<std::string> files;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char name[4096];
    if (::DragQueryFile(drop, i, name, sizeof name) > 0) files.emplace_back(name);
  }
  POINT at{};
  (void)::DragQueryPoint(drop, &at);
  ::DragFinish(drop);
  // DragFinish frees the drop handle, so names and point are read before it and the caller must
  // not use the handle again.
  if (point != nullptr) *point = at;
  return files;
}

std::vector<std::string> ReadPlayList(const std::string& path) {
  std::vector<std::string> out;
  // Binary, so that CR and LF arrive unchanged and the line splitting below treats them the same
  // on each platform.
  std::ifstream in(path, std::ios::binary);
  // A list that cannot be opened gives the same empty result as one without entries.
  if (!in) return out;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  const size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // The LF of a CR LF pair is skipped here; otherwise it would be read as a further, empty line.
    if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    if (line.empty() || Lower(line.substr(0, 4)) == "#ext") continue;
    // Done before the test for a leading slash, so "\music\a.wav" counts as a full path as well. A
    // plain "a.wav" in "/lists/x.m3u" becomes "/lists/a.wav".
    std::replace(line.begin(), line.end(), '\\', '/');
    out.push_back(line[0] == '/' ? line : folder + line);
  }
  return out;
}

std::vector<std::string> PlayListFilesThere(const std::string& path) {
  const std::vector<std::string> entries = ReadPlayList(path);
  if (entries.empty()) {
    (void)ShowMessageText(("The play list\n" + path + "\nnames no files.").c_str(), MB_ICONERROR);
    return {};
  }
  // A list kept from another disk or machine may name many files that are
  // gone: one message for all of them, not one each.
  std::vector<std::string> there;
  std::string missing;
  for (const std::string& entry : entries) {
    if (platform::FileExists(entry)) {
      there.push_back(entry);
    } else {
      missing += "\n" + entry;
    }
  }
  if (!missing.empty())
    (void)ShowMessageText(("The play list\n" + path + "\nnames files that are not there:" + missing).c_str(),
                          MB_ICONEXCLAMATION);
  return there;
}

int DropFilesOnProject(ProjektInfo* project, int track, const std::vector<std::string>& files) {
  (void)StopPlayback(kStopForDrop);
  // Inserting needs an arrangement that is not in wave view and a track under the drop; otherwise
  // the files are simply opened.
  const bool insert = project != nullptr && track >= 0 && project->pi_Kind == kProjektVirtual &&
                      (project->pi_Flags & kPiWaveView) == 0;
  // A project among the drop is opened alone: the other files would land in
  // the project it replaces.
  for (const std::string& f : files) {
    if (ExtensionOf(f) == ".vip") return OpenFileByType(f, 1, 1, project, nullptr, 0) != nullptr ? 1 : 0;
  }
  std::vector<std::string> all;
  for (const std::string& f : files) {
    const std::string ext = ExtensionOf(f);
    // These kinds are passed over silently and do not count as opened.
    if (ext == ".dbe" || ext == ".rtf" || ext == ".txt") continue;
    if (ext == ".m3u") {
      for (const std::string& entry : PlayListFilesThere(f)) all.push_back(entry);
    } else {
      all.push_back(f);
    }
  }
  int opened = 0;
  for (const std::string& f : all) {
    ProjektInfo* wave =
        OpenFileByType(f, insert ? 0 : 1, 1, insert ? nullptr : project, nullptr, insert ? kOpenNotShown : 0);
    if (wave == nullptr) continue;
    // Counts opened files, whether or not an object is made from them afterwards.
    ++opened;
    if (!insert || wave->pi_Kind != kProjektWave) continue;
    // Appended as the next CD track: a marker named after the file where the
    // objects end (after the CD start pause, once something is there), the
    // whole wave as an object there.
    const int64_t end = GetVipEndPosition(project, 0);
    // Worked out anew for each file, since the object placed before it has moved the end. Marker
    // and object share this position.
    const int64_t at = end > 0 ? end + CdStartPauseTime() : end;
    (void)AddCdMarker(project, at, 0, BaseNameOf(f).c_str());
    // The insert call names no source project, so the wave becomes the active one and its range is
    // set to the full length beforehand.
    SetActiveProject(wave);
    wave->pi_RangeInfo.ri_Left = 0;
    wave->pi_RangeInfo.ri_Right = wave->pi_Length;
    SampleInfo* placed = nullptr;
    PlayListEntry* o = InsertNewObject(project, at, track, 0, 0, 0, BaseNameOf(f).c_str(), 0, &placed,
                                       kFadeDefaults, 0);
    if (o != nullptr) o->ple_Colour = 0xC0C0C0;
    (void)CreateUndoProjekt(project, kTextExternalDragDrop, 0, 0, 0);
  }
  // Once after the loop, so the view is fitted to the final length and not after each file.
  if (insert && opened > 0) ShowWholeProject(project, false, true);
  return opened;
}

}  // namespace rx
