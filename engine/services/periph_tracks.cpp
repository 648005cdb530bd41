/*
 * Averages one mono track into another and writes silence over a span of a track, both block by
 * block so that the buffers stay small whatever the length. The span is checked before the first
 * write, so a refused call changes nothing, while a failure midway leaves the earlier blocks
 * written. Offsets handed to the sample reads and writes are in bytes, made from frames and the
 * value width.
 */
#include "engine/services/periph_tracks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/import/sampledata.h"
#include "engine/storage/progress.h"

namespace rx {
namespace {

constexpr int64_t kBlockFrames = 32768;

// The size counts values of all channels, so 88200 values in 2 channels are 44100 frames; a
// channel count of 0 is taken as 1 to avoid dividing by zero.
int64_t Frames(const SampleInfo* s) { return s->si_Size / std::max(1, s->si_Channels); }

// Mean of two values of the track's width, in place into `a`.
void MixBlock(uint8_t* a, const uint8_t* b, int64_t n, int width, bool isFloat) {
  for (int64_t i = 0; i < n; ++i) {
    uint8_t* pa = a + i * width;
    const uint8_t* pb = b + i * width;
    switch (width) {
      case 1: {
        // Bytes are taken as signed. The sum is formed in int, so it cannot overflow, and the
        // division rounds toward zero: 5 and -8 give -1.
        const int v = (static_cast<int8_t>(*pa) + static_cast<int8_t>(*pb)) / 2;
        *pa = static_cast<uint8_t>(static_cast<int8_t>(v));
        break;
      }
      case 2: {
        int16_t x, y;
        std::memcpy(&x, pa, 2);
        std::memcpy(&y, pb, 2);
        const int16_t v = static_cast<int16_t>((x + y) / 2);
        std::memcpy(pa, &v, 2);
        break;
      }
      case 3: {
        auto get = [](const uint8_t* p) {
          int32_t v = p[0] | p[1] << 8 | p[2] << 16;
          // Extends the sign of the 24-bit value: bytes FF FF FF read as 0xFFFFFF and become -1.
          if (v & 0x800000) v -= 0x1000000;
          return v;
        };
        const int32_t v = (get(pa) + get(pb)) / 2;
        // The mean of two 24-bit values fits in 24 bits, so dropping the top byte loses nothing.
        pa[0] = static_cast<uint8_t>(v);
        pa[1] = static_cast<uint8_t>(v >> 8);
        pa[2] = static_cast<uint8_t>(v >> 16);
        break;
      }
      default: {
        if (isFloat) {
          float x, y;
          std::memcpy(&x, pa, 4);
          std::memcpy(&y, pb, 4);
          const float v = (x + y) * 0.5f;
          std::memcpy(pa, &v, 4);
        } else {
          int32_t x, y;
          std::memcpy(&x, pa, 4);
          std::memcpy(&y, pb, 4);
          // Two 32-bit values can add up to more than 32 bits hold, so the sum is made in 64 bits.
          const int32_t v = static_cast<int32_t>((static_cast<int64_t>(x) + y) / 2);
          std::memcpy(pa, &v, 4);
        }
        break;
      }
    }
  }
}

}  // namespace

bool MixSecondTrackIntoFirst(SampleInfo* second, SampleInfo* first, int64_t start, int64_t length) {
  if (second == nullptr || first == nullptr || second == first || start < 0 || length < 0) return false;
  if ((first->si_Flags | second->si_Flags) & kSiStereo) return false;
  const int width = first->si_Width;
  if (width < 1 || width > 4 || width != second->si_Width || first->si_Bits != second->si_Bits) return false;
  if (start + length > Frames(first) || start + length > Frames(second)) return false;
  const bool isFloat = width == 4 && first->si_Bits == 32;
  std::vector<uint8_t> a(static_cast<size_t>(kBlockFrames * width)), b(a.size());
  for (int64_t done = 0; done < length; done += kBlockFrames) {
    if (ProcessRunFlag.load() == 0) return false;
    // The last block may be shorter: 70000 frames go as 32768, 32768 and 4464.
    const int64_t n = std::min(kBlockFrames, length - done);
    const int64_t pos = (start + done) * width;
    if (!ReadSampleValues(first, pos, a.data(), n * width) || !ReadSampleValues(second, pos, b.data(), n * width)) {
      return false;
    }
    MixBlock(a.data(), b.data(), n, width, isFloat);
    if (!WriteSampleValues(first, pos, a.data(), n * width)) return false;
  }
  return true;
}

bool FillSampleRange(SampleInfo* track, int64_t startFrame, int64_t frames, int generatorCode) {
  if (track == nullptr || generatorCode != 0 || startFrame < 0 || frames < 0) return false;
  if (startFrame + frames > Frames(track)) return false;
  // A frame spans all channels: 16-bit stereo gives 2 * 2 = 4 bytes.
  const int64_t frameBytes = static_cast<int64_t>(track->si_Width) * std::max(1, track->si_Channels);
  if (frameBytes <= 0) return false;
  // One block of zeros serves every write, and the last write takes only the part it needs.
  const std::vector<uint8_t> zeros(static_cast<size_t>(kBlockFrames * frameBytes), 0);
  for (int64_t done = 0; done < frames; done += kBlockFrames) {
    const int64_t n = std::min(kBlockFrames, frames - done);
    if (!WriteSampleValues(track, (startFrame + done) * frameBytes, zeros.data(), n * frameBytes)) return false;
  }
  return true;
}

}  // namespace rx
