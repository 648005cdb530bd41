#include "engine/edit/wave_undo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/range_commands.h"
#include "engine/core/pools.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_copyrange.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"
#include "engine/storage/storage_diskspace.h"
#include "engine/services/import_diskspace.h"

namespace rx {

namespace {

TempFolderChooserFn& TempFolderChooser() {
  static TempFolderChooserFn chooser;
  return chooser;
}

constexpr int kTextCreateUndo = 176;      // "Create Undo-file"
constexpr int kTextTempFolderTitle = 1101;  // "Path for temporary files..."
constexpr int kTextUndoNoRoom = 1102;  // no room for the undo file: another partition?
constexpr int kTextUndoing = 32968;       // "The last action will be undone"
constexpr int kTextCutting = 21303;       // "Cutting..."
constexpr int kMsgUndoImpossible = 21284;
constexpr int kMsgRedoImpossible = 21283;

// Where an undo step's material lies. For a listed step it lives in the
// entry; a private copy (undo switched off for the edit) keeps it here.
struct Geometry {
  int64_t oldLength = 0;  // L: the range before the edit
  int64_t newStart = 0;   // S
  int64_t newEnd = 0;     // S + N
  int kind = kUndoStepEffect;
};
std::map<const ProjektInfo*, Geometry>& PrivateCopies() {
  static std::map<const ProjektInfo*, Geometry> copies;
  return copies;
}

// The entry fields that carry a step: ple_PI the undo project,
// ple_SourceOffset the old length, ple_StartZeit/ple_EndZeit the new range,
// ple_Tag the kind.
// A listed step's link id lives in the entry's first colour word, which a
// step has no other use for: bits 0 to 30 the id (never 0), bit 31 set
// while the step is undone. Arrangement steps find it by the id.
constexpr uint32_t kStepUndone = 0x80000000u;
uint32_t& StepIdSlot(PlayListEntry* e) { return e->ple_Colour1; }
uint32_t NewStepId() {
  static uint32_t last = 0;
  last = last % 0x7FFFFFFFu + 1;
  return last;
}

Geometry GeometryOf(const PlayListEntry* e) {
  return Geometry{e->ple_SourceOffset, e->ple_StartZeit, e->ple_EndZeit, e->ple_Tag};
}

// pi_WaveUndoState holds the list position (low 16 bits) and the last
// action (bits 16 to 23) of the project's history.
int Position(const ProjektInfo* p) { return p->pi_WaveUndoState & 0xFFFF; }
int LastAction(const ProjektInfo* p) { return (p->pi_WaveUndoState >> 16) & 0xFF; }
void SetState(ProjektInfo* p, int position, int lastAction) {
  p->pi_WaveUndoState = (std::clamp(position, 0, 0xFFFF)) | ((lastAction & 0xFF) << 16);
}

PlayListEntry* EntryAt(const ProjektInfo* p, int index) {
  PlayListEntry* e = ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList);
  for (int i = 0; e != nullptr && i < index; ++i) e = ListNextAs(e);
  return e;
}

PlayListEntry* EntryOf(const ProjektInfo* p, const ProjektInfo* undo) {
  for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList); e; e = ListNextAs(e)) {
    if (e->ple_PI == undo) return e;
  }
  return nullptr;
}

// The copies this history made and has not closed. A copy is usable while
// it is one of them and the files of its disk tracks are still there (a
// clean-up of the temporary folder may have taken them).
std::set<const ProjektInfo*>& LiveCopies() {
  static std::set<const ProjektInfo*> copies;
  return copies;
}
bool IsUsableCopy(const ProjektInfo* undo) {
  if (LiveCopies().count(undo) == 0) return false;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&undo->pi_Samples); s; s = ListNextAs(s)) {
    if ((s->si_Flags & kSiDisk) && s->si_Extension != nullptr && s->si_Extension->sfi_Name[0] != '\0' &&
        !platform::FileExists(s->si_Extension->sfi_Name)) {
      return false;
    }
  }
  return true;
}

// The put-backs of failed edits that their steps' Undo finishes, by the
// steps' copies.
std::map<const ProjektInfo*, std::function<bool()>>& PendingPutBacks() {
  static std::map<const ProjektInfo*, std::function<bool()>> putBacks;
  return putBacks;
}

void CloseUndoCopy(ProjektInfo* undo) {
  if (undo == nullptr) return;
  PrivateCopies().erase(undo);
  PendingPutBacks().erase(undo);
  if (LiveCopies().erase(undo) == 0) return;  // not one of ours, or closed already
  undo->pi_StateFlags |= kPiStateTemporary | kPiStateDeleteTemporary;
  MarkProjektFilesTemporary(undo);
  DeleteProjekt(undo);
}

void FreeEntry(ProjektInfo* p, PlayListEntry* e) {
  ListRemove(&e->node, &p->pi_WaveUndoCount, kListIndexLists);
  ProjektInfo* undo = e->ple_PI;
  e->ple_PI = nullptr;
  e->ple_SI = nullptr;
  FreePlayListEntry(e, 0);
  CloseUndoCopy(undo);
}

std::vector<SampleInfo*> Tracks(const ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

int Channels(const SampleInfo* s) { return s->si_Channels > 0 ? s->si_Channels : 1; }

// Sets every track of a project to `frames`; when one cannot change, the
// tracks go back to their old sizes and the result is false.
bool ResizeTracks(ProjektInfo* p, int64_t frames) {
  std::vector<std::pair<SampleInfo*, int64_t>> done;
  for (SampleInfo* s : Tracks(p)) {
    const int64_t old = s->si_Size;
    if (!SetSampleSize(s, frames * Channels(s), 0, 0)) {
      SetSampleSize(s, old, 0, 0);
      for (auto& [t, size] : done) SetSampleSize(t, size, 0, 0);
      return false;
    }
    if (frames * Channels(s) > old) MarkBlocksNotOnDisk(s, old, frames * Channels(s) - 1);
    done.emplace_back(s, old);
  }
  return true;
}

bool SetLength(ProjektInfo* p, int64_t frames) {
  if (!ResizeTracks(p, frames)) return false;
  p->pi_Length = frames;
  return true;
}

// What an apply changed so far, as the steps that take each change back:
// when a later part fails they run newest first and the project and its
// undo copy are as they were. Every change of an apply is a grow, a move
// inside a track, an exchange or a copy, and each of those is taken back
// exactly from the values it counted, even when it stopped half way; a
// shrink comes only last, after everything it cuts off is kept elsewhere.
// The steps back go through the page cache, which takes them even while
// the disk refuses writes.
class ApplyJournal {
 public:
  void Add(std::function<bool()> back) { backs_.push_back(std::move(back)); }
  bool RollBack() {
    bool ok = true;
    for (auto it = backs_.rbegin(); it != backs_.rend(); ++it) ok = (*it)() && ok;
    backs_.clear();
    return ok;
  }

 private:
  std::vector<std::function<bool()>> backs_;
};

// Writes the project's changed pages (its tracks and their overviews).
// False when the disk refused one: the page keeps its changes and the
// cache writes it when it can; the caller decides, as a refusal of the
// disk is no fault of the program, so the cache does not report it.
bool WritePagesQuietly(ProjektInfo* p) {
  std::vector<std::pair<SampleInfo*, uint32_t>> flags;
  for (SampleInfo* s : Tracks(p)) {
    for (SampleInfo* level = s; level != nullptr; level = level->si_Peak) {
      flags.emplace_back(level, level->si_Flags3);
      level->si_Flags3 |= 0x8;
    }
  }
  const bool ok = WriteAllPagesForProjekt(p) != 0;
  for (auto& [s, f] : flags) s->si_Flags3 = (s->si_Flags3 & ~0x8u) | (f & 0x8u);
  return ok;
}

// A longer file needs its last page on disk first: a disk that refuses
// that refuses the grow.
bool Grow(ProjektInfo* p, int64_t frames, ApplyJournal& j) {
  const int64_t old = p->pi_Length;
  if (!WritePagesQuietly(p) || !SetLength(p, frames)) return false;
  j.Add([p, old] { return SetLength(p, old); });
  return true;
}

// Copies `n` values of one track pair and notes how to put the source
// back from the destination (the source may be written over later: a
// range's part kept in the undo copy, the tail of a move). A move towards
// the end counts its values from the run's end.
bool CopyValues(SampleInfo* to, SampleInfo* from, int64_t toStart, int64_t fromStart, int64_t n, int textId,
                ApplyJournal& j) {
  if (n <= 0) return true;
  int64_t done = 0;
  const int ok = CopySampleRangeCounted(to, from, toStart, fromStart, n, textId, 0, &done);
  if (done > 0) {
    const int64_t run = std::min({n, from->si_Size - fromStart, to->si_Size - toStart});
    const int64_t skip = (to == from && toStart > fromStart) ? run - done : 0;
    j.Add([to, from, toStart, fromStart, skip, done] {
      return CopySampleRange(from, to, fromStart + skip, toStart + skip, done, kTextUndoing, kCopyThroughCache) != 0;
    });
  }
  return ok != 0;
}

// Moves `frames` frames of every track from `from` to `to` (overlap safe).
bool MoveTracks(ProjektInfo* p, int64_t from, int64_t to, int64_t frames, ApplyJournal& j) {
  if (frames <= 0 || from == to) return true;
  for (SampleInfo* s : Tracks(p)) {
    const int c = Channels(s);
    if (!CopyValues(s, s, to * c, from * c, frames * c, kTextUndoing, j)) return false;
  }
  return true;
}

// Copies `frames` frames of every track pair from a at aFrom to b at bTo.
bool CopyTracks(ProjektInfo* a, int64_t aFrom, ProjektInfo* b, int64_t bTo, int64_t frames, ApplyJournal& j) {
  if (frames <= 0) return true;
  const auto ta = Tracks(a), tb = Tracks(b);
  for (size_t i = 0; i < std::min(ta.size(), tb.size()); ++i) {
    const int c = Channels(tb[i]);
    if (!CopyValues(tb[i], ta[i], bTo * c, aFrom * c, frames * c, kTextCutting, j)) return false;
  }
  return true;
}

// The way back of a removal: the undo copy's [0, frames) into the project
// at `to` again.
bool CopyTracksBack(ProjektInfo* u, ProjektInfo* p, int64_t to, int64_t frames) {
  const auto tu = Tracks(u), tp = Tracks(p);
  bool ok = true;
  for (size_t i = 0; i < std::min(tu.size(), tp.size()); ++i) {
    const int c = Channels(tp[i]);
    ok = CopySampleRange(tp[i], tu[i], to * c, 0, frames * c, kTextUndoing, kCopyThroughCache) != 0 && ok;
  }
  return ok;
}

// The undo project's [0, nu) and the project's [s, s + np): the common part
// is exchanged, the rest of the longer one copied over to the shorter one.
bool SwapTrackRanges(ProjektInfo* undo, ProjektInfo* p, int64_t s, int64_t nu, int64_t np, ApplyJournal& j) {
  const auto tu = Tracks(undo), tp = Tracks(p);
  const int64_t w = std::min(nu, np);
  for (size_t i = 0; i < std::min(tu.size(), tp.size()); ++i) {
    const int c = Channels(tp[i]);
    SampleInfo* a = tu[i];
    SampleInfo* b = tp[i];
    int64_t done = 0;
    const int swapped = SwapSampleValuesCounted(a, 0, b, s * c, w * c, kTextUndoing, &done);
    if (done > 0) {
      j.Add([a, b, s, c, done] { return SwapSampleValues(a, 0, b, s * c, done, kTextUndoing) != 0; });
    }
    if (!swapped) return false;
    if (nu < np && !CopyValues(a, b, w * c, (s + w) * c, (np - w) * c, kTextCutting, j)) return false;
    if (nu > np && !CopyValues(b, a, (s + w) * c, w * c, (nu - w) * c, kTextCutting, j)) return false;
  }
  return true;
}

template <typename T>
void SwapList(ListHeader* a, int32_t* ca, ListHeader* b, int32_t* cb) {
  std::vector<ListNode*> na, nb;
  while (ListNode* n = ListRemHead(a, ca)) na.push_back(n);
  while (ListNode* n = ListRemHead(b, cb)) nb.push_back(n);
  for (ListNode* n : nb) ListAddTail(a, n, ca, kListIndexLists);
  for (ListNode* n : na) ListAddTail(b, n, cb, kListIndexLists);
}

// The range, range list, both marker lists and the tracks' envelopes travel
// with the samples: an edit moves all of them. So does the tracks' bit
// resolution, which a conversion in place changes: true when it did.
bool SwapProjektRangeState(ProjektInfo* p, ProjektInfo* undo) {
  const auto tp = Tracks(p), tu = Tracks(undo);
  bool resolution = false;
  for (size_t i = 0; i < std::min(tp.size(), tu.size()); ++i) {
    if (tp[i]->si_Bits != tu[i]->si_Bits) {
      std::swap(tp[i]->si_Bits, tu[i]->si_Bits);
      std::swap(tp[i]->si_MinValue, tu[i]->si_MinValue);
      std::swap(tp[i]->si_MaxValue, tu[i]->si_MaxValue);
      resolution = true;
    }
    for (int k = 0; k < 4; ++k) {
      RubberBand& a = tp[i]->si_Envelopes[k];
      RubberBand& b = tu[i]->si_Envelopes[k];
      if (a.points.first == nullptr) ListInit(&a.points, &a.count);
      if (b.points.first == nullptr) ListInit(&b.points, &b.count);
      SwapList<RubberListEntry>(&a.points, &a.count, &b.points, &b.count);
      a.cursor = a.marked = b.cursor = b.marked = nullptr;
    }
  }
  std::swap(p->pi_RangeInfo, undo->pi_RangeInfo);
  std::swap(p->pi_Rate, undo->pi_Rate);  // doubling and halving change it
  SwapList<MarkerListEntry>(&p->pi_Ranges, &p->pi_RangeCount, &undo->pi_Ranges, &undo->pi_RangeCount);
  for (int i = 0; i < 2; ++i) {
    SwapList<MarkerListEntry>(&p->pi_Markers[i], &p->pi_MarkerCount[i], &undo->pi_Markers[i],
                              &undo->pi_MarkerCount[i]);
  }
  p->pi_CurrentMarker = nullptr;
  p->pi_CurrentRangeEntry = nullptr;
  undo->pi_CurrentMarker = nullptr;
  undo->pi_CurrentRangeEntry = nullptr;
  return resolution;
}

void ClampPositions(ProjektInfo* p) {
  const int64_t len = p->pi_Length;
  p->pi_RangeInfo.ri_Left = std::clamp<int64_t>(p->pi_RangeInfo.ri_Left, 0, len);
  p->pi_RangeInfo.ri_Right = std::clamp<int64_t>(p->pi_RangeInfo.ri_Right, 0, len);
  for (SampleInfo* s : Tracks(p)) {
    for (ViewMapping& v : s->si_Views) {
      v.vm_First = std::clamp<int64_t>(v.vm_First, 0, len);
      v.vm_Last = std::clamp<int64_t>(v.vm_Last, 0, len);
    }
  }
}

// How an apply ended: done, failed with everything put back, or failed
// and could not be put back (the first frame that may differ is `from`).
struct ApplyResult {
  bool done = false;
  bool restored = true;
  int64_t from = 0;
};

ApplyResult Apply(ProjektInfo* p, ProjektInfo* u, const Geometry& g, int direction) {
  const int64_t T = p->pi_Length, L = g.oldLength, S = g.newStart, N = g.newEnd - g.newStart;
  const bool reinsert = (g.kind == kUndoStepErase && direction == 1) ||
                        (g.kind == kUndoStepInsert && direction == 2);
  const bool remove = (g.kind == kUndoStepInsert && direction == 1) ||
                      (g.kind == kUndoStepErase && direction == 2);
  ApplyJournal j;
  bool ok = true;
  if (reinsert) {
    ok = Grow(p, T + L, j) && MoveTracks(p, S, S + L, T - S, j) && CopyTracks(u, 0, p, S, L, j);
  } else if (remove) {
    // The removed part is the undo copy's (it is what the reinsertion put
    // there): the way back writes it again over what the move put there.
    j.Add([p, u, S, L] { return CopyTracksBack(u, p, S, L); });
    ok = MoveTracks(p, S + L, S, T - L - S, j) && SetLength(p, T - L);
  } else if (L != N) {
    if (direction == 1 && L < N) {
      ok = Grow(u, N, j) && SwapTrackRanges(u, p, S, L, N, j) && MoveTracks(p, S + N, S + L, T - S - N, j) &&
           SetLength(p, T - (N - L));
    } else if (direction == 1) {
      ok = Grow(p, T + (L - N), j) && MoveTracks(p, S + N, S + L, T - S - N, j) &&
           SwapTrackRanges(u, p, S, L, N, j) && SetLength(u, N);
    } else if (L < N) {
      ok = Grow(p, T + (N - L), j) && MoveTracks(p, S + L, S + N, T - S - L, j) &&
           SwapTrackRanges(u, p, S, N, L, j) && SetLength(u, L);
    } else {
      ok = Grow(u, L, j) && SwapTrackRanges(u, p, S, N, L, j) && MoveTracks(p, S + L, S + N, T - S - L, j) &&
           SetLength(p, T - (L - N));
    }
  } else {
    ok = SwapTrackRanges(u, p, S, u->pi_Length, N, j);
  }
  // A failed apply puts the samples back, so the range, markers and rate
  // stay with them, or a later retry would hand them over a second time.
  if (!ok) {
    ApplyResult r;
    r.restored = j.RollBack() && p->pi_Length == T;
    r.from = S;
    return r;
  }
  // The first overview level follows every write; the level above it is
  // made from the first, so it is made again over what changed (to the end
  // when the length did), in whole entries of its own. The project's
  // overview state stays as it was: this is no rebuild of the whole.
  constexpr int64_t kUpperEntry = kOverviewBlock * kOverviewBlock;
  const int64_t from = S / kUpperEntry * kUpperEntry;
  const int64_t to = (L == N && !reinsert && !remove)
                         ? std::min(p->pi_Length, (S + N + kUpperEntry - 1) / kUpperEntry * kUpperEntry)
                         : p->pi_Length;
  // To the end, a last first-level entry that the end cuts short is taken
  // too (a count in values would leave it out).
  if (to > from) {
    for (SampleInfo* s : Tracks(p)) {
      BuildUpperPeakLevel(s, from * Channels(s), to >= p->pi_Length ? 0 : (to - from) * Channels(s), 0);
    }
  }
  // The exchange made the overview under the value range the values had
  // before the step: with another resolution it is made again under theirs.
  if (SwapProjektRangeState(p, u)) BuildAllPeaks(p, 0, p->pi_Length);
  KeepWholeSections(p, T);
  ClampPositions(p);
  return ApplyResult{true, true, S};
}

bool LinkedToArrangement(const ProjektInfo* p) {
  if (SysBase == nullptr) return false;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    if (v->pi_LinkedWaveProjekt == p) return true;
  }
  return false;
}

const char* StepName(const ProjektInfo* p, int kind, std::string& keep) {
  switch (kind) {
    case kUndoStepEffect: keep = ResString(592, "Effect"); break;
    case kUndoStepErase: keep = ResString(501, "Erase"); break;
    case kUndoStepInsert: keep = ResString(502, "Insert"); break;
    case 5:
      keep = (p->pi_Flags2 & kPi2OnlyLeft) ? "Declick Left" : (p->pi_Flags2 & kPi2OnlyRight) ? "Declick Right" : "Declicker";
      break;
    case 6: keep = "Draw Wave"; break;
    case 7: keep = "Vazi"; break;
    default: keep = "Undo Action"; break;
  }
  return keep.c_str();
}

void DropRedoPart(ProjektInfo* p) {
  int n = Position(p) + (LastAction(p) == 1 ? 1 : 0);
  n = std::min(n, p->pi_WaveUndoCount);
  for (int i = 0; i < n; ++i) {
    if (auto* e = ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList)) FreeEntry(p, e);
  }
  SetState(p, 0, LastAction(p));
}

// Puts a new step with copy `u` at the head of the history, making room
// for it by dropping the oldest beyond the levels kept; null without
// memory for the entry (the copy stays the caller's).
PlayListEntry* ListNewStep(ProjektInfo* p, ProjektInfo* u, const Geometry& g) {
  while (p->pi_WaveUndoCount >= std::max(1, GetWaveUndoSettings().physicalUndoLevels)) {
    auto* oldest = ListLastAs<PlayListEntry>(&p->pi_WaveUndoList);
    if (oldest == nullptr) break;
    FreeEntry(p, oldest);
  }
  PlayListEntry* e = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (e == nullptr) return nullptr;
  e->ple_PI = u;
  e->ple_SI = ListFirstAs<SampleInfo>(&u->pi_Samples);
  e->ple_SourceOffset = g.oldLength;
  e->ple_StartZeit = g.newStart;
  e->ple_EndZeit = g.newEnd;
  e->ple_Tag = g.kind;
  StepIdSlot(e) = NewStepId();
  std::string keep;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char name[128];
  std::snprintf(name, sizeof name, "%s\t%02d:%02d:%02d", StepName(p, g.kind, keep), tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  SetObjectName(e, name);
  ListAddHead(&p->pi_WaveUndoList, &e->node, &p->pi_WaveUndoCount, kListIndexLists);
  SetState(p, 0, 4);
  return e;
}

}  // namespace

void SetTempFolderChooser(TempFolderChooserFn chooser) { TempFolderChooser() = std::move(chooser); }

WaveUndoSettings& GetWaveUndoSettings() {
  static WaveUndoSettings settings;
  return settings;
}

int IsUndoEnabledForFunction(const ProjektInfo*, int functionId) {
  const WaveUndoSettings& s = GetWaveUndoSettings();
  uint32_t bit = 0;
  switch (functionId) {
    case 15: case 16: case 17: case 24: return 1;
    case 28: bit = 0x1; break;
    case 2: bit = 0x2; break;
    case 3: bit = 0x4; break;
    case 4: bit = 0x20; break;
    case 5: bit = 0x40; break;
    case 10: bit = 0x100; break;
    case 34: bit = 0x2000; break;
    case 30: bit = 0x4000; break;
    case 31: bit = 0x8000; break;
    case 32: bit = 0x10000; break;
    case 35: bit = 0x40000; break;
    case 36: bit = 0x80000; break;
    case 37: bit = 0x100000; break;
    case 39: bit = 0x400000; break;
    case 69: bit = 0x800000; break;
    case 76: bit = 0x2000000; break;
    case 83: bit = 0x4000000; break;
    case 84: bit = 0x8000000; break;
    case 25: bit = 0x10000000; break;
    default: return (s.undoFlags & 0x2) ? 1 : 0;
  }
  // The settings' copy of the word and the one the effect dialogs' "Create
  // Copy" boxes change: a box cleared for this run means no undo copy.
  return (s.undoFunctionFlags & EffectUndoOptionBits() & bit) ? 1 : 0;
}

std::string UndoNotRestoredText(int64_t from, int64_t length) {
  char text[512];
  std::snprintf(text, sizeof text,
                "This step could not be undone or redone, and the project could not be put back as it was: "
                "from sample %lld on it may hold parts of both versions, and it is now %lld samples long. "
                "The undo history of the project was cleared. Save the project under a new name and check "
                "that part.",
                static_cast<long long>(from), static_cast<long long>(length));
  return text;
}

std::string FormatTimeStampedName(const std::string& fileName, const std::tm& when, long milliseconds) {
  std::string title = fileName;
  const size_t slash = title.find_last_of("/\\");
  if (slash != std::string::npos) title = title.substr(slash + 1);
  const size_t dot = title.find_last_of('.');
  if (dot != std::string::npos) title = title.substr(0, dot);
  char text[96];
  std::snprintf(text, sizeof text, "_%02d_%02d_%02d_%02d_%02d_%02d_%03ld", when.tm_mon + 1, when.tm_mday,
                when.tm_year % 100, when.tm_hour, when.tm_min, when.tm_sec, ((milliseconds % 1000) + 1000) % 1000);
  return title + text;
}

std::string MakeTimeStampedName(const ProjektInfo* project) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count();
  static int serial = 0;  // two steps within one millisecond still get two files
  return FormatTimeStampedName(project != nullptr ? project->pi_Name : "", tm, static_cast<long>(ms + serial++));
}

namespace {

// Step 5 of taking an undo file: the room for it in the temporary folder.
// False when no undo file is made; the run flag then says whether the edit
// goes on without undo (1) or is given up (0). A user who chooses another
// folder gets it as the temporary base folder and the check again there,
// as often as the chosen folder lacks room.
bool CheckUndoFileRoom(const WaveRangeUndoRequest& r, NewProjectRequest& q) {
  const ProjektInfo* p = r.project;
  for (;;) {
    const int space = CheckDiskSpaceForProjekt(p, q, 1.0, 0);
    if (space == kSpaceGoOn) return true;
    if (space == kSpaceCancel) {
      ProcessRunFlag.store(0);
      return false;
    }
    const int answer = ThreeReqId(kTextUndoNoRoom, 21247, 21368, 120, 0);
    if (answer == 1) {
      ProcessRunFlag.store(1);
      r.goOnWithoutCopy = true;
      return false;
    }
    if (answer == 2) {
      ProcessRunFlag.store(0);
      return false;
    }
    std::string base = GetTempFilesSetting();
    // The shell's folder dialog, which also keeps the choice for the next
    // start as the folder settings would; none without windows.
    const auto& choose = TempFolderChooser();
    if (!choose || !choose(kTextTempFolderTitle, &base)) {
      ProcessRunFlag.store(0);
      return false;
    }
    SetTempFilesSetting(base);
    q.folder = GetTempFolder();
  }
}

}  // namespace

ProjektInfo* TakeRangeUndoStep(const WaveRangeUndoRequest& r) {
  ProjektInfo* p = r.project;
  const bool isPrivate = (r.flags & kUndoPrivateCopy) != 0;
  if (p == nullptr || p->pi_Kind != kProjektWave) return nullptr;
  if (!isPrivate && !IsUndoEnabledForFunction(p, r.functionId)) return nullptr;
  if (!isPrivate && r.kind != 5 && LinkedToArrangement(p)) return nullptr;
  const auto tracks = Tracks(p);
  if (tracks.empty() || r.end < r.start) return nullptr;
  SampleInfo* first = tracks.front();
  const WaveUndoSettings& set = GetWaveUndoSettings();
  const bool ram = (first->si_Flags & kStorageMask & 0x3) == kSiRam;
  const bool onDisk = !ram || (set.undoFlags & 0x10);

  if (!isPrivate) DropRedoPart(p);

  NewProjectRequest q;
  q.kind = kProjektWave;
  q.length = r.end - r.start;
  q.bits = first->si_Bits;
  q.flags = (first->si_Flags & (kSiStereo | kSiMono)) | (onDisk ? (kSiDisk | kSiWaveFile) : kSiRam);
  q.channels = static_cast<int32_t>(tracks.size());
  if (first->si_Flags & kSiStereo) q.channels = 1;
  q.rate = p->pi_Rate;
  q.name = MakeTimeStampedName(p) + (onDisk ? ".HDP" : ".rap");
  q.folder = GetTempFolder();
  q.requestFlags = kReqNotListed;
  q.show = 0;
  if (onDisk && !CheckUndoFileRoom(r, q)) return nullptr;
  // One undo project per track list: a stereo project whose tracks are
  // mono pairs gets as many tracks.
  q.channels = static_cast<int32_t>(tracks.size());
  ProjektInfo* u = CreateProjekt(&q);
  if (u == nullptr) return nullptr;
  LiveCopies().insert(u);
  u->pi_Rate = p->pi_Rate;
  u->pi_Displays = 1;
  u->pi_ViewOptionSet = p->pi_ViewOptionSet;
  u->pi_StateFlags |= kPiStateTemporary;
  MarkProjektFilesTemporary(u);
  if (Tracks(u).size() != tracks.size()) {
    CloseUndoCopy(u);
    return nullptr;
  }
  ProcessRunFlag.store(1);
  const auto ut = Tracks(u);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const int c = Channels(tracks[i]);
    if (!CopySampleRange(ut[i], tracks[i], 0, r.start * c, (r.end - r.start) * c, kTextCreateUndo,
                         r.copyOption) ||
        ProcessRunFlag.load() == 0) {
      CloseUndoCopy(u);
      return nullptr;
    }
  }
  const Geometry g{r.end - r.start, r.newStart, r.newEnd, r.kind};
  if (isPrivate) {
    PrivateCopies()[u] = g;
  } else {
    if (ListNewStep(p, u, g) == nullptr) {
      CloseUndoCopy(u);
      return nullptr;
    }
  }
  u->pi_RangeInfo = p->pi_RangeInfo;
  for (size_t i = 0; i < tracks.size(); ++i) {
    std::copy(std::begin(tracks[i]->si_Views), std::end(tracks[i]->si_Views), std::begin(ut[i]->si_Views));
  }
  CopyMarkersInRange(&p->pi_Ranges, &u->pi_Ranges, &u->pi_RangeCount, 0, INT64_MAX);
  for (int i = 0; i < 2; ++i) CopyMarkersInRange(&p->pi_Markers[i], &u->pi_Markers[i], &u->pi_MarkerCount[i], 0, INT64_MAX);
  for (size_t i = 0; i < tracks.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      RubberBand& from = tracks[i]->si_Envelopes[k];
      if (from.points.first != nullptr) (void)CopyEnvelopePoints(from, ut[i]->si_Envelopes[k]);
    }
  }
  return u;
}

namespace {

// Where the last apply that could not be put back left the project.
struct Damage {
  int64_t from = 0;
  int64_t length = 0;
};
Damage& LastDamage() {
  static Damage damage;
  return damage;
}

}  // namespace

int ApplyRangeUndoStep(ProjektInfo* project, ProjektInfo* undo, int direction) {
  if (project == nullptr || undo == nullptr) return 0;
  Geometry g;
  if (PlayListEntry* e = EntryOf(project, undo)) {
    g = GeometryOf(e);
  } else if (auto it = PrivateCopies().find(undo); it != PrivateCopies().end()) {
    g = it->second;
  } else {
    return 0;
  }
  // A copy closed behind the history's back (a crash clean-up, a failed
  // save of the temporary folder) must not be read.
  if (!IsUsableCopy(undo)) return -1;
  const int32_t run = ProcessRunFlag.exchange(1);
  ApplyResult r;
  {
    // A step that changes the length changes the tracks' sizes.
    std::optional<OverviewHold> hold;
    if (g.kind == kUndoStepErase || g.kind == kUndoStepInsert || g.oldLength != g.newEnd - g.newStart) {
      hold.emplace(project);
    }
    const OverviewSourceChange change;
    r = Apply(project, undo, g, direction);
  }
  ProcessRunFlag.store(run);
  RescheduleOverviewOfChangedProjekt(project);
  if (r.done) return 1;
  if (r.restored) return 0;
  LastDamage() = Damage{r.from, project->pi_Length};
  return -2;
}

int KeepRangeStepPutBack(ProjektInfo* project, ProjektInfo* undo, int kind, std::function<bool()> putBack) {
  if (project == nullptr || !putBack) return 0;
  if (undo == nullptr || EntryOf(project, undo) == nullptr) {
    const bool ownCopy = undo == nullptr;
    if (!ownCopy && PrivateCopies().count(undo) == 0) return 0;
    if (ownCopy) {
      // A step without material: an empty copy in memory, which needs no
      // room on the disk that refused the edit.
      NewProjectRequest q;
      q.kind = kProjektWave;
      q.length = 0;
      q.flags = kSiRam | kSiMono;
      q.channels = 1;
      q.rate = project->pi_Rate;
      q.name = MakeTimeStampedName(project) + ".rap";
      q.folder = GetTempFolder();
      q.requestFlags = kReqNotListed;
      q.show = 0;
      undo = CreateProjekt(&q);
      if (undo == nullptr) return 0;
      LiveCopies().insert(undo);
      undo->pi_StateFlags |= kPiStateTemporary;
    }
    Geometry g = ownCopy ? Geometry{} : PrivateCopies()[undo];
    g.kind = kind;
    DropRedoPart(project);
    if (ListNewStep(project, undo, g) == nullptr) {
      if (ownCopy) CloseUndoCopy(undo);
      return 0;
    }
    PrivateCopies().erase(undo);
  }
  PendingPutBacks()[undo] = std::move(putBack);
  return 1;
}

void ForgetRangeUndoStep(ProjektInfo* project, ProjektInfo* undo) {
  if (project == nullptr || undo == nullptr) return;
  if (PlayListEntry* e = EntryOf(project, undo)) {
    // The step was the newest one: the history is as it was before it.
    FreeEntry(project, e);
    SetState(project, 0, project->pi_WaveUndoCount > 0 ? 4 : 0);
    return;
  }
  if (PrivateCopies().count(undo)) CloseUndoCopy(undo);
}

int CanUndoRangeStep(const ProjektInfo* p) {
  if (p == nullptr || p->pi_WaveUndoCount == 0) return 0;
  const int a = LastAction(p);
  return (a == 2 || a == 4 || Position(p) + 1 < p->pi_WaveUndoCount) ? 1 : 0;
}

int CanRedoRangeStep(const ProjektInfo* p) {
  if (p == nullptr || p->pi_WaveUndoCount == 0) return 0;
  return (LastAction(p) == 1 || Position(p) > 0) ? 1 : 0;
}

namespace {

// The list position the next undo (redo) applies, or -1 when there is none.
int NextUndoPosition(const ProjektInfo* p) {
  if (p->pi_WaveUndoCount == 0) return -1;
  const int position = Position(p);
  const int a = LastAction(p);
  if (a == 2 || a == 4) return position;
  return position + 1 < p->pi_WaveUndoCount ? position + 1 : -1;
}
int NextRedoPosition(const ProjektInfo* p) {
  if (p->pi_WaveUndoCount == 0) return -1;
  const int position = Position(p);
  if (LastAction(p) == 1) return position;
  return position > 0 ? position - 1 : -1;
}

}  // namespace

namespace {

// A step that could not be applied and not be put back (`result` -2): the
// history goes, and the user learns from where the samples may be mixed.
// Its copy gone (-1): the steps
// from it to the oldest describe states the project can no longer reach
// through it, so they go; the newer ones stay. A failed apply (0) that put
// the project back leaves the history as it was. Either way the user is told.
int ReportFailedStep(ProjektInfo* p, int position, int result) {
  if (result == -2) {
    // Neither state is whole: no step of the list fits the project now.
    DiscardRangeUndoList(p);
    SetState(p, 0, 0);
    ShowMessageText(UndoNotRestoredText(LastDamage().from, LastDamage().length).c_str(), 0x10);
  } else if (result < 0) {
    while (p->pi_WaveUndoCount > position) {
      PlayListEntry* oldest = ListLastAs<PlayListEntry>(&p->pi_WaveUndoList);
      if (oldest == nullptr) break;
      FreeEntry(p, oldest);
    }
    // The newer steps were all undone to reach this one: the history
    // stands right after undoing the last of them.
    if (position > 0) SetState(p, position - 1, 1);
    else SetState(p, 0, 0);
    ShowMessageText(kUndoCopyGoneText, 0x30);
  } else {
    ShowMessageText(kUndoApplyFailedText, 0x30);
  }
  return 0;
}

}  // namespace

namespace {

// The Undo of a step whose edit failed and is not put back yet: the
// put-back goes on; once it is through the project is as before the edit,
// which so never happened, and its step leaves the history (the newer
// steps were undone to reach it, the older ones are next).
int FinishPutBack(ProjektInfo* p, int position, PlayListEntry* e, const std::function<bool()>& putBack) {
  const int32_t run = ProcessRunFlag.exchange(1);
  const bool done = putBack();
  ProcessRunFlag.store(run);
  RescheduleOverviewOfChangedProjekt(p);
  if (!done) {
    ShowMessageText(kPutBackPendingText, 0x30);
    return 0;
  }
  FreeEntry(p, e);
  if (position > 0) SetState(p, position - 1, 1);
  else SetState(p, 0, p->pi_WaveUndoCount > 0 ? 4 : 0);
  (void)WritePagesQuietly(p);
  return 1;
}

}  // namespace

uint32_t NextRangeUndoStepId(ProjektInfo* p, int towardsNewer) {
  if (p == nullptr) return 0;
  const int position = towardsNewer ? NextRedoPosition(p) : NextUndoPosition(p);
  PlayListEntry* e = position >= 0 ? EntryAt(p, position) : nullptr;
  return e != nullptr ? StepIdSlot(e) & ~kStepUndone : 0;
}

int UndoRangeStep(ProjektInfo* p) {
  if (p == nullptr) return 0;
  const int position = NextUndoPosition(p);
  if (position < 0) {
    ShowMessageText(ResString(kMsgUndoImpossible, "Undo is not possible anymore!").c_str(), 0x40);
    return 0;
  }
  PlayListEntry* e = EntryAt(p, position);
  if (e != nullptr) {
    if (auto it = PendingPutBacks().find(e->ple_PI); it != PendingPutBacks().end()) {
      return FinishPutBack(p, position, e, it->second);
    }
  }
  const int ok = e != nullptr ? ApplyRangeUndoStep(p, e->ple_PI, 1) : 0;
  if (ok != 1) return ReportFailedStep(p, position, ok);
  StepIdSlot(e) |= kStepUndone;
  SetState(p, position, 1);
  // The arrangements that play the wave show what it holds now.
  RedrawVipsUsingProjekt(p, 0);
  // A disk that refuses the pages now gets them later (saving reports one
  // that still refuses); the step stands in the program.
  (void)WritePagesQuietly(p);
  return 1;
}

int RedoRangeStep(ProjektInfo* p) {
  if (p == nullptr) return 0;
  const int position = NextRedoPosition(p);
  if (position < 0) {
    ShowMessageText(ResString(kMsgRedoImpossible, "Redo is not possible anymore!").c_str(), 0x40);
    return 0;
  }
  PlayListEntry* e = EntryAt(p, position);
  const int ok = e != nullptr ? ApplyRangeUndoStep(p, e->ple_PI, 2) : 0;
  if (ok != 1) return ReportFailedStep(p, position, ok);
  StepIdSlot(e) &= ~kStepUndone;
  SetState(p, position, 2);
  RedrawVipsUsingProjekt(p, 0);
  (void)WritePagesQuietly(p);
  return 1;
}

int DiscardRangeUndoList(ProjektInfo* p) {
  if (p == nullptr) return 1;
  while (auto* e = ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList)) FreeEntry(p, e);
  return 1;
}

uint32_t* FindRangeUndoStep(ProjektInfo* p, uint32_t id) {
  if (p == nullptr || id == 0) return nullptr;
  for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&p->pi_WaveUndoList); e; e = ListNextAs(e)) {
    if ((StepIdSlot(e) & ~kStepUndone) == (id & ~kStepUndone)) return &StepIdSlot(e);
  }
  return nullptr;
}

uint32_t RangeUndoStepId(ProjektInfo* p, ProjektInfo* undo) {
  PlayListEntry* e = p != nullptr ? EntryOf(p, undo) : nullptr;
  return e != nullptr ? StepIdSlot(e) & ~kStepUndone : 0;
}

int RangeUndoPosition(const ProjektInfo* p) { return p != nullptr ? Position(p) : 0; }
int RangeUndoLastAction(const ProjektInfo* p) { return p != nullptr ? LastAction(p) : 0; }

void InstallWaveRangeUndo() {
  SetWaveRangeUndoHandler(&TakeRangeUndoStep);
  ShellHooks& h = GetShellHooks();
  h.waveCanUndo = [](ProjektInfo* p) { return CanUndoRangeStep(p); };
  h.waveCanRedo = [](ProjektInfo* p) { return CanRedoRangeStep(p); };
  h.waveUndoStep = &UndoRangeStep;
  h.waveRedoStep = &RedoRangeStep;
  h.findWaveStep = &FindRangeUndoStep;
  h.nextWaveStepId = &NextRangeUndoStepId;
  h.waveStepId = &RangeUndoStepId;
  h.forgetWaveUndoHistory = [](ProjektInfo* p) { DiscardRangeUndoList(p); };
  h.waveApplyStep = &ApplyRangeUndoStep;
  h.waveForgetStep = &ForgetRangeUndoStep;
  h.waveKeepPutBack = &KeepRangeStepPutBack;
}

void RemoveWaveRangeUndo() {
  SetWaveRangeUndoHandler(nullptr);
  ShellHooks& h = GetShellHooks();
  h.waveCanUndo = nullptr;
  h.waveCanRedo = nullptr;
  h.waveUndoStep = nullptr;
  h.waveRedoStep = nullptr;
  h.findWaveStep = nullptr;
  h.nextWaveStepId = nullptr;
  h.waveStepId = nullptr;
  h.forgetWaveUndoHistory = nullptr;
  h.waveApplyStep = nullptr;
  h.waveForgetStep = nullptr;
  h.waveKeepPutBack = nullptr;
}

}  // namespace rx
