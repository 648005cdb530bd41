#pragma once
// Writers of other file formats than the program's own wave files. The
// mixdown, the e-mail export and the compressed recording hand their blocks
// to an exporter chosen by the kind of file. The engine knows no codec: the
// file-format layer installs the factory at start-up, and a kind without a
// codec here has no exporter.
//
// User-interface thread (the mixdown, the record start); an exporter is
// used by one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rx {

struct ProjektInfo;

// ---- kinds of file ---------------------------------------------------------------------------
inline constexpr int kAudioKindWave = 0;
inline constexpr int kAudioKindMp3 = 1;
inline constexpr int kAudioKindWindowsMedia = 3;
inline constexpr int kAudioKindRealMedia = 4;
inline constexpr int kAudioKindAiff = 5;
inline constexpr int kAudioKindOggVorbis = 7;
inline constexpr int kAudioKindDvdVideo = 8;  // the DVD video stream file
inline constexpr int kAudioKindMp3Surround = 9;
inline constexpr int kAudioKindAac = 10;

// ".wav" unless the kind has its own (".mp3", ".ogg", ".vob", ...).
[[nodiscard]] std::string GetExportFileExtension(int kind);
// The display name of a kind ("Wave" for the kinds without one).
[[nodiscard]] const char* GetExportFormatName(int kind);
// The string id of the kind's file-dialog filter (21265, the wave files',
// for a kind without one of its own).
[[nodiscard]] int GetExportFilterStringId(int kind);
// True for the kinds whose files the program opens again as a project:
// wave, MP3 and Ogg Vorbis.
[[nodiscard]] bool CanReloadExportKind(int kind);

// ---- the exporter ----------------------------------------------------------------------------
// The stream an exporter is opened with (tag 1 PCM, 3 IEEE float).
struct ExportStreamFormat {
  int formatTag = 1;
  int channels = 2;
  int rate = 44100;
  int bits = 16;
  int blockAlign = 4;
  int bytesPerSecond = 176400;
};
// The stream of `channels` interleaved channels of `bits` bits (IEEE float
// or PCM) at `rate`, its block and byte rate worked out from those.
[[nodiscard]] ExportStreamFormat MakeExportStreamFormat(int channels, int rate, int bits, bool isFloat);

// What a file's tags say (the first CD track of a project).
struct ExportTags {
  std::string title, artist, album, year, genre, comment;
  [[nodiscard]] bool Empty() const {
    return title.empty() && artist.empty() && album.empty() && year.empty() && genre.empty() && comment.empty();
  }
};
// The tags of a project: its first CD track marker's name and CD text;
// empty without one.
[[nodiscard]] ExportTags ReadExportTags(const ProjektInfo* project);

class AudioExporter {
 public:
  virtual ~AudioExporter() = default;
  // Begins the file. Below 0: the format cannot be written (nothing made).
  [[nodiscard]] virtual int Open(const std::string& path, const ExportStreamFormat& format) = 0;
  // Whole frames of the opened format. 0 on failure.
  [[nodiscard]] virtual int Write(const void* data, int bytes) = 0;
  // Completes the file under its name; 0 on failure (nothing is left then).
  [[nodiscard]] virtual int Finish() = 0;
  // Drops an unfinished file. An exporter that writes under the name itself
  // removes that file; one that writes beside it removes only its own work.
  virtual void Discard(const std::string& path);
  // The set-up before Open: enable 0 takes the kind's defaults; quality is
  // the kind's own measure. 0 when the exporter refuses it.
  [[nodiscard]] virtual int Configure(int enable, int quality) {
    (void)enable;
    (void)quality;
    return 1;
  }
  // Tags the file written next with the project's tags (before Open).
  virtual void SetTagsFrom(const ProjektInfo* project) { (void)project; }
};

// Told when a kind has no exporter here or its exporter refuses the stream.
inline constexpr const char* kExportFormatUnusableText =
    "This Audio Format cannot be used. Please install the correct Runtime Modules for this codec.";

// The formats are installed by the file-format layer; a kind without a
// factory has no exporter (null).
using AudioExporterFactory = std::function<std::unique_ptr<AudioExporter>(int kind)>;
void SetAudioExporterFactory(AudioExporterFactory factory);
[[nodiscard]] std::unique_ptr<AudioExporter> CreateAudioExporter(int kind);
// Opens the exporter's file: below 0 when there is no exporter or it
// refuses the format.
[[nodiscard]] int ExporterBeginFile(AudioExporter* exporter, const std::string& path, const ExportStreamFormat& format,
                                    int kind);

}  // namespace rx
