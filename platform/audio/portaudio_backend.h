#pragma once
// The sound devices of the system through the PortAudio library. The library
// is started once and ended when the last back end and stream using it are
// gone.
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace rx::audio {

class PortAudioBackend final : public AudioBackend {
 public:
  // Null with the library's reason in *error when it cannot start.
  static std::unique_ptr<PortAudioBackend> Create(std::string* error = nullptr);
  ~PortAudioBackend() override;

  std::string Name() const override { return "PortAudio"; }
  // Names are "<device> (<host interface>)".
  std::vector<AudioDeviceInfo> EnumerateDevices() override;
  int DefaultOutputDevice() override;
  // True when the system names a default output and a device can play.
  bool HasOutputDevice();
  int DefaultInputDevice() override;
  OpenResult Open(const StreamParams& params) override;

 private:
  explicit PortAudioBackend(std::shared_ptr<void> library);
  std::shared_ptr<void> library_;
};

// ---- tests: the callback path without sound hardware ---------------------------------
// A stream as Open makes it, but on no device: it never starts, and the
// library is not asked for. CallAsTheLibrary enters it the way the
// library's audio thread does once a buffer; its result is what the
// library is told (kGoOn, kComplete or kAbort).
[[nodiscard]] std::unique_ptr<AudioStream> MakeDevicelessPortAudioStream(AudioCallback callback);
enum class LibraryResult { kGoOn, kComplete, kAbort };
// The audio thread's side: the callback's own cost, no more. kAbort for a
// stream that is not one of MakeDevicelessPortAudioStream's.
[[nodiscard]] LibraryResult CallAsTheLibrary(AudioStream& stream, const void* input, void* output,
                                             unsigned long frames);

}  // namespace rx::audio
