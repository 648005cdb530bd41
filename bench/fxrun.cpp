// fxrun: runs an engine effect offline over a WAV file and times it.
//
//   fxrun IN.wav OUT.wav [--effect ID] [--set MEMBER:PARAM=VALUE]...
//         [--print START END] [--block N] [--runs N] [--snr CLEAN.wav]
//         [--quality Q]
//   fxrun --snr-only CLEAN.wav OTHER.wav
//   fxrun --add-clicks CLEAN.wav OUT.wav LIST.txt [PER_SECOND [SEED]]
//
// ID is a restoration compound (203, 353 or 363, default 203) or the
// declick chain 210 (--set 211:0=AMOUNT for the declicker, --set 221:0=LEVEL
// for the decrackler, --clicks LIST.txt for the precision and recall of the
// runs it repaired against the clicks --add-clicks wrote). MEMBER is a
// member id of it (e.g. 200 denoiser, 201 dehisser, 202 FFT filter); setting
// any parameter of a member switches it on. ID may also be an effect that
// processes its blocks in place (171, 172, 235, 239); MEMBER is then the
// effect's own id, and the output keeps the effect's latency. --print takes
// the noise print from the stretch START..END (seconds) of the input. The output is aligned
// with the input (the engine's latency is taken out). Prints the time of
// each run, min and median, and the x-real-time of the fastest; with --snr
// also the SNR of the output against a clean reference, after the best
// alignment within +-4096 samples.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/framework/effect_factory.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/storage/waveformat.h"
#include "platform/declick/dscr.h"

namespace {

struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool ReadWav(const char* path, Audio* out) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  rx::WaveFormatInfo fmt;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = U32(bytes.data() + at + 4);
    const uint8_t* body = bytes.data() + at + 8;
    const size_t avail = std::min<size_t>(size, bytes.size() - at - 8);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      haveFmt = rx::ParseWaveFormat(body, static_cast<int64_t>(avail), &fmt) && rx::WaveFormatProblem(fmt).empty();
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFmt) {
      out->channels = fmt.channels;
      out->rate = static_cast<int>(fmt.sampleRate);
      const int width = fmt.bitsPerSample / 8;
      const size_t count = avail / static_cast<size_t>(width);
      out->samples.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = body + i * static_cast<size_t>(width);
        if (fmt.IsFloat() && width == 4) {
          float v;
          std::memcpy(&v, p, 4);
          out->samples[i] = v;
        } else if (width == 2) {
          out->samples[i] = static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)) / 32768.0f;
        } else if (width == 3) {
          const int32_t v = static_cast<int32_t>((p[0] << 8 | p[1] << 16 | static_cast<uint32_t>(p[2]) << 24)) >> 8;
          out->samples[i] = static_cast<float>(v) / 8388608.0f;
        } else if (width == 4) {
          out->samples[i] = static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
        } else {
          return false;
        }
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

bool WriteWav(const char* path, const Audio& a) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(a.samples.size() * 4);
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(3);
  u16(static_cast<uint16_t>(a.channels));
  u32(static_cast<uint32_t>(a.rate));
  u32(static_cast<uint32_t>(a.rate * a.channels * 4));
  u16(static_cast<uint16_t>(a.channels * 4));
  u16(32);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float v : a.samples) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    u32(w);
  }
  return std::fclose(f) == 0;
}

// SNR of `other` against `clean` (both interleaved, same channels) at the
// lag within +-maxLag that makes it largest, skipping the first `skip` frames.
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
  // Coarse over the whole range, then every lag around the best.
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
  // Exact at the best lag over every sample.
  double sig = 0, err = 0;
  for (int64_t i = skip; i < frames - maxLag; ++i) {
    const int64_t j = i + *bestLag;
    if (j < 0 || j >= other.Frames()) continue;
    for (int c = 0; c < ch; ++c) {
      const double s = clean.samples[static_cast<size_t>(i * ch + c)];
      const double d = other.samples[static_cast<size_t>(j * ch + c)] - s;
      sig += s * s;
      err += d * d;
    }
  }
  return 10.0 * std::log10(sig / (err + 1e-30));
}

// Plays the whole input to the engine.
class FileLink : public EngineEffectLink {
 public:
  explicit FileLink(const Audio& a) : a_(a) {}
  void Rewind() { position_ = 0; }
  int32_t GetEffectBlockSamples() override { return block; }
  bool ReadFillInput(int32_t samples, int32_t, bool, ChannelBufferSet* out) override {
    const int ch = a_.channels;
    for (int c = 0; c < ch; ++c) {
      piece_[c].resize(static_cast<size_t>(samples));
      for (int32_t i = 0; i < samples; ++i) {
        const int64_t f = position_ + i;
        piece_[c][static_cast<size_t>(i)] = f < a_.Frames() ? a_.samples[static_cast<size_t>(f * ch + c)] : 0.0f;
      }
      out->channels[c] = piece_[c].data();
    }
    out->count = ch;
    position_ += samples;
    return true;
  }
  void RequestEngineUpdate(uint32_t) override {}
  int32_t block = 512;

 private:
  const Audio& a_;
  int64_t position_ = 0;
  std::vector<float> piece_[2];
};

// Runs an in-place effect over the whole input in blocks of `block` frames
// (stereo or mono float), `runs` times; the output of the last run in out.
int RunInPlaceEffect(int id, const Audio& in, const std::vector<std::pair<int, float>>& settings, int block, int runs,
                     Audio* out) {
  RegisterSimpleEffects();
  std::unique_ptr<CAudioEffect, void (*)(CAudioEffect*)> e(CreateAudioEffect(id, nullptr, 0),
                                                           [](CAudioEffect* x) { if (x) x->Release(true); });
  if (!e) return 1;
  const int format = in.channels == 2 ? 7 : 5;
  e->SetProperty(1, in.rate);
  e->SetProperty(4, format);
  e->SetProperty(5, format);
  e->SetSwitchFlags(0, false);
  for (auto [param, value] : settings) e->SetParameterValueById(param, value, true, true);
  TAFXStreamInfo stream;
  stream.sampleRate = in.rate;
  stream.blockLength = block;
  if (e->GlobalPlayStart(&stream) < 0 || e->LocalPlayStart(0) < 0) return 1;
  e->AllocateEngine();
  const int64_t frames = in.Frames();
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    out->samples = in.samples;
    e->OnGlobalPlayStart();
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t at = 0; at < frames; at += block) {
      const int64_t n = std::min<int64_t>(block, frames - at);
      const int rc = e->ProcessBlock(reinterpret_cast<uint8_t*>(out->samples.data() + at * in.channels),
                                     static_cast<int32_t>(n * in.channels * 4), nullptr);
      if (rc < 0) {
        std::fprintf(stderr, "fxrun: effect %d answered %d\n", id, rc);
        return 1;
      }
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  e->LocalPlayStop();
  e->GlobalPlayStop();
  std::sort(times.begin(), times.end());
  const double seconds = static_cast<double>(frames) / in.rate;
  std::printf("fxrun effect %d: %.3f s of audio, runs %d, min %.4f s, median %.4f s, x-real-time %.1f\n", id, seconds,
              runs, times.front(), times[times.size() / 2], seconds / times.front());
  return 0;
}

struct Click {
  int64_t start;
  int width;
  int channel;
};

// Adds clicks of known place, width (1..32 frames), sign and height to a
// clean programme: a sharp edge and a decaying body, as from a scratch.
int AddClicks(const char* inPath, const char* outPath, const char* listPath, double perSecond, unsigned seed) {
  Audio a;
  if (!ReadWav(inPath, &a)) {
    std::fprintf(stderr, "fxrun: cannot read %s\n", inPath);
    return 1;
  }
  FILE* list = std::fopen(listPath, "w");
  if (list == nullptr) return 1;
  uint64_t state = seed * 2654435761u + 1;
  auto next = [&]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  const double meanGap = a.rate / perSecond;
  for (double at = a.rate * 1.0 + meanGap * next(); at < a.Frames() - a.rate * 0.5; at += meanGap * (0.5 + next())) {
    const int width = 1 + static_cast<int>(next() * 24);
    const int channel = a.channels > 1 ? static_cast<int>(next() * 2) : 0;
    const double height = (next() < 0.5 ? -1.0 : 1.0) * (0.1 + 0.4 * next());
    const int64_t start = static_cast<int64_t>(at);
    for (int i = 0; i < width; ++i) {
      float& v = a.samples[static_cast<size_t>((start + i) * a.channels + channel)];
      v = std::clamp(v + static_cast<float>(height * std::exp(-2.0 * i / width)), -1.0f, 1.0f);
    }
    std::fprintf(list, "%lld %d %d\n", static_cast<long long>(start), width, channel);
  }
  std::fclose(list);
  return WriteWav(outPath, a) ? 0 : 1;
}

// Serves the input to the declick chain's instance table in its blocks,
// with silence after the end for the library's look-ahead.
class FileOwner : public CDeclickDecrackBase {
 public:
  explicit FileOwner(const Audio& a) : a_(a) {}
  void Rewind() { position_ = 0; }
  uint8_t* GetInputBlock(int32_t bytes, uint32_t) override {
    const size_t values = static_cast<size_t>(bytes) / 4;
    block_.resize(values);
    for (size_t i = 0; i < values / 2; ++i) {
      const int64_t f = position_ + static_cast<int64_t>(i);
      const bool in = f < a_.Frames();
      block_[2 * i] = in ? a_.samples[static_cast<size_t>(f * a_.channels)] : 0.0f;
      block_[2 * i + 1] = in ? a_.samples[static_cast<size_t>(f * a_.channels + a_.channels - 1)] : 0.0f;
    }
    position_ += static_cast<int64_t>(values / 2);
    return reinterpret_cast<uint8_t*>(block_.data());
  }

 private:
  const Audio& a_;
  int64_t position_ = 0;
  std::vector<float> block_;
};

// The declick chain's processing over the whole file; precision and
// recall of the repaired runs against the known clicks (a hit overlaps a
// click within 2 frames on the same channel).
int RunDeclick(const Audio& in, Audio* out, float amount, int level, int runs, int block, const char* clicksPath) {
  std::vector<double> times;
  FileOwner owner(in);
  std::vector<DscrRun> repaired;
  const int64_t frames = in.Frames();
  std::vector<float> stereo;
  for (int r = 0; r < runs; ++r) {
    owner.Rewind();
    stereo.assign(static_cast<size_t>(frames + block) * 2, 0.0f);
    if (AcquireDscrInstance(&owner) != 0) return 1;
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t at = 0; at < frames; at += block) {
      if (ProcessDscr(&owner, reinterpret_cast<uint8_t*>(stereo.data() + at * 2), block * 8, amount, level) != 0) {
        std::fprintf(stderr, "fxrun: the declick chain failed\n");
        return 1;
      }
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    repaired.assign(kDscrRunMemory, DscrRun{});
    repaired.resize(static_cast<size_t>(std::max(0, DscrRepairedRuns(GetDscrSlot(&owner), repaired.data(), kDscrRunMemory))));
    if (ReleaseDscrInstance(&owner) != 0) return 1;
  }
  ShutdownDscrInstanceTable();
  out->channels = in.channels;
  out->rate = in.rate;
  out->samples.resize(static_cast<size_t>(frames * in.channels));
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < in.channels; ++c)
      out->samples[static_cast<size_t>(f * in.channels + c)] = stereo[static_cast<size_t>(f * 2 + c)];
  std::sort(times.begin(), times.end());
  const double seconds = static_cast<double>(frames) / in.rate;
  std::printf("fxrun effect 210 amount %.2f level %d: %.3f s of audio, runs %d, min %.4f s, median %.4f s, x-real-time %.1f\n",
              amount, level, seconds, runs, times.front(), times[times.size() / 2], seconds / times.front());
  if (clicksPath == nullptr) return 0;
  std::vector<Click> clicks;
  if (FILE* f = std::fopen(clicksPath, "r")) {
    long long s;
    int w, c;
    while (std::fscanf(f, "%lld %d %d", &s, &w, &c) == 3) clicks.push_back(Click{s, w, in.channels > 1 ? c : 0});
    std::fclose(f);
  }
  auto overlaps = [](const DscrRun& r, const Click& k) {
    return r.channel == k.channel && r.start <= k.start + k.width - 1 + 2 && r.start + r.length - 1 >= k.start - 2;
  };
  // Runs the library found on a channel a mono file does not have are
  // duplicates of the first; a run reaching past the end repairs the
  // file's own cut-off into the silence that follows it.
  size_t hits = 0, considered = 0, found = 0;
  for (const DscrRun& r : repaired) {
    if ((in.channels == 1 && r.channel != 0) || r.start + r.length > frames) continue;
    ++considered;
    if (std::any_of(clicks.begin(), clicks.end(), [&](const Click& k) { return overlaps(r, k); })) ++hits;
  }
  for (const Click& k : clicks)
    if (std::any_of(repaired.begin(), repaired.end(), [&](const DscrRun& r) { return overlaps(r, k); })) ++found;
  std::printf("detection: %zu clicks, %zu runs, precision %.3f, recall %.3f\n", clicks.size(), considered,
              considered ? static_cast<double>(hits) / considered : 1.0,
              clicks.empty() ? 1.0 : static_cast<double>(found) / clicks.size());
  return 0;
}

// Writes the output and, with a clean reference, prints the SNR.
int Finish(const Audio& out, const char* outPath, const char* cleanPath) {
  if (!WriteWav(outPath, out)) {
    std::fprintf(stderr, "fxrun: cannot write %s\n", outPath);
    return 1;
  }
  if (cleanPath != nullptr) {
    Audio clean;
    if (!ReadWav(cleanPath, &clean) || clean.channels != out.channels) {
      std::fprintf(stderr, "fxrun: cannot read %s\n", cleanPath);
      return 1;
    }
    int lag = 0;
    const double snr = BestSnr(clean, out, clean.rate, 4096, &lag);
    std::printf("snr %.2f dB (lag %d)\n", snr, lag);
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: fxrun IN.wav OUT.wav [--effect ID] [--set MEMBER:PARAM=VALUE]... [--print START END]\n"
               "             [--block N] [--runs N] [--snr CLEAN.wav] [--quality Q]\n"
               "       fxrun --snr-only CLEAN.wav OTHER.wav\n"
               "       fxrun --add-clicks CLEAN.wav OUT.wav LIST.txt [PER_SECOND [SEED]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--snr-only") == 0) {
    Audio clean, other;
    if (!ReadWav(argv[2], &clean) || !ReadWav(argv[3], &other) || clean.channels != other.channels) {
      std::fprintf(stderr, "fxrun: cannot read or compare %s and %s\n", argv[2], argv[3]);
      return 1;
    }
    int lag = 0;
    const double snr = BestSnr(clean, other, clean.rate, 4096, &lag);
    std::printf("snr %.2f dB (lag %d)\n", snr, lag);
    return 0;
  }
  if (argc >= 5 && std::strcmp(argv[1], "--add-clicks") == 0)
    return AddClicks(argv[2], argv[3], argv[4], argc > 5 ? std::max(0.1, std::atof(argv[5])) : 5.0,
                     argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1u);
  if (argc < 3) return Usage();
  const char* inPath = argv[1];
  const char* outPath = argv[2];
  int effectId = 203, block = 512, runs = 3, quality = -1;
  double printStart = -1, printEnd = -1;
  const char* cleanPath = nullptr;
  const char* clicksPath = nullptr;
  std::map<int, std::vector<std::pair<int, float>>> settings;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--effect") {
      const char* v = next();
      if (v == nullptr) return Usage();
      effectId = std::atoi(v);
    } else if (a == "--set") {
      const char* v = next();
      int member = 0, param = 0;
      float value = 0;
      if (v == nullptr || std::sscanf(v, "%d:%d=%f", &member, &param, &value) != 3) return Usage();
      settings[member].push_back({param, value});
    } else if (a == "--print") {
      const char* s = next();
      const char* e = next();
      if (s == nullptr || e == nullptr) return Usage();
      printStart = std::atof(s);
      printEnd = std::atof(e);
    } else if (a == "--block") {
      const char* v = next();
      if (v == nullptr) return Usage();
      block = std::max(16, std::atoi(v));
    } else if (a == "--runs") {
      const char* v = next();
      if (v == nullptr) return Usage();
      runs = std::max(1, std::atoi(v));
    } else if (a == "--quality") {
      const char* v = next();
      if (v == nullptr) return Usage();
      quality = std::atoi(v);
    } else if (a == "--clicks") {
      clicksPath = next();
      if (clicksPath == nullptr) return Usage();
    } else if (a == "--snr") {
      cleanPath = next();
      if (cleanPath == nullptr) return Usage();
    } else {
      return Usage();
    }
  }
  Audio in;
  if (!ReadWav(inPath, &in) || in.channels < 1 || in.channels > 2) {
    std::fprintf(stderr, "fxrun: cannot read %s (mono or stereo PCM/float WAV)\n", inPath);
    return 1;
  }
  Audio out;
  if (effectId == 171 || effectId == 172 || effectId == 235 || effectId == 239) {
    out.channels = in.channels;
    out.rate = in.rate;
    if (RunInPlaceEffect(effectId, in, settings[effectId], block, runs, &out) != 0) {
      std::fprintf(stderr, "fxrun: effect %d did not run\n", effectId);
      return 1;
    }
    return Finish(out, outPath, nullptr);
  }
  if (effectId == 210) {
    float amount = 0.0f, level = 0.0f;
    for (auto [param, value] : settings[211])
      if (param == 0) amount = value;
    for (auto [param, value] : settings[221])
      if (param == 0) level = value;
    if (RunDeclick(in, &out, std::clamp(amount, 0.0f, 1.0f), std::clamp(static_cast<int>(level), 0, 4), runs,
                   kDscrBlockBytes / 8, clicksPath) != 0)
      return 1;
    return Finish(out, outPath, cleanPath);
  }
  if (effectId != 203 && effectId != 353 && effectId != 363) {
    std::fprintf(stderr, "fxrun: effect %d is not an engine effect fxrun knows\n", effectId);
    return 1;
  }

  CCompoundDenoisDehiss compound(effectId);
  if (compound.CreateEngineInterface() != 0) {
    std::fprintf(stderr, "fxrun: no engine\n");
    return 1;
  }
  for (CAudioEffect* m : {static_cast<CAudioEffect*>(compound.Denoiser()), static_cast<CAudioEffect*>(compound.Dehisser()),
                          static_cast<CAudioEffect*>(compound.Filter())}) {
    auto it = settings.find(m->GetEffectId());
    if (it == settings.end()) continue;
    m->SetOn(true);
    m->SetBypass(false);
    for (auto [param, value] : it->second) m->SetParameterValueById(param, value, true, true);
  }
  if (quality > 0) compound.SetQuality(static_cast<float>(quality), false);
  // The compound's own update path sizes the engine for the members' settings.
  compound.ConfigureEngine(4, true);
  CAECFFTInterface& face = *compound.Interface();
  face.SetBlockFrames(block);
  face.StopStages(true);
  face.PrepareStages();
  CDSPEngine& engine = *face.Engine();
  engine.Params().sampleRate = in.rate;
  if (printStart >= 0 && printEnd > printStart) {
    const int64_t s = static_cast<int64_t>(printStart * in.rate), e = static_cast<int64_t>(printEnd * in.rate);
    if (e > in.Frames() ||
        compound.Denoiser()->TakeNoisePrint(in.samples.data() + s * in.channels, e - s, in.channels) != 1) {
      std::fprintf(stderr, "fxrun: cannot take the noise print from %.3f..%.3f s\n", printStart, printEnd);
      return 1;
    }
  }
  FileLink link(in);
  link.block = block;
  engine.SetServedEffect(&link);
  engine.Reconfigure();  // the output rings follow the block length

  out.channels = in.channels;
  out.rate = in.rate;
  const int64_t frames = in.Frames();
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    out.samples.assign(static_cast<size_t>(frames + block) * static_cast<size_t>(in.channels), 0.0f);
    link.Rewind();
    engine.ResetStream(CDSPEngine::kStreamFFT);
    engine.Pipeline()->sourceFormat = 1;
    const auto t0 = std::chrono::steady_clock::now();
    engine.SetDestinations(nullptr, nullptr);
    engine.PrimeRun(in.channels);
    for (int64_t at = 0; at < frames; at += block) {
      engine.SetDestinations(nullptr, out.samples.data() + at * in.channels);
      engine.RunBlock(block, in.channels);
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  out.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(in.channels));
  std::sort(times.begin(), times.end());
  const double seconds = static_cast<double>(frames) / in.rate;
  std::printf("fxrun effect %d quality %d fft %d: %.3f s of audio, runs %d, min %.4f s, median %.4f s, x-real-time %.1f\n",
              effectId, compound.GetQuality(), engine.FFTLength(), seconds, runs, times.front(), times[times.size() / 2], seconds / times.front());
  return Finish(out, outPath, cleanPath);
}
