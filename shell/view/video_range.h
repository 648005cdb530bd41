#pragma once
// Where the view hands ranges to the video display: the arrangement's
// video strip and its range frames, and the frame under the cursor. The
// video display installs itself here when it starts; until one is
// installed, and while video drawing is switched off, nothing is drawn,
// which is all a project without a linked video needs.
//
// User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

struct VideoRangeRequest {
  ProjektInfo* project = nullptr;
  bool strip = false;  // the strip with its range frames, else the frames alone
  int64_t start = 0;
  int64_t end = 0;
  HDC dc = nullptr;  // null: the window's own
  int flagA = 0;
  int flagB = 0;
};

struct VideoDisplayHooks {
  std::function<void(const VideoRangeRequest&)> showRange;
  std::function<void(ProjektInfo*)> showFrameAtCursor;
  // The project's video state word as the display keeps it; bits 0x60 ask
  // for the strip above the lanes.
  std::function<uint32_t(const ProjektInfo*)> videoState;
  // A project just loaded from its file opens the media it links to.
  std::function<void(ProjektInfo*)> reloadMedia;
};

// The previous hooks, for a test that puts them back.
VideoDisplayHooks SetVideoDisplayHooks(VideoDisplayHooks hooks);

void ShowRangeInVideo(ProjektInfo* project, bool strip, int64_t start, int64_t end, HDC dc, int flagA, int flagB);
void ShowVideoFrameAtCursor(ProjektInfo* project);
// After a project was read from its file: the media it links to is opened
// then, so that its engine, frames and length are there before the first
// play or drawing asks for them. Nothing without a linked file.
void ReloadLinkedMedia(ProjektInfo* project);

inline constexpr uint32_t kVideoStateStrip = 0x60;
// The video state word of the project; 0 without a display (no video).
[[nodiscard]] uint32_t ProjectVideoState(const ProjektInfo* project);
// An arrangement whose video asks for the strip.
[[nodiscard]] bool ProjectShowsVideoStrip(const ProjektInfo* project);

}  // namespace rx
