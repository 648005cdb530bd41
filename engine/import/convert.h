#pragma once
// Sample-format conversion of wave projects: 1 to 16 bits in 8- or 16-bit
// memory words, or 32-bit float. In place when the memory width stays, into
// a new project beside the old one when it changes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx {

struct BitConversion {
  int32_t targetBits = 16;
  int32_t sourceBits = 16;
  int32_t targetWidth = 2;
  int32_t sourceWidth = 2;
  const char* targetName = nullptr;    // null: made from the project's name
  const char* targetFolder = nullptr;
};
BitConversion MakeBitConversion(int32_t sourceBits, int32_t targetBits);

// The conversion rules on a run of values (in and out may be the same
// buffer only when the widths are equal).
void ConvertValues(const void* in, void* out, size_t count, const BitConversion& c);

// User-interface thread (shows the progress and asks on Esc while
// AbortAllowed is set). 0 when the source is empty, -1 when reading or
// writing failed part way (the target is then incomplete), else 1 (also
// after a cancel: ProcessRunFlag tells).
[[nodiscard]] int ConvertSampleRange(SampleInfo* source, SampleInfo* target, int64_t sourceStart,
                       int64_t targetStart, int64_t count, const BitConversion& c,
                       int progressIndex, int progressTotal);
// Null after a cancel or a failed write: a new project made for the result
// is then closed with its files and the source keeps its change count.
ProjektInfo* ConvertProjektFormat(ProjektInfo* project, const BitConversion& c, int show);
// which 0: 16 bits, 1: float. Null when the project already has it.
ProjektInfo* ConvertTo16Or32Bit(ProjektInfo* project, int which, const char* name,
                                const char* folder, int show);
void RescaleProjektDisplay(ProjektInfo* project, const BitConversion& c);
// The converted project's name ("_flt" or "_%ldb") and folder; FALSE when the
// user cancels the file dialog.
bool MakeConvertedName(ProjektInfo* project, std::string* name, std::string* folder,
                       const BitConversion& c);
// Every mono value written twice (left, right) into an interleaved sample.
int DuplicateToStereo(SampleInfo* mono, SampleInfo* stereo, int64_t sourceStart,
                      int64_t targetStart, int64_t count);

// The command "Change bit resolution to...": asks the target resolution
// (CConvert) and converts; in place after an undo step of the whole
// project. The converted project (the same or a new one), or null when
// nothing was converted.
ProjektInfo* ConvertBitsCommand(ProjektInfo* project);
// Answers in place of the CConvert window (tests, batch): the target bits,
// -1 cancel. Empty: the window asks.
using ConvertBitsDialog = std::function<int(int sourceBits)>;
void SetConvertBitsDialog(ConvertBitsDialog dialog);

// The command that joins two mono projects into a stereo project
// (CLinkProjects chooses them). The new stereo project or null.
ProjektInfo* LinkMonoProjekts(ProjektInfo* current);
// Answers in place of the CLinkProjects window: true with both chosen.
using LinkProjectsDialog = std::function<bool(ProjektInfo*& left, ProjektInfo*& right)>;
void SetLinkProjectsDialog(LinkProjectsDialog dialog);
// The import command the dialog's import button runs (empty: none).
void SetLinkProjectsImportCommand(std::function<void()> command);

}  // namespace rx
