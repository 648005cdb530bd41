/*
 * Runs the tests from cheapest to dearest: the name, then the size on disk, and only then the open
 * and probe through MediaFile. The stream rule works on the probed list alone.
 */
#include "platform/video/avi_playable.h"

#include <strings.h>

#include "platform/base/files.h"

namespace rx::video {
namespace {

// The first character lands in the lowest byte: "dvsd" gives 0x64737664. Going through unsigned
// char keeps a character above 0x7F from sign-extending over the other bytes.
uint32_t FourCc(const char* s) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

// DV streams may be declared by their handler alone.
bool IsVideoStream(const StreamInfo& s) {
  return s.kind == StreamKind::kVideo || s.codecTag == FourCc("dvsd") || s.codecTag == FourCc("dvhd") ||
         s.codecTag == FourCc("dvsl");
}

}  // namespace

bool IsAviPath(const std::string& path) {
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".avi") == 0;
}

bool AviStreamsPlayable(const std::vector<StreamInfo>& streams) {
  // Streams of every kind count here, so one video and two audio streams fail. An empty list
  // passes this line but ends as false.
  if (streams.size() > 2) return false;
  bool video = false;
  for (const StreamInfo& s : streams) {
    if (!IsVideoStream(s)) continue;
    video = true;
    if (!s.hasDecoder) return false;
  }
  return video;
}

bool IsPlayableAvi(const std::string& path, bool sizeLimit) {
  if (!IsAviPath(path)) return false;
  if (sizeLimit) {
    const int64_t size = platform::FileSize(path);
    // A negative size is refused as well; a file of exactly the limit passes.
    if (size < 0 || size > kAviSizeLimit) return false;
  }
  auto file = MediaFile::Open(path);
  if (!file || file->FormatName() != "avi") return false;
  return AviStreamsPlayable(file->Streams());
}

}  // namespace rx::video
