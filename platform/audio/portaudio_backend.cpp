/*
 * Runs streams through PortAudio and turns its error codes into texts for the user. Create starts
 * the library, or joins it if it is already running, and obtains a shared token; the back end and
 * each stream it opens hold that token, and the library ends when the last holder lets go. Open
 * checks the parameters against the device and binds a stream object to the library's handle. From
 * then on control calls go through the stream's mutex, while audio arrives in Trampoline on the
 * library's own thread.
 */
#include "platform/audio/portaudio_backend.h"

#include <portaudio.h>

#include <mutex>

#include "platform/audio/alsa_messages.h"

#if RX_HAVE_JACK
#include <jack/jack.h>
#endif

namespace rx::audio {
namespace {

// Starting and ending the library are not thread-safe; one lock serialises
// them, and one shared token keeps it started while anything uses it.
std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<void>& LibraryToken() {
  // Weak, so that this record does not itself keep the library started; it only lets a later
  // caller find a token still in use.
  static std::weak_ptr<void> token;
  return token;
}

// Exists only after a successful Pa_Initialize, so each start is matched by one Pa_Terminate when
// the last token goes.
struct StartedLibrary {
  ~StartedLibrary() {
    std::lock_guard lock(LibraryMutex());
    Pa_Terminate();
  }
};

#if RX_HAVE_JACK
void QuietJack(const char*) {}
#endif

// PortAudio probes every host interface when it starts; on a machine without
// sound hardware (or without a JACK server) ALSA and JACK print dozens of
// lines on stderr while doing so. What matters reaches the program through
// PortAudio's own results.
void QuietenLowerLibraries() {
  QuietenAlsaMessages();
#if RX_HAVE_JACK
  jack_set_error_function(&QuietJack);
  jack_set_info_function(&QuietJack);
#endif
}

std::shared_ptr<void> AcquireLibrary(std::string* error) {
  std::lock_guard lock(LibraryMutex());
  if (std::shared_ptr<void> token = LibraryToken().lock()) return token;
  // Must come before Pa_Initialize, whose probing is what sets off the messages.
  QuietenLowerLibraries();
  const PaError status = Pa_Initialize();
  // No token is made on failure, so Pa_Terminate is not called for a start that did not happen,
  // and the next call tries again.
  if (status != paNoError) {
    if (error != nullptr) *error = std::string("The sound system cannot start: ") + Pa_GetErrorText(status);
    return nullptr;
  }
  // Converting to shared_ptr<void> keeps the original deleter, so dropping the last token still
  // runs ~StartedLibrary.
  auto token = std::make_shared<StartedLibrary>();
  LibraryToken() = token;
  return token;
}

std::string ErrorText(PaError status) {
  std::string text = Pa_GetErrorText(status);
  // This code says only that the host interface failed; the actual reason is in the host's own
  // error record, whose text may be missing or empty.
  if (status == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host != nullptr && host->errorText != nullptr && *host->errorText != '\0') {
      text += ": ";
      text += host->errorText;
    }
  }
  return text;
}

AudioDeviceInfo DescribeDevice(int index, const PaDeviceInfo& info) {
  AudioDeviceInfo d;
  d.index = index;
  d.name = info.name != nullptr ? info.name : "";
  // The host interface is added because one device can appear under several of them: "USB Audio"
  // under "ALSA" becomes "USB Audio (ALSA)".
  if (const PaHostApiInfo* api = Pa_GetHostApiInfo(info.hostApi); api != nullptr && api->name != nullptr) {
    d.name += " (";
    d.name += api->name;
    d.name += ')';
  }
  d.maxInputChannels = info.maxInputChannels;
  d.maxOutputChannels = info.maxOutputChannels;
  d.defaultSampleRate = info.defaultSampleRate;
  d.isNull = false;
  return d;
}

class PortAudioStream final : public AudioStream {
 public:
  PortAudioStream(std::shared_ptr<void> library, AudioCallback callback)
      : library_(std::move(library)), callback_(std::move(callback)) {}

  ~PortAudioStream() override { Close(); }

  // Opens the device; an empty text on success.
  std::string Open(const PaStreamParameters* in, const PaStreamParameters* out, double rate,
                   unsigned long frames, const std::string& deviceName) {
    // The library keeps this pointer for its callbacks, so the object must stay at its address
    // until the stream is closed.
    const PaError status = Pa_OpenStream(&stream_, in, out, rate, frames, paNoFlag, &PortAudioStream::Trampoline, this);
    if (status != paNoError) {
      // With a null handle, Close in the destructor has nothing to release.
      stream_ = nullptr;
      return "\"" + deviceName + "\" cannot be opened: " + ErrorText(status);
    }
    return {};
  }

  AudioStatus Start() override {
    std::lock_guard lock(mutex_);
    if (stream_ == nullptr) return AudioStatus::Fail("The audio stream is closed.");
    // The answer is 1, 0 or a negative error code, hence the comparison with 1 rather than a plain
    // truth test.
    if (Pa_IsStreamActive(stream_) == 1) return AudioStatus::Fail("The audio stream is already running.");
    // A stream that its callback ended must be stopped before it can start.
    if (Pa_IsStreamStopped(stream_) == 0) Pa_StopStream(stream_);
    const PaError status = Pa_StartStream(stream_);
    if (status != paNoError) return AudioStatus::Fail("The audio stream cannot start: " + ErrorText(status));
    return AudioStatus::Ok();
  }

  AudioStatus Stop() override {
    std::lock_guard lock(mutex_);
    // A stream its callback ended does not count as stopped for PortAudio, so it still goes
    // through Pa_StopStream.
    if (stream_ == nullptr || Pa_IsStreamStopped(stream_) == 1) return AudioStatus::Ok();
    const PaError status = Pa_StopStream(stream_);
    if (status != paNoError) return AudioStatus::Fail("The audio stream cannot stop: " + ErrorText(status));
    return AudioStatus::Ok();
  }

  AudioStatus Close() override {
    std::lock_guard lock(mutex_);
    if (stream_ == nullptr) return AudioStatus::Ok();
    const PaError status = Pa_CloseStream(stream_);
    // Cleared even when closing failed, so the handle is not closed a second time and later starts
    // are refused.
    stream_ = nullptr;
    // Only after Pa_CloseStream: this may be the last token, and dropping it ends the library.
    // That takes LibraryMutex while mutex_ is held, so code holding LibraryMutex must not wait for
    // a stream's mutex_.
    library_.reset();
    if (status != paNoError) return AudioStatus::Fail("The audio stream cannot close: " + ErrorText(status));
    return AudioStatus::Ok();
  }

  bool IsActive() const override {
    std::lock_guard lock(mutex_);
    return stream_ != nullptr && Pa_IsStreamActive(stream_) == 1;
  }

  // The library's audio thread, once a buffer: the callback only (no lock
  // of this stream's, which guards its control calls).
  static int Trampoline(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self) {
    // Exceptions must not travel through the library's C code. True continues, false completes the
    // stream with its pending buffers played, and an exception aborts it without waiting for them.
    try {
      return static_cast<PortAudioStream*>(self)->callback_(input, output, frames) ? paContinue : paComplete;
    } catch (...) {
      return paAbort;
    }
  }

 private:
  std::shared_ptr<void> library_;
  AudioCallback callback_;
  mutable std::mutex mutex_;
  PaStream* stream_ = nullptr;
};

}  // namespace

// Without a handle Start fails, Stop and Close succeed without doing anything, and IsActive is
// false; the callback runs only through CallAsTheLibrary.
std::unique_ptr<AudioStream> MakeDevicelessPortAudioStream(AudioCallback callback) {
  return std::make_unique<PortAudioStream>(nullptr, std::move(callback));
}

LibraryResult CallAsTheLibrary(AudioStream& stream, const void* input, void* output, unsigned long frames) {
  auto* s = dynamic_cast<PortAudioStream*>(&stream);
  // A stream of another class gets kAbort without its callback being called, the same answer as a
  // callback that throws.
  if (s == nullptr) return LibraryResult::kAbort;
  switch (PortAudioStream::Trampoline(input, output, frames, nullptr, 0, s)) {
    case paContinue:
      return LibraryResult::kGoOn;
    case paComplete:
      return LibraryResult::kComplete;
    default:
      return LibraryResult::kAbort;
  }
}

// Null when the library cannot start; the reason goes to `error` unless that is null.
std::unique_ptr<PortAudioBackend> PortAudioBackend::Create(std::string* error) {
  std::shared_ptr<void> library = AcquireLibrary(error);
  if (!library) return nullptr;
  return std::unique_ptr<PortAudioBackend>(new PortAudioBackend(std::move(library)));
}

PortAudioBackend::PortAudioBackend(std::shared_ptr<void> library) : library_(std::move(library)) {}

PortAudioBackend::~PortAudioBackend() = default;

std::vector<AudioDeviceInfo> PortAudioBackend::EnumerateDevices() {
  std::vector<AudioDeviceInfo> devices;
  const int count = Pa_GetDeviceCount();
  // A failed count is negative, so the list stays empty. Devices without a description are
  // skipped, so a device's place in the list can differ from its number; use its index field to
  // open it.
  for (int i = 0; i < count; ++i) {
    if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i)) devices.push_back(DescribeDevice(i, *info));
  }
  return devices;
}

bool PortAudioBackend::HasOutputDevice() {
  // Needs both a default output and a listed device with output channels.
  if (DefaultOutputDevice() < 0) return false;
  for (const AudioDeviceInfo& d : EnumerateDevices()) {
    if (d.maxOutputChannels > 0) return true;
  }
  return false;
}

int PortAudioBackend::DefaultOutputDevice() {
  const PaDeviceIndex d = Pa_GetDefaultOutputDevice();
  return d == paNoDevice ? -1 : d;
}

int PortAudioBackend::DefaultInputDevice() {
  const PaDeviceIndex d = Pa_GetDefaultInputDevice();
  return d == paNoDevice ? -1 : d;
}

OpenResult PortAudioBackend::Open(const StreamParams& params) {
  OpenResult result;
  // A negative count, PortAudio's sign of failure, rejects each device number here as well.
  const PaDeviceInfo* info =
      params.device >= 0 && params.device < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(params.device) : nullptr;
  if (info == nullptr) {
    result.error = "There is no audio device number " + std::to_string(params.device) + ".";
    return result;
  }
  const AudioDeviceInfo device = DescribeDevice(params.device, *info);
  result.error = CheckStreamParams(params, device);
  if (!result.error.empty()) return result;

  // Neither format carries PortAudio's non-interleaved flag, so buffers are interleaved as
  // AudioCallback expects.
  const PaSampleFormat format = params.format == SampleFormat::kInt16 ? paInt16 : paFloat32;
  PaStreamParameters in{};
  in.device = params.device;
  in.channelCount = params.inputChannels;
  in.sampleFormat = format;
  in.suggestedLatency = info->defaultHighInputLatency;
  PaStreamParameters out{};
  out.device = params.device;
  out.channelCount = params.outputChannels;
  out.sampleFormat = format;
  // The higher of the device's latencies: a gap in playback is worse for
  // this program's work than a late start.
  out.suggestedLatency = info->defaultHighOutputLatency;

  // The stream takes its own share of the library, so it can outlive this back end.
  auto stream = std::make_unique<PortAudioStream>(library_, params.callback);
  // An unused direction is passed as null; PortAudio does not accept a parameter record with 0
  // channels.
  result.error = stream->Open(params.inputChannels > 0 ? &in : nullptr, params.outputChannels > 0 ? &out : nullptr,
                              params.sampleRate, params.framesPerBuffer, device.name);
  if (result.error.empty()) result.stream = std::move(stream);
  return result;
}

}  // namespace rx::audio
