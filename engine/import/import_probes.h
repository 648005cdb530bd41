#pragma once
// What the file check and the importers need of the file-format side and
// of the media layer: probes that tell whether an outside reader, the
// QuickTime layer or the media stream layer takes a file, and the creation
// of an empty WAVE file. No outside decoders exist in this build: the
// QuickTime and media stream probes tell those containers by their bytes,
// so that the file check names the kind and its import can refuse it by
// name; the audio reader probe takes what the program's own readers read
// (AIFF and AIFF-C files, io/services/aiff_reader.h).
#include <cstdint>
#include <string>

namespace rx {

// TRUE when an audio reader opens the file with at least one channel; it
// then fills the import file information itself (kind 52, the values as
// the reader presents them).
bool ProbeAudioReader(const std::string& path);
// TRUE when the file starts as a QuickTime movie: a first atom of a movie
// kind, or a file-type atom of the QuickTime brand.
bool ProbeQuickTime(const std::string& path);
// TRUE when an MP3 file carries MP3 Surround data.
bool HasMp3SurroundData(const std::string& path);

// The answer of the media stream probe.
enum class MediaStreamProbe {
  kUnavailable,    // no ASF file: the caller goes on
  kAudioStream,    // an ASF (Windows Media) file with an audio stream
  kNoAudioStream,  // an ASF file whose header names no audio stream
};
MediaStreamProbe ProbeMediaAudioStream(const std::string& path);

// Creates (or truncates) a WAVE file with a PCM or float format block and an
// empty data chunk. Bits 32 write the float tag. TRUE on success.
bool CreateEmptyWaveFile(const std::string& path, int bits, int channels, int rate);

}  // namespace rx
