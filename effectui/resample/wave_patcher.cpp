/*
 * Keeps one stretch dialog and one state record for the whole program, and patches a wave file in
 * place. RunWavePatch prepares the open wave (markers, range, patch code), saves it to a second
 * path, closes it and then lets that copy replace the file. Every change before the save can be
 * undone, from a marker backup and a few saved fields; after the projects are closed only paths
 * are used. The state's running flag is set for the duration, and its skipChecks flag adds beat
 * detection before the save and a reopen after it.
 */
#include "effectui/resample/wave_patcher.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "effects/beats/beat_markers.h"
#include "effects/resample/wave_patch.h"
#include "effects/services/project_beats.h"
#include "effectui/resample/stretch_dialog.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/import/exporter.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/project/ranges.h"

using rx::ProjektInfo;

namespace {

// The dialog lives in a function-local static, so it is empty until CreateWavePatcher fills it,
// and the queries below must cope with null.
std::unique_ptr<CDSPB_TSPSRES>& Patcher() {
  static std::unique_ptr<CDSPB_TSPSRES> patcher;
  return patcher;
}

ProjektInfo* (*g_reopen)(const std::string&) = nullptr;

constexpr const char* kSaveFailedText = "The patched wave could not be written:\n%s\nThe wave was not changed.";
constexpr const char* kReplaceFailedText =
    "The patched wave could not take the place of\n%s\nThe wave was not changed; the patched copy is kept as\n%s";

void Tell(const char* format, const std::string& a, const std::string& b = {}) {
  char text[1200];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  (void)rx::ShowMessageText(text, rx::mb::kIconWarning);
}

}  // namespace

WavePatcherState& GetWavePatcherState() {
  static WavePatcherState state;
  return state;
}

// A second call keeps the existing dialog but still resets the whole state, including the last
// patch code.
void CreateWavePatcher() {
  if (!Patcher()) Patcher() = std::make_unique<CDSPB_TSPSRES>(nullptr, nullptr);
  GetWavePatcherState() = WavePatcherState{};
}
void ReleaseWavePatcher() { Patcher().reset(); }
CDSPB_TSPSRES* GetWavePatcher() { return Patcher().get(); }

// The dialog object can exist without a window, so both the object and its handle are tested
// before Windows is asked.
bool IsPatcherVisible() {
  const CDSPB_TSPSRES* p = Patcher().get();
  return p != nullptr && p->GetSafeHwnd() != nullptr && ::IsWindowVisible(p->GetSafeHwnd());
}

ProjektInfo* GetPatcherProject() {
  const CDSPB_TSPSRES* p = Patcher().get();
  return p != nullptr && p->GetSafeHwnd() != nullptr ? p->Project() : nullptr;
}

// WM_CLOSE is posted, not sent: the call returns before the dialog has handled it, so the window
// may still exist afterwards.
void ClosePatcher() {
  CDSPB_TSPSRES* p = Patcher().get();
  if (p != nullptr && p->GetSafeHwnd() != nullptr) ::PostMessage(p->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

int32_t PatchCodeOfAlgorithm(int engineCode, bool option) {
  int32_t code = 0;
  switch (engineCode) {
    case 4: code = 1; break;
    case 8: code = 2; break;
    case 16: code = 4; break;
    case 32: code = 5; break;
    case 512: code = 3; break;
    case 2048: code = 7; break;
    default: code = 0; break;
  }
  // The option sits above the low byte, so it can be masked off again: engine code 32 with the
  // option gives 5 + 0x100 = 0x105, and RunWavePatch gets 5 back with & 0xff.
  return option ? code + 0x100 : code;
}

void SetWavePatcherReopen(ProjektInfo* (*open)(const std::string& path)) { g_reopen = open; }

namespace {

// The wave's markers (both lists) as they were before a patch run, given
// back when the run cannot save: the run replaces the beat markers and
// copies the project's markers in before it saves.
class MarkerBackup {
 public:
  explicit MarkerBackup(ProjektInfo* wave) : wave_(wave) {
    for (int i = 0; i < 2; ++i) {
      rx::ListInit(&lists_[i], &counts_[i]);
      // Once one copy has failed, the && skips the next one, but ListInit has already run for that
      // list, so the destructor can walk it in either case.
      whole_ = whole_ && rx::CopyMarkersInRange(&wave->pi_Markers[i], &lists_[i], &counts_[i], INT64_MIN,
                                                INT64_MAX) >= 0;
    }
  }
  ~MarkerBackup() {
    for (int i = 0; i < 2; ++i) Free(&lists_[i], &counts_[i]);
  }
  MarkerBackup(const MarkerBackup&) = delete;
  MarkerBackup& operator=(const MarkerBackup&) = delete;
  [[nodiscard]] bool Whole() const { return whole_; }
  // The live markers are freed first, then the saved nodes are moved, not copied, into the wave.
  // The backup is used up by this, so call it once, and only while the wave is still open.
  void Restore() {
    for (int i = 0; i < 2; ++i) {
      Free(&wave_->pi_Markers[i], &wave_->pi_MarkerCount[i]);
      rx::ListMoveAll(&lists_[i], &counts_[i], &wave_->pi_Markers[i], &wave_->pi_MarkerCount[i], 0);
    }
  }

 private:
  static void Free(rx::ListHeader* list, int32_t* count) {
    while (rx::ListNode* n = rx::ListRemHead(list, count)) rx::FreeMarkerListEntry(reinterpret_cast<rx::MarkerListEntry*>(n));
  }
  ProjektInfo* wave_;
  rx::ListHeader lists_[2]{};
  int32_t counts_[2] = {0, 0};
  bool whole_ = true;
};

}  // namespace

WavePatchResult RunWavePatch(ProjektInfo* project, ProjektInfo* wave, int32_t patchCode, bool reopen) {
  if (wave == nullptr || wave->pi_Kind != rx::kProjektWave || !rx::IsValidPhysicalPI(wave) || wave->pi_Name[0] == 0)
    return WavePatchResult::kNoWave;
  // Without a separate view the wave stands for the project too, which turns off the marker
  // transfer and the second close below.
  if (project == nullptr) project = wave;
  WavePatcherState& state = GetWavePatcherState();
  MarkerBackup markers(wave);
  // Without a complete backup a failed save could not be undone, so the run ends here, before
  // anything has been changed.
  if (!markers.Whole()) {
    Tell(kSaveFailedText, PatchedCopyPath(std::string(wave->pi_Folder) + wave->pi_Name));
    return WavePatchResult::kSaveFailed;
  }
  state.running = true;
  rx::StopPlayback(17);
  // The wave's own beat markers go first, so that those from the project's first list replace them
  // instead of adding to them. Positions are taken over unchanged, and a missing name becomes an
  // empty one.
  if (project != wave) {
    (void)DeleteBeatMarkersInRange(wave, 0, wave->pi_Length);
    for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m; m = rx::ListNextAs(m))
      (void)rx::NewCursorEntry(wave, m->ml_Position, m->ml_Name != nullptr ? m->ml_Name : "", m->ml_Flags);
  }
  const rx::RangeInfo range = wave->pi_RangeInfo;
  const int32_t oldCode = wave->pi_PatchCode, oldLastCode = state.lastPatchCode;
  wave->pi_RangeInfo.ri_Left = wave->pi_RangeInfo.ri_Right = 0;
  wave->pi_PatchCode = patchCode;
  state.lastPatchCode = patchCode;
  const int algorithm = patchCode & 0xff;
  // With the checks skipped, nothing has made sure of beat markers, so for these algorithms they
  // are detected now, ahead of the save, and end up in the patched file.
  if (state.skipChecks && (algorithm == 1 || algorithm == 5 || algorithm == 6) &&
      !rx::HasBeatMarkersInRange(wave, 3, 0, 0, 0))
    (void)CDSPB_TSPSRES::DetectBeatMarkers(wave, nullptr, rx::RangeInfo{}, wave->pi_Length, 50.0f);
  const std::string path = std::string(wave->pi_Folder) + wave->pi_Name;
  const std::string copy = PatchedCopyPath(path);
  // The copy is written under a name of its own and appears whole or not
  // at all; until it replaced the file, the wave's own file is not touched.
  if (!rx::SaveProjektToFile(copy, wave)) {
    // The wave stays open as it was: unpatched, so not marked as patched.
    wave->pi_PatchCode = oldCode;
    state.lastPatchCode = oldLastCode;
    wave->pi_RangeInfo = range;
    markers.Restore();
    state.running = false;
    Tell(kSaveFailedText, copy);
    return WavePatchResult::kSaveFailed;
  }
  if (project != wave) (void)rx::CloseProjekt(project, 0);
  // Closing the project may already have taken the wave with it, so the pointer is tested again
  // before use. From here on only the path strings may be relied on.
  if (rx::IsValidPhysicalPI(wave)) (void)rx::CloseProjekt(wave, 0);
  const PatchReplaceResult replaced = ReplaceWaveWithPatchedCopy(path);
  state.running = false;
  if (replaced != PatchReplaceResult::kOk) {
    Tell(kReplaceFailedText, path, copy);
    return WavePatchResult::kReplaceFailed;
  }
  if ((reopen || state.skipChecks) && g_reopen != nullptr) (void)g_reopen(path);
  return WavePatchResult::kPatched;
}
