#pragma once
// Sample creation, memory and sizing: RAM samples made of memory blocks,
// disk samples made of the blocks of a new or existing file (usually a WAVE
// file whose header the program keeps), growth, shrinking, file names and
// deletion.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

class SampleDataReader;
struct MmioFile;

// What CreateSample reads of a new-project request.
struct SampleRequest {
  int64_t frames = 0;         // length in sample frames
  int32_t bits = 16;          // resolution
  uint32_t openOptions = 0;   // 0x1 open the file read-only, 0x2 do not size the file
  uint32_t flags = 0;         // si_Flags bits; AND 0x800F selects the storage kind
  int32_t rate = 44100;       // written into a new WAVE header
  SampleDataReader* reader = nullptr;
  int32_t readerKind = 0;
};

inline constexpr uint32_t kStorageMask = 0x800F;

SampleInfo* CreateSample(ProjektInfo* project, const SampleRequest& request,
                         const std::string& fileName, int flag);
int AllocSampleMem(SampleInfo* sample, int64_t frames, int32_t bits, const std::string& name,
                   uint32_t flags);
int AllocSampleBlocks(SampleInfo* sample, int32_t width, int64_t sampleCount);
// May change the file name in `fileName`.
int FileSampleInfo(ProjektInfo* project, SampleInfo* sample, int64_t sampleCount, int32_t bits,
                   std::string& fileName, uint32_t flags, const SampleRequest& request);
int OpenSampleFile(ProjektInfo* project, SampleInfo* sample, int64_t sampleCount, int32_t bits,
                   const std::string& fileName, uint32_t flags, const SampleRequest& request);
int ReOpenSampleFile(SampleInfo* sample);
void SetSampleFormat(SampleInfo* sample, int32_t bits, int32_t width);
int WriteWaveHeader(SampleInfo* sample, MmioFile* handle, const std::string& name);
int ReadWaveHeader(SampleInfo* sample, MmioFile* handle, const std::string& name, bool report);
// Brings the RIFF sizes and the format block in line with the sample;
// byteLimit -1: the split file's limit, or 0x7FFF0000 for one file.
int UpdateSampleFileHeader(SampleInfo* sample, ProjektInfo* project, int64_t byteLimit);
void StripWaveChunks(SampleInfo* sample, uint32_t flags);
void FreeSampleData(SampleInfo* sample, ProjektInfo* project);
int SetSampleSize(SampleInfo* sample, int64_t newSize, int growOnly, int noFile);
int SetSampleSizeAdd(SampleInfo* sample, int64_t newSize, int noFile);
int SetSampleSizeSub(SampleInfo* sample, int64_t newSize, int noFile);
BlockEntry* FindLastBlockEntry(SampleInfo* sample);
// The first block whose end index is above the index, or null.
BlockEntry* FindBlockForSample(SampleInfo* sample, int64_t index);
// The first block whose end byte is above the byte, or null.
BlockEntry* FindBlockForByte(SampleInfo* sample, int64_t byte);
void DeleteSample(ProjektInfo* project, SampleInfo* sample, uint32_t flags);
// What keeps a memory by record address (the switch sets that the mixer's
// and the track headers' window-wide buttons bring back) is told when a
// record is freed, so that a later record at the same address is not taken
// for it. Called on the freeing thread, before the memory goes; a listener
// takes its own lock. Up to four; registering one twice keeps one.
using SampleFreedListener = void (*)(const SampleInfo* sample);
void AddSampleFreedListener(SampleFreedListener listener);
void DeleteOneSample(ProjektInfo* project, SampleInfo* sample, int index, uint32_t flags);
SampleInfo* CreateSampleLike(ProjektInfo* project, SampleInfo* model, int channel);
// Overview entries per channel of `frames` frames: every block of 128
// frames begun has its entry, or the end of the wave would vanish from view.
constexpr int64_t OverviewUnitsFor(int64_t frames) { return frames > 0 ? (frames + 127) / 128 : 0; }
// Copies the whole data of `source` into `destination` (a wave project: the
// values, with the progress text "Cutting..."; an arrangement: the objects
// over [0, pi_Length)). 1 on success, 0 when the copy failed or was stopped.
int CopySampleData(ProjektInfo* project, SampleInfo* destination, SampleInfo* source);
int IsOverviewFileUsable(SampleInfo* sample, const std::string& fileName);
void InitTrackEnvelopes(SampleInfo* sample);
void FreeTrackEnvelopes(SampleInfo* sample);

// Sample file names (folder, project name without extension, channel ...).
std::string MakeSampleFileName(const std::string& folder, const std::string& projectName,
                               int channel, uint32_t flags, int channelCount,
                               const std::string& extension, const std::string& sourceFile);
std::string MakeMediaSampleFileName(const std::string& path, int channel, uint32_t flags,
                                    int channelCount);
std::string MakePeakFileName(const std::string& folder, const std::string& projectName,
                             int channel, uint32_t flags);
std::string MakePeakFileNameFromPath(const std::string& path, int channel, uint32_t flags);

}  // namespace rx
