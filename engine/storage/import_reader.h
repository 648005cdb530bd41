#pragma once
// The program's own reader for 24-bit WAVE files: it presents the file's
// packed 24-bit values to the sample storage as 32-bit float samples
// (scale 2^-23) and writes float samples back as 24-bit values, so that a
// project can work on a 24-bit file without widening it on disk.
#include <cstdint>
#include <string>

#include "engine/storage/storage_reader.h"

namespace rx {

struct ImportReaderInfo {
  int64_t frames = 0;
  int32_t bits = 0;       // as presented: 32 (float), or 16 for AIFF files of up to 16 bits
  int32_t fileBits = 0;   // in the file: 24
  int32_t channels = 0;
  int32_t rate = 0;
  int32_t kind = 0;       // the reader's kind: 0 the 24-bit WAVE reader, 5 the AIFF reader
  uint32_t sourceFlags = 0;  // the sample flags of its source (kSiExtendedHeader, kSiAiffSource)
};

// Opens a 24-bit PCM WAVE file (one or two channels; the plain or the
// extensible format header) for reading and writing, or an AIFF file for
// reading only (io/services/aiff_reader.h). On success *reader
// holds one reference (Release it when done; a sample that takes the reader
// holds its own) and *info the format. False for anything else, with
// nothing open. The reader's reads take no lock and allocate nothing, from
// any thread; its writes and resizes wait only for each other.
bool OpenImportReader(const std::string& path, SampleDataReader** reader, ImportReaderInfo* info);

}  // namespace rx
