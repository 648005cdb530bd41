// The declipper against ffmpeg's adeclip, and the speed of the dynamics and
// the multiband dynamics.
//
//   dynamics_bench [seconds]
//
// Declipper: a clean programme (tones, a melody and noise, 44.1 kHz stereo)
// is clipped at -6 dB; our declipper (clip level -6.05 dB, output gain 0 dB,
// no level adjustment) and `ffmpeg -af adeclip` (its defaults) repair the
// same input. Prints the SNR of each against the clean signal after the best
// alignment within +-256 samples, the time of each (ffmpeg including its
// start and file reading) and both ratios. Dynamics: x-real-time over
// blocks of 512 and 2048 frames, several runs, min and median. Every file
// written lives in a temporary folder that is removed at the end.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "effects/dsp/band_transfer_record.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/multiband_state.h"

namespace {

// Shared by the generator, the WAV header, the rate the link reports and the crossover design, so
// all of them agree on one rate.
constexpr int kRate = 44100;
constexpr float kClip = 0.5f;  // -6.02 dB

// Seconds on the steady clock, which wall-clock changes do not move. Only the difference of two
// calls means anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns interleaved stereo, two values per frame. The signal is a pure function of the frame
// count, so every run measures the same input.
std::vector<float> Programme(int64_t frames) {
  std::vector<float> s(static_cast<size_t>(frames) * 2);
  uint32_t seed = 12345;
  const double notes[] = {220, 277.18, 329.63, 440, 554.37, 659.26};
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A note lasts 11025 frames (a quarter second) and the six repeat every 1.5 s: frame 11025
    // picks index 1 (277.18 Hz), frame 66150 gives 6 % 6 = 0 and starts over.
    const double note = notes[(i / (kRate / 4)) % 6];
    // The envelope swings between 0.2 and 1.0 over two seconds, so loud passages rise past the
    // clip level while quiet ones stay further below it.
    const double env = 0.6 + 0.4 * std::sin(2 * M_PI * 0.5 * t);
    double v = env * (0.45 * std::sin(2 * M_PI * note * t) + 0.2 * std::sin(2 * M_PI * 2 * note * t + 0.3) +
                      0.1 * std::sin(2 * M_PI * 3 * note * t + 1.1));
    v += 0.25 * std::sin(2 * M_PI * 55 * t);
    // The generator relies on unsigned wrap-around at 32 bits. The fixed start value keeps the
    // noise the same from run to run.
    seed = seed * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, so the quotient is in [0, 1) and the noise stays within
    // +-0.005.
    v += 0.01 * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
    s[static_cast<size_t>(2 * i)] = static_cast<float>(v);
    // The right channel is a scaled left plus an 880 Hz tone, so the two channels are related but
    // not equal.
    s[static_cast<size_t>(2 * i + 1)] = static_cast<float>(v * 0.9 + 0.05 * std::sin(2 * M_PI * 880 * t));
  }
  return s;
}

void WriteWav(const std::string& path, const std::vector<float>& s) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  // Four bytes per float. The size fields of the header are 32 bits wide, which bounds the length
  // that can be written.
  const uint32_t data = static_cast<uint32_t>(s.size() * 4);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data chunk's header make 36, plus the samples.
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  // Format 3 is IEEE float. The fields after it must agree: 2 channels of 4 bytes give 8 bytes a
  // frame and 44100 * 8 bytes a second.
  u16(3);
  u16(2);
  u32(kRate);
  u32(kRate * 8);
  u16(8);
  u16(32);
  std::fwrite("data", 1, 4, f);
  u32(data);
  std::fwrite(s.data(), 4, s.size(), f);
  std::fclose(f);
}

// Reads the 32-bit float WAV that ffmpeg writes with -c:a pcm_f32le.
std::vector<float> ReadWav(const std::string& path) {
  std::vector<float> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  std::vector<uint8_t> b;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  // Chunks start behind the 12-byte RIFF/WAVE header. They are walked by their sizes because other
  // chunks may stand before the samples.
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size;
    // Copied rather than read through a cast pointer, since the offset need not be aligned.
    std::memcpy(&size, b.data() + at + 4, 4);
    if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The declared size is capped at the bytes really present, so a size field larger than the
      // file cannot cause a read past the buffer.
      const size_t count = std::min<size_t>(size, b.size() - at - 8) / 4;
      out.resize(count);
      std::memcpy(out.data(), b.data() + at + 8, count * 4);
      return out;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in the size.
    at += 8 + size + (size & 1);
  }
  return out;
}

// Tries every lag from -256 to 256 frames and keeps the best ratio, so a constant delay is not
// counted as error: output that is 10 frames late lines up at lag 10. An error energy of a
// hundredth of the signal's gives 20 dB.
double SnrDb(const std::vector<float>& clean, const std::vector<float>& other) {
  double best = -1e9;
  const int64_t frames = static_cast<int64_t>(std::min(clean.size(), other.size()) / 2);
  for (int lag = -256; lag <= 256; ++lag) {
    double sig = 0, err = 0;
    // The 1024-frame margin exceeds the largest lag, so i + lag stays between 768 and frames -
    // 769. With 2048 frames or fewer nothing is summed and the result stays at -1e9.
    for (int64_t i = 1024; i < frames - 1024; ++i) {
      for (int c = 0; c < 2; ++c) {
        const double a = clean[static_cast<size_t>(2 * i + c)];
        const double o = other[static_cast<size_t>(2 * (i + lag) + c)];
        sig += a * a;
        err += (o - a) * (o - a);
      }
    }
    if (err > 0) best = std::max(best, 10 * std::log10(sig / err));
  }
  return best;
}

// Feeds the engine from a vector in memory in place of a host. It does not own the source, which
// must outlive the run. Lengths and positions count interleaved values, not frames.
class BlockLink : public EngineEffectLink {
 public:
  const float* source = nullptr;
  int64_t samples = 0;
  int64_t at = 0;
  int32_t block = 2048;
  std::map<int32_t, float> params;
  std::vector<float> copy;
  int32_t GetEffectBlockSamples() override { return block; }
  bool ReadFillInput(int32_t n, int32_t, bool reset, ChannelBufferSet* out) override {
    if (reset) at = 0;
    copy.assign(static_cast<size_t>(n), 0.0f);
    // Near the end only the remainder is copied and the rest stays zero: with 1000 samples, at 800
    // and n 400, 200 values are copied. The next call finds at 1200, where the outer max turns
    // -200 into 0.
    const int64_t take = std::max<int64_t>(0, std::min<int64_t>(n, samples - at));
    if (take > 0) std::memcpy(copy.data(), source + at, static_cast<size_t>(take) * 4);
    at += n;
    out->count = 1;
    // The engine gets a pointer into the link's own buffer, which the next call overwrites and may
    // reallocate.
    out->channels[0] = copy.data();
    return true;
  }
  void RequestEngineUpdate(uint32_t) override {}
  float GetEngineParameter(int32_t id) override {
    // An id that was not set reads as 0, so the parameter lists below need only name the others.
    // Looking it up with find adds no entry.
    const auto it = params.find(id);
    return it != params.end() ? it->second : 0.0f;
  }
  void SetEngineParameter(int32_t id, float v) override { params[id] = v; }
  int32_t GetSampleRate() override { return kRate; }
};

// Runs an engine over interleaved stereo; the output is aligned with the
// input (the kinds read their look-ahead ahead of time offline).
template <class Block>
std::vector<float> Run(CDSPEngine* engine, BlockLink* link, const std::vector<float>& input, int32_t block,
                       Block process) {
  // Only whole blocks are processed. The output has the input's size, and frames behind the last
  // whole block keep these zeros.
  std::vector<float> out(input.size(), 0.0f);
  link->source = input.data();
  link->samples = static_cast<int64_t>(input.size());
  link->at = 0;
  const int64_t frames = static_cast<int64_t>(input.size() / 2);
  for (int64_t f = 0; f + block <= frames; f += block) {
    // The destination moves on before each call. Frame f of interleaved stereo begins at value 2 *
    // f.
    engine->Banks()->floatDestinations[0] = out.data() + 2 * f;
    // Only the first block asks for a reset, so the state carries across the later ones.
    process(f == 0, block);
  }
  return out;
}

struct Timing {
  double min, median;
};
// Takes a copy, because sorting would disturb the caller's list. The median is the element at size
// / 2: the third of five runs, the second of three. An empty list, as when ffmpeg is skipped,
// gives zeros.
Timing Summary(std::vector<double> t) {
  if (t.empty()) return {0.0, 0.0};
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  const int64_t frames = static_cast<int64_t>(seconds * kRate);
  const std::vector<float> clean = Programme(frames);
  std::vector<float> clipped = clean;
  for (float& v : clipped) v = std::clamp(v, -kClip, kClip);

  // ---- declipper ----
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rx_declip_bench_" + std::to_string(getpid()));
  // The process id in the folder name keeps benchmarks running at the same time apart.
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "clipped.wav").string(), ff = (dir / "ffmpeg.wav").string();
  WriteWav(in, clipped);

  // About -6.05 dB, or 0.498 in amplitude, just under the 0.5 at which the clipped samples lie
  // flat.
  const float levelDb = 20.0f * std::log10(kClip) - 0.03f;
  const char* window = std::getenv("RX_DECLIP_SMOOTH");
  const float smooth = window != nullptr ? static_cast<float>(std::atof(window)) : 1.0f;
  std::printf("declipper: clip level %.2f dB, output gain 0 dB, no level adjustment, signature mode 0, "
              "confirm 2, end window %.0f, blocks 2048\n", levelDb, smooth);
  std::vector<double> ours;
  std::vector<float> repaired;
  for (int run = 0; run < 3; ++run) {
    // A new engine and link for each run, so no state carries over. The setup stays outside the
    // timing.
    CDSPEngine engine(15, 1, 0, 2048);
    BlockLink link;
    link.params = {{0, 2}, {1, 0}, {2, levelDb}, {3, 0}, {4, 0}, {5, smooth}};
    engine.SetServedEffect(&link);
    engine.SetPlanar(0);
    engine.ConfigureBuffers(-1, -1);
    const double t0 = Now();
    repaired = Run(&engine, &link, clipped, 2048,
                   [&](bool reset, int32_t n) { engine.ProcessDeclipBlock(true, reset, n); });
    // The time covers the whole of Run, with the allocation of the output and the link's copying
    // of the input.
    ours.push_back(Now() - t0);
  }
  std::vector<double> theirs;
  std::vector<float> ffOut;
  // The variable only has to exist; its value is not looked at.
  const int ffRuns = std::getenv("RX_SKIP_FFMPEG") != nullptr ? 0 : 3;
  for (int run = 0; run < ffRuns; ++run) {
    // -y lets the second and third run overwrite the result of the one before without asking.
    const std::string cmd = "ffmpeg -v error -y -i '" + in + "' -af adeclip -c:a pcm_f32le '" + ff + "'";
    const double t0 = Now();
    const int rc = std::system(cmd.c_str());
    theirs.push_back(Now() - t0);
    if (rc != 0) {
      std::printf("ffmpeg failed (%d)\n", rc);
      break;
    }
  }
  // Has to come before the folder is removed. With no output file the result is empty and the
  // comparison below is left out.
  ffOut = ReadWav(ff);
  std::filesystem::remove_all(dir);
  const Timing to = Summary(ours), tf = Summary(theirs);
  const double snrClipped = SnrDb(clean, clipped), snrOurs = SnrDb(clean, repaired);
  std::printf("  clipped input      SNR %6.2f dB\n", snrClipped);
  std::printf("  ours               SNR %6.2f dB  time min %.3f s median %.3f s (%.1fx real time)\n", snrOurs, to.min,
              to.median, seconds / to.min);
  if (!ffOut.empty() && !theirs.empty()) {
    const double snrFf = SnrDb(clean, ffOut);
    std::printf("  ffmpeg adeclip     SNR %6.2f dB  time min %.3f s median %.3f s\n", snrFf, tf.min, tf.median);
    // The speed ratio divides the best times: 3.0 s against 0.2 s prints 15.0x.
    std::printf("  ratios: SNR %+.2f dB (target +3), speed %.1fx (target 10x)\n", snrOurs - snrFf, tf.min / to.min);
  }

  // ---- dynamics and multiband dynamics: x-real-time ----
  for (int32_t block : {512, 2048}) {
    std::vector<double> t;
    for (int run = 0; run < 5; ++run) {
      CDSPEngine engine(7, 1, 0, 2048);
      BlockLink link;
      // The block size the link reports must be set along with the one given to Run, since its
      // default is 2048.
      link.block = block;
      link.params = {{0, -20}, {1, 3}, {2, -100}, {4, 10}, {5, 100}, {6, 4}, {9, 1}, {10, -0.1f}, {11, 0},
                     {12, -60}, {13, 1}, {14, 1}, {15, 4}, {30, 12000}, {31, 8900}};
      engine.SetServedEffect(&link);
      engine.SetPlanar(0);
      engine.ConfigureBuffers(-1, -1);
      // Called once the parameters and buffers are in place, and before the clock starts.
      engine.UpdateDynamicsState();
      const double t0 = Now();
      // The output is dropped, as only the time counts here. The input is the clean programme, not
      // the clipped one.
      Run(&engine, &link, clean, block, [&](bool reset, int32_t n) { engine.ProcessDynamicsBlock(true, reset, n, false); });
      t.push_back(Now() - t0);
    }
    const Timing s = Summary(t);
    std::printf("dynamics, blocks %4d: min %.3f s median %.3f s, %.0fx real time\n", block, s.min, s.median,
                seconds / s.min);
  }
  // Two qualities, two block sizes and two crossover methods give eight lines of output, each from
  // five runs.
  for (int32_t quality : {1, 4}) {
    for (int32_t block : {512, 2048}) {
      for (int32_t method : {0, 1}) {
        std::vector<double> t;
        for (int run = 0; run < 5; ++run) {
          CDSPEngine engine(8, 1, 0, 2048);
          BlockLink link;
          link.block = block;
          link.params = {{0, static_cast<float>(quality)}, {1, 200}, {2, 3000}, {3, 10000}, {6, 3}, {141, 12000}};
          engine.SetServedEffect(&link);
          engine.SetPlanar(0);
          engine.ConfigureBuffers(-1, -1);
          BandTransferRecord record;
          // The record takes its band states from this run's engine, so it is filled again for
          // each new one.
          for (int32_t b = 0; b < 4; ++b) record.states[b] = engine.DynamicsProcessor(b);
          // Set before the design call that follows, so the request is in place when the
          // crossovers are designed.
          engine.Multiband()->requestedFilterType = 3;
          engine.DesignMultibandCrossover(kRate, false, 1);
          // The first two crossovers by FIR or by block convolution.
          for (int32_t k = 0; k < 2; ++k) engine.SetCrossoverMethod(k, method);
          // A compressor with the envelope detector in every band.
          DynamicsProcessorState band;
          band.s.center = -20;
          band.s.expan_thres = -60;
          band.s.ratio = 3;
          band.s.time_mode = 1;
          band.s.comp_mode = 4;
          // Runs after the fields above are filled in and before the state is published to the
          // bands.
          SetupAdvancedDynamicsState(&band, 0, kRate);
          // All four bands get the same settings, so the load does not depend on which band the
          // signal falls in through differing settings.
          for (int32_t b = 0; b < 4; ++b) engine.DynamicsProcessor(b)->Publish(band.s);
          const double t0 = Now();
          Run(&engine, &link, clean, block,
              [&](bool reset, int32_t n) { engine.ProcessMultibandDynamicsBlock(true, reset, n, record); });
          t.push_back(Now() - t0);
        }
        const Timing s = Summary(t);
        std::printf("multiband dynamics, quality %d, four bands, blocks %4d, crossovers %s: min %.3f s median %.3f s, "
                    "%.0fx real time\n",
                    quality, block, method == 1 ? "FFT" : "FIR", s.min, s.median, seconds / s.min);
      }
    }
  }
  return 0;
}
