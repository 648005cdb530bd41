#pragma once
// The video window's own frame clock: the period of its timer, its caption,
// the correction from the audio and the frame skipping of prioritised play.
// Pure rules; the window keeps the state and its frame lock around them.
//
// Any thread.
#include <string>

namespace rx {

// The timer period: a rate below 0.1 counts as 10 frames per second, one
// above 60 as 25.
[[nodiscard]] int VideoFramePeriodMs(double framesPerSecond);
// The rate the clock runs at (the same substitutions).
[[nodiscard]] double VideoClockRate(double framesPerSecond);
// The media file's name with the rate: two decimals for a fractional rate,
// none for a whole one; no rate outside (0, 100).
[[nodiscard]] std::string VideoWindowCaption(const std::string& fileName, double framesPerSecond);

struct ClockSync {
  double videoTime = 0;  // the clock after the correction
  bool jump = false;     // the clock was seeked to the audio
  int difference = 0;    // video − audio, ms
};
// More than 150 ms apart: a jump; beyond 80 ms the clock moves 1 ms towards
// the audio, beyond 110 ms 2 ms.
[[nodiscard]] ClockSync SyncClock(double videoTime, int audibleMs);

// Prioritised play: a tick only counts a frame on when the frames the
// average drawing time covers reach the next frame.
[[nodiscard]] bool SkipTick(int lastShown, int next, int averageDrawMs, double framesPerSecond);

}  // namespace rx
