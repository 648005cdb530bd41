// The offline spectral run on a 10-minute 16-bit stereo WAV against the
// peers doing the same work on the same file in the same run: the FFT
// filter with a static curve against ffmpeg's afftfilt, the dehisser
// against sox noisered, at N 4096 with framing 3 and N 8192 with framing 7.
// Every side reads the WAV and writes a processed WAV (ours copies it and
// processes the copy in place, through 16-bit file streams); each side runs
// in a child process so that its peak resident size is its own. Prints
// min and median wall time of RX_BENCH_REPEATS runs (default 3), peak RSS
// and the ratio to the peer. Deletes what it writes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_run.h"
#include "engine/storage/progress.h"

namespace {

constexpr int64_t kHeader = 44;

// The 16-bit interleaved data of a WAV file as the run's stream.
class WavFileStream : public SpectralStream {
 public:
  explicit WavFileStream(int fd) : fd_(fd) {}
  bool IsFloat() const override { return false; }
  bool Read(int64_t index, int32_t count, float* out) override {
    buf_.resize(static_cast<size_t>(count));
    const ssize_t want = static_cast<ssize_t>(count) * 2;
    if (pread(fd_, buf_.data(), static_cast<size_t>(want), kHeader + index * 2) != want) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = buf_[static_cast<size_t>(i)];
    return true;
  }
  bool Write(int64_t index, int32_t count, const float* in) override {
    buf_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
      buf_[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(std::trunc(in[i]), -32768.0f, 32767.0f));
    const ssize_t want = static_cast<ssize_t>(count) * 2;
    return pwrite(fd_, buf_.data(), static_cast<size_t>(want), kHeader + index * 2) == want;
  }

 private:
  int fd_;
  std::vector<int16_t> buf_;
};

struct Run {
  double seconds = -1;
  long peakKb = 0;
};

// `work` in a child process: its wall time and peak RSS (-1 s on failure).
template <class F>
Run InChild(F work) {
  const auto t0 = bench::Clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage use{};
  if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return {};
  Run r;
  r.seconds = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bench::Seconds(t0, bench::Clock::now()) : -1;
  r.peakKb = use.ru_maxrss;
  return r;
}

bool Ours(const std::string& in, const std::string& out, int32_t effect, int32_t n, int32_t precision,
          int64_t frames) {
  std::error_code ec;
  std::filesystem::copy_file(in, out, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  const int fd = open(out.c_str(), O_RDWR);
  if (fd < 0) return false;
  OfflineSettings().Resolution = n;
  OfflineSettings().Filter_Precision = precision;
  OfflineSettings().absorption = 40.0f;
  OfflineSettings().mix = 12.0f;
  if (!AllocOfflineSpectralBuffers()) return false;
  OfflineSpectralBuffers& b = OfflineBuffers();
  for (int32_t k = 0; k < n / 2; ++k) b.filterStatic[k] = k < n / 8 ? 1.0f : 0.5f;  // a static shelf
  rx::ProcessRunFlag.store(1);
  OfflineRunState().runEffect = effect;
  WavFileStream s(fd);
  SpectralRunRequest q;
  q.streamA = &s;
  q.layout = 2;
  q.count = frames;
  q.totalLength = frames;
  const bool ok = OfflineFFTRun(q) == 1;
  FreeOfflineSpectralBuffers();
  return close(fd) == 0 && ok;
}

void Report(const char* what, const std::vector<Run>& ours, const std::vector<Run>& peer, const char* peerName) {
  std::vector<double> a, b;
  long ra = 0, rb = 0;
  for (const Run& r : ours)
    if (r.seconds >= 0) a.push_back(r.seconds), ra = std::max(ra, r.peakKb);
  for (const Run& r : peer)
    if (r.seconds >= 0) b.push_back(r.seconds), rb = std::max(rb, r.peakKb);
  if (a.empty() || b.empty()) {
    std::printf("%-34s failed (ours %zu runs, %s %zu runs)\n", what, a.size(), peerName, b.size());
    return;
  }
  std::printf("%-34s ours min %.2f s median %.2f s peak %ld MiB | %s min %.2f s median %.2f s peak %ld MiB | "
              "ratio %.2f\n",
              what, bench::Min(a), bench::Median(a), ra / 1024, peerName, bench::Min(b), bench::Median(b), rb / 1024,
              bench::Median(a) / bench::Median(b));
}

}  // namespace

int main() {
  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 3);
  const int64_t frames = 44100LL * bench::EnvInt("RX_BENCH_SECONDS", 600);
  const std::string dir = std::filesystem::temp_directory_path().string() + "/offline_fft_bench_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string in = dir + "/in.wav", out = dir + "/out.wav", noise = dir + "/noise.wav", prof = dir + "/prof";
  uint32_t seed = 7;
  auto hiss = [&seed](int64_t i, int c) {
    seed = seed * 1664525u + 1013904223u;
    const double tone = 8000.0 * std::sin(0.031 * static_cast<double>(i) + c) + 3000.0 * std::sin(0.0041 * i);
    return static_cast<int16_t>(tone + static_cast<int>((seed >> 16) % 801) - 400);
  };
  if (!bench::WriteStereo16Wav(in, 44100, frames, hiss) ||
      !bench::WriteStereo16Wav(noise, 44100, 44100, [&seed](int64_t, int) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int16_t>(static_cast<int>((seed >> 16) % 801) - 400);
      })) {
    std::printf("could not write the input\n");
    return 1;
  }
  if (bench::TimeCommand("sox '" + noise + "' -n noiseprof '" + prof + "' 2>/dev/null") < 0) {
    std::printf("sox is missing: run tools/bench-deps.sh\n");
    return 1;
  }
  std::printf("%lld frames of 16-bit stereo, %d runs each\n", static_cast<long long>(frames), repeats);
  struct Case {
    int32_t n, precision;
  };
  for (const Case c : {Case{4096, 3}, Case{8192, 7}}) {
    std::vector<Run> ours, peer;
    for (int i = 0; i < repeats; ++i) {
      ours.push_back(InChild([&] { return Ours(in, out, kRunFilter, c.n, c.precision, frames); }));
      const std::string af = "ffmpeg -nostdin -y -v error -i '" + in + "' -af \"afftfilt=real='re*0.5':imag='im*0.5':" +
                             "win_size=" + std::to_string(c.n) + ":overlap=0.75\" '" + out + "'";
      peer.push_back(InChild([&] { return std::system(af.c_str()) == 0; }));
    }
    Report(("FFT filter N " + std::to_string(c.n) + " P" + std::to_string(c.precision)).c_str(), ours, peer,
           "ffmpeg afftfilt");
    ours.clear();
    peer.clear();
    for (int i = 0; i < repeats; ++i) {
      ours.push_back(InChild([&] { return Ours(in, out, kRunDehiss, c.n, c.precision, frames); }));
      const std::string nr = "sox '" + in + "' '" + out + "' noisered '" + prof + "' 0.21";
      peer.push_back(InChild([&] { return std::system(nr.c_str()) == 0; }));
    }
    Report(("dehisser N " + std::to_string(c.n) + " P" + std::to_string(c.precision)).c_str(), ours, peer,
           "sox noisered");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
