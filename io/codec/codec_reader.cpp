#include "io/codec/codec_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/core/runtime.h"
#include "engine/import/loader.h"
#include "engine/output/multichannel_wave.h"
#include "engine/periphery/folders.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/files.h"
#include "platform/video/media_file.h"

namespace rx {

namespace {

constexpr int kTextNotSupported = 21270, kTextSameName = 1564, kTextConversionTitle = 1089;
constexpr int kWaveFilterId = 21265, kTextImporting = 21319;
constexpr int kFolderKindConversion = 17;
constexpr int kBlockBytes = 1000;
constexpr int kProbeBytes = 8000;
// The loader's kind of an audio file opened in place.
constexpr int kOpenAsWaveFile = 32;
constexpr uint32_t kPiClearedOnImport = 0x20000000;

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string WithoutExtension(const std::string& path) {
  return LowerExtension(path).empty() ? path : path.substr(0, path.size() - LowerExtension(path).size());
}

bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Asks where the WAV file goes; empty when the user declined.
std::string AskTarget(ProjektInfo* context, const std::string& source) {
  for (;;) {
    std::string folder = periphery::GetDefaultFolder(kFolderKindConversion, context);
    if (folder.empty()) folder = GetPathFolderOrCurrent(source);
    std::string name = GetPathFileName(WithoutExtension(source)) + ".wav";
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
    std::string chosen;
    if (ShowFileDialog(kTextConversionTitle, folder, name, "", kWaveFilterId, 0x1, nullptr, &chosen) == 0 ||
        chosen.empty()) {
      return {};
    }
    const std::size_t slash = chosen.find_last_of('/');
    if (slash != std::string::npos) periphery::SetDefaultFolder(kFolderKindConversion, context, chosen.substr(0, slash + 1));
    if (LowerExtension(chosen) != ".wav") chosen = WithoutExtension(chosen) + ".wav";
    if (SamePath(chosen, source)) {
      ShowMessageId(kTextSameName, 0);
      continue;
    }
    if (platform::FileExists(chosen)) {
      // The old file stays until the decoded stream replaces it whole; a
      // project file of the same name is the user's and stays.
      if (TwoReqTexts(AlreadyExistsText(chosen).c_str(), OverwriteCaption().c_str(), "New file name", nullptr, 0) == 0)
        continue;
    }
    return chosen;
  }
}

}  // namespace

int DsAudioReader::Open(const std::string& path) {
  decoder_.reset();
  video::QuietFfmpegLog();
  video::OpenResult result = video::OpenResult::kOk;
  auto file = video::MediaFile::Open(path, &result);
  if (!file) return kDsOpenFailed;
  decoder_ = video::SoundDecoder::Open(std::move(file));
  if (!decoder_) return 1;
  format_ = DsAudioFormat{};
  format_.channels = decoder_->Channels();
  format_.samplesPerSecond = decoder_->Rate();
  format_.bitsPerSample = 16;
  format_.blockAlign = format_.channels * 2;
  format_.avgBytesPerSecond = format_.samplesPerSecond * format_.blockAlign;
  const int64_t ms = decoder_->DurationMs();
  // A damaged header may claim any length: one beyond what 100-ns units
  // hold counts as none given.
  format_.duration = ms > 0 && ms <= INT64_MAX / 10000 ? ms * 10000 : 0;
  return 0;
}

void DsAudioReader::GetFormat(DsAudioFormat* out) const {
  if (out != nullptr) *out = format_;
}

int DsAudioReader::CreateSample(int size, void* buffer, const DsAudioFormat& format) {
  if (!decoder_ || buffer == nullptr || size < format_.blockAlign || format_.blockAlign <= 0) return 1;
  if (format.channels != format_.channels || format.bitsPerSample != format_.bitsPerSample ||
      format.samplesPerSecond != format_.samplesPerSecond) {
    return 1;
  }
  buffer_ = static_cast<uint8_t*>(buffer);
  // Whole frames only: a block never splits a stereo pair.
  size_ = size - size % format_.blockAlign;
  return 0;
}

int DsAudioReader::ReadBlock() {
  blockBytes_ = 0;
  if (!decoder_ || buffer_ == nullptr) return 1;
  const std::size_t room = static_cast<std::size_t>(size_) / sizeof(int16_t);
  std::size_t filled = 0;
  while (filled < room) {
    if (pendingAt_ == pending_.size()) {
      pendingAt_ = 0;
      if (!decoder_->Read(&pending_)) {
        pending_.clear();
        break;
      }
    }
    const std::size_t n = std::min(room - filled, pending_.size() - pendingAt_);
    std::memcpy(buffer_ + filled * sizeof(int16_t), pending_.data() + pendingAt_, n * sizeof(int16_t));
    filled += n;
    pendingAt_ += n;
  }
  blockBytes_ = static_cast<int>(filled * sizeof(int16_t));
  return filled > 0 ? 0 : 1;
}

int CanReadThroughDirectShow(const std::string& path) {
  const int readable = ProbeThroughDirectShow(path);
  if (readable < 0 && !IsQuietMode()) ShowMessageText(kNoAudioStreamText, 0);
  return readable;
}

int ProbeThroughDirectShow(const std::string& path) {
  DsAudioReader reader;
  const int opened = reader.Open(path);
  if (opened == 1) return -1;
  if (opened != 0) return 0;
  DsAudioFormat format;
  reader.GetFormat(&format);
  std::vector<uint8_t> buffer(kProbeBytes);
  return reader.CreateSample(kProbeBytes, buffer.data(), format) == 0 ? 1 : 0;
}

ProjektInfo* ReadDirectShowAudioIntoProject(ProjektInfo* context, const std::string& sourcePath, int requestOption,
                                            const std::string& targetPath) {
  const std::string ext = LowerExtension(sourcePath);
  if (ext == ".wmv" || ext == ".asf") {
    ShowMessageId(kTextNotSupported, 0);
    return nullptr;
  }
  DsAudioReader reader;
  if (reader.Open(sourcePath) != 0) {
    ShowMessageId(kTextNotSupported, 0);
    return nullptr;
  }
  DsAudioFormat format;
  reader.GetFormat(&format);
  std::vector<uint8_t> block(kBlockBytes);
  if (reader.CreateSample(kBlockBytes, block.data(), format) != 0 || format.channels <= 0 ||
      format.bitsPerSample <= 0) {
    return nullptr;
  }
  const std::string target = targetPath.empty() ? AskTarget(context, sourcePath) : targetPath;
  if (target.empty()) return nullptr;

  // The decoded values go straight into a WAV file beside the target, put
  // in its place only when whole (a failed or cancelled read leaves an
  // existing file as it was): the project gets exactly the frames that
  // were decoded (a reported duration is an estimate for compressed
  // streams), and a long file is never held in memory.
  const int64_t expected =
      format.duration > 0 ? format.samplesPerSecond * format.duration / 10000000 * format.channels : 0;
  WaveFileWriter writer;
  WaveFileFormat wav;
  wav.channels = format.channels;
  wav.rate = format.samplesPerSecond;
  wav.bits = 16;
  const std::string work = target + ".part";
  bool written = writer.Create(work, wav);
  // Why the target could not be written, taken where it failed (later
  // calls reset errno).
  int writeError = written ? 0 : errno;
  int64_t values = 0;
  // The small blocks are gathered into writes of a megabyte: one write
  // each would cost a system call per thousand bytes.
  constexpr std::size_t kWriteBytes = std::size_t{1} << 20;
  std::vector<uint8_t> gathered;
  gathered.reserve(kWriteBytes + kBlockBytes);
  ProcessRunFlag.store(1);
  StartProgress(0, std::max<int64_t>(expected, 1), kTextImporting, 0, 0, 0);
  while (written && ProcessRunFlag.load() != 0 && reader.ReadBlock() == 0) {
    gathered.insert(gathered.end(), block.begin(), block.begin() + reader.BlockBytes());
    values += reader.BlockBytes() / 2;
    if (gathered.size() >= kWriteBytes) {
      written = writer.Append(gathered.data(), gathered.size());
      if (!written) writeError = errno;
      gathered.clear();
      // The progress (and its Cancel) with each write: often enough for
      // the eye, rare enough to cost nothing.
      SetProgress(std::min<int64_t>(values, std::max<int64_t>(expected, 1)), true);
    }
  }
  if (written && !gathered.empty()) {
    written = writer.Append(gathered.data(), gathered.size());
    if (!written) writeError = errno;
  }
  EndProgress();
  const bool cancelled = ProcessRunFlag.load() == 0;
  ProcessRunFlag.store(1);
  const int64_t frames = values / format.channels;
  const bool closed = writer.Close();
  if (written && !closed) writeError = errno;
  bool stored = written && closed && !cancelled && frames > 0;
  if (stored && std::rename(work.c_str(), target.c_str()) != 0) {
    writeError = errno;
    stored = false;
  }
  if (!stored) {
    (void)platform::DeleteFile(work);
    if (cancelled) return nullptr;
    // A stream that decoded but could not be stored (a full disk, a folder
    // that cannot be written) is the target's fault, not the format's: the
    // user is told which file and why, as a failed save tells it.
    if (!written || !closed || frames > 0) {
      std::string text = "The file\n" + target + "\ncannot be written!";
      if (writeError != 0) text += std::string("\n") + std::strerror(writeError);
      ShowMessageText(text.c_str(), 0);
    } else {
      ShowMessageId(kTextNotSupported, 0);
    }
    return nullptr;
  }
  (void)requestOption;
  std::string name = target;
  return LoadHDProjekt(name, nullptr, kOpenAsWaveFile, true, nullptr, nullptr, "", false, 0, 0);
}

ProjektInfo* ImportFileThroughDirectShow(ProjektInfo* context, const std::string& sourcePath, int requestOption) {
  ProjektInfo* p = ReadDirectShowAudioIntoProject(context, sourcePath, requestOption, "");
  if (p == nullptr) return nullptr;
  if (LowerExtension(sourcePath) == ".wma") p->pi_Flags |= kPiWindowsMediaSource;
  p->pi_Flags &= ~kPiClearedOnImport;
  return p;
}

}  // namespace rx
