#pragma once
// The input units of recording and the path of a recorded block: the
// wave-in callback queues each device buffer, the record worker copies it
// into the unit's fill slots (or overflow nodes while the user-interface
// thread holds every slot) and hands each full slot to the unit's window as
// message 960.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/recording/monitor_ring.h"
#include "platform/audio/wave.h"

namespace rx {

struct ProjektInfo;
class AudioExporter;

inline constexpr int kRecordUnitCount = 128;
inline constexpr int kRecordDeviceBuffers = 6;
inline constexpr int kRecordFillSlots = 10;
inline constexpr int kOverflowSlot = 10;  // current slot: an overflow node is being filled
inline constexpr uint32_t kMsgRecordedBuffer = 960;
inline constexpr int64_t kOverflowFreeLimit = 0x800000;   // 8 MB: below it nodes are never refused
inline constexpr int64_t kOverflowHardLimit = 0x4000000;  // 64 MB

// Record unit states and flags.
inline constexpr int32_t kRecordUnitOpen = 0x100;
inline constexpr int32_t kRecordUnitPreloaded = 0x200;
inline constexpr int32_t kRecordUnitStarted = 0x300;
inline constexpr int32_t kRecordUnitStopped = 0x400;
inline constexpr uint32_t kRecordUnitPrepared = 0x2;
inline constexpr uint32_t kRecordUnitStopping = 0x10;
inline constexpr uint32_t kRecordUnitResetting = 0x20;
inline constexpr uint32_t kRecordUnitForceStart = 0x800;
inline constexpr uint32_t kRecordUnitReopen = 0x1000;  // may be opened while open

// One of a unit's two targets: slot 0 takes a left, stereo or mono input,
// slot 1 the right channel of a stereo device split into two files.
struct RecordTarget {
  int32_t used = 0;
  int32_t track = -1;              // index of the owning track
  char name[260] = {};             // record file name
  ProjektInfo* project = nullptr;  // the wave project recorded into
  int32_t punchState = 0;          // 1 after the open, 2 recording, 4 punched out
};

// A fill slot's record: its place in the recording order.
struct RecordSlot {
  uint32_t sequence = 0;
};

// An overflow node: filled like a slot while every slot is away.
struct OverflowNode {
  OverflowNode* next = nullptr;
  OverflowNode* prev = nullptr;
  int32_t filled = 0;
  uint32_t sequence = 0;
  uint8_t* data = nullptr;  // the slot size of bytes right behind the head
};
// Bytes a node takes beyond its data: its head.
inline constexpr int kOverflowNodeHead = 16;

struct RecordUnit {
  audio::WaveIn* device = nullptr;
  uintptr_t window = 0;
  std::atomic<int32_t> state{0};
  std::atomic<uint32_t> flags{0};
  int32_t deviceId = 0;
  int32_t bitMode = 0;  // 0 16-bit, 4 packed 24-bit, 5 32-bit data
  int32_t firstUnit = 0;  // the first unit of a start: it checks the free disk space
  // The device buffers: 6 headers over one block of 6 x block align x 4096.
  audio::WaveHeader deviceHeaders[kRecordDeviceBuffers] = {};
  uint8_t* deviceBlock = nullptr;
  int32_t deviceBufferBytes = 0;
  // The fill slots the user-interface thread writes away.
  RecordSlot slots[kRecordFillSlots] = {};
  audio::WaveHeader slotHeaders[kRecordFillSlots] = {};
  uint8_t* slotData[kRecordFillSlots] = {};
  int32_t slotCount = 0;
  int32_t slotBytes = 0;
  int32_t fillOffset[kRecordFillSlots] = {};  // -1: with the user-interface thread
  int32_t currentSlot = -1;
  OverflowNode* currentNode = nullptr;
  OverflowNode* overflowHead = nullptr;
  OverflowNode* overflowTail = nullptr;
  int32_t nodeCount = 0;
  uint32_t sequenceCounter = 0;
  std::atomic<int32_t> overflowCount{0};
  // Times the device ran out of buffers since the last error marker was set
  // (the callback counts; the user-interface thread sets "E%ld" markers).
  std::atomic<int32_t> errorMarkersPending{0};
  int32_t errorMarkerNumber = 0;
  // What the transport opened the unit for (user-interface thread).
  int32_t rate = 44100;
  int32_t bits = 16;
  int32_t channels = 2;
  int32_t targetCount = 1;  // 2: a stereo device split into two mono targets
  uint32_t modeFlags = 0;   // project type flags of the targets
  int32_t bufferCount = 0;
  int32_t blockBytes = 0;
  RecordTarget targets[2];
  ProjektInfo* arrangement = nullptr;  // receives the takes as objects
  int64_t recordStart = 0;             // project position where the recording begins
  int64_t recordOrigin = 0;            // project position of record position 0 (the cursor)
  int64_t punchInPosition = -1;
  // Taken when the recording starts, so that the mix reads plain words and
  // never walks the marker list the user-interface thread changes meanwhile:
  // the punch-out marker (-1 none) and the end of the range (the project end
  // for an empty range), where a punch without punch-out marker ends.
  int64_t punchOutPosition = -1;
  int64_t recordEnd = -1;
  // Input peaks of the last block (record worker writes, the meters read;
  // each a single word, so a torn pair is harmless).
  std::atomic<int32_t> peakLeft{0};
  std::atomic<int32_t> peakRight{0};
  std::atomic<int32_t> peakMax{0};
  std::atomic<int32_t> peakMin{0};
  // Frames handed to the analysers since the fill state was reset (record
  // worker writes; the analysers restart at 0).
  std::atomic<int64_t> visuPosition{0};
  // The input on its way to the mix for the tracks that monitor it (record
  // worker writes, the mix reads).
  MonitorRing monitor;
};

RecordUnit* RecordUnits();
[[nodiscard]] bool IsAudioInUnit(const void* p);

// The program-wide record words. Each atomic word is written whole on the
// user-interface thread (the stop reasons also by the data path) and read
// by the record worker, the device callbacks and the timer without a lock;
// the pause stamps and the project are the user-interface thread's alone.
struct RecordStateBlock {
  std::atomic<int32_t> Recording{0};
  ProjektInfo* RecordProject = nullptr;  // the arrangement being recorded or monitored
  // Stop reasons raised by the data path; cleared at every start.
  std::atomic<int32_t> RecordAbortRequest{0};
  std::atomic<int32_t> RecordOverload{0};
  std::atomic<int32_t> RecordDiskFull{0};
  std::atomic<int32_t> RecordWriteError{0};
  std::atomic<int32_t> MonitorDevicesOpen{0};
  std::atomic<int32_t> MonitorSwitching{0};  // an open or close of monitoring runs
  std::atomic<int32_t> LevelMonitorOn{0};    // inputs run without recording
  std::atomic<int32_t> LevelMonitorStarted{0};  // the record window's first tick started it
  std::atomic<int32_t> MonitorState{0};      // 21 after a failed monitoring open, else 0 or 1
  std::atomic<int32_t> MonitorFailedDevice{-1};
  std::atomic<uint32_t> MonitorOpenTime{0};  // TimeGetTime of the last monitoring open
  std::atomic<int32_t> RecordWindowOpen{0};
  std::atomic<int32_t> KeepTrackDialogOpen{0};  // a stop is refused meanwhile
  std::atomic<int32_t> ArmedTrackCount{0};
  std::atomic<uint32_t> RecordStartTick{0};
  std::atomic<int32_t> RecordPaused{0};
  // One TimeGetTime stamp per pause and per resume of a recording (odd
  // count: paused).
  std::vector<uint32_t> PauseStamps;
  std::atomic<int32_t> StartCounter{0};
  // The record start mode: 1 while the space bar armed the record
  // transport of an arrangement (punch-in or live input) with its start,
  // 0 again once a stop ends that recording. Bits 0x2 and 0x4 are the punch
  // states' own.
  std::atomic<int32_t> RecordStartMode{0};
  // Bit 0: the undo state before this start's first punch-in is marked.
  std::atomic<uint32_t> RecordUndoFlags{0};
  // The group number the pieces split off grouped objects by the takes of
  // one record start share (0: none made yet), and that start.
  uint16_t TakeSplitGroup = 0;
  int64_t TakeSplitGroupStart = 0;
  // Recording into a compressed file: the kind of file (0 the program's
  // wave files; "Factors" "DefaultRecordFormatType"), the encoder made for
  // `RecordEncoderKind`, whether its file is open, and the share of the
  // time between two blocks its encoding took (percent).
  int RecordFormat = 0;
  std::unique_ptr<AudioExporter> RecordEncoder;
  int RecordEncoderKind = -1;
  std::atomic<int32_t> RecordEncoderOpen{0};
  std::atomic<int32_t> EncoderLoad{0};
};
RecordStateBlock& RecordState();

}  // namespace rx
