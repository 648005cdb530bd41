#pragma once
// Small questions about the recording that the mix, the transport and the
// record windows ask: armed tracks, their inputs and units, the bytes a
// recorded frame takes and the room left, and whether an input is heard.
// They change nothing (except one bit of the punch state word) and take no
// lock: user-interface and playback threads.
#include <cstddef>
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct RecordUnit;

inline constexpr uint32_t kTrackRecordArmed = 0x100;     // si_MixFlags
inline constexpr uint32_t kTrackRecordMuted = 0x10000000;
inline constexpr uint32_t kTrackMemoryRecord = 0x20000000;
inline constexpr uint32_t kTrackInputAssigned = 0x200;   // si_Flags2
inline constexpr int kInputLeft = 1;
inline constexpr int kInputRight = 2;
inline constexpr int kInputStereo = 4;
inline constexpr int kInputMonoMix = 8;

// The settings words the queries read.
struct RecordQuerySettings {
  bool punchRecording = false;   // Flags 0x4
  bool liveInput = false;        // Flags 0x8
  bool playWhileRecording = false;  // Flags 0x200
  bool bits24 = false;           // Flags4 0x40
  bool bits32 = false;           // Flags 0x1000000
  bool recordToDisk = true;      // "Record" "HD"
  int channelMode = 1;           // the record window's, else "Record" "Mono"
  int recordWhilePlayOffset = 0; // "Factors" "RecordWhilePlayOffset"
  bool waitingForSync = false;
};
RecordQuerySettings& GetRecordQuerySettings();

RecordUnit* GetRecordUnitForProjekt(ProjektInfo* project);
// The punch range the mix keeps an armed track silent in, from the record
// unit of the project while a recording runs: the punch-in (-1 none) and
// the punch-out marker, or the record end without one. False when no unit
// of the project records. Playback thread: reads only words set at start.
bool GetRecordUnitPunchRange(const ProjektInfo* project, const SampleInfo* track, int64_t* punchIn,
                             int64_t* punchOut);
bool IsInputMonitoringOn(ProjektInfo* project);
bool IsRecordMonitorActive();
uint32_t GetPunchStateBits();
inline int IsRecordInputAudible() { return 1; }
int GetRecordWhilePlayOffset();
ProjektInfo* GetRecordingProject();
int GetTrackDeviceIndex(const SampleInfo* track);
int GetFirstArmedTrackIndex(const ProjektInfo* project);
int GetFirstArmedTrack(const ProjektInfo* project, SampleInfo** track);
int CountArmedTracksOf(const ProjektInfo* project);
int GetStereoRecordMode(const ProjektInfo* project, const SampleInfo* track);
int GetProjektMemoryMode(const ProjektInfo* project);
bool IsRightInputTrack(const SampleInfo* track);
// Whether the pointer is an open wave project (which bit 1) or an open
// arrangement (bit 2) of the SystemBase lists.
inline constexpr int kOpenWaveProjekt = 1;
inline constexpr int kOpenArrangement = 2;
[[nodiscard]] bool IsOpenProjekt(const void* pointer, int which);
int CountObjects(const ProjektInfo* project, const ProjektInfo* source, const SampleInfo* missing);
void GetRecordFrameBytes(const ProjektInfo* project, int* hd, int* ram, int* frame);
// Sample flags of an object source that may carry a tempo.
inline constexpr uint32_t kTempoSourceFlags = 0x8023;
// The arrangement's objects whose source sample has one of
// kTempoSourceFlags and whose source project has a tempo in its loop
// record; 0 for anything but an arrangement.
[[nodiscard]] int CountTempoObjects(const ProjektInfo* project);
// The input device's name into buffer (at most size - 1 characters; flags
// 2 / 4: the left / right member of a stereo pair's name); empty for an
// unknown device. Gives 0.
int GetWaveInDeviceName(int device, char* buffer, std::size_t size, uint32_t flags);
// Frames that fit on the drive of `folder`, less 0x100000; 0 when fewer.
int64_t GetFreeRecordFrames(const ProjektInfo* project, const char* folder);

// Left and right channel of each unit go to one armed track each (a stereo
// or mono-mix track takes both); a track that finds its channel taken is
// disarmed, and the user is told once (text 1155). True when at least one
// track kept its channels.
inline constexpr int kTextRecordChannelLimit = 1155;
bool LimitRecordChannels(ProjektInfo* project);

}  // namespace rx
