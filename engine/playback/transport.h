#pragma once
// Opening, preloading, starting, stopping, resetting and closing the output
// units, and the transport operations built on them: the two halves of a
// play start, the stops, the space bar, direct play for dialogs. All on the
// user-interface thread unless a comment says otherwise.
#include <cstdint>
#include <string>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;

// The transport's settings (section "Factors" of the program ini unless
// said); the shell fills them at start-up.
struct TransportSettings {
  int ramBuffer = 4096;           // "RamBuffer": frames of a wave project in memory
  int testBuffer = 1024;          // "TestBuffer": from disk, and while scrubbing
  int studioBuffer = 4096;        // "StudioBuffer": arrangements
  int realTimeBufferSize = 8192;  // "RealTimeBufferSize": direct play and sample files
  int bufferNumber = 4;           // "BufferNumber", at most 10
  int outputDevice = 0;           // the device of single-device play
  int playDevice = 0;             // "PlayDevice" (section "Special"): unit 0 of a bounce
  bool noWaveFormatQuery = false; // "NoWaveFormatQuery" (section "Special")
  bool volumeAutomationWysiwyg = false;
  uint32_t flags = 0;   // "Flags": 0x4000000 load display, 0x80000000 advancing
  uint32_t flags2 = 0;  // "Flags2": 0x100 32-bit, 0x200 16-bit output, 0x2000000 estimated position
  uint32_t flags3 = 0;  // "Flags3": 0x8000 follow at any zoom
  uint32_t flags4 = 0;  // "Flags4": 0x4000 WDM compatibility, 0x20000 no device volume
  uint32_t flags5 = 0;
  uint32_t flags6 = 0;  // 0x80000000 forces 16-bit output
  uint32_t flags7 = 0;  // "Flags7": 0x1000000 a transport stop moves the cursor despite "Flags3" 0x400
  int ditherOutputMode = 2;  // 2: output above 16 bits when the device takes it
  int playModeChoice = 0;    // 0, 1 or 2: the play mode the transport's mode items chose
};
TransportSettings& GetTransportSettings();
// Reads the transport's words from the program ini over the defaults; a
// missing key keeps its default. The ring never gets fewer than 2 or more
// than 10 buffers and no buffer fewer than 16 frames.
void ReadTransportSettings(const std::string& programIni);

// ---- units --------------------------------------------------------------------------
int OpenUnitForProject(AudioOutUnit* unit, ProjektInfo* project, int deviceSlot, uintptr_t owner, int reserved,
                       uint32_t flags);
int OpenUnitDirect(AudioOutUnit* unit, int deviceSlot, uintptr_t owner, int reserved, int channels, int bufferCount,
                   int frames, int rate, int mode, ProjektInfo* project);
int OpenUnitDevice(AudioOutUnit* unit);
int AllocUnitBuffers(AudioOutUnit* unit);
int PreloadUnit(AudioOutUnit* unit, int startSlot, uint32_t flags);
int StartAOU(AudioOutUnit* unit);
void StopUnit(AudioOutUnit* unit);
void ResetUnit(AudioOutUnit* unit);
void CloseUnit(AudioOutUnit* unit);
void StopProjectUnits(const ProjektInfo* project);
void ResetAllAudioOutUnits(const ProjektInfo* project);
void CloseAllAudioOutUnits();
// The project goes: a play of it stops and its units close, so that none
// mixes from it afterwards. Other projects' plays go on. UI thread.
void StopUnitsOfProject(const ProjektInfo* project);

// ---- transport ------------------------------------------------------------------------
int PreLoadPlay(ProjektInfo* project, double speed, uint32_t flags);
// An arrangement with several output pairs: one unit per pair it uses,
// opened on the device of the pair's index and preloaded. 0 at a failure.
int PreloadProjectUnits(ProjektInfo* project, uint32_t flags);
int StartPreLoadedPlay(ProjektInfo* project, uint32_t flags);
// Flags: 0x1 clear the play-start state at the end, 0x2 first; 0x8 move
// the cursor to the stop position, 0x10 the same with "Flags5" bit 0x1;
// 0x20 never move the cursor.
int StopPlayback(uint32_t flags);
int StopAndJumpToPosition(const ProjektInfo* project);
// Flags 0x1/0x2 as StopPlayback; 0x4 also tells the displays that play
// stopped.
void StopPlaybackUnits(uint32_t flags);
// Also from the playback thread (the Escape abort). The displays are told
// that play stopped.
int HaltPlayback(ProjektInfo* project, uint32_t flags);
// The space bar.
void MySpace(ProjektInfo* project);
void PlayProjectDirect(ProjektInfo* project, uintptr_t owner, int mode, int channels, int noStart);
// Streams an open sample file (16-bit, or 32-bit float played as 16-bit)
// through unit 0 in mode 100; the unit owns the file from here on.
int OpenUnitForStream(AudioOutUnit* unit, int deviceSlot, uintptr_t owner, int reserved, int channels,
                      int bufferCount, int frames, int rate, int mode, ProjektInfo* project, int bits, void* file,
                      int64_t bytes);
void PlayStream(ProjektInfo* project, uintptr_t owner, int mode, int channels, int bits, void* file, int rate,
                int64_t bytes);
// Listens to a WAVE file before it is opened: 0 while a project plays
// through unit 0, else 1. The file that plays stops on a second call.
int PlaySampleFile(const char* path);
// The rates of PlaySampleFile: within about 10 Hz of a common rate it is
// taken as that rate.
[[nodiscard]] int SnapStreamRate(int rate);
void ClearPositionRecords();
// Bits 0x4 and 0x8 of the play-state word of every track of every open
// wave project: the marks a play leaves on the tracks it played.
inline constexpr uint32_t kTrackPlayFlags = 0x4 | 0x8;
void ClearTrackPlayFlags();
void ResetRangeForPlay(ProjektInfo* project);
// The "Pre-load" display ("Data are loaded, waiting for Start..."), shown
// modally before preloaded units start when the settings ask for it; the
// window code installs it, without one nothing is shown.
void SetPreloadWaitDisplay(void (*show)());
void ShowPreloadWait();
// The program's rule on the tracks' output devices, checked before a play
// is preloaded (it may move tracks to another device and tell the user);
// the window code installs it, without one every device stays.
void SetOutputDeviceCheck(int (*check)(ProjektInfo* project));
// Refills the buffers that came back as message 957 (user-interface thread,
// also while the stops wait).
void DispatchPlaybackMessages();

}  // namespace rx
