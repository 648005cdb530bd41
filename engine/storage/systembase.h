#pragma once
// The central record of the engine: pools, open-project lists, the page
// cache, and the program-wide defaults that the settings reader starts from.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"

namespace rx {


struct SystemBase {
  RecordPools sb_Pools;
  ListHeader sb_Projekts;           // open wave projects
  int32_t sb_ProjektCount;
  ProjektInfo* sb_CurrentProjekt;   // whose range was last set from a marker
  ListHeader sb_PLProjekts;         // open virtual projects
  int32_t sb_PLProjektCount;
  ListHeader sb_Pages;              // PageEntry in creation order
  int32_t sb_PageCount;
  int32_t sb_PageLimit;             // 8 at creation, then the setting
  int64_t sb_PageClock;             // age clock of the page cache
  ListHeader sb_OutputEvents;       // output events of the playback side
  int32_t sb_OutputEventCount;
  ListHeader sb_PeakLists[3][3];    // peak-position lists of the disk cache
  int32_t sb_PeakListCounts[3][3];
  int32_t sb_CountWord;             // 15 at creation
  int32_t sb_WaveInDevices;
  int32_t sb_WaveOutDevices;
  int32_t sb_PlayState;
  int32_t sb_RecordState;
};

// The program-wide pointer; null before InitSystemBase and after
// FreeSystemBase.
extern SystemBase* SysBase;

// The folders the program starts from (each ends in '/').
struct ProgramFolders {
  std::string temp;          // the system's temporary folder
  std::string audio;         // <data>/Audio/
  std::string record, import, exportFolder, extra1, extra2;
  std::string projectFiles;  // <data>/Audio/ProjectFiles/ (or string 1080)
  std::string ftp;           // <data>/Audio/FTP/
  std::string ramProjects;   // <data>/RAP/
  // Outside programs ("Paths" "discwavePath", "AC3EncoderPath",
  // "KestrovaPath"); empty: none on this system.
  std::string discwave;      // the disc front end program
  std::string ac3Encoder;
  std::string videoProgram;  // the DVD video program
};
ProgramFolders& GetProgramFolders();

// Program-wide defaults. InitSystemBase sets them; the settings reader of
// the shell reads the program ini over them (ApplyProgramIni below does it
// for the keys that the sample storage itself depends on).
struct ProgramDefaults {
  int maxBlockNumber = 8;  // "Special" "MaxBlockNumber" (the reader's own default is 15)
  int moveThresholdMillis1 = 200, moveThresholdMillis2 = 200;
  int drawModeDef2_1 = 6, drawModeDef2_2 = 2;
  uint32_t objectDef1 = 0x20045451, objectDef2 = 0x20047451;
  int recordDevice = 0, recordDeviceWord = -1, playDevice = 0, playDeviceWord = -1;
  int mouseMode = 6;
  int fadeStartFaktor = 100, fadeEndFaktor = 100;
  double normFaktor = 100.0, normFaktorHotKey = 100.0;
  int hallAnteil = 80, hallDecay = 100, hallRaum = 100;
  int echoDelay = 300, echoDecay = 80;
  int testBuffer = 32384, recordTransferBuffer = 32384;
  int ramBuffer = 8192, realTimeBufferSize = 8192;
  int studioBuffer = 16384;
  int bufferNumber = 4, recordBufferNumber = 2;
  int undoLevels = 20, physicalUndoLevels = 10;
  int lowPassCenter = 4000, bandPassCenter = 2000, bandPassWidth = 1000, highPassCenter = 1000;
  int recordLengthTime = 3600000, recordStartTime = 43200;
  int videoHeight = 50;
  int newVipFlags = 82052;
  int spurenzahl = 2;
  int defaultVipLength = 74;
  int resaAlgorithmus = 1;
  int cdPauseInSamples = 88200;
  int visualizerTimeOutMuteSendingMillis = 1000;
  int objectReplaceFlags = 1024;
  int cacheReadPageReserve = 40;
  int record8Bit = 0, recordMono = 2;
  int recordSampleRate = 44100;
  int ditherFlags = 3;
  double ditherBits = 0.5;
  int syncSmpteType = 4;
  // Without an ini key of their own.
  int cdPauseInSamples2 = 88200;
  int smpteFrameRate = 25;
  int crossfadePresets[10] = {4410, 8820, 22050, 44100, 44, 88, 441, 882, 1000, 2000};
  int diskCacheWords[2] = {0, 0};
};
ProgramDefaults& GetProgramDefaults();

// Creates the system base, the first two page entries, the folders and the
// defaults (ending with SetDisplayDefaults). 1 on success, 0 when the record
// or the first pages cannot be had.
int InitSystemBase();

// The arrangement display's default colours and drawing callbacks, with the
// skin's "vip.ini" read over them: the display installs the handler that
// sets them; without one there is nothing to set. UI thread (start-up).
void SetDisplayDefaults();
void SetDisplayDefaultsHandler(std::function<void()> handler);
// Frees every page entry, the pools and the record.
void FreeSystemBase();

// Reads the program ini ("Special" "MaxBlockNumber" with default 15, the
// dither settings of "Sync", the recent folders of "Paths") over the
// defaults, sets the page limit and fills the dither noise table. A missing
// file gives the reader's defaults.
void ApplyProgramIni(const std::string& iniPath);

// The page limit in force (also when no system base exists: the default).
int32_t GetPageLimit();
void SetPageLimit(int32_t limit);

// Makes the entry's range the project's marked range and the project the
// current one.
void SetRangeFromMarker(ProjektInfo* project, const MarkerListEntry* entry);
void SetRangeFromMarkerCopy(ProjektInfo* project, const MarkerListEntry* entry);
// Applies SetRangeFromMarker to the index marker named "F<number>"; false
// when the project has none.
bool SelectIndexMarkerRange(ProjektInfo* project, long number);
// Makes the stored range named "F<number>" (the range list's entry) the
// current range and marks it; false when the project has none.
bool SelectNamedIndexRange(ProjektInfo* project, long number);

}  // namespace rx
