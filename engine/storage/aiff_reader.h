#pragma once
// The program's reader of AIFF and AIFF-C files (uncompressed integers of
// either byte order, 32- and 64-bit floats; one or two channels): it
// presents 8- to 16-bit values to the sample storage as 16-bit integers
// and wider or float ones as 32-bit floats (full scale 1.0), so that such
// a file is opened where it lies. Read-only: an edit never writes into
// the user's file.
#include <string>

#include "engine/storage/import_reader.h"

namespace rx {

// The reader kind of AIFF sources.
inline constexpr int kAiffReaderKind = 5;

// On success *reader holds one reference (Release it when done) and *info
// the format as presented. False, with nothing open, for any file that is
// not such an AIFF file (ReadAiffFormat says why). Reads take no lock and
// allocate nothing, from any thread.
bool OpenAiffReader(const std::string& path, SampleDataReader** reader, ImportReaderInfo* info);

}  // namespace rx
