/*
 * Answers record questions from three places: the project's track list, walked anew at each call,
 * the shared settings words, and the recording and punch state the recorder keeps. Nothing is
 * cached, so an answer holds only until a track, a setting or that state changes. Arrangements are
 * judged by their tracks' input mode and flags, wave projects by unit 0 and their own flags. The
 * frame sizes worked out from the armed tracks feed the free-room estimate. LimitRecordChannels is
 * the one that edits tracks: it can disarm them, which changes what the armed-track queries find
 * afterwards.
 */
#include "engine/recording/record_state.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/wave_chunks.h"
#include "engine/playback/play_project.h"
#include "engine/recording/record_input.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {

namespace {

bool Armed(const SampleInfo* t) { return (t->si_MixFlags & kTrackRecordArmed) != 0; }

// 24 bit wins when both width flags are set; with neither a sample takes 2 bytes.
int BytesPerSample() {
  const RecordQuerySettings& s = GetRecordQuerySettings();
  return s.bits24 ? 3 : s.bits32 ? 4 : 2;
}

}  // namespace

RecordQuerySettings& GetRecordQuerySettings() {
  // One instance for the whole program, handed out by reference: a caller that writes a field
  // changes it for every query here, and the fields have no lock of their own.
  static RecordQuerySettings s;
  return s;
}

RecordUnit* GetRecordUnitForProjekt(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  // A wave project gets unit 0 whether or not that unit is in use; an arrangement gets the first
  // unit in track order whose firstUnit is set, armed track or not.
  if (project->pi_Kind == kProjektWave) return &RecordUnits()[0];
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const int d = t->si_InputDevice;
    if (d < 0 || d >= kRecordUnitCount) continue;
    if (RecordUnits()[d].firstUnit != 0) return &RecordUnits()[d];
  }
  return nullptr;
}

bool GetRecordUnitPunchRange(const ProjektInfo* project, const SampleInfo* /*track*/, int64_t* punchIn,
                             int64_t* punchOut) {
  const RecordUnit* unit = GetRecordUnitForProjekt(const_cast<ProjektInfo*>(project));
  // On false both out arguments keep what the caller had in them, so they may be read only after
  // true.
  if (unit == nullptr || RecordState().Recording.load() == 0) return false;
  *punchIn = unit->punchInPosition;
  *punchOut = unit->punchOutPosition >= 0 ? unit->punchOutPosition : unit->recordEnd;
  return true;
}

bool IsOpenProjekt(const void* pointer, int which) {
  if (pointer == nullptr) return false;
  return ((which & kOpenWaveProjekt) != 0 && IsValidPhysicalPI(pointer) != 0) ||
         ((which & kOpenArrangement) != 0 && IsValidVip(pointer) != 0);
}

bool IsInputMonitoringOn(ProjektInfo* project) {
  // Bit 0x80 is dropped on every call, even for a null project, and IsRecordMonitorActive and
  // GetPunchStateBits read that bit: their answers can differ before and after this call. The
  // atomic and leaves the other punch bits alone.
  PunchState().fetch_and(~0x80u);
  const RecordQuerySettings& s = GetRecordQuerySettings();
  return project != nullptr && project->pi_Kind == kProjektVirtual && !(project->pi_Flags & kPiWaveView) &&
         s.punchRecording && (RecordState().Recording.load() || s.waitingForSync) &&
         (PunchState().load() & 0x6) != 0;
}

bool IsRecordMonitorActive() {
  if (!IsPlaybackRunning() || !RecordState().Recording.load()) return false;
  const RecordQuerySettings& s = GetRecordQuerySettings();
  if (!s.punchRecording) return s.playWhileRecording || s.liveInput;
  // While punching, the play and live-input settings no longer count; either of the bits 0x80 and
  // 0x08 is enough.
  return (PunchState().load() & 0x88) != 0;
}

uint32_t GetPunchStateBits() { return PunchState().load() & 0x88; }
int GetRecordWhilePlayOffset() { return GetRecordQuerySettings().recordWhilePlayOffset; }
ProjektInfo* GetRecordingProject() {
  return RecordState().Recording.load() ? RecordState().RecordProject : nullptr;
}
int GetTrackDeviceIndex(const SampleInfo* track) { return track ? track->si_InputDevice : 0; }

// The index counts all tracks, not just armed ones: with only the third track armed it is 2. None
// armed gives -1 and a null track.
int GetFirstArmedTrack(const ProjektInfo* project, SampleInfo** track) {
  if (track) *track = nullptr;
  if (project == nullptr) return -1;
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (Armed(t)) {
      if (track) *track = t;
      return i;
    }
  }
  return -1;
}
int GetFirstArmedTrackIndex(const ProjektInfo* project) { return GetFirstArmedTrack(project, nullptr); }

int CountArmedTracksOf(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  int n = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) n += Armed(t);
  return n;
}

int GetStereoRecordMode(const ProjektInfo* project, const SampleInfo* track) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektVirtual) {
    if (track) return track->si_InputMode == kInputStereo ? 2 : 0;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      // Armed tracks with only a left or right input do not decide and the search goes on: left
      // then stereo gives 2, mono mix then stereo gives 0.
      if (!Armed(t)) continue;
      if (t->si_InputMode == kInputStereo) return 2;
      if (t->si_InputMode == kInputMonoMix) return 0;
    }
    return 0;
  }
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  return project->pi_Kind == kProjektWave && first && (first->si_Flags & kSiStereo) ? 2 : 0;
}

int GetProjektMemoryMode(const ProjektInfo* project) {
  if (project == nullptr) return GetRecordQuerySettings().recordToDisk ? 0 : 1;
  if (project->pi_Kind == kProjektVirtual) {
    SampleInfo* t = nullptr;
    GetFirstArmedTrack(project, &t);
    // The first armed track speaks for the whole arrangement, even when later ones record
    // elsewhere; with none armed the answer is 0, disk.
    return t && (t->si_MixFlags & kTrackMemoryRecord) ? 1 : 0;
  }
  if (project->pi_Kind == kProjektWave) return (project->pi_FileFlags & kSiRam) ? 1 : 0;
  return 0;
}

bool IsRightInputTrack(const SampleInfo* track) { return track && track->si_InputMode == kInputRight; }

int CountObjects(const ProjektInfo* project, const ProjektInfo* source, const SampleInfo* missing) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  int n = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      // An object with a source project is matched by that project alone; its sample is compared
      // only when ple_PI is null.
      if (source == nullptr && missing == nullptr) ++n;
      else if (o->ple_PI != nullptr ? o->ple_PI == source : o->ple_SI == missing) ++n;
    }
  }
  return n;
}

int CountTempoObjects(const ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  int n = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_SI == nullptr || !(o->ple_SI->si_Flags & kTempoSourceFlags) || o->ple_PI == nullptr) continue;
      if (GetLoopInfoValue(o->ple_PI->pi_LoopInfo, 0) != 0.0) ++n;
    }
  }
  return n;
}

int GetWaveInDeviceName(int device, char* buffer, std::size_t size, uint32_t flags) {
  if (buffer == nullptr || size == 0) return 0;
  audio::WaveCaps caps{};
  (void)IO_GetInputDevCaps(device, &caps);
  std::snprintf(buffer, size, "%s", caps.name);
  if (flags & (2 | 4)) SplitStereoDeviceName(buffer, flags);
  return 0;
}

// In an arrangement hd and ram are sums over the armed tracks, while frame is the widest single
// track. At 24 bit, a stereo track to disk and a mono track to memory give hd 6, ram 3 and frame
// 6.
void GetRecordFrameBytes(const ProjektInfo* project, int* hd, int* ram, int* frame) {
  const int b = BytesPerSample();
  if (project != nullptr && project->pi_Kind == kProjektVirtual && !(project->pi_Flags & kPiWaveView)) {
    int disk = 0, memory = 0;
    bool stereo = false;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      if (!Armed(t)) continue;
      const int add = t->si_InputMode == kInputStereo ? 2 * b : b;
      stereo = stereo || t->si_InputMode == kInputStereo;
      ((t->si_MixFlags & kTrackMemoryRecord) ? memory : disk) += add;
    }
    // Without an armed disk track the channel mode below sets all three to the same value.
    if (disk != 0) {
      *hd = disk;
      *ram = memory;
      *frame = stereo ? 2 * b : b;
      return;
    }
  }
  const int mode = GetRecordQuerySettings().channelMode;
  const int v = (mode == 0 || mode == 3 || mode == 4) ? b : 2 * b;
  *hd = *ram = *frame = v;
}

int64_t GetFreeRecordFrames(const ProjektInfo* project, const char* folder) {
  int hd = 0, ram = 0, frame = 0;
  GetRecordFrameBytes(project, &hd, &ram, &frame);
  if (hd == 0) hd = 2;
  const int64_t free = GetDiskFreeBytes(folder ? folder : ".");
  // The reserve is counted in frames, so its bytes grow with the frame size. With 40,000,000 bytes
  // free and 4 bytes a frame, 10,000,000 - 1,048,576 leaves 8,951,424 frames; a nearly full drive
  // goes negative here and is raised to 0 below.
  const int64_t frames = free / hd - 0x100000;
  return std::max<int64_t>(0, frames);
}

bool LimitRecordChannels(ProjektInfo* project) {
  if (project == nullptr) return false;
  int left[kRecordUnitCount] = {}, right[kRecordUnitCount] = {};
  bool any = false, disarmed = false;
  // Old assignments are cleared on all tracks first, because the second pass only sets the flag
  // and skips unarmed tracks.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    t->si_Flags2 &= ~kTrackInputAssigned;
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const int u = t->si_InputDevice;
    // The range check also guards the two arrays, which are indexed by device.
    if (!Armed(t) || u < 0 || u >= kRecordUnitCount) continue;
    const int mode = t->si_InputMode;
    const bool needLeft = mode == kInputStereo || mode == kInputMonoMix || mode == kInputLeft;
    const bool needRight = mode == kInputStereo || mode == kInputMonoMix || mode == kInputRight;
    // Earlier tracks win. After a left track on unit 0, a stereo track on the same unit finds
    // left[0] at 1, raises it to 2 and is disarmed.
    if ((needLeft && left[u] > 0) || (needRight && right[u] > 0)) {
      if (needLeft) ++left[u];
      if (needRight) ++right[u];
      if (left[u] > 1 || right[u] > 1) {
        t->si_MixFlags &= ~kTrackRecordArmed;
        disarmed = true;
        left[u] = std::min(left[u], 1);
        right[u] = std::min(right[u], 1);
      }
      continue;
    }
    if (needLeft) left[u] = 1;
    if (needRight) right[u] = 1;
    t->si_Flags2 |= kTrackInputAssigned;
    any = true;
  }
  // Asked after the loop, so several disarmed tracks still give one message.
  if (disarmed) ShowMessageId(kTextRecordChannelLimit, 0x30);
  return any;
}

}  // namespace rx
