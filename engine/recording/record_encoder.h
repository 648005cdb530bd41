#pragma once
// Recording straight into a compressed file (MP3, Ogg Vorbis) through the
// exporters' encoders. The encoder the record start made
// (RecordState().RecordEncoder) opens its file beside the take's wave file,
// under the same name with the kind's extension, and receives every block
// the take writes; the wave file is written as well, so the take stays
// editable and nothing is lost when the encoder fails. The stop finishes
// the compressed file, or drops it with a discarded take.
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct RecordTake;

// Opens the encoder's file for the take when an encoder waits and none is
// open: 1 opened (RecordEncoderOpen set), 0 nothing to open, -1 the encoder
// refused the take's format (the user is told "This Audio Format cannot be
// used..."; the take records its wave file only).
int RecordEncoderOpenFor(RecordTake& take);
// Hands a block of the take's frames to the open encoder; true when there
// is none for this take or it took the block. Updates EncoderLoad.
[[nodiscard]] bool EncodeRecordedBlock(const RecordTake& take, const uint8_t* data, int64_t bytes);
// Ends the encoder's file of the take: finished under its name with `keep`,
// else removed. The name of the finished file, empty when none was open or
// it could not be finished. RecordEncoderOpen is cleared either way.
std::string CloseRecordEncoder(const RecordTake& take, bool keep);

}  // namespace rx
