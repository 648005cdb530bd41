#include "engine/output/cd_image.h"

#include <algorithm>
#include <cstring>

#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/output/bounce_source.h"
#include "engine/output/mixdown.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/services/cd_markers.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {

namespace {

constexpr int kFrameBytes = 4;  // 16-bit stereo

struct CdImage {
  ProjektInfo* project = nullptr;  // null: no image prepared
  bool firstCall = false;
  int64_t start = 0;     // the project's CD start position
  int64_t position = 0;  // frames handed out, from the CD start
  int64_t length = 0;
  int offset = 0;  // bytes of the current buffer already handed out
  int partial = 0;  // bytes handed out beyond the whole frames of position
  std::FILE* dump = nullptr;
  std::string dumpName;
};

CdImage& Image() {
  static CdImage image;
  return image;
}

int BufferBytes() { return GetBounceSource().Frames() * kFrameBytes; }

void CloseDump() {
  CdImage& im = Image();
  if (im.dump != nullptr) std::fclose(im.dump);
  im.dump = nullptr;
}

// Asks where the dump may go until a place has room for `needed` bytes;
// false when the user cancels the question (an empty name: no dump).
bool ChooseDumpName(int64_t needed, std::string* name) {
  std::string folder = GetTempFolder();
  for (;;) {
    const int64_t free = GetDiskFreeBytes(folder);
    if (free > needed) {
      *name = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "CD.dmp";
      return true;
    }
    char text[512];
    std::snprintf(text, sizeof text, "Warning !\nDrive '%c:' has \n%s free, but the new project \nrequires %s !", '/',
                  FormatByteSize(std::max<int64_t>(free, 0)).c_str(), FormatByteSize(needed).c_str());
    platform::RequesterRequest ask;
    ask.buttons = 2;
    ask.text = text;
    ask.captions = {"Other &Directory", "Cancel"};
    if (platform::GetUserBridge().Requester(ask) != 0) return false;
    platform::FileDialogRequest dialog;
    dialog.save = true;
    dialog.title = "Set name for Wave file...";
    dialog.filter = "*.*|*.*||";
    if (!platform::GetUserBridge().FileDialog(dialog) || dialog.paths.empty()) {
      name->clear();
      return true;
    }
    const std::string& chosen = dialog.paths.front();
    const auto slash = chosen.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : chosen.substr(0, slash == 0 ? 1 : slash);
  }
}

void FollowCursor() {
  CdImage& im = Image();
  SetCursorPosition(im.project, GetBounceSource().RenderPosition(), 8, 0);
}

// Moves through the rendered buffers by `bytes`, copying into `out` when
// it is given; false on a render failure.
bool Consume(uint8_t* out, int bytes) {
  CdImage& im = Image();
  BounceSource& source = GetBounceSource();
  while (bytes > 0) {
    const int available = BufferBytes() - im.offset;
    if (available <= 0) {
      if (!source.Render()) return false;
      im.offset = 0;
      continue;
    }
    const int n = std::min(available, bytes);
    if (out != nullptr) {
      std::memcpy(out, source.Block(0) + im.offset, static_cast<std::size_t>(n));
      out += n;
    }
    im.offset += n;
    // A request need not end on a frame: its odd bytes count towards the next.
    im.partial += n;
    im.position += im.partial / kFrameBytes;
    im.partial %= kFrameBytes;
    bytes -= n;
  }
  return true;
}

}  // namespace

void ClearBounceRunningFlag() { SetBounceRunningFlag(false); }

int EndCdImage() {
  CdImage& im = Image();
  CloseDump();
  if (im.project != nullptr) GetBounceSource().Finish();
  im.project = nullptr;
  ClearBounceRunningFlag();
  return 1;
}

int PrepareCdImage(ProjektInfo* project, int withDump) {
  EndCdImage();
  CdImage& im = Image();
  im.dumpName.clear();
  if (project == nullptr) return 0;
  CloseAllAudioOutUnits();
  im.start = GetCdStartPosition(project);
  SetCursorPosition(project, im.start, 8, 0);
  SetPlaybackProject(project);
  SetAbortRequest(0);
  // Edits still in cached pages must be on disk, where the render reads
  // them; a disk that refuses them gives no CD (and no dump file).
  if (!FlushPagesBeforeRender(project)) return 0;
  im.firstCall = true;
  // The writer takes the 16-bit stereo that playback sends to the device.
  if (!GetBounceSource().Prepare(project, 1, im.start, false)) return 0;
  im.project = project;
  im.position = 0;
  im.partial = 0;
  im.length = std::max<int64_t>(GetProjectLength(project) - im.start, 0);

  if (withDump != 0) {
    std::string name;
    if (!ChooseDumpName(kFrameBytes * im.length, &name)) {
      EndCdImage();
      return 0;
    }
    if (!name.empty()) {
      im.dump = std::fopen(name.c_str(), "w+b");
      if (im.dump != nullptr) im.dumpName = name;
    }
  }

  SetBounceRunningFlag(true);
  if (project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0) {
    platform::IniFile ini;
    (void)ini.Load(platform::kProgramIni);
    if (ini.GetInt("Setup", "NoZezozOzozoForCDBurning", 0) == 0) PrepareDiskCache(project, im.start, false, true);
  }
  im.offset = 0;
  const bool ok = GetBounceSource().Render();
  if (!ok) SetAbortRequest(1);
  ClearBounceRunningFlag();
  return ok ? 1 : 0;
}

int ReadCdImage(uint8_t* buffer, int bytes) {
  CdImage& im = Image();
  if (im.project == nullptr || bytes <= 0) return 0;
  if (buffer == nullptr && im.firstCall) {
    // The writer's first skip only tells that it starts; nothing is used up.
    im.firstCall = false;
    return bytes;
  }
  int wanted = bytes;
  const int64_t rest = (im.length - im.position) * kFrameBytes - im.partial;
  if (bytes > rest) {
    if (buffer != nullptr) std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    wanted = rest > 0 ? static_cast<int>(rest) : 0;
  }
  if (wanted > 0) {
    SetBounceRunningFlag(true);
    const bool ok = Consume(buffer, wanted);
    ClearBounceRunningFlag();
    if (!ok) return 0;
  }
  if (buffer != nullptr && im.dump != nullptr) {
    // Flushed at once: the comparison reads the dump by its name while it is still open here.
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(bytes), im.dump) != static_cast<std::size_t>(bytes) ||
        std::fflush(im.dump) != 0) {
      CloseDump();
      platform::DeleteFile(im.dumpName);
      im.dumpName.clear();
    }
  }
  FollowCursor();
  return bytes;
}

void AdvanceCdImagePosition(uint8_t* /*buffer*/, int bytes) {
  CdImage& im = Image();
  im.position += bytes / kFrameBytes;
  if (ProjektInfo* p = GetPlaybackProject()) SetCursorPosition(p, im.start + im.position, 8, 0);
}

void ResetCdImagePosition(ProjektInfo* /*project*/) {
  Image().position = 0;
  Image().partial = 0;
}

std::string CdImageDumpName() { return Image().dumpName; }
int64_t CdImagePosition() { return Image().position; }
int64_t CdImageLength() { return Image().length; }

void ReadCompareSource(uint8_t* buffer, int bytes, std::FILE* file, int64_t fileEnd) {
  std::memset(buffer, 0, static_cast<std::size_t>(bytes));
  if (file == nullptr) {
    (void)ReadCdImage(buffer, bytes);
    return;
  }
  const int64_t at = ftello(file);
  const int64_t left = at < 0 ? 0 : fileEnd - at;
  const auto n = static_cast<std::size_t>(std::clamp<int64_t>(left, 0, bytes));
  if (n > 0) (void)std::fread(buffer, 1, n, file);
}

}  // namespace rx
