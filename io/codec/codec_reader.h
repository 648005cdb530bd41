#pragma once
// Audio files that none of the program's own readers take, read through
// the codec layer (FFmpeg's demuxers and decoders): any file with a sound
// stream this build decodes. The file is decoded into a new wave project
// whose WAV file is written where the user names; the same reader tells
// File > Open whether it can read a file at all.
//
// User-interface thread (the dialogs and the progress run on it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/sound_decoder.h"

namespace rx {

struct ProjektInfo;

inline constexpr int kDsOpenFailed = static_cast<int>(0x80004005u);  // E_FAIL
inline constexpr const char* kNoAudioStreamText = "This file does not contain any Zudove Audio-Stream-data.";
// The project flag of a source read from a ".wma" file.
inline constexpr uint32_t kPiWindowsMediaSource = 0x800000;

struct DsAudioFormat {
  int formatTag = 1;
  int channels = 0;
  int samplesPerSecond = 0;
  int avgBytesPerSecond = 0;
  int blockAlign = 0;
  int bitsPerSample = 0;
  int extraSize = 0;
  int infoFlag = 0;
  int64_t duration = 0;  // 100-ns units, 0 when the stream gives none
};

// One read of a file: opened, its format, then blocks of 16-bit values.
class DsAudioReader {
 public:
  // 0 on success; kDsOpenFailed when the file cannot be opened as media;
  // 1 when it opens but has no sound stream this build decodes.
  [[nodiscard]] int Open(const std::string& path);
  void GetFormat(DsAudioFormat* out) const;
  // The block buffer: `size` bytes at `buffer`, filled by ReadBlock. 0, or
  // 1 without an opened stream or with a format other than the stream's.
  [[nodiscard]] int CreateSample(int size, void* buffer, const DsAudioFormat& format);
  // 0 while data came (BlockBytes() tell how much); non-zero at the end of
  // the stream or on an error (no sample: 1).
  [[nodiscard]] int ReadBlock();
  [[nodiscard]] int BlockBytes() const { return blockBytes_; }
  // True when the stream ended on damaged data rather than at its end.
  [[nodiscard]] bool Failed() const { return decoder_ != nullptr && decoder_->Failed(); }

 private:
  std::unique_ptr<video::SoundDecoder> decoder_;
  DsAudioFormat format_;
  uint8_t* buffer_ = nullptr;
  int size_ = 0;
  int blockBytes_ = 0;
  std::vector<int16_t> pending_;
  std::size_t pendingAt_ = 0;
};

// 1 readable, 0 not, -1 a media file without a usable sound stream (after
// the message, unless the program runs quietly).
int CanReadThroughDirectShow(const std::string& path);
// The same answer without a message, for callers that tell the user in
// their own words (naming the file).
int ProbeThroughDirectShow(const std::string& path);
// The file decoded into a new wave project (its WAV at `targetPath`, or
// where the user names it when that is empty). Null when refused, failed
// or cancelled (the user was told why).
ProjektInfo* ReadDirectShowAudioIntoProject(ProjektInfo* context, const std::string& sourcePath, int requestOption,
                                            const std::string& targetPath);
// The import of File > Open: ReadDirectShowAudioIntoProject without a
// target; a ".wma" source marks the project, its source file is named.
ProjektInfo* ImportFileThroughDirectShow(ProjektInfo* context, const std::string& sourcePath, int requestOption);

}  // namespace rx
