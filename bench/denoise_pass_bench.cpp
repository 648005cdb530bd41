// The offline denoiser as the dialog leaves it (a noise sample chosen, the
// type preset for broadband noise under music, RunOfflineDenoise over the
// whole range) on a 20-s 16-bit stereo corpus, against ffmpeg afftdn with
// a noise profile sampled from the same noise and sox noisered with a
// profile of the same noise, in the same run. Every side reads the noisy
// WAV and the noise WAV and writes a denoised WAV; ours goes through
// in-memory projects as the dialog's run does. Prints min and median wall
// time of RX_BENCH_REPEATS runs (default 5), the SNR against the clean
// signal and the time ratio to the faster peer. Deletes what it writes.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_modes.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"

namespace {

constexpr int kRate = 44100;

// The clean music: a few partials under slow level changes.
int16_t Clean(int64_t i, int c) {
  const double t = static_cast<double>(i) / kRate;
  const double env = 0.6 + 0.4 * std::sin(6.283185 * 0.3 * t + c);
  const double v = 5000.0 * std::sin(6.283185 * 220.0 * t) + 2500.0 * std::sin(6.283185 * 660.0 * t + c) +
                   1200.0 * std::sin(6.283185 * 1870.0 * t) + 600.0 * std::sin(6.283185 * 5400.0 * t);
  return static_cast<int16_t>(env * v);
}

struct Hiss {
  uint32_t seed;
  int16_t operator()(int64_t, int) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int16_t>(static_cast<int>((seed >> 16) % 1201) - 600);
  }
};

// The interleaved samples of a 16-bit stereo WAV written by WriteStereo16Wav.
std::vector<int16_t> ReadWav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return {};
  // The data chunk: ffmpeg and sox may write longer headers.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      std::vector<int16_t> v(n);
      std::memcpy(v.data(), &bytes[at + 8], n * 2);
      return v;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& v) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bench::PutStereo16WavHeader(f, kRate, static_cast<int64_t>(v.size() / 2));
  std::fwrite(v.data(), 2, v.size(), f);
  return std::fclose(f) == 0;
}

rx::ProjektInfo* Project(const char* name, const std::vector<int16_t>& v, const std::string& folder) {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = static_cast<int64_t>(v.size() / 2);
  r.rate = kRate;
  r.bits = 16;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.channels = 1;
  r.name = name;
  r.folder = folder;
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) return nullptr;
  if (!rx::WriteSampleValues(rx::GetProjektSample(p, 0), 0, v.data(), static_cast<int64_t>(v.size()) * 2)) return nullptr;
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = r.length;
  return p;
}

// Ours: the files into projects, the run, the result into a file.
bool Ours(const std::string& in, const std::string& noise, const std::string& out, const std::string& folder) {
  const std::vector<int16_t> a = ReadWav(in), b = ReadWav(noise);
  rx::ProjektInfo* target = Project("noisy", a, folder);
  rx::ProjektInfo* sample = Project("NoiseSample", b, folder);
  if (target == nullptr || sample == nullptr) return false;
  OfflineDenoiseNoiseSample() = sample;
  const bool ran = RunOfflineDenoise(target, sample, 0, target->pi_Length) == 1;
  std::vector<int16_t> v(a.size());
  const bool read = rx::ReadSampleValues(rx::GetProjektSample(target, 0), 0, v.data(), static_cast<int64_t>(v.size()) * 2);
  rx::CloseProjekt(target, 0);
  rx::CloseProjekt(sample, 0);
  OfflineDenoiseNoiseSample() = nullptr;
  return ran && read && WriteWav(out, v);
}

// The SNR against the clean signal at the frame lag (within +-2048) that
// fits best: a peer may shift or shorten its output, which is no noise.
double SnrDb(const std::vector<int16_t>& clean, const std::vector<int16_t>& out) {
  const int64_t frames = static_cast<int64_t>(std::min(clean.size(), out.size()) / 2);
  const int64_t edge = kRate / 2, probe = 50000;
  if (frames < 2 * edge + probe + 4096) return -999.0;
  auto error = [&](int64_t lag, int64_t from, int64_t to) {
    double e = 0;
    for (int64_t i = from; i < to; ++i)
      for (int c = 0; c < 2; ++c) {
        const double d = double(out[static_cast<size_t>(2 * (i + lag) + c)]) - clean[static_cast<size_t>(2 * i + c)];
        e += d * d;
      }
    return e;
  };
  int64_t best = 0;
  double least = error(0, edge + 2048, edge + 2048 + probe);
  for (int64_t lag = -2048; lag <= 2048; ++lag) {
    const double e = error(lag, edge + 2048, edge + 2048 + probe);
    if (e < least) least = e, best = lag;
  }
  const int64_t from = edge + 2048, to = frames - edge - 2048;
  double s = 0;
  for (int64_t i = from; i < to; ++i)
    for (int c = 0; c < 2; ++c) s += double(clean[static_cast<size_t>(2 * i + c)]) * clean[static_cast<size_t>(2 * i + c)];
  return 10.0 * std::log10(s / std::max(error(best, from, to), 1e-9));
}

struct Side {
  const char* name;
  std::vector<double> seconds;
  double snr = 0;
};

void Print(const Side& s, double reference) {
  if (s.seconds.empty()) {
    std::printf("%-16s failed\n", s.name);
    return;
  }
  std::printf("%-16s min %.3f s  median %.3f s  SNR %5.1f dB", s.name, bench::Min(s.seconds),
              bench::Median(s.seconds), s.snr);
  if (reference > 0) std::printf("  ratio %.2f", bench::Median(s.seconds) / reference);
  std::printf("\n");
}

}  // namespace

int main() {
  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 5);
  const int64_t frames = static_cast<int64_t>(kRate) * bench::EnvInt("RX_BENCH_SECONDS", 20);
  const std::string dir =
      std::filesystem::temp_directory_path().string() + "/denoise_pass_bench_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string clean = dir + "/clean.wav", in = dir + "/in.wav", noise = dir + "/noise.wav",
                    joined = dir + "/joined.wav", prof = dir + "/prof", out = dir + "/out.wav";
  Hiss hiss{11};
  Hiss hissOnly{29};
  if (!bench::WriteStereo16Wav(clean, kRate, frames, Clean) ||
      !bench::WriteStereo16Wav(in, kRate, frames, [&](int64_t i, int c) {
        return static_cast<int16_t>(std::clamp(Clean(i, c) + hiss(i, c), -32768, 32767));
      }) ||
      !bench::WriteStereo16Wav(noise, kRate, kRate, hissOnly)) {
    std::printf("could not write the corpus\n");
    return 1;
  }
  // ffmpeg samples its noise from the first second of its input: the noise
  // file ahead of the material, cut off again after the filter; its floor
  // is set to the hiss's level (-40 dB), at which it denoises best here.
  if (bench::TimeCommand("sox '" + noise + "' '" + in + "' '" + joined + "' 2>/dev/null") < 0 ||
      bench::TimeCommand("sox '" + noise + "' -n noiseprof '" + prof + "' 2>/dev/null") < 0) {
    std::printf("sox is missing: run tools/bench-deps.sh\n");
    return 1;
  }
  if (rx::InitSystemBase() != 1) {
    std::printf("no system base\n");
    return 1;
  }
  rx::ProcessRunFlag.store(1);
  // The dialog's choices for broadband noise under music.
  SetOfflineDenoiserFirstOpenValues();
  OfflineDenoiserView().noiseType = 2;
  OfflineDenoiserView().audioType = 3;
  ApplyTypePreset();
  (void)AllocOfflineSpectralBuffers();
  const std::vector<int16_t> reference = ReadWav(clean);
  std::printf("%lld frames of 16-bit stereo, N %d, precision %d, %d runs each\n", static_cast<long long>(frames),
              OfflineSettings().Resolution, OfflineSettings().Filter_Precision, repeats);
  Side ours{"ours", {}, 0}, ff{"ffmpeg afftdn", {}, 0}, sx{"sox noisered", {}, 0};
  const std::string ffCommand = "ffmpeg -nostdin -y -v error -i '" + joined +
                                "' -af \"asendcmd=c='0.0 afftdn sn start; 0.99 afftdn sn stop',afftdn=nr=30:nf=-40"
                                ",atrim=start=1,asetpts=PTS-STARTPTS\" '" + out + "'";
  const std::string sxCommand = "sox '" + in + "' '" + out + "' noisered '" + prof + "' 0.3 2>/dev/null";
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = bench::Clock::now();
    if (Ours(in, noise, out, dir + "/")) ours.seconds.push_back(bench::Seconds(t0, bench::Clock::now()));
    if (i == repeats - 1) ours.snr = SnrDb(reference, ReadWav(out));
    const double f = bench::TimeCommand(ffCommand);
    if (f >= 0) ff.seconds.push_back(f);
    if (i == repeats - 1) ff.snr = SnrDb(reference, ReadWav(out));
    const double s = bench::TimeCommand(sxCommand);
    if (s >= 0) sx.seconds.push_back(s);
    if (i == repeats - 1) sx.snr = SnrDb(reference, ReadWav(out));
  }
  Side noisy{"(input)", {}, 0};
  noisy.snr = SnrDb(reference, ReadWav(in));
  std::printf("%-16s SNR %5.1f dB\n", noisy.name, noisy.snr);
  double faster = 0;
  for (const Side* p : {&ff, &sx})
    if (!p->seconds.empty()) faster = faster == 0 ? bench::Median(p->seconds) : std::min(faster, bench::Median(p->seconds));
  Print(ours, faster);
  Print(ff, 0);
  Print(sx, 0);
  if (faster > 0 && !ours.seconds.empty())
    std::printf("time ratio to the faster peer %.2f (target <= 0.5)\n", bench::Median(ours.seconds) / faster);
  FreeOfflineSpectralBuffers();
  FreeNoiseSpectra();
  rx::FreeSystemBase();
  std::filesystem::remove_all(dir);
  return 0;
}
