#include "engine/playback/preview_hold.h"

#include <atomic>
#include <cstdint>

#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/playback_queue.h"
#include "platform/base/userbridge.h"

namespace rx {

namespace {

// The project is read by the playback thread's stop too; the values only
// on the user-interface thread.
struct UserPlayState {
  std::atomic<ProjektInfo*> project{nullptr};
  int64_t left = 0, right = 0;
  uint32_t playMode = 0;
  int64_t previewStart = 0, previewEnd = 0;
  // A preview of the menus plays the user's range: only its mode is borrowed.
  bool rangeKept = false;
};

UserPlayState& Held() {
  static UserPlayState state;
  return state;
}

}  // namespace

void HoldUserPlayState(ProjektInfo* project) {
  GiveBackUserPlayState();
  if (project == nullptr) return;
  UserPlayState& h = Held();
  h.left = project->pi_RangeInfo.ri_Left;
  h.right = project->pi_RangeInfo.ri_Right;
  h.playMode = project->pi_PlayMode;
  h.previewStart = GetPreviewRangeStart();
  h.previewEnd = GetPreviewRangeEnd();
  h.rangeKept = true;
  h.project.store(project);
}

void HoldUserPlayMode(ProjektInfo* project) {
  GiveBackUserPlayState();
  if (project == nullptr) return;
  UserPlayState& h = Held();
  h.playMode = project->pi_PlayMode;
  h.rangeKept = false;
  h.project.store(project);
}

void GiveBackUserPlayState() {
  UserPlayState& h = Held();
  if (h.project.load() == nullptr) return;
  platform::UserBridge& bridge = platform::GetUserBridge();
  if (!bridge.IsUiThread() && bridge.PostToMainWindow(kWmCommand, kCmdStopPlay, 0)) return;
  ProjektInfo* p = h.project.exchange(nullptr);
  if (p == nullptr) return;
  p->pi_PlayMode = h.playMode;
  if (!h.rangeKept) return;
  p->pi_RangeInfo.ri_Left = h.left;
  p->pi_RangeInfo.ri_Right = h.right;
  SetPreviewPlayRange(h.previewStart, h.previewEnd);
}

bool UserPlayStateHeld() { return Held().project.load() != nullptr; }
bool UserPlayRangeHeld() { return UserPlayStateHeld() && Held().rangeKept; }

void ReleaseUserPlayStateOf(const ProjektInfo* project) {
  if (project == nullptr || Held().project.load() != project) return;
  GiveBackUserPlayState();
  // Given back or not (another thread asked), nothing may write into the
  // project once it is gone.
  ProjektInfo* expected = const_cast<ProjektInfo*>(project);
  (void)Held().project.compare_exchange_strong(expected, nullptr);
}

}  // namespace rx
