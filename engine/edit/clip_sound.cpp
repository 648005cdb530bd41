#include "engine/edit/clip_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/object_walk.h"
#include "engine/edit/project_tracks.h"
#include "engine/edit/relink.h"
#include "engine/edit/shaped_wave.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"

namespace rx {

namespace {

inline constexpr const char* kClipSoundFailedText =
    "The sound in the Clip could not be copied: the file it was copied from cannot be replaced now!";
inline constexpr const char* kViewSoundFailedText =
    "The sound another file pasted from this one could not be copied: the file cannot be replaced now!";

// The copies made for the clip, open until nothing plays them, with their
// file names: a record freed meanwhile (a view that pasted the clip closed
// the copy when it let go of it) may hold another project by now.
struct Copy {
  ProjektInfo* project;
  std::string file;
};
std::vector<Copy>& Copies() {
  static std::vector<Copy> copies;
  return copies;
}

// An arrangement (a wave view among them) or a step of its history plays it.
bool Played(const ProjektInfo* copy) {
  if (IsSampleInUse(copy)) return true;
  for (const ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    if (IsProjektUsedByVip(a, copy)) return true;
    for (const ProjektInfo* u = ListFirstAs<ProjektInfo>(&a->pi_UndoList); u; u = ListNextAs(u)) {
      if (IsProjektUsedByVip(u, copy)) return true;
    }
  }
  return false;
}

bool Stretched(const PlayListEntry* o) { return o->ple_Stretch > 0.0f && std::fabs(o->ple_Stretch - 1.0f) >= 1e-6f; }

// Every object of `holder` that plays `wave`, those its undo history keeps
// included (each record once).
template <class F>
void ForEachObjectPlaying(ProjektInfo* holder, const ProjektInfo* wave, F&& f) {
  objectwalk::ForEachObjectOf(holder, true, [&](ProjektInfo*, PlayListEntry* o, bool) {
    if (o->ple_Kind == kEntryObject && o->ple_PI == wave) f(o);
  });
}

// The source frames [*low, *high) the objects of `holder` that play `wave`
// read: their windows (with the looped part) and the fades that reach
// beyond them. A stretched object reads by another measure: then the whole
// sound.
bool UsedSpan(ProjektInfo* holder, const ProjektInfo* wave, int64_t* low, int64_t* high) {
  bool any = false, whole = false;
  int64_t lo = wave->pi_Length, hi = 0;
  ForEachObjectPlaying(holder, wave, [&](const PlayListEntry* o) {
    any = true;
    if (Stretched(o)) {
      whole = true;
      return;
    }
    int64_t s = std::min(o->ple_SourceOffset, o->ple_SourceFrom);
    int64_t e = std::max(o->ple_SourceEnd, o->ple_SourceTo);
    if ((o->ple_Flags & 0x40) != 0 && o->ple_LoopEnd > o->ple_LoopStart) {
      s = std::min(s, o->ple_LoopStart);
      e = std::max(e, o->ple_LoopEnd);
    }
    const int64_t reach = std::max<int64_t>(0, o->ple_FadeIn) + std::max<int64_t>(0, o->ple_FadeOut);
    lo = std::min(lo, s - reach);
    hi = std::max(hi, e + reach);
  });
  if (whole) lo = 0, hi = wave->pi_Length;
  *low = std::clamp<int64_t>(lo, 0, wave->pi_Length);
  *high = std::clamp<int64_t>(hi, *low, wave->pi_Length);
  return any;
}

// A file name in the temporary folder that neither a file nor an open
// project has.
std::string FreeName(std::string* folder) {
  std::string f = GetTempFolder();
  if (!f.empty() && f.back() != '/') f += '/';
  *folder = f;
  for (int n = 1;; ++n) {
    const std::string name = "VirtClipSound" + std::to_string(n) + ".wav";
    if (!platform::FileExists(f + name) && FindProjekt(name.c_str(), 3, 0, f.c_str()) == nullptr) return name;
  }
}

// A temporary wave project shaped like `wave` (tracks, channels, width,
// rate) of `frames` frames.
ProjektInfo* MakeCopyProject(const ProjektInfo* wave, int64_t frames) {
  const std::vector<SampleInfo*> tracks = ProjectTracks(wave);
  if (tracks.empty()) return nullptr;
  ShapedWaveRequest r;
  r.frames = frames;
  r.bits = tracks[0]->si_Bits;
  r.name = FreeName(&r.folder);
  r.requestFlags = 0x8;  // no window: nobody but the clip sees it
  ProjektInfo* p = MakeShapedWave(wave, r);
  GlobalNewProjekt = nullptr;
  if (p == nullptr) return nullptr;
  // Its files go when it closes, as the clip's own do, and so does the
  // header that closing writes: nobody opens the copy from it.
  MarkProjektFilesTemporary(p);
  RegisterCreatedFile(projectfile::ProjektFilePath(p), true);
  p->pi_StateFlags |= kPiStateDeleteTemporary;
  p->pi_Rate = wave->pi_Rate;
  return p;
}

bool SameShape(const ProjektInfo* a, const ProjektInfo* b) {
  const std::vector<SampleInfo*> ta = ProjectTracks(a), tb = ProjectTracks(b);
  if (ta.size() != tb.size()) return false;
  for (size_t i = 0; i < ta.size(); ++i) {
    if (ta[i]->si_Channels != tb[i]->si_Channels || ta[i]->si_Bits != tb[i]->si_Bits) return false;
  }
  return true;
}

void Drop(ProjektInfo* copy) {
  if (copy == nullptr || !IsValidPhysicalPI(copy)) return;
  (void)CloseProjektAndFiles(copy);
}

int TrackIndex(const ProjektInfo* p, const SampleInfo* track) {
  const std::vector<SampleInfo*> tracks = ProjectTracks(p);
  const auto at = std::find(tracks.begin(), tracks.end(), track);
  return at == tracks.end() ? -1 : static_cast<int>(at - tracks.begin());
}

// `holder`'s objects of `wave`, its history's too, play `copy` (the same
// shape as `wave`) from now on, `low` frames earlier in it.
void MoveOnto(ProjektInfo* holder, ProjektInfo* wave, ProjektInfo* copy, int64_t low) {
  const std::vector<SampleInfo*> tracks = ProjectTracks(copy);
  bool history = false;
  objectwalk::ForEachObjectOf(holder, true, [&](ProjektInfo*, PlayListEntry* o, bool live) {
    if (o->ple_Kind != kEntryObject || o->ple_PI != wave) return;
    const int k = TrackIndex(wave, o->ple_SI);
    if (k < 0 || k >= static_cast<int>(tracks.size())) return;
    UnLockSample(o->ple_SI);
    o->ple_PI = copy;
    o->ple_SI = tracks[static_cast<size_t>(k)];
    LockSample(o->ple_SI);
    MoveObjectSource(o, -low);
    o->ple_OrigSourceStart = std::max<int64_t>(0, o->ple_OrigSourceStart - low);
    o->ple_OrigSourceEnd = std::max<int64_t>(0, o->ple_OrigSourceEnd - low);
    o->ple_Changed = 1;
    history = history || !live;
  });
  if (history) MarkUndoSnapshotsChanged(holder);
}

// The part of `wave` that `holder`'s objects read goes into a temporary
// wave project of its own, which they play from then on. False (told with
// `failedText`) when the copy could not be made: `holder` is left as it was.
bool GiveOwnSound(ProjektInfo* holder, ProjektInfo* wave, const char* failedText) {
  int64_t low = 0, high = 0;
  if (!UsedSpan(holder, wave, &low, &high)) return true;
  // At least one frame: an object of an empty window still needs a track.
  const int64_t frames = std::max<int64_t>(1, high - low);
  ProjektInfo* copy = MakeCopyProject(wave, frames);
  if (copy == nullptr || !SameShape(wave, copy)) {
    Drop(copy);
    ShowMessageText(failedText, 0x30);
    return false;
  }
  // The user's Escape stops the copy; a copy stopped half way would give
  // silence in place of the sound, so it goes and the save waits.
  const int run = ProcessRunFlag.exchange(1);
  const bool copied = high <= low || CopySampleRangeAllChannels(wave, copy, low, high - low, 0, kFxCopyProjectTextId);
  ProcessRunFlag.store(run);
  if (!copied) {
    Drop(copy);
    ShowMessageText(failedText, 0x30);
    return false;
  }
  Copies().push_back({copy, GetProjektFileName(copy)});
  // The holder holds the same sound as before: nothing of it changed.
  const int32_t changes = holder->pi_ChangeCount;
  MoveOnto(holder, wave, copy, low);
  holder->pi_ChangeCount = changes;
  bool left = false;
  ForEachObjectPlaying(holder, wave, [&](const PlayListEntry*) { left = true; });
  return !left;
}

}  // namespace

bool GiveClipItsOwnSound(ProjektInfo* wave) {
  ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
  if (clip == nullptr || wave == nullptr || !IsProjektUsedByVip(clip, wave)) return true;
  return GiveOwnSound(clip, wave, kClipSoundFailedText);
}

bool PlaysFromWave(ProjektInfo* arrangement, const ProjektInfo* wave) {
  if (arrangement == nullptr || wave == nullptr) return false;
  bool any = false;
  ForEachObjectPlaying(arrangement, wave, [&](const PlayListEntry*) { any = true; });
  return any;
}

bool GiveViewItsOwnSound(ProjektInfo* view, ProjektInfo* wave) {
  if (view == nullptr || wave == nullptr || !PlaysFromWave(view, wave)) return true;
  return GiveOwnSound(view, wave, kViewSoundFailedText);
}

void ReleaseUnusedClipSounds() {
  std::vector<Copy>& copies = Copies();
  for (auto it = copies.begin(); it != copies.end();) {
    ProjektInfo* copy = it->project;
    if (!IsValidPhysicalPI(copy) || GetProjektFileName(copy) != it->file) {
      it = copies.erase(it);
      continue;
    }
    if (Played(copy)) {
      ++it;
      continue;
    }
    it = copies.erase(it);
    Drop(copy);
  }
}

}  // namespace rx
