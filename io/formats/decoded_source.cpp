/*
 * Tests a wave project's source flags and turns them into a format name; the name is looked up
 * only after the test passes.
 */
#include "io/formats/decoded_source.h"

namespace rx {

namespace {
constexpr uint32_t kDecodedSource = kSiReader | kSiMpegSource | kSiVorbisSource | kSiMp3Source | kSiAiffSource;
}  // namespace

bool IsProjectSourceDecoded(const ProjektInfo* project) {
  return project != nullptr && project->pi_Kind == kProjektWave && (project->pi_FileFlags & kDecodedSource) != 0;
}

std::string DecodedSourceFormatName(const ProjektInfo* project) {
  if (!IsProjectSourceDecoded(project)) return {};
  const uint32_t f = project->pi_FileFlags;
  // The order decides when several flags are set: the first match names the format.
  if (f & kSiMp3Source) return "MP3";
  if (f & kSiVorbisSource) return "Ogg Vorbis";
  if (f & kSiAiffSource) return "AIFF";
  if (f & kSiMpegSource) return "MPEG";
  return "24 Bit PCM";
}

}  // namespace rx
