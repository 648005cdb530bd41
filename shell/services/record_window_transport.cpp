// The transport of the record window: Record, Stop, Pause and Monitor, the
// status line with the checks that end a recording (disk full, the 2 GB
// limit of a record file, the timed length), and markers while recording.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/output/mixdown.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_names.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "platform/audio/wave.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "shell/app/use_counts.h"
#include "shell/services/auto_mixer.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/services/recorder_window.h"
#include "engine/core/time_texts.h"

namespace rx {
namespace {

constexpr uint32_t kFlagsPunch = 0x4 | 0x8;
constexpr uint32_t kFlagsResample = 0x800000;
constexpr uint32_t kUnitCompressed = 0x20000000;
constexpr int kMarkerNameChars = 25;
constexpr int kMarkerRenameChars = 29;

int TransferBuffer() { return ReadProgramIniInt("Factors", "RecordTransferBuffer", 0x4000); }

bool Running() { return RecordState().Recording.load() || GetRecordQuerySettings().waitingForSync; }


}  // namespace

void Rec::EndRecordWait() {
  GetRecordQuerySettings().waitingForSync = false;
  SetCheck(3, false);
  UpdateRecordControls();
}

void Rec::StartRecordFromWindow() {
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  RecordStateBlock& rs = RecordState();
  // 1. A press while recording stops only when the settings ask for it.
  SetCheck(3, true);
  if (Running()) {
    if (SettingsFlag(5, 0x80000000u)) StopFromWindow();
    return;
  }
  // 2. A timed start begins paused; the unit lets go at the start time.
  if (RuntimeFlags.load() & kRuntimeTimedStart) {
    SetRecordPause(true);
    SetCheck(5, true);
  }
  // 3. Title, rate, no punch recording from here.
  if (!TitleText.empty()) SetWindowText(TitleText.c_str());
  SetRecordRate(SampleRate, true);
  SetSettingsFlagBits(1, kFlagsPunch, false);
  GetRecordQuerySettings().punchRecording = GetRecordQuerySettings().liveInput = false;
  // 4. The target and the statistics.
  RecordUnit* unit = CurrentUnit();
  // The unit's record project: the arrangement its takes go into, else the
  // wave project it records into. The wave file a take of an arrangement
  // went to is no record project: taken as one, the next take of the
  // window went into that file alone and never onto the track.
  if (unit->arrangement != nullptr && IsValidVip(unit->arrangement)) {
    Project = unit->arrangement;
  } else if (unit->targets[0].project) {
    Project = unit->targets[0].project;
  }
  RecordState().RecordProject = nullptr;
  StopPlayback(0x11);
  CountUsage(UsageCounter::kRecording);
  // 5. The encoder of a compressed format.
  if (RecordState().RecordEncoder && RecordState().RecordEncoderKind != RecordState().RecordFormat) RecordState().RecordEncoder.reset();
  if (RecordState().RecordFormat != kRecordFormatWave && !RecordState().RecordEncoder) {
    RecordState().RecordEncoder = CreateAudioExporter(RecordState().RecordFormat);
    if (!RecordState().RecordEncoder) {
      SetRecordPause(false);
      SetCheck(5, false);
      EndRecordWait();
      return;
    }
  }
  RecordState().RecordEncoderKind = RecordState().RecordEncoder ? RecordState().RecordFormat : -1;
  uint32_t unitFlags = 0;
  if (RecordState().RecordEncoder) {
    unitFlags |= kUnitCompressed;
    SetResolution(16);
  }
  // 6. The usage event.
  char event[64];
  std::snprintf(event, sizeof event, "%s%s%d.rec",
                RecordState().RecordEncoder ? (RecordState().RecordFormat == kRecordFormatMp3 ? "MP3" : "Ogg Vorbis")
                          : (ResolutionBits() == 24 ? "24Bit" : "16Bit"),
                ChannelMode != 0 ? " Stereo " : " Mono ", SampleRate);
  (void)event;
  // 8. The status line.
  SetStatusText("", 1);
  // 10. Output units and level monitoring make room for the recording.
  if (rs.LevelMonitorOn.load()) {
    rs.LevelMonitorOn = 0;
    RecordUnit* monitor = &RecordUnits()[0];
    StopAIU(monitor);
    CloseAIU(monitor);
    g.reopenLevelMonitor = true;
  }
  // 11. Targets of this unit only.
  ResetRecordUnitTargets(unit);
  if (!IsArrangement() && Project) {
    unit->targets[0].used = 1;
    unit->targets[0].project = Project->pi_Kind == kProjektWave ? Project : Project->pi_LinkedWaveProjekt;
    unit->targets[1] = RecordTarget{};
  } else if (IsArrangement()) {
    // An arrangement records into a wave file of its own, made for the
    // track (the armed one, else the first), where the take then lies.
    unit->targets[0] = RecordTarget{};
    unit->targets[0].used = 1;
    int track = std::max(GetFirstArmedTrackIndex(Project), 0);
    int i = 0;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&Project->pi_Samples); t; t = ListNextAs(t), ++i) {
      if (t == RecordTrack) track = i;
    }
    unit->targets[0].track = track;
    unit->targets[1] = RecordTarget{};
  }
  // 12. Unit flags and buffers.
  const int bufferBytes = TransferBuffer();
  uint32_t modeFlags = MemoryMode == 1 ? 0x1 : 0x2;
  int targets = 1;
  switch (ChannelMode) {
    case 0:
      modeFlags |= 0x240;
      break;
    case 2:
      modeFlags |= 0x80;
      break;
    case 3:
    case 4:
      modeFlags |= 0x240;
      targets = 1;
      break;
    default:
      break;
  }
  if (WaveFormatOption) modeFlags |= 0x20;
  unit->firstUnit = 1;
  unit->flags.fetch_or(unitFlags);
  // 13. Meters for the recording.
  ResetRecordMeters(true, bufferBytes);
  ClearRecordTargetMarks();
  // 14. to 16. Open, prepare and preload.
  const int frameBytes = (ChannelMode == 2 ? 2 : 1) * 2;
  const int frames = std::max(bufferBytes / frameBytes, 256);
  bool ok = OpenAIU(unit, SampleRate, 16, modeFlags, targets, RecordDevice(), 0, frames,
                    ReadProgramIniInt("Factors", "RecordBufferNumber", 6), true) != 0;
  if (ok && !PrepareRecordTargets(unit, Project, -1)) {
    StopAIU(unit);
    CloseAIU(unit);
    ok = false;
  }
  if (ok) {
    ShowRecordFileName();
    ProjektInfo* target = unit->targets[0].project;
    const SampleInfo* s = target ? ListFirstAs<SampleInfo>(&target->pi_Samples) : nullptr;
    // Without a sample to write into, nothing recorded could be kept.
    if (s == nullptr) ok = false;
  }
  if (ok) {
    ProjektInfo* target = unit->targets[0].project;
    const SampleInfo* s = ListFirstAs<SampleInfo>(&target->pi_Samples);
    ExistingBytes = s ? s->si_Size * s->si_Width : 0;
    take_ = std::make_unique<RecordTake>();
    BeginTake(*take_, unit, target, bufferBytes);
    take_->autoStop = SettingsFlag(3, 0x80000);
    SetUnitTake(unit, take_.get());
    InstallRecordTakeHandler();
    if (!PreloadAIU(unit, 2)) {
      CloseAIU(unit);
      ok = false;
    }
  } else if (unit->flags.load() & kRecordUnitPrepared) {
    StopAIU(unit);
    CloseAIU(unit);
  }
  if (ok) {
    // 17. Later takes of this window follow the last one.
    // An arrangement gives each take a file of its own, so the file's end
    // says nothing of where the last take lay.
    if (g.takesThisSession > 0) {
      const int64_t fileEnd = take_->startBytes / std::max(1, take_->channels * take_->bytesPerSample);
      unit->recordStart = IsArrangement() && lastTakeEnd_ >= 0 ? lastTakeEnd_ : fileEnd;
      if (UsesCdStartPause(Project, 0)) unit->recordStart += CdStartPauseTime();
    }
    // 18., 19. Recording.
    rs.Recording = 1;
    rs.RecordAbortRequest = 0;
    rs.RecordOverload = 0;
    rs.RecordDiskFull = 0;
    UpdateRecordControls();
    rs.RecordStartTick = audio::TimeGetTime();
    StartAIU(unit, 1);
  } else {
    take_.reset();
    SetUnitTake(unit, nullptr);
    SetRecordPause(false);
    SetCheck(5, false);
    EndRecordWait();
  }
  // 20.
  SetCheck(3, rs.Recording.load() != 0);
}

void Rec::StopRecordFromWindow() {
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  RecordStateBlock& rs = RecordState();
  if (rs.LevelMonitorOn.load()) {
    rs.LevelMonitorOn = 0;
    StopAIU(&RecordUnits()[0]);
    CloseAIU(&RecordUnits()[0]);
  }
  if (Running()) {
    RecordUnit* unit = CurrentUnit();
    StopPlayback(0x11);
    rs.Recording = 0;
    GetRecordQuerySettings().waitingForSync = false;
    if (take_) take_->stopped = true;
    StopAIU(unit);
    EndRecordWait();
    if (rs.RecordAbortRequest.load() && rs.RecordOverload.load()) {
      ShowMessageText(LoadResString(kTextRecordOverload,
                                    "The computer is overloaded by the recording.\nThe recording has been cancelled !"),
                      0);
    }
    CloseAIU(unit);
    const bool recorded = take_ && take_->recordPosition > 0;
    if (take_ && (RuntimeFlags.load() & kRuntimeRecordLimit) && Check(546)) {
      // A timed length is the take's length: what the last buffers brought
      // past it is not kept.
      const int64_t frameBytes = static_cast<int64_t>(take_->channels) * std::max(take_->bytesPerSample, 1);
      const int64_t frames = RecordLengthLimitMs() * take_->rate / 1000;
      take_->writePosition = std::min(take_->writePosition, take_->startBytes + frames * frameBytes);
    }
    if (take_) {
      // In an arrangement the take becomes an object of its track at the
      // place the recording started, with its undo step.
      ProjektInfo* arrangement = IsArrangement() && IsValidVip(Project) ? unit->arrangement : nullptr;
      const PlayListEntry* placed = EndTake(*take_, true, arrangement, unit->targets[0].track, unit->recordStart,
                                            GetTakeNameState().buffer, {}, arrangement != nullptr);
      if (placed != nullptr) lastTakeEnd_ = placed->ple_EndZeit;
      if (arrangement != nullptr) RedrawArrangement(arrangement);
      SetUnitTake(unit, nullptr);
      take_.reset();
    }
    if (recorded) {
      ++g.takesThisSession;
      // The next take's name counts on: two takes of one name could not be
      // told apart in the take list.
      NextTakeName(Project, g.takesThisSession + 1);
      SetText(155, GetTakeNameState().buffer);
    }
  }
  if (Project && !IsValidVip(Project) && !IsValidPhysicalPI(Project)) Project = nullptr;
  SetStatusText("", 1);
  MakeTrackRecordFileName();
  ShowRecordFileName();
  ElapsedMs = 0;
}

void Rec::StopFromWindow() {
  StopRecordFromWindow();
  SetRecordPause(false);
  SyncWait = FALSE;
  SetCheck(5, false);
  GetRecordWindowGlobals().reopenLevelMonitor = true;
  StartLevelMonitor(0);
  UpdateRecordStatus();
  ResetRecordMeters(true, TransferBuffer());
}

int Rec::StartLevelMonitor(int startFlag) {
  RecordStateBlock& rs = RecordState();
  if (rs.LevelMonitorOn.load() || rs.Recording.load()) return 0;
  if (!Project || (!IsValidVip(Project) && !IsValidPhysicalPI(Project))) return 0;
  ResetRecordMeters(true, 1024);
  RecordUnit* unit = &RecordUnits()[0];
  uint32_t flags = 1;
  int channels = 1;
  switch (ChannelMode) {
    case 0:
      flags = 0x241;
      break;
    case 2:
      flags = 0x81;
      break;
    case 3:
    case 4:
      flags = 0x241;
      channels = 2;
      break;
    default:
      break;
  }
  if (OpenAIU(unit, SampleRate, 16, flags, channels, ReadProgramIniInt("Special", "RecordDevice", 0), 0, 1024, 2, startFlag != 0) &&
      PreloadAIU(unit, 1)) {
    StartAIU(unit, 0);
    rs.LevelMonitorOn = 1;
  }
  SetCheck(324, rs.LevelMonitorOn.load() != 0);
  return rs.LevelMonitorOn.load();
}

void Rec::StopLevelMonitor() {
  RecordStateBlock& rs = RecordState();
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  if (rs.LevelMonitorOn.load()) {
    ResetRecordMeters(false, 1024);
    rs.LevelMonitorOn = 0;
    g.reopenLevelMonitor = true;
    StopAIU(&RecordUnits()[0]);
    CloseAIU(&RecordUnits()[0]);
  } else {
    g.reopenLevelMonitor = false;
  }
  SetCheck(324, false);
}

void Rec::ToggleMonitor() {
  RecordStateBlock& rs = RecordState();
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  if (rs.Recording.load()) return;
  if (!IsArrangement()) {
    if (rs.LevelMonitorOn.load()) {
      StopLevelMonitor();
      g.reopenLevelMonitor = false;
      SetCheck(324, false);
      ResetRecordMeters(false, 1024);
    } else {
      ResetRecordMeters(true, 1024);
      RecordUnit* unit = &RecordUnits()[0];
      if (OpenAIU(unit, SampleRate, 16, 1, 2, ReadProgramIniInt("Special", "RecordDevice", 0), 0, 1024, 2, true) &&
          PreloadAIU(unit, 1)) {
        StartAIU(unit, 0);
        rs.LevelMonitorOn = 1;
        g.reopenLevelMonitor = true;
      }
      SetCheck(324, rs.LevelMonitorOn.load() != 0);
    }
    return;
  }
  const bool wasOn = (RuntimeFlags.load() & kRuntimeAutoMonitor) != 0;
  SetRuntimeFlag(kRuntimeAutoMonitor, !wasOn);
  if (wasOn) {
    StopLevelMonitor();
    ResetRecordMeters(false, 1024);
    SetSettingsFlagBits(3, 0x2, false);
  } else {
    StartLevelMonitor(1);
    SetSettingsFlagBits(3, 0x2, true);
  }
}

void Rec::UpdateRecordStatus() {
  if (!GetSafeHwnd()) return;
  RecordStateBlock& rs = RecordState();
  // 1. Bytes of a frame.
  int hd = 0, ram = 0, frame = 0;
  GetRecordFrameBytes(Project, &hd, &ram, &frame);
  const int channels = ChannelMode == 2 ? 2 : 1;
  const int bytesPerFrame = channels * ResolutionBits() / 8;
  if (hd <= 0) hd = bytesPerFrame;
  if (ram <= 0) ram = bytesPerFrame;
  if (frame <= 0) frame = bytesPerFrame;
  // 2. Free frames in memory or on the record folder's drive.
  int64_t freeFrames = 0;
  char drive = 0;
  const bool memory = MemoryMode == 1;
  if (memory) {
    SetText(544, Text(545));
    const int64_t freeMemory = RecordMemoryFreeBytes();
    freeFrames = freeMemory / 2 / (ram ? ram : 2);
  } else {
    SetText(544, Text(548));
    std::string folder = platform::GetProfileString(platform::kProgramIni, "Paths", "RecordDirectory", "");
    if (IsWaveProject()) folder = (Project->pi_Kind == kProjektWave ? Project : Project->pi_LinkedWaveProjekt)->pi_Folder;
    const int64_t bytes = RecordDiskFreeBytes(folder);
    freeFrames = bytes < 0 ? -1 : (bytes - 0x1000000) / (hd ? hd : 2);
    drive = folder.empty() ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
  }
  // 3. The free time.
  const int rate = SettingsFlag(1, kFlagsResample) ? 44100 : std::max(SampleRate, 1);
  int64_t freeMs = 0;
  if (freeFrames != -1) {
    freeFrames = std::max<int64_t>(freeFrames, 0);
    freeMs = freeFrames * 1000 / rate;
    const std::string time = FormatMsTime(freeMs, 1);
    char text[64];
    if (memory) std::snprintf(text, sizeof text, "    %s", time.c_str());
    else std::snprintf(text, sizeof text, "%c: %s", drive, time.c_str());
    if (shownFree_ != text) {
      shownFree_ = text;
      SetText(225, text);
    }
  } else {
    freeMs = INT64_MAX / 4;
  }
  // The take of a running recording tells the time recorded.
  if (take_ && rs.Recording.load()) ElapsedMs = static_cast<int>(take_->recordPosition * 1000 / std::max(take_->rate, 1));
  // 4. Remaining: the disk, the 2 GB limit of a record file, the timed length.
  const int64_t limitFrames = (kRecordFileLimit - ExistingBytes) / std::max(frame, 1);
  const int64_t limitMs = limitFrames / rate * 1000 - ElapsedMs;
  int64_t remaining = std::min(freeMs, limitMs);
  const int64_t lengthMs = std::max<int64_t>(RecordLengthLimitMs(), 1000);
  if (RuntimeFlags.load() & kRuntimeRecordLimit) remaining = std::min<int64_t>(remaining, lengthMs - ElapsedMs);
  remaining = std::max<int64_t>(remaining, 0);
  SetText(147, FormatMsTime(remaining, 1));
  // 5. Resampling only from 22050 up, not at 44100.
  const bool resampleAllowed = SampleRate >= 22050 && SampleRate != 44100;
  Enable(319, resampleAllowed);
  if (!resampleAllowed) {
    SetCheck(319, false);
    SetSettingsFlagBits(1, kFlagsResample, false);
  }
  // 6.
  ShowElapsedTime();
  // 7. The stop checks.
  if (rs.Recording.load()) {
    if ((ElapsedMs >= lengthMs && Check(546)) || remaining <= 0) {
      rs.RecordDiskFull = freeMs <= 0 ? 1 : 0;
      const bool monitoring = rs.LevelMonitorOn.load() != 0;
      StopRecordFromWindow();
      ResetRecordMeters(true, TransferBuffer());
      if (!monitoring && GetRecordWindowGlobals().reopenLevelMonitor) StartLevelMonitor(0);
      if (freeMs <= 0) {
        ShowMessageText(LoadResString(kTextDiskFull, "Your harddisc is full !\n\nRecording will be canceled."), 0);
      }
    }
  } else {
    Enable(3, freeMs > 0);
  }
}

void Rec::ShowElapsedTime() {
  const std::string text = SyncWait ? std::string("Waiting for Sync") : FormatMsTime(ElapsedMs, 3);
  if (text != shownTime_) {
    shownTime_ = text;
    SetText(146, text);
  }
}

void Rec::SetRecordMarker() {
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  RecordUnit* unit = CurrentUnit();
  if (!RecordState().Recording.load() || !unit) return;
  std::string text = Text(248).substr(0, kMarkerNameChars);
  char name[64];
  const bool endsInNumber = !text.empty() && std::isdigit(static_cast<unsigned char>(text.back()));
  if (text.empty()) {
    std::snprintf(name, sizeof name, "%ld R", static_cast<long>(g.markerCounter));
  } else if (endsInNumber) {
    std::string probe = text;
    g.markerCounter = NumberInName(probe, 64, -1, 0, 1);
    NumberInName(text, 64, -2, 0, 1);
    std::snprintf(name, sizeof name, "%s", text.c_str());
  } else {
    std::snprintf(name, sizeof name, "%s %ld", text.c_str(), static_cast<long>(g.markerCounter));
  }
  // The marker goes where the recording is now, in the target and in the
  // arrangement that receives the take.
  const int64_t recorded = take_ ? take_->recordPosition : 0;
  if (ProjektInfo* target = unit->targets[0].project) {
    const int64_t at = (take_ ? take_->startBytes / std::max(1, take_->channels * take_->bytesPerSample) : 0) + recorded;
    if (NewCursorEntry(target, at, name, 0)) g.markerNamed = true;
  }
  if (unit->arrangement && IsValidVip(unit->arrangement)) {
    int64_t frames = recorded;
    int recordRate = SampleRate;
    if (SettingsFlag(1, kFlagsResample)) recordRate = 44100;
    const int64_t at = unit->recordStart + frames * unit->arrangement->pi_Rate / std::max(recordRate, 1);
    if (NewCursorEntry(unit->arrangement, at, name, 0)) g.markerNamed = true;
  }
  markerName_ = name;
  SetText(248, name);
  ++g.markerCounter;
  char next[64];
  std::snprintf(next, sizeof next, LoadResString(kTextMarkerCounter, "Marker %ld"), static_cast<long>(g.markerCounter));
  SetText(248, next);
}

void Rec::RenameRecordMarker() {
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  if (!g.markerNamed) return;
  const std::string text = Text(248).substr(0, kMarkerRenameChars);
  RecordUnit* unit = CurrentUnit();
  for (ProjektInfo* p : {unit->arrangement, unit->targets[0].project}) {
    if (!p) continue;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (markerName_ == m->ml_Name) {
        SetMarkerName(m, text.c_str());
        break;
      }
    }
  }
  markerName_ = text;
  g.markerNamed = false;
}

void Rec::SetCdTrackMarker() {
  RecordUnit* unit = CurrentUnit();
  ProjektInfo* a = unit->arrangement;
  if (!a || !IsValidVip(a)) return;
  int64_t at = 0;
  if (RecordState().Recording.load()) {
    at = unit->recordStart + (take_ ? take_->recordPosition : 0);
  } else {
    at = a->pi_Length;
    if (at > 0) at += CdStartPauseTime();
  }
  NewCursorEntry(a, at, "", 0);
}

void Rec::OnRecordTimer() {
  if (!RecordState().LevelMonitorStarted.load()) {
    RecordState().LevelMonitorStarted = 1;
    StartLevelMonitor(0);
  }
  if (RecordState().Recording.load()) UpdateRecordStatus();
  DrawLevelVerdict(nullptr);
}

void Rec::OpenAutoLevelDialog() {
  CAutoMixer dialog(RecordDevice(), this);
  AutoLevelDialog = &dialog;
  dialog.DoModal();
  AutoLevelDialog = nullptr;
}

}  // namespace rx
