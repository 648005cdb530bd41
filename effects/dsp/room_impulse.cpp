/*
 * Finds the two halves of a front and rear impulse pair by file name. GetRoomSimulationImpulse
 * works out from the suffix which half it was given, returns that project for its own side, and
 * otherwise passes the stem with the opposite suffix to LoadCompanionImpulse. That function tries
 * the open projects first and the disk last, so a companion already open is reused. The loader
 * pointer is the one piece of state kept between calls, and null in it stands for
 * LoadAsEffectSample.
 */
#include "effects/dsp/room_impulse.h"

#include <atomic>
#include <cctype>

#include "effects/resample/effect_samples.h"
#include "engine/core/lists.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"

namespace {

constexpr char kNoPair[] = "THERE ARE NO FILES FOR SURROUND ROOM SIMULATION";
constexpr char kNoRear[] = "THERE IS NO FILE FOR REAR SURROUND IN THE DIRECTORY OF THE FRONT SURROUND FILE";
constexpr char kNoFront[] = "THERE IS NO FILE FOR FRONT SURROUND IN THE DIRECTORY OF THE REAR SURROUND FILE";
constexpr char kFront[] = "FRONTSURROUND";
constexpr char kRear[] = "REARSURROUND";

rx::ProjektInfo* LoadAsEffectSample(const std::string& path) {
  return LoadEffectSampleFile(path, nullptr, false, 0, kEffectSampleAudioOpener | 0x2);
}

std::atomic<CompanionLoader> g_loader{nullptr};

void Tell(const char* text) { rx::platform::GetUserBridge().MessageBox(text, "", 0); }

// Only `s` is upper-cased, so `tail` must already be in capitals. "HallFrontSurround" (17
// characters) against the 13 of kFront compares from index 4. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  const size_t at = s.size() - tail.size();
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[at + i])) != static_cast<unsigned char>(tail[i])) return false;
  return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct PathParts {
  std::string folder;  // with its separator
  std::string base;
  std::string ext;  // with its dot
};

// Joining folder, base and ext gives back the path. The dot is looked for after the last separator
// only, so a dot in a folder name is not taken for an extension; a leading dot stays in the base,
// so ".wav" has an empty ext.
PathParts Split(const std::string& path) {
  PathParts p;
  const size_t slash = path.find_last_of("/\\");
  p.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    p.ext = name.substr(dot);
    name.resize(dot);
  }
  p.base = name;
  return p;
}

}  // namespace

CompanionLoader SetCompanionLoader(CompanionLoader loader) { return g_loader.exchange(loader); }

rx::ProjektInfo* LoadCompanionImpulse(rx::ProjektInfo* project, const std::string& companion) {
  if (project == nullptr) return nullptr;
  const PathParts own = Split(rx::GetProjektFileName(project));
  const std::string name = companion + own.ext;
  // Looks for the full name with the project's own extension before the looser search by base
  // name, so an exact match wins.
  if (rx::ProjektInfo* open = rx::FindProjekt(name.c_str(), 1, 0, own.folder.c_str())) return open;
  // A companion loaded before is an in-memory sample of another extension:
  // any open wave project of that base name in the folder is the one.
  if (rx::SysBase != nullptr) {
    for (rx::ProjektInfo* p = rx::ListFirstAs<rx::ProjektInfo>(&rx::SysBase->sb_Projekts); p; p = rx::ListNextAs(p)) {
      const PathParts other = Split(rx::GetProjektFileName(p));
      // The folder must match character for character, while the base name may differ in case; the
      // first match in list order is returned.
      if (other.folder == own.folder && EqualNoCase(other.base, companion)) return p;
    }
  }
  // Read once into a local, so the null test and both load attempts use the same loader even if
  // SetCompanionLoader runs in between.
  CompanionLoader load = g_loader.load();
  if (load == nullptr) load = &LoadAsEffectSample;
  const std::string path = own.folder + name;
  rx::ProjektInfo* loaded = load(path);
  if (loaded == nullptr) loaded = load(path);  // once more: a file still being written settles
  return loaded;
}

rx::ProjektInfo* GetRoomSimulationImpulse(rx::ProjektInfo* project, int side, void*) {
  if (project == nullptr) return nullptr;
  const std::string name = Split(rx::GetProjektFileName(project)).base;
  // The whole suffix is compared, so a name only ending in eight other
  // characters is no member of a pair; a name no longer than the suffix
  // has no stem.
  const bool frontSuffix = EndsWithNoCase(name, kFront);
  const bool rearSuffix = EndsWithNoCase(name, kRear);
  // sizeof counts the terminating zero, hence the minus 1: 13 characters for the front suffix, 12
  // for the rear.
  const bool front = frontSuffix && name.size() > sizeof(kFront) - 1;
  const bool rear = rearSuffix && name.size() > sizeof(kRear) - 1;
  if ((frontSuffix || rearSuffix) && !front && !rear) {
    Tell(kNoFront);  // the suffix alone: no stem to find a companion by
    return nullptr;
  }
  if (!front && !rear) {
    Tell(kNoPair);
    return nullptr;
  }
  if (front) {
    if (side == 0) return project;
    if (side != 1) return nullptr;
    // Cuts the suffix off and appends the other one: "HallFrontSurround" keeps 17 - 13 = 4
    // characters and asks for "HallREARSURROUND".
    rx::ProjektInfo* other = LoadCompanionImpulse(project, name.substr(0, name.size() - (sizeof(kFront) - 1)) + kRear);
    if (other == nullptr) Tell(kNoRear);
    return other;
  }
  // No name ends in both suffixes, so from here on the project is the rear half.
  if (side == 1) return project;
  if (side != 0) return nullptr;
  rx::ProjektInfo* other = LoadCompanionImpulse(project, name.substr(0, name.size() - (sizeof(kRear) - 1)) + kFront);
  if (other == nullptr) Tell(kNoFront);
  return other;
}
