/*
 * Forwards the view's video requests to one set of callbacks held in a static, which
 * SetVideoDisplayHooks swaps whole. An entry point whose callback is empty, or whose project is
 * null, does nothing or answers 0 or false. The two drawing calls also stop while the drawing
 * switch is set; reloading and state queries ignore it.
 */
#include "shell/view/video_range.h"

#include <utility>

#include "engine/core/runtime.h"

namespace rx {
namespace {

VideoDisplayHooks& Hooks() {
  static VideoDisplayHooks hooks;
  return hooks;
}

bool VideoDrawingOff() { return (RuntimeFlags2.load() & kRuntime2VideoDrawingOff) != 0; }

}  // namespace

VideoDisplayHooks SetVideoDisplayHooks(VideoDisplayHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

void ShowRangeInVideo(ProjektInfo* project, bool strip, int64_t start, int64_t end, HDC dc, int flagA, int flagB) {
  if (project == nullptr || VideoDrawingOff() || !Hooks().showRange) return;
  Hooks().showRange(VideoRangeRequest{project, strip, start, end, dc, flagA, flagB});
}

void ShowVideoFrameAtCursor(ProjektInfo* project) {
  if (project == nullptr || VideoDrawingOff() || !Hooks().showFrameAtCursor) return;
  Hooks().showFrameAtCursor(project);
}

void ReloadLinkedMedia(ProjektInfo* project) {
  if (project == nullptr || project->pi_MediaPath[0] == 0 || !Hooks().reloadMedia) return;
  Hooks().reloadMedia(project);
}

uint32_t ProjectVideoState(const ProjektInfo* project) {
  if (project == nullptr || !Hooks().videoState) return 0;
  return Hooks().videoState(project);
}

bool ProjectShowsVideoStrip(const ProjektInfo* project) {
  // Either bit of the mask is enough: state 0x20 gives true, 0x10 false.
  return project != nullptr && project->pi_Kind == kProjektVirtual && (ProjectVideoState(project) & kVideoStateStrip) != 0;
}

}  // namespace rx
