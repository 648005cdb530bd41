#include "engine/edit/room_sim.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/channel_ops.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/range_walk.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"

namespace rx {

namespace {

using edit_detail::Running;

constexpr uint32_t kMessageError = 0x10;
constexpr uint32_t kServedByReader = 0x20000000;

std::string Title(const std::string& name) { return name.substr(0, name.size() - GetPathExtension(name).size()); }
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

SampleInfo* FirstTrack(const ProjektInfo* p) { return p ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr; }

// A source the simulation may append to: an "_FX" file of its own that is
// not read-only.
bool IsOwnFxSource(const ProjektInfo* p) {
  const std::string title = Title(p->pi_Name);
  return title.size() >= 4 && EndsWith(Upper(title), "_FX") && !(p->pi_Flags & kPiNoWrite);
}

double StretchOf(const PlayListEntry* o) { return o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0; }
int64_t ToSamples(const PlayListEntry* o, int64_t t) {
  return static_cast<int64_t>(static_cast<double>(t) * StretchOf(o));
}
int64_t ToTime(const PlayListEntry* o, int64_t s) { return static_cast<int64_t>(static_cast<double>(s) / StretchOf(o)); }

// The source range the object plays (its loop for a looped object), in
// source samples.
void SourceRange(const PlayListEntry* o, int64_t* a, int64_t* b) {
  const bool loop = (o->ple_Flags & kObjectLoop) && o->ple_LoopEnd > o->ple_LoopStart;
  *a = ToSamples(o, loop ? o->ple_LoopStart : o->ple_SourceOffset);
  *b = ToSamples(o, loop ? o->ple_LoopEnd : o->ple_SourceEnd);
}

// The object plays [at, at + frames) of its source (samples) from now on;
// its loop moves with it.
void RepointObject(PlayListEntry* o, ProjektInfo* source, int64_t at) {
  const int64_t shift = ToTime(o, at) - ((o->ple_Flags & kObjectLoop) ? o->ple_LoopStart : o->ple_SourceOffset);
  if (o->ple_PI != source) {
    if (FindProjektOfSample(o->ple_SI) != nullptr) UnLockSample(o->ple_SI);
    o->ple_PI = source;
    o->ple_SI = FirstTrack(source);
    LockSample(o->ple_SI);
  }
  o->ple_SourceOffset += shift;
  o->ple_SourceEnd += shift;
  o->ple_SourceFrom += shift;
  o->ple_SourceTo += shift;
  o->ple_FadeInAnchor += shift;
  o->ple_FadeOutAnchor += shift;
  if (o->ple_Flags & kObjectLoop) {
    o->ple_LoopStart += shift;
    o->ple_LoopEnd += shift;
    ScaleLoopToSourceSamples(o);
  }
  UpdateObjectDerivedPositions(o, 3, 0x20000);
  o->ple_Changed = 1;
}

PlayListEntry* FirstSelected(ProjektInfo* vip, int* trackIndex) {
  int t = 0;
  for (SampleInfo* s = FirstTrack(vip); s; s = ListNextAs(s), ++t) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&s->si_Objects); o; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjectSelected) && o->ple_SI != nullptr && o->ple_PI != nullptr) {
        *trackIndex = t;
        return o;
      }
    }
  }
  return nullptr;
}

ProjektInfo* OpenWaveByTitle(const std::string& folder, const std::string& title) {
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    if (Upper(Title(p->pi_Name)) == Upper(title) && std::string(p->pi_Folder) == folder) return p;
  }
  return nullptr;
}

// A new wave project shaped like `source` (tracks, rate, bits, storage).
ProjektInfo* NewWaveLike(const ProjektInfo* source, const std::string& path, int64_t frames) {
  const std::filesystem::path full(path);
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = frames;
  const SampleInfo* s = FirstTrack(source);
  r.bits = s->si_Bits > 0 ? s->si_Bits : 16;
  r.flags = (source->pi_FileFlags & 0x7FFFFF & ~(kSiOpenExisting | kServedByReader));
  if (s->si_Channels == 2) r.flags |= kSiStereo;
  r.channels = s->si_Channels == 2 ? 1 : edit_detail::TrackCount(source);
  r.name = full.filename().string();
  r.folder = full.parent_path().string() + "/";
  r.rate = source->pi_Rate;
  r.tempo = source->pi_Tempo;
  return CreateProjekt(&r);
}

// The impulse project of the pass, by the installed pairing or the names.
ProjektInfo* PairFor(ProjektInfo* impulse, int pass, CAudioEffect** chain) {
  CAudioEffect* c = chain != nullptr ? *chain : nullptr;
  return GetSurroundRoomHooks().pairImpulses ? GetSurroundRoomHooks().pairImpulses(impulse, pass, c)
                                             : PairSurroundImpulses(impulse, pass, c);
}

}  // namespace

SurroundRoomHooks& GetSurroundRoomHooks() {
  static SurroundRoomHooks hooks;
  return hooks;
}

ProjektInfo* PairSurroundImpulses(ProjektInfo* impulse, int pass, CAudioEffect*) {
  if (impulse == nullptr) {
    ShowMessageText(kNoSurroundFilesText, kMessageError);
    return nullptr;
  }
  const std::string title = Title(impulse->pi_Name);
  const std::string upper = Upper(title);
  const std::string want = pass == 0 ? kFrontSurroundSuffix : kRearSurroundSuffix;
  const std::string other = pass == 0 ? kRearSurroundSuffix : kFrontSurroundSuffix;
  if (EndsWith(upper, want)) return impulse;
  if (!EndsWith(upper, other)) {
    ShowMessageText(kNoSurroundFilesText, kMessageError);
    return nullptr;
  }
  const std::string companion = title.substr(0, title.size() - other.size()) + want;
  const std::string folder = impulse->pi_Folder;
  if (ProjektInfo* open = OpenWaveByTitle(folder, companion)) return open;
  const std::string file = folder + companion + ".wav";
  if (std::filesystem::exists(file)) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.flags = kSiDisk | kSiWaveFile | kSiOpenExisting;
    r.name = companion + ".wav";
    r.folder = folder;
    r.sourceFile = file;
    r.show = 0;
    if (ProjektInfo* p = CreateProjekt(&r)) return p;
  }
  ShowMessageText(pass == 0 ? kNoFrontSurroundFileText : kNoRearSurroundFileText, kMessageError);
  return nullptr;
}

namespace {

// The simulation of the first selected object. `prepare` (when given) runs
// first inside the arrangement's step, so that a failure takes back what it
// did to the object too.
int SimulateOnObject(ProjektInfo* vip, SurroundRoomSettings* settings, int bothPasses, CAudioEffect** chain,
                     const std::function<bool(PlayListEntry*)>& prepare) {
  if (vip == nullptr || vip->pi_Kind != kProjektVirtual || settings == nullptr) return 0;
  int t = 0;
  PlayListEntry* o = FirstSelected(vip, &t);
  if (o == nullptr) return 0;
  ArrangementEditStep step;
  if (!step.Begin(vip)) return 0;
  // A file made here goes once the objects no longer play from it.
  ProjektInfo* madeFx = nullptr;
  std::string madePath;
  const auto fail = [&step, &madeFx, &madePath] {
    step.Fail(nullptr);
    if (madeFx != nullptr) {
      MarkProjektFilesTemporary(madeFx);
      CloseProjekt(madeFx, 1);
    }
    periphery::UnmarkMadeForViewEditsIfGone(madePath);
    ProcessRunFlag.store(1);
    return 0;
  };
  if (prepare && !prepare(o)) return fail();

  // The material goes into an "_FX" file of its own unless it is one.
  ProjektInfo* src = o->ple_PI;
  if (!IsOwnFxSource(src)) {
    int64_t a = 0, b = 0;
    SourceRange(o, &a, &b);
    // An open FX project of the name continues when it has the source's
    // shape and may be written; a file of that name is never made anew.
    ProjektInfo* fx = nullptr;
    const std::string path = FindFxFileFor(
        src, vip, kFxRoomSim,
        [src](ProjektInfo* q) {
          const SampleInfo *a = FirstTrack(src), *b = FirstTrack(q);
          return b != nullptr && !(q->pi_Flags & kPiNoWrite) && q->pi_Rate == src->pi_Rate &&
                 b->si_Bits == a->si_Bits && b->si_Channels == a->si_Channels &&
                 edit_detail::TrackCount(q) == edit_detail::TrackCount(src);
        },
        &fx);
    if (path.empty()) {
      ShowCannotOpenProjektMessage();
      return fail();
    }
    int64_t write = 0;
    if (fx != nullptr) {
      write = fx->pi_Length;
      if (!SetProjektLength(fx, write + (b - a))) return fail();
      step.OnRollBack([fx, write] { (void)SetProjektLength(fx, write); });
    } else {
      // Made for a wave view's unsaved edits: marked before it exists.
      (void)periphery::MarkMadeForViewEdits(path, vip);
      madePath = path;
      fx = NewWaveLike(src, path, b - a);
      if (fx == nullptr) return fail();
      madeFx = fx;
    }
    ProcessRunFlag.store(1);
    if (!CopySampleRangeAllChannels(src, fx, a, b - a, write, kFxCopyProjectTextId) || !Running()) return fail();
    RepointObject(o, fx, write);
    src = fx;
  }

  // The rear object, on the next track (made when missing).
  SetActiveProject(src);
  SourceRange(o, &src->pi_RangeInfo.ri_Left, &src->pi_RangeInfo.ri_Right);
  while (vip->pi_Mode < t + 2) {
    if (CreateTrackLike(vip, GetTrack(vip, vip->pi_Mode - 1)) == nullptr) return fail();
  }
  PlayListEntry* rear = CopyObject(o);
  if (rear == nullptr) return fail();
  rear->ple_Id = NewObjectId();
  rear->ple_Flags &= ~kObjectSelected;
  rear->ple_Changed = 1;  // the copy holds its source already
  InsertObjectSorted(rear, GetTrack(vip, t + 1));

  // A failure sets the source's length back.
  int64_t a = 0, b = 0;
  const int64_t before = src->pi_Length;
  step.OnRollBack([src, before] { (void)SetProjektLength(src, before); });
  ProjektInfo* impulse = settings->impulse;
  for (int pass = bothPasses ? 0 : 1; pass < 2; ++pass) {
    impulse = PairFor(impulse, pass, chain);
    if (impulse == nullptr) return fail();
    settings->impulse = impulse;
    PlayListEntry* target = pass == 0 ? o : rear;
    SourceRange(target, &a, &b);
    const int64_t end = src->pi_Length;
    if (!SetProjektLength(src, end + (b - a))) return fail();
    src->pi_RangeInfo.ri_Left = a;
    src->pi_RangeInfo.ri_Right = b;
    double factor = 1.0;
    ProcessRunFlag.store(1);
    const int kind = chain != nullptr ? kFxChain : kFxRoomSim;
    if (!ProcessFxRange(src, src, settings, target, kind, 0, a, b, end, 1, 0, &factor, 3, 0, chain, 0) ||
        !Running()) {
      return fail();
    }
    RepointObject(target, src, end);
    src->pi_RangeInfo.ri_Left = end;
    src->pi_RangeInfo.ri_Right = end + (b - a);
    MarkFxRegion(vip, src, target, end, end + (b - a), kFxRoomSim);
  }
  // The appended material is one insert step of the source's range undo.
  RangeEditStep waveStep;
  if (!waveStep.Take(src, before, src->pi_Length, before, src->pi_Length, kUndoStepInsert, 0)) return fail();
  waveStep.Keep();
  ++vip->pi_ChangeCount;
  // The rear track's place and routing belong to the step, so that a redo
  // gives the track back as the simulation leaves it.
  if (GetSurroundRoomHooks().setTrackRearPlacement) GetSurroundRoomHooks().setTrackRearPlacement(vip, t + 1);
  if (!(vip->pi_Flags2 & kPi2NoSurroundRouting) && GetSurroundRoomHooks().setTrackSurround) {
    GetSurroundRoomHooks().setTrackSurround(vip, t + 1);
  }
  step.Commit({kSpaceSimulatorTextId, "Space simulator"});
  RedrawVipsUsingProjekt(src, 0);
  return 1;
}

}  // namespace

int ApplySurroundRoomSimToObject(ProjektInfo* vip, SurroundRoomSettings* settings, int bothPasses,
                                 CAudioEffect** chain) {
  return SimulateOnObject(vip, settings, bothPasses, chain, nullptr);
}

bool ApplySurroundRoomSim(ProjektInfo* project, SurroundRoomSettings* settings, int bothPasses, int64_t start,
                          int64_t end, CAudioEffect** chain) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return false;
  int t = 0;
  PlayListEntry* o = FirstSelected(project, &t);
  if (o != nullptr && FirstTrack(o->ple_PI)->si_Channels != 2 && edit_detail::TrackCount(o->ple_PI) == 1) {
    // An incomplete impulse pair ends the job before the material is made
    // stereo, so that a refusal leaves the object as it was.
    ProjektInfo* impulse = settings != nullptr ? settings->impulse : nullptr;
    for (int pass = bothPasses ? 0 : 1; pass < 2; ++pass)
      if ((impulse = PairFor(impulse, pass, chain)) == nullptr) return false;
    if (project->pi_Flags & kPiWaveView) {
      // The wave view's file becomes stereo under an "_FX" name no open
      // project and no file has yet.
      ProjektInfo* taken = nullptr;
      const std::string path = FindFxFileFor(o->ple_PI, project, 255, [](ProjektInfo*) { return false; }, &taken);
      if (path.empty()) {
        ShowCannotOpenProjektMessage();
        return false;
      }
      // The object plays the stereo file inside the simulation's step: a
      // failure puts it back on its file, and the stereo file goes.
      (void)periphery::MarkMadeForViewEdits(path, project);
      ProjektInfo* stereo = nullptr;
      const int done = SimulateOnObject(project, settings, bothPasses, chain, [&](PlayListEntry* object) {
        if (!ConvertMonoToStereoProjekt(object->ple_PI, start, end, 0, &stereo, path.c_str())) return false;
        RepointObject(object, stereo, ToSamples(object, object->ple_SourceOffset) - start);
        return true;
      });
      if (done != 1 && stereo != nullptr && FindVipUsingWave(stereo) == nullptr) {
        MarkProjektFilesTemporary(stereo);
        CloseProjekt(stereo, 1);
      }
      if (done != 1) periphery::UnmarkMadeForViewEditsIfGone(path);
      return done == 1;
    }
    if (!ConvertMonoToStereoProjekt(project, 0, 0, 0, nullptr, nullptr)) return false;
  }
  return ApplySurroundRoomSimToObject(project, settings, bothPasses, chain) == 1;
}

}  // namespace rx
