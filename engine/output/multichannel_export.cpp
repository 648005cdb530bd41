#include "engine/output/multichannel_export.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/loader.h"
#include "engine/mixing/output_conversion.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/bounce_source.h"
#include "engine/output/mixdown_kernels.h"
#include "engine/output/multichannel_wave.h"
#include "engine/output/play_range.h"
#include "engine/playback/dither.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "effects/resample/rate_converter.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/process.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/dvdaudio/discwave_bouncer.h"
#include "engine/periphery/disc_project.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

constexpr uint32_t kFlags2Ac3Encoder = 0x1000;
constexpr uint32_t kFlags2Placement = kFlags2InsertObject | kFlags2NewArrangement;
constexpr uint32_t kFlags7Discwave = 0x1;
constexpr uint32_t kFlags7VideoProgram = 0x2;

// The logical channels in render order: output pair 0 carries centre and
// LFE, pair 1 the front, pair 2 the surround channels.
struct ChannelInfo {
  const char* suffix;
  const char* key;
  uint32_t speaker;
};
constexpr ChannelInfo kChannels[6] = {
    {"_C", "Center", kSpeakerFrontCenter},      {"_LFE", "Subwoofer", kSpeakerLowFrequency},
    {"_FL", "Left", kSpeakerFrontLeft},         {"_FR", "Right", kSpeakerFrontRight},
    {"_SL", "LeftSurround", kSpeakerBackLeft}, {"_SR", "RightSurround", kSpeakerBackRight}};
constexpr const char* kPairSuffix[3] = {"_C+LFE", "_FRONT", "_SUR"};

// One output file: its name and the logical channels it holds.
struct OutFile {
  std::string name;
  std::vector<int> channels;
  WaveFileWriter writer;
  // Files of another kind than wave: the exporter that writes this one
  // (owned here, or the caller's), else null.
  std::unique_ptr<AudioExporter> ownExporter;
  AudioExporter* exporter = nullptr;
  int peak = 0;
};

struct Layout {
  int pairs = 3;
  int files = 6;
  int bits = 16;
  bool isFloat = false;
  bool single = false;
  bool encoded = false;  // the files go through exporters of the request's kind
  int firstLogical = 0;  // logical channel of rendered channel 0
};

std::string BaseName(const std::string& target) {
  const auto slash = target.rfind('/');
  const auto dot = target.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? target.substr(0, dot) : target;
}

std::string Extension(const std::string& target) {
  const std::string base = BaseName(target);
  return target.substr(base.size());
}

// The progress display over the range's buffers, "Calculating Audio..."
// (the display's default text) or string 3078 for the surround pair.
class RenderProgress {
 public:
  RenderProgress(const MultichannelRequest& req, int framesPerBuffer) {
    constexpr int kTextSurroundPair = 3078;
    const int64_t buffers = framesPerBuffer > 0 ? req.length / framesPerBuffer : 0;
    StartProgress(0, buffers, (req.options & kBounceStateBit8) != 0 ? kTextSurroundPair : 0, 0, 0, 0);
  }
  ~RenderProgress() { EndProgress(); }
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;
  void Step() { SetProgress(++step_, true); }

 private:
  int64_t step_ = 0;
};

bool EscapeConfirmed() {
  platform::UserBridge& ui = platform::GetUserBridge();
  if (!CheckEscapeKey()) return false;
  platform::RequesterRequest ask;
  ask.buttons = 2;
  ask.text = "Shall the Bouncing process be interrupted?";
  ask.captions = {"Pause", "Continue"};
  return ui.Requester(ask) == 0;
}

// A pair's block in the file format (interleaved stereo, bits / 8 bytes a
// sample).
void ConvertPair(const uint8_t* block, bool srcFloat, int frames, const Layout& l, uint8_t* out) {
  const int n = 2 * frames;
  if (srcFloat) {
    const auto* f = reinterpret_cast<const float*>(block);
    if (l.isFloat) std::memcpy(out, f, static_cast<std::size_t>(n) * 4);
    else if (l.bits == 8) FloatTo8Dithered(out, f, n);
    else if (l.bits == 16) FloatTo16Dithered(reinterpret_cast<int16_t*>(out), f, n);
    else if (l.bits == 24) FloatTo24BitDithered(out, f, 0, 0, n, 1);
    else FloatTo32Dithered(reinterpret_cast<int32_t*>(out), f, 0, 0, n, 1);
    return;
  }
  const auto* s = reinterpret_cast<const int16_t*>(block);
  if (l.isFloat) Int16ToFloat(reinterpret_cast<float*>(out), s, n);
  else if (l.bits == 8) Int16To8(out, s, n);
  else if (l.bits == 16) std::memcpy(out, s, static_cast<std::size_t>(n) * 2);
  else if (l.bits == 24) Int16To24(out, s, 0, 0, n);
  else Int16To32(reinterpret_cast<int32_t*>(out), s, 0, 0, n);
}

void PairPeaks(const uint8_t* block, bool srcFloat, int frames, int* left, int* right) {
  if (srcFloat) StereoPeaksOfFloat(reinterpret_cast<const float*>(block), 2 * frames, left, right);
  else StereoPeaksOf16(reinterpret_cast<const int16_t*>(block), 2 * frames, left, right);
}

bool FrameSilent(const BounceSource& src, int pairs, int frame) {
  for (int p = 0; p < pairs; ++p) {
    if (src.IsFloat()) {
      const auto* f = reinterpret_cast<const float*>(src.Block(p)) + 2 * frame;
      if (f[0] != 0.0f || f[1] != 0.0f) return false;
    } else {
      const auto* s = reinterpret_cast<const int16_t*>(src.Block(p)) + 2 * frame;
      if (s[0] != 0 || s[1] != 0) return false;
    }
  }
  return true;
}

// Frames of this buffer to keep: inside the tail the buffer is cut where
// its silence starts; `ends` tells that the render is over.
int KeptFrames(const BounceSource& src, int pairs, int frames, int64_t done, int64_t length, bool* ends) {
  if (done + frames <= length) return frames;
  const int tailFrom = static_cast<int>(std::max<int64_t>(length - done, 0));
  int last = frames;
  while (last > tailFrom && FrameSilent(src, pairs, last - 1)) --last;
  if (last < frames) *ends = true;
  return last;
}

double PeakDb(int peak) { return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -90.0; }

// Existing target files, asked about once; false when the user keeps them.
bool OverwriteAllowed(const std::vector<std::unique_ptr<OutFile>>& files, const MultichannelSettings& settings) {
  if ((settings.flags2 & kFlags2NoOverwriteQuestion) != 0) return true;
  std::string list;
  int existing = 0;
  for (const auto& f : files) {
    if (!platform::FileExists(f->name)) continue;
    if (existing < 3) list += f->name + "\n";
    else if (existing == 3) list += "...\n";
    ++existing;
  }
  if (existing == 0) return true;
  platform::RequesterRequest ask;
  ask.buttons = 2;
  // The list ends with a line break, which the question puts after the path.
  if (!list.empty() && list.back() == '\n') list.pop_back();
  ask.text = AlreadyExistsText(list);
  ask.captions = {OverwriteCaption(), CancelCaption()};
  return platform::GetUserBridge().Requester(ask) == 0;
}

// One block per pair, as rendered or rate-converted.
struct Blocks {
  std::vector<const uint8_t*> data;
  int frames = 0;
  bool isFloat = false;
};

class Writer {
 public:
  Writer(const MultichannelRequest& r, MultichannelSettings& s, const Layout& l) : req_(r), set_(s), l_(l) {}

  bool Prepare(MultichannelResult* result) {
    // One converter per pair when the project's rate is not the target's.
    const int rate = req_.project->pi_Rate;
    if (rate > 0 && req_.targetRate > 0 && rate != req_.targetRate) {
      ratio_ = static_cast<float>(rate) / static_cast<float>(req_.targetRate);
      const bool highQuality = std::max(rate, req_.targetRate) >= 88000 && std::min(rate, req_.targetRate) <= 48000;
      for (int p = 0; p < l_.pairs; ++p) {
        converters_.push_back(std::make_unique<CRateConverter>(highQuality, false));
        converters_.back()->Reserve(GetBounceSource().Frames(), ratio_);
      }
      rateOut_.resize(static_cast<std::size_t>(l_.pairs));
    }
    const std::string base = BaseName(req_.target);
    // A file of another kind is named as that kind's files are.
    const std::string ext = l_.encoded ? GetExportFileExtension(req_.kind) : Extension(req_.target);
    const int channels = 2 * l_.pairs;
    if (l_.single) {
      auto f = std::make_unique<OutFile>();
      f->name = base + ext;
      for (int k = 0; k < channels; ++k) f->channels.push_back(Logical(MapEntry(k)));
      files_.push_back(std::move(f));
    } else {
      for (int i = 0; i < l_.files; ++i) {
        auto f = std::make_unique<OutFile>();
        if (req_.stereoVariant) {
          const bool surround = (req_.options & kBounceStateBit8) != 0;
          f->name = base + (surround ? kChannels[4 + i].suffix : (i == 0 ? "_L" : "_R")) + ext;
          f->channels = {Logical(i)};
        } else if (l_.files == 6) {
          f->name = base + kChannels[i].suffix + ext;
          f->channels = {i};
        } else {
          f->name = base + kPairSuffix[i] + ext;
          f->channels = {2 * i, 2 * i + 1};
        }
        files_.push_back(std::move(f));
      }
    }
    for (const auto& f : files_) {
      if (IsNameUsedByOpenProject(f->name)) {
        platform::GetUserBridge().MessageBox(
            "A file with the same name is already being used.\nPlease choose another file name.", "", 0x30);
        return false;
      }
    }
    if (!OverwriteAllowed(files_, set_)) return false;
    if (l_.encoded) return OpenExporters(result);
    for (auto& f : files_) {
      WaveFileFormat fmt;
      fmt.channels = static_cast<int>(f->channels.size());
      fmt.rate = req_.targetRate;
      fmt.bits = l_.bits;
      fmt.isFloat = l_.isFloat;
      fmt.extensible = l_.single;
      fmt.channelMask = ChannelMaskOf(f->channels);
      if (!req_.aobName.empty() && (req_.options & kBounceMultichannel) != 0) break;
      if (!f->writer.Create(f->name, fmt)) {
        // Nothing is made: the files this export just began go again.
        for (auto& begun : files_) {
          if (!begun->writer.IsOpen()) continue;
          (void)begun->writer.Close();
          platform::DeleteFile(begun->name);
        }
        result->files.clear();
        ReportRenderWriteError();
        return false;
      }
      result->files.push_back(f->name);
    }
    return true;
  }

  // Every file through an exporter of the kind, opened for PCM 16-bit or
  // IEEE float with the file's channels; the caller's exporter writes the
  // one stream of all channels. A kind without an exporter, or one that
  // refuses the stream, makes no file at all.
  bool OpenExporters(MultichannelResult* result) {
    for (auto& f : files_) {
      if (l_.single && req_.exporter != nullptr) {
        f->exporter = req_.exporter;
      } else {
        f->ownExporter = CreateAudioExporter(req_.kind);
        if (f->ownExporter != nullptr) f->ownExporter->SetTagsFrom(req_.project);
        f->exporter = f->ownExporter.get();
      }
      const ExportStreamFormat fmt =
          MakeExportStreamFormat(static_cast<int>(f->channels.size()), req_.targetRate, l_.bits, l_.isFloat);
      if (ExporterBeginFile(f->exporter, f->name, fmt, req_.kind) < 0) {
        f->exporter = nullptr;
        for (auto& begun : files_) {
          if (begun->exporter != nullptr) begun->exporter->Discard(begun->name);
          begun->exporter = nullptr;
        }
        result->files.clear();
        ShowMessageText(kExportFormatUnusableText, 0x10);
        SetAbortRequest(1);
        return false;
      }
      result->files.push_back(f->name);
    }
    return true;
  }

  // The render loop of the files; false when it was aborted.
  bool RenderFiles() {
    BounceSource& src = GetBounceSource();
    const int64_t total = req_.length + req_.tail;
    int64_t done = 0;
    RenderProgress progress(req_, src.Frames());
    while (done < total && Playback().abortRequest.load() == 0) {
      progress.Step();
      if (EscapeConfirmed() || !src.Render()) {
        SetAbortRequest(1);
        break;
      }
      bool ends = false;
      int frames = static_cast<int>(std::min<int64_t>(src.Frames(), total - done));
      frames = KeptFrames(src, l_.pairs, frames, done, req_.length, &ends);
      if (!WriteBlocks(src, frames)) {
        writeFailed_ = true;
        SetAbortRequest(1);
        break;
      }
      done += frames;
      if (ends) break;
    }
    return Playback().abortRequest.load() == 0;
  }

  // The DVD-Audio stream: the multiplexer pulls one buffer at a time.
  bool RenderDvd() {
    BounceSource& src = GetBounceSource();
    const int bytes = l_.bits == 24 ? 3 : 2;
    Layout dvd = l_;
    dvd.bits = bytes * 8;
    dvd.isFloat = false;
    platform::CDiscwaveBouncer bouncer(req_.project, req_.aobName, l_.files, l_.pairs, req_.targetRate, bytes,
                                       static_cast<std::size_t>(2) * src.Frames() * 8);
    const int64_t total = req_.length + req_.tail;
    int64_t done = 0;
    std::vector<uint8_t> converted;
    RenderProgress progress(req_, src.Frames());
    const bool ok = bouncer.Run([&](platform::CDiscwaveBouncer& b) {
      if (Playback().abortRequest.load() != 0 || done >= total) return false;
      progress.Step();
      if (EscapeConfirmed() || !src.Render()) {
        SetAbortRequest(1);
        return false;
      }
      const int rendered = static_cast<int>(std::min<int64_t>(src.Frames(), total - done));
      const Blocks blocks = Take(src, rendered);
      const int frames = blocks.frames;
      converted.resize(static_cast<std::size_t>(frames) * 2 * bytes);
      for (int p = 0; p < l_.pairs; ++p) {
        ConvertPair(blocks.data[static_cast<std::size_t>(p)], blocks.isFloat, frames, dvd, converted.data());
        RaisePeaks(blocks, p);
        for (int side = 0; side < 2; ++side) {
          const int stream = b.StreamOfChannel(2 * p + side);
          if (stream < 0) continue;
          platform::CDiscwaveBouncer::StreamBuffer& sb = b.Stream(stream);
          for (int i = 0; i < frames && sb.Room() >= static_cast<std::size_t>(bytes); ++i) {
            std::memcpy(sb.bytes.data() + sb.used, converted.data() + (2 * i + side) * bytes, bytes);
            sb.used += bytes;
          }
        }
      }
      done += rendered;
      return true;
    });
    return ok && Playback().abortRequest.load() == 0;
  }

  // True when the disk refused a block or a channel file's end.
  [[nodiscard]] bool WriteFailed() const { return writeFailed_; }
  // The channel files of a render the disk cut short: they are neither
  // whole nor what was asked for. Call after Close.
  void DeleteWaveFiles() {
    for (auto& f : files_) {
      if (f->exporter == nullptr && f->ownExporter == nullptr) (void)platform::DeleteFile(f->name);
    }
  }

  bool Close() {
    bool ok = true;
    for (auto& f : files_) {
      if (f->writer.IsOpen() && !f->writer.Close()) {
        writeFailed_ = true;
        ok = false;
      }
      // What an aborted render wrote stays, whole, as the wave files do.
      if (f->exporter != nullptr) ok = f->exporter->Finish() != 0 && ok;
      f->exporter = nullptr;
    }
    return ok;
  }

  std::array<int, 6> Peaks() const {
    std::array<int, 6> peaks{};
    if (l_.single) {
      for (int c = 0; c < 6; ++c) peaks[c] = logicalPeaks_[c];
      return peaks;
    }
    for (std::size_t i = 0; i < files_.size() && i < 6; ++i) {
      for (int c : files_[i]->channels) peaks[i] = std::max(peaks[i], logicalPeaks_[c]);
    }
    return peaks;
  }
  const std::vector<std::unique_ptr<OutFile>>& Files() const { return files_; }

 private:
  int Logical(int rendered) const { return rendered + l_.firstLogical; }
  // Rendered channel of file channel k.
  int MapEntry(int k) const {
    if (k < static_cast<int>(req_.channelMap.size())) return req_.channelMap[static_cast<std::size_t>(k)];
    if (!req_.channelMap.empty() || l_.pairs != 3 || k >= 6) return k;
    // The kind-9 stream takes the surround pair before the front pair.
    static constexpr int kKind9[6] = {0, 1, 4, 5, 2, 3};
    // A player takes the channels of an extensible file in the order of
    // their speaker bits: front pair, centre, LFE, surround pair.
    static constexpr int kSpeakerOrder[6] = {2, 3, 0, 1, 4, 5};
    return req_.kind == 9 ? kKind9[k] : kSpeakerOrder[k];
  }

  void RaisePeaks(const Blocks& blocks, int pair) {
    if ((set_.flags & kFlagsPeakReport) == 0) return;
    PairPeaks(blocks.data[static_cast<std::size_t>(pair)], blocks.isFloat, blocks.frames,
              &logicalPeaks_[Logical(2 * pair)], &logicalPeaks_[Logical(2 * pair + 1)]);
  }

  // The rendered blocks of every pair, at the target rate.
  Blocks Take(const BounceSource& src, int frames) {
    Blocks b;
    b.frames = frames;
    b.isFloat = src.IsFloat();
    for (int p = 0; p < l_.pairs; ++p) b.data.push_back(src.Block(p));
    if (converters_.empty() || frames <= 0) return b;
    const int maxOut = static_cast<int>(frames / ratio_) + 256;
    for (int p = 0; p < l_.pairs; ++p) {
      const auto pair = static_cast<std::size_t>(p);
      rateIn_.resize(static_cast<std::size_t>(2) * frames);
      if (b.isFloat) std::memcpy(rateIn_.data(), b.data[pair], rateIn_.size() * sizeof(float));
      else Int16ToFloat(rateIn_.data(), reinterpret_cast<const int16_t*>(b.data[pair]), 2 * frames);
      rateOut_[pair].resize(static_cast<std::size_t>(2) * maxOut);
      const int got = converters_[pair]->Process(rateIn_.data(), rateOut_[pair].data(), frames, maxOut, false, ratio_);
      // Every pair's converter runs the same course, so their counts agree.
      b.frames = p == 0 ? got : std::min(b.frames, got);
      b.data[pair] = reinterpret_cast<const uint8_t*>(rateOut_[pair].data());
    }
    b.isFloat = true;
    return b;
  }

  bool WriteBlocks(const BounceSource& src, int sourceFrames) {
    const Blocks blocks = Take(src, sourceFrames);
    const int frames = blocks.frames;
    if (frames <= 0) return true;
    const int b = l_.isFloat ? 4 : l_.bits / 8;
    converted_.resize(static_cast<std::size_t>(l_.pairs) * frames * 2 * b);
    for (int p = 0; p < l_.pairs; ++p) {
      ConvertPair(blocks.data[static_cast<std::size_t>(p)], blocks.isFloat, frames, l_,
                  converted_.data() + static_cast<std::size_t>(p) * frames * 2 * b);
      RaisePeaks(blocks, p);
    }
    for (auto& f : files_) {
      const int ch = static_cast<int>(f->channels.size());
      out_.resize(static_cast<std::size_t>(frames) * ch * b);
      for (int i = 0; i < frames; ++i) {
        for (int k = 0; k < ch; ++k) {
          const int rendered = f->channels[static_cast<std::size_t>(k)] - l_.firstLogical;
          const uint8_t* from = converted_.data() + (static_cast<std::size_t>(rendered / 2) * frames * 2 +
                                                     static_cast<std::size_t>(2 * i + rendered % 2)) * b;
          std::memcpy(out_.data() + (static_cast<std::size_t>(i) * ch + k) * b, from, b);
        }
      }
      const bool written = f->exporter != nullptr ? f->exporter->Write(out_.data(), static_cast<int>(out_.size())) != 0
                                                  : f->writer.Append(out_.data(), out_.size());
      if (!written) return false;
    }
    return true;
  }

  const MultichannelRequest& req_;
  MultichannelSettings& set_;
  Layout l_;
  std::vector<std::unique_ptr<OutFile>> files_;
  std::array<int, 6> logicalPeaks_{};
  std::vector<uint8_t> converted_;
  std::vector<uint8_t> out_;
  std::vector<std::unique_ptr<CRateConverter>> converters_;
  float ratio_ = 1.0f;
  std::vector<float> rateIn_;
  std::vector<std::vector<float>> rateOut_;
  bool writeFailed_ = false;
};

// The disc project file for discwave; its name, "" when it was not written.
std::string WriteDiscProject(const MultichannelRequest& req, const Layout& l, const Writer& w, bool* startProgram) {
  const std::string name = BaseName(req.target) + ".WX";
  const bool surroundPair = (req.options & kBounceStateBit8) != 0;
  *startProgram = false;
  // The front and the surround pair of a stereo variant are written by two
  // runs into one file, so the surround run keeps what the front run wrote.
  if (!(req.stereoVariant && (surroundPair || l.single))) platform::DeleteFile(name);
  const bool frontRunOnly = req.stereoVariant && !surroundPair && !l.single;
  // The disc's tracks come from the arrangement's CD track markers over the
  // rendered span.
  if (!frontRunOnly) {
    (void)WriteDiscProjectTracks(req.project, nullptr, name, req.start, req.start + req.length + req.tail,
                                 (req.options & kMcOptionSkipCrossfadeTracks) != 0);
  }
  platform::IniFile wx;
  if (!wx.Load(name)) return {};
  wx.SetPath(name);
  if (frontRunOnly) {
    wx.Set("Files", "Left", w.Files()[0]->name);
    wx.Set("Files", "Right", w.Files()[1]->name);
    return wx.Save() ? name : std::string();
  }
  wx.Set("Files", "SampleRate", std::to_string(req.targetRate));
  wx.Set("Files", "BitDepth", std::to_string(l.bits));
  if (l.single) {
    const OutFile& f = *w.Files()[0];
    wx.Set("Files", "Channels", std::to_string(f.channels.size()));
    for (std::size_t k = 0; k < f.channels.size() && k < 6; ++k) wx.Set("Files", kChannels[f.channels[k]].key, f.name);
  } else {
    for (const auto& f : w.Files()) {
      if (f->channels.size() == 1) {
        wx.Set("Files", kChannels[f->channels[0]].key, f->name);
      } else {
        for (int c : f->channels) wx.Set("Files", kChannels[c].key, f->name);
      }
    }
  }
  if (!wx.Save()) return {};
  *startProgram = true;
  return name;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

void ReportStartFailure(unsigned code) {
  char text[96];
  std::snprintf(text, sizeof text, "The program could not be started (error %u).", code);
  platform::GetUserBridge().MessageBox(text, "", 0);
}

// The outside AC-3 encoder on the six channel files.
unsigned RunAc3Encoder(const MultichannelRequest& req, MultichannelSettings& set, const Writer& w) {
  const std::string& program = set.ac3Encoder;
  const std::string file = program.substr(program.rfind('/') + 1);
  const std::string stem = BaseName(file);
  std::string upper = stem;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "DIGI_MC_ENCOD") {
    platform::IniFile ini;
    const std::string iniName = BaseName(program) + ".ini";
    if (ini.Load(iniName)) {
      ini.SetPath(iniName);
      ini.Set("EncodeParams", "ac3AudioCodingMode", "7");
      for (const auto& f : w.Files()) ini.Set("Files", kChannels[f->channels[0]].key, f->name);
      (void)ini.Save();
    }
    set.flags2 &= ~kFlags2Placement;
  }
  const unsigned code = platform::StartProgramIn(
      {program, "-f", BaseName(req.target), "-s", set.dataFolder, "-m7", "-l1"}, FolderOf(program));
  if (code <= 31) ReportStartFailure(code);
  return code;
}

}  // namespace

const char* DiscProjectKey(int renderedChannel) {
  return renderedChannel >= 0 && renderedChannel < 6 ? kChannels[renderedChannel].key : "";
}

uint32_t ChannelMaskOf(const std::vector<int>& channels) {
  uint32_t mask = 0;
  for (int c : channels) {
    if (c < 0 || c >= 6) return 0;
    // The mask says which speaker each channel feeds only when the channels
    // come in the order of their bits; any other order has no speakers.
    if (kChannels[c].speaker <= mask) return 0;
    mask |= kChannels[c].speaker;
  }
  return mask;
}

std::string FormatMultichannelPeakReport(const std::array<int, 6>& peaks, int files) {
  const int largest = *std::max_element(peaks.begin(), peaks.end());
  char line[128];
  std::snprintf(line, sizeof line, "The maximum level amounts to %.1f dB.", PeakDb(largest));
  std::string text = line;
  if (files != 6) return text;
  static constexpr struct {
    const char* format;
    int file;
  } kLines[6] = {{"\n\nFront Left:\t%.2f dB", 2}, {"\nFront Right:\t%.2f dB", 3}, {"\nSurround Left:\t%.2f dB", 4},
                 {"\nSurround Right:\t%.2f dB", 5}, {"\nCenter:\t\t%.2f dB", 0}, {"\nLFE:\t\t%.2f dB", 1}};
  for (const auto& l : kLines) {
    const double db = PeakDb(peaks[static_cast<std::size_t>(l.file)]);
    std::snprintf(line, sizeof line, l.format, db);
    text += line;
    if (db > 0.0) text += "  ( > 0 dB !)";
  }
  return text;
}

MultichannelSettings CurrentMultichannelSettings() {
  MultichannelSettings s;
  const ProjectSettings& p = GetProjectSettings();
  s.flags2 = p.flags2;
  s.flags7 = p.flags7;
  s.discwave = GetProgramFolders().discwave;
  s.ac3Encoder = GetProgramFolders().ac3Encoder;
  s.videoProgram = GetProgramFolders().videoProgram;
  s.dataFolder = platform::DataFolder();
  return s;
}

namespace {

// Room for the files on the target's drive; asks for another name while it
// is missing. False when the user cancels.
bool FindRoom(MultichannelRequest* req, const Layout& l) {
  const int64_t needed = (req->length + req->tail) * (l.bits / 8) * 2 * l.pairs;
  for (;;) {
    const std::string folder = FolderOf(req->target);
    const int64_t free = platform::GetDiskFreeBytes(folder.empty() ? "." : folder);
    if (free < 0 || free >= needed) return true;
    platform::FileDialogRequest dialog;
    dialog.save = true;
    // The name is the base of the files written, which are asked about
    // together once they are named.
    dialog.askReplace = false;
    dialog.title = "Set name for Wave file...";
    dialog.filter = "Wave files (*.wav)|*.wav||";
    dialog.initialName = req->target;
    if (!platform::GetUserBridge().FileDialog(dialog) || dialog.paths.empty()) return false;
    req->target = dialog.paths.front();
  }
}

std::atomic<bool> g_exportRunning{false};

// Marks the export as running for its scope; a nested run leaves the mark
// as the outer one had it.
class ExportRunningScope {
 public:
  ExportRunningScope() : was_(g_exportRunning.exchange(true)) {}
  ~ExportRunningScope() { g_exportRunning.store(was_); }
  ExportRunningScope(const ExportRunningScope&) = delete;
  ExportRunningScope& operator=(const ExportRunningScope&) = delete;

 private:
  bool was_;
};

}  // namespace

bool IsMultichannelExportRunning() { return g_exportRunning.load(std::memory_order_relaxed); }

MultichannelResult BounceMultichannel(const MultichannelRequest& request, MultichannelSettings& settings) {
  const ExportRunningScope running;
  MultichannelResult result;
  MultichannelRequest req = request;
  Layout l;
  l.pairs = req.stereoVariant ? 1 : 3;
  l.files = req.stereoVariant ? 2 : (req.sixChannels ? 6 : 3);
  l.bits = (req.options & kBounce8Bit) != 0    ? 8
           : (req.options & kBounce24Bit) != 0 ? 24
           : ((req.options & kBounce32Bit) != 0 || req.float32) ? 32
                                                                   : 16;
  l.isFloat = l.bits == 32 && req.float32;
  l.single = (req.options & kMcOptionSingleFile) != 0;
  const bool dvd = (req.options & kBounceMultichannel) != 0;
  // Another kind than wave is written by its exporters, which take 16-bit
  // PCM or float; the kind-9 stream of the caller's exporter holds all
  // channels, as the single file does.
  l.encoded = !dvd && req.kind != kAudioKindWave;
  if (l.encoded) {
    l.bits = req.float32 ? 32 : 16;
    l.isFloat = req.float32;
    if (req.kind == kAudioKindMp3Surround && req.exporter != nullptr) l.single = true;
  }
  l.firstLogical = req.stereoVariant ? ((req.options & kBounceStateBit8) != 0 ? 4 : 2) : 0;
  SetAbortRequest(0);
  if (!FindRoom(&req, l)) return result;

  BounceSource& src = GetBounceSource();
  // The float engine hands the files its float mix, so that 24-bit and
  // float files keep more than 16 bits.
  if (req.project == nullptr || !src.Prepare(req.project, l.pairs, req.start, EngineSampleFormat() == kEngineFloat)) {
    return result;
  }
  if (req.stereoVariant) {
    Playback().bounceState.fetch_or((req.options & kBounceStateBit8) != 0 ? kBounceSurroundPair
                                                                                : kBounceFrontPair);
  }
  // Edits still in cached pages must be on disk, where the render reads
  // them; a disk that refuses them ends the export before any file is made.
  if (!FlushPagesBeforeRender(req.project)) {
    src.Finish();
    return result;
  }
  Writer w(req, settings, l);
  bool made = w.Prepare(&result);
  if (made && req.project->pi_Kind == kProjektVirtual && (req.project->pi_Flags & kPiWaveView) == 0 &&
      !GetMixdownSettings().noDiskCachePrep) {
    PrepareDiskCache(req.project, req.start, false, true);
  }
  if (made) made = dvd ? w.RenderDvd() : w.RenderFiles();
  const bool closed = w.Close();
  src.Finish();
  result.peaks = w.Peaks();
  if (w.WriteFailed() && !l.encoded) {
    // A full disk is no abort by the user: nothing of the cut render stays.
    w.DeleteWaveFiles();
    result.files.clear();
    result.ok = false;
    ReportRenderWriteError();
    return result;
  }
  // An aborted render keeps the channel files written so far, whole, but
  // hands nothing to the outside programs; a stream that failed is no result.
  if (!made || Playback().abortRequest.load() != 0) {
    result.ok = closed && !dvd && !result.files.empty();
    return result;
  }
  result.ok = closed;

  const int files = l.files;
  if ((settings.flags7 & kFlags7Discwave) != 0 && (files == 2 || files >= 4) && !settings.discwave.empty()) {
    bool start = false;
    result.discProject = WriteDiscProject(req, l, w, &start);
    if (start) {
      result.programStart = platform::StartProgramIn({settings.discwave, "-f", result.discProject},
                                                     FolderOf(settings.discwave));
      if (result.programStart <= 31) ReportStartFailure(result.programStart);
    }
  }
  if ((settings.flags7 & kFlags7VideoProgram) != 0 && !settings.videoProgram.empty() &&
      platform::FileExists(settings.videoProgram)) {
    bool complete = false;
    result.discProject = WriteDiscProject(req, l, w, &complete);
    if (complete) {
      result.videoProgramTold = OpenVideoProgramWith(result.discProject);
    } else {
      platform::GetUserBridge().MessageBox(
          ResString(21516, "No audio file could be entered into the disc project file."), "", 0);
    }
  }
  if ((settings.flags2 & kFlags2Ac3Encoder) != 0 && files == 6 && !l.single && !settings.ac3Encoder.empty()) {
    result.programStart = RunAc3Encoder(req, settings, w);
  }
  if ((settings.flags & kFlagsPeakReport) != 0) {
    result.peakReport = FormatMultichannelPeakReport(result.peaks, l.single ? 6 : files);
    platform::GetUserBridge().MessageBox(result.peakReport, "", 0);
  }
  return result;
}

void InstallMultichannelBounce() {
  SetMultichannelBounce([](ProjektInfo* project, const BounceRange& range, int rate, int kind, AudioExporter* exporter,
                           uint32_t options, int float32, const std::string& fileName) -> ProjektInfo* {
    MultichannelRequest req;
    req.project = project;
    req.target = fileName;
    req.start = range.left;
    req.tail = range.tail;
    req.length = std::max<int64_t>(range.sourceFrames - range.tail, 0);
    req.targetRate = rate > 0 ? rate : project->pi_Rate;
    req.options = options;
    req.float32 = float32 != 0;
    req.kind = kind;
    req.exporter = exporter;
    if ((options & kBounceMultichannel) != 0) req.aobName = fileName;
    MultichannelSettings settings = CurrentMultichannelSettings();
    settings.flags = GetMixdownSettings().flags;
    const MultichannelResult r = BounceMultichannel(req, settings);
    GetProjectSettings().flags2 = settings.flags2;
    if (!r.ok) return nullptr;
    // Only what a wave project can hold is opened; wider files stay files.
    const bool loadable =
        kind == kAudioKindWave && ((options & (kBounce24Bit | kBounce32Bit)) == 0 || float32 != 0);
    std::vector<ProjektInfo*> results;
    for (const std::string& file : r.files) {
      if (!loadable || (options & kMcOptionSingleFile) != 0) break;
      std::string path = file;
      ProjektInfo* result = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
      if (result != nullptr) results.push_back(result);
    }
    ProjektInfo* first = results.empty() ? nullptr : results.front();
    PlaceMultichannelResults(project, results, range.left, options);
    // Null when nothing could be opened (a stream, one wide file): the
    // source project never stands in for a result a caller may close.
    return first;
  });
}

}  // namespace rx
