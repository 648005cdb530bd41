#pragma once
// The link's graph engine: plays a media file along its own clock and
// renders its frames into the video window by itself (the window asks it
// for the frame at its position). Any container the video layer decodes
// opens here, Windows Media among them.
//
// User-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/video_decoder.h"

namespace rx {

class CDirectVideo {
 public:
  CDirectVideo();
  ~CDirectVideo();
  [[nodiscard]] bool Open(const std::string& path);
  void Close();
  [[nodiscard]] bool IsOpen() const { return decoder_ != nullptr; }
  void Seek(double ms);
  void Run();
  void Pause();
  void Stop();  // paused and rewound
  [[nodiscard]] bool Running() const { return running_; }
  [[nodiscard]] double PositionMs() const;
  [[nodiscard]] int64_t DurationMs() const;
  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;
  [[nodiscard]] double FramesPerSecond() const;
  // 0 silent .. 127 full.
  void SetVolume(int volume) { volume_ = volume; }
  [[nodiscard]] int Volume() const { return volume_; }
  // The frame at the engine's position, for the window it renders into.
  [[nodiscard]] bool CurrentFrame(video::RgbFrame& out);
  // Whether the engine renders into a window, and which.
  void AttachToWindow(void* window) { window_ = window; }
  [[nodiscard]] void* Window() const { return window_; }

 private:
  std::unique_ptr<video::VideoDecoder> decoder_;
  double positionMs_ = 0;
  uint32_t startTick_ = 0;
  bool running_ = false;
  int volume_ = 127;
  void* window_ = nullptr;
};

// Whether the graph engine can open the file (a video stream it decodes).
[[nodiscard]] bool CanDirectShowOpen(const std::string& path);

}  // namespace rx
