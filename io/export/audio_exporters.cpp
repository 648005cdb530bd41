#include "io/export/audio_exporters.h"

#include <exception>
#include <memory>

#include "engine/output/audio_exporter.h"
#include "io/export/mp3_export.h"
#include "io/export/ogg_export.h"

namespace rx {

void InstallAudioExporters() {
  SetAudioExporterFactory([](int kind) -> std::unique_ptr<AudioExporter> {
    // A codec that cannot be set up is a format that cannot be used.
    try {
      switch (kind) {
        case kAudioKindMp3: return std::make_unique<CMP3Export>();
        case kAudioKindOggVorbis: return std::make_unique<COGGExport>();
        default: return nullptr;
      }
    } catch (const std::exception&) {
      return nullptr;
    }
  });
}

}  // namespace rx
