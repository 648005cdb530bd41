/*
 * Keeps the engines that decode or play each project's linked video, and routes opening, seeking,
 * playing and closing by the link flags. OpenProjectVideo tries DirectShow and the internal
 * decoders before it falls back to an MCI device. Afterwards kLinkVideoWindow decides whether
 * playback and seeks go to the window port or to the device. A null project means the program-wide
 * link, which has only a device. Opening leaves kLinkOpen for the caller to set. Shared decoders
 * are destroyed under the frame lock, and ForgetVideoProject has to run before a project's record
 * goes away.
 */
#include "shell/video/video_link.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/core/failure.h"
#include "engine/edit/length_limits.h"
#include "engine/services/view_edits.h"
#include "platform/base/files.h"
#include "platform/ui/win/winapi.h"
#include "platform/video/avi_playable.h"
#include "engine/services/settings_flags.h"
#include "shell/video/mci_device.h"

namespace rx {
namespace {

// The key is the record's address. The engines sit behind a unique_ptr, so a pointer to them stays
// valid while other projects are added, until ForgetVideoProject erases the entry.
std::map<const ProjektInfo*, std::unique_ptr<VideoEngines>>& Engines() {
  static std::map<const ProjektInfo*, std::unique_ptr<VideoEngines>> engines;
  return engines;
}

VideoWindowPort& Port() {
  static VideoWindowPort port;
  return port;
}

// One value for the whole program: each successful probe overwrites it, so it has to be read
// before the next file is probed.
int64_t& ProbedLength() {
  static int64_t length = 0;
  return length;
}

bool Ends(const std::string& path, const char* ext) {
  const size_t n = std::strlen(ext);
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

bool WindowExists() { return Port().exists && Port().exists(); }
bool UsesVideoWindow(const ProjektInfo* p) { return (p->pi_LinkFlags & kLinkVideoWindow) != 0; }

// The kinds of the internal decoders, by the container the file is.
enum class DecoderKind { kNone, kDv, kAvi, kAsf, kQuicktime };

DecoderKind KindOf(const std::string& path) {
  if (Ends(path, ".mov") || Ends(path, ".qt")) {
    // For these two endings it is enough that the file opens; streams and decoder are not looked
    // at, so a caller learns only from opening a decoder whether the file plays.
    return video::MediaFile::Open(path) ? DecoderKind::kQuicktime : DecoderKind::kNone;
  }
  auto file = video::MediaFile::Open(path);
  if (!file || file->FirstVideoStream() < 0) return DecoderKind::kNone;
  const std::string format = file->FormatName();
  const video::StreamInfo& v = file->Streams()[static_cast<size_t>(file->FirstVideoStream())];
  if (!v.hasDecoder) return DecoderKind::kNone;
  // DV is tested before the container, so an AVI file with a dvvideo stream counts as DV, not as
  // AVI.
  if (format == "dv" || v.codecName == "dvvideo") return DecoderKind::kDv;
  if (format == "avi") return DecoderKind::kAvi;
  if (format == "asf") return DecoderKind::kAsf;
  return DecoderKind::kNone;
}

bool SameFile(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

void CloseMci(int* device) {
  if (*device != 0) MciClose(*device);
  *device = 0;
}

int SeekMci(int device, int64_t target, bool toEndWhenBeyond) {
  int r = MciSeek(device, target);
  // With the flag set, a target past the end becomes a seek to the device's length; without it the
  // out-of-range error goes back to the caller.
  if (r == kMciErrOutOfRange && toEndWhenBeyond) r = MciSeek(device, MciLength(device));
  return r;
}

}  // namespace

// The lock is recursive because CloseVideoEngines holds it while it calls CloseInternalDecoder,
// which takes it again on the same thread.
std::recursive_mutex& VideoFrameLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Creates the entry when there is none, which also makes the project known to ReleaseVideoFile.
// FindVideoEngines only looks, and gives null for a project that never had engines.
VideoEngines* VideoEnginesOf(const ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  auto& slot = Engines()[project];
  if (!slot) slot = std::make_unique<VideoEngines>();
  return slot.get();
}

VideoEngines* FindVideoEngines(const ProjektInfo* project) {
  auto it = Engines().find(project);
  return it == Engines().end() ? nullptr : it->second.get();
}

VideoLinkSettings& GetVideoLinkSettings() {
  static VideoLinkSettings s;
  return s;
}

// The former port is returned, so a caller can put it back later.
VideoWindowPort SetVideoWindowPort(VideoWindowPort port) { return std::exchange(Port(), std::move(port)); }

GlobalVideoLink& GetGlobalVideoLink() {
  static GlobalVideoLink link;
  return link;
}

// ---- time mapping ---------------------------------------------------------------

double LinkFactor(const ProjektInfo* p) { return p->pi_SpeedFactor > 0 ? p->pi_SpeedFactor : 1.0; }

double SamplesToMsF(const ProjektInfo* p, double samples) {
  // Without a sample rate each time is 0, which avoids a division by zero.
  return p->pi_Rate > 0 ? samples * 1000.0 / p->pi_Rate : 0.0;
}

double MsToSamplesF(const ProjektInfo* p, double ms) { return ms * p->pi_Rate / 1000.0; }

double VideoTimeOf(const ProjektInfo* p, int64_t position) {
  // The factor scales the position but not the offset. At 48000 samples per second, position 48000
  // with factor 2 and offset 24000 gives 120000 samples, or 2500 ms.
  return SamplesToMsF(p, static_cast<double>(position) * LinkFactor(p) + static_cast<double>(p->pi_SmpteOffset));
}

double AudioPositionOf(const ProjektInfo* p, double videoMs) {
  // The inverse of VideoTimeOf, so the offset comes off before the division: 2500 ms is 120000
  // samples, less 24000, halved to 48000.
  return (MsToSamplesF(p, videoMs) - static_cast<double>(p->pi_SmpteOffset)) / LinkFactor(p);
}

// ---- engine choice ----------------------------------------------------------------

bool IsAviPath(const std::string& path) { return video::IsAviPath(path); }

bool IsWindowsMediaPath(const std::string& path) { return Ends(path, ".wmv") || Ends(path, ".asf"); }

bool IsPlayableAvi(const std::string& path, bool sizeLimit) {
  // A setting other than 0 makes each AVI file count as not playable here, which leaves it to the
  // other engines.
  if (GetVideoLinkSettings().useDirectShowForAvi != 0) return false;
  return video::IsPlayableAvi(path, sizeLimit);
}

int64_t ProbedVideoLength() { return ProbedLength(); }

// Returns 0 for a file the internal decoders cannot play, else a number for the kind of file, DV
// and AVI sharing 2. The DirectShow answer is written in both cases.
int ProbeVideoFile(const std::string& path, bool* dsOk) {
  // The own format ".qvx" has no decoder on this platform; such a file goes
  // on through the other tests like one whose decoder failed.
  if (dsOk) *dsOk = CanDirectShowOpen(path);
  const DecoderKind kind = KindOf(path);
  int result = 0;
  switch (kind) {
    case DecoderKind::kDv:
    case DecoderKind::kAvi: result = 2; break;
    case DecoderKind::kAsf: result = 4; break;
    case DecoderKind::kQuicktime: result = 5; break;
    case DecoderKind::kNone: return 0;
  }
  // The container alone proves little, above all for QuickTime files, so a decoder is really
  // opened before the file is accepted.
  auto d = video::VideoDecoder::OpenPath(path);
  if (!d) return 0;
  // The length is counted in samples at 44100 per second, whatever rate a project has: 10000 ms
  // gives 441000. A negative duration counts as 0.
  ProbedLength() = static_cast<int64_t>(std::llround(std::max<int64_t>(d->DurationMs(), 0) * 44100.0 / 1000.0));
  return result;
}

bool OpenInternalDecoder(ProjektInfo* project, const std::string& path) {
  VideoEngines* e = VideoEnginesOf(project);
  if (e == nullptr) return false;
  // An open decoder is kept without comparing the path, so another file needs CloseInternalDecoder
  // first.
  if (e->stripDecoder) return true;
  e->streamIndex = 0;
  const DecoderKind kind = KindOf(path);
  const char* text = nullptr;
  switch (kind) {
    case DecoderKind::kDv: text = kEngineDv; break;
    case DecoderKind::kAvi: text = kEngineAvi; break;
    case DecoderKind::kAsf: text = kEngineAsf; break;
    case DecoderKind::kQuicktime: text = kEngineQuicktime; break;
    case DecoderKind::kNone: break;
  }
  if (text == nullptr) {
    e->streamIndex = -1;
    return false;
  }
  // Two instances: the strip's drawing never moves the window's decoding.
  auto strip = video::VideoDecoder::OpenPath(path);
  auto window = strip ? video::VideoDecoder::OpenPath(path) : nullptr;
  // Both decoders or neither: the project and the engine's decoders, text and rate are touched
  // only once both are open. A stream index of -1 marks the failure.
  if (!strip || !window) {
    e->streamIndex = -1;
    return false;
  }
  project->pi_VideoLengthMs = static_cast<int32_t>(std::max<int64_t>(strip->DurationMs(), 0));
  // The fraction is cut off, so 29.97 is kept as 29; GetVideoFps asks the decoder for the exact
  // rate.
  e->decoderFps = static_cast<int>(strip->FramesPerSecond());
  e->engineText = text;
  e->stripDecoder = std::move(strip);
  e->windowDecoder = std::move(window);
  return true;
}

void CloseInternalDecoder(ProjektInfo* project) {
  // The window's frame work decodes under this lock, so the decoders cannot vanish in the middle
  // of a frame.
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  VideoEngines* e = FindVideoEngines(project);
  if (e == nullptr) return;
  e->stripDecoder.reset();
  e->windowDecoder.reset();
  e->streamIndex = -1;
}

bool OpenDirectShowForProject(ProjektInfo* project, const std::string& path) {
  if (Ends(path, ".qvx")) return false;
  VideoEngines* e = VideoEnginesOf(project);
  if (e == nullptr) return false;
  if (!e->directShow) e->directShow = std::make_unique<CDirectVideo>();
  if (!e->directShow->Open(path)) {
    // After a failure neither the flag nor the object remains, so later code does not take
    // DirectShow for the project's engine.
    project->pi_LinkFlags &= ~kLinkDirectShow;
    e->directShow.reset();
    return false;
  }
  project->pi_LinkFlags |= kLinkDirectShow;
  e->directShow->SetVolume((project->pi_LinkFlags & kLinkMuted) ? 0 : 127);
  e->engineText = kEngineDirectShow;
  return true;
}

void SeekDirectShowMs(ProjektInfo* project, double ms) {
  VideoEngines* e = FindVideoEngines(project);
  if (e && e->directShow) e->directShow->Seek(ms);
}

bool OpenAviForProject(ProjektInfo* project, const std::string& path) {
  VideoEngines* e = VideoEnginesOf(project);
  if (e == nullptr) return false;
  auto file = video::MediaFile::Open(path);
  if (!file) {
    (void)ShowMessageText(kAviLoadError, MB_OK);
    return false;
  }
  {
    // The old streams go under the lock, but the lock is given up before the messages and the
    // opening of the new decoder, so that frame work does not wait for them.
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    e->aviStreams.reset();
    e->aviStreamCount = 0;
  }
  project->pi_LinkFlags &= ~kLinkAviStreams;
  const auto& streams = file->Streams();
  const int count = static_cast<int>(std::min<size_t>(streams.size(), kMostAviStreams));
  // Too many streams is only a warning: opening goes on with the first kMostAviStreams.
  if (streams.size() > static_cast<size_t>(kMostAviStreams)) (void)ShowMessageText(kAviTooManyStreams, MB_OK);
  if (count == 0) {
    (void)ShowMessageText(kAviLoadError, MB_OK);
    return false;
  }
  // The frames of the first video stream among those taken; a stream
  // without a decoder draws nothing (its places stay dark grey).
  int64_t videoMs = file->DurationMs();
  bool decodable = false;
  for (int i = 0; i < count; ++i) {
    const video::StreamInfo& s = streams[static_cast<size_t>(i)];
    if (s.kind != video::StreamKind::kVideo) continue;
    // The video stream's own duration replaces the file's, unless the stream does not give one.
    if (s.durationMs > 0) videoMs = s.durationMs;
    decodable = s.hasDecoder;
    break;
  }
  // What is needed from the streams has been copied out by now, so this opening can end before the
  // decoder opens the same path.
  file.reset();
  std::unique_ptr<video::VideoDecoder> decoder = decodable ? video::VideoDecoder::OpenPath(path) : nullptr;
  {
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    e->aviStreams = std::move(decoder);
    e->aviStreamCount = count;
  }
  // Set even when there is no decoder, so a file whose streams hold no decodable video still
  // counts as opened.
  project->pi_LinkFlags |= kLinkAviStreams;
  if (videoMs > 0) {
    const auto length = static_cast<int64_t>(std::llround(static_cast<double>(videoMs) * project->pi_Rate / 1000.0));
    const int64_t old = project->pi_Length;
    // The project is only ever lengthened here. A video of 10 s at 48000 samples per second needs
    // 480000; a project that is already longer keeps its length.
    if (length > old) {
      (void)SetProjektLengthAndRedraw(project, length, 0);
      (void)AdjustViewsForEdit(project, old, old, length, 2, 1.0, 0, 0);
    }
  }
  e->engineText = kEngineVfw;
  return true;
}

bool ReloadProjectVideo(ProjektInfo* project) {
  if (project == nullptr) return false;
  const std::string path = project->pi_MediaPath;
  if (path.empty() || path.find('/') == std::string::npos || !platform::FileExists(path)) return false;
  // The engine flags are cleared only after the path has passed its tests, so a missing file
  // leaves the link as it was. The choice is then made anew: internal decoders first, AVI streams
  // next, DirectShow last.
  project->pi_LinkFlags &= ~(kLinkAviStreams | kLinkInternal | kLinkVideoWindow);
  if (ProbeVideoFile(path) != 0) {
    project->pi_LinkFlags |= kLinkInternal | kLinkVideoWindow;
  } else if (IsPlayableAvi(path, true)) {
    (void)OpenAviForProject(project, path);
  } else if (!CanDirectShowOpen(path)) {
    return false;
  }
  if (OpenProjectVideo(path, project) != 0) return false;
  project->pi_LinkFlags |= kLinkOpen;
  return true;
}

// Returns 0 on success, kVideoOpenFailed when a chosen engine fails, or the MCI error. An empty
// path counts as success, with nothing opened.
int OpenProjectVideo(const std::string& path, ProjektInfo* project) {
  if (path.empty()) return 0;
  GlobalVideoLink& global = GetGlobalVideoLink();
  const uint32_t f = project ? project->pi_LinkFlags : global.flags;
  if (project != nullptr) {
    // Every project that opens its media is known here, so that another
    // opening of the same file can find and release it.
    (void)VideoEnginesOf(project);
    const bool windowEngine = (f & kLinkInMainWindow) && (f & (kLinkVideoWindow | kLinkDirectShow));
    // DirectShow goes first for Windows Media files, or for any file when the setting asks for it.
    // If it fails, the opening continues with the other engines.
    if (windowEngine && (IsWindowsMediaPath(path) || GetVideoLinkSettings().directShowVideoMonitor != 0)) {
      if (OpenDirectShowForProject(project, path)) {
        project->pi_LinkFlags |= kLinkDirectShow | kLinkVideoWindow;
      } else {
        project->pi_LinkFlags &= ~kLinkDirectShow;
      }
    }
    if (project->pi_LinkFlags & kLinkInternal) {
      if (!OpenInternalDecoder(project, path)) return kVideoOpenFailed;
    }
    // The flags are read again because the DirectShow attempt may have changed them; f still holds
    // those from the start.
    const uint32_t now = project->pi_LinkFlags;
    if ((now & kLinkInMainWindow) && (now & (kLinkVideoWindow | kLinkDirectShow)) && !WindowExists() && Port().open) {
      Port().open(project);
    }
    const VideoEngines* e = FindVideoEngines(project);
    // An engine that is held already plays the file, so no MCI device is opened beside it.
    if (e && (e->directShow || e->stripDecoder)) return 0;
  }
  if (Ends(path, ".qvx")) return 0;
  const bool avi = IsPlayableAvi(path, true);
  // Reached only without an engine. An active link that stays loaded plays a file other than AVI
  // through DirectShow, and the window and the engine are both put at the range's left end.
  if (project != nullptr && !avi && (f & kLinkActive) && !(f & kLinkLoadEachTime) && CanDirectShowOpen(path)) {
    if (!OpenDirectShowForProject(project, path)) return kVideoOpenFailed;
    if (!WindowExists() && Port().open) Port().open(project);
    const double ms = VideoTimeOf(project, project->pi_RangeInfo.ri_Left);
    if (Port().seek) Port().seek(ms);
    SeekDirectShowMs(project, ms);
    project->pi_LinkFlags |= kLinkVideoWindow;
    // Strip and header frames come from the internal or AVI decoders, which this way does not
    // open, so their display flags are dropped.
    project->pi_LinkFlags &= ~(kLinkShowStrip | kLinkShowFrames | kLinkStored);
    return 0;
  }
  int device = 0;
  int r = MciOpen(path, 0, &device);
  if (r != 0) {
    // Another project (or the recording link) may hold the file: released,
    // the opening is tried once more.
    if (!ReleaseVideoFile(project, path)) return r;
    r = MciOpen(path, 0, &device);
    if (r != 0) return r;
  }
  // Only AVI files are muted at opening; StartVideoPlayback mutes any device at each start.
  if ((f & kLinkMuted) && avi) MciSetAudio(device, false);
  if (project != nullptr) {
    project->pi_MciDevice = device;
    project->pi_VideoLengthMs = static_cast<int32_t>(MciLength(device));
  } else {
    global.device = device;
  }
  return 0;
}

void CloseVideoEngines(ProjektInfo* project) {
  if (project == nullptr) {
    CloseMci(&GetGlobalVideoLink().device);
    return;
  }
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  VideoEngines* e = FindVideoEngines(project);
  if (e) {
    e->directShow.reset();
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    e->aviStreams.reset();
    e->aviStreamCount = 0;
  }
  if (project->pi_LinkFlags & kLinkVideoWindow) {
    if (WindowExists() && Port().destroy) Port().destroy();
    // With the flag gone, seek and playback calls go to the device until an opening sets it again.
    project->pi_LinkFlags &= ~kLinkVideoWindow;
  }
  // kLinkInternal itself stays set, so the next OpenProjectVideo knows that it has to open the
  // decoders again.
  if (project->pi_LinkFlags & kLinkInternal) {
    CloseInternalDecoder(project);
    project->pi_LinkFlags &= ~kLinkOpen;
  }
  if (project->pi_MciDevice != 0) {
    CloseMci(&project->pi_MciDevice);
    project->pi_LinkFlags &= ~kLinkOpen;
  }
}

void CloseProjectVideo(ProjektInfo* project) {
  CloseVideoEngines(project);
  if (project) project->pi_LinkFlags &= ~kLinkOpen;
}

void CloseGlobalVideo() {
  GlobalVideoLink& g = GetGlobalVideoLink();
  CloseMci(&g.device);
  g.flags &= ~kLinkOpen;
}

// Closes at most one holder of the file and tells whether there was one. The program-wide link is
// looked at first, the asking project is passed over, and paths are compared without regard to
// case.
bool ReleaseVideoFile(ProjektInfo* project, const std::string& path) {
  GlobalVideoLink& g = GetGlobalVideoLink();
  if (g.device != 0 && strcasecmp(g.path.c_str(), path.c_str()) == 0) {
    CloseGlobalVideo();
    return true;
  }
  // Wave projects first, then arrangements.
  for (const int kind : {kProjektWave, kProjektVirtual}) {
    for (auto& [p, e] : Engines()) {
      auto* other = const_cast<ProjektInfo*>(p);
      if (other == project || other->pi_Kind != kind || !(other->pi_LinkFlags & kLinkOpen)) continue;
      if (!SameFile(path, other->pi_MediaPath)) continue;
      // Closing leaves the engine map's entries in place, and the loop ends right after it.
      CloseProjectVideo(other);
      return true;
    }
  }
  return false;
}

SIZE GetVideoFrameSize(const ProjektInfo* project) {
  const VideoEngines* e = FindVideoEngines(project);
  if (e == nullptr) return SIZE{0, 0};
  // DirectShow comes first, then the internal decoders, then the AVI streams; the size is 0 by 0
  // when none of them is open.
  if (e->directShow && e->directShow->IsOpen()) return SIZE{e->directShow->Width(), e->directShow->Height()};
  if (const video::VideoDecoder* d = e->windowDecoder ? e->windowDecoder.get() : e->stripDecoder.get()) {
    return SIZE{d->Width(), d->Height()};
  }
  if (e->aviStreams) return SIZE{e->aviStreams->Width(), e->aviStreams->Height()};
  return SIZE{0, 0};
}

double GetVideoFps(const ProjektInfo* project) {
  const VideoEngines* e = FindVideoEngines(project);
  if (e == nullptr) return 0;
  const video::VideoDecoder* d = e->windowDecoder ? e->windowDecoder.get() : e->stripDecoder.get();
  // Only the internal decoders give a rate; with DirectShow or AVI streams alone the result is 0.
  return d ? d->FramesPerSecond() : 0;
}

void ForgetVideoProject(ProjektInfo* project) {
  if (project == nullptr) return;
  // The window lets go of the project first, while its engines still exist.
  if (Port().forgetProject) Port().forgetProject(project);
  // A media device is held in the record itself, engines or not.
  CloseVideoEngines(project);
  std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
  // The entry must go too, or a later project at the same address would find the old engines.
  Engines().erase(project);
}

// ---- playback ---------------------------------------------------------------------

namespace {

// True means that this project's video must not play. With the settings bit set and no tutorial
// callback, that holds for every project.
bool OnlyTutorialPlays(const ProjektInfo* project) {
  if (!(GetSettingsFlags(8) & 0x20000)) return false;
  const auto& tutorial = GetVideoLinkSettings().isTutorialProject;
  return !(tutorial && tutorial(project));
}

}  // namespace

void StartVideoPlayback(ProjektInfo* project) {
  if (project == nullptr) {
    GlobalVideoLink& g = GetGlobalVideoLink();
    if (g.device == 0) return;
    const double speed = GetVideoLinkSettings().playSpeed ? GetVideoLinkSettings().playSpeed() : 1.0;
    // The device takes its speed in thousandths: play speed 1.25 with factor 2 gives 2500.
    MciSetSpeed(g.device, static_cast<int>(speed * g.factor * 1000));
    MciPlay(g.device);
    return;
  }
  const bool barred = OnlyTutorialPlays(project);
  // The window is brought in line before anything plays: closed when the link does not use it or
  // playback is barred, opened when it is wanted and absent.
  if (!UsesVideoWindow(project) || barred) {
    if (WindowExists() && Port().destroy) Port().destroy();
  } else if (!WindowExists() && Port().open) {
    Port().open(project);
  }
  if (UsesVideoWindow(project)) {
    if (!barred && Port().startPlayback) Port().startPlayback(project);
    return;
  }
  if (barred || project->pi_MciDevice == 0) return;
  SetVideoSpeed(project);
  MciPlay(project->pi_MciDevice);
  // This covers the files that were not muted when they were opened.
  if (project->pi_LinkFlags & kLinkMuted) MciSetAudio(project->pi_MciDevice, false);
}

void StopVideoPlayback(ProjektInfo* project) {
  if (project != nullptr && UsesVideoWindow(project)) {
    if (Port().stopPlayback) Port().stopPlayback();
    return;
  }
  const int device = project ? project->pi_MciDevice : GetGlobalVideoLink().device;
  if (device != 0) MciStop(device);
}

void SetVideoSpeed(ProjektInfo* project) {
  if (project == nullptr || project->pi_MciDevice == 0) return;
  const double speed = GetVideoLinkSettings().playSpeed ? GetVideoLinkSettings().playSpeed() : 1.0;
  MciSetSpeed(project->pi_MciDevice, static_cast<int>(speed * LinkFactor(project) * 1000));
}

int SeekVideo(ProjektInfo* project, int64_t ms) {
  if (ms < 0) ms = 0;
  if (project != nullptr && UsesVideoWindow(project)) {
    if (Port().seek) Port().seek(static_cast<double>(ms));
    return 0;
  }
  const int device = project ? project->pi_MciDevice : GetGlobalVideoLink().device;
  if (device == 0) return kMciErrInvalidDeviceId;
  // The device is asked for one millisecond more than the window would be, and a target past the
  // end goes to the end.
  return SeekMci(device, ms + 1, true);
}

int SeekVideoMs(ProjektInfo* project, double ms) {
  if (ms < 0) ms = 0;
  if (project != nullptr && UsesVideoWindow(project)) {
    if (Port().seek) Port().seek(ms);
    return 0;
  }
  const int device = project ? project->pi_MciDevice : GetGlobalVideoLink().device;
  if (device == 0) return kMciErrInvalidDeviceId;
  // Unlike SeekVideo, a target past the end is not moved to the end; the caller gets the error.
  return SeekMci(device, static_cast<int64_t>(ms + 1), false);
}

int64_t GetVideoPlayState(ProjektInfo* project, int* playing) {
  if (playing) *playing = 0;
  if (project != nullptr && UsesVideoWindow(project)) {
    // The window reports its time even while its timer stands, so callers have to look at playing.
    // A device that is not playing gives -1 instead.
    if (playing) *playing = Port().timerRunning && Port().timerRunning() ? 1 : 0;
    return Port().videoTime ? static_cast<int64_t>(Port().videoTime()) : -1;
  }
  const int device = project ? project->pi_MciDevice : GetGlobalVideoLink().device;
  if (device == 0 || MciMode(device) != kMciModePlay) return -1;
  if (playing) *playing = 1;
  return MciPosition(device);
}

namespace {

double RangeStartMs(const ProjektInfo* p) {
  // The range may run either way, so its start is the smaller end. A start at or past the
  // project's end counts as 0.
  int64_t position = std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  if (position >= p->pi_Length) position = 0;
  return VideoTimeOf(p, position);
}

}  // namespace

void SeekVideoToRangeStart(ProjektInfo* project) {
  if (project == nullptr || !(project->pi_LinkFlags & kLinkActive)) return;
  // Media that is closed is opened here, and kLinkOpen is set only when that worked. The seek
  // follows in either case.
  if (!(project->pi_LinkFlags & kLinkOpen) && OpenProjectVideo(project->pi_MediaPath, project) == 0) {
    project->pi_LinkFlags |= kLinkOpen;
  }
  (void)SeekVideo(project, static_cast<int64_t>(RangeStartMs(project)));
}

int ShowLinkedVideoFrameAtCursor(ProjektInfo* project) {
  if (project == nullptr || !(project->pi_LinkFlags & kLinkActive)) return 0;
  const double ms = RangeStartMs(project);
  if (project->pi_LinkFlags & kLinkOpen) return SeekVideoMs(project, ms);
  // A closed link is not opened just to show a frame. The result is then the range's start in
  // samples, not a seek result.
  return static_cast<int>(std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right));
}

void SeekGlobalVideo(int rate, int64_t position) {
  GlobalVideoLink& g = GetGlobalVideoLink();
  if (!(g.flags & kLinkActive) || rate <= 0) return;
  // The same mapping as VideoTimeOf, with the caller's rate in place of a project's: the factor
  // applies to the position and not to the offset.
  const double ms = (static_cast<double>(position) * g.factor + g.offset) * 1000.0 / rate;
  if (g.device == 0 && OpenProjectVideo(g.path, nullptr) == 0) g.flags |= kLinkOpen;
  (void)SeekVideo(nullptr, static_cast<int64_t>(ms));
}

int SyncVideoWithAudio(ProjektInfo* project, int64_t audiblePosition) {
  const uint32_t f = project ? project->pi_LinkFlags : 0;
  // Both flags are needed, so only internal decoders with synchronous play are corrected. A null
  // project has no flags and ends here, before its record is read.
  if ((f & (kLinkInternal | kLinkSynchronous)) != (kLinkInternal | kLinkSynchronous)) return 0;
  if (!Port().syncClock) return 0;
  return Port().syncClock(static_cast<int>(VideoTimeOf(project, audiblePosition)));
}

}  // namespace rx
