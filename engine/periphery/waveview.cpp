#include "engine/periphery/waveview.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/cd_text.h"
#include "engine/edit/clip_sound.h"
#include "engine/edit/compaction.h"
#include "engine/import/loader.h"
#include "engine/output/mixdown.h"
#include "engine/output/object_mixdown.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/marker_source.h"
#include "engine/services/periph_mixdown.h"
#include "engine/services/periph_tracks.h"
#include "engine/services/periph_wavemarkers.h"
#include "engine/services/project_engine.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx::periphery {
namespace {

constexpr int kRenderFiles = 10;

std::string Title(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}


bool IsView(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0;
}

void SetText(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }


void Link(ProjektInfo* view, ProjektInfo* wave) {
  SetText(view->pi_Name, sizeof view->pi_Name, Title(wave->pi_Name) + wave->pi_SampleExt);
  SetText(view->pi_SampleExt, sizeof view->pi_SampleExt, wave->pi_SampleExt);
  SetText(view->pi_Folder, sizeof view->pi_Folder, wave->pi_Folder);
  std::memcpy(view->pi_DiscText, wave->pi_DiscText, sizeof view->pi_DiscText);
  (void)CopyProjectCdText(wave, view);
  wave->pi_Flags |= kPiWaveView;
  view->pi_LinkedWaveProjekt = wave;
  view->pi_ViewOptionSet = 2;
  view->pi_Flags = (view->pi_Flags & ~0x12000u) | 0x4001000u;
  view->pi_Displays = 1;
  view->pi_ActiveDisplay = 0;
}

// The wave project as the view's only object at 0, over its whole length.
PlayListEntry* PlaceWave(ProjektInfo* view, ProjektInfo* wave) {
  ProjektInfo* previous = GetActiveProject();
  const RangeInfo keptRange = wave->pi_RangeInfo;
  MarkerListEntry* keptEntry = wave->pi_CurrentRangeEntry;
  wave->pi_CurrentRangeEntry = nullptr;
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  SetActiveProject(wave);
  PlayListEntry* o = InsertNewObject(view, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeNoRatios, 1);
  SetActiveProject(previous);
  wave->pi_RangeInfo = keptRange;
  wave->pi_CurrentRangeEntry = keptEntry;
  if (o != nullptr) SetObjectName(o, "");
  return o;
}

// Removes every object of the view's first track; the source projects they
// played from.
std::vector<ProjektInfo*> ClearFirstTrack(ProjektInfo* view) {
  std::vector<ProjektInfo*> sources;
  SampleInfo* track = GetTrack(view, 0);
  if (track == nullptr) return sources;
  while (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects)) {
    if (o->ple_Kind == kEntryObject && o->ple_PI != nullptr &&
        std::find(sources.begin(), sources.end(), o->ple_PI) == sources.end()) {
      sources.push_back(o->ple_PI);
    }
    DeleteVipObject(view, track, o);
  }
  return sources;
}

bool UsedByAnyArrangement(const ProjektInfo* wave) { return FindVipUsingWave(wave) != nullptr; }

// Closes a project nothing uses any more; true when it is gone.
bool CloseUnused(ProjektInfo* wave) {
  if (!IsValidPhysicalPI(wave) || UsedByAnyArrangement(wave) || IsSampleInUse(wave)) return false;
  if (wave->pi_Window != nullptr) {
    CloseProjekt(wave, 0);
  } else {
    DeleteProjekt(wave);
  }
  return !IsValidPhysicalPI(wave);
}

void DeleteRenderFiles(const ProjektInfo* wave) {
  for (int n = 0; n < kRenderFiles; ++n) DeleteWaveFiles(RenderFileName(wave, n), 0);
}

bool PlaysProject(const ProjektInfo* arrangement, const ProjektInfo* project) {
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_PI == project) return true;
    }
  }
  return false;
}

// A render of the view that nothing plays any more: neither the view nor
// a step of its history (kept or undone) nor another arrangement holds an
// object of it, and no cursor reads it. A later stroke's render took its
// place, so its number may be used again.
bool RenderLeftOver(const ProjektInfo* view, const ProjektInfo* render) {
  if (IsSampleInUse(render) || FindVipUsingWave(render) != nullptr) return false;
  if (PlaysProject(view, render)) return false;
  for (const ProjektInfo* s = ListFirstAs<ProjektInfo>(&view->pi_UndoList); s; s = ListNextAs(s)) {
    if (PlaysProject(s, render)) return false;
  }
  return true;
}

ProjektInfo* FindOpenByFile(const std::string& path) {
  if (SysBase == nullptr) return nullptr;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
    if (GetProjektFileName(w) == path) return w;
  }
  return nullptr;
}

// PCM that a reader of its WAV file decodes (24 bits into float samples).
bool IsReadPcm(const SampleInfo* s) {
  return (s->si_Flags & kSiReader) != 0 && s->si_Extension != nullptr && s->si_Extension->sfi_Reader != nullptr &&
         s->si_Extension->sfi_ReaderKind == 0;
}

// A render or a save keeps the resolution the file stores: 8, 16, 24 or
// 32-bit PCM (a work copy holds the last as float), or 32-bit float.
bool FormatOf(const ProjektInfo* wave, MixdownFormat* f) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  if (s == nullptr) return false;
  f->channels = std::clamp(s->si_Channels, 1, 2);
  f->rate = wave->pi_Rate;
  const bool read24 = IsReadPcm(s);
  const bool int32 = wave->pi_SourceIntegerBits == 32;
  f->floatOutput = !read24 && !int32 && s->si_Bits == 32;
  f->bits = int32 ? 32 : read24 ? 24 : s->si_Bits <= 8 ? 8 : 16;
  return true;
}

// Audio decoded from a compressed file: writing it back needs its encoder.
bool IsCompressedSource(const ProjektInfo* wave) {
  constexpr uint32_t kCompressed = kSiMp3Source | kSiMpegSource | kSiVorbisSource | kSiAiffSource;
  const SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  if ((wave->pi_FileFlags & kCompressed) != 0) return true;
  return (wave->pi_FileFlags & kSiReader) != 0 && (s == nullptr || !IsReadPcm(s));
}

// A file this run made to hold an edit's result (effect and render files
// carry "_FX" in their names). Any other file, the user's own among them,
// is never deleted for a view.
bool IsMadeForEdits(const std::string& file) {
  return IsCreatedFile(file) && GetPathFileName(file).find("_FX") != std::string::npos;
}

// Every file of the family of the wave file at `path` (its samples, parts,
// overviews and project file), as far as they exist.
std::vector<std::string> FamilyFiles(const std::string& path) {
  std::vector<std::string> out;
  std::vector<WaveFamilyFile> family;
  if (!ListWaveFileFamily(path, &family)) return out;
  for (const WaveFamilyFile& f : family) {
    if (platform::FileExists(f.path)) out.push_back(f.path);
  }
  return out;
}

// Every wave project the view or a step of its history plays, other than
// `wave`.
std::vector<ProjektInfo*> EditSources(const ProjektInfo* view, const ProjektInfo* wave) {
  std::vector<ProjektInfo*> out;
  auto collect = [&](const ProjektInfo* arrangement) {
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
      for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind == kEntryObject && o->ple_PI != nullptr && o->ple_PI != wave &&
            std::find(out.begin(), out.end(), o->ple_PI) == out.end()) {
          out.push_back(o->ple_PI);
        }
      }
    }
  };
  collect(view);
  for (const ProjektInfo* step = ListFirstAs<ProjektInfo>(&view->pi_UndoList); step; step = ListNextAs(step)) {
    collect(step);
  }
  return out;
}

// The view lets go of its history and of the objects of its first track.
// The sources they played that nothing else uses are closed, and the files
// this run made for the view's edits go with them.
void ReleaseEditSources(ProjektInfo* view, const ProjektInfo* wave) {
  const std::vector<ProjektInfo*> sources = EditSources(view, wave);
  DeleteAllUndoSnapshots(view);
  (void)ClearFirstTrack(view);
  for (ProjektInfo* s : sources) {
    if (!IsValidPhysicalPI(s)) continue;
    const std::string file = GetProjektFileName(s);
    const bool madeForEdits = IsMadeForEdits(file);
    const std::vector<std::string> made = madeForEdits ? FamilyFiles(file) : std::vector<std::string>{};
    // A render the view made holds nothing of the user's that is not in
    // the view (saved or dropped by now) and its files go right after:
    // closing it must not ask whether to save it.
    const int32_t changes = s->pi_ChangeCount;
    if (madeForEdits) s->pi_ChangeCount = 0;
    if (!CloseUnused(s)) {
      s->pi_ChangeCount = changes;
      // Another arrangement plays it on: kept on purpose, no longer the
      // view's. One only still read keeps its mark and goes at the next
      // open after the run.
      if (UsedByAnyArrangement(s)) UnmarkMadeForViewEdits(file);
      continue;
    }
    DeleteWaveFiles(file, 0);
    for (const std::string& f : made) (void)platform::DeleteFile(f);
    UnmarkMadeForViewEditsIfGone(file);
  }
}

// The overview and project files of the wave files at `paths` (not the
// samples themselves).
std::vector<WaveFamilyFile> SideFiles(std::initializer_list<std::string> paths) {
  std::vector<WaveFamilyFile> out;
  for (const std::string& path : paths) {
    std::vector<WaveFamilyFile> family;
    if (!ListWaveFileFamily(path, &family)) continue;
    for (const WaveFamilyFile& f : family) {
      if ((f.role == WaveFamilyFile::kPeak || f.role == WaveFamilyFile::kProject) && platform::FileExists(f.path))
        out.push_back(f);
    }
  }
  return out;
}

// A save over the file that stops before the rename: the rendered copy
// goes with the overview and header its open made beside it, so that the
// folder holds what it held before the save.
void DropRendered(const std::string& rendered) {
  for (const WaveFamilyFile& f : SideFiles({rendered})) (void)platform::DeleteFile(f.path);
  (void)platform::DeleteFile(rendered);
}

// Opens the overview files the wave project holds for writing, through the
// names they have now (see MmioOpenForWritingNow).
void KeepOverviewHandlesWritable(ProjektInfo* wave) {
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples); s; s = ListNextAs(s)) {
    for (SampleInfo* level = s->si_Peak; level != nullptr; level = level->si_Peak) {
      if ((level->si_Flags & kSiDisk) && level->si_Extension != nullptr) {
        (void)MmioOpenForWritingNow(level->si_Extension->sfi_Handle);
      }
    }
  }
}

// The WAVE file a wave project plays in place and the bytes of its data
// chunk: the file its markers can be written into. False for anything else
// (samples decoded by a reader, split or separate channel files, RAM).
bool MarkerFileOf(const ProjektInfo* wave, std::string* file, int64_t* dataBytes) {
  const SampleInfo* track = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  if (wave->pi_Mode != 1 || track == nullptr || !(track->si_Flags & kSiDisk) || (track->si_Flags & kSiReader) ||
      track->si_Extension == nullptr || track->si_Extension->sfi_Name[0] == 0 ||
      track->si_Extension->sfi_Reader != nullptr) {
    return false;
  }
  *file = track->si_Extension->sfi_Name;
  const int64_t width = track->si_FileWidth > 0 ? track->si_FileWidth : track->si_Width;
  *dataBytes = width * track->si_Size;
  return true;
}

// While it lives, the wave project holds the view's markers, ranges and
// marked range in place of its own, so that the chunks it builds for the
// view's rendered file carry them beside its own texts, tempo and loops.
// Its own come back however the write ends.
class ViewMarkersLent {
 public:
  ViewMarkersLent(ProjektInfo* wave, const ProjektInfo* view) : wave_(wave) {
    for (int i = 0; i < 3; ++i) ListInit(&kept_[i], &counts_[i]);
    for (int i = 0; i < 2; ++i) {
      ListMoveAll(&wave->pi_Markers[i], &wave->pi_MarkerCount[i], &kept_[i], &counts_[i], kListIndexLists);
    }
    ListMoveAll(&wave->pi_Ranges, &wave->pi_RangeCount, &kept_[2], &counts_[2], kListIndexLists);
    range_ = wave->pi_RangeInfo;
    current_ = wave->pi_CurrentRangeEntry;
    if (wave->pi_SampleLoops != nullptr && wave->pi_SampleLoopBytes > 0) {
      loops_.assign(wave->pi_SampleLoops, wave->pi_SampleLoops + wave->pi_SampleLoopBytes);
    }
    wave->pi_CurrentRangeEntry = nullptr;
    ReplaceMarkers(view, wave);
    wave->pi_RangeInfo = view->pi_RangeInfo;
  }
  ~ViewMarkersLent() {
    for (int i = 0; i < 2; ++i) {
      FreePlayList(&wave_->pi_Markers[i], &wave_->pi_MarkerCount[i], 0);
      ListMoveAll(&kept_[i], &counts_[i], &wave_->pi_Markers[i], &wave_->pi_MarkerCount[i], kListIndexLists);
    }
    FreePlayList(&wave_->pi_Ranges, &wave_->pi_RangeCount, 0);
    ListMoveAll(&kept_[2], &counts_[2], &wave_->pi_Ranges, &wave_->pi_RangeCount, kListIndexLists);
    wave_->pi_RangeInfo = range_;
    wave_->pi_CurrentRangeEntry = current_;
    if (!loops_.empty() && wave_->pi_SampleLoops != nullptr &&
        wave_->pi_SampleLoopBytes == static_cast<int64_t>(loops_.size())) {
      std::memcpy(wave_->pi_SampleLoops, loops_.data(), loops_.size());
    }
  }
  ViewMarkersLent(const ViewMarkersLent&) = delete;
  ViewMarkersLent& operator=(const ViewMarkersLent&) = delete;

 private:
  ProjektInfo* wave_;
  ListHeader kept_[3];
  int32_t counts_[3] = {};
  RangeInfo range_{};
  MarkerListEntry* current_ = nullptr;
  std::vector<uint8_t> loops_;
};

// The message of a save that could not write its file.
void ShowCannotWrite(const std::string& path, int error) { ShowCannotWriteFile(path, error, 0x10); }

ProjektInfo* OpenRendered(const std::string& path) {
  std::string p = path;
  return LoadHDProjekt(p, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
}

// Moves every object from `position` on back by `length`, splitting the one
// across it, and keeps the track sorted by start. `except` stays put.
void MakeRoomAt(SampleInfo* track, int64_t position, int64_t length, PlayListEntry* except) {
  ObjectListEdit edit;
  std::vector<PlayListEntry*> crossing;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject && o != except && o->ple_StartZeit < position && o->ple_EndZeit > position) {
      crossing.push_back(o);
    }
  }
  for (PlayListEntry* o : crossing) (void)SplitObjectAt(nullptr, track, o, position, 0, 0);
  std::vector<PlayListEntry*> all;
  bool plain = true;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind != kEntryObject) {
      plain = false;
      continue;
    }
    all.push_back(o);
    if (o != except && o->ple_StartZeit >= position) {
      o->ple_StartZeit += length;
      o->ple_EndZeit += length;
    }
  }
  if (!plain) return;  // other entries keep their places; only objects are sorted
  std::stable_sort(all.begin(), all.end(),
                   [](const PlayListEntry* a, const PlayListEntry* b) { return a->ple_StartZeit < b->ple_StartZeit; });
  for (PlayListEntry* o : all) ListRemove(&o->node, &track->si_ObjectCount, kListIndexLists);
  for (PlayListEntry* o : all) ListAddTail(&track->si_Objects, &o->node, &track->si_ObjectCount, kListIndexLists);
}

}  // namespace

void ReplaceMarkers(const ProjektInfo* from, ProjektInfo* to) {
  for (int i = 0; i < 2; ++i) {
    FreePlayList(&to->pi_Markers[i], &to->pi_MarkerCount[i], 0);
    CopyMarkersInRange(&from->pi_Markers[i], &to->pi_Markers[i], &to->pi_MarkerCount[i], 0,
                       std::max(from->pi_Length, to->pi_Length));
  }
  FreePlayList(&to->pi_Ranges, &to->pi_RangeCount, 0);
  CopyMarkersInRange(&from->pi_Ranges, &to->pi_Ranges, &to->pi_RangeCount, 0, std::max(from->pi_Length, to->pi_Length));
}

std::string RenderFileName(const ProjektInfo* wave, int number) {
  if (wave == nullptr) return {};
  return JoinPath(wave->pi_Folder, Title(wave->pi_Name) + "_FX_" + std::to_string(number) + ".wav");
}

ProjektInfo* GetLinkedWaveProjekt(const ProjektInfo* view) {
  if (view == nullptr || view->pi_LinkedWaveProjekt == nullptr) return nullptr;
  return IsValidPhysicalPI(view->pi_LinkedWaveProjekt) ? view->pi_LinkedWaveProjekt : nullptr;
}

ProjektInfo* FindVipForWaveProjekt(const ProjektInfo* wave) {
  if (wave == nullptr || SysBase == nullptr) return nullptr;
  for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    if (a->pi_LinkedWaveProjekt == wave) return a;
  }
  return nullptr;
}

bool GetViewVipFileName(const ProjektInfo* view, std::string* out) {
  const ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr) return false;
  std::string path = GetProjektFileName(wave);
  MakeMirrorPath(path);
  SetExtensionVIP(path, true);
  *out = path;
  return true;
}

bool GetViewWaveFormat(const ProjektInfo* view, ViewWaveFormat* out) {
  const ProjektInfo* wave = GetLinkedWaveProjekt(view);
  const SampleInfo* s = wave ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (s == nullptr) return false;
  out->channels = s->si_Channels;
  out->bits = s->si_Bits;
  out->rate = wave->pi_Rate;
  return true;
}

bool IsProjektReadOnly(const ProjektInfo* project) {
  if (project == nullptr) return false;
  if (IsView(project)) {
    const ProjektInfo* wave = GetLinkedWaveProjekt(project);
    return wave != nullptr && platform::IsReadOnly(GetProjektFileName(wave));
  }
  return (project->pi_Flags & kPiReadOnlyData) != 0;
}

// The settings words live in memory for the run (the transport holds the
// engine's copy): an option changed in the dialogs applies at once, and
// the ini is no authority until the next start.
bool IsWaveProjektModeOption() { return (GetTransportSettings().flags3 & kFlags3WaveProjectMode) != 0; }

ProjektInfo* BuildVipFromWaveProjekt(ProjektInfo* wave, bool keepWindow) {
  if (wave == nullptr || wave->pi_Kind != kProjektWave || (wave->pi_FileFlags & 0x8008)) return nullptr;
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = wave->pi_Length;
  r.folder = wave->pi_Folder;
  r.name = Title(wave->pi_Name) + wave->pi_SampleExt;
  r.bits = 16;
  r.rate = wave->pi_Rate;
  r.channels = 1;
  r.templateIndex = (GetTransportSettings().flags4 & 0x400) ? 2 : 10;
  r.requestFlags = kReqWaveView;
  ProjektInfo* view = SendNewProjectCommand(&r);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (view == nullptr) return nullptr;
  if (wave->pi_Window != nullptr && !keepWindow) ShowProjektWindow(wave, 0);
  Link(view, wave);
  if (keepWindow) return view;
  // From here on the file changes only when the view is saved: edits of
  // the view go into files of their own, never into the wave's data. The
  // view is named by the file, so Save goes back into it.
  wave->pi_Flags |= kPiShownAsView;
  view->pi_HasFile = 1;
  ReplaceMarkers(wave, view);
  if (PlaceWave(view, wave) == nullptr) {
    wave->pi_Flags &= ~(kPiWaveView | kPiShownAsView);
    DeleteProjekt(view);
    return nullptr;
  }
  view->pi_ChangeCount = 0;
  CreateUndoProjekt(view, kNewProjectTextId, kUndoForce, 0, 0);
  return view;
}

int ToggleWaveAndVipView(ProjektInfo* project, bool toView, ProjektInfo** out) {
  if (out != nullptr) *out = project;
  if (project == nullptr) return 0;
  if (toView) {
    if (project->pi_Kind != kProjektWave) return 1;
    if (project->pi_FileFlags & 0x8) {
      ShowMessageText("Not available in Midi-Projects !", 0x30);
      return 0;
    }
    if (project->pi_Mode > 1) return 0;
    QuickSaveHDProjekt(project);
    ProjektInfo* view = FindVipForWaveProjekt(project);
    if (view == nullptr) view = BuildVipFromWaveProjekt(project, false);
    if (view == nullptr) return 0;
    project->pi_Flags = (project->pi_Flags & ~0x10000000u) | kPiWaveView | kPiShownAsView;
    view->pi_RangeInfo = project->pi_RangeInfo;
    ActivateProjektWindow(view, 0);
    if (out != nullptr) *out = view;
    return 1;
  }
  if (!IsView(project)) return 1;
  ProjektInfo* view = project;
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr) return 1;
  if (wave->pi_FileFlags & kSiReader) {
    ShowMessageText("Compressed audio files cannot be switched to the Destructive Editing Mode !", 0x30);
    return 0;
  }
  if (view->pi_ChangeCount != 0 || (view->pi_Flags & 0x8000000)) {
    platform::RequesterRequest q;
    q.buttons = 3;
    q.text = "The project must saved before this action.";
    q.captions = {"Save project", "Cancel", "Save &as"};
    const int answer = platform::GetUserBridge().Requester(q);
    if (answer == 0) {
      if (SaveWaveView(view, nullptr, false) == 0) return 0;
    } else if (answer == 2) {
      platform::FileDialogRequest d;
      d.save = true;
      d.title = "Save project as...";
      d.initialFolder = view->pi_Folder;
      d.initialName = view->pi_Name;
      if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty()) return 0;
      if (SaveWaveView(view, d.paths.front().c_str(), false) == 0) return 0;
    } else {
      return 0;
    }
    wave = GetLinkedWaveProjekt(view);
    if (wave == nullptr) return 0;
  }
  std::memcpy(wave->pi_DiscText, view->pi_DiscText, sizeof wave->pi_DiscText);
  (void)CopyProjectCdText(view, wave);
  const RangeInfo range = view->pi_RangeInfo;
  ClearFirstTrack(view);
  DeleteRenderFiles(wave);
  std::string vip;
  if (GetViewVipFileName(view, &vip)) (void)platform::DeleteFile(vip);
  view->pi_LinkedWaveProjekt = nullptr;
  CloseProjekt(view, 0);
  wave->pi_Flags = (wave->pi_Flags & ~(kPiWaveView | kPiShownAsView)) | 0x10000000u;
  wave->pi_RangeInfo = range;
  ShowProjektWindow(wave, 1);
  ActivateProjektWindow(wave, 0);
  QuickSaveHDProjekt(wave);
  if (out != nullptr) *out = wave;
  return 1;
}

bool ViewPlaysItsWaveWhole(const ProjektInfo* view) {
  const ProjektInfo* wave = GetLinkedWaveProjekt(view);
  const SampleInfo* track = GetTrack(view, 0);
  const PlayListEntry* o = track != nullptr ? ListFirstAs<PlayListEntry>(&track->si_Objects) : nullptr;
  if (wave == nullptr || o == nullptr || ListNextAs(o) != nullptr || o->ple_PI != wave) return false;
  const bool unstretched = o->ple_Stretch <= 0.0f || o->ple_Stretch == 1.0f;
  return o->ple_StartZeit == 0 && o->ple_SourceOffset == 0 && o->ple_EndZeit >= view->pi_Length && unstretched;
}

bool IsWaveViewOfPcmFile(const ProjektInfo* view) {
  if (view == nullptr || view->pi_Kind != kProjektVirtual || (view->pi_Flags & kPiWaveView) == 0) return false;
  const ProjektInfo* wave = GetLinkedWaveProjekt(view);
  return wave != nullptr && wave != view && !IsCompressedSource(wave);
}

namespace {

using KeptHeaders = std::vector<std::pair<std::string, std::string>>;  // path, bytes

// The header and overview files beside the file and beside the copy
// rendered to replace it describe other sound than the file holds once the
// copy takes its place: each is listed in `stale` when given, and with
// `remove` goes now, the file's own header kept in `headers` so that a
// refused rename can put it back.
void TakeSideFiles(const std::string& path, const std::string& rendered, bool remove,
                   std::vector<std::string>* stale, KeptHeaders& headers) {
  const std::vector<WaveFamilyFile> own = SideFiles({path});
  for (const WaveFamilyFile& f : SideFiles({path, rendered})) {
    if (stale != nullptr) stale->push_back(f.path);
    if (!remove) continue;
    const bool ofFile =
        std::any_of(own.begin(), own.end(), [&](const WaveFamilyFile& o) { return o.path == f.path; });
    std::string bytes;
    if (ofFile && f.role == WaveFamilyFile::kProject && platform::ReadWholeFile(f.path, bytes)) {
      headers.emplace_back(f.path, std::move(bytes));
    }
    (void)platform::DeleteFile(f.path);
  }
}

// The rendered copy takes the file's place. A refused rename leaves the
// file and its header as they were, removes the copy and says why: 0.
int RenameIntoPlace(const std::string& rendered, const std::string& path, const KeptHeaders& headers) {
  errno = 0;
  if (platform::RenameFile(rendered, path, true) != platform::FileResult::kOk) {
    const int why = errno;
    for (const auto& [header, bytes] : headers) (void)platform::WriteFileAtomically(header, bytes);
    (void)platform::DeleteFile(rendered);
    ShowCannotWrite(path, why);
    return 0;
  }
  return 1;
}

// The mark of a save's work file goes when the save is over and the file
// is gone (renamed into place or dropped); one that could not be removed
// keeps it, so that the next open removes the file.
struct WorkFileMark {
  std::string made;
  WorkFileMark() = default;
  WorkFileMark(const WorkFileMark&) = delete;
  WorkFileMark& operator=(const WorkFileMark&) = delete;
  ~WorkFileMark() {
    if (!made.empty()) UnmarkMadeForViewEditsIfGone(made);
  }
};

// A copy rendered beside the file it replaces takes that file's place.
// 1 when the copy is in place.
int PlaceCopy(const std::string& rendered, const std::string& path, bool beside) {
  if (!beside) return 1;
  KeptHeaders headers;
  TakeSideFiles(path, rendered, true, nullptr, headers);
  return RenameIntoPlace(rendered, path, headers);
}

}  // namespace

int SaveWaveView(ProjektInfo* view, const char* target, bool copyOnly) {
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr) return 0;
  const std::string wavePath = GetProjektFileName(wave);
  const std::string path = target != nullptr && *target ? std::string(target) : JoinPath(view->pi_Folder, view->pi_Name);
  const bool overwrite = path == wavePath;
  if (overwrite && copyOnly) return 0;
  if (overwrite && IsProjektReadOnly(view)) {
    ShowMessageText("This is a Read-Only project! Use 'project info...' in the Menu 'file>project-Information' "
                    "to change its status.",
                    0x30);
    return 0;
  }
  if (IsCompressedSource(wave)) {
    ShowMessageText("Compressed audio files cannot be saved this way !", 0x30);
    return 0;
  }
  // A file the user made read-only is not replaced by Save As either (a
  // rename over it would go through).
  if (!overwrite && platform::FileExists(path) && platform::IsReadOnly(path)) {
    ShowCannotWrite(path, EACCES);
    return 0;
  }
  if (overwrite) {
    // The wave project is closed and opened again on its new data; another
    // arrangement playing from it would lose its source.
    // Another file's view that plays sound pasted from this one saves that
    // sound into its own file and is given a copy below; an arrangement
    // names this file in its own and would play what the save puts there.
    ProjektInfo* clip = GetClipProjekt(kProjektVirtual);
    std::vector<ProjektInfo*> views;
    for (ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
      if (a == view || a == clip) continue;
      if ((a->pi_Flags & kPiWaveView) != 0) {
        if (PlaysFromWave(a, wave)) views.push_back(a);
      } else if (IsProjektUsedByVip(a, wave)) {
        ShowMessageText("The file is used by another project and cannot be replaced now!", 0x30);
        return 0;
      }
    }
    // The clip holds what was copied or cut of the file: it keeps that
    // sound in a copy of its own, so that a paste after the save pastes
    // what was copied and not what the file holds at those places then.
    // The other views keep theirs the same way, undo history and all.
    if (!GiveClipItsOwnSound(wave)) return 0;
    for (ProjektInfo* a : views) {
      if (!GiveViewItsOwnSound(a, wave)) return 0;
    }
  }
  MixdownFormat format;
  if (!FormatOf(wave, &format)) return 0;
  // Save As onto a file that is there renders beside it as well, and the
  // rendered file takes its place only when whole: a save that fails (a
  // full disk) leaves the file the user meant to replace as it was. (One
  // that an open project reads is left to the render, which asks for
  // another name.)
  const bool replaces = !overwrite && platform::FileExists(path) && !IsNameUsedByOpenProject(path);
  const bool beside = overwrite || replaces;
  const std::string rendered = beside ? FreeSaveWorkName(path) : path;
  if (rendered.empty()) {
    ShowCannotWrite(path, EEXIST);
    return 0;
  }
  // Marked before it is made: a kill leaves a work file the next open of
  // the file knows for the save's (and a mark that cannot be written leaves
  // it standing, as a user's file would).
  WorkFileMark mark;
  if (beside && MarkMadeForViewEdits(rendered, path)) mark.made = rendered;
  ProcessRunFlag.store(1);
  int error = 0;
  const bool ok = MixdownRangeToWaveFile(view, 0, view->pi_Length, rendered, format, &error);
  if (copyOnly) {
    if (ok) return PlaceCopy(rendered, path, beside);
    if (beside) DropRendered(rendered);  // the file it was to replace stays
    return 0;
  }
  // A save that fails leaves the file as it was and the view with its edits,
  // its history and its change mark: the user can free room and save again.
  if (!ok) {
    if (beside) {
      DropRendered(rendered);
    } else {
      (void)platform::DeleteFile(rendered);
    }
    ShowCannotWrite(path, error);
    return 0;
  }

  // An open reads the markers of the WAVE file together with those of the
  // header beside it, and the header and overviews beside the file describe
  // the old sound. So the rendered file carries the view's markers before it
  // takes the file's name, the old file carries its own (nothing is written
  // when it holds them already), and the old header and overviews go right
  // before the rename: a kill at any moment leaves the old sound with the
  // old markers or the new sound with the new ones, never none and never
  // both sets. A file too large for the chunks, or read through a decoder,
  // gets its markers through its header after the open below.
  bool markersGoFirst = false;
  std::string file;
  int64_t dataBytes = 0;
  // Only a file whose markers the program keeps in the file itself: one it
  // reads through a decoder keeps them in its header alone.
  if (overwrite && MarkerFileOf(wave, &file, &dataBytes) && file == path) {
    errno = 0;
    WaveMarkerWrite carried;
    {
      const ViewMarkersLent lent(wave, view);
      carried = WriteWaveMarkerChunksToFile(wave, rendered, -1);
    }
    if (carried == WaveMarkerWrite::kIoError) {
      const int why = errno;
      DropRendered(rendered);
      ShowCannotWrite(path, why);
      return 0;
    }
    markersGoFirst = carried == WaveMarkerWrite::kWritten;
    if (markersGoFirst && !WaveFileHoldsMarkersOf(wave, file)) {
      errno = 0;
      if (WriteWaveMarkerChunksToFile(wave, file, dataBytes) == WaveMarkerWrite::kIoError) {
        const int why = errno;
        DropRendered(rendered);
        ShowCannotWrite(path, why);
        return 0;
      }
    }
  }

  // The rendered file takes the file's place before the view lets go of
  // anything: a folder that refuses the rename (a sticky folder, a file of
  // another user) changes nothing. The open project goes on reading its
  // data through the handles it holds until it is closed below.
  std::vector<std::string> stale;
  if (beside) {
    // The overview and header files beside the file and beside the rendered
    // copy describe other data than the file holds after the rename: both
    // go, and the file is opened afresh.
    KeptHeaders headers;
    // The wave project's overviews go while it still holds them, and their
    // blocks in the page cache are written when it closes (a build that
    // came after the open, the worker's too). Their handles read until a
    // first write opens the file for writing again by its name, which is
    // gone by then (or, after the open below, another file's): opened for
    // writing now, they write into the files they hold to the end.
    if (markersGoFirst) KeepOverviewHandlesWritable(wave);
    // The header and overviews of a file Save As replaces describe another
    // sound and carry other markers: they go before the rename as well.
    TakeSideFiles(path, rendered, markersGoFirst || replaces, &stale, headers);
    if (!RenameIntoPlace(rendered, path, headers)) return 0;
  }
  // The render carries the sound only; the file's tempo record is the
  // wave project's and goes into the file with the markers below.
  uint8_t loopInfo[sizeof wave->pi_LoopInfo];
  std::memcpy(loopInfo, wave->pi_LoopInfo, sizeof loopInfo);
  const double tempo = wave->pi_Tempo;
  ReleaseEditSources(view, wave);
  std::string vip;
  if (GetViewVipFileName(view, &vip)) (void)platform::DeleteFile(vip);
  DeleteRenderFiles(wave);
  if (overwrite) {
    // The project still describes the old sound: closing it must not write
    // its header beside the new file (its read-only mark stops that).
    wave->pi_Flags = (wave->pi_Flags & ~(kPiWaveView | kPiNoWrite)) | kPiReadOnlyData;
    if (!CloseUnused(wave)) {
      // Still open: the view keeps showing the project it had.
      wave->pi_Flags &= ~kPiNoWrite;
      Link(view, wave);
      PlaceWave(view, wave);
      ShowMessageText("The file is used by another project and cannot be replaced now!", 0x30);
      return 0;
    }
    for (const std::string& f : stale) (void)platform::DeleteFile(f);
  } else {
    CloseUnused(wave);
  }
  ProjektInfo* fresh = OpenRendered(path);
  if (fresh == nullptr) {
    view->pi_LinkedWaveProjekt = nullptr;
    ShowMessageText(("The file\n" + path + "\ncannot be opened!").c_str(), 0x10);
    return 0;
  }
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&fresh->pi_Samples); s; s = ListNextAs(s)) s->si_Flags2 &= ~0x20000u;
  fresh->pi_Flags &= ~kPiNoWrite;
  std::memcpy(fresh->pi_LoopInfo, loopInfo, sizeof loopInfo);
  fresh->pi_Tempo = tempo;
  ReplaceMarkers(view, fresh);
  (void)CopyProjectCdText(view, fresh);
  fresh->pi_RangeInfo = view->pi_RangeInfo;
  Link(view, fresh);
  fresh->pi_Flags |= kPiShownAsView;
  PlaceWave(view, fresh);
  if (!overwrite) {
    // Saved under another name, the view stands on that file from now on:
    // its name is the file's, so that the next Save writes there and not
    // into the file the user saved away from.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::snprintf(view->pi_Folder, sizeof view->pi_Folder, "%s", folder.c_str());
    std::snprintf(view->pi_Name, sizeof view->pi_Name, "%s", name.c_str());
  }
  ActivateProjektWindow(view, 0);
  view->pi_ChangeCount = 0;
  CreateUndoProjekt(view, kNewProjectTextId, kUndoForce, 0, 0);
  // The window shows the saved file from now on.
  if (const auto& repaint = GetShellHooks().repaintRange) repaint(view);
  // The rendered file carries the sound only: the markers go into it and
  // its project file now, not first when the window closes, so that a save
  // that answers done has them on the disk. A refusal fails the save; Save
  // again writes the markers alone.
  return WriteBackViewMetadata(view) ? 1 : 0;
}

bool WriteBackViewMetadata(ProjektInfo* view) {
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr) return true;
  ReplaceMarkers(view, wave);
  std::memcpy(wave->pi_DiscText, view->pi_DiscText, sizeof wave->pi_DiscText);
  (void)CopyProjectCdText(view, wave);
  wave->pi_RangeInfo = view->pi_RangeInfo;
  // The WAVE file itself also carries the markers, so that other programs
  // see them. Only a RIFF "WAVE" file that still holds exactly the data the
  // project has open is touched (anything else is left alone); its audio
  // data stays as it is.
  std::string file;
  int64_t dataBytes = 0;
  if (!MarkerFileOf(wave, &file, &dataBytes)) {
    QuickSaveHDProjekt(wave);
    return true;
  }
  // An open reads the markers of the project file and of the WAVE file
  // together. The project file goes first and says that it alone holds
  // them, so that a kill or a full disk between the two writes opens as
  // the set before or the set after, never both; once the WAVE file holds
  // the same set the project file stops saying so.
  const bool headerSaves = static_cast<bool>(GetShellHooks().quickSaveHdProjekt);
  wave->pi_StateFlags |= kPiStateMarkersInHeader;
  if (QuickSaveHDProjekt(wave) == 0 && headerSaves) {
    ShowMessageText(("The markers cannot be written into the project of the file\n" + file).c_str(), 0x30);
    return false;
  }
  const WaveMarkerWrite written = WriteWaveMarkerChunksToFile(wave, file, dataBytes);
  if (written == WaveMarkerWrite::kIoError) {
    ShowMessageText(("The markers cannot be written into the file\n" + file).c_str(), 0x30);
    return false;
  }
  // A file left alone (another format, other data, too large) keeps the
  // markers in the project file only.
  if (written == WaveMarkerWrite::kWritten) {
    wave->pi_StateFlags &= ~kPiStateMarkersInHeader;
    QuickSaveHDProjekt(wave);
  }
  return true;
}

int StoreViewVip(ProjektInfo* view) {
  std::string path;
  if (!GetViewVipFileName(view, &path)) return 0;
  const std::string folder = view->pi_Folder, name = view->pi_Name;
  std::string newFolder, newName;
  SplitPathFolderAndFile(path, &newFolder, &newName);
  SetText(view->pi_Folder, sizeof view->pi_Folder, newFolder);
  SetText(view->pi_Name, sizeof view->pi_Name, newName);
  if (view->pi_ChangeCount != 0) view->pi_Flags |= 0x8000000;
  const auto& save = GetShellHooks().saveProjekt;
  const int result = save ? save(view) : 0;
  SetText(view->pi_Folder, sizeof view->pi_Folder, folder);
  SetText(view->pi_Name, sizeof view->pi_Name, name);
  // The stored arrangement plays the files made for the edits: they are
  // kept results from now on.
  if (result != 0) {
    for (const ProjektInfo* s : EditSources(view, GetLinkedWaveProjekt(view))) {
      UnmarkMadeForViewEdits(GetProjektFileName(s));
    }
  }
  return result;
}

void WriteBackViewOnDelete(ProjektInfo* view) {
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr) return;
  if (wave->pi_Window == nullptr) {
    ReplaceMarkers(view, wave);
    std::memcpy(wave->pi_DiscText, view->pi_DiscText, sizeof wave->pi_DiscText);
  (void)CopyProjectCdText(view, wave);
  }
  wave->pi_Flags &= ~kPiNoWrite;
  QuickSaveHDProjekt(wave);
  ReleaseEditSources(view, wave);
}

void DeleteViewFiles(ProjektInfo* view) {
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr) return;
  wave->pi_Flags &= ~kPiNoWrite;
  std::string vip;
  if (GetViewVipFileName(view, &vip)) (void)platform::DeleteFile(vip);
  DeleteRenderFiles(wave);
  view->pi_LinkedWaveProjekt = nullptr;
  if (wave->pi_Window == nullptr) {
    wave->pi_Flags &= ~kPiWaveView;
    CloseUnused(wave);
  }
}

int RenderRangeToNewWave(ProjektInfo* view, uint32_t options, RenderedRange* out, int64_t start, int64_t end) {
  if (out != nullptr) *out = RenderedRange{};
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  SampleInfo* track = GetTrack(view, 0);
  if (wave == nullptr || track == nullptr) return 0;
  if (start < 0 || end < 0) {
    start = std::min(view->pi_RangeInfo.ri_Left, view->pi_RangeInfo.ri_Right);
    end = std::max(view->pi_RangeInfo.ri_Left, view->pi_RangeInfo.ri_Right);
  }
  if (end <= start) {
    start = 0;
    end = view->pi_Length;
  }
  int overlapping = 0;
  PlayListEntry* last = nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject && o->ple_StartZeit < end && o->ple_EndZeit > start) {
      ++overlapping;
      last = o;
    }
  }
  if (last == nullptr || last->ple_PI == nullptr) return 0;
  ProjektInfo* source = last->ple_PI;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&source->pi_Samples);
  bool render = overlapping > 1;
  if ((options & kRenderWriteProtected) &&
      ((source->pi_Flags & kPiNoWrite) || platform::IsReadOnly(GetProjektFileName(source)))) {
    render = true;
  }
  if ((options & kRenderPartialObject) &&
      (last->ple_SourceOffset > 0 || last->ple_SourceEnd < source->pi_Length)) {
    render = true;
  }
  if ((options & kRender8Bit) && first != nullptr && first->si_Bits == 8) render = true;
  if ((options & kRenderUnsaved) && view->pi_ChangeCount != 0) render = true;
  if (options & kRenderAlways) render = true;

  PlayListEntry* object = last;
  int64_t sourceStart = 0, sourceEnd = 0;
  if (render) {
    // An open render project is never written over while objects or undo
    // steps may still play its data. The first free number is taken; a
    // render nothing plays any more is closed to free its number (without
    // that, a view whose history keeps no steps would run out after ten
    // renders, each replacing the one before).
    std::string path;
    for (int n = 0; n < kRenderFiles && path.empty(); ++n) {
      const std::string candidate = RenderFileName(wave, n);
      ProjektInfo* open = FindOpenByFile(candidate);
      if (open != nullptr && open != wave && RenderLeftOver(view, open)) {
        if (open->pi_Window != nullptr) {
          (void)CloseProjekt(open, 0);
        } else {
          (void)DeleteProjekt(open);
        }
        if (!IsValidPhysicalPI(open)) open = nullptr;
      }
      if (open == nullptr) path = candidate;
    }
    if (path.empty()) {
      ShowMessageText("No free render file is left; save the project first!", 0x30);
      return 0;
    }
    MixdownFormat format;
    if (!FormatOf(source, &format)) return 0;
    // A project an earlier render of this number (also in an earlier run)
    // left beside its file would be opened in the new file's place, with
    // the old audio and length.
    (void)DeleteWaveFiles(path, 0);
    std::string stale = path;
    SetExtensionHDP(stale, true);
    std::string mirrored = stale;
    MakeMirrorPath(mirrored);
    for (const std::string& f : {stale, mirrored}) {
      if (f != path && platform::FileExists(f)) (void)platform::DeleteFile(f);
    }
    ProcessRunFlag.store(1);
    // The render takes the objects' place on the same track, which applies
    // its volume, pan and effects (and the master stage) again when it
    // plays: only the objects' own sound goes in, so every caller's render
    // sounds as the objects did and a running play goes on beside it.
    if (!RenderFirstTrackObjectsToWaveFile(view, start, end, path, format)) {
      (void)platform::DeleteFile(path);
      return 0;
    }
    RegisterCreatedFile(path, true);
    ProjektInfo* rendered = OpenRendered(path);
    if (rendered == nullptr) return 0;
    // The objects of the range give way to one object of the render.
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o;) {
      PlayListEntry* next = ListNextAs(o);
      if (o->ple_Kind == kEntryObject && o->ple_StartZeit < end && o->ple_EndZeit > start) {
        if (o->ple_EndZeit > end) {
          (void)SplitObjectAt(view, track, o, end, 0, 0);
          next = ListNextAs(o);
        }
        if (o->ple_StartZeit < start) {
          (void)SplitObjectAt(view, track, o, start, 0, 0);
          next = ListNextAs(o);
        } else {
          DeleteVipObject(view, track, o);
        }
      }
      o = next;
    }
    const RangeInfo keptRange = rendered->pi_RangeInfo;
    rendered->pi_CurrentRangeEntry = nullptr;
    rendered->pi_RangeInfo.ri_Left = 0;
    rendered->pi_RangeInfo.ri_Right = rendered->pi_Length;
    ProjektInfo* previous = GetActiveProject();
    SetActiveProject(rendered);
    object = InsertNewObject(view, start, 0, 0, 0, 0, "", 0, nullptr, kFadeNoRatios, 0);
    SetActiveProject(previous);
    rendered->pi_RangeInfo = keptRange;
    if (object == nullptr) return 0;
    SetObjectName(object, "");
    source = rendered;
    sourceStart = 0;
    sourceEnd = rendered->pi_Length;
  } else {
    if (!(options & kRenderNoSplit)) {
      if (end > object->ple_StartZeit && end < object->ple_EndZeit) (void)SplitObjectAt(view, track, object, end, 0, 0);
      if (start > object->ple_StartZeit && start < object->ple_EndZeit) {
        if (PlayListEntry* right = SplitObjectAt(view, track, object, start, 0, 0)) object = right;
      }
    }
    sourceStart = std::max<int64_t>(0, start - object->ple_StartZeit + object->ple_SourceOffset);
    sourceEnd = std::min<int64_t>(source->pi_Length, end - object->ple_StartZeit + object->ple_SourceOffset);
  }
  if (options & kRenderMarkObject) object->ple_State |= 0x800000;
  source->pi_RangeInfo.ri_Left = sourceStart;
  source->pi_RangeInfo.ri_Right = sourceEnd;
  if (out != nullptr) *out = RenderedRange{source, sourceStart, sourceEnd, object};
  return 1;
}

PlayListEntry* InsertSilenceInView(ProjektInfo* view, int64_t position, int64_t length, bool keepObjects,
                                   int generatorCode) {
  ProjektInfo* wave = GetLinkedWaveProjekt(view);
  if (wave == nullptr || position < 0 || length <= 0) return nullptr;
  if (generatorCode != 0) {
    ShowMessageText("Only silence can be inserted here!", 0x30);
    return nullptr;
  }
  const SampleInfo* model = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  if (model == nullptr) return nullptr;
  const std::string path = RenderFileName(wave, 0);
  ProjektInfo* render = FindOpenByFile(path);
  int64_t at = 0;  // where the silence begins in the render project
  if (render != nullptr) {
    SampleInfo* track = ListFirstAs<SampleInfo>(&render->pi_Samples);
    if (track == nullptr) return nullptr;
    at = render->pi_Length;
    const int64_t values = (at + length) * std::max(1, track->si_Channels);
    if (SetSampleSize(track, values, 1, 0) == 0) {
      ShowMessageText("Not enough memory!", 0x30);
      return nullptr;
    }
    render->pi_Length = at + length;
  } else {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = length;
    r.bits = model->si_Bits;
    r.rate = wave->pi_Rate;
    r.channels = 1;
    r.flags = kSiDisk | kSiWaveFile | (model->si_Flags & kSiStereo);
    r.folder = wave->pi_Folder;
    std::string name;
    SplitPathFolderAndFile(path, &r.folder, &name);
    r.name = name;
    r.show = 0;
    render = SendNewProjectCommand(&r);
    GlobalNewProjekt = nullptr;
    GlobalNewProjektResult = nullptr;
    if (render == nullptr) {
      ShowMessageText("cannot open new project!", 0x30);
      return nullptr;
    }
    RegisterCreatedFile(path, true);
  }
  SampleInfo* renderTrack = ListFirstAs<SampleInfo>(&render->pi_Samples);
  if (renderTrack == nullptr || !FillSampleRange(renderTrack, at, length, 0)) {
    ShowMessageText(("The file\n" + path + "\ncannot be written!").c_str(), 0x10);
    return nullptr;
  }
  WriteAllPagesForProjekt(render);
  BuildAllPeaks(render, at, length);

  render->pi_CurrentRangeEntry = nullptr;
  render->pi_RangeInfo.ri_Left = at;
  render->pi_RangeInfo.ri_Right = at + length;
  SetActiveProject(render);
  PlayListEntry* object = InsertNewObject(view, position, 0, 0, 0, 0, "", 0, nullptr, kFadeNoRatios, 0);
  if (object == nullptr) return nullptr;
  SetObjectName(object, "");
  if (!keepObjects) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples); t; t = ListNextAs(t)) {
      MakeRoomAt(t, position, length, object);
    }
    view->pi_Length += length;
  }
  view->pi_Length = std::max(view->pi_Length, position + length);
  view->pi_ChangeCount += 1;
  return object;
}

}  // namespace rx::periphery
