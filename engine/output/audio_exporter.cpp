/*
 * Maps kinds of file to their extension, name and dialog filter, gathers tags from a project's
 * markers, and creates exporters through one process-wide factory. SetAudioExporterFactory stores
 * that factory, CreateAudioExporter calls it under the same mutex, and ExporterBeginFile opens
 * what it returned. Until a factory is installed, CreateAudioExporter returns null.
 */
#include "engine/output/audio_exporter.h"

#include <cstring>
#include <mutex>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/services/cd_markers.h"
#include "platform/base/files.h"

namespace rx {

namespace {

// A function-local static is built on first use, so a factory can be installed even from another
// unit's static initialisation.
std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}
AudioExporterFactory& Factory() {
  static AudioExporterFactory f;
  return f;
}

// The file-dialog filters of the string table.
constexpr int kFilterWave = 21265;
constexpr int kFilterMp3 = 672;
constexpr int kFilterAiff = 19403;
constexpr int kFilterOgg = 19410;

}  // namespace

std::string GetExportFileExtension(int kind) {
  switch (kind) {
    case kAudioKindMp3:
    case kAudioKindMp3Surround: return ".mp3";
    case kAudioKindWindowsMedia: return ".wma";
    case kAudioKindRealMedia: return ".rm";
    case kAudioKindAiff: return ".aif";
    case kAudioKindOggVorbis: return ".ogg";
    case kAudioKindDvdVideo: return ".vob";
    case kAudioKindAac: return ".aac";
    default: return ".wav";
  }
}

const char* GetExportFormatName(int kind) {
  switch (kind) {
    case kAudioKindMp3: return "MP3";
    case kAudioKindWindowsMedia: return "Windows Media";
    case kAudioKindRealMedia: return "RealMedia";
    case kAudioKindAiff: return "AIFF";
    case kAudioKindOggVorbis: return "Ogg Vorbis";
    case kAudioKindDvdVideo: return "DVD Video";
    case kAudioKindMp3Surround: return "MP3 Surround";
    case kAudioKindAac: return "AAC";
    default: return "Wave";
  }
}

int GetExportFilterStringId(int kind) {
  switch (kind) {
    case kAudioKindMp3:
    case kAudioKindMp3Surround: return kFilterMp3;
    case kAudioKindAiff: return kFilterAiff;
    case kAudioKindOggVorbis: return kFilterOgg;
    default: return kFilterWave;
  }
}

bool CanReloadExportKind(int kind) {
  return kind == kAudioKindWave || kind == kAudioKindMp3 || kind == kAudioKindOggVorbis;
}

ExportTags ReadExportTags(const ProjektInfo* project) {
  ExportTags tags;
  if (project == nullptr) return tags;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (!IsCdTrackMarker(m)) continue;
    if (m->ml_Name != nullptr) tags.title = m->ml_Name;
    if (const MarkerCdExtension* cd = m->ml_CdExt; cd != nullptr) {
      // The texts are fixed fields: a full one has no terminator.
      auto text = [](const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); };
      tags.artist = text(cd->artist, sizeof cd->artist);
      tags.album = text(cd->album, sizeof cd->album);
      tags.year = text(cd->year, sizeof cd->year);
      tags.genre = text(cd->genre, sizeof cd->genre);
    }
    // The first CD track marker settles the tags even if it lacks a name or CD text; the fields it
    // cannot fill stay empty.
    break;
  }
  return tags;
}

void AudioExporter::Discard(const std::string& path) { (void)platform::DeleteFile(path); }

void SetAudioExporterFactory(AudioExporterFactory factory) {
  std::lock_guard lock(FactoryMutex());
  Factory() = std::move(factory);
}

// The mutex stays held while the factory runs and is not recursive, so a factory must not call
// this function or SetAudioExporterFactory. An empty std::function is tested first because calling
// it would throw.
std::unique_ptr<AudioExporter> CreateAudioExporter(int kind) {
  std::lock_guard lock(FactoryMutex());
  return Factory() ? Factory()(kind) : nullptr;
}

ExportStreamFormat MakeExportStreamFormat(int channels, int rate, int bits, bool isFloat) {
  ExportStreamFormat f;
  f.formatTag = isFloat ? 3 : 1;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  // Each sample takes whole bytes, rounded up: 20 bits need (20 + 7) / 8 = 3, so a stereo frame is
  // 6 bytes and 48000 Hz gives 288000 bytes per second.
  f.blockAlign = channels * ((bits + 7) / 8);
  f.bytesPerSecond = f.blockAlign * rate;
  return f;
}

int ExporterBeginFile(AudioExporter* exporter, const std::string& path, const ExportStreamFormat& format, int kind) {
  (void)kind;
  // A null exporter gives -1, in the same below-0 range as a refused format, so the result of
  // CreateAudioExporter can be passed in unchecked.
  if (exporter == nullptr || path.empty()) return -1;
  return exporter->Open(path, format);
}

}  // namespace rx
