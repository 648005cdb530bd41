#pragma once
// The audio of a CD being written: the project's CD range rendered on the
// fly through the bounce source and handed out in whatever byte counts the
// writing engine asks for (16-bit stereo, 4 bytes a frame), optionally also
// written into the dump file "CD.dmp" that the comparison after writing
// reads. One image at a time, program-wide, from PrepareCdImage to
// EndCdImage. User-interface thread (the CD job's data callbacks).
#include <cstdint>
#include <cstdio>
#include <string>

namespace rx {

struct ProjektInfo;

// 1 when the first buffer is rendered, 0 without a project, without units,
// on a render failure or when the user gave up finding room for the dump.
int PrepareCdImage(ProjektInfo* project, int withDump);
// Hands out `bytes` (buffer null: skips them). Past the CD end the buffer
// is filled with zeros. The bytes handled; 0 on a render failure or
// without an image.
int ReadCdImage(uint8_t* buffer, int bytes);
void AdvanceCdImagePosition(uint8_t* buffer, int bytes);
void ResetCdImagePosition(ProjektInfo* project);
// Closes the dump file and releases the units; 1.
int EndCdImage();
// Clears the bounce-running flag (a guard's call after a failed job).
void ClearBounceRunningFlag();

// The dump file's full name while an image has one, else empty.
[[nodiscard]] std::string CdImageDumpName();
// Frames handed out so far and the CD's length in frames.
[[nodiscard]] int64_t CdImagePosition();
[[nodiscard]] int64_t CdImageLength();

// A reference block for the comparison: zeros, then the image's next bytes
// when there is no file, else the file's next bytes up to `fileEnd` (the
// end of the reference's sample data).
void ReadCompareSource(uint8_t* buffer, int bytes, std::FILE* file, int64_t fileEnd);

}  // namespace rx
