#include "engine/edit/clip_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/fx_engine.h"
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

// The source frames [*low, *high) the clip's objects of `wave` read: their
// windows (with the looped part) and the fades that reach beyond them. A
// stretched object reads by another measure: then the whole sound.
bool UsedSpan(const ProjektInfo* clip, const ProjektInfo* wave, int64_t* low, int64_t* high) {
  bool any = false, whole = false;
  int64_t lo = wave->pi_Length, hi = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&clip->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || o->ple_PI != wave) continue;
      any = true;
      if (Stretched(o)) {
        whole = true;
        continue;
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
    }
  }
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

}  // namespace

bool GiveClipItsOwnSound(ProjektInfo* wave) {
  ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
  if (clip == nullptr || wave == nullptr || !IsProjektUsedByVip(clip, wave)) return true;
  int64_t low = 0, high = 0;
  if (!UsedSpan(clip, wave, &low, &high)) return true;
  // At least one frame: an object of an empty window still needs a track.
  const int64_t frames = std::max<int64_t>(1, high - low);
  ProjektInfo* copy = MakeCopyProject(wave, frames);
  if (copy == nullptr || !SameShape(wave, copy)) {
    Drop(copy);
    ShowMessageText(kClipSoundFailedText, 0x30);
    return false;
  }
  // The user's Escape stops the copy; a copy stopped half way would give
  // the clip silence in place of its sound, so it goes and the save waits.
  const int run = ProcessRunFlag.exchange(1);
  const bool copied = high <= low || CopySampleRangeAllChannels(wave, copy, low, high - low, 0, kFxCopyProjectTextId);
  ProcessRunFlag.store(run);
  if (!copied) {
    Drop(copy);
    ShowMessageText(kClipSoundFailedText, 0x30);
    return false;
  }
  Copies().push_back({copy, GetProjektFileName(copy)});
  const int32_t changes = clip->pi_ChangeCount;
  (void)MoveObjectsBetweenWaves(wave, copy, -low, 0, 0, clip);
  // The clip holds the same sound as before: nothing of it changed.
  clip->pi_ChangeCount = changes;
  return !IsProjektUsedByVip(clip, wave);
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
