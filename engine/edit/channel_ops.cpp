/*
 * Moves audio between channels with per-frame loops over sample cursors, and builds the swap,
 * split, join and mono-to-stereo commands on those loops. A command that makes a project settles
 * its file name, creates the project with NewWave, fills it with a loop, then finishes it with
 * Settle or removes it with Discard. For an arrangement, the same wave code runs on the source of
 * a selected object inside an ArrangementEditStep, and ReplacementObject then puts objects playing
 * the new projects into the tracks. ProcessRunFlag is shared by all of this: a command sets it to
 * 1 before its loop, and the loop ends early once it is cleared.
 */
#include "engine/edit/channel_ops.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "engine/core/failure.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/normalise.h"
#include "engine/edit/range_walk.h"
#include "engine/output/mixdown.h"
#include "engine/periphery/folders.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/sample_channels.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

using edit_detail::Channels;
using edit_detail::KernelCursor;
using edit_detail::KernelWriteMode;
using edit_detail::Running;

constexpr uint32_t kMessageError = 0x10;
// The two masks differ only in bit 0x40, which the stereo mask lets through from the source's file
// flags and the mono mask drops.
constexpr uint32_t kMonoRequestMask = 0x7FFF3C;
constexpr uint32_t kStereoRequestMask = 0x7FFF7C;
constexpr int kSaveLeftTitleId = 632;       // "Save left channel as..."
constexpr int kSaveRightTitleId = 633;      // "Save right channel as..."
constexpr int kSaveProjectTitleId = 21293;  // "Save project as..."
constexpr int kMonoToStereoTitleId = 671;   // "Convert a Mono-Wave Project into Stereo"
constexpr int kRamFilterId = 21263;         // "RAM-Wave projects (*.rap)|*.rap|all files (*.*)|*.*||"
constexpr int kWavFilterId = 21265;         // "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||"

SampleInfo* FirstTrack(const ProjektInfo* p) { return p ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr; }
// A wave project without a track does not count. Code that has passed this check may therefore use
// FirstTrack(p) without testing it for null.
bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave && FirstTrack(p) != nullptr; }

std::string Title(const ProjektInfo* p) {
  const std::string name = p->pi_Name;
  // Cuts as many characters off the end as the extension has, so that a suffix such as "_Left" can
  // go between the title and a new extension.
  return name.substr(0, name.size() - GetPathExtension(name).size());
}

// The configured default folder wins, and the project's own folder is the fallback. The result
// ends in '/' because callers append the file name directly. If both are empty it stays empty, as
// a lone '/' would mean the root directory.
std::string FolderOf(int kind, const ProjektInfo* p) {
  std::string f = periphery::GetDefaultFolder(kind, p);
  if (f.empty()) f = p->pi_Folder;
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// A name "<base><ext>" that neither an open project nor a file in the
// folder has: "<base><n><ext>" with a counter from 1 while one has it (a
// file of another session is never made anew).
std::string FreeName(const std::string& folder, const std::string& base, const std::string& ext) {
  std::string name = base + ext;
  std::error_code ignored;
  // With base "Song" and ext ".wav", where "Song.wav" and "Song1.wav" are taken, the result is
  // "Song2.wav". The folder has to end in '/' already, since it is joined to the name as plain
  // text. The error_code overload keeps an unreadable path from throwing; such a path counts as
  // not existing.
  for (int n = 1; FindProjekt(name.c_str(), 1, 0, folder.c_str()) != nullptr ||
                  std::filesystem::exists(folder + name, ignored);
       ++n) {
    name = base + std::to_string(n) + ext;
  }
  return name;
}

// The folder ends in '/', so folder + name is the full path. The code that fills a Target has to
// keep it that way.
struct Target {
  std::string folder, name;
};

// The save dialog for one new project; false when cancelled.
bool AskName(int titleId, bool ram, Target* t) {
  // The target goes in as the dialog's suggestion and comes back as the user's answer. On cancel
  // it is left as it was.
  std::string result;
  if (!ShowFileDialog(titleId, t->folder, t->name, std::string(), ram ? kRamFilterId : kWavFilterId, 0x1, nullptr,
                      &result)) {
    return false;
  }
  // A confirmed dialog that gives back no path means the suggested folder and name are taken.
  std::filesystem::path p(result.empty() ? t->folder + t->name : result);
  t->folder = p.parent_path().string() + "/";
  t->name = p.filename().string();
  return true;
}

// The save dialog for the one project a command makes, and the question
// before a file of that name is replaced; false when either is cancelled.
// A file an open project reads (the source itself, say) is not replaced:
// the new project's creation would remove it from under that project and
// then fail, losing both. Another name is asked for.
bool AskNameReplacing(int titleId, bool ram, Target* t) {
  // Only a name in use by an open project leads to another round. Declining the overwrite question
  // ends the command instead of asking for a new name.
  for (;;) {
    if (!AskName(titleId, ram, t)) return false;
    const std::string path = t->folder + t->name;
    if (IsNameUsedByOpenProject(path)) {
      ShowMessageText("A file with the same name is already being used.\nPlease choose another file name.", 0x30);
      continue;
    }
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return true;
    std::string text = ResString(kProjectExistsTextId, kProjectExistsText);
    // The path is put in by hand, and only where the text has a placeholder; a resource text
    // without "%s" is shown unchanged.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return TwoReqText(text.c_str(), kOverwriteButtonId, kCancelButtonId, nullptr, 0) == 1;
  }
}

// A new wave project shaped like `source` (rate, bits, tempo, storage).
ProjektInfo* NewWave(const ProjektInfo* source, const Target& t, int64_t frames, bool stereo, bool ram, int show) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = frames;
  const SampleInfo* s = FirstTrack(source);
  // A source without a stated bit depth gives a 16-bit project.
  r.bits = s->si_Bits > 0 ? s->si_Bits : 16;
  // The source's flags pass through the mask for the wanted layout, and kSiOpenExisting is removed
  // so that the request asks for a new project. The channel layout and the storage are then added
  // from the arguments.
  r.flags = (source->pi_FileFlags & (stereo ? kStereoRequestMask : kMonoRequestMask)) & ~(kSiOpenExisting | 0x3u);
  r.flags |= (stereo ? kSiStereo : kSiMono) | (ram ? kSiRam : (kSiDisk | kSiWaveFile));
  r.name = t.name;
  r.folder = t.folder;
  r.rate = source->pi_Rate;
  r.tempo = source->pi_Tempo;
  // One track for stereo as well: both channels lie interleaved in it, and kSiStereo in the flags
  // tells the two layouts apart. The length above is therefore in frames, not in single values.
  r.channels = 1;
  r.show = show;
  // A creation that fails half way may leave its file: this call made it.
  const std::string file = t.folder + t.name;
  // Has to be asked before the creation. Afterwards a leftover of a failed attempt could not be
  // told from a file the user already had, and that file must not be removed here.
  const bool existed = std::filesystem::exists(file);
  ProjektInfo* p = CreateProjekt(&r);
  if (p == nullptr && !existed) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return p;
}

// A project made by a channel operation that is not kept: closed and its
// files deleted.
void Discard(ProjektInfo* p) {
  // Null is accepted, so that a caller can clean up when only some of its projects were made. The
  // files are marked while the project is still open; after CloseProjekt the pointer must not be
  // used.
  if (p == nullptr) return;
  MarkProjektFilesTemporary(p);
  CloseProjekt(p, 1);
}

// A new project's last steps: its overview whole, marked changed, its
// pages in its file and the header saved.
bool Settle(ProjektInfo* p) {
  // The overview is built with the run flag set, whatever its state, and the old value is put back
  // afterwards, so a stop requested earlier is neither obeyed here nor forgotten.
  const int32_t run = ProcessRunFlag.exchange(1);
  BuildUpperPeakLevels(p, 0, 0, 0);
  ProcessRunFlag.store(run);
  // The count also keeps a fresh result open in a later join, which closes just those sources
  // whose count is 0.
  ++p->pi_ChangeCount;
  // Without kSiDisk there are no pages to bring into a file, so the project is finished here.
  if (!(FirstTrack(p)->si_Flags & kSiDisk)) return true;
  // The audio pages go first and the save hook follows, so no save is asked for when the pages
  // could not be written. On false the caller discards the project.
  if (WriteAllPagesForProjekt(p) != 1) return false;
  if (GetShellHooks().saveProjekt) GetShellHooks().saveProjekt(p);
  return true;
}

void CopyMarksOf(const ProjektInfo* from, ProjektInfo* to) {
  CopyMarkersInRange(&from->pi_Markers[0], &to->pi_Markers[0], &to->pi_MarkerCount[0], 0, from->pi_Length);
  CopyMarkersInRange(&from->pi_Ranges, &to->pi_Ranges, &to->pi_RangeCount, 0, from->pi_Length);
}

// Beyond the general check, the source must be a wave project with a track. Code that gets an
// object from FirstSelected can therefore read FirstTrack(o->ple_PI) directly.
bool Usable(const PlayListEntry* o) { return IsUsableObjectSource(o) && IsWave(o->ple_PI); }

// The first selected object of the arrangement (and its track) whose
// source fits.
template <class Fits>
PlayListEntry* FirstSelected(ProjektInfo* vip, SampleInfo** track, Fits fits) {
  // First means first by track, then by place in the track's list, not earliest in time: a
  // selected object late on track one is found before one at the start of track two. `fits` runs
  // after Usable, so it may look into the source. `*track` is written only on a hit.
  for (SampleInfo* t = FirstTrack(vip); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjectSelected) && Usable(o) && fits(o)) {
        *track = t;
        return o;
      }
    }
  }
  return nullptr;
}

// A factor of zero or below counts as no stretch, so multiplying by the result leaves positions
// unchanged.
double StretchOf(const PlayListEntry* o) { return o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0; }

// A copy of `old` that plays all of `source` in its place on `track`.
PlayListEntry* ReplacementObject(const PlayListEntry* old, ProjektInfo* source, SampleInfo* track,
                                 const std::string& name) {
  PlayListEntry* o = CopyObject(old);
  if (o == nullptr) return nullptr;
  // The new source begins where the old object's section began, so positions in the source move
  // back by the old offset. An object playing 1000 to 3000 of its source plays 0 to 2000 of the
  // new one.
  const int64_t shift = old->ple_SourceOffset;
  // The copy holds the old source; the new one is held instead.
  if (FindProjektOfSample(o->ple_SI) != nullptr) UnLockSample(o->ple_SI);
  // Until the caller deletes the old object both are in the arrangement, so the copy needs an id
  // of its own.
  o->ple_Id = NewObjectId();
  o->ple_SI = FirstTrack(source);
  o->ple_PI = source;
  o->ple_SourceOffset = 0;
  o->ple_SourceEnd = old->ple_SourceEnd - shift;
  o->ple_SourceFrom -= shift;
  o->ple_SourceTo -= shift;
  o->ple_FadeInAnchor -= shift;
  o->ple_FadeOutAnchor -= shift;
  // Loop points lie in the source as well and need the same shift, before the scaling that works
  // from them.
  if (o->ple_Flags & kObjectLoop) {
    o->ple_LoopStart -= shift;
    o->ple_LoopEnd -= shift;
    ScaleLoopToSourceSamples(o);
  }
  // Comes after the shifts, because the derived positions have to follow from the new source
  // positions.
  UpdateObjectDerivedPositions(o, 3, 0x20000);
  // One character less than kLongNameSize, which leaves room for the terminating zero.
  SetObjectName(o, name.substr(0, kLongNameSize - 1).c_str());
  o->ple_Changed = 1;
  // The counterpart of the UnLockSample above: from here the object holds the new source, and it
  // does so before it enters the track.
  LockSample(o->ple_SI);
  InsertObjectSorted(o, track);
  return o;
}

// The stereo enhancer of a split object keeps only its own side of the
// stereo image: parameter 13 (width) full, 30 (left object) or 27 (right
// object) fully off. Without the object's chain (no effects in this build)
// the object plays plainly.
void PlaceInStereoImage(ProjektInfo* vip, PlayListEntry* o, bool left) {
  CAudioEffect* chain = effects::GetObjectChainAt(o, 0);
  // An enhancer already in the object's chain is reused. Otherwise the object's effects are
  // initialised and the chain is fetched again, since the pointer from before may be null or out
  // of date.
  if (chain == nullptr || chain->FindEffect(kStereoEnhancerId, 0) == nullptr) {
    if (!effects::InitObjectAudioFX(vip, o, nullptr, -1)) return;
    chain = effects::GetObjectChainAt(o, 0);
  }
  CAudioEffect* e = chain != nullptr ? chain->FindEffect(kStereoEnhancerId, 0) : nullptr;
  if (e == nullptr) return;
  e->SetSwitchFlags(e->GetSwitchFlags() & ~3u, true);
  e->SetParameterValueById(13, 100.0f);
  e->SetParameterValueById(left ? 30 : 27, -100.0f);
}

}  // namespace

// ---- the copy loops ------------------------------------------------------------------

KernelResult SwapInterleavedChannels(SampleInfo* s, int64_t start, int64_t frames) {
  if (s == nullptr || frames <= 0) return KernelResult::kDone;
  // si_Size counts the single values of both channels, so half of it is the length in frames. With
  // si_Size 1000, start 400 and 200 wanted frames, 100 are left, and the cursors cover values 800
  // to 1000.
  frames = std::min(frames, s->si_Size / 2 - start);
  if (frames <= 0) return KernelResult::kDone;
  // Two cursors run over the same values. Both values of a frame are read before either is
  // written, so the writing cursor never overtakes the reading one.
  KernelCursor in(s, start * 2, (start + frames) * 2, 0, 0, 0, 0);
  KernelCursor out(s, start * 2, (start + frames) * 2, KernelWriteMode(s), kSwapProgressTextId, 0, 1);
  if (in.get() == nullptr || out.get() == nullptr) return KernelResult::kFailed;
  for (int64_t f = 0; f < frames; ++f) {
    // A stop leaves the frames before it swapped and the rest as they were; nothing is rolled back
    // here.
    if (!Running()) return KernelResult::kStopped;
    if (in.Lost() || out.Lost()) return KernelResult::kFailed;
    const float l = ReadVPointerSample(in.get());
    const float r = ReadVPointerSample(in.get());
    // The right value goes first, into the left place: a frame (0.2, -0.5) becomes (-0.5, 0.2).
    WriteVPointerSample(out.get(), r);
    WriteVPointerSample(out.get(), l);
  }
  return KernelResult::kDone;
}

KernelResult SwapChannelSamples(SampleInfo* left, SampleInfo* right, int64_t start, int64_t frames) {
  if (left == nullptr || right == nullptr) return KernelResult::kDone;
  // Mono tracks hold one value per frame, so no factor of two is needed here. The shorter of the
  // two tracks limits the run.
  frames = std::min({frames, left->si_Size - start, right->si_Size - start});
  if (frames <= 0) return KernelResult::kDone;
  KernelCursor a(left, start, start + frames, KernelWriteMode(left), kSwapProgressTextId, 0, 1);
  KernelCursor b(right, start, start + frames, KernelWriteMode(right), 0, 0, 0);
  if (a.get() == nullptr || b.get() == nullptr) return KernelResult::kFailed;
  for (int64_t f = 0; f < frames; ++f) {
    if (!Running()) return KernelResult::kStopped;
    if (a.Lost() || b.Lost()) return KernelResult::kFailed;
    // One cursor per track is enough: the peek leaves the position where it is, and the write that
    // follows replaces the same value and moves on.
    const float l = PeekVPointerSample(a.get());
    const float r = PeekVPointerSample(b.get());
    WriteVPointerSample(a.get(), r);
    WriteVPointerSample(b.get(), l);
  }
  return KernelResult::kDone;
}

namespace {
KernelResult Deinterleave(SampleInfo* stereo, SampleInfo* left, SampleInfo* right, int64_t start, int64_t write,
                          int64_t frames, int textId) {
  if (stereo == nullptr || left == nullptr || right == nullptr || frames <= 0) return KernelResult::kDone;
  // `start` counts frames in the stereo track and `write` frames in the two mono tracks, and the
  // run is cut to what all three hold. With 10 stereo frames, start 4, write 0 and mono tracks of
  // 5 frames, min(6, 5, 5) gives 5. A shortened run still reports kDone.
  frames = std::min({frames, stereo->si_Size / 2 - start, left->si_Size - write, right->si_Size - write});
  if (frames <= 0) return KernelResult::kDone;
  KernelCursor in(stereo, start * 2, (start + frames) * 2, 0, textId, 0, 1);
  KernelCursor l(left, write, write + frames, KernelWriteMode(left), 0, 0, 0);
  KernelCursor r(right, write, write + frames, KernelWriteMode(right), 0, 0, 0);
  if (in.get() == nullptr || l.get() == nullptr || r.get() == nullptr) return KernelResult::kFailed;
  for (int64_t f = 0; f < frames; ++f) {
    if (!Running()) return KernelResult::kStopped;
    if (in.Lost() || l.Lost() || r.Lost()) return KernelResult::kFailed;
    // The two reads depend on order: the first takes the left value and moves the cursor to the
    // right one. They must stay separate statements in this sequence.
    WriteVPointerSample(l.get(), ReadVPointerSample(in.get()));
    WriteVPointerSample(r.get(), ReadVPointerSample(in.get()));
  }
  return KernelResult::kDone;
}
}  // namespace

KernelResult DeinterleaveToMonos(SampleInfo* stereo, SampleInfo* left, SampleInfo* right, int64_t start, int64_t write,
                                 int64_t frames) {
  return Deinterleave(stereo, left, right, start, write, frames, 0);
}

KernelResult SplitStereoSample(SampleInfo* stereo, SampleInfo* left, SampleInfo* right, int64_t start, int64_t write,
                               int64_t frames) {
  return Deinterleave(stereo, left, right, start, write, frames, kConvertingTextId);
}

namespace {
KernelResult Interleave(SampleInfo* left, SampleInfo* right, SampleInfo* stereo, int64_t leftStart,
                        int64_t rightStart, int64_t leftFrames, int64_t rightFrames, int textId) {
  if (left == nullptr || right == nullptr || stereo == nullptr) return KernelResult::kDone;
  // A start beyond the end of a track would give a negative count. Raised to 0, it makes that
  // channel silent instead of failing the run.
  leftFrames = std::max<int64_t>(0, std::min(leftFrames, left->si_Size - leftStart));
  rightFrames = std::max<int64_t>(0, std::min(rightFrames, right->si_Size - rightStart));
  // The longer channel sets the length, limited by the room in the stereo track.
  const int64_t frames = std::min(std::max(leftFrames, rightFrames), stereo->si_Size / 2);
  if (frames <= 0) return KernelResult::kDone;
  KernelCursor l(left, leftStart, leftStart + leftFrames, 0, 0, 0, 0);
  KernelCursor r(right, rightStart, rightStart + rightFrames, 0, 0, 0, 0);
  KernelCursor out(stereo, 0, frames * 2, KernelWriteMode(stereo), textId, 0, 1);
  // A missing input cursor is an error only if that channel has frames to deliver; with none it is
  // never read below.
  if (out.get() == nullptr || (leftFrames > 0 && l.get() == nullptr) || (rightFrames > 0 && r.get() == nullptr)) {
    return KernelResult::kFailed;
  }
  for (int64_t f = 0; f < frames; ++f) {
    if (!Running()) return KernelResult::kStopped;
    if (out.Lost()) return KernelResult::kFailed;
    // With 3 left and 5 right frames, frames 3 and 4 get 0.0 on the left and still carry the right
    // value.
    WriteVPointerSample(out.get(), f < leftFrames ? ReadVPointerSample(l.get()) : 0.0f);
    WriteVPointerSample(out.get(), f < rightFrames ? ReadVPointerSample(r.get()) : 0.0f);
  }
  return KernelResult::kDone;
}
}  // namespace

KernelResult InterleaveMonos(SampleInfo* left, SampleInfo* right, SampleInfo* stereo, int64_t leftStart,
                             int64_t rightStart, int64_t leftFrames, int64_t rightFrames) {
  return Interleave(left, right, stereo, leftStart, rightStart, leftFrames, rightFrames, 0);
}

KernelResult InterleaveMonoSamples(SampleInfo* left, SampleInfo* right, SampleInfo* stereo, int64_t leftStart,
                                   int64_t rightStart, int64_t leftFrames, int64_t rightFrames) {
  return Interleave(left, right, stereo, leftStart, rightStart, leftFrames, rightFrames, kConvertingTextId);
}

// ---- swap -------------------------------------------------------------------------------

bool CanSwapChannels(const ProjektInfo* p) {
  if (!IsWave(p)) return false;
  return Channels(FirstTrack(p)) == 2 || edit_detail::TrackCount(p) == 2;
}

int SwapChannels(ProjektInfo* p, int64_t start, int64_t end) {
  if (p == nullptr) return 0;
  // A range marked backwards is put in order, so that end - start is positive below.
  if (start > end) std::swap(start, end);
  if (start == end) {
    ShowNeedsRangeMessage();
    return 0;
  }
  // A mono project is refused as it stands: nothing changed, nothing marked.
  if (!CanSwapChannels(p)) {
    ShowMessageText(kSwapMonoText, kMessageError);
    return 0;
  }
  // Clears the effect of an earlier stop, which would otherwise end the loop at its first frame.
  ProcessRunFlag.store(1);
  SampleInfo* first = FirstTrack(p);
  // An interleaved first track takes precedence: it alone is swapped, even if the project has
  // further tracks.
  const KernelResult r = Channels(first) == 2 ? SwapInterleavedChannels(first, start, end - start)
                                              : SwapChannelSamples(first, ListNextAs(first), start, end - start);
  // Done after a stop or a failure too, because the frames before it have already changed and the
  // overview has to match them.
  ++p->pi_ChangeCount;
  // A stop has cleared the flag by now. It is set for the overview build and then put back, so the
  // caller can still see that the run was stopped.
  const int32_t run = ProcessRunFlag.exchange(1);
  BuildUpperPeakLevels(p, 0, 0, 0);
  ProcessRunFlag.store(run);
  RedrawVipsUsingProjekt(p, 0);
  // A stopped run also returns 1; only a failed one gives -1.
  return r == KernelResult::kFailed ? -1 : 1;
}

// The engine's processors write the destination at the write position: a
// run into another place takes the piece there first and swaps it there,
// so that the project it reads never changes.
int SwapChannelsFxProcessor(const FxRunArgs& a) {
  const int64_t n = a.end - a.start;
  // The copy is left out only when source and destination are the same project at the same
  // position. With start 1000, end 5000 and write 0, it brings 4000 frames to 0, and the swap then
  // works on [0, 4000) of the destination.
  if ((a.destination != a.source || a.write != a.start) &&
      !CopySampleRangeAllChannels(a.source, a.destination, a.start, n, a.write, kFxCopyProjectTextId)) {
    return 0;
  }
  // The engine knows just 1 and 0, so the -1 of a failed swap becomes 0.
  return SwapChannels(a.destination, a.write, a.write + n) == 1 ? 1 : 0;
}

// ---- split -------------------------------------------------------------------------------

namespace {

int SplitWave(ProjektInfo* p, int64_t start, int64_t end, int show, int askNames, int ram, ProjektInfo** outLeft,
              ProjektInfo** outRight) {
  SampleInfo* src = FirstTrack(p);
  if (Channels(src) != 2) {
    ShowMessageText(kSplitMonoText, kMessageError);
    return 0;
  }
  if (start > end) std::swap(start, end);
  // Cut to the project before the lengths of the new projects are derived from the range.
  start = std::max<int64_t>(start, 0);
  end = std::min(end, p->pi_Length);
  if (start >= end) {
    ShowNeedsRangeMessage();
    return 0;
  }
  const std::string ext = ram ? ".rap" : ".wav";
  // `right` takes its folder from `left`, which is already initialised at that point of the
  // declaration.
  Target left{FolderOf(kFolderKindSplit, p), ""}, right{left.folder, ""};
  if (!askNames) {
    // The first counter for which neither name is open.
    left.name = Title(p) + "_Left" + ext;
    right.name = Title(p) + "_Right" + ext;
    // Both names share one counter so that the pair stays recognisable: if just "Song_Right.wav"
    // is open, the result is "Song_Left1.wav" and "Song_Right1.wav". Files on disk are not looked
    // at here; the overwrite question below deals with them.
    for (int n = 1; FindProjekt(left.name.c_str(), 1, 0, left.folder.c_str()) ||
                    FindProjekt(right.name.c_str(), 1, 0, right.folder.c_str());
         ++n) {
      left.name = Title(p) + "_Left" + std::to_string(n) + ext;
      right.name = Title(p) + "_Right" + std::to_string(n) + ext;
    }
  } else {
    left.name = Title(p) + "_Left" + ext;
    right.name = Title(p) + "_Right" + ext;
  }
  // Without askNames the first round skips the dialogs. Once the user declines to overwrite,
  // further rounds show them, starting from the names chosen so far. Cancelling a dialog is the
  // way out.
  for (bool dialogs = askNames != 0;; dialogs = true) {
    if (dialogs && (!AskName(kSaveLeftTitleId, ram, &left) || !AskName(kSaveRightTitleId, ram, &right))) return 0;
    std::string existing;
    // Both files are collected first, so that a single question covers the two of them.
    for (const Target* t : {&left, &right}) {
      if (std::filesystem::exists(t->folder + t->name)) existing += t->folder + t->name + "\n";
    }
    if (existing.empty()) break;
    std::string text = ResString(kFilesExistTextId, kFilesExistText);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, existing);
    if (TwoReqText(text.c_str(), kOverwriteButtonId, kCancelButtonId, nullptr, 0) == 1) break;
  }

  ProjektInfo* l = NewWave(p, left, end - start, false, ram != 0, show);
  // The right project is tried only if the left one exists. In the failure branch below, `r` is
  // therefore null and just `l` can need discarding.
  ProjektInfo* r = l != nullptr ? NewWave(p, right, end - start, false, ram != 0, show) : nullptr;
  if (l == nullptr || r == nullptr) {
    Discard(l);
    ShowCannotOpenProjektMessage();
    return 0;
  }
  ProcessRunFlag.store(1);
  const KernelResult k = SplitStereoSample(src, FirstTrack(l), FirstTrack(r), start, 0, end - start);
  // A stop counts as failure here: a half-filled pair is not kept. Both projects are discarded,
  // even if the left one was already settled.
  if (k != KernelResult::kDone || !Settle(l) || !Settle(r)) {
    Discard(l);
    Discard(r);
    // Set again so that the stop which ended this command does not carry over into the next work
    // that reads the flag.
    ProcessRunFlag.store(1);
    return 0;
  }
  CopyMarksOf(p, l);
  CopyMarksOf(p, r);
  if (outLeft != nullptr) *outLeft = l;
  if (outRight != nullptr) *outRight = r;
  return 1;
}

int SplitObject(ProjektInfo* vip, int show) {
  SampleInfo* track = nullptr;
  PlayListEntry* o = FirstSelected(vip, &track, [](const PlayListEntry*) { return true; });
  if (o == nullptr) return 0;
  ArrangementEditStep step;
  if (!step.Begin(vip)) return 0;
  // The right half goes to GetTrack(vip, 1), so a second track has to exist before the objects are
  // made.
  if (vip->pi_Mode < 2 && CreateTrackLike(vip, FirstTrack(vip)) == nullptr) {
    step.Fail(nullptr);
    return 0;
  }
  const double stretch = StretchOf(o);
  // Object positions are kept unstretched, while the split needs frames of the source project:
  // offset 1000 and end 3000 at stretch 1.5 give frames 1500 to 4500.
  const int64_t from = static_cast<int64_t>(static_cast<double>(o->ple_SourceOffset) * stretch);
  const int64_t to = static_cast<int64_t>(static_cast<double>(o->ple_SourceEnd) * stretch);
  ProjektInfo *l = nullptr, *r = nullptr;
  // The halves are stored as their source is, in RAM or on disk.
  const int ram = (FirstTrack(o->ple_PI)->si_Flags & kSiRam) ? 1 : 0;
  if (!SplitWave(o->ple_PI, from, to, show, 0, ram, &l, &r)) {
    step.Fail(nullptr);
    return 0;
  }
  const std::string title = Title(o->ple_PI);
  // The halves go to the first two tracks, whichever track the original object was on.
  PlayListEntry* a = ReplacementObject(o, l, GetTrack(vip, 0), title + "_Left");
  PlayListEntry* b = a != nullptr ? ReplacementObject(o, r, GetTrack(vip, 1), title + "_Right") : nullptr;
  if (a == nullptr || b == nullptr) {
    // The step is failed before the projects are discarded, because a left object already inserted
    // still refers to `l`.
    step.Fail(nullptr);
    Discard(l);
    Discard(r);
    return 0;
  }
  // The copies inherit the selection of the original; it is removed from both.
  a->ple_Flags &= ~kObjectSelected;
  b->ple_Flags &= ~kObjectSelected;
  PlaceInStereoImage(vip, a, true);
  PlaceInStereoImage(vip, b, false);
  // The original goes last: both replacements are built from its fields, so `o` must stay valid up
  // to here.
  DeleteVipObject(vip, track, o);
  ++vip->pi_ChangeCount;
  step.Commit({kSplitObjectsTextId, "Split objects"});
  return 1;
}

}  // namespace

int SplitStereoProjekt(ProjektInfo* project, int64_t start, int64_t end, int showWindow, int askNames, int ram,
                       ProjektInfo** outLeft, ProjektInfo** outRight) {
  if (project == nullptr) return 0;
  // For an arrangement the range, askNames and ram have no effect: the section the object plays
  // and the storage of its source decide.
  if (project->pi_Kind == kProjektVirtual) return SplitObject(project, showWindow);
  if (!IsWave(project)) return 0;
  return SplitWave(project, start, end, showWindow, askNames, ram, outLeft, outRight);
}

// ---- join ---------------------------------------------------------------------------------

int JoinMonosToStereo(ProjektInfo* left, ProjektInfo* right, int64_t leftStart, int64_t rightStart, int64_t length,
                      int showWindow, int askNames, int ram, ProjektInfo** out) {
  if (!IsWave(left) || !IsWave(right)) return 0;
  // Comes before the remaining checks, so playback stops even when the join is then refused.
  StopPlayback(17);
  SampleInfo* ls = FirstTrack(left);
  SampleInfo* rs = FirstTrack(right);
  // The new project takes its bit depth from the left source, so the right one has to match.
  if (ls->si_Bits != rs->si_Bits) {
    ShowMessageText(ResString(kJoinBitsDifferTextId, kJoinBitsDifferText).c_str(), kMessageError);
    return 0;
  }
  if (Channels(ls) != 1 || Channels(rs) != 1) return 0;
  std::string base = Title(left);
  // At most one suffix is removed: "Song_Left" becomes "Song", while "Song_Right_Left" becomes
  // "Song_Right". A title that consists of the suffix alone is kept, as it would leave an empty
  // name.
  for (const char* suffix : {"_Left", "_Right"}) {
    const std::string s = suffix;
    if (base.size() > s.size() && base.compare(base.size() - s.size(), s.size(), s) == 0) {
      base.resize(base.size() - s.size());
      break;
    }
  }
  const std::string ext = ram ? ".rap" : ".wav";
  Target t{FolderOf(kFolderKindStereo, left), FreeName(FolderOf(kFolderKindStereo, left), base, ext)};
  if (askNames && !AskNameReplacing(kSaveProjectTitleId, ram, &t)) return 0;
  // Frames left from each start, 0 for a start beyond the end. With 80 and 50 left, length 0 makes
  // a project of 80 frames, and length 60 reads 60 from the left and 50 from the right.
  const int64_t lf = std::max<int64_t>(0, left->pi_Length - leftStart);
  const int64_t rf = std::max<int64_t>(0, right->pi_Length - rightStart);
  const int64_t frames = length > 0 ? length : std::max(lf, rf);
  if (frames <= 0) return 0;
  ProjektInfo* p = NewWave(left, t, frames, true, ram != 0, showWindow);
  if (p == nullptr) {
    ShowCannotOpenProjektMessage();
    return 0;
  }
  ProcessRunFlag.store(1);
  const KernelResult k =
      InterleaveMonoSamples(ls, rs, FirstTrack(p), leftStart, rightStart, std::min(lf, frames), std::min(rf, frames));
  // A stopped join is thrown away like a failed one, and the sources stay open because the closing
  // below is not reached.
  if (k != KernelResult::kDone || !Settle(p)) {
    Discard(p);
    ProcessRunFlag.store(1);
    return 0;
  }
  // The sources go when nothing plays from them and nothing in them is
  // unsaved: a changed source stays open for the user to save.
  for (ProjektInfo* src : {left, right}) {
    // One project may serve as both sides. It may already have been closed in the first round, so
    // it must not be touched again.
    if (src == right && right == left) break;
    if (src->pi_ChangeCount == 0 && FindVipUsingWave(src) == nullptr && !IsSampleInUse(src)) CloseProjekt(src, 0);
  }
  if (out != nullptr) *out = p;
  return 1;
}

// ---- mono to stereo ------------------------------------------------------------------------

namespace {

int ConvertWave(ProjektInfo* p, int64_t start, int64_t end, int askNames, ProjektInfo** out, const char* path) {
  SampleInfo* mono = FirstTrack(p);
  // A stereo source is refused without a message.
  if (Channels(mono) != 1) return 0;
  if (start > end) std::swap(start, end);
  start = std::max<int64_t>(start, 0);
  end = std::min(end, p->pi_Length);
  if (start >= end) return 0;
  const bool ram = (mono->si_Flags & kSiRam) != 0;
  Target t;
  // A given path is taken as it is, with no search for a free name; if askNames is set, it becomes
  // the dialog's suggestion.
  if (path != nullptr && *path) {
    const std::filesystem::path full(path);
    t.folder = full.parent_path().string() + "/";
    t.name = full.filename().string();
  } else {
    t.folder = FolderOf(kFolderKindStereo, p);
    t.name = FreeName(t.folder, Title(p) + "_Stereo", ram ? ".rap" : ".wav");
  }
  if (askNames && !AskNameReplacing(kMonoToStereoTitleId, ram, &t)) return 0;
  ProjektInfo* s = NewWave(p, t, end - start, true, ram, 1);
  if (s == nullptr) {
    ShowCannotOpenProjektMessage();
    return 0;
  }
  ProcessRunFlag.store(1);
  // The conversion reports how many frames it wrote. Any count short of the range means a stop or
  // a failure, and the partial project is discarded.
  const int64_t done = ConvertSampleMonoToStereo(mono, FirstTrack(s), start, 0, end - start);
  if (done != end - start || !Settle(s)) {
    Discard(s);
    ProcessRunFlag.store(1);
    return 0;
  }
  if (out != nullptr) *out = s;
  return 1;
}

int ConvertObject(ProjektInfo* vip, int askNames) {
  SampleInfo* track = nullptr;
  // Selected objects with a stereo source are passed over, so the first selected mono object is
  // converted even if a stereo one comes before it.
  PlayListEntry* o =
      FirstSelected(vip, &track, [](const PlayListEntry* e) { return Channels(FirstTrack(e->ple_PI)) == 1; });
  if (o == nullptr) return 1;  // nothing to convert
  ArrangementEditStep step;
  if (!step.Begin(vip)) return 0;
  const double stretch = StretchOf(o);
  ProjektInfo* s = nullptr;
  if (!ConvertWave(o->ple_PI, static_cast<int64_t>(static_cast<double>(o->ple_SourceOffset) * stretch),
                   static_cast<int64_t>(static_cast<double>(o->ple_SourceEnd) * stretch), askNames, &s, nullptr)) {
    // The arrangement itself has not been changed up to this point, so the step is dropped rather
    // than failed.
    step.Discard();
    return 0;
  }
  // The new object keeps the name and the track of the old one. A missing name becomes an empty
  // one, because a std::string must not be built from null.
  PlayListEntry* n = ReplacementObject(o, s, track, o->ple_Name != nullptr ? o->ple_Name : "");
  if (n == nullptr) {
    step.Fail(nullptr);
    Discard(s);
    return 0;
  }
  // Only now, since the replacement was copied from `o`.
  DeleteVipObject(vip, track, o);
  ++vip->pi_ChangeCount;
  step.Commit({kSplitObjectsTextId, "Split objects"});
  return 1;
}

}  // namespace

int ConvertMonoToStereoProjekt(ProjektInfo* project, int64_t start, int64_t end, int askNames, ProjektInfo** out,
                               const char* path) {
  if (project == nullptr) return 0;
  // For an arrangement the range and the path have no effect: the object's section is converted,
  // and the file name comes from its source.
  if (project->pi_Kind == kProjektVirtual) return ConvertObject(project, askNames);
  if (!IsWave(project)) return 0;
  return ConvertWave(project, start, end, askNames, out, path);
}

}  // namespace rx
