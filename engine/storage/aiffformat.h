#pragma once
// The header of an AIFF or AIFF-C file ("FORM" "AIFF" / "AIFC"): its
// "COMM" chunk (channels, frames, bits, the 80-bit sample rate, the coding
// of AIFF-C) and where the "SSND" chunk's samples start. One reading for
// the file check, the reason a refused file gets, and the reader that
// opens such a file in place. Reads only; any thread.
#include <cstdint>
#include <string>

namespace rx {

struct AiffFormat {
  enum class Coding {
    kBigEndian,     // "AIFF", and "NONE" / "twos" of AIFF-C: integers, high byte first
    kLittleEndian,  // "sowt": integers, low byte first
    kFloat32,       // "fl32": IEEE floats, high byte first
    kFloat64,       // "fl64"
  };
  Coding coding = Coding::kBigEndian;
  int channels = 0;
  int bits = 0;             // of one value in the file as COMM names it (1 to 32, 32 or 64 for floats)
  int bytesPerValue = 0;    // the container: bits rounded up to whole bytes
  double rate = 0;
  int64_t frames = 0;       // as many as the file holds (never more than COMM names)
  int64_t namedFrames = 0;  // as COMM names them
  int64_t dataOffset = 0;   // of the first frame
  bool aifc = false;
};

// Reads the header of the file at `path`. Empty when it is an AIFF or
// AIFF-C file whose samples this program can read; otherwise what is wrong,
// in the words of a message ("it has data coded as \"ulaw\"", "the AIFF
// header ends after 40 bytes, before its sample data", "it has 6 channels,
// and a wave project holds one or two"). A file that does not begin with
// an AIFF form gives "it is not an AIFF file". `out` may be null; it is
// filled as far as the header was read.
std::string ReadAiffFormat(const std::string& path, AiffFormat* out);

// True when the bytes begin an AIFF or AIFF-C form.
bool IsAiffForm(const uint8_t* bytes, int64_t size);

}  // namespace rx
