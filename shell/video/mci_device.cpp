/*
 * Keeps a table of opened media files by id and works out each one's playing position from the
 * tick clock; no sound or picture is produced here. MciOpen decides the type and adds the entry,
 * MciClose removes it, and the other calls look the id up afresh. MciPlay, MciStop and MciSetSpeed
 * first fold the elapsed time into the stored position.
 */
#include "shell/video/mci_device.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/base/files.h"
#include "platform/base/timing.h"
#include "platform/video/media_file.h"

namespace rx {
namespace {

struct Device {
  std::string path;
  int type = 0;
  int64_t lengthMs = 0;
  int64_t positionMs = 0;  // at the last start or stop
  uint32_t startTick = 0;
  int speed = 1000;
  bool playing = false;
  bool audio = true;
};

std::map<int, Device>& Devices() {
  static std::map<int, Device> devices;
  return devices;
}

Device* Find(int id) {
  auto it = Devices().find(id);
  return it == Devices().end() ? nullptr : &it->second;
}

bool HasExtension(const std::string& path, const char* ext) {
  const size_t n = std::char_traits<char>::length(ext);
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

int64_t Now(const Device& d) {
  if (!d.playing) return d.positionMs;
  // At speed 2000, 500 ticks after a start at 3000 give 3000 + 1000 = 4000. The product is formed
  // in 64 bits, and the result stops at the length.
  const int64_t moved = static_cast<int64_t>(platform::TickCountMs() - d.startTick) * d.speed / 1000;
  return std::min(d.positionMs + moved, d.lengthMs);
}

}  // namespace

int MciOpen(const std::string& path, int type, int* id) {
  if (!platform::FileExists(path)) return kMciErrFileNotFound;
  Device d;
  d.path = path;
  if (HasExtension(path, ".mid") || HasExtension(path, ".midi") || HasExtension(path, ".rmi")) {
    if (type != 0 && type != kMciDevTypeSequencer) return kMciErrInvalidFile;
    d.type = kMciDevTypeSequencer;
  } else {
    auto file = video::MediaFile::Open(path);
    if (!file) return kMciErrInvalidFile;
    const bool hasVideo = file->FirstVideoStream() >= 0;
    d.type = hasVideo ? kMciDevTypeDigitalVideo : kMciDevTypeWaveformAudio;
    if (type != 0 && type != d.type) return kMciErrInvalidFile;
    d.lengthMs = std::max<int64_t>(file->DurationMs(), 0);
    // A video file is held by one device at a time.
    if (hasVideo) {
      // Checked before an id is handed out, so a refused file leaves *id and the table alone.
      // Paths are compared without regard to case.
      for (const auto& [other, od] : Devices()) {
        if (od.type == kMciDevTypeDigitalVideo && strcasecmp(od.path.c_str(), path.c_str()) == 0) {
          return kMciErrMustUseShareable;
        }
      }
    }
  }
  // Ids count up from 1 and are not reused after MciClose, so an old id finds nothing.
  static int next = 1;
  *id = next++;
  Devices()[*id] = d;
  return 0;
}

int MciClose(int id) { return Devices().erase(id) ? 0 : kMciErrInvalidDeviceId; }

int MciPlay(int id) {
  Device* d = Find(id);
  if (d == nullptr) return kMciErrInvalidDeviceId;
  d->positionMs = Now(*d);
  d->startTick = platform::TickCountMs();
  d->playing = true;
  return 0;
}

int MciStop(int id) {
  Device* d = Find(id);
  if (d == nullptr) return kMciErrInvalidDeviceId;
  d->positionMs = Now(*d);
  d->playing = false;
  return 0;
}

int MciSeek(int id, int64_t ms) {
  Device* d = Find(id);
  if (d == nullptr) return kMciErrInvalidDeviceId;
  if (ms < 0 || ms > d->lengthMs) return kMciErrOutOfRange;
  d->playing = false;
  d->positionMs = ms;
  return 0;
}

int MciSetSpeed(int id, int speed) {
  Device* d = Find(id);
  if (d == nullptr) return kMciErrInvalidDeviceId;
  // The time so far is settled at the old speed before the new one is stored; else the ticks
  // already gone would be counted at the new speed. Speed 0 holds the position while playing stays
  // set.
  d->positionMs = Now(*d);
  d->startTick = platform::TickCountMs();
  d->speed = std::max(speed, 0);
  return 0;
}

int MciSetAudio(int id, bool on) {
  Device* d = Find(id);
  if (d == nullptr) return kMciErrInvalidDeviceId;
  d->audio = on;
  return 0;
}

int MciMode(int id) {
  const Device* d = Find(id);
  if (d == nullptr) return 0;
  // Nothing clears playing when the end is reached, so the position decides: at the length the
  // mode is stop.
  return d->playing && Now(*d) < d->lengthMs ? kMciModePlay : kMciModeStop;
}

int64_t MciPosition(int id) {
  const Device* d = Find(id);
  return d == nullptr ? -1 : Now(*d);
}

int64_t MciLength(int id) {
  const Device* d = Find(id);
  return d == nullptr ? -1 : d->lengthMs;
}

int MciDeviceType(int id) {
  const Device* d = Find(id);
  return d == nullptr ? 0 : d->type;
}

std::string MciPath(int id) {
  const Device* d = Find(id);
  return d == nullptr ? std::string() : d->path;
}

}  // namespace rx
