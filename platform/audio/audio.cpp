/*
 * Checks stream parameters in a fixed order and returns the first problem as a sentence for the
 * user, or an empty text when none is found. Both back ends call it before they make a stream, so
 * their later code can rely on these limits.
 */
#include "platform/audio/audio.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace rx::audio {
namespace {
constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 768000.0;
constexpr unsigned long kMaxFramesPerBuffer = 65536;

std::string ChannelProblem(const char* direction, int wanted, int available, const std::string& device) {
  if (wanted < 0) return std::string("A negative number of ") + direction + " channels was asked for.";
  // Zero wanted channels pass even where the device has none, so an output-only device accepts 0
  // inputs; 2 wanted of 1 available falls through to "at most 1".
  if (wanted <= available) return {};
  if (available == 0) return "\"" + device + "\" has no " + direction + "s.";
  return "\"" + device + "\" has at most " + std::to_string(available) + " " + direction + " channels.";
}
}  // namespace

// Anything but kInt16 counts as 4 bytes, so a format of another size needs its own case.
int BytesPerSample(SampleFormat format) { return format == SampleFormat::kInt16 ? 2 : 4; }

std::string CheckStreamParams(const StreamParams& params, const AudioDeviceInfo& device) {
  if (!params.callback) return "The audio stream has no callback.";
  if (std::string p = ChannelProblem("input", params.inputChannels, device.maxInputChannels, device.name);
      !p.empty()) {
    return p;
  }
  if (std::string p = ChannelProblem("output", params.outputChannels, device.maxOutputChannels, device.name);
      !p.empty()) {
    return p;
  }
  if (params.inputChannels == 0 && params.outputChannels == 0) return "The audio stream has no channels.";
  // NaN compares false with both limits, so only the isfinite test turns it away.
  if (!std::isfinite(params.sampleRate) || params.sampleRate < kMinSampleRate ||
      params.sampleRate > kMaxSampleRate) {
    char text[96];
    std::snprintf(text, sizeof text, "The sample rate of %g Hz is not supported.", params.sampleRate);
    return text;
  }
  if (params.framesPerBuffer == 0 || params.framesPerBuffer > kMaxFramesPerBuffer) {
    return "A buffer of " + std::to_string(params.framesPerBuffer) + " frames is not supported (1 to " +
           std::to_string(kMaxFramesPerBuffer) + ").";
  }
  return {};
}

}  // namespace rx::audio
