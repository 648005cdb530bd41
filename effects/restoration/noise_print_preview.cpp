#include "effects/restoration/noise_print_preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/playback/transport.h"
#include "platform/audio/wave_file.h"

namespace {

std::atomic<NoisePrintPreviewPlayer> g_player{nullptr};

bool WriteAll(int fd, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetNoisePrintPreviewPlayer(NoisePrintPreviewPlayer player) { g_player.store(player); }

int PlayNoisePrintPreview(const float* interleaved, int64_t frames, int32_t channels, int32_t rate) {
  if (interleaved == nullptr || frames <= 0 || channels < 1 || channels > 2 || rate <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * 4u;
  if (bytes > 0xFFFFFF00u) return 0;
  // A file of our own (created exclusively, mode 0600) in the temporary
  // folder, so that no other user can put a link or file in its place.
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/restorix-noiseprint-XXXXXX.wav";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return 0;
  const rx::audio::WaveFormat format = rx::audio::MakeWaveFormat(channels, static_cast<uint32_t>(rate), 32, true);
  const std::vector<uint8_t> header = rx::audio::WaveFileHeader(format, static_cast<uint32_t>(bytes));
  // The samples are little-endian floats as the machine holds them.
  const bool written = WriteAll(fd, header.data(), header.size()) && WriteAll(fd, interleaved, bytes);
  const bool closed = ::close(fd) == 0;
  int answer = 0;
  if (written && closed) {
    const NoisePrintPreviewPlayer player = g_player.load();
    answer = player != nullptr ? player(name.data()) : rx::PlaySampleFile(name.data());
  }
  // The play keeps its own handle: the name is not needed any longer.
  ::unlink(name.data());
  return answer;
}
