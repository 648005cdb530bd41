/*
 * Keeps an arrangement's tracks within the program's device limits by changing the track records
 * in place: output numbers, input devices and arming bits. The output check stands apart from the
 * recording side and is handed to the transport as a callback. On the recording side a device
 * change runs first through the conflict check, which disarms rival tracks, and then through the
 * channel sum. Both limits share one message text, and their checks pass at once for a null
 * project or one that is not kProjektVirtual.
 */
#include "shell/view/track_devices.h"

#include <algorithm>
#include <climits>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "platform/audio/wave.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/view/header_clicks.h"

namespace rx {
namespace {

// A negative output number means no device. Both loops of the output check rely on this test, so
// bus feeders and deviceless tracks neither set the lowest device nor get moved.
bool HasOwnDevice(const SampleInfo* t) { return (t->si_TrackFlags & kBusToSubmix) == 0 && t->si_OutputNumber >= 0; }

}  // namespace

// The text is searched and replaced instead of being passed to a printf function, so a table text
// with other or missing placeholders cannot read absent arguments. A number without a placeholder
// is dropped.
std::string DeviceLimitText(int first, int second) {
  // *Our text* where the table has none; the numbers replace the first two
  // "%d" (or "%ld") of the text.
  std::string text = ResString(kTextDeviceLimit,
                               "This version records at most %d channels and plays through %d output device.");
  const int numbers[] = {first, second};
  size_t at = 0;
  for (int n : numbers) {
    size_t p = text.find('%', at);
    while (p != std::string::npos && text.compare(p, 2, "%d") != 0 && text.compare(p, 3, "%ld") != 0) {
      p = text.find('%', p + 1);
    }
    if (p == std::string::npos) break;
    const size_t len = text.compare(p, 2, "%d") == 0 ? 2 : 3;
    const std::string value = std::to_string(n);
    text.replace(p, len, value);
    // Continue behind the inserted digits, so the second number goes to the next placeholder.
    at = p + value.size();
  }
  return text;
}

BOOL CheckOutputDeviceLimit(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return TRUE;
  if (audio::WaveOutDeviceCount() <= 0) return TRUE;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return TRUE;
  // Stays INT32_MAX when no track has its own device; the second loop then skips every track and
  // the result is TRUE.
  int32_t lowest = INT32_MAX;
  for (const SampleInfo* t = first; t != nullptr; t = ListNextAs(t)) {
    if (HasOwnDevice(t)) lowest = std::min(lowest, t->si_OutputNumber);
  }
  // When the first track itself is on a higher device, the others follow
  // it there: what the user hears first keeps sounding where it did.
  const int32_t target = HasOwnDevice(first) ? first->si_OutputNumber : lowest;
  bool moved = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (!HasOwnDevice(t) || t->si_OutputNumber <= lowest) continue;
    moved = true;
    t->si_OutputNumber = target;
  }
  if (!moved) return TRUE;
  (void)RefreshProjectWindow(project, 5);
  (void)ShowMessageText(DeviceLimitText(2, 1).c_str(), MB_ICONWARNING);
  return FALSE;
}

// Equal modes conflict too: two tracks both recording left (1 and 1) clash, while 1 with 2 in
// either order does not.
bool IsChannelModeConflict(int a, int b) { return !((a == 1 && b == 2) || (a == 2 && b == 1)); }

namespace {

// Both arming bits. The channel sum counts kTrackArmed alone, but disarming and the conflict test
// use the pair.
constexpr uint32_t kArming = 0x300;

int RecordChannels(const SampleInfo* t) { return t->si_InputMode == 4 ? 2 : 1; }

}  // namespace

void DisarmTrack(ProjektInfo* project, int trackIndex) {
  SampleInfo* t = project != nullptr ? GetTrackByIndex(project, trackIndex) : nullptr;
  if (t == nullptr) return;
  t->si_MixFlags &= ~kArming;
  (void)RefreshProjectWindow(project, 5);
}

// The given track gives way first, then the rest are kept greedily from the top. With -1 and armed
// tracks of 1, 2 and 1 channels, the first is kept (sum 1), the second would make 3 and is
// disarmed, and the third is kept (sum 2).
BOOL CheckRecordChannelLimit(ProjektInfo* project, int trackIndex, bool showMessage) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return TRUE;
  int sum = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if ((t->si_MixFlags & kTrackArmed) != 0) sum += RecordChannels(t);
  }
  if (sum <= kRecordChannelLimit) return TRUE;
  if (trackIndex >= 0) DisarmTrack(project, trackIndex);
  // Count afresh, since the track just disarmed no longer adds to the sum.
  sum = 0;
  int i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    if ((t->si_MixFlags & kTrackArmed) == 0) continue;
    if (sum + RecordChannels(t) > kRecordChannelLimit) DisarmTrack(project, i);
    else sum += RecordChannels(t);
  }
  if (showMessage) (void)ShowMessageText(DeviceLimitText(2, 1).c_str(), MB_ICONWARNING);
  return FALSE;
}

// The result speaks for the channel limit alone: it can be TRUE although rival tracks were
// disarmed here.
BOOL ResolveRecordDeviceConflicts(ProjektInfo* project, int device, int trackIndex, int channelMode, bool showMessage) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || project->pi_Mode <= 0) return TRUE;
  // An index past the end is taken as pi_Mode - 1; a negative one exempts no track from the
  // conflict test.
  trackIndex = std::min(trackIndex, project->pi_Mode - 1);
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    if (i == trackIndex || (t->si_MixFlags & kArming) == 0 || t->si_InputDevice != device) continue;
    if (IsChannelModeConflict(t->si_InputMode, channelMode)) DisarmTrack(project, i);
  }
  return CheckRecordChannelLimit(project, trackIndex, showMessage);
}

// TRUE means that the click hit a record button, even where the device stays as it is.
BOOL CycleTrackRecordDevice(ProjektInfo* project, int32_t x, int32_t y) {
  int index = -1;
  if (project == nullptr || HeaderPopupButtonAt(project, x, y, &index, nullptr) != 0) return FALSE;
  SampleInfo* t = GetTrackByIndex(project, index);
  if (t == nullptr) return FALSE;
  // A track recording now keeps its device.
  if ((t->si_MixFlags & kArming) != 0 && IsRecordingRunning()) return TRUE;
  const int units = IO_GetInputDeviceCount();
  if (units <= 0) return TRUE;
  // With 3 devices the index runs 0, 1, 2, 0; a negative or too high index also restarts at 0.
  const int device = t->si_InputDevice + 1 >= units || t->si_InputDevice < 0 ? 0 : t->si_InputDevice + 1;
  t->si_InputDevice = device;
  // The partner moves before conflicts are resolved, so it is compared on the new device: as the
  // other half of a left/right pair it stays armed.
  if (SampleInfo* partner = GetLinkedTrack(t)) partner->si_InputDevice = device;
  if ((t->si_MixFlags & kArming) != 0) (void)ResolveRecordDeviceConflicts(project, device, index, t->si_InputMode, true);
  ++project->pi_ChangeCount;
  (void)RefreshProjectWindow(project, 0);
  return TRUE;
}

void InstallOutputDeviceCheck() {
  SetOutputDeviceCheck([](ProjektInfo* project) { return static_cast<int>(CheckOutputDeviceLimit(project)); });
}

}  // namespace rx
