/*
 * Decodes WAV files to interleaved floats, writes floats back as WAV, and scores one signal
 * against another. Reading starts with a chunk scan that fixes sample width, channels and data
 * offset; bounded reads then decode into the caller's memory, and ReadWav loops over that same
 * reader. Writing gathers values in one buffer, sends them out with plain write calls and patches
 * the header's lengths last, so Open, then Append or Room with Commit, then Close is the required
 * order. The writer's ok_ flag stays false from the first failure until the next Open, so checking
 * Close alone is enough.
 */
#include "fxrun_audio.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "engine/storage/waveformat.h"

namespace fxrun {
namespace {

// The top byte is widened before its shift, because shifting it as a promoted int could reach the
// sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Integers are divided by two to the power of their bits less one: 16-bit -32768 gives exactly
// -1.0 and 32767 about 0.99997. Float samples pass through unscaled and may exceed 1.
float DecodeSample(const uint8_t* p, int width, bool isFloat) {
  if (isFloat) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
  }
  switch (width) {
    case 2: return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    // The three bytes fill the top of a 32-bit word and the signed shift brings them down with the
    // sign copied: FF FF FF becomes 0xFFFFFF00 and then -1, not 16777215.
    case 3: return static_cast<float>(static_cast<int32_t>(p[0] << 8 | p[1] << 16 | static_cast<uint32_t>(p[2]) << 24) >> 8) / 8388608.0f;
    default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
  }
}

// Converts `count` values of `width` bytes from `from` into `to`.
void DecodeBlock(const uint8_t* from, size_t count, int width, bool isFloat, float* to) {
  // The common widths in loops of their own (no test per sample).
  if (width == 2 && !isFloat) {
    for (size_t i = 0; i < count; ++i)
      to[i] = static_cast<float>(static_cast<int16_t>(from[2 * i] | from[2 * i + 1] << 8)) / 32768.0f;
  } else if (isFloat && std::endian::native == std::endian::little) {
    std::memcpy(to, from, count * 4);
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = DecodeSample(from + i * static_cast<size_t>(width), width, isFloat);
  }
}

}  // namespace

WavReader::~WavReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool WavReader::Open(const char* path) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path, "rb");
  frames_ = 0;
  // A successful Open leaves the stream at the end of the file, and no valid frame equals -1, so
  // the first Read seeks even for frame 0.
  next_ = -1;
  if (file_ == nullptr) return false;
  buffer_.resize(1 << 18);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  FILE* f = file_;
  uint8_t head[12];
  if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  rx::WaveFormatInfo fmt;
  bool haveFmt = false;
  // Chunk by chunk: only the format's body is read whole.
  for (uint8_t chunk[8]; std::fread(chunk, 1, 8, f) == 8;) {
    const uint32_t length = U32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // At most 65536 bytes are taken, whatever length the chunk claims. The seek below passes
      // over the rest and the pad byte that follows a chunk of odd length.
      std::vector<uint8_t> body(std::min<uint32_t>(length, 1 << 16));
      const size_t got = std::fread(body.data(), 1, body.size(), f);
      haveFmt = rx::ParseWaveFormat(body.data(), static_cast<int64_t>(got), &fmt) && rx::WaveFormatProblem(fmt).empty();
      if (std::fseek(f, static_cast<long>(length - got + (length & 1)), SEEK_CUR) != 0) return false;
    } else if (std::memcmp(chunk, "data", 4) == 0 && haveFmt) {
      // Reached only once a format has been accepted; a data chunk ahead of it is skipped like an
      // unknown one.
      width_ = fmt.bitsPerSample / 8;
      isFloat_ = fmt.IsFloat();
      if ((isFloat_ && width_ != 4) || width_ < 2 || width_ > 4 || fmt.channels < 1) return false;
      channels_ = fmt.channels;
      rate_ = static_cast<int>(fmt.sampleRate);
      dataOffset_ = std::ftell(f);
      if (dataOffset_ < 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
      const long end = std::ftell(f);
      const int64_t there = std::min<int64_t>(length, end - dataOffset_);
      // The division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a
      // frame, give 2 frames.
      frames_ = there / (static_cast<int64_t>(width_) * channels_);
      return true;
    } else if (std::fseek(f, static_cast<long>(length + (length & 1)), SEEK_CUR) != 0) {
      return false;
    }
  }
  return false;
}

bool WavReader::Read(int64_t frame, int32_t count, float* out) {
  if (file_ == nullptr || frame < 0 || count < 0 || frame + count > frames_) return false;
  const size_t frameBytes = static_cast<size_t>(width_) * static_cast<size_t>(channels_);
  // Reading on from where the last stretch ended needs no seek (which
  // would drop the stream's buffer).
  if (frame != next_ &&
      std::fseek(file_, dataOffset_ + static_cast<long>(frame * static_cast<int64_t>(frameBytes)), SEEK_SET) != 0)
    return false;
  const size_t bytes = static_cast<size_t>(count) * frameBytes;
  if (bytes_.size() < bytes) bytes_.resize(bytes);
  if (std::fread(bytes_.data(), 1, bytes, file_) != bytes) {
    // After a short read the stream's position no longer matches a known frame, so the next call
    // is made to seek.
    next_ = -1;
    return false;
  }
  next_ = frame + count;
  DecodeBlock(bytes_.data(), static_cast<size_t>(count) * static_cast<size_t>(channels_), width_, isFloat_, out);
  return true;
}

bool ReadWav(const char* path, Audio* out) {
  WavReader r;
  if (!r.Open(path)) return false;
  out->channels = r.Channels();
  out->rate = r.Rate();
  out->samples.resize(static_cast<size_t>(r.Frames()) * static_cast<size_t>(r.Channels()));
  // A block at a time straight into the float samples, so that the file
  // never sits in memory twice.
  constexpr int64_t kBlockFrames = 1 << 16;
  // 150000 frames are read as 65536, 65536 and 18928. A file with no frames skips the loop and
  // still succeeds.
  for (int64_t at = 0; at < r.Frames(); at += kBlockFrames) {
    const int32_t n = static_cast<int32_t>(std::min(kBlockFrames, r.Frames() - at));
    if (!r.Read(at, n, out->samples.data() + at * r.Channels())) return false;
  }
  return true;
}

WavWriter::~WavWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool WavWriter::Open(const char* path, int channels, int rate) {
  if (fd_ >= 0) ::close(fd_);
  // No O_TRUNC: the length is set at Close.
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  values_ = 0;
  buffered_ = 0;
  if (buffer_ == nullptr) buffer_.reset(new float[kBufferValues]);
  uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 3);
  PutU16(header + 22, static_cast<uint16_t>(channels));
  PutU32(header + 24, static_cast<uint32_t>(rate));
  PutU32(header + 28, static_cast<uint32_t>(rate * channels * 4));
  PutU16(header + 32, static_cast<uint16_t>(channels * 4));
  PutU16(header + 34, 32);
  std::memcpy(header + 36, "data", 4);
  // Lengths of an empty file for now; Close overwrites both once the amount of data is known.
  PutU32(header + 4, 36);
  PutU32(header + 40, 0);
  // pwrite does not move the file position, so the seek is what makes the first sample land at
  // byte 44, behind the header.
  ok_ = fd_ >= 0 && ::pwrite(fd_, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        ::lseek(fd_, sizeof header, SEEK_SET) == static_cast<off_t>(sizeof header);
  return ok_;
}

// Little-endian bytes; on a big-endian machine the values are turned in
// place first (they are the writer's own buffer or a copy of the caller's).
bool WavWriter::WriteOut(const float* samples, size_t count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
  size_t left = count * 4;
  // A write may take fewer bytes than asked, so the rest is sent again. An interrupted call is
  // retried; any other error, or a write of nothing, ends the output for good.
  while (ok_ && left > 0) {
    const ssize_t n = ::write(fd_, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok_ = false;
      break;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  values_ += count;
  // The data length is a 32-bit field.
  if (values_ * 4 > UINT32_MAX - 36) ok_ = false;
  return ok_;
}

bool WavWriter::Flush() {
  if (buffered_ == 0) return ok_;
  if constexpr (std::endian::native != std::endian::little) {
    for (size_t i = 0; i < buffered_; ++i) {
      uint32_t w;
      std::memcpy(&w, buffer_.get() + i, 4);
      PutU32(reinterpret_cast<uint8_t*>(buffer_.get() + i), w);
    }
  }
  const size_t n = buffered_;
  // Emptied before the write, so that Room has the whole buffer to offer even after a failure.
  buffered_ = 0;
  return WriteOut(buffer_.get(), n);
}

float* WavWriter::Room(size_t count) {
  if (count > kBufferValues) count = kBufferValues;
  // Flushing early keeps the returned stretch contiguous: with 262000 values waiting, a request
  // for 500 would pass 262144, so the buffer goes out first and the pointer is its start.
  if (buffered_ + count > kBufferValues) Flush();
  return buffer_.get() + buffered_;
}

bool WavWriter::Commit(size_t used) {
  if (!ok_) return false;
  // A full buffer is flushed at once, so between calls at least one place is free, which Append's
  // loop relies on to advance.
  buffered_ = std::min(kBufferValues, buffered_ + used);
  return buffered_ < kBufferValues || Flush();
}

// On little-endian machines 65536 values or more bypass the buffer; what is already waiting is
// flushed first to keep the samples in order.
bool WavWriter::Append(const float* samples, size_t count) {
  if (!ok_) return false;
  // Large stretches go out straight from the caller's values.
  if (std::endian::native == std::endian::little && count >= kBufferValues / 4) return Flush() && WriteOut(samples, count);
  for (size_t at = 0; ok_ && at < count;) {
    const size_t n = std::min(kBufferValues - buffered_, count - at);
    std::memcpy(Room(n), samples + at, n * 4);
    Commit(n);
    at += n;
  }
  return ok_;
}

bool WavWriter::Close() {
  if (fd_ < 0) return false;
  Flush();
  uint8_t lengths[4];
  const uint32_t dataBytes = static_cast<uint32_t>(values_ * 4);
  // The lengths are patched only if all data went out. 1000 values give a data length of 4000, a
  // RIFF length of 4036 and a file of 4044 bytes.
  if (ok_) {
    PutU32(lengths, 36 + dataBytes);
    ok_ = ::pwrite(fd_, lengths, 4, 4) == 4;
  }
  if (ok_) {
    PutU32(lengths, dataBytes);
    ok_ = ::pwrite(fd_, lengths, 4, 40) == 4;
  }
  // What an earlier, longer file left past the end goes.
  if (ok_) ok_ = ::ftruncate(fd_, static_cast<off_t>(44 + uint64_t{dataBytes})) == 0;
  // Closed even after a failure, and fd_ is reset so that the destructor does not close the
  // descriptor a second time.
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed && ok_;
}

bool WriteWav(const char* path, const Audio& a) {
  WavWriter w;
  if (!w.Open(path, a.channels, a.rate)) return false;
  // The result can be ignored here because a failure stays in ok_ and comes back from Close.
  w.Append(a.samples.data(), a.samples.size());
  return w.Close();
}

double BestSnr(const Audio& clean, const Audio& other, int64_t skip, int maxLag, int* bestLag) {
  const int ch = clean.channels;
  const int64_t frames = std::min(clean.Frames(), other.Frames());
  if (frames - maxLag <= skip) return std::numeric_limits<double>::quiet_NaN();
  auto snrAt = [&](int lag, int stride) {
    double sig = 0, err = 0;
    for (int64_t i = skip; i < frames - maxLag; i += stride) {
      const int64_t j = i + lag;
      // A negative lag larger than the skip would index before the first frame, so such pairs are
      // left out of both sums.
      if (j < 0 || j >= other.Frames()) continue;
      for (int c = 0; c < ch; ++c) {
        const double s = clean.samples[static_cast<size_t>(i * ch + c)];
        const double d = other.samples[static_cast<size_t>(j * ch + c)] - s;
        sig += s * s;
        err += d * d;
      }
    }
    // The tiny addend keeps identical signals from dividing by zero. A signal sum of 1 with an
    // error sum of 0.01 gives 20 dB.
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
  // Copied because *bestLag may change inside the loop, which would shift the range being
  // searched.
  const int centre = *bestLag;
  for (int lag = centre - 8; lag <= centre + 8; ++lag) {
    const double v = snrAt(lag, 3);
    if (v > best) {
      best = v;
      *bestLag = lag;
    }
  }
  // The search scores come from every 13th or 3rd frame, so the value handed back is computed
  // afresh from all of them.
  return snrAt(*bestLag, 1);
}

}  // namespace fxrun
