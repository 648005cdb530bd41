#pragma once
// Sample-format conversion of wave projects: 1 to 16 bits in 8- or 16-bit
// memory words, or 32-bit float. In place when the memory width stays, into
// a new project beside the old one when it changes.
#include <cstddef>
#include <cstdint>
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

// 0 when the source is empty; else 1 (also after a cancel).
int ConvertSampleRange(SampleInfo* source, SampleInfo* target, int64_t sourceStart,
                       int64_t targetStart, int64_t count, const BitConversion& c,
                       int progressIndex, int progressTotal);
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

}  // namespace rx
