/*
 * Starts, pauses and stops a multitrack recording and switches the same record units over to input
 * monitoring when no recording runs. A start opens the units of the armed tracks, prepares a
 * target project per used slot, preloads, begins the takes and then starts the units, in that
 * order, because each step reads what the one before it left in the unit. A stop halts the units,
 * lets buffers still under way reach their takes, flushes the write-behind and only then finishes
 * the takes as objects under one undo step. The take table is shared by start, pause, position
 * display and stop, while the record state flags decide whether recording or monitoring may use
 * the devices.
 */
#include "engine/recording/record_transport.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/diskcache/write_behind.h"
#include "engine/import/loader.h"
#include "engine/mixing/mix_job.h"
#include "engine/output/play_range.h"
#include "engine/playback/io_interface.h"
#include "engine/periphery/folders.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_names.h"
#include "engine/services/project_checks.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/recording/record_objects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

// The takes of the running recording, one per unit slot.
RecordTake g_takes[kRecordUnitCount][2];
// Tells which entries of g_takes belong to the running recording. The other functions test it
// before they touch a take, since an unused entry keeps default values that look like a valid
// empty take. BeginUnitTakes sets it and ForgetTakes clears it.
bool g_takeActive[kRecordUnitCount][2] = {};

bool Armed(const SampleInfo* t) { return (t->si_MixFlags & kTrackRecordArmed) != 0; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool AutoMonitoring() { return (RuntimeFlags.load() & kRuntimeAutoMonitor) != 0; }
bool HaveMainFrame() { return platform::GetUserBridge().HasMainWindow(); }

// A device number outside the unit table falls back to unit 0, so the result can index
// RecordUnits() unchecked. A track with device -1 therefore shares unit 0 with the tracks that
// really ask for it.
int UnitIndexOf(const SampleInfo* t) {
  const int d = t->si_InputDevice;
  return d >= 0 && d < kRecordUnitCount ? d : 0;
}

// Stereo and mono-mix tracks always open and prepare their unit themselves;
// left and right tracks share it, the first opens it and the last prepares.
bool IsFirstTrackOnUnitOrStereo(const ProjektInfo* p, const SampleInfo* track) {
  if (track->si_InputMode == kInputStereo || track->si_InputMode == kInputMonoMix) return true;
  // With track 0 on the left and track 1 on the right input of device 3, track 0 gets true and
  // opens the unit, and track 1 gets false. Any armed earlier track on the unit counts here,
  // whatever its own input mode.
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t && t != track; t = ListNextAs(t)) {
    if (Armed(t) && UnitIndexOf(t) == UnitIndexOf(track)) return false;
  }
  return true;
}

// Looks forward through the list where the test above looks back. PrepareTrackRecordTargets relies
// on it: a unit shared by a left and a right track may be prepared only after both have filled
// their slots.
bool IsLastTrackOnUnit(const SampleInfo* track) {
  if (track->si_InputMode == kInputStereo || track->si_InputMode == kInputMonoMix) return true;
  for (const SampleInfo* t = ListNextAs(track); t; t = ListNextAs(t)) {
    if (Armed(t) && UnitIndexOf(t) == UnitIndexOf(track)) return false;
  }
  return true;
}

// Compares names without regard to case and ignores the folder, so the first open wave project of
// that name is taken wherever its file lies. PrepareRecordTargets compares the folder afterwards.
ProjektInfo* OpenProjectNamed(const std::string& name) {
  if (SysBase == nullptr) return nullptr;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    if (p->pi_Kind == kProjektWave && strcasecmp(p->pi_Name, name.c_str()) == 0) return p;
  }
  return nullptr;
}

// When both resolution settings are on, 32 bits win over 24.
int ResolutionBits() {
  const RecordQuerySettings& s = GetRecordQuerySettings();
  return s.bits32 ? 32 : s.bits24 ? 24 : 16;
}

// Runs `body` for every armed track that opens its unit.
template <typename F>
bool ForEachUnitTrack(ProjektInfo* project, F body) {
  // A null project counts as success with nothing visited. A body that returns false ends the walk
  // and makes the result false; units handled before that point keep what was done to them, so the
  // caller has to undo it.
  if (project == nullptr) return true;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    if (!Armed(t) || !IsFirstTrackOnUnitOrStereo(project, t)) continue;
    if (!body(t, &RecordUnits()[UnitIndexOf(t)])) return false;
  }
  return true;
}

void ForgetTakes() {
  for (int u = 0; u < kRecordUnitCount; ++u) {
    // The units let go of their takes first, so that a buffer arriving later cannot be written
    // through a pointer to a take that has just been reset.
    SetUnitTakes(&RecordUnits()[u], nullptr, nullptr);
    for (int s = 0; s < 2; ++s) {
      if (g_takeActive[u][s]) g_takes[u][s] = RecordTake{};
      g_takeActive[u][s] = false;
    }
  }
}

// A take per used slot, starting at the target's data end.
void BeginUnitTakes(ProjektInfo* arrangement) {
  // The unit's punch positions count from the start of the arrangement, those of a take from the
  // start of the recording, so the range start is subtracted. With the range at 1000, a punch-in
  // at 5000 and a punch-out at 9000, the take gets 4000 and 8000.
  const int64_t cursor = arrangement->pi_RangeInfo.ri_Left;
  const MarkerListEntry* out = GetRecordQuerySettings().punchRecording ? FindMarkerByType(arrangement, kMarkerPunchOut)
                                                                        : nullptr;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    RecordUnit* unit = &RecordUnits()[u];
    // The prepared flag comes from PrepareRecordTargets. A unit without it has no targets for this
    // start and is left without takes.
    if (unit->device == nullptr || !(unit->flags.load() & kRecordUnitPrepared)) continue;
    RecordTake* slot[2] = {nullptr, nullptr};
    for (int s = 0; s < 2; ++s) {
      const RecordTarget& t = unit->targets[s];
      if (!t.used || t.project == nullptr) continue;
      RecordTake& take = g_takes[u][s];
      // A unit split into two mono targets deals each block out to both, so a take sees half of
      // it: 8192 bytes from the device make 4096 for the left and 4096 for the right.
      BeginTake(take, unit, t.project, unit->targetCount == 2 ? unit->blockBytes / 2 : unit->blockBytes);
      if (unit->punchInPosition >= 0) {
        take.punchIn = std::max<int64_t>(0, unit->punchInPosition - cursor);
        // A punch-out at or before the punch-in is ignored. The take's punchOut then stays -1 and
        // the range end limits it instead.
        if (out != nullptr && out->ml_Position > unit->punchInPosition) take.punchOut = out->ml_Position - cursor;
        // Without a punch-out the take ends where the range ended at the start.
        if (unit->recordEnd >= 0) take.rangeEnd = std::max<int64_t>(0, unit->recordEnd - cursor);
      } else if (GetRecordQuerySettings().punchRecording) {
        take.punchIn = kPunchInNever;
      }
      g_takeActive[u][s] = true;
      slot[s] = &take;
    }
    SetUnitTakes(unit, slot[0], slot[1]);
  }
}

// Gives the farthest position any take of this project has reached, as an arrangement position: a
// unit that started at 48000 and has received 1000 frames reports 49000. Frames outside the punch
// window count too, because recordPosition does. The result is -1 when the project has no active
// take.
int64_t RecordPositionProbe(ProjektInfo* project) {
  int64_t best = -1;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    const RecordUnit& unit = RecordUnits()[u];
    if (unit.arrangement != project) continue;
    for (int s = 0; s < 2; ++s) {
      if (g_takeActive[u][s]) best = std::max(best, unit.recordOrigin + g_takes[u][s].recordPosition);
    }
  }
  return best;
}

// The slots a stop handed on reach the take before it is finished.
void WaitForRecordedSlots() {
  for (int u = 0; u < kRecordUnitCount; ++u) {
    RecordUnit* unit = &RecordUnits()[u];
    if (unit->device == nullptr) continue;
    WaitRecordWorkerIdle(1000);
    // CloseAIU waits the same way; here the device stays open for monitoring.
    for (int i = 0; i < 2000 && IO_RecordSlotsAway(unit) > 0; ++i) {
      // Recorded buffers come back to their take as messages, and this loop blocks the thread that
      // handles them. Without the dispatch the count of slots away could not fall through it. The
      // number of rounds is bounded, so a device that keeps a buffer cannot hang the stop.
      DispatchRecordMessages();
    }
  }
}

}  // namespace

RecordTransportSettings& GetRecordTransportSettings() {
  static RecordTransportSettings s;
  return s;
}


// The folder from the settings wins over the project's default folder. A folder found ends with a
// slash so that callers can append a file name directly; an empty result stays empty and does not
// turn into the root folder.
std::string RecordFolderFor(const ProjektInfo* project) {
  std::string f = GetRecordTransportSettings().recordFolder;
  if (f.empty()) f = periphery::GetDefaultFolder(periphery::kFolderKindRecord, project);
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// ---- units of the armed tracks -----------------------------------------------------------------

int GetTrackUnitIndex(const SampleInfo* track) { return track ? UnitIndexOf(track) : 0; }
RecordUnit* GetTrackRecordUnit(const SampleInfo* track) {
  return track ? &RecordUnits()[UnitIndexOf(track)] : nullptr;
}

bool IsPlaybackWhileRecording() {
  const RecordQuerySettings& s = GetRecordQuerySettings();
  return s.punchRecording || s.liveInput || s.playWhileRecording;
}

// Chooses between the small studio buffer and the record buffer. Live input takes the studio
// buffer; recording along with playback does so up to the track threshold. With a threshold of 8,
// a project of 8 tracks still gets the studio buffer and one of 9 the record buffer. A null
// project counts as having no tracks.
int GetRecordBufferFrames(const ProjektInfo* project) {
  const RecordQuerySettings& s = GetRecordQuerySettings();
  const RecordTransportSettings& t = GetRecordTransportSettings();
  if (s.liveInput) return GetTransportSettings().studioBuffer;
  if (s.punchRecording || s.playWhileRecording) {
    const int tracks = project ? project->pi_Mode : 0;
    return tracks > t.trackThreshold ? t.recordBufferFrames : GetTransportSettings().studioBuffer;
  }
  return t.recordBufferFrames;
}

int GetRecordBufferCount() {
  const RecordTransportSettings& t = GetRecordTransportSettings();
  return std::min(GetRecordQuerySettings().liveInput ? t.liveBufferCount : t.recordBufferCount, 10);
}

// A wave project counts as one armed track, as it has no track list to arm. The result only tells
// whether the count is above zero.
bool CountArmedTracks(ProjektInfo* project, uint32_t /*flags*/, int* count) {
  *count = project != nullptr && project->pi_Kind == kProjektWave ? 1 : CountArmedTracksOf(project);
  return *count > 0;
}

bool CheckLiveInputStereo(ProjektInfo* project) {
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    if (Armed(t) && t->si_InputMode != kInputStereo) {
      ShowMessageId(kTextLiveInputStereo, 0);
      return false;
    }
  }
  return true;
}

// Opens the units for the armed tracks and returns false at the first that fails. Units opened
// before it stay open, so a caller must follow a failure with StopTrackRecordUnits and
// CloseAllRecordUnits.
bool OpenTrackRecordUnits(ProjektInfo* project, uintptr_t window, int rate, int frames, int count, uint32_t flags) {
  if (!LimitRecordChannels(project)) return false;
  // Clears the marks of an earlier opening on the whole table, including units that no armed track
  // uses now. Otherwise two units could both be marked as the first.
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
    u->firstUnit = 0;
    u->flags.fetch_and(~0x3E00u);
  }
  bool first = true;
  return ForEachUnitTrack(project, [&](SampleInfo* t, RecordUnit* unit) {
    unit->arrangement = project;
    unit->firstUnit = first ? 1 : 0;
    first = false;
    const int mode = t->si_InputMode;
    // PrepareRecordTargets reads two of these bits back: 0x80 makes a stereo target and 0x2 one on
    // disk. Left, right and mono-mix inputs lack 0x80 and so get mono files.
    uint32_t modeFlags = (mode == kInputLeft || mode == kInputRight || mode == kInputMonoMix) ? 0x261
                         : mode == kInputStereo                                              ? 0xA1
                                                                                              : 0x21;
    // Tracks that do not record into memory trade bit 0x1 for 0x2, so a stereo track goes from
    // 0xA1 to 0xA2 and a left or right one from 0x261 to 0x262.
    if (!(t->si_MixFlags & kTrackMemoryRecord)) modeFlags = (modeFlags & ~0x1u) | 0x2;
    // A left or right input opens two targets even when just one of the two is armed. The other
    // slot keeps used at 0 and is passed over when targets are prepared.
    const int targets = (mode == kInputLeft || mode == kInputRight) ? 2 : 1;
    const bool show = (flags & 0x80) != 0;
    if (!OpenAIU(unit, rate, 16, modeFlags, targets, t->si_InputDevice, window, frames, count, show)) {
      RecordState().MonitorFailedDevice = t->si_InputDevice;
      return false;
    }
    return true;
  });
}

// The mark means that a project already receives a track in the current start. Marks left from the
// start before would make PrepareRecordTargets refuse to reuse these projects and pick new file
// names.
void ClearRecordTargetMarks() {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    p->pi_Flags2 &= ~kPi2RecordTarget;
  }
}

// Only the assignment to a track is cleared. The slot's project and name stay, and the unit passed
// as keep is left alone; null clears the slots of the whole table.
void ResetRecordUnitTargets(RecordUnit* keep) {
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
    if (u == keep) continue;
    for (RecordTarget& t : u->targets) {
      t.used = 0;
      t.track = -1;
    }
  }
}

// Projects can be closed between two recordings while the units still point at them. Such pointers
// are dropped here before anything reads through them.
void ValidateRecordUnitTargets() {
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
    for (RecordTarget& t : u->targets) {
      if (t.project != nullptr && !IsOpenProjekt(t.project, kOpenWaveProjekt)) t.project = nullptr;
    }
    if (u->arrangement != nullptr && !IsOpenProjekt(u->arrangement, kOpenArrangement)) u->arrangement = nullptr;
  }
}

// Marks which slots the armed tracks use without looking for or creating target projects, which is
// what monitoring needs. The index i counts unarmed tracks too, because slot.track is a position
// in the full track list.
void ResetTrackInputSlots(ProjektInfo* project) {
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
    u->targets[0].used = u->targets[1].used = 0;
  }
  if (project == nullptr) return;
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (!Armed(t)) continue;
    RecordTarget& slot = RecordUnits()[UnitIndexOf(t)].targets[t->si_InputMode == kInputRight ? 1 : 0];
    slot.used = 1;
    slot.track = i;
  }
}

// Looks for the file a track recorded into before, first among the open projects, then on disk
// under its name and finally under the same name ending in .wav. Null is a normal answer and leads
// PrepareRecordTargets to create a new project.
ProjektInfo* FindPhysicalProjectForThisMultiTrack(ProjektInfo* arrangement, int trackIndex, uint32_t modeFlags,
                                                  bool stereo, bool openIfMissing) {
  SampleInfo* track = GetTrack(arrangement, trackIndex);
  if (track == nullptr) return nullptr;
  const std::string folder = RecordFolderFor(arrangement);
  const std::string name =
      MakeTrackRecordName(arrangement, track->si_RecordFileName, folder, modeFlags, stereo, 0, ResolutionBits());
  if (ProjektInfo* p = OpenProjectNamed(name)) return p;
  if (!openIfMissing) return nullptr;
  std::string path = folder + name;
  if (!platform::FileExists(path)) {
    const size_t dot = path.find_last_of('.');
    path = path.substr(0, dot) + ".wav";
    if (!platform::FileExists(path)) return nullptr;
  }
  // A file that cannot be opened may still hold a recording: it is kept
  // and reported, and the caller takes a new name.
  if (!RecordFileNameUsable(path) && !platform::FileExists(path)) return nullptr;
  // The old quiet state is kept and put back after the load, so a caller that already runs quietly
  // stays quiet.
  const uint32_t quiet = RuntimeFlags.load() & kRuntimeQuiet;
  SetRuntimeFlag(kRuntimeQuiet, true);
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
  SetRuntimeFlag(kRuntimeQuiet, quiet != 0);
  if (p == nullptr) {
    char text[1400];
    std::snprintf(text, sizeof text, "FindPhysicalProjectForThisMultiTrack: record file %s cannot be opened; it is kept",
                  path.c_str());
    AppendCrashLog(text, 1);
  }
  return p;
}

// Gives each used slot of the unit a writable wave project of the right format, then marks the
// unit prepared. It returns 0 once the user has been told why a target is refused. Slots handled
// before that keep their project and mark, and the unit is not marked prepared by this call.
int PrepareRecordTargets(RecordUnit* unit, ProjektInfo* project, int trackIndex) {
  unit->recordStart = 0;
  unit->recordOrigin = 0;
  unit->punchInPosition = -1;
  unit->punchOutPosition = -1;
  unit->recordEnd = -1;
  const RecordQuerySettings& q = GetRecordQuerySettings();
  const RecordTransportSettings& ts = GetRecordTransportSettings();
  const bool highResolution = q.bits24 || q.bits32;
  const bool stereo = (unit->modeFlags & 0x80) != 0;
  const bool hardDisk = (unit->modeFlags & 0x2) != 0;
  const std::string folder = RecordFolderFor(project);
  for (int s = 0; s < unit->targetCount && s < 2; ++s) {
    RecordTarget& slot = unit->targets[s];
    if (!slot.used) continue;
    int nameMode = 1;
    if (slot.project != nullptr && !IsOpenProjekt(slot.project, kOpenWaveProjekt)) slot.project = nullptr;
    // Another track already records into this project in the same start. Two takes in one file
    // would overwrite each other, so this slot gives it up and asks for a different name with mode
    // 2.
    if (slot.project != nullptr && (slot.project->pi_Flags2 & kPi2RecordTarget)) {
      slot.project = nullptr;
      nameMode = 2;
    }
    // A negative trackIndex stands for no particular track and selects the first armed one, or
    // track 0 when none is armed.
    const int track = trackIndex >= 0 ? slot.track : std::max(GetFirstArmedTrackIndex(project), 0);
    SampleInfo* tr = IsVirtual(project) ? GetTrack(project, track) : nullptr;
    const std::string base = tr != nullptr ? std::string(tr->si_RecordFileName) : std::string(slot.name);
    ProjektInfo* target = slot.project;
    if (target != nullptr) {
      const SampleInfo* si = ListFirstAs<SampleInfo>(&target->pi_Samples);
      const std::string targetFolder = target->pi_Folder;
      // A 24-bit recording goes into a 24-bit file, any other never does.
      const bool fileOf24 = GetProjectBitsPerSample(target, nullptr) == 24;
      const bool fits = target->pi_Rate == unit->rate && ((target->pi_FileFlags & 0x80) != 0) == stereo &&
                        si != nullptr && (si->si_Bits == 32) == highResolution && si->si_Bits >= 16 &&
                        fileOf24 == q.bits24 && strcasecmp(targetFolder.c_str(), folder.c_str()) == 0 &&
                        !ts.newFilePerTake;
      // A target that does not match is left as it is and a new one is made instead. An open 44100
      // Hz file is not reused by a unit running at 48000, and a 16-bit one not by a 24-bit
      // recording.
      if (!fits) target = nullptr;
    }
    if (target == nullptr) {
      if (const int refusal = CheckRecordFolder(folder, hardDisk)) {
        ShowMessageText(RecordTargetMessage(refusal, folder).c_str(), 0);
        return 0;
      }
      std::string wanted = base.empty() ? "Take" : base;
      // A wave project's recording keeps clear of the names of the open
      // wave projects by a two-digit number.
      if (!IsVirtual(project)) MakeNumberedRecordName(wanted, true);
      const std::string name =
          MakeTrackRecordName(IsVirtual(project) ? project : nullptr, wanted, folder,
                              unit->modeFlags, stereo, ts.newFilePerTake && nameMode == 1 ? 1 : nameMode,
                              ResolutionBits());
      (void)periphery::CreateDirectoryPath(folder);
      NewProjectRequest r;
      r.kind = kProjektWave;
      r.length = 0;
      // Both 24 and 32 bits ask for a 32-bit sample, which is why the test for reuse compares
      // si_Bits with 32 for either setting and tells 24-bit files apart separately.
      r.bits = highResolution ? 32 : 16;
      r.flags = (hardDisk ? kSiDisk | kSiWaveFile : kSiRam) | (stereo ? kSiStereo : 0);
      r.channels = stereo ? 2 : 1;
      r.rate = unit->rate;
      r.name = name;
      r.folder = folder;
      r.tempo = 120.0;
      r.ticksPerQuarter = 384;
      target = CreateProjekt(&r);
      if (target == nullptr) {
        ShowMessageText(("cannot open new project " + name).c_str(), 0);
        return 0;
      }
    } else {
      // A reused project must be writable (the check tells the user why
      // not), and its folder a path that may be used.
      if (!AskProjektWritable(target, 1, 0)) return 0;
      const SampleInfo* si = ListFirstAs<SampleInfo>(&target->pi_Samples);
      if (const int refusal = CheckRecordTargetBits(si != nullptr ? si->si_Bits : 16, highResolution)) {
        ShowMessageText(RecordTargetMessage(refusal, folder).c_str(), 0);
        return 0;
      }
      if (!IsPathAllowed(target->pi_Folder, 1)) {
        ShowMessageText(RecordTargetMessage(kRecordFolderNotWritable, target->pi_Folder).c_str(), 0);
        return 0;
      }
    }
    // Set before the next slot or track is handled, so that one finds the project taken.
    // ClearRecordTargetMarks removes it at the next start.
    target->pi_Flags2 |= kPi2RecordTarget;
    slot.project = target;
    std::snprintf(slot.name, sizeof slot.name, "%s", target->pi_Name);
  }
  unit->flags.fetch_or(kRecordUnitPrepared);
  // Without an arrangement the positions keep the values from the top: start 0 and no punch or
  // end.
  if (ts.takesBecomeObjects && IsVirtual(project)) {
    unit->arrangement = project;
    CaptureRecordRange(unit, project, q.punchRecording);
  }
  return 1;
}

// Stores where the recording starts and ends in the arrangement. An empty range runs to the
// project's end. recordOrigin stays at the range start even with a punch-in, because frames are
// counted from there, while recordStart moves to the punch-in.
void CaptureRecordRange(RecordUnit* unit, const ProjektInfo* project, bool punchRecording) {
  const RangeInfo& r = project->pi_RangeInfo;
  unit->recordStart = unit->recordOrigin = r.ri_Left;
  unit->punchInPosition = -1;
  unit->punchOutPosition = -1;
  unit->recordEnd = r.ri_Right > r.ri_Left ? r.ri_Right : project->pi_Length;
  if (!punchRecording) return;
  ProjektInfo* p = const_cast<ProjektInfo*>(project);
  if (const MarkerListEntry* in = FindMarkerByType(p, kMarkerPunchIn)) {
    // A punch-in before the range start counts from the range start.
    unit->recordStart = std::max<int64_t>(in->ml_Position, r.ri_Left);
    // A value of 0 or more is what tells BeginUnitTakes and FinishUnitRecording that there is a
    // punch-in. With the range at 48000, a marker at 20000 gives 48000 and one at 96000 gives
    // 96000.
    unit->punchInPosition = unit->recordStart;
  }
  if (const MarkerListEntry* out = FindMarkerByType(p, kMarkerPunchOut)) unit->punchOutPosition = out->ml_Position;
}

// Gives each armed track its slot, name and target. It must follow OpenTrackRecordUnits in a
// start, since the file extension, stereo and disk or memory come from the unit's modeFlags. Live
// input records nothing to a file and returns before any target is made.
bool PrepareTrackRecordTargets(ProjektInfo* project) {
  ClearRecordTargetMarks();
  ResetRecordUnitTargets(nullptr);
  if (GetRecordQuerySettings().liveInput) return true;
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (!Armed(t)) continue;
    RecordUnit* unit = &RecordUnits()[UnitIndexOf(t)];
    const int s = t->si_InputMode == kInputRight ? 1 : 0;
    RecordTarget& slot = unit->targets[s];
    slot.used = 1;
    slot.track = i;
    const bool stereo = t->si_InputMode == kInputStereo;
    std::string name = t->si_RecordFileName;
    if (name.empty()) {
      // A track without a record name records under its own name.
      name = t->si_TrackName[0] != 0 ? std::string(t->si_TrackName) : "Audio" + std::to_string(i + 1);
      std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "%s", name.c_str());
    }
    SetProjektFileExtension(name, (unit->modeFlags & 0x2) ? 0x2 : 0x1);
    std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
    slot.project = FindPhysicalProjectForThisMultiTrack(project, i, unit->modeFlags, stereo, true);
    // For a left and right pair this runs once, at the second track, when both slots are filled. A
    // stereo or mono-mix track prepares its unit at once.
    if (IsLastTrackOnUnit(t) && !PrepareRecordTargets(unit, project, i)) return false;
  }
  return true;
}

bool PreloadTrackRecordUnits(ProjektInfo* project, int mode) {
  return ForEachUnitTrack(project, [&](SampleInfo*, RecordUnit* unit) {
    if (mode == 1) unit->arrangement = project;
    return PreloadAIU(unit, mode) != 0;
  });
}

// Stops at the first unit that will not start. The ones already started go on running, so
// StartPlay stops and closes them in its failure path.
bool StartAllAudioInUnits(ProjektInfo* project, bool recordOnly, uint32_t /*flags*/) {
  return ForEachUnitTrack(project,
                          [&](SampleInfo*, RecordUnit* unit) { return StartAIU(unit, recordOnly ? 1 : 0) != 0; });
}

// The inputs are told to stop in a pass of their own before the first StopAIU, so the tracks end
// close together and not one complete stop after another.
void StopTrackRecordUnits(ProjektInfo* project) {
  ForEachUnitTrack(project, [&](SampleInfo*, RecordUnit* unit) {
    unit->arrangement = project;
    if (unit->device != nullptr) IO_StopInput(unit);
    return true;
  });
  ForEachUnitTrack(project, [&](SampleInfo*, RecordUnit* unit) {
    StopAIU(unit);
    return true;
  });
  // Catches units that the armed tracks no longer lead to, for example when a track was disarmed
  // or given another device meanwhile. With a null project the two passes above do nothing and
  // this one stops whatever still runs.
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
    const int st = u->state.load();
    if (u->device == nullptr || st == 0 || st == kRecordUnitStopped || st == 0x500) continue;
    if (project != nullptr) u->arrangement = project;
    StopAIU(u);
  }
}

// A unit that has lost its device but still has slots is closed too, so that its buffers do not
// stay behind.
void CloseAllRecordUnits() {
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
    if (u->device != nullptr || u->slotCount > 0) CloseAIU(u);
  }
}

// ---- transport ---------------------------------------------------------------------------------

int TransportStartRate(const ProjektInfo* project) {
  if (project == nullptr) return 44100;
  if ((project->pi_Flags2 & kPi2RecordRate) != 0) return ReadProgramIniInt("Record", "RecordSampleRate", 44100);
  return project->pi_Rate;
}

// Returns all bits set without a main window, 0 when nothing was recorded or the user declined,
// and 1 when the start went through. The 1 also covers waiting for synchronisation and a wave
// project, for which no unit is opened here.
uint64_t StartPlay(ProjektInfo* project, int rate, uint32_t flags) {
  if (!HaveMainFrame()) return ~uint64_t{0};
  RecordStateBlock& rs = RecordState();
  RecordQuerySettings& q = GetRecordQuerySettings();
  RecordTransportSettings& ts = GetRecordTransportSettings();
  rs.StartCounter.fetch_add(1);
  // This bit arrives in OpenTrackRecordUnits as the show argument of OpenAIU. Monitoring passes 0
  // there.
  flags |= 0x80;
  if (project == nullptr) return 0;
  int armed = 0;
  if (!CountArmedTracks(project, flags, &armed)) {
    // A punch recording with no armed track becomes a plain playback. The result is 0 because no
    // recording runs.
    if (q.punchRecording && !(flags & kStartPunchIn)) {
      if (PreLoadPlay(project, 1.0, 0)) StartPreLoadedPlay(project, 0);
      return 0;
    }
    if (!ts.noArmQuestion) {
      int showAgain = 1;
      if (!TwoReqId(kTextNoRecordTrack, kTextContinue, kTextCancel, &showAgain, kReqShowAgainBox)) return 0;
      if (showAgain == 0) ts.noArmQuestion = true;
    }
    const int last = std::max(project->pi_Mode - 1, 0);
    // The current track may lie outside the list, so it is clamped first. GetTrack can still find
    // none, which is why the armed tracks are counted again further down before any device is
    // touched.
    if (SampleInfo* t = GetTrack(project, std::clamp(project->pi_CurrentTrack, 0, last))) {
      t->si_MixFlags |= kTrackRecordArmed;
    }
    armed = 1;
  }
  rs.ArmedTrackCount = armed;
  SetArmedTrackCount(armed);
  // PrepareRecordTargets captures the range and punch positions only while this is set, and the
  // takes would otherwise lack their place in the arrangement.
  ts.takesBecomeObjects = true;
  const int frames = GetRecordBufferFrames(project);
  if (!CountArmedTracks(project, flags, &armed)) return 0;
  // Has to happen before the targets are prepared, because the recording's start is read from the
  // range at that point.
  if (ts.cursorToEnd && !q.punchRecording && !q.playWhileRecording && IsVirtual(project)) {
    const int64_t end = GetProjectLength(project);
    if (end > 0) SetCursorPosition(project, end + (UsesCdStartPause(project, 0) ? CdStartPauseTime() : 0), 3, -1);
  }
  const bool playAlong = IsPlaybackWhileRecording();
  if (q.liveInput && !CheckLiveInputStereo(project)) return 0;
  if (playAlong && IsPlaybackRunning()) StopPlayback(10);
  RecordState().RecordProject = project;
  rs.RecordWindowOpen = 1;
  PostStatusText("");
  rs.PauseStamps.clear();
  // A start in the paused state opens a pause at 0. The first resume then completes the pair.
  if (rs.RecordPaused.load()) rs.PauseStamps.push_back(0);

  // With a synchronisation input the targets are prepared but no unit is opened and Recording
  // stays off. StopRecording in this state just clears waitingForSync and returns 0.
  if (ts.syncInput && !ts.ignoreSync) {
    if (AutoMonitoring()) CloseInputMonitoring(project);
    q.waitingForSync = true;
    PostStatusText("Waiting for Sync...");
    if (playAlong) {
      ResetAllAudioOutUnits(project);
      CloseAllAudioOutUnits();
    }
    StopTrackRecordUnits(project);
    CloseAllRecordUnits();
    ValidateRecordUnitTargets();
    PrepareTrackRecordTargets(project);
    // The synchronisation input starts what was prepared; nothing plays or
    // records before it arrives.
    if (!(flags & kStartPrepareOnly) && !q.punchRecording && !q.liveInput) {
      rs.RecordWindowOpen = 0;
      q.waitingForSync = false;
      if (AutoMonitoring()) OpenInputMonitoring(project, project->pi_Rate);
    }
    return 1;
  }

  // Keeps OpenInputMonitoring from taking the devices while they change hands. Each way out of the
  // rest of this function has to clear it, or monitoring would stay refused.
  SetRuntimeFlag(kRuntimeRecordStarting, true);
  if (playAlong) {
    ResetAllAudioOutUnits(project);
    CloseAllAudioOutUnits();
  }
  if (AutoMonitoring()) CloseInputMonitoring(project);
  if (!IsVirtual(project)) {
    SetRuntimeFlag(kRuntimeRecordStarting, false);
    return 1;
  }
  StopTrackRecordUnits(project);
  CloseAllRecordUnits();
  TransportSettings& out = GetTransportSettings();
  if ((q.bits24 || q.bits32) && (out.flags2 & 0x200) && !ts.askedMaxResolution) {
    if (TwoReqId(kTextMaxResolution16, kTextYes, kTextNoChanges, nullptr, 0)) out.flags2 &= ~0x200u;
  }
  // Undoes a start that failed at any step. The units are stopped and closed before the takes are
  // forgotten, since a running unit could still deliver buffers to them.
  auto fail = [&] {
    StopTrackRecordUnits(project);
    CloseAllRecordUnits();
    ForgetTakes();
    SetRuntimeFlag(kRuntimeRecordStarting, false);
    rs.RecordWindowOpen = 0;
    RecordState().RecordProject = nullptr;
    return uint64_t{0};
  };
  rs.RecordUndoFlags = 0;
  // The unit's mode flags set here decide the targets, and the prepared targets and punch
  // positions decide the takes. The takes and their handler must be in place before
  // StartAllAudioInUnits, or the first buffers would have nowhere to go.
  if (!OpenTrackRecordUnits(project, 0, rate, frames, GetRecordBufferCount(), flags)) return fail();
  if (!PrepareTrackRecordTargets(project)) return fail();
  if (!PreloadTrackRecordUnits(project, 2)) return fail();
  InstallRecordTakeHandler();
  BeginUnitTakes(project);
  SetRecordPositionProbe(&RecordPositionProbe);
  // The mix keeps armed tracks silent inside the punch range while this runs.
  SetPunchRangeSource(&GetRecordUnitPunchRange);
  if (q.punchRecording) PunchState().store(ts.syncInput && !ts.ignoreSync ? 4u : 2u);

  if (playAlong) {
    // Already on during the preload, so that whatever it runs sees a recording in progress. It is
    // taken back if the preload fails.
    rs.Recording = 1;
    SetRecordingRunning(true);
    if (!PreLoadPlay(project, 1.0, 0)) {
      rs.Recording = 0;
      SetRecordingRunning(false);
      ResetAllAudioOutUnits(project);
      CloseAllAudioOutUnits();
      // The cleanup comes before monitoring is reopened, because OpenInputMonitoring refuses while
      // the record-starting flag is set or a recording runs.
      const uint64_t r = fail();
      if (AutoMonitoring()) OpenInputMonitoring(project, project->pi_Rate);
      return r;
    }
  }
  rs.Recording = 1;
  SetRecordingRunning(true);
  // Requests and errors left by the previous recording are cleared before the units start, so they
  // cannot end this one.
  rs.RecordAbortRequest = 0;
  rs.RecordOverload = 0;
  rs.RecordDiskFull = 0;
  rs.RecordWriteError = 0;
  SetRuntimeFlag(kRuntimeRecordStarting, false);
  // Linked video and the MIDI clock output have no device here; only the
  // preload display is left of what runs before the units start.
  if (ts.showPreloadList) ShowPreloadWait();
  // A timed start that begins paused leaves the preloaded playback waiting and starts the inputs
  // alone.
  const bool playback = playAlong && !((RuntimeFlags.load() & kRuntimeTimedStart) && rs.RecordPaused.load());
  flags |= kStartUnitsStarted;
  if (playback) flags |= kStartWithPlayback;
  rs.RecordStartTick = audio::TimeGetTime();
  if (!StartAllAudioInUnits(project, !playAlong, flags)) {
    rs.Recording = 0;
    SetRecordingRunning(false);
    if (playAlong) {
      ResetAllAudioOutUnits(project);
      CloseAllAudioOutUnits();
    }
    return fail();
  }
  if (playback) {
    StartPreLoadedPlay(project, flags);
  } else {
    SyncSendStart();
  }
  return 1;
}

// Ends the takes of both slots of a unit and returns the last object made, so the right channel's
// object wins when both exist. Either output pointer may be null; those given are null for a slot
// without an object. The takes stay active until ForgetTakes runs.
PlayListEntry* FinishUnitRecording(RecordUnit* unit, bool keep, bool undo, bool /*countTake*/, PlayListEntry** slot0,
                                   PlayListEntry** slot1, int64_t lengthLimit, bool /*keepGroup*/) {
  PlayListEntry** out[2] = {slot0, slot1};
  for (PlayListEntry** o : out) {
    if (o != nullptr) *o = nullptr;
  }
  if (unit == nullptr) return nullptr;
  // The unit's index is its distance from the start of the table. A pointer to a unit outside it
  // is turned away before it can index g_takes.
  const auto u = unit - RecordUnits();
  if (u < 0 || u >= kRecordUnitCount) return nullptr;
  ProjektInfo* arrangement = unit->arrangement;
  // The name is settled once before the loop, so both channels of a split unit carry the same take
  // name.
  if (arrangement != nullptr && arrangement->pi_TakeName[0] == 0) NextTakeName(arrangement, 0);
  const std::string name = arrangement != nullptr ? arrangement->pi_TakeName : "";
  PlayListEntry* last = nullptr;
  for (int s = 0; s < 2; ++s) {
    if (!g_takeActive[u][s]) continue;
    RecordTake& t = g_takes[u][s];
    const int64_t frameBytes = static_cast<int64_t>(t.channels) * std::max(t.bytesPerSample, 1);
    // Cuts the take to the limit, counted from where it began in the target. With 1000 bytes
    // already there, a limit of 100 frames and 4 bytes per frame, writing ends at 1400 at most. A
    // negative limit cuts nothing.
    if (lengthLimit >= 0) t.writePosition = std::min(t.writePosition, t.startBytes + lengthLimit * frameBytes);
    const int track = unit->targets[s].track;
    // Nothing before the punch-in was written, so the object begins there and not at the range
    // start.
    const int64_t start = unit->punchInPosition >= 0 ? unit->punchInPosition : unit->recordStart;
    PlayListEntry* o = EndTake(t, keep, arrangement, track, start, name, TakeCdOptions{}, undo);
    if (out[s] != nullptr) *out[s] = o;
    if (o != nullptr) last = o;
  }
  if (arrangement != nullptr) ClearObjectTakeMarks(arrangement);
  return last;
}

// Finishes the active takes and counts the objects made. Bit 0 of the result says that something
// was recorded. The takes are finished without an undo step of their own, as StopRecording creates
// one for the whole recording.
int FinishRecordedTracks(ProjektInfo* project, uint32_t /*flags*/, int* count) {
  *count = 0;
  int result = 0;
  // Every take ends at the shortest recorded length unless each keeps its own.
  int64_t shortest = INT64_MAX;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    for (int s = 0; s < 2; ++s) {
      if (!g_takeActive[u][s]) continue;
      const RecordTake& t = g_takes[u][s];
      // Length in frames of what this take added. Comparing frames and not bytes lets mono and
      // stereo takes be trimmed to one length: with 48000 and 47104 frames recorded, both end at
      // 47104.
      shortest = std::min(shortest, (t.writePosition - t.startBytes) / (t.channels * std::max(t.bytesPerSample, 1)));
      if (t.writePosition > t.startBytes) result |= 1;
    }
  }
  const int64_t limit = !GetRecordTransportSettings().noTrimAtStop && shortest != INT64_MAX ? shortest : -1;
  // One empty take brings the common length to 0. Bit 0 then has to go, or the caller would create
  // an undo step for a recording that left nothing.
  if (limit == 0) result = 0;  // trimmed to nothing
  for (int u = 0; u < kRecordUnitCount; ++u) {
    RecordUnit* unit = &RecordUnits()[u];
    if (!g_takeActive[u][0] && !g_takeActive[u][1]) continue;
    // Takes of another project's recording are finished without objects.
    ProjektInfo* arrangement = unit->arrangement;
    // EndTake places objects in the unit's arrangement. Taking it away for the call keeps another
    // project's take from becoming an object here, and it is put back straight after.
    if (arrangement != project) unit->arrangement = nullptr;
    PlayListEntry* objects[2] = {nullptr, nullptr};
    (void)FinishUnitRecording(unit, true, false, false, &objects[0], &objects[1], limit, false);
    unit->arrangement = arrangement;
    *count += (objects[0] != nullptr) + (objects[1] != nullptr);
  }
  ForgetTakes();
  return result;
}

// Returns 1 when it stopped the recording of this project and 0 when there was none to stop,
// another project is recording or the keep-track dialog is open. Waiting for synchronisation ends
// in either case.
int StopRecording(ProjektInfo* project, bool reopenMonitoring) {
  RecordStateBlock& rs = RecordState();
  RecordQuerySettings& q = GetRecordQuerySettings();
  q.waitingForSync = false;
  if (project == nullptr || !rs.Recording.load() || rs.KeepTrackDialogOpen.load() || RecordState().RecordProject != project) {
    return 0;
  }
  PunchState().fetch_and(~0x1u);
  const bool playAlong = IsPlaybackWhileRecording();
  if (playAlong) {
    HaltPlayback(project, 0);
    // The play-start word too: left at "preloaded", the next space bar
    // would only stop a play that no longer runs.
    Playback().playing = 0;
    Playback().ftil = 0;
    SetAbortRequest(1);
  }
  for (int u = 0; u < kRecordUnitCount; ++u) {
    for (int s = 0; s < 2; ++s) {
      // Must be set before the units stop. The device hands back its last buffer partly filled,
      // and a take not marked as stopped would not pad it.
      if (g_takeActive[u][s]) g_takes[u][s].stopped = true;
    }
  }
  // The units are stopped either way: only a stopped device hands back the
  // buffer it is filling, and that is the end of the take. With automatic
  // monitoring the units are closed below anyway and monitoring opens anew.
  StopTrackRecordUnits(project);
  // The takes are complete only after this: the last buffers must be written before the
  // write-behind is flushed, and flushed before EndTake sizes the target.
  WaitForRecordedSlots();
  // Changes the state flags only and also turns Recording off early. The devices are opened anew
  // at the end, after the units have been closed.
  if (AutoMonitoring()) SwitchToInputMonitoring(project);
  FlushRecordWriteBehind();
  // The objects shown while recording come to the shortest take first, as
  // the takes are trimmed below.
  if (!GetRecordTransportSettings().noTrimAtStop) UpdateRecordObjects(project);
  int count = 0;
  const int finished = FinishRecordedTracks(project, 0, &count);
  // Recording and both monitor flags have to be off by the time monitoring is reopened below,
  // since OpenInputMonitoring refuses while any sign of a running recording or active monitoring
  // remains.
  rs.LevelMonitorOn = 0;
  rs.MonitorDevicesOpen = 0;
  rs.Recording = 0;
  SetRecordingRunning(false);
  rs.RecordPaused = 0;
  StopTrackRecordUnits(project);
  CloseAllRecordUnits();
  FlushRecordWriteBehind();
  SetRecordPositionProbe(nullptr);
  RecordState().RecordProject = nullptr;
  // One undo step covers the takes of all tracks. It is left out when nothing was recorded or the
  // project has been closed in the meantime.
  if (IsOpenProjekt(project, kOpenArrangement) && (finished & 3) == 1) {
    CreateUndoProjekt(project, kTextRecording, 0, 0, 0);
  }
  // The takes are kept: the state before them needs no mark any more.
  ClearUndoRecordMarks(project);
  rs.RecordUndoFlags = 0;
  if (reopenMonitoring && AutoMonitoring()) OpenInputMonitoring(project, project->pi_Rate);
  rs.RecordWindowOpen = 0;
  SyncSendStop();
  return 1;
}

void SetRecordPause(bool paused) {
  RecordStateBlock& rs = RecordState();
  // A repeated call with the same state adds no stamp, which would break the pairing.
  if ((rs.RecordPaused.load() != 0) == paused) return;
  if (rs.Recording.load()) {
    // Paused stretches are odd-even pairs of stamps.
    const bool even = rs.PauseStamps.size() % 2 == 0;
    // An even number of stamps means that no pause is open. A pause then adds one stamp and a
    // resume closes the pair. If the count does not fit, as for a resume with no stamp yet, a 0
    // goes in first and the pause counts from the start.
    if (paused != even) rs.PauseStamps.push_back(0);
    rs.PauseStamps.push_back(audio::TimeGetTime());
  }
  rs.RecordPaused = paused ? 1 : 0;
  for (int u = 0; u < kRecordUnitCount; ++u) {
    for (int s = 0; s < 2; ++s) {
      // The device keeps recording during a pause; the take drops the blocks while this is set.
      if (g_takeActive[u][s]) g_takes[u][s].paused = paused;
    }
  }
}

void CloseRecordStatusDialog() { GetRecordQuerySettings().waitingForSync = false; }

// Returns null for a unit outside the table, a slot other than 0 or 1, or a slot without a running
// take. The pointer leads into the shared table, so it must not be kept beyond the end of the
// recording.
RecordTake* GetSlotTake(const RecordUnit* unit, int slot) {
  const auto u = unit - RecordUnits();
  if (u < 0 || u >= kRecordUnitCount || slot < 0 || slot > 1 || !g_takeActive[u][slot]) return nullptr;
  return &g_takes[u][slot];
}

// ---- input monitoring ------------------------------------------------------------------------

bool IsInputMonitoringActive() {
  // Both flags are needed because MonitorDevicesOpen is set before the units are opened, and
  // LevelMonitorOn only once they have been opened and started.
  return RecordState().MonitorDevicesOpen.load() != 0 && RecordState().LevelMonitorOn.load() != 0;
}

namespace {

// Monitoring belongs to the tracks of an arrangement, so wave projects and wave views are refused,
// as is any call that arrives while monitoring is being switched.
bool MonitoringRefused(const ProjektInfo* project) {
  return project == nullptr || project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) != 0 ||
         RecordState().MonitorSwitching.load() != 0;
}

// Waits up to a second while device callbacks still run.
void WaitForDeviceCallbacks(const char* logText) {
  for (int i = 0; i < 1000 && (DeviceFlags() & (kDeviceClosingInput | kDeviceClosingOutput)) != 0; ++i) {
    // Logged in the first round only, so a long wait leaves one entry.
    if (i == 0) AppendCrashLog(logText, 1);
    DispatchRecordMessages();
  }
}

// Opens the armed tracks' inputs with two buffers of 4096 frames and creates no target projects.
// False means that opening or preloading failed, perhaps with some units open, and the caller has
// to close them. A unit that does not start is not counted as a failure.
bool OpenMonitorUnits(ProjektInfo* project, int rate) {
  RecordStateBlock& rs = RecordState();
  if (!OpenTrackRecordUnits(project, 0, rate, 4096, 2, 0)) return false;
  ResetTrackInputSlots(project);
  if (!PreloadTrackRecordUnits(project, 1)) return false;
  (void)StartAllAudioInUnits(project, false, 0);
  rs.LevelMonitorOn = 1;
  if (rs.MonitorState.load() != 0) rs.MonitorState = 1;
  return true;
}

}  // namespace

// Returns 1 with monitoring running and 0 when it is refused, no track is armed or a device fails.
// A recording or playback in progress has priority over monitoring.
int OpenInputMonitoring(ProjektInfo* project, int rate) {
  RecordStateBlock& rs = RecordState();
  if (MonitoringRefused(project) || (RuntimeFlags.load() & kRuntimeRecordStarting) || !HaveMainFrame()) return 0;
  ResetTrackMeters(project, 1);
  rs.MonitorOpenTime = audio::TimeGetTime();
  if (CountArmedTracksOf(project) == 0) return 0;
  if (IsInputMonitoringActive() || rs.Recording.load() || IsPlaybackRunning()) {
    rs.MonitorDevicesOpen = 0;
    return 0;
  }
  rs.MonitorDevicesOpen = 1;
  WaitForDeviceCallbacks("Must wait for opening Input Monitoring Devices");
  rs.MonitorFailedDevice = -1;
  // Units left over from earlier use are closed first, because the armed tracks may now ask for
  // other devices or channel layouts.
  StopTrackRecordUnits(project);
  CloseAllRecordUnits();
  if (!OpenMonitorUnits(project, rate)) {
    StopTrackRecordUnits(project);
    CloseAllRecordUnits();
    SetRuntimeFlag(kRuntimeMonitorFailed, true);
    rs.MonitorState = 21;
    ResetTrackMeters(project, 1);
    rs.MonitorDevicesOpen = 0;
    return 0;
  }
  SetRuntimeFlag(kRuntimeMonitorFailed, false);
  return 1;
}

// Can be called when monitoring is not open: the units are then left alone and just the flags and
// meters are reset. With open devices, the flags go off before the units stop, so
// IsInputMonitoringActive is already false during the wait for callbacks.
int CloseInputMonitoring(ProjektInfo* project) {
  RecordStateBlock& rs = RecordState();
  if (MonitoringRefused(project)) return 0;
  SetRuntimeFlag(kRuntimeMonitorFailed, false);
  if (rs.MonitorDevicesOpen.load()) {
    rs.MonitorDevicesOpen = 0;
    rs.LevelMonitorOn = 0;
    StopTrackRecordUnits(project);
    CloseAllRecordUnits();
    WaitForDeviceCallbacks("Must wait for closing Input Monitoring Devices");
  }
  rs.LevelMonitorOn = 0;
  if (rs.MonitorState.load() != 0) rs.MonitorState = 1;
  ResetTrackMeters(project, 1);
  return 1;
}

namespace {

// The monitored inputs opened again as the armed tracks now ask; a failure
// leaves them all closed.
bool ReopenMonitorUnits(ProjektInfo* project) {
  RecordStateBlock& rs = RecordState();
  rs.MonitorFailedDevice = -1;
  StopTrackRecordUnits(project);
  CloseAllRecordUnits();
  if (OpenMonitorUnits(project, project->pi_Rate)) return true;
  // Some units may have opened before the one that failed, so they are closed again here.
  StopTrackRecordUnits(project);
  CloseAllRecordUnits();
  SetRuntimeFlag(kRuntimeMonitorFailed, true);
  rs.LevelMonitorOn = 0;
  return false;
}

}  // namespace

int UpdateInputMonitoring(ProjektInfo* project) {
  RecordStateBlock& rs = RecordState();
  if (MonitoringRefused(project) || !HaveMainFrame() || !AutoMonitoring() || IsPlaybackRunning() ||
      rs.Recording.load()) {
    return 0;
  }
  // Disarming the last track ends monitoring, and the result is then that of the close.
  if (CountArmedTracksOf(project) == 0) return CloseInputMonitoring(project);
  rs.LevelMonitorOn = 0;
  // Stays set when reopening fails, so a later ReopenTrackRecordInput gets past its check and can
  // try again.
  rs.MonitorDevicesOpen = 1;
  return ReopenMonitorUnits(project) ? 1 : 0;
}

// The track index serves only to check that the changed track is armed. A change to an unarmed
// track needs no device work, and during a recording the units must not be reopened.
int ReopenTrackRecordInput(ProjektInfo* project, int trackIndex) {
  RecordStateBlock& rs = RecordState();
  const SampleInfo* track = GetTrack(project, trackIndex);
  if (track == nullptr || !Armed(track) || MonitoringRefused(project) || rs.Recording.load() ||
      rs.MonitorDevicesOpen.load() == 0) {
    return 0;
  }
  // The units serve the inputs of every armed track; a unit is opened for
  // one device and channel layout, so all are opened again as the tracks
  // now ask.
  if (ReopenMonitorUnits(project)) return 1;
  rs.MonitorDevicesOpen = 0;
  return 0;
}

// Turns the flags from recording to monitoring without opening or closing a device. With no armed
// track nothing changes, Recording included.
void SwitchToInputMonitoring(ProjektInfo* project) {
  if (CountArmedTracksOf(project) == 0) return;
  RecordStateBlock& rs = RecordState();
  rs.Recording = 0;
  rs.LevelMonitorOn = 1;
  rs.MonitorDevicesOpen = 1;
  if (rs.MonitorState.load() != 0) rs.MonitorState = 1;
  SetRuntimeFlag(kRuntimeMonitorFailed, false);
  ResetTrackMeters(project, 1);
}

}  // namespace rx
