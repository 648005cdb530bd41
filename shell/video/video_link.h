#pragma once
// The video link of a project: which engine plays the linked media, its
// opening and closing, the mapping of audio positions to video times, and
// the play, stop, seek and sync calls of the playback. The link's fields
// live in the project record (pi_MediaPath, pi_LinkFlags, ...); the engines
// that play it are kept here, one set per project.
//
// Engines: the internal decoders (a strip and a window decoder of the
// video layer, drawn by the frame rendering and the video window), the
// frame-by-frame AVI engine, the graph engine (CDirectVideo) and the media
// device (mci_device.h). All of them decode through platform/video.
//
// User-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"
#include "platform/video/video_decoder.h"
#include "shell/video/direct_video.h"

namespace rx {

// pi_LinkFlags
inline constexpr uint32_t kLinkActive = 0x1;          // "Play always"
inline constexpr uint32_t kLinkLoadEachTime = 0x2;    // "Load each time"
inline constexpr uint32_t kLinkOpen = 0x4;            // the media is open
inline constexpr uint32_t kLinkInMainWindow = 0x8;    // "Video in Main Window"
inline constexpr uint32_t kLinkMuted = 0x10;          // "Playing Video without Sound"
inline constexpr uint32_t kLinkShowStrip = 0x20;      // "Showing Video track in VIP"
inline constexpr uint32_t kLinkShowFrames = 0x40;     // "Showing current Video Frames"
inline constexpr uint32_t kLinkAviStreams = 0x80;     // the AVI frame engine holds the streams
inline constexpr uint32_t kLinkSynchronous = 0x100;   // "Synchronous with Audio"
inline constexpr uint32_t kLinkInternal = 0x400;      // internal decoder engine
inline constexpr uint32_t kLinkVideoWindow = 0x800;   // plays in the video window
inline constexpr uint32_t kLinkDirectShow = 0x1000;   // graph engine
inline constexpr uint32_t kLinkStored = 0x2000;

// OpenProjectVideo: the opening failed inside an engine.
inline constexpr int kVideoOpenFailed = 265;

inline constexpr const char* kEngineQvx = "Engine: Internal QVX Decoder";
inline constexpr const char* kEngineDv = "Engine: Internal DV Decoder";
inline constexpr const char* kEngineAvi = "Engine: Internal AVI Decoder";
inline constexpr const char* kEngineAsf = "Engine: Internal ASF Decoder";
inline constexpr const char* kEngineQuicktime = "Engine: Internal Quicktime Decoder";
inline constexpr const char* kEngineDirectShow = "Engine: DirectShow with Video Overlay (Windows Media Player Engine)";
inline constexpr const char* kEngineVfw = "Engine: Video for Windows (VfW)";
// What the AVI engine tells the user of a file it cannot take whole.
inline constexpr const char* kAviLoadError = "LoadError";
inline constexpr const char* kAviTooManyStreams = "Too many Streams!";
// The AVI engine takes this many streams of a file; a further one is
// refused with kAviTooManyStreams.
inline constexpr int kMostAviStreams = 2;

// The video frame lock: the video window's frame work decodes under it, and
// every closing of a decoder takes it, so that no decoder goes while a
// frame is being made from it. Any thread.
std::recursive_mutex& VideoFrameLock();

// The engines of one project.
struct VideoEngines {
  std::string engineText;
  std::unique_ptr<video::VideoDecoder> stripDecoder;
  std::unique_ptr<video::VideoDecoder> windowDecoder;
  int streamIndex = -1;
  int decoderFps = 0;
  std::unique_ptr<CDirectVideo> directShow;
  // The AVI frame engine's streams (the strip's frames without an internal
  // decoder).
  std::unique_ptr<video::VideoDecoder> aviStreams;
  // The streams the AVI engine took from the file (at most two).
  int aviStreamCount = 0;
};
// The project's engines, made on first use; null for a null project.
VideoEngines* VideoEnginesOf(const ProjektInfo* project);
// Null when the project has none.
[[nodiscard]] VideoEngines* FindVideoEngines(const ProjektInfo* project);

// What the link reads of the program's settings and state.
struct VideoLinkSettings {
  int useDirectShowForAvi = 0;      // option 50 "UseDirectShowForAVI"
  int directShowVideoMonitor = 0;   // "DirectShowVideoMonitor" of section "Setup"
  std::function<bool(const ProjektInfo*)> isTutorialProject;
  std::function<double()> playSpeed;  // 1.0 without one
};
VideoLinkSettings& GetVideoLinkSettings();

// The video window as the link drives it; the window installs it.
struct VideoWindowPort {
  std::function<bool()> exists;
  std::function<bool(ProjektInfo*)> open;  // at the saved rectangle
  std::function<void()> destroy;
  std::function<int(ProjektInfo*)> startPlayback;
  std::function<void()> stopPlayback;
  std::function<void(double ms)> seek;
  std::function<bool()> timerRunning;
  std::function<double()> videoTime;
  std::function<void(ProjektInfo*)> forgetProject;
  std::function<int(int audibleMs)> syncClock;
};
VideoWindowPort SetVideoWindowPort(VideoWindowPort port);

// ---- time mapping ---------------------------------------------------------------
[[nodiscard]] double LinkFactor(const ProjektInfo* project);
[[nodiscard]] double SamplesToMsF(const ProjektInfo* project, double samples);
[[nodiscard]] double MsToSamplesF(const ProjektInfo* project, double ms);
// (position × factor + offset) in milliseconds.
[[nodiscard]] double VideoTimeOf(const ProjektInfo* project, int64_t audioPosition);
// (samples of ms − offset) / factor.
[[nodiscard]] double AudioPositionOf(const ProjektInfo* project, double videoMs);

// ---- engine choice and lifetime --------------------------------------------------
// 1 own format, 2 DV/AVI, 4 ASF, 5 QuickTime, 0 none; dsOk (when given)
// receives whether the graph engine opens the file.
[[nodiscard]] int ProbeVideoFile(const std::string& path, bool* dsOk = nullptr);
// The length (samples at 44100 Hz) the last successful probe found.
[[nodiscard]] int64_t ProbedVideoLength();
[[nodiscard]] bool OpenInternalDecoder(ProjektInfo* project, const std::string& path);
void CloseInternalDecoder(ProjektInfo* project);
[[nodiscard]] bool OpenDirectShowForProject(ProjektInfo* project, const std::string& path);
void SeekDirectShowMs(ProjektInfo* project, double ms);
[[nodiscard]] bool IsAviPath(const std::string& path);
// The frame engine's rule, unless the settings give AVIs to the graph engine.
[[nodiscard]] bool IsPlayableAvi(const std::string& path, bool sizeLimit);
[[nodiscard]] bool IsWindowsMediaPath(const std::string& path);
// The AVI engine on the file: its first two streams (a third is refused
// with kAviTooManyStreams and left), the frame decoder of its video, the
// project lengthened to the video's length. A file that does not open or
// has no stream: kAviLoadError shown, false.
[[nodiscard]] bool OpenAviForProject(ProjektInfo* project, const std::string& path);
[[nodiscard]] bool ReloadProjectVideo(ProjektInfo* project);
// 0, a media device's error code, or kVideoOpenFailed. Project null: the
// global link.
[[nodiscard]] int OpenProjectVideo(const std::string& path, ProjektInfo* project);
void CloseVideoEngines(ProjektInfo* project);
void CloseProjectVideo(ProjektInfo* project);
// Closes another user (the global link, a wave project, an arrangement)
// of the same file; whether one was closed.
bool ReleaseVideoFile(ProjektInfo* project, const std::string& path);
[[nodiscard]] SIZE GetVideoFrameSize(const ProjektInfo* project);
[[nodiscard]] double GetVideoFps(const ProjektInfo* project);
// A project that is being closed: its engines go, the window forgets it.
void ForgetVideoProject(ProjektInfo* project);

// The link used while recording.
struct GlobalVideoLink {
  std::string path;
  uint32_t flags = 0x18;
  int32_t offset = 0;
  double factor = 1.0;
  int device = 0;
};
GlobalVideoLink& GetGlobalVideoLink();
void CloseGlobalVideo();

// ---- playback ---------------------------------------------------------------------
void StartVideoPlayback(ProjektInfo* project);
void StopVideoPlayback(ProjektInfo* project);
// Negative times seek to the start; the device target is ms + 1, a target
// beyond the device's end seeks to its end.
int SeekVideo(ProjektInfo* project, int64_t ms);
int SeekVideoMs(ProjektInfo* project, double ms);
void SetVideoSpeed(ProjektInfo* project);
// The video's time, -1 when it does not play; *playing 1 while it plays.
[[nodiscard]] int64_t GetVideoPlayState(ProjektInfo* project, int* playing);
void SeekVideoToRangeStart(ProjektInfo* project);
// The frame at the range start in the open video (the view reaches it
// through ShowVideoFrameAtCursor of video_range.h).
int ShowLinkedVideoFrameAtCursor(ProjektInfo* project);
void SeekGlobalVideo(int rate, int64_t position);
// The playback's follow-up for a synchronous video: the difference of the
// video clock from the audible time (see the video window).
int SyncVideoWithAudio(ProjektInfo* project, int64_t audiblePosition);

}  // namespace rx
