#include "engine/services/periph_mixdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "platform/base/files.h"

namespace rx {
namespace {

constexpr int64_t kBlockFrames = 16384;
constexpr uint32_t kObjectMuted = 0x200080;

void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string WaveHeader(const MixdownFormat& f, uint64_t dataBytes) {
  const uint32_t width = f.floatOutput ? 4 : 2;
  const uint32_t align = width * static_cast<uint32_t>(f.channels);
  std::string h;
  h += "RIFF";
  Put32(&h, static_cast<uint32_t>(36 + dataBytes));
  h += "WAVEfmt ";
  Put32(&h, 16);
  Put16(&h, f.floatOutput ? 3 : 1);
  Put16(&h, static_cast<uint32_t>(f.channels));
  Put32(&h, static_cast<uint32_t>(f.rate));
  Put32(&h, static_cast<uint32_t>(f.rate) * align);
  Put16(&h, align);
  Put16(&h, width * 8);
  h += "data";
  Put32(&h, static_cast<uint32_t>(dataBytes));
  return h;
}

// The source values of one object over `frames` frames from `sourceFrame`,
// as floats with full scale 1.0, `outChannels` per frame.
bool ReadSource(SampleInfo* s, int64_t sourceFrame, int64_t frames, int outChannels, std::vector<float>* out) {
  const int channels = s->si_Channels > 0 ? s->si_Channels : 1;
  const int width = s->si_Width;
  if (!(width == 2 || (width == 4 && s->si_Bits == 32))) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(frames * channels * width));
  if (ReadPositionZeroFilled(s, raw.data(), static_cast<int64_t>(raw.size()), sourceFrame * channels * width) != 1) {
    return false;
  }
  out->assign(static_cast<size_t>(frames * outChannels), 0.0f);
  for (int64_t i = 0; i < frames; ++i) {
    float v[2] = {0, 0};
    for (int c = 0; c < std::min(channels, 2); ++c) {
      const uint8_t* p = raw.data() + (i * channels + c) * width;
      if (width == 2) {
        int16_t x;
        std::memcpy(&x, p, 2);
        v[c] = x / 32768.0f;
      } else {
        std::memcpy(&v[c], p, 4);
      }
    }
    if (outChannels == 1) {
      (*out)[static_cast<size_t>(i)] = channels >= 2 ? (v[0] + v[1]) * 0.5f : v[0];
    } else {
      (*out)[static_cast<size_t>(i * 2)] = v[0];
      (*out)[static_cast<size_t>(i * 2 + 1)] = channels >= 2 ? v[1] : v[0];
    }
  }
  return true;
}

float FadeFactor(const PlayListEntry* o, int64_t position) {
  float f = 1.0f;
  const int64_t intoObject = position - o->ple_StartZeit;
  const int64_t beforeEnd = o->ple_EndZeit - position;
  if (o->ple_FadeIn > 0 && intoObject < o->ple_FadeIn) f *= static_cast<float>(intoObject) / o->ple_FadeIn;
  if (o->ple_FadeOut > 0 && beforeEnd <= o->ple_FadeOut) f *= static_cast<float>(beforeEnd - 1) / o->ple_FadeOut;
  return std::max(f, 0.0f);
}

}  // namespace

bool MixdownRangeToWaveFile(const ProjektInfo* arrangement, int64_t start, int64_t end, const std::string& path,
                            const MixdownFormat& format) {
  if (arrangement == nullptr || end < start || format.channels < 1 || format.channels > 2) return false;
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) return false;
  const int outChannels = format.channels;
  const uint64_t frames = static_cast<uint64_t>(end - start);
  const uint64_t dataBytes = frames * static_cast<uint64_t>(outChannels) * (format.floatOutput ? 4 : 2);
  bool ok = dataBytes < 0xFFFFFF00u;
  std::string header = WaveHeader(format, dataBytes);
  ok = ok && std::fwrite(header.data(), 1, header.size(), file) == header.size();
  std::vector<float> mix, source;
  for (int64_t block = start; ok && block < end; block += kBlockFrames) {
    if (ProcessRunFlag.load() == 0) {
      ok = false;
      break;
    }
    const int64_t blockEnd = std::min(end, block + kBlockFrames);
    mix.assign(static_cast<size_t>((blockEnd - block) * outChannels), 0.0f);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); ok && t; t = ListNextAs(t)) {
      if (t->si_MixFlags & 0x1) continue;  // muted track (0x1 of the bus word routes to a submix)
      for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject || o->ple_SI == nullptr) continue;
        if ((o->ple_Flags & kObjectMuted) == kObjectMuted) continue;
        const int64_t from = std::max(block, o->ple_StartZeit), to = std::min(blockEnd, o->ple_EndZeit);
        if (from >= to) continue;
        const int64_t sourceFrame = o->ple_SourceOffset + (from - o->ple_StartZeit);
        if (!ReadSource(o->ple_SI, sourceFrame, to - from, outChannels, &source)) {
          ok = false;
          break;
        }
        const float gain = static_cast<float>(o->ple_Gain) / 65535.0f;
        for (int64_t i = 0; i < to - from; ++i) {
          const float g = gain * FadeFactor(o, from + i);
          for (int c = 0; c < outChannels; ++c) {
            mix[static_cast<size_t>((from - block + i) * outChannels + c)] +=
                source[static_cast<size_t>(i * outChannels + c)] * g;
          }
        }
      }
    }
    if (!ok) break;
    if (format.floatOutput) {
      ok = std::fwrite(mix.data(), sizeof(float), mix.size(), file) == mix.size();
    } else {
      std::vector<int16_t> pcm(mix.size());
      for (size_t i = 0; i < mix.size(); ++i) {
        const float v = std::round(mix[i] * 32768.0f);
        pcm[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
      }
      ok = std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), file) == pcm.size();
    }
  }
  ok = (std::fclose(file) == 0) && ok;
  if (ok) ok = platform::RenameFile(part, path, true) == platform::FileResult::kOk;
  if (!ok) (void)platform::DeleteFile(part);
  return ok;
}

}  // namespace rx
