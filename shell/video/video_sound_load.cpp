/*
 * Turns the sound of a video into a wave file and that file into an object on the arrangement's
 * current track. OfferVideoSound checks the project and the file, asks the user, and splits the
 * project's offset into a track position and a number of seconds to skip. WriteVideoSoundBeside
 * decodes from there on and hands back a path, empty on failure. The wave is then opened as a
 * project of its own and made active for the insertion, after which the former active project
 * returns.
 */
#include "shell/video/video_sound_load.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/requesters.h"
#include "engine/output/multichannel_wave.h"
#include "engine/project/objects.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/recording/record_objects.h"
#include "platform/base/files.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/video/sound_decoder.h"
#include "shell/video/video_link.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<folder>/<name without extension>.wav", then " 2", " 3", ... before the
// extension until a name is free.
std::string FreeWavePath(const std::string& videoPath) {
  // A dot counts as the start of an extension only behind the last slash: "/clips/take.avi" gives
  // "/clips/take", while "/clips.v2/take" stays whole.
  const size_t slash = videoPath.find_last_of('/');
  const size_t dot = videoPath.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? videoPath.substr(0, dot)
                               : videoPath;
  for (int n = 1; n < 1000; ++n) {
    const std::string path = stem + (n == 1 ? "" : " " + std::to_string(n)) + ".wav";
    struct stat st {};
    // lstat looks at a link itself, so a name held by a dangling symbolic link counts as taken
    // too.
    if (::lstat(path.c_str(), &st) != 0) return path;
  }
  return {};
}

}  // namespace

std::string WriteVideoSoundBeside(const std::string& videoPath, double skipSeconds) {
  auto sound = video::SoundDecoder::OpenPath(videoPath);
  if (!sound) return {};
  const std::string path = FreeWavePath(videoPath);
  if (path.empty()) return {};
  WaveFileWriter writer;
  WaveFileFormat format;
  format.channels = sound->Channels();
  format.rate = sound->Rate();
  format.bits = 16;
  if (!writer.Create(path, format)) {
    (void)platform::DeleteFile(path);
    return {};
  }
  // Frames before the skip are dropped as they come.
  auto skip = static_cast<int64_t>(std::llround(std::max(skipSeconds, 0.0) * sound->Rate()));
  int64_t written = 0;
  bool ok = true;
  std::vector<int16_t> block;
  while (ok && sound->Read(&block)) {
    const auto frames = static_cast<int64_t>(block.size()) / sound->Channels();
    // The skip is used up across blocks: with 1500 frames to skip and blocks of 1024, the first
    // block is dropped whole, and the second loses 476 frames and gives 548.
    const int64_t from = std::min(skip, frames);
    skip -= from;
    // An empty block also ends here, since 0 equals 0, so Append never gets zero bytes.
    if (from == frames) continue;
    const size_t first = static_cast<size_t>(from * sound->Channels());
    ok = writer.Append(block.data() + first, (block.size() - first) * sizeof(int16_t));
    written += frames - from;
  }
  // Close stands first so that it runs even after a failed Append. A skip that reaches past the
  // end of the sound leaves written at 0 and counts as failure.
  ok = writer.Close() && ok && !sound->Failed() && written > 0;
  if (!ok) {
    (void)platform::DeleteFile(path);
    return {};
  }
  return path;
}

PlayListEntry* OfferVideoSound(ProjektInfo* arrangement, const std::string& videoPath) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual || !IsAviPath(videoPath)) return nullptr;
  // Opened only as a test and released at once, so that no question is asked for a video without
  // decodable sound.
  if (!video::SoundDecoder::OpenPath(videoPath)) return nullptr;
  CTwoReq question("Would you load the audio track from the video \"" + NameOf(videoPath) + "\" into your project ?",
                   "Load audio", "Continue", 0);
  if (question.DoModal() != 1) return nullptr;
  // A video that starts before the arrangement (negative offset) has its
  // sound placed where the video's start lies; one that starts later has
  // the sound up to the arrangement's start left out.
  const int64_t offset = arrangement->pi_SmpteOffset;
  // At 44100 Hz an offset of -88200 gives position 88200 and no skip; an offset of 88200 gives
  // position 0 and a skip of 2.0 seconds.
  const int64_t position = offset < 0 ? -offset : 0;
  const int rate = arrangement->pi_Rate > 0 ? arrangement->pi_Rate : 44100;
  const double skip = offset > 0 ? static_cast<double>(offset) / rate : 0.0;
  arrangement->pi_RangeInfo.ri_Left = arrangement->pi_RangeInfo.ri_Right = position;
  const std::string wavePath = WriteVideoSoundBeside(videoPath, skip);
  if (wavePath.empty()) {
    AfxMessageBox(("The sound of the video could not be written beside it.\n\n\"" + videoPath + "\"").c_str(), MB_OK);
    return nullptr;
  }
  ProjektInfo* wave = OpenFileByType(wavePath, 0, 1, nullptr, nullptr, kOpenNotShown);
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return nullptr;
  ProjektInfo* active = GetActiveProject();
  SetActiveProject(wave);
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  // The sound takes its place on the track as a take would: what lay there
  // is cut away, so the video's sound is not heard over the old one.
  const double ratio = wave->pi_Rate > 0 ? static_cast<double>(rate) / wave->pi_Rate : 1.0;
  // The wave's length in samples of the arrangement's rate: 480000 at 48000 Hz become 441000 at
  // 44100 Hz.
  const auto length = static_cast<int64_t>(std::llround(static_cast<double>(wave->pi_Length) * ratio));
  (void)ClearTrackSpan(arrangement, arrangement->pi_CurrentTrack, 1, position, 0, length);
  PlayListEntry* o = InsertNewObject(arrangement, position, arrangement->pi_CurrentTrack, 0, 0, 0,
                                     NameOf(wavePath).c_str(), 1, nullptr, kFadeDefaults, 0);
  // Restored whether or not an object was placed.
  SetActiveProject(active);
  if (o != nullptr) (void)CreateUndoProjekt(arrangement, kTextLoadVideoSound, 0, 0, 0);
  return o;
}

}  // namespace rx
