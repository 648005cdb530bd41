#pragma once
// What the file check and the importers need of the file-format side and
// of the media layer: probes that tell whether an outside reader, the
// QuickTime layer or the media stream layer takes a file, and the creation
// of an empty WAVE file. No outside decoders exist in this build, so the
// probes answer no and the file check goes on with its next step.
#include <cstdint>
#include <string>

namespace rx {

// TRUE when an audio reader opens the file with at least one channel; it
// then fills the import file information itself.
bool ProbeAudioReader(const std::string& path);
// TRUE when the QuickTime layer can open the file.
bool ProbeQuickTime(const std::string& path);
// TRUE when an MP3 file carries MP3 Surround data.
bool HasMp3SurroundData(const std::string& path);

// The answer of the media stream probe.
enum class MediaStreamProbe {
  kUnavailable,    // no media layer: the caller goes on
  kAudioStream,    // the file holds an audio stream it can deliver
  kNoAudioStream,  // the file holds no audio stream
};
MediaStreamProbe ProbeMediaAudioStream(const std::string& path);

// Creates (or truncates) a WAVE file with a PCM or float format block and an
// empty data chunk. Bits 32 write the float tag. TRUE on success.
bool CreateEmptyWaveFile(const std::string& path, int bits, int channels, int rate);

}  // namespace rx
