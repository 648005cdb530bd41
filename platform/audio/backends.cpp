#include <strings.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/audio/audio.h"
#include "platform/audio/null_backend.h"
#include "platform/audio/portaudio_backend.h"

namespace rx::audio {
namespace {

bool OnlyNullWanted() {
  const char* wanted = std::getenv("RX_AUDIO");
  return wanted != nullptr && strcasecmp(wanted, "null") == 0;
}

}  // namespace

std::vector<AudioBackend*> AudioBackends() {
  static NullBackend null;
  static std::unique_ptr<PortAudioBackend> portAudio;
  static std::once_flag portAudioTried;

  std::vector<AudioBackend*> backends;
  if (!OnlyNullWanted()) {
    // Tried once: a library that does not start now will not start later,
    // and trying again would repeat its complaints on the console.
    static bool playable = false;
    std::call_once(portAudioTried, [] {
      portAudio = PortAudioBackend::Create();
      playable = portAudio != nullptr && portAudio->HasOutputDevice();
    });
    if (portAudio) return OrderBackends(portAudio.get(), playable, &null);
  }
  backends.push_back(&null);
  return backends;
}

std::vector<AudioBackend*> OrderBackends(AudioBackend* real, bool realCanPlay, AudioBackend* null) {
  if (real == nullptr) return {null};
  // Without a device to play on, the program starts on the null device
  // instead of failing on the first playback.
  if (!realCanPlay) return {null, real};
  return {real, null};
}

}  // namespace rx::audio
