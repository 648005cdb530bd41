#pragma once
// Why a file the user named cannot be opened, in words for the message
// that names it: the path (not there, a folder, no permission), the bytes
// (empty, text, a WAV file cut off inside its header, a format of no
// reader here), and a WAV file whose data ends before its header says.
// The checks only read, never more than a few kilobytes of the header and
// the file's size, so they are cheap on any file. Any thread.
#include <string>

namespace rx {

// Empty when the path is a regular file this user may read; otherwise
// why not ("the file is not there", "it is a folder, not a file", "it
// cannot be read: Permission denied"). Nothing is opened for a path that
// is no regular file, so a pipe or a device never blocks the caller.
[[nodiscard]] std::string DescribePathProblem(const std::string& path);

// For a readable file the file check refused: what its bytes show.
struct ContentProblem {
  // "the file is empty", "it holds text, not sound", "the WAV header ends
  // after 30 bytes", "it has data coded as IMA ADPCM ..."; empty when the
  // bytes show nothing the program could name.
  std::string why;
  // The bytes are of a kind no reader of this version takes (text, another
  // format, nothing known), not a damaged or empty file of a kind it reads.
  bool foreignKind = false;
};
[[nodiscard]] ContentProblem DescribeContentProblem(const std::string& path);

// The coded sound a file's first bytes name ("a FLAC", "an Ogg", "an MP3",
// "an MPEG audio"), which only a codec decodes: where one was
// tried and failed, the file is a damaged one of a kind the program reads.
// Empty for any other file.
[[nodiscard]] std::string CodedSoundKind(const std::string& path);

// For a WAV file whose data chunk announces more sample data than the file
// holds (a copy cut short, a recording that stopped): "the data ends after
// 1.13 s; the header announces 20.00 s". Empty for any other file,
// including headers that leave the size open (0 or 0xFFFFFFFF) and RF64.
[[nodiscard]] std::string DescribeCutWaveData(const std::string& path);

}  // namespace rx
