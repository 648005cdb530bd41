#include "fxrun_audio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/storage/waveformat.h"

namespace fxrun {
namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

float DecodeSample(const uint8_t* p, int width, bool isFloat) {
  if (isFloat) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
  }
  switch (width) {
    case 2: return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    case 3: return static_cast<float>(static_cast<int32_t>(p[0] << 8 | p[1] << 16 | static_cast<uint32_t>(p[2]) << 24) >> 8) / 8388608.0f;
    default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
  }
}

}  // namespace

bool ReadWav(const char* path, Audio* out) {
  File f(std::fopen(path, "rb"));
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  if (size < 12 || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return false;
  rx::WaveFormatInfo fmt;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t chunk = U32(bytes.data() + at + 4);
    const uint8_t* body = bytes.data() + at + 8;
    const size_t avail = std::min<size_t>(chunk, bytes.size() - at - 8);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      haveFmt = rx::ParseWaveFormat(body, static_cast<int64_t>(avail), &fmt) && rx::WaveFormatProblem(fmt).empty();
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFmt) {
      const int width = fmt.bitsPerSample / 8;
      const bool isFloat = fmt.IsFloat();
      if ((isFloat && width != 4) || width < 2 || width > 4) return false;
      out->channels = fmt.channels;
      out->rate = static_cast<int>(fmt.sampleRate);
      const size_t count = avail / static_cast<size_t>(width);
      out->samples.resize(count);
      float* to = out->samples.data();
      // The common widths in loops of their own (no test per sample).
      if (width == 2 && !isFloat) {
        for (size_t i = 0; i < count; ++i)
          to[i] = static_cast<float>(static_cast<int16_t>(body[2 * i] | body[2 * i + 1] << 8)) / 32768.0f;
      } else if (isFloat) {
        std::memcpy(to, body, count * 4);
        if constexpr (std::endian::native != std::endian::little)
          for (size_t i = 0; i < count; ++i) to[i] = DecodeSample(body + 4 * i, 4, true);
      } else {
        for (size_t i = 0; i < count; ++i) to[i] = DecodeSample(body + i * static_cast<size_t>(width), width, isFloat);
      }
      return true;
    }
    at += 8 + chunk + (chunk & 1);
  }
  return false;
}

bool WriteWav(const char* path, const Audio& a) {
  File f(std::fopen(path, "wb"));
  if (!f) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(a.samples.size() * 4);
  uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  PutU32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 3);
  PutU16(header + 22, static_cast<uint16_t>(a.channels));
  PutU32(header + 24, static_cast<uint32_t>(a.rate));
  PutU32(header + 28, static_cast<uint32_t>(a.rate * a.channels * 4));
  PutU16(header + 32, static_cast<uint16_t>(a.channels * 4));
  PutU16(header + 34, 32);
  std::memcpy(header + 36, "data", 4);
  PutU32(header + 40, dataBytes);
  bool ok = std::fwrite(header, 1, sizeof header, f.get()) == sizeof header;
  // Little-endian bytes, one call per block of values.
  constexpr size_t kBlockValues = 1 << 16;
  std::vector<uint8_t> block(kBlockValues * 4);
  for (size_t at = 0; ok && at < a.samples.size(); at += kBlockValues) {
    const size_t n = std::min(kBlockValues, a.samples.size() - at);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(block.data(), &a.samples[at], n * 4);
    } else {
      for (size_t i = 0; i < n; ++i) {
        uint32_t w;
        std::memcpy(&w, &a.samples[at + i], 4);
        PutU32(block.data() + 4 * i, w);
      }
    }
    ok = std::fwrite(block.data(), 1, n * 4, f.get()) == n * 4;
  }
  return std::fclose(f.release()) == 0 && ok;
}

double BestSnr(const Audio& clean, const Audio& other, int64_t skip, int maxLag, int* bestLag) {
  const int ch = clean.channels;
  const int64_t frames = std::min(clean.Frames(), other.Frames());
  auto snrAt = [&](int lag, int stride) {
    double sig = 0, err = 0;
    for (int64_t i = skip; i < frames - maxLag; i += stride) {
      const int64_t j = i + lag;
      if (j < 0 || j >= other.Frames()) continue;
      for (int c = 0; c < ch; ++c) {
        const double s = clean.samples[static_cast<size_t>(i * ch + c)];
        const double d = other.samples[static_cast<size_t>(j * ch + c)] - s;
        sig += s * s;
        err += d * d;
      }
    }
    return 10.0 * std::log10(sig / (err + 1e-30));
  };
  // Coarse over the whole range, then every lag around the best, then
  // every sample at the best lag.
  double best = -1e9;
  *bestLag = 0;
  for (int lag = -maxLag; lag <= maxLag; lag += 8) {
    const double v = snrAt(lag, 13);
    if (v > best) {
      best = v;
      *bestLag = lag;
    }
  }
  const int centre = *bestLag;
  for (int lag = centre - 8; lag <= centre + 8; ++lag) {
    const double v = snrAt(lag, 3);
    if (v > best) {
      best = v;
      *bestLag = lag;
    }
  }
  return snrAt(*bestLag, 1);
}

}  // namespace fxrun
