#pragma once
// Projects: creation from a request, deletion with all they own, undo
// snapshots of arrangements, the open-project lists with their validity
// tests, closing and activation.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"

namespace rx {

class SampleDataReader;

// The description of a project to create.
struct NewProjectRequest {
  int64_t length = 0;            // frames
  int32_t bits = 16;
  uint32_t openOptions = 0;      // bit 0 read-only
  uint32_t flags = 0;            // sample-mode flags (storage kind in AND 0x800F)
  std::string sourceFile;
  SampleDataReader* reader = nullptr;
  int32_t readerKind = 0;
  int32_t channels = 1;          // channels of a wave project, tracks of a virtual one
  std::string name;
  std::string folder;            // ends in '/'
  int32_t kind = kProjektWave;
  uint32_t requestFlags = 0;
  int32_t rate = 44100;
  int32_t templateIndex = 0;
  // Of a virtual project read from a file: the kind of each track (its
  // kind flags, kTrackKindFlags), 0 where the file names none and the
  // template's or the request's flags stand.
  std::vector<uint32_t> trackKinds;
  double tempo = 0.0;
  int32_t ticksPerQuarter = 0;
  int32_t show = 1;
};

// The request of a wave project of `length` frames at `bits` and `rate`
// with `channels` (the mono samples of a wave project, or 1 for an
// interleaved pair whose flags say stereo), with what every wave project
// made from a file takes: the tempo 120 at 384 ticks a quarter and no
// window of its own until the caller shows it.
[[nodiscard]] NewProjectRequest WaveProjectRequest(int32_t bits, int32_t rate, int64_t length, int32_t channels);

// What kind of track a track of an arrangement is.
inline constexpr uint32_t kTrackKindFlags = kSiMono | kSiStereo | kSiMonoTrack | kSiLeftTrack | kSiRightTrack;

// Request flag bits.
inline constexpr uint32_t kReqWaveView = 0x2;
inline constexpr uint32_t kReqNotWritable = 0x4;
inline constexpr uint32_t kReqNotListed = 0x10;
inline constexpr uint32_t kReqOverviewWaits = 0x40;

// pi_StateFlags bits of this layer.
inline constexpr uint32_t kPiStateSnapshot = 0x2;
inline constexpr uint32_t kPiStateDeleteTemporary = 0x4000;
inline constexpr uint32_t kPiStatePeerEdit = 0x1;
// pi_Flags bit: the overview of a wave project still needs its rebuild.

// Values below this many are scanned at once when a project is made.
inline constexpr int64_t kImmediateOverviewLimit = 2646001;

ProjektInfo* CreateProjekt(const NewProjectRequest* request);
// The next pi_Serial (any thread).
uint64_t NextProjektSerial();
int DeleteProjekt(ProjektInfo* project);

// Undo snapshots. Flags: 1 even with undo of arrangements off, 2 merge only
// within 20000 ms with the same text and second key.
inline constexpr uint32_t kUndoForce = 0x1;
inline constexpr uint32_t kUndoTimeRule = 0x2;
ProjektInfo* CreateUndoProjekt(ProjektInfo* project, int textId, uint32_t flags, int32_t key,
                               int32_t key2);
void DeleteUndoProjekt(ProjektInfo* snapshot, ProjektInfo* project, int listIndex);
void DeleteOldUndoSnapshots(ProjektInfo* project, int all, int listIndex);
void DeleteRedoSnapshots(ProjektInfo* project, int listIndex);
void DeleteAllUndoSnapshots(ProjektInfo* project);
void MarkUndoSnapshotsChanged(ProjektInfo* project);
void CopyTrackViews(const ProjektInfo* from, ProjektInfo* to);
// An arrangement with undo on: the current snapshot takes the range (the
// view also the track mappings), so that a range marked after the step
// comes back with it on Undo and Redo.
void StoreRangeInUndoSnapshot(ProjektInfo* project);
void StoreViewInUndoSnapshot(ProjektInfo* project);
// While an edit's frame is open the current snapshot is the state before
// the edit: a range or section the edit sets on its way is not stored into
// it (the frame's commit takes them into the step after). Counted, so that
// frames may nest.
void HoldUndoSnapshotView(const ProjektInfo* project, bool hold);
void ShowProjektWindow(ProjektInfo* project, int show);
// The snapshot at a position from the head (0 the newest), or null.
ProjektInfo* GetUndoSnapshotAt(const ProjektInfo* project, int position);

// The merge memory of the last snapshot (program-wide).
void ClearUndoMergeKey();
// The system timer in milliseconds; tests may replace it.
void SetUndoClock(int64_t (*clock)());

// The id of a wave project's destructive step taken after the state of a
// snapshot (0 none; bit 31 set while that step is undone).
uint32_t GetSnapshotWaveStepLink(const ProjektInfo* snapshot);
void SetSnapshotWaveStepLink(ProjektInfo* snapshot, uint32_t link);
// One edit may take a step in several wave projects (each source of an
// arrangement halves with its own step): all of them, in the order taken.
[[nodiscard]] std::vector<uint32_t> GetSnapshotWaveStepLinks(const ProjektInfo* snapshot);
void SetSnapshotWaveStepLinks(ProjektInfo* snapshot, std::vector<uint32_t> links);
void AddSnapshotWaveStepLink(ProjektInfo* snapshot, uint32_t link);

// ---- open-project lists ------------------------------------------------------------
int IsValidVip(const void* pointer);
int IsValidPhysicalPI(const void* pointer);
// The open project at `record` when it is still the one of `serial`; null
// once that project is closed, also when a project opened later got its
// record. The address is only compared, never read through.
[[nodiscard]] ProjektInfo* FindOpenProjekt(const void* record, uint64_t serial);
int IsTrackOfProjekt(const ProjektInfo* project, const SampleInfo* sample);
int IsWaveTrackSample(const SampleInfo* sample);
int IsMarkerInProjekt(const ProjektInfo* project, const MarkerListEntry* marker);
int IsObjectInArrangement(const ProjektInfo* arrangement, const PlayListEntry* object);
// The open arrangement whose tracks hold the object, or null.
ProjektInfo* FindProjectOfObject(const PlayListEntry* object);
int IsViewMappingOfProjekt(const ProjektInfo* project, const ViewMapping* mapping);
// Unit pointers of the device callbacks; these read no lists.
int IsOutputUnitPointer(const void* pointer);
int IsRecordUnitPointer(const void* pointer);
ProjektInfo* FindVipUsingWave(const ProjektInfo* wave);
int CloseProjekt(ProjektInfo* project, int deleteTemporary);
int ActivateProjektWindow(ProjektInfo* project, int options);
int CloseAllProjekte(int keepClipboard);

// Wave projects of the program's own making keep a note of the files they
// created; only those are ever deleted with the project.
void RegisterCreatedFile(const std::string& path, bool temporary);
bool IsCreatedFile(const std::string& path);
bool IsTemporaryFile(const std::string& path);
// Deletes the file when it is a registered one; true when it is gone.
bool DeleteCreatedFile(const std::string& path, bool onlyTemporary);
void MarkProjektFilesTemporary(const ProjektInfo* project);
// Every track of the project lives in a file of the temporary folder that
// goes with the project (a copy made to open a file that cannot be used in
// place, or the result of an operation): nothing of it is kept at the close.
bool IsWorkCopy(const ProjektInfo* project);
// The user's file such a work copy was saved into and saves into again
// (`pi_SourceFile`), empty when it has none or the file may not be written:
// a save then asks for a name.
std::string WorkCopySaveFile(const ProjektInfo* project);

}  // namespace rx
