/*
 * Decodes the format header of a WAVE file, judges whether its data can be read, and walks the
 * chunk list to find it. ReadWaveFormatChunk ties the parts together: LocateWaveChunk finds the
 * body, and ParseWaveFormat turns its bytes into a WaveFormatInfo. Parsing accepts formats that
 * cannot be read, so a caller must still ask WaveFormatFault or WaveFormatProblem. Both judge by
 * Coding(), which treats plain and extensible headers alike. Nothing is kept between calls.
 */
#include "engine/storage/waveformat.h"

#include <cstdio>
#include <cstring>

namespace rx {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift, since a byte of 0x80 or more moved up by 24 would not fit
// a signed int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) {
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// Subformat GUIDs that carry a format tag: the tag in the first two bytes,
// then this fixed tail.
constexpr uint8_t kTagGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr int kDs64Bytes = 28;

const char* KnownCodingName(uint16_t tag) {
  switch (tag) {
    case 0x0002: return "ADPCM";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0031: return "GSM 6.10";
    case 0x0050: return "MPEG";
    case 0x0055: return "MPEG Layer 3";
    default: return nullptr;
  }
}


}  // namespace

// Subformat bytes 01 00 followed by the fixed tail give 1, the same as a plain PCM tag. Any other
// tail gives 0, which matches neither readable coding.
uint16_t WaveFormatInfo::Coding() const {
  if (!extensible) return formatTag;
  if (std::memcmp(subFormat + 2, kTagGuidTail, sizeof kTagGuidTail) != 0) return 0;
  return Le16(subFormat);
}

// Fields are gathered in a local copy, so *out stays untouched when the header is refused.
bool ParseWaveFormat(const uint8_t* b, int64_t size, WaveFormatInfo* out) {
  if (b == nullptr || size < 16) return false;
  WaveFormatInfo f;
  f.formatTag = Le16(b);
  f.channels = Le16(b + 2);
  f.sampleRate = Le32(b + 4);
  f.bytesPerSecond = Le32(b + 8);
  f.blockAlign = Le16(b + 12);
  f.bitsPerSample = Le16(b + 14);
  if (f.formatTag == kWaveTagExtensible) {
    // An extensible header too short for its subformat says nothing about
    // the coding: it is refused as an unknown one.
    f.extensible = true;
    if (size >= 40) {
      f.validBits = Le16(b + 18);
      std::memcpy(f.subFormat, b + 24, 16);
      f.subFormatPcm = f.Coding() == kWaveTagPcm;
      f.subFormatFloat = f.Coding() == kWaveTagFloat;
    }
  }
  *out = f;
  return true;
}

std::string WaveCodingName(const WaveFormatInfo& f) {
  const uint16_t coding = f.Coding();
  char text[96];
  // The extensible test is needed because a plain header may itself carry tag 0, and that one is
  // reported by its tag.
  if (f.extensible && coding == 0) {
    const uint8_t* g = f.subFormat;
    std::snprintf(text, sizeof text,
                  "an unknown extensible subformat {%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  Le32(g), Le16(g + 4), Le16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                  g[15]);
    return text;
  }
  if (const char* name = KnownCodingName(coding)) {
    std::snprintf(text, sizeof text, "%s (format tag 0x%04X)", name, coding);
  } else {
    std::snprintf(text, sizeof text, "format tag 0x%04X", coding);
  }
  return text;
}

// The first failing test decides the message, so the coding is judged before any number.
std::string WaveFormatFault(const WaveFormatInfo& f) {
  char text[160];
  const uint16_t coding = f.Coding();
  if (coding != kWaveTagPcm && coding != kWaveTagFloat) {
    return "data coded as " + WaveCodingName(f);
  }
  if (f.channels == 0 || f.channels > kMaxWaveChannels) {
    std::snprintf(text, sizeof text, "%u channels", f.channels);
  } else if (f.sampleRate == 0 || f.sampleRate > kMaxWaveRate) {
    std::snprintf(text, sizeof text, "a sample rate of %u Hz", f.sampleRate);
  } else if (f.bitsPerSample == 0 || f.bitsPerSample > 32) {
    std::snprintf(text, sizeof text, "%u bits per value", f.bitsPerSample);
  } else if (coding == kWaveTagFloat && f.bitsPerSample != 32) {
    std::snprintf(text, sizeof text, "float data of %u bits", f.bitsPerSample);
  } else if (f.extensible && (f.bitsPerSample % 8 != 0 || f.validBits > f.bitsPerSample)) {
    std::snprintf(text, sizeof text, "%u valid bits in %u-bit containers", f.validBits,
                  f.bitsPerSample);
  } else if (f.blockAlign != (f.bitsPerSample + 7u) / 8u * f.channels) {
    std::snprintf(text, sizeof text, "a block align of %u bytes for %u channels of %u bits",
                  f.blockAlign, f.channels, f.bitsPerSample);
  } else {
    return {};
  }
  return text;
}

std::string WaveFormatProblem(const WaveFormatInfo& f) {
  const std::string fault = WaveFormatFault(f);
  if (fault.empty()) return {};
  return "This WAV file cannot be loaded: it has " + fault +
         ".\nOnly PCM files of 8 to 32 bits and 32-bit IEEE float files with 1 to 99 channels "
         "and 1 to 1,000,000 Hz are read.";
}

bool LocateWaveChunk(MmioHandle handle, uint32_t id, int64_t* outSize, bool stopAtData,
                     int64_t* bodyPos) {
  if (handle == nullptr) return false;
  constexpr uint32_t kData = MakeFourCC("data");
  constexpr uint32_t kDs64 = MakeFourCC("ds64");
  // The first chunk follows the 12 bytes of form id, size and form type.
  int64_t pos = 12;
  bool haveDs64 = false;
  int64_t ds64Data = 0;
  // The pass limit bounds the work on a file made of countless tiny chunks.
  for (int i = 0; i < 10000; ++i) {
    uint8_t hdr[8];
    if (MmioReadAt(handle, hdr, 8, pos) != 8) return false;
    const uint32_t ck = Le32(hdr);
    const uint32_t size = Le32(hdr + 4);
    const int64_t body = pos + 8;
    if (ck == id) {
      if (outSize != nullptr) {
        *outSize = (id == kData && haveDs64) ? ds64Data : static_cast<int64_t>(size);
      }
      *bodyPos = body;
      return true;
    }
    // Chunks start on even offsets, so a body of 5 bytes is skipped as 6. The sum is 64-bit, so
    // the largest size cannot wrap to 0.
    int64_t skip = static_cast<int64_t>(size) + (size & 1);
    if (ck == kData) {
      if (stopAtData) return false;
      // This size is the RF64 marker for "see ds64"; without a ds64 chunk met earlier, the next
      // chunk cannot be found.
      if (size == 0xFFFFFFFFu) {
        if (!haveDs64) return false;
        skip = ds64Data + (ds64Data & 1);
      }
    } else if (ck == kDs64) {
      uint8_t b[kDs64Bytes] = {};
      const int64_t want = size < kDs64Bytes ? size : kDs64Bytes;
      // A chunk shorter than 28 bytes, or a short read, leaves the data size unknown.
      haveDs64 = MmioReadAt(handle, b, want, body) == kDs64Bytes;
      if (haveDs64) {
        const uint64_t d = Le64(b + 8);
        // A size beyond any file is damage, not data: it would end the walk.
        if (d > (static_cast<uint64_t>(1) << 62)) return false;
        ds64Data = static_cast<int64_t>(d);
      }
    }
    pos = body + skip;
  }
  return false;
}

bool ReadWaveFormatChunk(MmioHandle handle, WaveFormatInfo* out, int64_t* bodyPos,
                         int64_t* chunkSize) {
  int64_t size = 0, body = 0;
  if (!LocateWaveChunk(handle, MakeFourCC("fmt "), &size, false, &body) || size < 16) return false;
  uint8_t b[40] = {};
  // Only the bytes present are decoded, at most 40, while *chunkSize reports the full size from
  // the chunk header.
  const int64_t want = size < 40 ? size : 40;
  if (MmioReadAt(handle, b, want, body) != want || !ParseWaveFormat(b, want, out)) return false;
  if (bodyPos != nullptr) *bodyPos = body;
  if (chunkSize != nullptr) *chunkSize = size;
  return true;
}

}  // namespace rx
