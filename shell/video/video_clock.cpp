/*
 * Turns a frame rate into a timer period and a caption, and compares the clock with the heard
 * audio to choose a nudge, a jump or a skipped frame; nothing is kept between calls.
 */
#include "shell/video/video_clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rx {

double VideoClockRate(double fps) {
  if (fps < 0.1) return 10;
  if (fps > 60) return 25;
  return fps;
}

// The period is cut to whole milliseconds, so 29.97 gives 33; the substituted rate keeps the
// division away from zero.
int VideoFramePeriodMs(double fps) { return static_cast<int>(1000.0 / VideoClockRate(fps)); }

std::string VideoWindowCaption(const std::string& fileName, double fps) {
  std::string caption = fileName;
  if (fps > 0 && fps < 100) {
    char text[32];
    const bool whole = std::fabs(fps - std::round(fps)) < 1e-9;
    std::snprintf(text, sizeof text, whole ? "  [%.0f fps]" : "  [%.2f fps]", fps);
    caption += text;
  }
  return caption;
}

ClockSync SyncClock(double videoTime, int audibleMs) {
  ClockSync s;
  // The cut to whole milliseconds comes before the thresholds, so 150.9 ms counts as 150 and is
  // still nudged by 2.
  s.difference = static_cast<int>(videoTime - audibleMs);
  s.videoTime = videoTime;
  const int d = s.difference;
  if (std::abs(d) > 150) {
    s.jump = true;
    s.videoTime = audibleMs;
  } else if (d > 80) {
    s.videoTime -= d > 110 ? 2 : 1;
  } else if (d < -80) {
    s.videoTime += d < -110 ? 2 : 1;
  }
  return s;
}

bool SkipTick(int lastShown, int next, int averageDrawMs, double fps) {
  // A draw of 100 ms at 25 fps covers 2.5 frames, so after frame 10 the ticks for 11 and 12 are
  // skipped.
  return lastShown + averageDrawMs * fps * 0.001 >= next;
}

}  // namespace rx
