/*
 * Converts between the play dialog's controls and one speed factor, keeps that factor in the
 * program ini, and starts plays from dialogs. The conversions are plain arithmetic without shared
 * state. PlayObjectPreview narrows the project's range to an object and then relies on
 * PlayFromDialog, which does the actual toggling through the playback globals and the transport.
 */
#include "engine/playback/play_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/records.h"
#include "engine/playback/object_editor.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/preview_hold.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_transport.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

double LimitSpeedFactor(double factor) { return std::clamp(factor, -2.0, 2.0); }

double SpeedFactorFromScroll(int position) {
  // No position is exactly standstill: the half step keeps the two sides
  // of the centre apart.
  const double offset = position <= 500 ? position - 500.5 : position - 499.5;
  // Each step is worth 0.004: position 500 gives -0.002 and 501 gives 0.006. The ends come to
  // -2.002 and 2.002, which the limit brings back to -2 and 2.
  return LimitSpeedFactor(offset * 0.002 * 2.0);
}

int ScrollFromSpeedFactor(double factor) {
  // Factor 1.0 shows at 750 and -2.0 at 0; the fraction is cut off.
  return std::clamp(static_cast<int>(500.0 + 250.0 * LimitSpeedFactor(factor)), 0, kSpeedScrollMax);
}

double SemitoneFactor(int semitones) {
  // Step by step as the dialog always did, but never more steps than the
  // 16-bit count holds: a typed 2000000000 must not stall the dialog.
  semitones = std::clamp(semitones, -32768, 32767);
  double factor = 1.0;
  // Only one of the two loops runs, depending on the sign. The product is not held to -2..2 here:
  // 24 semitones give about 4.
  for (int i = 0; i < semitones; ++i) factor *= 1.0594631;
  for (int i = 0; i > semitones; --i) factor *= 0.9438743076563968;
  return factor;
}

int TypedSemitones(double typed) {
  // Clamped before rounding: a value beyond the range of long has no
  // rounded form and would come back as any count.
  if (std::isnan(typed)) return 0;
  return static_cast<int>(std::lround(std::clamp(typed, -32768.0, 32767.0)));
}

int16_t SemitonesOfFactor(double factor) {
  if (factor == 0.0) return 0;
  // The sign only tells the direction, so -2.0 shows 12 semitones just as 2.0 does. Zero is caught
  // above because it has no logarithm.
  return static_cast<int16_t>(PitchRatioToSemitones(std::fabs(factor)));
}

int32_t ShownRate(int32_t projectRate, double factor) {
  // Backward play shows a negative rate: 44100 at -0.5 gives -22050.
  return static_cast<int32_t>(std::lround(static_cast<double>(projectRate) * factor));
}

int32_t TypedPlayRate(int32_t typed, int32_t projectRate) {
  if (typed > 48000) return 48000;
  if (typed < 8000) return projectRate;
  return typed;
}

double FactorOfTempo(double resultingTempo, double tempo) {
  if (tempo == 0.0) tempo = 1.0;
  // 150 over 120 gives 1.25. The result is not limited here.
  return resultingTempo / tempo;
}

int PlayBufferOfItem(int item) {
  if (item < 0 || item >= kPlayBufferItems) return 8000;
  return kPlayBufferFrames[item];
}

int PlayBufferItem(int frames) {
  for (int i = 0; i < kPlayBufferItems; ++i) {
    if (kPlayBufferFrames[i] == frames) return i;
  }
  // Item 1 is 8000 frames, the same fallback PlayBufferOfItem uses.
  return 1;
}

int ScrubModeOfItem(int item) {
  const int mode = item + 1;
  return mode > 3 ? 7 : mode;
}

int ScrubModeItem(int mode) {
  if (mode == 7 || mode == 6) return 2;
  return std::clamp(mode - 1, 0, 2);
}

PlayOptionsState& GetPlayOptionsState() {
  static PlayOptionsState state;
  return state;
}

double ReadPlayFactor() {
  const std::string text = platform::GetProfileString(platform::kProgramIni, "Factors", "PlayFactor", "1.0");
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan", so both are turned into 1.0 before the limit is applied.
  if (end == text.c_str() || !std::isfinite(v)) return 1.0;
  return LimitSpeedFactor(v);
}

void WritePlayFactor(double factor) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", LimitSpeedFactor(factor));
  platform::WriteProfileString(platform::kProgramIni, "Factors", "PlayFactor", text);
}

int PlayFromDialog(ProjektInfo* project, int rangeFlag, int sixteenBit) {
  PlaybackGlobals& g = Playback();
  // The ftil states are tested before `playing`, so a pending start is cancelled by the same
  // button press that would otherwise begin a new play.
  if (g.ftil.load() == 1) {
    StopPlayback(0x11);
    return 0;
  }
  if (g.ftil.load() == 2) {
    g.ftil.store(0);
    return 0;
  }
  if (g.playing.load() != 0 || project == nullptr) {
    StopPlayback(0x10);
    return 0;
  }
  SetPlaybackProject(project);
  if (rangeFlag) {
    project->pi_RangeInfo.ri_Left = 0;
    project->pi_RangeInfo.ri_Right = project->pi_Length;
  }
  // Range and play mode are written before either start path below is entered.
  project->pi_PlayMode = sixteenBit ? 0x800008u : 0x8u;
  if (project->pi_Kind == kProjektVirtual && (GetTransportSettings().flags & 0x4)) {
    return StartPlay(project, TransportStartRate(project), kStartNoStatusDialog) != 0 ? 1 : 0;
  }
  if (!PreLoadPlay(project, GetPlaySpeed(), 1)) return 0;
  return StartPreLoadedPlay(project, 0) ? 1 : 0;
}

int PlayObjectPreview(ProjektInfo* project, PlayListEntry* object, int rangeFlag) {
  if (project == nullptr || object == nullptr || Playback().playing.load() != 0) return 0;
  int64_t l = project->pi_RangeInfo.ri_Left, r = project->pi_RangeInfo.ri_Right;
  if (l > r) std::swap(l, r);
  // A range that misses the object, or none, plays the whole object.
  if (!rangeFlag || l == r || r <= object->ple_StartZeit || l >= object->ple_EndZeit) {
    l = object->ple_StartZeit;
    r = object->ple_EndZeit;
  }
  // The range and mode are the preview's only while it plays.
  HoldUserPlayState(project);
  project->pi_RangeInfo.ri_Left = std::max(l, object->ple_StartZeit);
  project->pi_RangeInfo.ri_Right = std::min(r, object->ple_EndZeit);
  // rangeFlag is 0 here, as 1 would overwrite the range just set with the whole project. If no
  // play starts, the held state is given back at once.
  if (PlayFromDialog(project, 0, 0) != 0) return 1;
  GiveBackUserPlayState();
  return 0;
}

}  // namespace rx
