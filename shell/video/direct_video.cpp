/*
 * Plays a media file along the system tick count: the position is a stored base in milliseconds
 * plus the ticks since the clock last started, and CurrentFrame decodes the frame for that moment.
 * Run does nothing until Open has succeeded, and Open closes the former file first.
 */
#include "shell/video/direct_video.h"

#include "platform/base/timing.h"

namespace rx {

CDirectVideo::CDirectVideo() = default;
CDirectVideo::~CDirectVideo() = default;

bool CDirectVideo::Open(const std::string& path) {
  Close();
  decoder_ = video::VideoDecoder::OpenPath(path);
  return decoder_ != nullptr;
}

void CDirectVideo::Close() {
  decoder_.reset();
  running_ = false;
  positionMs_ = 0;
}

void CDirectVideo::Seek(double ms) {
  positionMs_ = ms < 0 ? 0 : ms;
  startTick_ = platform::TickCountMs();
}

void CDirectVideo::Run() {
  if (!decoder_ || running_) return;
  startTick_ = platform::TickCountMs();
  running_ = true;
}

void CDirectVideo::Pause() {
  // Read before running_ is cleared; afterwards PositionMs would return the old base and lose the
  // time just played.
  positionMs_ = PositionMs();
  running_ = false;
}

void CDirectVideo::Stop() {
  running_ = false;
  positionMs_ = 0;
}

double CDirectVideo::PositionMs() const {
  if (!running_) return positionMs_;
  const double at = positionMs_ + static_cast<double>(platform::TickCountMs() - startTick_);
  const int64_t d = DurationMs();
  // A base of 4000 and 2500 ticks give 6500, held at 6000 in a 6000 ms file; a negative duration
  // sets no limit.
  return d >= 0 && at > static_cast<double>(d) ? static_cast<double>(d) : at;
}

int64_t CDirectVideo::DurationMs() const { return decoder_ ? decoder_->DurationMs() : -1; }
int CDirectVideo::Width() const { return decoder_ ? decoder_->Width() : 0; }
int CDirectVideo::Height() const { return decoder_ ? decoder_->Height() : 0; }
double CDirectVideo::FramesPerSecond() const { return decoder_ ? decoder_->FramesPerSecond() : 0; }

bool CDirectVideo::CurrentFrame(video::RgbFrame& out) { return decoder_ && decoder_->FrameAt(PositionMs(), out); }

bool CanDirectShowOpen(const std::string& path) {
  auto file = video::MediaFile::Open(path);
  return file && file->FirstVideoStream() >= 0 && file->Streams()[static_cast<size_t>(file->FirstVideoStream())].hasDecoder;
}

}  // namespace rx
