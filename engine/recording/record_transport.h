#pragma once
// The transport side of recording: `StartPlay` opens one record unit per
// input the armed tracks of an arrangement use, finds or makes the wave
// projects that receive the takes, starts the units (with the arrangement
// playing beside them when asked); `StopRecording` ends it, places the
// takes as objects and takes the undo step. Input monitoring runs the same
// units without recording. User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct RecordUnit;
struct RecordTake;
struct PlayListEntry;

// Start flags of StartPlay.
inline constexpr uint32_t kStartPrepareOnly = 0x400;
inline constexpr uint32_t kStartNoStatusDialog = 0x200;
inline constexpr uint32_t kStartPunchIn = 0x1000;
inline constexpr uint32_t kStartUnitsStarted = 0x10;
inline constexpr uint32_t kStartWithPlayback = 0x100;

// RuntimeFlags bits of recording.
inline constexpr uint32_t kRuntimeAutoMonitor = 0x4;
inline constexpr uint32_t kRuntimeMonitorFailed = 0x200;
inline constexpr uint32_t kRuntimeRecordStarting = 0x10000;
inline constexpr uint32_t kRuntimeTimedStart = 0x80000;

// pi_Flags2: the project receives a take of the running start.
inline constexpr uint32_t kPi2RecordTarget = 0x1000000;
// An arrangement that gave the record window its rate: the record
// transport starts it at the record rate setting from then on.
inline constexpr uint32_t kPi2RecordRate = 0x40000;

// Texts of the transport.
inline constexpr int kTextNoRecordTrack = 324;
inline constexpr int kTextContinue = 21247;
inline constexpr int kTextCancel = 21368;
inline constexpr int kTextLiveInputStereo = 33399;
inline constexpr int kTextMaxResolution16 = 2135;
inline constexpr int kTextYes = 1156;
inline constexpr int kTextNoChanges = 681;

// The transport's settings beside those of the record queries.
struct RecordTransportSettings {
  bool noArmQuestion = false;     // Flags4 0x80
  bool noTrimAtStop = false;      // Flags3 0x10000000
  bool newFilePerTake = false;    // Flags4 0x10000000
  bool cursorToEnd = false;       // Flags5 0x10000000
  bool ignoreSync = false;        // Flags5 0x4000
  bool syncInput = false;         // SyncSettings 0x3: an external sync input is on
  bool takesBecomeObjects = true; // Flags 0x400; every start sets it
  bool showPreloadList = false;   // Flags 0x4000: the preload display before the units start
  bool askedMaxResolution = false;  // Flags4 0x20000
  int recordBufferFrames = 16384;  // the buffer settings' record buffer
  int recordBufferCount = 6;
  int liveBufferCount = 4;
  int trackThreshold = 16;        // more tracks: play-along records with the record buffer
  std::string recordFolder;       // empty: the default record folder
};
RecordTransportSettings& GetRecordTransportSettings();

// ---- transport -----------------------------------------------------------------------------
// The rate the record transport opens the inputs at for a start of this
// project: its own, or the record rate setting ("Record" "RecordSampleRate")
// once the record window took the project's rate for it (kPi2RecordRate).
// 44100 without a project.
[[nodiscard]] int TransportStartRate(const ProjektInfo* project);
// 0 refused or failed, non-zero started (all ones without a main frame).
uint64_t StartPlay(ProjektInfo* project, int rate, uint32_t flags);
// 1 when the recording of `project` was stopped; 0 when none runs, another
// project records, or the dialog that ends a recording is open.
int StopRecording(ProjektInfo* project, bool reopenMonitoring);
void SetRecordPause(bool paused);
void CloseRecordStatusDialog();

// ---- input monitoring (arrangements) ----------------------------------------------------------
int OpenInputMonitoring(ProjektInfo* project, int rate);
int CloseInputMonitoring(ProjektInfo* project);
int UpdateInputMonitoring(ProjektInfo* project);
// The input device or channel of an armed track changed while its input
// is open for monitoring: the inputs are opened again as the tracks now
// ask, so the new input is heard. Nothing while recording (the take keeps
// its input to the end) or for a track not armed. 1 when reopened.
int ReopenTrackRecordInput(ProjektInfo* project, int trackIndex);
void SwitchToInputMonitoring(ProjektInfo* project);
[[nodiscard]] bool IsInputMonitoringActive();

// ---- the units of a project's armed tracks --------------------------------------------------
bool CountArmedTracks(ProjektInfo* project, uint32_t flags, int* count);
bool OpenTrackRecordUnits(ProjektInfo* project, uintptr_t window, int rate, int frames, int count, uint32_t flags);
bool PrepareTrackRecordTargets(ProjektInfo* project);
bool PreloadTrackRecordUnits(ProjektInfo* project, int mode);
bool StartAllAudioInUnits(ProjektInfo* project, bool recordOnly, uint32_t flags);
void StopTrackRecordUnits(ProjektInfo* project);
void CloseAllRecordUnits();
void ValidateRecordUnitTargets();
void ResetTrackInputSlots(ProjektInfo* project);
void ClearRecordTargetMarks();
void ResetRecordUnitTargets(RecordUnit* keep);
[[nodiscard]] int GetTrackUnitIndex(const SampleInfo* track);
RecordUnit* GetTrackRecordUnit(const SampleInfo* track);
bool CheckLiveInputStereo(ProjektInfo* project);
[[nodiscard]] int GetRecordBufferFrames(const ProjektInfo* project);
[[nodiscard]] int GetRecordBufferCount();
[[nodiscard]] bool IsPlaybackWhileRecording();

// ---- targets -------------------------------------------------------------------------------
// Finds or makes the wave project of each used slot of the unit and sets
// its write position, the unit's arrangement and record start. 0 after a
// refusal the user was told about.
int PrepareRecordTargets(RecordUnit* unit, ProjektInfo* project, int trackIndex);
// The positions a recording into an arrangement keeps from its start: the
// record start (the cursor; with punchRecording the punch-in marker, not
// before the range start), the punch-in and punch-out markers, and the
// record end (the range end, the project end for an empty range).
void CaptureRecordRange(RecordUnit* unit, const ProjektInfo* project, bool punchRecording);
// The open wave project recorded into for a track, opening its file from
// the record folder when asked. A file that exists but cannot be opened is
// kept (never deleted) and null returned, so the caller takes a new name.
ProjektInfo* FindPhysicalProjectForThisMultiTrack(ProjektInfo* arrangement, int trackIndex, uint32_t modeFlags,
                                                  bool stereo, bool openIfMissing);
[[nodiscard]] std::string RecordFolderFor(const ProjektInfo* project);

// ---- takes ------------------------------------------------------------------------------------
// The take of a unit's slot while a recording runs (null otherwise).
RecordTake* GetSlotTake(const RecordUnit* unit, int slot);
// Ends the takes of a unit's slots: with `keep` each becomes its target's
// data and, with an arrangement, the object that grew while recording
// (made now when missing), at most `lengthLimit` frames long (negative: no
// limit); without `keep` the targets return to their old length and the
// objects go. `undo` takes an undo step for each object. The objects of
// slot 0 and 1 go to the out arguments (either may be null); the last
// object made, or null.
PlayListEntry* FinishUnitRecording(RecordUnit* unit, bool keep, bool undo, bool countTake, PlayListEntry** slot0,
                                   PlayListEntry** slot1, int64_t lengthLimit, bool keepGroup);
// Places the takes of every unit as objects of their tracks; the count of
// objects made. Bit 0 of the result: something was recorded.
int FinishRecordedTracks(ProjektInfo* project, uint32_t flags, int* count);

}  // namespace rx
