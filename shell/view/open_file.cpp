#include "shell/view/open_file.h"

#include <algorithm>
#include <cctype>

#include "engine/core/failure.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/projectfile/project_binding.h"
#include "platform/ui/win/winapi.h"
#include "shell/view/layout_file.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr int kMsgFormatNotSupported = 21270;

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool IsAudioExtension(const std::string& ext) {
  static const char* const kAudio[] = {".wav", ".aif", ".aiff", ".raw", ".pcm", ".snd", ".au", ".mp3", ".ogg"};
  return std::any_of(std::begin(kAudio), std::end(kAudio), [&](const char* e) { return ext == e; });
}

}  // namespace

ProjektInfo* OpenFileByType(const std::string& path, int addToRecent, int, ProjektInfo* target, ProjektInfo** out,
                            uint32_t flags) {
  const std::string ext = Extension(path);
  ProjektInfo* project = nullptr;
  if (ext == ".vel") {
    (void)ReadLayoutFile(path, true, true);
    if (out != nullptr) *out = nullptr;
    return nullptr;
  }
  if (ext == ".hdp") {
    project = LoadWaveProjectFile(path, true);
  } else if (ext == ".vip") {
    project = projectfile::LoadPlayListProjekt(path, addToRecent != 0, true, nullptr);
  } else if (IsAudioExtension(ext)) {
    std::string name = path;
    project = LoadHDProjekt(name, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  } else {
    (void)ShowMessageId(kMsgFormatNotSupported, MB_ICONERROR);
  }
  (void)target;
  // The user named the file to see it: its window comes up (or to the front).
  if (project != nullptr && (flags & kOpenNotShown) == 0) (void)ShowProjectInWindow(project);
  if (out != nullptr) *out = project;
  return project;
}

bool LoadWindowLayout(const std::string& path, int placeMainWindow, int openProjects) {
  return ReadLayoutFile(path, openProjects != 0, placeMainWindow != 0) > 0;
}

}  // namespace rx
