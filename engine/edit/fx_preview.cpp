/*
 * Renders or picks the material of an effect preview and hands it to the transport.
 * StartEffectPreview finds the piece, in the wave's range or in the source of the selected object,
 * has PreparePreviewProjekt size the hidden project, runs ProcessFxRange into it and ends in
 * PlayPreview. StartPreviewPlay skips the rendering and plays the project directly. Both ways set
 * PreviewPlayState to 1, which the stop functions read and clear. ProcessRunFlag tells a finished
 * run from a cancelled one. StartEffectPreview and StartPreviewProjektPlay called during playback
 * only stop it, so the caller has to ask a second time to hear anything.
 */
#include "engine/edit/fx_preview.h"

#include <algorithm>
#include <cmath>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/tempprojects.h"
#include "engine/recording/punch_markers.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

constexpr uint32_t kChannelBits = 0x1800;

bool TransportRuns() { return Playback().playing.load() != 0; }

// Takes the first match in track order. A selected object without a source, or with one that is
// not a wave project, is passed over and the search goes on, so callers may use ple_PI as a wave
// unchecked.
PlayListEntry* SelectedObject(ProjektInfo* arrangement) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
      if ((o->ple_Flags & kObjectSelected) && o->ple_PI != nullptr && o->ple_PI->pi_Kind == kProjektWave) return o;
  return nullptr;
}

// Kinds previewed on a copy of the piece, processed in place in the
// preview. Besides the kinds that are always rendered so, every kind whose
// processor works only on the audio in place (the ones an apply also copies
// into a new file before it processes them) goes this way: rendered from
// the source it would change the user's project (swap channels) or find
// nothing in the preview to work on (DC removal of silence).
bool CopyFlagKind(int kind) {
  static constexpr int kKinds[] = {5, 10, 28, 30, 31, 32, 34, 35, 38, 39, kFxPlugInPreview};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds) || IsCopyIntoNewFileKind(kind);
}

double PreviewFactor(int kind) {
  const double f = GetPreviewSettings().speedFactor;
  if (kind == kFxTimeStretch || kind == kFxResample) return f;
  if (kind == kFxPitchShift) return f != 0.0 ? 1.0 / f + 1.0 : 1.0;
  return 1.0;
}

// Differences below 1e-6 count as no stretch, so positions of plain objects are not moved by
// rounding. Zero and negative values also give 1.0.
double Stretch(const PlayListEntry* o) {
  return std::fabs(o->ple_Stretch - 1.0) >= 1e-6 && o->ple_Stretch > 0 ? o->ple_Stretch : 1.0;
}

// A source position of the object, folded back into its loop.
int64_t FoldIntoLoop(const PlayListEntry* o, int64_t t) {
  const int64_t loop = o->ple_LoopEnd - o->ple_LoopStart;
  // With a loop from 100 to 400, position 950 becomes 100 + (950 - 100) % 300 = 350. Positions
  // before the loop end stay as they are, so the part ahead of the loop start is still reachable.
  // The loop > 0 test also keeps the modulo from dividing by zero.
  if ((o->ple_Flags & kObjectLoop) && loop > 0 && t >= o->ple_LoopEnd)
    t = o->ple_LoopStart + (t - o->ple_LoopStart) % loop;
  return t;
}

// Positions become relative to the piece: for 1000 to 5000 a marker at 5000 lands on 4000. Markers
// on either edge are taken. A range must lie wholly inside, so one from 900 to 2000 is left out.
void CopyMarksInto(ProjektInfo* from, ProjektInfo* to, int64_t start, int64_t end) {
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&from->pi_Markers[0]); m; m = ListNextAs(m))
    if (m->ml_Position >= start && m->ml_Position <= end)
      NewCursorEntry(to, m->ml_Position - start, m->ml_Name != nullptr ? m->ml_Name : "", 0);
  for (MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&from->pi_Ranges); r; r = ListNextAs(r)) {
    if (r->ml_Position < start || r->ml_End > end) continue;
    // The first range that cannot be made ends the copying; the preview goes on with those it has.
    if (NewFxRange(to, r->ml_Position - start, r->ml_End - start, r->ml_Name, r->ml_Flags) == nullptr) return;
  }
}

int PlayPreview(ProjektInfo* preview, const ProjektInfo* original, bool ok) {
  // Raised before any early return, because a cancelled run leaves the flag at zero and the next
  // processing would take that for its own cancellation.
  ProcessRunFlag.store(1);
  if (preview == nullptr) return 0;
  // The channel bits come from the project the user works in, the arrangement where there is one,
  // while the preview's other flags stay.
  if (original != nullptr) preview->pi_Flags2 = (preview->pi_Flags2 & ~kChannelBits) | (original->pi_Flags2 & kChannelBits);
  if (!ok) return 0;
  // Only backward play is corrected here; a slow forward speed set by the user is kept.
  if (GetPlaySpeed() < 0.0) SetPlaySpeed(1.0);
  preview->pi_PlayMode = 8;
  if (!PreLoadPlay(preview, 1.0, 1)) return 0;
  const int r = StartPreLoadedPlay(preview, 0);
  if (r) PreviewPlayState() = 1;
  return r;
}

}  // namespace

PreviewSettings& GetPreviewSettings() {
  static PreviewSettings settings;
  return settings;
}

int& PreviewPlayState() {
  static int state = 0;
  return state;
}

// Accepts start and end in either order. A null result means no usable preview: not a wave, the
// preview itself, creation failed or the copy failed. Without `copy` the project only has its
// length and marks, and the caller must fill in the audio.
ProjektInfo* PreparePreviewProjekt(ProjektInfo* wave, int copy, int64_t start, int64_t end) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave) return nullptr;
  if (wave == GetPreviewProjekt()) {
    waveedit::Message(kClipToClipTextId, kPreviewSelfText);
    return nullptr;
  }
  if (end < start) std::swap(start, end);
  ProjektInfo* preview = CreatePreviewProjekt(wave, end - start);
  if (preview == nullptr) return nullptr;
  if (copy && !CopySampleRangeAllChannels(wave, preview, start, end - start, 0, kPreviewCreatingTextId)) return nullptr;
  CopyMarksInto(wave, preview, start, end);
  preview->pi_RangeInfo.ri_Left = 0;
  preview->pi_RangeInfo.ri_Right = preview->pi_Length;
  return preview;
}

// Turns the arrangement's range into a range of the source. A range that misses the object selects
// all of it, and a bare cursor inside it selects from there to its end. For an object from 1000 to
// 5000 with source offset 300, a cursor at 2000 gives 1300 to 4300; a stretch of 2.0 makes that
// 2600 to 8600.
void SetPreviewRangeFromObject(ProjektInfo* source, PlayListEntry* o, ProjektInfo* arrangement) {
  if (source == nullptr || o == nullptr || arrangement == nullptr) return;
  int64_t l = arrangement->pi_RangeInfo.ri_Left, r = arrangement->pi_RangeInfo.ri_Right;
  if (l > r) std::swap(l, r);
  if (r <= o->ple_StartZeit || l >= o->ple_EndZeit) {
    l = o->ple_StartZeit;
    r = o->ple_EndZeit;
  } else if (l == r) {
    r = o->ple_EndZeit;
  }
  l = std::max(l, o->ple_StartZeit);
  r = std::min(r, o->ple_EndZeit);
  const int64_t shift = o->ple_SourceOffset - o->ple_StartZeit;
  l += shift;
  r += shift;
  if ((o->ple_Flags & kObjectLoop) && o->ple_LoopEnd > o->ple_LoopStart) {
    l = FoldIntoLoop(o, l);
    // The start was folded back into the loop, so the end is held at the loop end; only one pass
    // up to there is selected.
    r = std::min(r, o->ple_LoopEnd);
  }
  const double s = Stretch(o);
  source->pi_RangeInfo.ri_Left = static_cast<int64_t>(std::llround(static_cast<double>(l) * s));
  source->pi_RangeInfo.ri_Right = static_cast<int64_t>(std::llround(static_cast<double>(r) * s));
}

int StartEffectPreview(ProjektInfo* project, int kind, void* dialogObject) {
  if (project == nullptr) return 0;
  if (TransportRuns()) {
    StopPlayback(17);
    return 0;
  }
  const bool copy = CopyFlagKind(kind);
  const int processKind = kind == kFxPlugInPreview ? kFxPlugIn : kind;
  double factor = copy ? 1.0 : PreviewFactor(kind);
  const double seconds = std::max(0.0f, GetPreviewSettings().seconds);
  ProjektInfo* source = project;
  PlayListEntry* object = nullptr;
  int64_t start = 0, n = 0;
  const int rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  // The limit is in frames at the project's rate: 5 seconds at 44100 Hz give 220500.
  const int64_t most = static_cast<int64_t>(static_cast<double>(rate) * seconds);
  if (project->pi_Kind == kProjektWave) {
    int64_t l = project->pi_RangeInfo.ri_Left, r = project->pi_RangeInfo.ri_Right;
    if (l > r) std::swap(l, r);
    start = l;
    // The plug-in preview takes the whole range plus its pre-roll and is not cut to the preview
    // length.
    n = kind == kFxPlugInPreview ? GetPreviewSettings().plugInPreRoll + (r - l) : std::min(r - l, most);
  } else {
    object = SelectedObject(project);
    if (object == nullptr) return 0;
    source = object->ple_PI;
    int64_t at = std::clamp(project->pi_RangeInfo.ri_Left, object->ple_StartZeit, object->ple_EndZeit);
    int64_t t = FoldIntoLoop(object, at - object->ple_StartZeit + object->ple_SourceOffset);
    // A looped object can be read up to its loop end, others up to the source end. The cut to the
    // preview length comes before the stretch, so the seconds count in arrangement time and the
    // source piece grows or shrinks with the stretch.
    const int64_t limit = (object->ple_Flags & kObjectLoop) && object->ple_LoopEnd > object->ple_LoopStart
                              ? object->ple_LoopEnd
                              : object->ple_SourceEnd;
    n = std::min(limit - t, most);
    const double s = Stretch(object);
    start = static_cast<int64_t>(std::llround(static_cast<double>(t) * s));
    n = std::max<int64_t>(0, static_cast<int64_t>(std::llround(static_cast<double>(n) * s)));
  }
  // The preview is sized for the result, not the input: 220500 frames with a factor of 1.5 need
  // 330750.
  ProjektInfo* preview = PreparePreviewProjekt(source, copy ? 1 : 0, start,
                                               start + static_cast<int64_t>(std::llround(static_cast<double>(n) * factor)));
  if (preview == nullptr) return 0;
  int ok;
  if (copy) {
    // The piece already lies in the preview at position 0, so source and target are the same
    // project and the range is 0 to n. The other branch reads from the source at its own position.
    ok = ProcessFxRange(preview, preview, dialogObject, nullptr, processKind, 0, 0, n, 0, 0, 1, &factor,
                        object ? 7 : 5, 0, nullptr, 0);
  } else {
    ok = ProcessFxRange(preview, source, dialogObject, nullptr, processKind, 0, start, start + n, 0, 1, 1, &factor,
                        object ? 8 : 6, 0, nullptr, 0);
  }
  // A run the user cancelled may still have returned success, so the flag is asked as well; a
  // half-processed piece is not played.
  ok = ok && ProcessRunFlag.load() != 0;
  if (ok && kind == kFxPitchShift && factor != 0.0) {
    const double f = PreviewFactor(kind);
    const int64_t shorter = f != 0.0 ? static_cast<int64_t>(static_cast<double>(n) / f) : 0;
    ok = SetProjektLength(preview, std::max<int64_t>(0, preview->pi_Length - shorter));
    preview->pi_RangeInfo.ri_Left = 0;
    preview->pi_RangeInfo.ri_Right = preview->pi_Length;
  }
  // Playing starts behind the pre-roll, which was processed but is not meant to be heard.
  if (ok && kind == kFxPlugInPreview) preview->pi_RangeInfo.ri_Left = GetPreviewSettings().plugInPreRoll;
  return PlayPreview(preview, project, ok != 0);
}

int StartPreviewProjektPlay() {
  if (TransportRuns()) {
    StopPlayback(17);
    return 0;
  }
  ProjektInfo* preview = GetPreviewProjekt();
  if (preview == nullptr) return 0;
  // Unlike PlayPreview, this also lifts slow forward speeds to normal.
  if (GetPlaySpeed() < 1.0) SetPlaySpeed(1.0);
  return PlayPreview(preview, nullptr, true);
}

bool StopForEffectPreview() {
  int& state = PreviewPlayState();
  // State 1 is stopped even when the transport does not run yet, which catches a preview about to
  // start. The transport is asked again for the result, since the stop may not have taken effect.
  if (TransportRuns() || state == 1) {
    StopPlayback(17);
    state = 0;
  } else if (state == 2) {
    state = 0;
  }
  return TransportRuns();
}

int StartEffectPreviewPlay(ProjektInfo* project, bool whole) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return 0;
  if (whole) {
    project->pi_RangeInfo.ri_Left = 0;
    project->pi_RangeInfo.ri_Right = project->pi_Length;
  }
  return PlayPreview(project, nullptr, true);
}

int StopPreviewIfPlaying(ProjektInfo* project, int code) {
  if (project == nullptr) return 0;
  if (project->pi_Kind != kProjektWave) {
    PlayListEntry* o = SelectedObject(project);
    if (o == nullptr) return 0;
    // The source's range is set before the state is looked at, so it changes even when the call
    // only stops a preview.
    SetPreviewRangeFromObject(o->ple_PI, o, project);
    project = o->ple_PI;
  }
  int& state = PreviewPlayState();
  if (state == 1) {
    StopPlaybackUnits(1);
    state = 0;
    return 0;
  }
  // A stop already asked for is used up here. The answer is still 0, so the caller does not start
  // a new preview in the same step.
  if (state == 2) {
    state = 0;
    return 0;
  }
  if (TransportRuns()) {
    StopPlaybackUnits(0);
    return 0;
  }
  switch (code) {
    case 3: case 5: case 36: case 38: case 39:
      project->pi_PlayMode = 0;
      break;
    case 7: case 8: case 30: case 31: case 32: case 34: case 101:
      project->pi_PlayMode &= ~0x40u;
      break;
    default:
      break;
  }
  return 1;
}

int StartPreviewPlay(ProjektInfo* project, void* window, int code, int channels) {
  if (project == nullptr) return 0;
  // Read before `project` is replaced by the object's source, which then gets the arrangement's
  // channel bits.
  uint32_t channelBits = project->pi_Flags2 & kChannelBits;
  if (project->pi_Kind != kProjektWave) {
    PlayListEntry* o = SelectedObject(project);
    if (o == nullptr) return 0;
    project = o->ple_PI;
    project->pi_Flags2 = (project->pi_Flags2 & ~kChannelBits) | channelBits;
  }
  // A negative count asks for a choice here: the first track's channels, or 1 without tracks. Some
  // codes then play a project of two tracks as a stereo pair, and others force 2 or 1 whatever the
  // tracks hold.
  if (channels < 0) {
    SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
    int tracks = 0;
    for (SampleInfo* s = first; s; s = ListNextAs(s)) ++tracks;
    channels = first != nullptr ? first->si_Channels : 1;
    if ((code == 8 || code == 30 || code == 32 || code == 34 || code == 101) && tracks == 2) channels = 2;
    if (code == 36 || code == 38 || code == 39) channels = 2;
    if (code == 31) channels = 1;
  }
  PlayProjectDirect(project, reinterpret_cast<uintptr_t>(window), code, channels, 0);
  PreviewPlayState() = 1;
  return 1;
}

}  // namespace rx
