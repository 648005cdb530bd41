/*
 * Creates a wave project and fills its tracks with a computed tone or noise. GenerateWaveProject
 * turns the settings into a project request, then FillProjectWithWaveform runs GenerateWaveform on
 * each track, has the samples written out, and only then builds the peaks and saves the header. A
 * 0 from any track or from the write-out travels back up, where the new project is closed and its
 * files are removed.
 */
#include "effects/generators/wave_generator.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/project/overview.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/vpointer_holder.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"

// Hands out one object for the whole process, so a change made through the reference is what the
// next caller sees.
GeneratorSettings& GetGeneratorSettings() {
  static GeneratorSettings settings;
  return settings;
}

namespace rx::gen {

namespace {

using Cursor = VPointerHolder;

// The runtime's classic generator: 0..32767, the same series every run.
struct Noise {
  // Each GenerateWaveform call starts a new Noise from this seed, so tracks of equal length and
  // format get the same noise. The first value is 41.
  uint32_t seed = 1;
  int32_t Next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int32_t>((seed >> 16) & 0x7fff);
  }
};

}  // namespace

// NaN and both infinities end up at 0.01 Hz, not at the upper limit. At 44100 Hz a request for
// 30000 Hz gives 22049 Hz.
float HeldFrequency(float frequency, int32_t rate) {
  if (!std::isfinite(frequency) || frequency < 0.01f) frequency = 0.01f;
  const float half = 0.5f * static_cast<float>(rate > 0 ? rate : 44100);
  return frequency >= half ? half - 1.0f : frequency;
}

int GenerateWaveform(ProjektInfo* project, SampleInfo* track, int32_t waveform, float frequency, int32_t level) {
  if (!project || !track) return 0;
  const int channels = track->si_Channels == 2 ? 2 : 1;
  // si_Size counts single values, so a stereo track has half as many frames.
  const int64_t frames = track->si_Size / channels;
  const double fs = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const double P = fs / HeldFrequency(frequency, static_cast<int32_t>(fs));
  const bool isFloat = track->si_Width == 4;
  const double A = isFloat ? 1.0 : 32767.0;
  const double S = isFloat ? 1.0 : 32768.0;
  // Levels above 0 dB count as 0 dB; -6 dB gives a factor of about 0.501.
  const double G = std::pow(10.0, 0.05 * std::min(level, 0));
  Cursor out(track, 0, kCursorWrite);
  if (!out.vp) return 0;
  double c = 0.0;
  double sign = 1.0;
  Noise noise;
  for (int64_t n = 0; n < frames; ++n) {
    // The test also runs at frame 0, so ProcessRunFlag must be nonzero before the call or nothing
    // is written. After that a stop takes effect within 8192 frames.
    if ((n & 8191) == 0 && ProcessRunFlag.load() == 0) return 0;
    double v = 0.0;
    switch (waveform) {
      case kWaveSquare:
        c += 1.0;
        // The excess is carried over rather than cleared, which keeps the pitch exact for broken
        // periods. For 1000 Hz at 44100 Hz half a period is 22.05: the count 23 flips the sign and
        // leaves 0.95.
        if (c > P / 2) {
          c -= P / 2;
          sign = -sign;
        }
        v = sign * A * G;
        break;
      case kWaveTriangle: {
        c += 1.0;
        if (c > P) c -= P;
        // One period runs o from 0 to 4A, and the two folds bend it into a triangle. Their order
        // matters, as the second works on the first one's result: 3A becomes -A, and 4A becomes
        // -2A and then 0.
        double o = c * 4.0 * A / P;
        if (o > A) o = 2.0 * A - o;
        if (o < -A) o = -2.0 * A - o;
        v = o * G;
        break;
      }
      case kWaveSawUp:
      case kWaveSawDown: {
        v = ((2.0 * A / P) * c - A) * G;
        if (waveform == kWaveSawDown) v = -v;
        const double before = c;
        c += 1.0;
        if (before > P) c -= P;
        break;
      }
      case kWaveNoise:
        // Centres the generator's 0..32767 on zero: 0 gives -1, 32767 gives +1.
        v = (noise.Next() - 16383.5) / 16383.5 * A * G;
        break;
      default:  // sine
        // The phase is worked out from n each time, so rounding errors do not add up over a long
        // track.
        v = std::sin(6.283185307 * static_cast<double>(n) / P) * G * S;
        break;
    }
    for (int ch = 0; ch < channels; ++ch) {
      if (waveform == kWaveNoise)
        WriteVPointerSample(out.vp, static_cast<float>(v));
      else
        WriteVPointerSampleDithered(out.vp, static_cast<float>(v));
    }
  }
  return CursorStopped(out.vp) ? 0 : 1;
}

int FillProjectWithWaveform(ProjektInfo* project, int32_t waveform, float frequency, int32_t level) {
  if (!project) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t))
    if (!GenerateWaveform(project, t, waveform, frequency, level)) return 0;
  // The cache writes the samples out later; a disk that refuses them must
  // fail the generation now, not leave a project over a file of silence.
  if (!WriteAllPagesForProjekt(project)) return 0;
  ++project->pi_ChangeCount;
  BuildUpperPeakLevels(project, 0, 0, 1);
  RedrawArrangement(project);
  (void)QuickSaveHDProjekt(project);
  return 1;
}

ProjektInfo* GenerateWaveProject(const GeneratorSettings& settings, const std::string& folder) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = static_cast<int64_t>(std::clamp<double>(settings.length, 1.0, static_cast<double>(kLongestGeneratedFrames)));
  r.bits = settings.resolution == 24 ? 32 : 16;
  const bool disk = settings.storage != 1;
  const bool stereo = settings.channels == 2;
  r.flags = disk ? (stereo ? 0xA2u : 0x62u) : (stereo ? 0x81u : 0x41u);
  // Stays 1 for stereo too; the stereo choice travels in the flag word alone.
  r.channels = 1;
  r.rate = settings.rate > 0 ? settings.rate : 44100;
  r.tempo = 120.0;
  r.ticksPerQuarter = 384;
  r.folder = folder;
  std::string name = kGeneratorName;
  if (disk) {
    // The name is appended to the folder as it stands, so the folder must end with a separator. In
    // memory sourceFile stays empty, which tells the failure paths below that there are no files
    // to remove.
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
    r.sourceFile = folder + name;
  } else {
    name += ".rap";
  }
  r.name = name;
  ProjektInfo* p = CreateProjekt(&r);
  if (!p) {
    ShowCannotOpenProjektMessage();
    if (!r.sourceFile.empty()) RemoveGeneratedFiles(r.sourceFile);
    return nullptr;
  }
  if (!FillProjectWithWaveform(p, settings.waveform, settings.frequency, settings.level)) {
    (void)CloseProjektAndFiles(p);
    // The path comes from the request, because p is already closed here.
    if (!r.sourceFile.empty()) RemoveGeneratedFiles(r.sourceFile);
    return nullptr;
  }
  return p;
}

void RemoveGeneratedFiles(const std::string& path) {
  std::vector<WaveFamilyFile> family;
  (void)ListWaveFileFamily(path, &family);
  // With an error code remove does not throw, so a file that is missing or cannot be deleted does
  // not keep the others from being tried.
  std::error_code ec;
  for (const WaveFamilyFile& f : family) std::filesystem::remove(f.path, ec);
  std::filesystem::remove(path, ec);
}

}  // namespace rx::gen
