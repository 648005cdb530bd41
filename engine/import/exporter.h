#pragma once
// Export of wave projects as WAV files, raw dumps and, for float data, 16-,
// 20- or 24-bit PCM. Every file is written under a temporary name beside
// the target and renamed over it only when it was written whole.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"
#include "engine/storage/mmiofile.h"

namespace rx {

// The "Afra" chunk of the float-to-PCM export (12 bytes).
inline constexpr int kAfraChunkSize = 12;

int WriteRawSampleData(ProjektInfo* project, SampleInfo* sample, MmioHandle handle,
                       const std::string& path, int conversion);
// TRUE when all was written; FALSE (and "NOT YET IMPLEMENTED") for a layout
// it does not know.
int ExportRawData(ProjektInfo* project, MmioHandle handle, int32_t id, const std::string& path);
int WriteWaveFile(ProjektInfo* project, MmioHandle handle, const std::string& path);
int SaveProjektToFile(const std::string& path, ProjektInfo* project);
int ExportAsWave(ProjektInfo* project, int show, const char* fileName, const char* defaultName);

int ExportFloatAsPcm(ProjektInfo* project, int bits, const char* name);
int WriteFloatAsPcmFile(const std::string& path, ProjektInfo* project, int channels, int bits);
// The float samples of a wave project (a work copy of a 32-bit integer PCM
// file) as 32-bit integer PCM again, x 2^31 and held at the ends, written
// through a work file renamed over `path`. 1 or 0. Not on the audio thread.
int WriteFloatAsInt32File(const std::string& path, ProjektInfo* project);
int WriteFloatAsPcmWave(ProjektInfo* project, MmioHandle handle, const std::string& path,
                        int channels, int bits);
int WriteFloatAsPcmData(ProjektInfo* project, MmioHandle handle, int bits, int bytesPerValue,
                        int channels, const std::string& path);
void ScaleFloatBuffer(float* values, float factor, size_t count);
// The longest project (frames) the float-to-PCM export writes.
int64_t MaxFloatPcmFrames(int bits, int channels);

// The dump format dialogs: 0 or 1, -1 cancel. An installed function
// answers in place of the CEx8 / CEx16 windows; where no window can be
// shown the export is cancelled.
using ExportFormatDialog = std::function<int(int bits)>;
void SetExportFormatDialog(ExportFormatDialog dialog);
int AskExport8Format();
int AskExport16Format();
int ExportProjektDump(ProjektInfo* project, const char* fileName);
int WriteDumpFile(const std::string& path, ProjektInfo* project, int32_t id);

}  // namespace rx
