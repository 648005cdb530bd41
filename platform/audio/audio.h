#pragma once
// Sound devices: what a back end offers (its devices) and the streams opened
// on them. A stream calls its callback on a thread of its own with one
// buffer of interleaved input and one of interleaved output per call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rx::audio {

enum class SampleFormat { kInt16, kFloat32 };

// Bytes of one sample value in this format.
int BytesPerSample(SampleFormat format);

struct AudioDeviceInfo {
  int index = -1;  // the back end's number of the device
  std::string name;
  int maxInputChannels = 0;
  int maxOutputChannels = 0;
  double defaultSampleRate = 0.0;
  bool isNull = false;  // a stand-in without sound hardware
};

// Success, or a failure with a text for the user.
struct AudioStatus {
  bool ok = true;
  std::string error;

  static AudioStatus Ok() { return {}; }
  static AudioStatus Fail(std::string text) { return {false, std::move(text)}; }
  explicit operator bool() const { return ok; }
};

// Called once per buffer with `frames` frames of interleaved samples: input
// (null without input channels) and output to fill (null without output
// channels). Returning false ends the stream after this buffer, whose output
// is still played.
using AudioCallback = std::function<bool(const void* input, void* output, unsigned long frames)>;

struct StreamParams {
  int device = -1;
  int inputChannels = 0;
  int outputChannels = 0;
  double sampleRate = 44100.0;
  SampleFormat format = SampleFormat::kInt16;
  unsigned long framesPerBuffer = 1024;
  AudioCallback callback;
};

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Starts calling back. A stream that ended (its callback returned false, or
  // Stop) may be started again.
  virtual AudioStatus Start() = 0;
  // Stops and waits until no callback runs any more. Stopping a stream that
  // does not run does nothing.
  virtual AudioStatus Stop() = 0;
  // Stops and releases the device; the stream cannot be started again.
  virtual AudioStatus Close() = 0;
  // True from Start until the stream stops or its callback ends it.
  virtual bool IsActive() const = 0;
};

struct OpenResult {
  std::unique_ptr<AudioStream> stream;  // null on failure
  std::string error;
  explicit operator bool() const { return stream != nullptr; }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string Name() const = 0;
  virtual std::vector<AudioDeviceInfo> EnumerateDevices() = 0;
  // The device the system prefers, -1 when there is none.
  virtual int DefaultOutputDevice() = 0;
  virtual int DefaultInputDevice() = 0;
  virtual OpenResult Open(const StreamParams& params) = 0;
};

// Checks what every back end requires of the parameters (a callback, at least
// one channel, a sensible rate and buffer length) against a device; an empty
// text when they are acceptable.
std::string CheckStreamParams(const StreamParams& params, const AudioDeviceInfo& device);

// The back ends of this system, the preferred (default) one first:
// PortAudio when the library starts and offers a device to play on, then the
// null back end (always there); without such a device the null back end comes
// first. The environment variable "RX_AUDIO" set to "null" leaves only the
// null back end. The back ends live until the program ends.
std::vector<AudioBackend*> AudioBackends();
// The order AudioBackends uses for a real back end (null when it did not
// start) and the null back end.
std::vector<AudioBackend*> OrderBackends(AudioBackend* real, bool realCanPlay, AudioBackend* null);

}  // namespace rx::audio
