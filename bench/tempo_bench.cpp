// Tempo and pitch: the tempo/pitch effect run offline (codes 4 and 2048,
// and 16 for speech pitch shifts) against sox's tempo and pitch effects and
// the rubberband (R2 and R3) and soundstretch command-line tools on the
// same WAV files (RX_BENCH_SECONDS, 60 by default, of espeak-ng speech
// resampled to 44.1 kHz and of generated music, stereo 16-bit), file
// reading and writing included in every time. Length x0.8 and x1.25, pitch
// -3 and +3 semitones (RX_BENCH_CASES picks some: "x0.8,+3"). Every
// method, ours too, runs as a process of its own RX_BENCH_RUNS times (5),
// the runs of the methods interleaved; its time and peak resident memory
// are taken around that process by a small one. Printed: min and median x-real-time, our
// time over sox's and R2's (min of the runs; below 1 is faster) beside the
// targets (sox <= 1.5, R2 <= 0.5), peak memory and ours over R2's,
// soundstretch's distance ratio, and each output's level against its
// reference.
// Memory: each program's peak resident size counts the libraries it loads
// as well as the stretch (this program links the whole engine and its
// toolkit: about 20 MB before any work, the rubberband tool under 5 MB).
// So each program is also measured started and ended with no work, the
// same way (ours with --idle, the others asked for their version), and the
// stretch's own memory is its peak above that; the memory target (<= 2x
// R2's) is checked on that growth, the whole-process ratio printed beside.
// A run of ours peaks as it ends, after the stretch: the finalizers of the
// toolkit's libraries page in about 3.5 MB on top of what is still
// resident, as they do for the baseline with no work. So the growth is what
// the run leaves resident, unless its work needed more than that while it
// ran; the engine hands its memory back when the effect stops for that
// reason. Peaks and baselines are both the median of their runs.
// What a run leaves resident is mostly code, not buffers: a page fault on
// a file maps the cached pages around it too (64 KB), so the planner, which
// registers every FFTW solver, leaves all of FFTW's code resident (about
// 1.9 MB of the 2 MB), and the stretch leaves about 1 MB of this program's
// code and 0.3 MB of libm's tables; its ring and sample FIFO go back to the
// system when the effect stops, before that peak.
// A heap profile counts the engine's buffers at the size they are made,
// which is not what they hold resident. Read from the pages mapped at the
// end of a 30 s x0.8 run of code 2048 (/proc/self/pagemap): the ring
// (850 KB) is written whole as it cycles; the effect's sample FIFO (850 KB)
// starts at its front again whenever the ring has taken all it held, so
// only its first 36 KB are ever written; the output stage's two buffers
// (390 KB each) only as far as a block's output reaches (4 and 20 KB), the
// stretched block buffer (96 KB) as far as a pass (20 KB), and the splice
// search's scratch (90 KB) hardly (the code never searches); the grain
// table (120 KB) and a dozen grain records of 50-65 KB come next, most of
// each written. A buffer that is cleared when made is resident whole.
// So beside it the private (anonymous) memory is measured for every
// method alike: the measuring process reads the command's RssAnon every
// 50 us from its exec to its exit, and at the exit (the kernel keeps no
// peak of it),
// and the peak's median over the runs less the same for the program with
// no work is the growth ("+anon", a/R2 against the same target). It counts
// the heap, stacks and written copies of data pages, no code; a peak
// shorter than 50 us can fall between two readings.
// Part of that growth is not the stretch's: FFTW costs any process that
// plans at all about 2 MB (its planner and the code pages it touches; the
// rubberband tool here brings an FFT of its own). Each run of ours goes
// through the program's own start of its transforms (the planner's kept
// results read, no shared transform made: the stretch makes the orders it
// uses when it is prepared), so whatever that start costs is counted.
// Ours is also measured as that start leaves it (--start), and the growth
// above it, the engine's own, is printed beside ("+eng"); the target stays
// on the growth above the bare start. And with a stretch's orders planned
// and no kept results read (--planner): the planner's own cost, which any
// first planning pays, so reading the results later would not lower the
// stretch's peak.
// The program keeps the FFT planner's results between starts (its
// fft_wisdom file); so do our runs here, through one file made before the
// timed runs by --plan (every size planned once, as a program that has
// run every effect has kept them), whose time is printed.
// Each run of ours has the onset analysis the program installs at its
// start as the engine's beat input (the position ring the standard and
// high-quality codes cut their segments at); a run without it stretches
// the whole input as one segment, which no user hears.
// Pitch shifts also run code 2048 with "quality" 24, whose output stage is
// the polyphase converter rather than linear interpolation.
// Quality: log-spectral distance (STFT 2048 Hann, hop 512, up to 16 kHz,
// floor -100 dB) to a reference with output frames mapped linearly onto
// it: the input for stretches, the input read 2^(p/12) faster (libsamplerate
// best sinc) for pitch shifts. Lower is better.
// The peers are command-line programs (apt-get install rubberband-cli
// soundstretch espeak-ng libsamplerate0-dev); a missing one is reported and
// skipped. Everything written goes into one temporary folder, removed at
// the end.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_common.h"
#include "effects/beats/beat_input_analysis.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/grain_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "effects/tempo/tempo_setup.h"
#include "engine/core/pools.h"
#include "platform/dsp/shared_fft.h"

#if defined(RX_HAVE_SAMPLERATE)
#include <samplerate.h>
#endif

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
namespace fs = std::filesystem;

// Seconds of each input.
int64_t InputSeconds() {
  const char* text = std::getenv("RX_BENCH_SECONDS");
  const int64_t s = text ? std::atoll(text) : 60;
  return std::clamp<int64_t>(s, 1, 600);
}

struct Audio {
  int rate = kRate;
  int channels = 2;
  std::vector<float> samples;  // interleaved, full scale 1.0
  int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
};

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool ReadWav(const std::string& path, Audio* a) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) return false;
  int format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= d.size();) {
    const uint32_t size = U32(&d[at + 4]);
    const uint8_t* body = &d[at + 8];
    const size_t room = std::min<size_t>(size, d.size() - at - 8);
    if (!std::memcmp(&d[at], "fmt ", 4) && room >= 16) {
      format = U16(body);
      a->channels = U16(body + 2);
      a->rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      if (format == 0xFFFE && room >= 26) format = U16(body + 24);
    } else if (!std::memcmp(&d[at], "data", 4) && a->channels > 0) {
      const size_t count = room / (bits / 8);
      a->samples.resize(count);
      for (size_t i = 0; i < count; ++i) {
        if (format == 1 && bits == 16)
          a->samples[i] = static_cast<int16_t>(U16(body + 2 * i)) / 32768.0f;
        else if (format == 3 && bits == 32)
          std::memcpy(&a->samples[i], body + 4 * i, 4);
        else
          return false;
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}

bool WriteWav16(const std::string& path, const Audio& a) {
  std::vector<uint8_t> o;
  const uint32_t bytes = static_cast<uint32_t>(a.samples.size() * 2);
  o.insert(o.end(), {'R', 'I', 'F', 'F'});
  Put32(o, 36 + bytes);
  o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(o, 16);
  Put16(o, 1);
  Put16(o, static_cast<uint16_t>(a.channels));
  Put32(o, static_cast<uint32_t>(a.rate));
  Put32(o, static_cast<uint32_t>(a.rate * a.channels * 2));
  Put16(o, static_cast<uint16_t>(a.channels * 2));
  Put16(o, 16);
  o.insert(o.end(), {'d', 'a', 't', 'a'});
  Put32(o, bytes);
  for (float s : a.samples)
    Put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(std::lrint(s * 32768.0f), -32768L, 32767L))));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
  return static_cast<bool>(out);
}

std::vector<float> Resample(const std::vector<float>& in, int channels, double ratio) {
#if defined(RX_HAVE_SAMPLERATE)
  const long frames = static_cast<long>(in.size() / channels);
  std::vector<float> out(static_cast<size_t>((frames * ratio + 16) * channels));
  SRC_DATA d{};
  d.data_in = in.data();
  d.data_out = out.data();
  d.input_frames = frames;
  d.output_frames = static_cast<long>(out.size() / channels);
  d.src_ratio = ratio;
  if (src_simple(&d, SRC_SINC_BEST_QUALITY, channels) != 0) return {};
  out.resize(static_cast<size_t>(d.output_frames_gen * channels));
  return out;
#else
  // Linear interpolation when libsamplerate is missing (reported at start).
  const int64_t frames = static_cast<int64_t>(in.size()) / channels;
  const int64_t outFrames = static_cast<int64_t>(frames * ratio);
  std::vector<float> out(static_cast<size_t>(outFrames * channels));
  for (int64_t j = 0; j < outFrames; ++j) {
    const double x = j / ratio;
    const int64_t i = std::min<int64_t>(static_cast<int64_t>(x), frames - 2);
    const float f = static_cast<float>(x - i);
    for (int c = 0; c < channels; ++c)
      out[j * channels + c] = in[i * channels + c] * (1 - f) + in[(i + 1) * channels + c] * f;
  }
  return out;
#endif
}

// Synthetic speech: espeak-ng sentences at 22.05 kHz, to 44.1 kHz stereo.
bool MakeSpeech(const fs::path& dir, Audio* a) {
  const fs::path raw = dir / "espeak.wav";
  const std::string text =
      "The quick brown fox jumps over the lazy dog. Restoring old records takes patience and a careful ear. "
      "Every tape has its own hiss, every disc its own crackle, and the music underneath deserves to be heard. "
      "We measure twice and cut once, then listen again before the master is burnt to disc. "
      "A slower voice reads the liner notes aloud, and the engineer checks every level by ear and by meter, "
      "because numbers alone never tell the whole story of a recording.";
  const std::string cmd = "espeak-ng -s 150 -w '" + raw.string() + "' \"" + text + "\" >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  Audio mono;
  if (!ReadWav(raw.string(), &mono) || mono.channels != 1) return false;
  const std::vector<float> up = Resample(mono.samples, 1, double(kRate) / mono.rate);
  a->samples.clear();
  const int64_t want = InputSeconds() * kRate;
  for (int64_t i = 0; i < want; ++i) {
    const float s = up.empty() ? 0.0f : up[static_cast<size_t>(i % static_cast<int64_t>(up.size()))] * 0.9f;
    a->samples.push_back(s);
    a->samples.push_back(s);
  }
  return true;
}

// Generated music: chords, a bass line and drums, 120 BPM.
void MakeMusic(Audio* a) {
  const int64_t frames = InputSeconds() * kRate;
  a->samples.assign(static_cast<size_t>(2 * frames), 0.0f);
  std::mt19937 noise(7);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  const double chords[4][3] = {{261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63},
                               {196.0, 246.94, 293.66}};
  const double bass[4] = {65.41, 55.0, 43.65, 49.0};
  const int64_t beat = kRate / 2;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int bar = static_cast<int>((i / (4 * beat)) % 4);
    double l = 0.0, r = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double v = 0.08 * std::sin(2 * kPi * chords[bar][k] * t) + 0.03 * std::sin(4 * kPi * chords[bar][k] * t);
      l += v * (k == 0 ? 1.2 : 0.8);
      r += v * (k == 2 ? 1.2 : 0.8);
    }
    const double inBeat = static_cast<double>(i % beat) / kRate;
    const double b = 0.2 * std::sin(2 * kPi * bass[bar] * t) * std::exp(-inBeat * 3.0);
    const double kick = 0.5 * std::sin(2 * kPi * (50.0 + 100.0 * std::exp(-inBeat * 30.0)) * inBeat) * std::exp(-inBeat * 12.0);
    const int64_t eighth = i % (beat / 2);
    const double hat = 0.06 * white(noise) * std::exp(-static_cast<double>(eighth) / kRate * 60.0);
    const double snare = ((i / beat) % 2 == 1) ? 0.2 * white(noise) * std::exp(-inBeat * 20.0) : 0.0;
    a->samples[static_cast<size_t>(2 * i)] = static_cast<float>(l + b + kick + hat * 0.7 + snare);
    a->samples[static_cast<size_t>(2 * i + 1)] = static_cast<float>(r + b + kick + hat * 1.3 + snare);
  }
}

void Fft(std::vector<std::complex<float>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<float> w(static_cast<float>(std::cos(-2 * kPi / len)), static_cast<float>(std::sin(-2 * kPi / len)));
    for (size_t i = 0; i < n; i += len) {
      std::complex<float> wn(1.0f, 0.0f);
      for (size_t k = 0; k < len / 2; ++k, wn *= w) {
        const auto u = x[i + k], v = x[i + k + len / 2] * wn;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
}

// Power spectra (dB, floor -100) of the mono mix, 2048 Hann, hop 512, to 16 kHz.
std::vector<std::vector<float>> Spectra(const Audio& a) {
  constexpr int n = 2048, hop = 512;
  const int bins = 16000 * n / a.rate;
  std::vector<std::vector<float>> out;
  std::vector<std::complex<float>> x(n);
  for (int64_t start = 0; start + n <= a.frames(); start += hop) {
    for (int i = 0; i < n; ++i) {
      const float w = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / n));
      float m = 0.0f;
      for (int c = 0; c < a.channels; ++c) m += a.samples[static_cast<size_t>((start + i) * a.channels + c)];
      x[i] = {w * m / a.channels, 0.0f};
    }
    Fft(x);
    std::vector<float> db(static_cast<size_t>(bins));
    // dB of full scale: a full-scale sine's bin reads 0 (Hann sums to n/2).
    const float scale = 1.0f / (0.25f * n * n / 4.0f);
    for (int k = 0; k < bins; ++k) db[k] = std::max(-100.0f, 10.0f * std::log10(std::norm(x[k]) * scale + 1e-30f));
    out.push_back(std::move(db));
  }
  return out;
}

double SpectralDistance(const std::vector<std::vector<float>>& ref, const Audio& out) {
  const auto o = Spectra(out);
  if (o.size() < 2 || ref.size() < 2) return -1.0;
  double total = 0.0;
  for (size_t k = 0; k < o.size(); ++k) {
    const size_t r = static_cast<size_t>(std::lround(double(k) * (ref.size() - 1) / (o.size() - 1)));
    double sum = 0.0;
    for (size_t b = 0; b < o[k].size(); ++b) {
      const double d = o[k][b] - ref[r][b];
      sum += d * d;
    }
    total += std::sqrt(sum / o[k].size());
  }
  return total / o.size();
}

// RMS level of all samples, dB of full scale.
double LevelDb(const Audio& a) {
  double sum = 0.0;
  for (float v : a.samples) sum += static_cast<double>(v) * v;
  return a.samples.empty() ? -100.0 : 10.0 * std::log10(sum / static_cast<double>(a.samples.size()) + 1e-30);
}

struct Result {
  double seconds = -1.0;
  double distance = -1.0;
  long peakKb = 0;  // the process's peak resident size
  long anonymousKb = -1;  // its peak resident anonymous size, -1 when unknown
};

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// A 16-bit stereo WAV read block by block, as the program streams a file:
// one fread per block the engine asks for, silence behind the end (the
// engine reads ahead of its output).
struct FileSource {
  std::FILE* file = nullptr;
  int64_t framesLeft = 0;
  std::vector<int16_t> raw;
  FileSource* self = this;
  bool Open(const std::string& path, int* rate) {
    file = std::fopen(path.c_str(), "rb");
    uint8_t head[12];
    if (!file || std::fread(head, 1, 12, file) != 12 || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
      return false;
    for (uint8_t chunk[8]; std::fread(chunk, 1, 8, file) == 8;) {
      const uint32_t size = U32(chunk + 4);
      if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
        uint8_t f[16];
        if (std::fread(f, 1, 16, file) != 16 || U16(f) != 1 || U16(f + 2) != 2 || U16(f + 14) != 16) return false;
        *rate = static_cast<int>(U32(f + 4));
        if (std::fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0) return false;
      } else if (!std::memcmp(chunk, "data", 4)) {
        framesLeft = size / 4;
        return *rate > 0;
      } else if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
        return false;
      }
    }
    return false;
  }
  ~FileSource() {
    if (file) std::fclose(file);
  }
  static int Fill(TAFXFillContext* c) {
    FileSource* s = *static_cast<FileSource**>(c->source->data);
    auto* out = reinterpret_cast<float*>(c->destination);
    const int64_t frames = c->destinationLength / 8;
    const int64_t want = std::clamp<int64_t>(s->framesLeft, 0, frames);
    if (s->raw.size() < static_cast<size_t>(2 * frames)) s->raw.resize(static_cast<size_t>(2 * frames));
    const int64_t have = static_cast<int64_t>(std::fread(s->raw.data(), 4, static_cast<size_t>(want), s->file));
    s->framesLeft -= have;
    for (int64_t i = 0; i < 2 * have; ++i) out[i] = s->raw[static_cast<size_t>(i)] / 32768.0f;
    std::fill(out + 2 * have, out + 2 * frames, 0.0f);
    return 1;
  }
};

// The tempo/pitch effect as an object chain plays it offline: float
// stereo blocks pulled through its fill context, the file read and the
// result written block by block inside the time.
Result RunOurs(const std::string& in, const std::string& out, int32_t code, double lengthFactor, double semitones,
               float quality = 0.0f) {
  constexpr int32_t kBlockFrames = 4096;
  const auto t0 = std::chrono::steady_clock::now();
  FileSource source;
  int rate = 0;
  if (!source.Open(in, &rate)) return {};
  const rx::tempo::StretchCodeInfo* row = rx::tempo::FindStretchCode(code);
  if (!row || row->parameter < 0) return {};
  std::FILE* target = std::fopen(out.c_str(), "wb");
  if (!target) return {};
  const int64_t length = static_cast<int64_t>(static_cast<double>(source.framesLeft) * lengthFactor + 0.5);
  bench::PutStereo16WavHeader(target, static_cast<uint32_t>(rate), length);
  auto* effect = new CTempoPitchEff();
  effect->SetParameterValueById(kTempoPitchModeParameter, static_cast<float>(row->parameter), false);
  effect->SetParameterValueById(kTempoFactorParameter, static_cast<float>(1.0 / lengthFactor), false);
  effect->SetParameterValueById(kPitchFactorParameter, static_cast<float>(semitones), false);
  effect->SetParameterValueById(kQualityParameter, quality, false);
  effect->SetProperty(1, rate);
  effect->SetProperty(4, 7);
  effect->SetProperty(5, 7);
  TAFXStreamInfo stream;
  stream.flags = 0x10;
  stream.contextKind = 0;
  stream.sampleRate = rate;
  stream.blockLength = kBlockFrames * 8;
  TAFXSourceDesc desc;
  desc.kind = 0;
  desc.data = &source.self;
  desc.dataLength = sizeof source.self;
  bool ok = effect->GlobalPlayStart(&stream) >= 0 && effect->SetFillSource(&desc, 0, &FileSource::Fill) >= 0 &&
            effect->LocalPlayStart(0) >= 0;
  effect->SetOn(true);
  std::vector<float> block(2 * kBlockFrames);
  std::vector<int16_t> pcm(2 * kBlockFrames);
  for (int64_t done = 0; ok && done < length; done += kBlockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, length - done));
    ok = effect->Process(reinterpret_cast<uint8_t*>(block.data()), n * 8, nullptr, nullptr) >= 0;
    for (int32_t i = 0; i < 2 * n; ++i)
      pcm[static_cast<size_t>(i)] =
          static_cast<int16_t>(std::clamp(std::lrint(block[static_cast<size_t>(i)] * 32768.0f), -32768L, 32767L));
    ok = ok && std::fwrite(pcm.data(), 4, static_cast<size_t>(n), target) == static_cast<size_t>(n);
  }
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  effect->Release();
  ok = std::fclose(target) == 0 && ok;
  if (!ok) return {};
  return {Seconds(t0), 0.0};
}

std::string g_self;  // this program: it measures each command from a small process of its own

// The child's resident anonymous kilobytes (RssAnon) read from its status
// file, opened once, into a stack buffer: nothing is allocated while the
// child runs. -1 once the child is gone (a zombie has no memory lines).
long AnonymousKb(int statusFd) {
  char text[4096];
  const ssize_t n = pread(statusFd, text, sizeof text - 1, 0);
  if (n <= 0) return -1;
  text[n] = 0;
  const char* at = std::strstr(text, "RssAnon:");
  return at ? std::strtol(at + 8, nullptr, 10) : -1;
}

// Runs cmd through the shell in a child and writes "seconds peak-kB
// anonymous-peak-kB" to fd, or nothing when it failed. A fork of a large
// process starts at that process's resident size and keeps it as its peak
// across exec, so the child must come from a small process: the --measure
// mode of this program, freshly started, is one.
// The private (anonymous) memory has no kernel peak of its own, so this
// process samples the child's every 50 us from its exec on to its exit,
// the same sampler, outside the measured process, for every command. A
// program that starts and ends with no work lives about 3 ms, and its
// private memory grows until it ends: readings a millisecond apart, begun
// whenever this process was next scheduled, caught that in some runs and
// missed all of it in others (0.4 to 1.5 MB, or nothing, for ours). So the
// child runs traced: it stops at its exec until the sampler is ready, and
// at its exit, where the last reading is taken with everything it still
// holds (the kernel reports the exit before it tears the memory down).
// The shell execs the command in its own place, so the pid sampled is the
// command's.
constexpr timespec kSampleEvery{0, 50'000};

int MeasureCommand(const std::string& cmd, int fd) {
  const std::string line = "exec " + cmd + " >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Stops with SIGTRAP once the shell is exec'd.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return 1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return 1;
  const std::string statusPath = "/proc/" + std::to_string(child) + "/status";
  const int statusFd = open(statusPath.c_str(), O_RDONLY | O_CLOEXEC);
  ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC));
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  long anonymousPeak = -1;
  rusage usage{};
  for (;;) {
    if (statusFd >= 0) anonymousPeak = std::max(anonymousPeak, AnonymousKb(statusFd));
    const pid_t got = wait4(child, &status, WNOHANG, &usage);
    if (got < 0 && errno != EINTR) return 1;
    if (got == child && (WIFEXITED(status) || WIFSIGNALED(status))) break;
    if (got == child && WIFSTOPPED(status)) {
      const int event = status >> 16;
      // A signal stop hands the signal on; the exec and exit stops none.
      const int signal = event == 0 && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
      if (event == PTRACE_EVENT_EXIT && statusFd >= 0)
        anonymousPeak = std::max(anonymousPeak, AnonymousKb(statusFd));
      ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
      continue;
    }
    nanosleep(&kSampleEvery, nullptr);
  }
  if (statusFd >= 0) close(statusFd);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  char text[96];
  const int n = std::snprintf(text, sizeof text, "%.6f %ld %ld", Seconds(t0), usage.ru_maxrss, anonymousPeak);
  return write(fd, text, static_cast<size_t>(n)) == n ? 0 : 1;
}

// A command in a process of its own: its time and peak memory.
Result RunTool(const std::string& cmd) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string fd = std::to_string(ends[1]);
    execl(g_self.c_str(), g_self.c_str(), "--measure", fd.c_str(), cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  char text[96] = {};
  const ssize_t got = child > 0 ? read(ends[0], text, sizeof text - 1) : -1;
  close(ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  Result r;
  if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text, "%lf %ld %ld", &r.seconds, &r.peakKb, &r.anonymousKb) != 3)
    return {};
  return r;
}


std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The machine's load beside the figures: times of a busy machine are not
// comparable with a quiet one's.
void PrintLoad(const char* when) {
  double load[3];
  if (getloadavg(load, 3) == 3)
    std::printf("load average %s: %.2f %.2f %.2f (%ld processors)\n", when, load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, so that this process stays small.
  if (argc == 4 && std::string(argv[1]) == "--measure") return MeasureCommand(argv[3], std::atoi(argv[2]));
  // The engine's grain buffers come from the program's record pools.
  rx::RecordPools pools;
  rx::InitRecordPools(&pools);
  rx::SetActivePools(&pools);
  // --ours in out code length pitch quality: one run of ours, as a process.
  // --idle: started and ended with no work, for the memory baseline.
  if (argc == 2 && std::string(argv[1]) == "--idle") {
    rx::SetActivePools(nullptr);
    rx::ReleaseRecordPools(&pools);
    return 0;
  }
  // --plan wisdom: every size planned once, kept in the file.
  // --start wisdom: the program's start of its transforms, and no work.
  if (argc == 3 && (std::string(argv[1]) == "--plan" || std::string(argv[1]) == "--start")) {
    SetFFTWisdomFile(argv[2]);
    const bool taken = StartSharedFFTPlanning();
    const int status = std::string(argv[1]) == "--plan" ? InitSharedFFTSpecs() : (taken ? 0 : 1);
    rx::SetActivePools(nullptr);
    rx::ReleaseRecordPools(&pools);
    return status == 0 ? 0 : 1;
  }
  // --planner order: the orders a stretch makes at 44.1 kHz planned with no
  // kept results, and no work: what the planner costs by itself.
  if (argc == 3 && std::string(argv[1]) == "--planner") {
    const int status = InitSharedFFTSpecs(std::atoi(argv[2]));
    rx::SetActivePools(nullptr);
    rx::ReleaseRecordPools(&pools);
    return status == 0 ? 0 : 1;
  }
  if ((argc == 8 || argc == 9) && std::string(argv[1]) == "--ours") {
    // As the program starts: the kept planner results read, nothing made.
    if (argc == 9) SetFFTWisdomFile(argv[8]);
    StartSharedFFTPlanning();
    // The engine's onset analysis, as the program's start installs it:
    // without it codes 4 and 2048 find no onsets to cut at.
    rx::InstallBeatInputAnalysis();
    const Result r = RunOurs(argv[2], argv[3], std::atoi(argv[4]), std::atof(argv[5]), std::atof(argv[6]),
                             static_cast<float>(std::atof(argv[7])));
    rx::SetActivePools(nullptr);
    rx::ReleaseRecordPools(&pools);
    return r.seconds > 0 ? 0 : 1;
  }
  g_self = fs::canonical("/proc/self/exe").string();
  PrintLoad("at the start");
  const char* runsText = std::getenv("RX_BENCH_RUNS");
  const int runs = std::max(1, runsText ? std::atoi(runsText) : 5);
  const fs::path dir = fs::temp_directory_path() / ("tempo_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
#if !defined(RX_HAVE_SAMPLERATE)
  std::printf("libsamplerate missing: references use linear interpolation\n");
#endif
  Audio speech, music;
  const bool haveSpeech = MakeSpeech(dir, &speech);
  if (!haveSpeech) std::printf("espeak-ng missing: speech skipped\n");
  MakeMusic(&music);
  struct Material {
    const char* name;
    Audio* audio;
    bool speech;
  };
  std::vector<Material> materials;
  if (haveSpeech) materials.push_back({"speech", &speech, true});
  materials.push_back({"music", &music, false});
  const bool rubberband = Have("rubberband"), soundstretch = Have("soundstretch"), sox = Have("sox");
  if (!rubberband) std::printf("rubberband missing: skipped\n");
  if (!sox) std::printf("sox missing: skipped\n");
  if (!soundstretch) std::printf("soundstretch missing: skipped\n");

  // Each program's resident size with no work done: the median over the
  // runs, as the peaks with work are taken (a baseline's least against a
  // run's most would count the spread of a large program's resident size
  // between its starts, about 0.5 MB here, as the stretch's).
  // The anonymous peak is taken alike: a peer's stretch cannot be sampled
  // from inside it, so every program's private growth is its peak above its
  // own run with no work, measured the same way.
  struct Baseline {
    long kb = 0;
    long anonymousKb = -1;  // -1 when it could not be sampled
    long anonymousLeastKb = -1, anonymousMostKb = -1;  // its spread over the runs
  };
  auto baseline = [&](const std::string& cmd) {
    std::vector<double> kb, anonymous;
    for (int k = 0; k < runs; ++k) {
      const Result r = RunTool(cmd);
      if (r.seconds <= 0) continue;
      kb.push_back(static_cast<double>(r.peakKb));
      if (r.anonymousKb >= 0) anonymous.push_back(static_cast<double>(r.anonymousKb));
    }
    Baseline b;
    if (!kb.empty()) b.kb = std::lround(bench::Median(kb));
    if (!anonymous.empty()) {
      b.anonymousKb = std::lround(bench::Median(anonymous));
      b.anonymousLeastKb = std::lround(bench::Min(anonymous));
      b.anonymousMostKb = std::lround(*std::max_element(anonymous.begin(), anonymous.end()));
    }
    return b;
  };
  const Baseline oursIdle = baseline(Quoted(g_self) + " --idle");
  const Baseline rubberbandIdle = rubberband ? baseline("rubberband -V") : Baseline{};
  const Baseline soxIdle = sox ? baseline("sox --version") : Baseline{};
  const long oursIdleKb = oursIdle.kb, rubberbandIdleKb = rubberbandIdle.kb, soxIdleKb = soxIdle.kb;
  std::printf("resident size with no work: ours %.1f MB, rubberband %.1f MB, sox %.1f MB\n", oursIdleKb / 1024.0,
              rubberbandIdleKb / 1024.0, soxIdleKb / 1024.0);
  // The spread beside each: the growths below are reckoned from the median.
  std::printf("private (anonymous) resident size with no work (median, least..most of the runs): ours %.2f MB "
              "(%.2f..%.2f), rubberband %.2f MB (%.2f..%.2f), sox %.2f MB (%.2f..%.2f)\n",
              oursIdle.anonymousKb / 1024.0, oursIdle.anonymousLeastKb / 1024.0, oursIdle.anonymousMostKb / 1024.0,
              rubberbandIdle.anonymousKb / 1024.0, rubberbandIdle.anonymousLeastKb / 1024.0,
              rubberbandIdle.anonymousMostKb / 1024.0, soxIdle.anonymousKb / 1024.0, soxIdle.anonymousLeastKb / 1024.0,
              soxIdle.anonymousMostKb / 1024.0);
  const std::string wisdom = (dir / "fft_wisdom").string();
  const Result planning = RunTool(Quoted(g_self) + " --plan " + Quoted(wisdom));
  std::printf("FFT planning of every size (kept for the runs below, as the program keeps it between starts): "
              "%.3f s\n",
              planning.seconds);
  // The program as its start leaves it: the kept results read, no shared
  // transform made.
  const Baseline oursStarted = baseline(Quoted(g_self) + " --start " + Quoted(wisdom));
  const long oursStartedKb = oursStarted.kb;
  std::printf("resident size of ours after the program's start of its FFTs: %.1f MB "
              "(%.1f MB above no work, %.2f MB of it private)\n",
              oursStartedKb / 1024.0, (oursStartedKb - oursIdleKb) / 1024.0,
              (oursStarted.anonymousKb - oursIdle.anonymousKb) / 1024.0);
  // Any planning at all sets the planner up first, which registers every
  // solver and so pages in most of FFTW's code: reading the kept results
  // does that too, so the start's cost above is the planner's, paid by a
  // stretch whether the results are read at the start or at its first
  // transform.
  int stretchOrder = 0;
  while ((1 << stretchOrder) < rx::tempo::GrainSpliceFFTSize(kRate)) ++stretchOrder;
  const Baseline oursPlanner = baseline(Quoted(g_self) + " --planner " + std::to_string(stretchOrder));
  const long oursPlannerKb = oursPlanner.kb;
  std::printf("resident size of ours after planning a stretch's orders (0..%d) with no kept results and no work: "
              "%.1f MB (%.1f MB above no work, %.2f MB of it private)\n",
              stretchOrder, oursPlannerKb / 1024.0, (oursPlannerKb - oursIdleKb) / 1024.0,
              (oursPlanner.anonymousKb - oursIdle.anonymousKb) / 1024.0);
  auto idleKb = [&](const std::string& method) -> long {
    if (method.rfind("ours", 0) == 0) return oursIdleKb;
    if (method.rfind("rubberband", 0) == 0) return rubberbandIdleKb;
    if (method.rfind("sox", 0) == 0) return soxIdleKb;
    return 0;
  };
  auto idleAnonymousKb = [&](const std::string& method) -> long {
    if (method.rfind("ours", 0) == 0) return oursIdle.anonymousKb;
    if (method.rfind("rubberband", 0) == 0) return rubberbandIdle.anonymousKb;
    if (method.rfind("sox", 0) == 0) return soxIdle.anonymousKb;
    return -1;
  };

  struct Case {
    double length;
    double pitch;
  } allCases[] = {{0.8, 0}, {1.25, 0}, {1.0, -3}, {1.0, 3}};
  // RX_BENCH_CASES: a comma list of "xL" (length) and "+P" / "-P" (pitch).
  std::vector<Case> cases;
  const char* picked = std::getenv("RX_BENCH_CASES");
  for (const Case& c : allCases) {
    char name[16];
    if (c.pitch != 0.0)
      std::snprintf(name, sizeof name, "%+g", c.pitch);
    else
      std::snprintf(name, sizeof name, "x%g", c.length);
    const std::string list = picked ? "," + std::string(picked) + "," : "";
    if (picked == nullptr || list.find("," + std::string(name) + ",") != std::string::npos) cases.push_back(c);
  }
  std::printf("%d runs each; x-real = seconds of input per second of work (file I/O included), min and median;\n"
              "t/sox, t/R2 = this min time / the peer's (below 1 is faster); MB = peak resident size\n"
              "(median of the runs), m/R2 its ratio to R2's; +MB = the peak above the program's size with no\n"
              "work (the stretch's own), g/R2 its ratio to R2's; +eng = ours above the program after its start of its FFTs (the engine's own);\n"
              "+anon = the peak of private (anonymous) resident memory above the program's with no work, a/R2 its\n"
              "ratio to R2's (median of the runs' peaks, +a min the least; RssAnon sampled every 50 us and\n"
              "at the exit from outside the process);\n"
              "LSD in dB (lower is closer); vs ss = this LSD / soundstretch's (at most 1 is\n"
              "as close or closer); level = output RMS against the reference's, dB. Targets of code 2048:\n"
              "t/sox <= 1.5, t/R2 <= 0.5, g/R2 <= 2, a/R2 <= 2.\n"
              "Pages counted: +MB every resident page, the file-backed code and data of the program and its\n"
              "libraries as well as its heap; +anon only pages no file backs: heap, stacks, written data.\n\n",
              runs);
  std::printf("%-7s %-11s %-15s %8s %8s %6s %6s %6s %5s %6s %5s %5s %6s %6s %5s %7s %6s %6s\n", "input", "change",
              "method", "x-real", "median", "t/sox", "t/R2", "MB", "m/R2", "+MB", "g/R2", "+eng", "+a min", "+anon",
              "a/R2", "LSD dB", "vs ss", "level");
  int met = 0, missed = 0, privateMet = 0, privateMissed = 0;
  for (const Material& m : materials) {
    const std::string in = (dir / (std::string(m.name) + ".wav")).string();
    WriteWav16(in, *m.audio);
    Audio stored;
    ReadWav(in, &stored);
    const double duration = static_cast<double>(stored.frames()) / kRate;
    const auto plainRef = Spectra(stored);
    const double plainLevel = LevelDb(stored);
    for (const Case& c : cases) {
      const std::vector<std::vector<float>>* ref = &plainRef;
      std::vector<std::vector<float>> pitchRef;
      double refLevel = plainLevel;
      if (c.pitch != 0.0) {
        Audio refAudio;
        refAudio.samples = Resample(stored.samples, 2, std::exp2(-c.pitch / 12.0));
        pitchRef = Spectra(refAudio);
        refLevel = LevelDb(refAudio);
        ref = &pitchRef;
      }
      char change[32];
      if (c.pitch != 0.0)
        std::snprintf(change, sizeof change, "pitch %+g", c.pitch);
      else
        std::snprintf(change, sizeof change, "length x%g", c.length);
      struct Method {
        std::string name;
        std::function<Result(const std::string&)> run;
        bool ours;
      };
      std::vector<Method> methods;
      std::vector<int32_t> codes = {4, 2048};
      if (m.speech && c.pitch != 0.0) codes.push_back(16);
      for (int32_t code : codes)
        methods.push_back({"ours code " + std::to_string(code),
                           [&, code](const std::string& out) {
                             char a[96];
                             std::snprintf(a, sizeof a, " %d %g %g 0 ", code, c.length, c.pitch);
                             return RunTool(Quoted(g_self) + " --ours " + Quoted(in) + " " + Quoted(out) + a +
                                            Quoted(wisdom));
                           },
                           true});
      // The pitch goes through the output stage: its "quality" 24 runs the
      // polyphase converter instead of linear interpolation.
      if (c.pitch != 0.0)
        methods.push_back({"ours 2048 q24",
                           [&](const std::string& out) {
                             char a[96];
                             std::snprintf(a, sizeof a, " 2048 %g %g 24 ", c.length, c.pitch);
                             return RunTool(Quoted(g_self) + " --ours " + Quoted(in) + " " + Quoted(out) + a +
                                            Quoted(wisdom));
                           },
                           true});
      if (sox) {
        char a[64];
        if (c.pitch != 0.0)
          std::snprintf(a, sizeof a, "pitch %g", 100.0 * c.pitch);
        else
          std::snprintf(a, sizeof a, "tempo %g", 1.0 / c.length);
        methods.push_back({std::string("sox ") + (c.pitch != 0.0 ? "pitch" : "tempo"),
                           [&, a = std::string(a)](const std::string& out) {
                             return RunTool("sox " + Quoted(in) + " " + Quoted(out) + " " + a);
                           },
                           false});
      }
      char args[96];
      std::snprintf(args, sizeof args, "-t %g -p %g", c.length, c.pitch);
      if (rubberband) {
        methods.push_back({"rubberband R2",
                           [&, a = std::string(args)](const std::string& out) {
                             return RunTool("rubberband " + a + " '" + in + "' '" + out + "'");
                           },
                           false});
        methods.push_back({"rubberband R3",
                           [&, a = std::string(args)](const std::string& out) {
                             return RunTool("rubberband -3 " + a + " '" + in + "' '" + out + "'");
                           },
                           false});
      }
      if (soundstretch) {
        char ss[96];
        std::snprintf(ss, sizeof ss, "-tempo=%+.3f -pitch=%+g", (1.0 / c.length - 1.0) * 100.0, c.pitch);
        methods.push_back({"soundstretch",
                           [&, a = std::string(ss)](const std::string& out) {
                             return RunTool("soundstretch '" + in + "' '" + out + "' " + a);
                           },
                           false});
      }
      struct Row {
        std::string name;
        bool ours;
        std::vector<double> times;
        bool failed = false;
        std::vector<double> peaks;
        long peakKb = 0;  // the median of the runs' peaks
        std::vector<double> anonymousPeaks;
        long anonymousKb = -1;  // the median of the runs' anonymous peaks, -1 when none was sampled
        long leastAnonymousKb = -1;
        double best = -1.0, median = -1.0, distance = -1.0, level = 0.0;
      };
      std::vector<Row> rows;
      for (const Method& method : methods) {
        Row row;
        row.name = method.name;
        row.ours = method.ours;
        rows.push_back(row);
      }
      const std::string out = (dir / "out.wav").string();
      // Round by round through the methods, so that a busy moment of the
      // machine falls on all of them alike.
      for (int k = 0; k < runs; ++k)
        for (size_t i = 0; i < methods.size(); ++i) {
          Row& row = rows[i];
          if (row.failed) continue;
          const Result r = methods[i].run(out);
          if (r.seconds <= 0) {
            row.failed = true;
            fs::remove(out);
            continue;
          }
          row.times.push_back(r.seconds);
          row.peaks.push_back(static_cast<double>(r.peakKb));
          if (r.anonymousKb >= 0) row.anonymousPeaks.push_back(static_cast<double>(r.anonymousKb));
          // The last run's output is measured; every run writes the same.
          if (k + 1 == runs) {
            Audio produced;
            if (ReadWav(out, &produced)) {
              row.distance = SpectralDistance(*ref, produced);
              row.level = LevelDb(produced) - refLevel;
            }
          }
          fs::remove(out);
        }
      double r2 = -1.0, ss = -1.0, soxBest = -1.0;
      long r2Kb = 0, r2GrowthKb = 0, r2AnonymousGrowthKb = 0;
      for (Row& row : rows) {
        if (row.failed || row.times.empty()) continue;
        row.best = bench::Min(row.times);
        row.median = bench::Median(row.times);
        row.peakKb = std::lround(bench::Median(row.peaks));
        if (!row.anonymousPeaks.empty()) {
          row.anonymousKb = std::lround(bench::Median(row.anonymousPeaks));
          row.leastAnonymousKb = std::lround(bench::Min(row.anonymousPeaks));
        }
        if (row.name == "rubberband R2") {
          r2 = row.best, r2Kb = row.peakKb, r2GrowthKb = rubberbandIdleKb > 0 ? row.peakKb - rubberbandIdleKb : 0;
          if (row.anonymousKb >= 0 && rubberbandIdle.anonymousKb >= 0)
            r2AnonymousGrowthKb = row.anonymousKb - rubberbandIdle.anonymousKb;
        }
        if (row.name == "soundstretch") ss = row.distance;
        if (row.name.rfind("sox ", 0) == 0) soxBest = row.best;
      }
      for (const Row& r : rows) {
        if (r.median <= 0) {
          std::printf("%-7s %-11s %-15s %8s\n", m.name, change, r.name.c_str(), "failed");
          continue;
        }
        const double tSox = soxBest > 0 ? r.best / soxBest : 0.0, tR2 = r2 > 0 ? r.best / r2 : 0.0;
        const double mR2 = r2Kb > 0 ? static_cast<double>(r.peakKb) / r2Kb : 0.0;
        const long idle = idleKb(r.name);
        const long growthKb = idle > 0 ? std::max(r.peakKb - idle, 0L) : 0;
        const double gR2 = idle > 0 && r2GrowthKb > 0 ? static_cast<double>(growthKb) / r2GrowthKb : 0.0;
        // The engine's own: ours only (the peers have no start of that kind).
        char engine[16] = "-";
        if (r.ours && oursStartedKb > 0)
          std::snprintf(engine, sizeof engine, "%.1f", std::max(r.peakKb - oursStartedKb, 0L) / 1024.0);
        const long idleAnonymous = idleAnonymousKb(r.name);
        const bool sampled = idleAnonymous >= 0 && r.anonymousKb >= 0;
        const long anonymousGrowthKb = sampled ? std::max(r.anonymousKb - idleAnonymous, 0L) : 0;
        const double aR2 =
            sampled && r2AnonymousGrowthKb > 0 ? static_cast<double>(anonymousGrowthKb) / r2AnonymousGrowthKb : 0.0;
        char anonymous[16] = "-", leastAnonymous[16] = "-";
        if (sampled) {
          std::snprintf(anonymous, sizeof anonymous, "%.2f", anonymousGrowthKb / 1024.0);
          std::snprintf(leastAnonymous, sizeof leastAnonymous, "%.2f",
                        std::max(r.leastAnonymousKb - idleAnonymous, 0L) / 1024.0);
        }
        std::printf("%-7s %-11s %-15s %8.1f %8.1f %6.2f %6.2f %6.1f %5.2f %6.1f %5.2f %5s %6s %6s %5.2f %7.2f %6.2f "
                    "%+6.2f",
                    m.name, change, r.name.c_str(), duration / r.best, duration / r.median, tSox, tR2,
                    r.peakKb / 1024.0, mR2, growthKb / 1024.0, gR2, engine, leastAnonymous, anonymous, aR2,
                    r.distance, ss > 0 && r.distance >= 0 ? r.distance / ss : 0.0, r.level);
        if (r.ours && r.name.find("2048") != std::string::npos && soxBest > 0 && r2 > 0) {
          const bool memory = gR2 > 0.0 && gR2 <= 2.0;
          const bool ok = tSox <= 1.5 && tR2 <= 0.5 && memory;
          (ok ? met : missed) += 1;
          // No private growth at all meets it; unsampled on either side misses.
          const bool privateMemory = sampled && r2AnonymousGrowthKb > 0 && aR2 <= 2.0;
          (privateMemory ? privateMet : privateMissed) += 1;
          std::printf("  targets: sox %s, R2 %s, memory %s, private memory %s", tSox <= 1.5 ? "met" : "missed",
                      tR2 <= 0.5 ? "met" : "missed", memory ? "met" : "missed", privateMemory ? "met" : "missed");
        }
        std::printf("\n");
      }
    }
    fs::remove(in);
  }
  fs::remove_all(dir);
  PrintLoad("at the end");
  if (met + missed > 0) std::printf("\ncode 2048: every target (sox, R2, memory) met in %d of %d cases\n", met, met + missed);
  if (privateMet + privateMissed > 0)
    std::printf("code 2048: the private memory target (a/R2 <= 2) met in %d of %d cases\n", privateMet,
                privateMet + privateMissed);
  rx::SetActivePools(nullptr);
  rx::ReleaseRecordPools(&pools);
  return 0;
}
