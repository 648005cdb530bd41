/*
 * Walks the chunk list of an AIFF or AIFF-C file until it has met both the format and the sample
 * chunk, in either order. TakeCommon checks the format body and derives the value size;
 * ReadAiffFormat then works out where the samples start and how many frames the file really holds.
 * Faults come back as text to follow the file's name or stand alone, and an empty string means
 * success.
 */
#include "engine/storage/aiffformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/storage/readonly_file.h"

namespace rx {
namespace {

// A chunk list longer than this is no header a writer made.
constexpr int kMaxChunks = 10000;
constexpr double kMaxRate = 1000000.0;
constexpr int kMaxChannels = 2;

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The 80-bit extended float of the sample rate: sign, 15 bits of exponent
// (bias 16383), 64 bits of mantissa with its integer bit.
double Extended80(const uint8_t* p) {
  // For 44100 Hz the exponent field is 0x400E (16398) and the mantissa is 0xAC44 followed by six
  // zero bytes. The power is 16398 - 16383 - 63 = -48, which brings the mantissa down to 0xAC44,
  // or 44100.
  const int exponent = ((p[0] & 0x7F) << 8) | p[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | p[i];
  if (exponent == 0 && mantissa == 0) return 0;
  // This exponent marks infinity or NaN; the NaN returned fails the rate check in TakeCommon.
  if (exponent == 0x7FFF) return NAN;
  const double v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (p[0] & 0x80) != 0 ? -v : v;
}

std::string EndsAfter(int64_t size, const char* where) {
  char text[160];
  std::snprintf(text, sizeof text, "the AIFF header ends after %lld bytes%s", static_cast<long long>(size), where);
  return text;
}

std::string FourCC(const uint8_t* p) {
  std::string s(reinterpret_cast<const char*>(p), 4);
  // Bytes outside printable ASCII become '?', since the code comes from the file and goes into a
  // message.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return s;
}

// The coding of an AIFF-C compression type; false for one no reader here takes.
bool CodingOf(const uint8_t* type, AiffFormat::Coding* coding) {
  const std::string t(reinterpret_cast<const char*>(type), 4);
  if (t == "NONE" || t == "twos") *coding = AiffFormat::Coding::kBigEndian;
  else if (t == "sowt") *coding = AiffFormat::Coding::kLittleEndian;
  else if (t == "fl32" || t == "FL32") *coding = AiffFormat::Coding::kFloat32;
  else if (t == "fl64" || t == "FL64") *coding = AiffFormat::Coding::kFloat64;
  else return false;
  return true;
}

// Checks the COMM body; fills the format.
std::string TakeCommon(const uint8_t* b, AiffFormat* f) {
  // Needs 18 bytes, or 22 for AIFF-C, whose compression type follows the rate at offset 18.
  f->channels = Be16(b);
  f->namedFrames = Be32(b + 2);
  f->bits = Be16(b + 6);
  f->rate = Extended80(b + 8);
  if (f->aifc && !CodingOf(b + 18, &f->coding)) return "it has data coded as \"" + FourCC(b + 18) + "\"";
  char text[160];
  const bool floats = f->coding == AiffFormat::Coding::kFloat32 || f->coding == AiffFormat::Coding::kFloat64;
  // For floats the compression type decides the width, and the bit count in the file is ignored.
  if (floats) {
    f->bits = f->coding == AiffFormat::Coding::kFloat32 ? 32 : 64;
  } else if (f->bits < 1 || f->bits > 32) {
    std::snprintf(text, sizeof text, "it has %d bits per value", f->bits);
    return text;
  }
  // Rounds up to whole bytes: 12 bits take 2 and 20 bits take 3.
  f->bytesPerValue = (f->bits + 7) / 8;
  if (f->channels < 1) return "it has no channels";
  if (f->channels > kMaxChannels) {
    std::snprintf(text, sizeof text, "it has %d channels, and a wave project holds one or two", f->channels);
    return text;
  }
  // The negated form also refuses a NaN rate, for which both comparisons are false.
  if (!(f->rate >= 1.0 && f->rate <= kMaxRate)) {
    std::snprintf(text, sizeof text, "it has a sample rate of %g Hz", f->rate);
    return text;
  }
  return {};
}

}  // namespace

bool IsAiffForm(const uint8_t* b, int64_t size) {
  // The size test comes first, as the comparisons read up to byte 12.
  return size >= 12 && std::memcmp(b, "FORM", 4) == 0 &&
         (std::memcmp(b + 8, "AIFF", 4) == 0 || std::memcmp(b + 8, "AIFC", 4) == 0);
}

std::string ReadAiffFormat(const std::string& path, AiffFormat* out) {
  AiffFormat local;
  // A caller that wants only the verdict may pass null.
  AiffFormat& f = out != nullptr ? *out : local;
  f = AiffFormat{};
  const ReadOnlyFile file(path);
  const int64_t size = file.Size();
  uint8_t form[12];
  if (size < 12 || file.ReadAt(0, form, 12) != 12 || !IsAiffForm(form, 12)) return "it is not an AIFF file";
  f.aifc = std::memcmp(form + 8, "AIFC", 4) == 0;
  bool haveCommon = false, haveSound = false, ended = false;
  int64_t pos = 12;
  for (int i = 0; i < kMaxChunks && !(haveCommon && haveSound); ++i) {
    uint8_t h[8];
    if (pos >= size || file.ReadAt(pos, h, 8) != 8) {
      ended = true;
      break;
    }
    const uint32_t chunk = Be32(h + 4);
    const int64_t body = pos + 8;
    // The first format chunk counts; a later one is stepped over like an unknown chunk.
    if (std::memcmp(h, "COMM", 4) == 0 && !haveCommon) {
      const size_t need = f.aifc ? 22 : 18;
      if (chunk < need) return "its format chunk is damaged (it is too short)";
      uint8_t b[22] = {};
      if (file.ReadAt(body, b, need) != need) return EndsAfter(size, ", inside its format chunk");
      if (std::string fault = TakeCommon(b, &f); !fault.empty()) return fault;
      haveCommon = true;
    } else if (std::memcmp(h, "SSND", 4) == 0 && !haveSound) {
      uint8_t b[8];
      if (chunk < 8) return "its sample chunk is damaged (it is too short)";
      if (file.ReadAt(body, b, 8) != 8) return EndsAfter(size, ", inside its sample chunk");
      // Two 4-byte fields precede the samples, and the first gives an extra distance to them. A
      // body at 100 with offset 0 puts the data at 108.
      f.dataOffset = body + 8 + Be32(b);
      haveSound = true;
    }
    // Chunks are padded to even length but their size leaves the pad byte out: a body at 20 with
    // size 19 leads to 40. The 64-bit sum cannot wrap on a large size.
    pos = body + static_cast<int64_t>(chunk) + (chunk & 1);
  }
  if (!haveCommon) return ended && !haveSound ? EndsAfter(size, ", before its format") : "it has no format chunk";
  if (!haveSound) return ended ? EndsAfter(size, ", before its sample data") : "it has no sample data (no SSND chunk)";
  const int64_t frameBytes = static_cast<int64_t>(f.bytesPerValue) * f.channels;
  // Counts whole frames only: 1000 bytes with data from 54 and 4-byte frames give 236. If the
  // header names 300, 236 is used. TakeCommon has ensured that the divisor is not zero.
  const int64_t there = size > f.dataOffset ? (size - f.dataOffset) / frameBytes : 0;
  f.frames = f.namedFrames < there ? f.namedFrames : there;
  return {};
}

}  // namespace rx
