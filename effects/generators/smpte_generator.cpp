/*
 * Writes linear time code into the samples of a wave project and can build that project from the
 * shared settings. GenerateSmpteProject picks a unique name, creates the project and calls
 * GenerateLtc to fill its first track; only when the samples are also on disk does it build the
 * peak levels, redraw and save. If creating or filling fails, the files are removed and null is
 * returned.
 */
#include "effects/generators/smpte_generator.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "effects/generators/wave_generator.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/project/overview.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"

SmpteGeneratorSettings& GetSmpteGeneratorSettings() {
  static SmpteGeneratorSettings settings;
  return settings;
}

namespace rx::gen {

int GenerateLtc(ProjektInfo* project, int64_t length, int32_t code, int32_t rate, const SmpteTime& start) {
  SampleInfo* track = project ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  if (!track) return 0;
  if (rate <= 0) rate = 44100;
  // si_Size counts the samples of both channels, so a stereo track holds half as many frames.
  length = std::min(length, track->si_Channels == 2 ? track->si_Size / 2 : track->si_Size);
  SmpteLtcGenerator g;
  g.Start(LtcRateOfCode(code).type, rate, start);
  std::vector<uint8_t> bytes(static_cast<size_t>(rate));
  VPointer* vp = CreateVPointerAuto(track, 0, kCursorWrite, __FILE__, __LINE__, 1);
  if (!vp) return 0;
  const int channels = track->si_Channels == 2 ? 2 : 1;
  int result = 1;
  for (int64_t done = 0; done < length; done += rate) {
    if (ProcessRunFlag.load() == 0) {
      result = 0;
      // Leaving the loop instead of returning makes sure the cursor is still freed below.
      break;
    }
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(rate, length - done));
    g.Fill(done == 0 ? 0 : 1, bytes.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      // The generator's signed bytes are widened to 16 bits: 64 becomes 16384, half the full
      // scale, and -64 becomes -16384.
      const float v = static_cast<float>(static_cast<int8_t>(bytes[i])) * 256.0f;
      for (int c = 0; c < channels; ++c) WriteVPointerSample16(vp, std::clamp(v, -32768.0f, 32767.0f));
    }
  }
  // The single writes are not checked, so a cursor that stopped on the way is noticed here.
  if (CursorStopped(vp)) result = 0;
  FreeVPointer(vp, __FILE__, __LINE__);
  return result;
}

ProjektInfo* GenerateSmpteProject(const SmpteGeneratorSettings& settings, const std::string& folder) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = static_cast<int64_t>(std::clamp<double>(settings.length, 1.0, static_cast<double>(kLongestGeneratedFrames)));
  r.bits = 16;
  r.flags = 0x62;
  r.channels = 1;
  r.rate = settings.rate > 0 ? settings.rate : 44100;
  r.tempo = 120.0;
  r.ticksPerQuarter = 384;
  r.folder = folder;
  std::string name = kSmpteGeneratorName;
  MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
  r.sourceFile = folder + name;
  r.name = name;
  ProjektInfo* p = CreateProjekt(&r);
  if (!p) {
    ShowCannotOpenProjektMessage();
    RemoveGeneratedFiles(r.sourceFile);
    return nullptr;
  }
  // The samples are written out here: a disk that refuses them fails the
  // generation (see FillProjectWithWaveform).
  if (!GenerateLtc(p, r.length, settings.code, r.rate, settings.start) || !WriteAllPagesForProjekt(p)) {
    (void)CloseProjektAndFiles(p);
    // The project is closed first, so its files are no longer in use when they are removed.
    RemoveGeneratedFiles(r.sourceFile);
    return nullptr;
  }
  ++p->pi_ChangeCount;
  BuildUpperPeakLevels(p, 0, 0, 1);
  RedrawArrangement(p);
  (void)QuickSaveHDProjekt(p);
  return p;
}

}  // namespace rx::gen
