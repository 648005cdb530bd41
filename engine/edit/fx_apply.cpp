#include "engine/edit/fx_apply.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/offline_fft_modes.h"
#include "effects/chains/chain_core.h"
#include "effects/framework/audio_effect.h"
#include "effects/services/cached_chains.h"
#include "effects/tempo/tempo_container.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/channel_ops.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/normalise.h"
#include "engine/edit/project_tracks.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/room_sim.h"
#include "engine/edit/shaped_wave.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

std::map<int, FxDialogStep>& DialogSteps() {
  static std::map<int, FxDialogStep> steps;
  return steps;
}
std::function<double(int)>& StoredFactor() {
  static std::function<double(int)> f;
  return f;
}
FxLengthChangeHook& LengthChangeHook() {
  static FxLengthChangeHook hook;
  return hook;
}
FxChainDialog& ChainDialog() {
  static FxChainDialog d;
  return d;
}

constexpr uint32_t kPi2ExternalProgram = 0x8000;
constexpr uint32_t kDecodedSource = kSiReader | kSiMpegSource | kSiVorbisSource | kSiMp3Source | kSiAiffSource;

// Kinds with a command; every other kind brings nothing about.
bool HandledKind(int kind) {
  static constexpr int kKinds[] = {2,  3,  4,  8,  9,  10, 15, 16, 17, 21, 24, 26,
                                   27, 28, 30, 31, 32, 34, 35, 38, 39, 69, 200};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// Dialogs shown even when the caller asks for the last settings.
bool DialogAlwaysShown(int kind) {
  static constexpr int kKinds[] = {2, 3, 4, 30, 31, 32, 35, 39, 69};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

int Refuse(int id, const char* text) {
  waveedit::Message(id, text);
  return 0;
}

int ChannelMode(const ProjektInfo* p) {
  if (p->pi_Flags2 & kPi2OnlyRight) return kFxOnlyRight;
  if (p->pi_Flags2 & kPi2OnlyLeft) return kFxOnlyLeft;
  return 0;
}

bool IsDecoded(const ProjektInfo* p) {
  for (SampleInfo* s : ProjectTracks(p))
    if (s->si_Flags & kDecodedSource) return true;
  return false;
}

bool IsWritable(const ProjektInfo* p) {
  return (p->pi_Flags & kPiNoWrite) == 0 && (p->pi_Flags2 & kPi2OpenedReadOnly) == 0;
}

std::string Title(const ProjektInfo* p) {
  std::string t = p->pi_Name;
  const size_t dot = t.rfind('.');
  if (dot != std::string::npos && dot > 0) t.resize(dot);
  return t;
}

// "_FX", "_FX" and three digits, "_FX_Stereo" or "_FX_Mono" at the end.
bool HasFxSuffix(const std::string& t) {
  auto ends = [&](const char* s) {
    const size_t n = std::char_traits<char>::length(s);
    return t.size() >= n && t.compare(t.size() - n, n, s) == 0;
  };
  if (ends("_FX") || ends("_FX_Stereo") || ends("_FX_Mono")) return true;
  return t.size() >= 6 && t.compare(t.size() - 6, 3, "_FX") == 0 && std::isdigit(static_cast<unsigned char>(t[t.size() - 3])) &&
         std::isdigit(static_cast<unsigned char>(t[t.size() - 2])) && std::isdigit(static_cast<unsigned char>(t[t.size() - 1]));
}

// The bytes an FX result of `frames` needs, with the overview's share.
int64_t NeededBytes(const ProjektInfo* p, int64_t frames) {
  int64_t bytes = 0;
  for (SampleInfo* s : ProjectTracks(p)) bytes += frames * std::max(1, s->si_Channels) * std::max(1, s->si_Bits / 8);
  return bytes / 128 * 129;
}

bool HasRoom(const ProjektInfo* p, int64_t frames) {
  const int64_t free = FreeDiskBytes(p->pi_Folder);
  return free < 0 || free >= NeededBytes(p, frames) + 102400;
}

// The speed factor of the kind from the dialog's (or the stored) settings.
double SpeedFactor(int kind, int effectId, double setting) {
  switch (kind) {
    case kFxTimeStretch:
    case kFxResample:
      return setting;
    case kFxPitchShift:
      return setting != 0.0 ? 1.0 / setting + 1.0 : 1.0;
    case kFxPlugIn:
      return 0.0;
    case kFxChain:
      return effectId == kFxResampleChainId ? setting : 1.0;
    default:
      return 1.0;
  }
}

int64_t Scaled(int64_t frames, double factor) {
  return factor > 0.0 ? static_cast<int64_t>(std::llround(static_cast<double>(frames) * factor)) : frames;
}

// Everything one apply needs to know about the effect.
struct FxJob {
  int kind = 0;
  int effectId = 0;
  int undoFunction = 0;
  void* settings = nullptr;
  double factor = 1.0;
  CAudioEffect** chain = nullptr;
  // Kind 28: the peak the stored target is measured against, for every
  // piece alike (unless each part is normalised on its own): a wave
  // project's in its native scale, objects' relative to full scale.
  double peak = 0.0;
  // Kind 30: the surround room simulation takes the whole job.
  bool surround = false;
  bool bothPasses = false;
};

// The peak of the job as the normaliser reads it for `processed`: native
// values of that project's width, so that a float FX file made from a
// 16-bit source gets the same gain.
double NativePeakFor(const ProjektInfo* processed, double relative) {
  const std::vector<SampleInfo*> tracks = ProjectTracks(processed);
  return tracks.empty() ? 0.0 : relative * std::max<int32_t>(tracks[0]->si_MaxValue, 1);
}

// The width of a new effect file made from `source`: the options' choice,
// else 32-bit float by "Flags5" 0x400000, else the source's own. Wave
// projects hold 24-bit material as 32-bit float, so a 24-bit result is
// made that way too.
int ResultBits(const ProjektInfo* source) {
  if (const int bits = GetFxOptionWords().resultBits; bits == 24 || bits == 32) return 32;
  return (GetTransportSettings().flags5 & 0x400000) ? 32 : ProjectTracks(source)[0]->si_Bits;
}

bool ResultIntoNewFile() { return GetFxOptionWords().resultMode != 0; }

// Normalising silence (or material whose overview is still being built)
// would change nothing: refused before any step is taken.
int RefuseZeroPeak() {
  waveedit::Message(kOnlyZerosTextId, kOnlyZerosText);
  return 0;
}

// The kinds that need a marked range of a wave or a file's view.
bool NeedsMarkedRange(int kind) { return kind == kFxConvolution; }

// The swap needs two channels; a mono project is refused before its undo
// step, so that nothing is marked.
bool SwapRefused(const FxJob& job, const ProjektInfo* p) {
  if (job.kind != kFxSwapChannels || CanSwapChannels(p)) return false;
  waveedit::Message(0, kSwapMonoText);
  return true;
}

// The written pages of an edit that is still open reach the disk; when
// they cannot, the edit is taken back and the user told which way it went.
bool WrittenOrTakenBack(ProjektInfo* p, RangeEditStep& step) {
  if (waveedit::WritePages(p)) return true;
  waveedit::TakeBack back;
  waveedit::Message(0, step.RollBack() != 0 ? kWriteFailedText : kRestoreFailedText);
  return false;
}

// ---- wave projects ---------------------------------------------------------------------

// The samples [from, from + count) of every track moved to `to` (frames).
bool MoveFrames(ProjektInfo* p, int64_t from, int64_t to, int64_t count) {
  if (count <= 0 || from == to) return true;
  for (SampleInfo* s : ProjectTracks(p)) {
    const int ch = std::max(1, s->si_Channels);
    const int r = to > from ? CopySamplesBackward(s, s, from * ch, to * ch, count * ch, 0, 0)
                            : CopySamples(s, s, from * ch, to * ch, count * ch, 0, 0);
    if (!r) return false;
  }
  return true;
}

int ApplyToWaveInPlace(ProjektInfo* wave, const FxJob& job, int64_t start, int64_t end) {
  RangeEditStep step;
  const bool takeUndo = !(job.kind == 15 || job.kind == 17 || job.kind == 22 || job.kind == 25 || job.kind == 38 ||
                          (job.kind == kFxChain && job.effectId == kFxResampleChainId));
  if (takeUndo && !step.Take(wave, start, end, start, end, kUndoStepEffect, job.undoFunction)) return 0;
  double factor = job.factor;
  const int r = ProcessFxRange(wave, wave, job.settings, nullptr, job.kind, job.effectId, start, end, start, 0, 1,
                               &factor, 1, ChannelMode(wave), job.chain, 0);
  if (r == 0 || ProcessRunFlag.load() == 0) {
    // Nothing of a stopped or failed run stays: the range is put back and
    // the step goes with it.
    waveedit::TakeBack back;
    step.RollBack();
    return 0;
  }
  if (takeUndo && !WrittenOrTakenBack(wave, step)) return 0;
  step.Keep();
  if (!takeUndo && !waveedit::WritePages(wave)) waveedit::Message(0, kHeaderNotWrittenText);
  return 1;
}

// The result of a length-changing kind is made behind the old end and then
// put in place of the range; the project's length changes by P - L.
int ApplyToWaveGrowing(ProjektInfo* wave, const FxJob& job, int64_t start, int64_t end) {
  const int64_t oldLength = wave->pi_Length;
  const int64_t l = end - start;
  int64_t room = Scaled(l, job.factor);
  if (room <= 0) room = l;
  if (!SetProjektLength(wave, oldLength + room)) return 0;
  double factor = job.factor;
  const int r = ProcessFxRange(wave, wave, job.settings, nullptr, job.kind, job.effectId, start, end, oldLength, 0, 1,
                               &factor, 1, ChannelMode(wave) | kFxKeepBothChannels, job.chain, 0);
  auto back = [&] {
    waveedit::TakeBack keep;
    RestoreSampleSizes(wave, oldLength);
    wave->pi_Length = oldLength;
    return 0;
  };
  if (r == 0 || ProcessRunFlag.load() == 0) return back();
  const int64_t p = std::min(Scaled(l, factor > 0.0 ? factor : 1.0), room);
  RangeEditStep step;
  if (!step.Take(wave, start, end, start, start + p, kUndoStepEffect, job.undoFunction)) return back();
  bool ok = true;
  int64_t block = oldLength;  // where the processed block lies
  if (p > l) {
    ok = SetProjektLength(wave, oldLength + room + (p - l)) != 0 &&
         MoveFrames(wave, end, end + (p - l), oldLength + room - end);
    block = oldLength + (p - l);
  } else if (p < l) {
    ok = MoveFrames(wave, end, start + p, oldLength - end);
  }
  ok = ok && MoveFrames(wave, block, start, p);
  if (ok) {
    RestoreSampleSizes(wave, oldLength + p - l);
    wave->pi_Length = oldLength + p - l;
  }
  if (!ok) {
    waveedit::TakeBack keep;
    RestoreSampleSizes(wave, oldLength + p - l);
    wave->pi_Length = oldLength + p - l;
    step.RollBack();
    return 0;
  }
  if (!WrittenOrTakenBack(wave, step)) return 0;
  step.Keep();
  if (p != l && LengthChangeHook()) LengthChangeHook()(wave, job.kind, start, end, start + p);
  wave->pi_RangeInfo.ri_Left = start;
  wave->pi_RangeInfo.ri_Right = start + p;
  return 1;
}

ProjektInfo* MakeFxProject(const ProjektInfo* source, const std::string& path, int64_t frames, int bits);

// The options ask for the result in a new effect file: the range of the
// wave project is processed into a new project beside it (at the chosen
// width), which opens; the wave project keeps its audio and its undo.
int ApplyToWaveIntoNewFile(ProjektInfo* wave, const FxJob& job, int64_t start, int64_t end) {
  const int64_t n = end - start;
  const int bits = ResultBits(wave);
  ProjektInfo* open = nullptr;
  const std::string path = FindFxFileFor(
      wave, nullptr, job.kind == kFxChain ? job.effectId : job.kind, [](ProjektInfo*) { return false; }, &open);
  ProjektInfo* file = path.empty() ? nullptr : MakeFxProject(wave, path, n, bits);
  if (file == nullptr) {
    if (!path.empty()) ::unlink(path.c_str());
    ShowCannotOpenProjektMessage();
    return 0;
  }
  double factor = job.factor;
  double peak = 0.0;
  void* settings = job.settings;
  if (job.kind == kFxNormalise) {
    // The range's peak, measured in the wave's scale, in the file's.
    const std::vector<SampleInfo*> from = ProjectTracks(wave);
    peak = NativePeakFor(file, job.peak / std::max<int32_t>(from[0]->si_MaxValue, 1));
    settings = &peak;
  }
  int r;
  if (IsCopyIntoNewFileKind(job.kind) || (bits != ProjectTracks(wave)[0]->si_Bits && job.kind != kFxChain)) {
    r = CopySampleRangeAllChannels(wave, file, start, n, 0, kFxCopyProjectTextId) && ProcessRunFlag.load() != 0 &&
        ProcessFxRange(file, file, settings, nullptr, job.kind, job.effectId, 0, n, 0, 0, 0, &factor, 1, 0,
                       job.chain, 0);
  } else {
    r = ProcessFxRange(file, wave, settings, nullptr, job.kind, job.effectId, start, end, 0, 1, 0, &factor, 1,
                       ChannelMode(wave), job.chain, 0);
  }
  if (r == 0 || ProcessRunFlag.load() == 0 || !waveedit::WritePages(file)) {
    waveedit::TakeBack keep;
    DeleteProjekt(file);
    DeleteWaveProjectFiles(path, 0);
    ::unlink(path.c_str());
    return 0;
  }
  file->pi_RangeInfo.ri_Left = 0;
  file->pi_RangeInfo.ri_Right = file->pi_Length;
  MarkFxRegion(nullptr, wave, nullptr, start, end, job.kind == kFxChain ? job.effectId : job.kind);
  return 1;
}

int ApplyToWave(ProjektInfo* wave, const FxJob& job) {
  int64_t start = 0, end = 0;
  const bool empty = wave->pi_RangeInfo.ri_Left == wave->pi_RangeInfo.ri_Right;
  MarkedRangeOrAll(wave, &start, &end);
  if (end <= start) return 0;
  if (SwapRefused(job, wave)) return 0;
  FxJob run = job;
  if (job.kind == kFxNormalise) {
    run.peak = MeasureProjektPeak(wave, start, end, ChannelMode(wave));
    if (run.peak <= 0.0) return RefuseZeroPeak();
    run.settings = &run.peak;
  }
  const bool growing = UsesNewFileForKind(wave, job.kind == kFxChain ? job.effectId : job.kind) != 0;
  if (!growing && ResultIntoNewFile()) return ApplyToWaveIntoNewFile(wave, run, start, end);
  const int r = growing ? ApplyToWaveGrowing(wave, run, start, end) : ApplyToWaveInPlace(wave, run, start, end);
  if (r && empty && job.kind != kFxChain) {
    wave->pi_RangeInfo.ri_Left = 0;
    wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  }
  if (r) waveedit::Finish(wave);
  return r;
}

// ---- objects of an arrangement -----------------------------------------------------------

// Where an object's processed audio went.
struct Placed {
  PlayListEntry* object = nullptr;
  PlayListEntry* partner = nullptr;
  ProjektInfo* source = nullptr;  // the object's source before
  ProjektInfo* target = nullptr;  // the file that holds the result
  int64_t start = 0, end = 0;     // source frames processed
  int64_t write = 0;              // where the result begins in target
  int64_t length = 0;             // frames of the result
  bool inPlace = false;
};

// Undoes one placement that has not been handed to the objects yet.
struct Made {
  ProjektInfo* project = nullptr;  // a file made for the run: deleted
  std::string path;
  ProjektInfo* grown = nullptr;    // a project lengthened: set back
  int64_t oldLength = 0;
  std::unique_ptr<RangeEditStep> step;  // a step over rewritten audio
};

// The source window of the object in source frames (loop-aware, times the
// stretch).
void SourceWindow(const PlayListEntry* o, int64_t* start, int64_t* end) {
  int64_t s = o->ple_SourceOffset, e = o->ple_SourceEnd;
  if ((o->ple_Flags & kObjectLoop) != 0 && o->ple_LoopEnd > o->ple_LoopStart) {
    e = o->ple_LoopEnd;
    if (s >= o->ple_LoopStart) s = o->ple_LoopStart;
  }
  const double stretch = o->ple_Stretch;
  if (std::fabs(stretch - 1.0) >= 1e-6 && stretch > 0.0) {
    s = static_cast<int64_t>(std::llround(static_cast<double>(s) * stretch));
    e = static_cast<int64_t>(std::llround(static_cast<double>(e) * stretch));
  }
  *start = s;
  *end = e;
}

std::vector<PlayListEntry*> AllObjects(ProjektInfo* arrangement) {
  std::vector<PlayListEntry*> out;
  for (SampleInfo* t : ProjectTracks(arrangement))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) out.push_back(o);
  return out;
}

std::vector<PlayListEntry*> SelectedObjects(ProjektInfo* arrangement) {
  std::vector<PlayListEntry*> out;
  for (SampleInfo* t : ProjectTracks(arrangement))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o))
      if (o->ple_Flags & kObjectSelected) out.push_back(o);
  return out;
}

bool SameFormat(const ProjektInfo* a, const ProjektInfo* b, int bits) {
  const std::vector<SampleInfo*> ta = ProjectTracks(a), tb = ProjectTracks(b);
  if (ta.size() != tb.size() || a->pi_Rate != b->pi_Rate) return false;
  for (size_t i = 0; i < ta.size(); ++i)
    if (ta[i]->si_Channels != tb[i]->si_Channels || tb[i]->si_Bits != bits) return false;
  return true;
}

// A new wave project of `frames` frames shaped like the source, at `path`.
ProjektInfo* MakeFxProject(const ProjektInfo* source, const std::string& path, int64_t frames, int bits) {
  ShapedWaveRequest r;
  r.frames = frames;
  r.bits = bits;
  const size_t slash = path.rfind('/');
  r.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  r.name = slash == std::string::npos ? path : path.substr(slash + 1);
  return MakeShapedWave(source, r);
}

// Lengthens `target` by the result and processes into its end.
int AppendInto(ProjektInfo* target, ProjektInfo* source, PlayListEntry* o, const FxJob& job, Placed& placed,
               Made& made) {
  // The normaliser's peak in the target's scale.
  double peak = NativePeakFor(target, job.peak);
  void* settings = job.kind == kFxNormalise ? &peak : job.settings;
  const int64_t oldLength = target->pi_Length;
  const int64_t n = placed.end - placed.start;
  const int64_t p = Scaled(n, job.factor);
  auto step = std::make_unique<RangeEditStep>();
  if (!step->Take(target, oldLength, oldLength, oldLength, oldLength + p, kUndoStepInsert, job.undoFunction)) return 0;
  if (!SetProjektLength(target, oldLength + p)) {
    step->Discard();
    return 0;
  }
  made.grown = target;
  made.oldLength = oldLength;
  made.step = std::move(step);
  double factor = job.factor;
  int r;
  if (target != source && (IsCopyIntoNewFileKind(job.kind) ||
                           (ProjectTracks(target)[0]->si_Bits != ProjectTracks(source)[0]->si_Bits && job.kind != kFxChain))) {
    r = CopySampleRangeAllChannels(source, target, placed.start, n, oldLength, kFxCopyProjectTextId) &&
        ProcessRunFlag.load() != 0 &&
        ProcessFxRange(target, target, settings, o, job.kind, job.effectId, oldLength, oldLength + n, oldLength,
                       0, 0, &factor, 3, 0, job.chain, 0);
  } else {
    r = ProcessFxRange(target, source, settings, o, job.kind, job.effectId, placed.start, placed.end, oldLength,
                       1, 0, &factor, 3, 0, job.chain, 0);
  }
  if (!r || ProcessRunFlag.load() == 0) return 0;
  placed.target = target;
  placed.write = oldLength;
  placed.length = p;
  return 1;
}

// One object's source range processed: in place, at the end of its FX
// file, or into a new FX file. 0 stopped, refused or failed: what `made`
// records is put back by the caller.
int ProcessObject(ProjektInfo* arrangement, PlayListEntry* o, const FxJob& job, Placed& placed, Made& made) {
  ProjektInfo* source = o->ple_PI;
  placed.object = o;
  placed.source = source;
  placed.partner = FindStereoPartnerObject(arrangement, o);
  SourceWindow(o, &placed.start, &placed.end);
  placed.end = std::min(placed.end, source->pi_Length);
  if (placed.end <= placed.start) return 0;
  source->pi_RangeInfo.ri_Left = placed.start;
  source->pi_RangeInfo.ri_Right = placed.end;
  const bool waveView = (arrangement->pi_Flags & kPiWaveView) != 0;
  const bool writable = IsWritable(source) && !IsDecoded(source);
  const int keyKind = job.kind == kFxChain ? job.effectId : job.kind;

  // A chain run asks the bits of the kind it stands for (the plug-in
  // command's chain: kind 38, whose "Create Copy" box decides).
  const int optionKind = job.kind == kFxChain ? FxChainOptionKind(job.effectId) : keyKind;
  if (!ResultIntoNewFile() && !UsesNewFileForKind(arrangement, optionKind) &&
      !waveView && writable && std::fabs(job.factor - 1.0) < 1e-9) {
    // In the source itself: its range step first, so that undo brings the
    // shared source back for every object that plays it.
    auto step = std::make_unique<RangeEditStep>();
    if (!step->Take(source, placed.start, placed.end, placed.start, placed.end, kUndoStepEffect, job.undoFunction))
      return 0;
    made.step = std::move(step);
    double factor = 1.0;
    double peak = NativePeakFor(source, job.peak);
    void* settings = job.kind == kFxNormalise ? &peak : job.settings;
    const int r = ProcessFxRange(source, source, settings, o, job.kind, job.effectId, placed.start, placed.end,
                                 placed.start, 0, 0, &factor, 4, 0, job.chain, 0);
    if (!r || ProcessRunFlag.load() == 0) return 0;
    placed.inPlace = true;
    placed.target = source;
    placed.write = placed.start;
    placed.length = placed.end - placed.start;
    return 1;
  }

  const int64_t n = placed.end - placed.start;
  const int64_t p = Scaled(n, job.factor);
  const bool room = HasRoom(source, p);
  if (!ResultIntoNewFile() && (HasFxSuffix(Title(source)) || waveView) && writable && room &&
      source->pi_Length + p < kMaxWaveLength && job.kind != kFxDcOffset && job.kind != kFxSwapChannels)
    return AppendInto(source, source, o, job, placed, made);

  // A new file (or the open FX project of that name, continued).
  const int bits = ResultBits(source);
  ProjektInfo* open = nullptr;
  const std::string path = FindFxFileFor(
      source, arrangement, keyKind,
      [&](ProjektInfo* q) { return SameFormat(source, q, bits) && IsWritable(q) && HasRoom(q, p); }, &open);
  // The FX file of that name (the object's own one included) takes the
  // result at its end.
  if (open != nullptr) return AppendInto(open, source, o, job, placed, made);
  if (path.empty()) {
    ShowCannotOpenProjektMessage();
    return 0;
  }
  // A file made for a wave view's unsaved edits is marked before it exists:
  // one a kill leaves behind is then told from a user's file of its name
  // and goes at the next open of the viewed file.
  if (waveView) (void)periphery::MarkMadeForViewEdits(path, arrangement);
  ProjektInfo* file = MakeFxProject(source, path, p, bits);
  if (file == nullptr) {
    // A creation that failed half way may have left the file it began.
    ::unlink(path.c_str());
    periphery::UnmarkMadeForViewEditsIfGone(path);
    ShowCannotOpenProjektMessage();
    return 0;
  }
  made.project = file;
  made.path = path;
  double factor = job.factor;
  double peak = NativePeakFor(file, job.peak);
  void* settings = job.kind == kFxNormalise ? &peak : job.settings;
  int r;
  if (IsCopyIntoNewFileKind(job.kind) || (bits != ProjectTracks(source)[0]->si_Bits && job.kind != kFxChain)) {
    r = CopySampleRangeAllChannels(source, file, placed.start, n, 0, kFxCopyProjectTextId) &&
        ProcessRunFlag.load() != 0 &&
        ProcessFxRange(file, file, settings, o, job.kind, job.effectId, 0, n, 0, 0, 0, &factor, 2, 0, job.chain, 0);
  } else {
    r = ProcessFxRange(file, source, settings, o, job.kind, job.effectId, placed.start, placed.end, 0, 1, 0,
                       &factor, 2, 0, job.chain, 0);
  }
  if (!r || ProcessRunFlag.load() == 0) return 0;
  placed.target = file;
  placed.write = 0;
  placed.length = p;
  return 1;
}

void PutBack(std::vector<Made>& made) {
  waveedit::TakeBack keep;
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (it->project != nullptr) {
      DeleteProjekt(it->project);
      DeleteWaveProjectFiles(it->path, 0);
      ::unlink(it->path.c_str());
      periphery::UnmarkMadeForViewEditsIfGone(it->path);
    }
    if (it->grown != nullptr) {
      RestoreSampleSizes(it->grown, it->oldLength);
      it->grown->pi_Length = it->oldLength;
      if (it->step) it->step->Discard();
    } else if (it->step) {
      it->step->RollBack();
    }
  }
  made.clear();
}

// The object (and its partner) plays the result from now on.
void Repoint(PlayListEntry* o, const Placed& placed, int trackIndex) {
  const double stretch = std::fabs(o->ple_Stretch - 1.0) >= 1e-6 && o->ple_Stretch > 0 ? o->ple_Stretch : 1.0;
  const int64_t offset = static_cast<int64_t>(std::llround(static_cast<double>(placed.write) / stretch));
  const int64_t end = static_cast<int64_t>(std::llround(static_cast<double>(placed.write + placed.length) / stretch));
  const int64_t shift = offset - o->ple_SourceOffset;
  std::vector<SampleInfo*> tracks = ProjectTracks(placed.target);
  SampleInfo* sample = tracks.empty() ? nullptr : tracks[std::min<size_t>(trackIndex, tracks.size() - 1)];
  if (sample != o->ple_SI) {
    LockSample(sample);
    UnLockSample(o->ple_SI);
  }
  o->ple_PI = placed.target;
  o->ple_SI = sample;
  const int64_t length = o->ple_EndZeit - o->ple_StartZeit;
  o->ple_SourceOffset = offset;
  o->ple_SourceEnd = std::max(end, offset + length);
  if (o->ple_Flags & kObjectLoop) {
    o->ple_LoopStart += shift;
    o->ple_LoopEnd += shift;
  }
  o->ple_Changed = 1;
  UpdateObjectDerivedPositions(o, 3, 0x20000);
}

int TrackIndex(const PlayListEntry* o) {
  int i = 0;
  for (SampleInfo* s : ProjectTracks(o->ple_PI)) {
    if (s == o->ple_SI) return i;
    ++i;
  }
  return 0;
}

int ApplyToObjects(ProjektInfo* arrangement, PlayListEntry* given, const FxJob& job, ArrangementEditStep* frame);

bool IsWaveView(const ProjektInfo* p) { return p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0; }

// A wave view: the marked range (empty: the whole view) becomes one object,
// split out or rendered, inside the arrangement's frame so that a failure
// takes the split back too.
int ApplyToWaveView(ProjektInfo* view, const FxJob& job) {
  ArrangementEditStep arrStep;
  if (!arrStep.Begin(view)) return 0;
  periphery::RenderedRange r;
  if (!periphery::RenderRangeToNewWave(view, 0, &r, -1, -1) || r.object == nullptr || r.end <= r.start) {
    arrStep.Fail(nullptr);
    return 0;
  }
  return ApplyToObjects(view, r.object, job, &arrStep);
}

// A wave view edits its file: an object whose result has another length
// (a time stretch) plays all of the result and no more, and what follows
// it moves by the difference, as the file it stands for gets shorter or
// longer.
void FitViewObjectToResult(ProjektInfo* view, const Placed& p, int64_t oldEnd) {
  PlayListEntry* o = p.object;
  const double stretch = std::fabs(o->ple_Stretch - 1.0) >= 1e-6 && o->ple_Stretch > 0 ? o->ple_Stretch : 1.0;
  const int64_t length = static_cast<int64_t>(std::llround(static_cast<double>(p.length) / stretch));
  const int64_t delta = o->ple_StartZeit + length - oldEnd;
  if (delta == 0) return;
  for (PlayListEntry* q : {o, p.partner}) {
    if (q == nullptr) continue;
    q->ple_EndZeit = q->ple_StartZeit + length;
    q->ple_SourceEnd = q->ple_SourceOffset + length;
    UpdateObjectDerivedPositions(q, 3, 0x20000);
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* q = ListFirstAs<PlayListEntry>(&t->si_Objects); q; q = ListNextAs(q)) {
      if (q == o || q == p.partner || q->ple_StartZeit < oldEnd) continue;
      q->ple_StartZeit += delta;
      q->ple_EndZeit += delta;
      q->ple_Changed = 1;
      UpdateObjectDerivedPositions(q, 3, 0x20000);
    }
  view->pi_Length = std::max<int64_t>(0, view->pi_Length + delta);
}

int ApplyToObjects(ProjektInfo* arrangement, PlayListEntry* given, const FxJob& job, ArrangementEditStep* frame) {
  std::vector<PlayListEntry*> objects = given != nullptr ? std::vector<PlayListEntry*>{given} : SelectedObjects(arrangement);
  // A stereo partner follows its object and is not processed twice.
  std::vector<PlayListEntry*> todo;
  for (PlayListEntry* o : objects) {
    if (o->ple_PI == nullptr || o->ple_PI->pi_Kind != kProjektWave) continue;
    bool partner = false;
    for (PlayListEntry* t : todo) partner = partner || FindStereoPartnerObject(arrangement, t) == o;
    if (!partner) todo.push_back(o);
  }
  ArrangementEditStep ownStep;
  ArrangementEditStep& arrStep = frame != nullptr ? *frame : ownStep;
  // What the frame changed before (a wave view's split) goes back with it.
  auto refuse = [&](int result) {
    if (frame != nullptr)
      arrStep.Fail(nullptr);
    else
      arrStep.Discard();
    return result;
  };
  if (todo.empty()) return refuse(0);
  for (PlayListEntry* o : todo)
    if (o->ple_PI->pi_Flags2 & kPi2ExternalProgram)
      return refuse(Refuse(kFxExternalProgramTextId, kFxExternalProgramText));
  for (PlayListEntry* o : todo)
    if (SwapRefused(job, o->ple_PI)) return refuse(0);
  FxJob run = job;
  if (job.kind == kFxNormalise) {
    // One peak over all objects (both channels, as their audio is processed),
    // relative to full scale.
    for (PlayListEntry* o : todo) run.peak = std::max(run.peak, MeasureObjectPeak(arrangement, o, 0, 0));
    if (run.peak <= 0.0) return refuse(RefuseZeroPeak());
  }
  if (frame == nullptr && !arrStep.Begin(arrangement)) return 0;
  std::vector<Placed> placed;
  std::vector<Made> made;
  for (PlayListEntry* o : todo) {
    if (job.kind == kFxEditableCopy && !IsDecoded(o->ple_PI)) continue;
    Placed p;
    made.emplace_back();
    if (!ProcessObject(arrangement, o, run, p, made.back())) {
      PutBack(made);
      return refuse(0);
    }
    placed.push_back(p);
  }
  // Every written page reaches the disk before anything is kept.
  for (const Placed& p : placed)
    if (!waveedit::WritePages(p.target)) {
      PutBack(made);
      waveedit::Message(0, kWriteFailedText);
      return refuse(0);
    }
  // Every object's audio is made: the steps stay and the objects follow.
  for (Made& m : made)
    if (m.step) m.step->Keep();
  for (const Placed& p : placed) {
    if (!p.inPlace) {
      NewFxRange(p.source, p.start, p.end, kFxFxOriginalRange, 0x200);  // what the object played before
      const int64_t oldEnd = p.object->ple_EndZeit;
      Repoint(p.object, p, TrackIndex(p.object));
      if (p.partner != nullptr) Repoint(p.partner, p, TrackIndex(p.partner));
      if ((arrangement->pi_Flags & kPiWaveView) != 0) {
        FitViewObjectToResult(arrangement, p, oldEnd);
        // The view stands for its file: what marks the file's time follows.
        if (p.object->ple_EndZeit != oldEnd && LengthChangeHook())
          LengthChangeHook()(arrangement, job.kind, p.object->ple_StartZeit, oldEnd, p.object->ple_EndZeit);
      }
      MarkFxRegion(arrangement, p.target, p.object, p.write, p.write + p.length, job.kind == kFxChain ? job.effectId : job.kind);
      p.target->pi_RangeInfo.ri_Left = 0;
      p.target->pi_RangeInfo.ri_Right = p.target->pi_Length;
    }
    waveedit::Finish(p.target);
    if (!waveedit::WritePages(p.target)) waveedit::Message(0, kWriteFailedText);
  }
  arrangement->pi_ChangeCount += 1;
  if (job.kind != kFxEditableCopy) {
    const int text = GetFxUndoTextId(arrangement, job.kind == kFxChain ? job.effectId : job.kind);
    arrStep.Commit({text, FxUndoText(text)});
  } else {
    arrStep.Discard();
  }
  return 1;
}

// The settings step of the kind. False: cancelled or refused.
bool RunDialog(ProjektInfo* project, PlayListEntry* object, int useLast, FxJob& job, int* takenOver) {
  if (job.kind == kFxNormalise) {
    // The normaliser's own dialog on the peak it measures: for a wave
    // project the run goes on with the target chosen; for an arrangement
    // (and a wave's view) the dialog sets the objects' volumes itself and
    // nothing more is processed.
    return useLast != 0 || RunNormaliseDialog(project, object, ChannelMode(project)) != 0;
  }
  if (job.kind == kFxChain) {
    const int rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
    job.chain = effects::GetCachedEffectChainSlot(job.effectId, useLast == 0, rate, 0, nullptr);
    if (job.chain == nullptr || *job.chain == nullptr) return false;
    if (job.effectId == kFxResampleChainId) {
      // The container itself stands first; a search for the first active
      // effect would descend into it and answer its first leaf instead.
      auto* chain = dynamic_cast<CAudioEffChain*>(*job.chain);
      CAudioEffect* first = chain != nullptr ? chain->MemberAt(0) : nullptr;
      if (useLast && (first == nullptr || first->GetEffectId() != 150)) return false;
    }
    if (!useLast && ChainDialog() && !ChainDialog()(project, *job.chain, job.effectId)) return false;
    if (job.effectId == kFxResampleChainId) {
      // The result's length follows the chain's own tempo ratio (the active
      // member of its first effect, the tempo/pitch container): a time
      // factor of 0.8 at a ratio of 1.25.
      auto* chain = dynamic_cast<CAudioEffChain*>(*job.chain);
      CAudioEffect* first = chain != nullptr ? chain->MemberAt(0) : nullptr;
      if (first != nullptr && first->GetEffectId() == 150) {
        TempoPitchResampleAccess access;
        access.SetContainer(first);
        job.factor = access.GetTempoFactor(-1);
      }
    }
    return true;
  }
  auto it = DialogSteps().find(job.kind);
  if (it == DialogSteps().end() || !it->second || (useLast && !DialogAlwaysShown(job.kind))) return true;
  FxDialogAnswer a = it->second(project, job.kind, job.effectId);
  if (!a.ok) return false;
  if (a.takenOver >= 0) {
    *takenOver = a.takenOver;
    return false;
  }
  job.settings = a.settings;
  if (a.kind != 0) job.kind = a.kind;
  job.factor = a.factor;
  job.surround = job.kind == kFxRoomSim && a.surround && a.settings != nullptr;
  job.bothPasses = a.bothPasses;
  return true;
}

}  // namespace

FxDialogStep SetFxDialogStep(int kind, FxDialogStep step) {
  FxDialogStep old = DialogSteps()[kind];
  DialogSteps()[kind] = std::move(step);
  return old;
}

void SetFxStoredSpeedFactor(std::function<double(int)> factor) { StoredFactor() = std::move(factor); }
void SetFxLengthChangeHook(FxLengthChangeHook hook) { LengthChangeHook() = std::move(hook); }
void SetFxChainDialog(FxChainDialog dialog) { ChainDialog() = std::move(dialog); }

int ApplyEffectDestructive(ProjektInfo* project, int kind, int useLastSettings, int effectId, int keepTempo,
                           PlayListEntry* object) {
  (void)keepTempo;  // tempo and markers follow only length-changing kinds
  if (project == nullptr) return 0;
  waveedit::CommandRun run;
  ProcessRunFlag.store(1);
  StopPlayback(17);
  // The width check comes before the kind is looked at, as the menu
  // commands of kinds without an apply of their own are refused on 8-bit
  // material too.
  ProjektInfo* material = project;
  if (project->pi_Kind != kProjektWave) {
    std::vector<PlayListEntry*> objects = object != nullptr ? std::vector<PlayListEntry*>{object} : SelectedObjects(project);
    if (objects.empty() && IsWaveView(project)) objects = AllObjects(project);
    material = nullptr;
    for (PlayListEntry* o : objects)
      if (o->ple_PI != nullptr && o->ple_PI->pi_Kind == kProjektWave) {
        material = o->ple_PI;
        break;
      }
    if (material == nullptr) return 0;
  }
  if (material->pi_Flags2 & kPi2ExternalProgram) return Refuse(kFxExternalProgramTextId, kFxExternalProgramText);
  if (!CheckNotEightBit(material, kind)) return 0;
  if (!HandledKind(kind) || kind == kFxNothing) return 0;
  InstallFxFileNames();
  if (!HasFxProcessor(kind)) return Refuse(0, kFxNotAvailableText);

  // The convolution folds a marked range only, as the comb filter bank
  // filters one: with none the user is told so before the dialog opens.
  if (NeedsMarkedRange(kind) && (project->pi_Kind == kProjektWave || (IsWaveView(project) && object == nullptr)) &&
      project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return 0;
  }

  FxJob job;
  job.kind = kind;
  job.effectId = effectId;
  job.undoFunction = kind == kFxChain ? effectId : kind;
  job.factor = StoredFactor() ? StoredFactor()(kind) : 1.0;
  int takenOver = -1;
  if (!RunDialog(project, object, useLastSettings, job, &takenOver)) return takenOver >= 0 ? takenOver : 0;
  if (!HasFxProcessor(job.kind)) return Refuse(0, kFxNotAvailableText);
  job.factor = SpeedFactor(job.kind, job.effectId, job.factor);
  if (job.surround) {
    // The surround room simulation makes its objects, tracks and steps
    // itself over the marked range.
    int64_t start = 0, end = 0;
    MarkedRangeOrAll(project, &start, &end);
    const bool done = ApplySurroundRoomSim(project, static_cast<SurroundRoomSettings*>(job.settings),
                                           job.bothPasses ? 1 : 0, start, end, job.chain);
    ProcessRunFlag.store(1);
    if (done) FlushAllProjektPages();
    return done ? 1 : 0;
  }

  const int r = project->pi_Kind == kProjektWave            ? ApplyToWave(project, job)
                : IsWaveView(project) && object == nullptr ? ApplyToWaveView(project, job)
                                                           : ApplyToObjects(project, object, job, nullptr);
  ProcessRunFlag.store(1);
  ReleaseOfflineSpectralBuffers();  // the work buffers of an offline spectral run
  if (r) FlushAllProjektPages();
  return r;
}

}  // namespace rx
