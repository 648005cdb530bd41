/*
 * Edits the marked range of a wave project in place by moving or zeroing samples in its tracks and
 * writing the pages to disk. A typical command checks the range, its use by arrangement objects
 * and write access, then works under a CommandRun and ends with FinishWritten and the Keep of its
 * undo step. If moving or writing fails, the project is put back from the counts of values already
 * moved or from the step's copy. Positions and lengths are frames, multiplied by the channel count
 * whenever samples are addressed. Projects of another kind go to the hooks in
 * ArrangementRangeEdits, except in ExtendWithSilence, which refuses them.
 */
#include "engine/edit/wave_edits.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/edit_put_back.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/project/overview.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_copyrange.h"
#include "engine/services/strings.h"
#include "engine/services/view_edits.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/profile.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"
#include "engine/edit/wave_edit_access.h"

namespace rx {

namespace {

constexpr int kTextCutting = 21303;  // "Cutting..."
constexpr int kTextCopyingToClip = 21376;  // "data will be copied to the Clip..."
// Empty until one is installed; InsertSilence then uses its own proposal without asking.
std::function<int64_t(ProjektInfo*, int64_t)> g_insertDialog;

std::vector<SampleInfo*> Tracks(const ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

// Tells a user stop from a real failure after a copy or zeroing has returned 0. It means something
// only after CommandRun has set the flag to 1.
bool Stopped() { return ProcessRunFlag.load() == 0; }

// Ends a failed edit: says what happened unless the user stopped it.
int Failed(bool restored, bool stopped) {
  if (!stopped) {
    waveedit::Message(0, restored ? kWriteFailedText : kRestoreFailedText);
  }
  return 0;
}

// Refuses an empty or reversed range with a message. The right end is not compared with the
// project length here; the callers clip it themselves.
bool CheckRange(const ProjektInfo* p) {
  if (p->pi_RangeInfo.ri_Left >= p->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return false;
  }
  return true;
}

}  // namespace

namespace waveedit {

// The run flag starts at 1 so that a stop left over from an earlier command is not taken by
// Stopped() for a stop of this one.
CommandRun::CommandRun() {
  ProcessRunFlag.store(1);
  AbortAllowed.store(1);
  ResetEscapeState();
}

// Stores fixed values, not the ones found at the start, so runs must not be nested: the end of an
// inner run would switch off Escape for the outer one.
CommandRun::~CommandRun() {
  ProcessRunFlag.store(1);
  AbortAllowed.store(0);
}

// Each exchange sets the new value and hands back the old one in one step. With the old run word
// restored afterwards, Stopped() gives the same answer after a take-back as before it.
TakeBack::TakeBack() : run_(ProcessRunFlag.exchange(1)), abortAllowed_(AbortAllowed.exchange(0)) {}

TakeBack::~TakeBack() {
  ProcessRunFlag.store(run_);
  AbortAllowed.store(abortAllowed_);
}

}  // namespace waveedit

std::string NotPutBackText(int64_t from) {
  char text[384];
  // snprintf cuts a longer text off at the buffer's end and still terminates it.
  std::snprintf(text, sizeof text,
                "The project could not be written, and putting it back failed too: from sample %lld on it "
                "may hold parts of both versions. Save the project under a new name and check that part.",
                static_cast<long long>(from));
  return text;
}

namespace waveedit {

void Message(int id, const char* text) {
  // The string from ResString is a temporary that lives until the end of the whole statement, so
  // its c_str() stays valid during the call. With id 0 the text is shown as it is.
  ShowMessageText(id != 0 ? ResString(id, text).c_str() : text, 0x10);
}

// A count of zero or less is taken as one, so that a product of frames and channels never
// collapses to an empty span.
int Channels(const SampleInfo* s) { return s->si_Channels > 0 ? s->si_Channels : 1; }

bool WritePages(ProjektInfo* project) { return WriteAllPagesForProjekt(project) != 0; }

void FinishWritten(ProjektInfo* project) {
  // The values are on the disk; what is left to write is the header of the
  // new length. Failing that, the edit stands and the user is told.
  if (!WritePages(project)) Message(0, kHeaderNotWrittenText);
  Finish(project);
}

void Finish(ProjektInfo* project) {
  project->pi_ChangeCount += 1;
  // The window shows the result before the next input is read.
  RedrawArrangement(project);
  RedrawVipsUsingProjekt(project, 0);
  QuickSaveHDProjekt(project);
}

}  // namespace waveedit

WaveEditSettings& GetWaveEditSettings() {
  static WaveEditSettings settings;
  return settings;
}

void ReadWaveEditSettings(const std::string& programIni) {
  // A negative number in the ini becomes 0, which InsertSilence treats as no remembered length.
  GetWaveEditSettings().insertSilenceSamples =
      std::max(0, platform::GetProfileInt(programIni, "Factors", "InsertSilenceSamples", 0));
}

void WriteWaveEditSettings(const std::string& programIni) {
  const int64_t v = GetWaveEditSettings().insertSilenceSamples;
  // A length of 0 is not written, so an entry already in the ini stays. The profile takes an int,
  // so a longer length is stored as 0x7FFFFFFF.
  if (v > 0) {
    platform::WriteProfileInt(programIni, "Factors", "InsertSilenceSamples",
                              static_cast<int>(std::min<int64_t>(v, 0x7FFFFFFF)));
  }
}

void SetInsertSilenceDialog(std::function<int64_t(ProjektInfo*, int64_t)> dialog) {
  g_insertDialog = std::move(dialog);
}

ArrangementRangeEdits& GetArrangementRangeEdits() {
  // All members start empty, and calling an empty std::function throws. That is why each command
  // tests its member first and returns 0 without one.
  static ArrangementRangeEdits edits;
  return edits;
}

bool IsWaveRangeUsedByVip(const ProjektInfo* project, int64_t from, int64_t to) {
  if (project == nullptr || SysBase == nullptr) return false;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&v->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        // An object counts when it refers to the project itself or to one of its tracks.
        if (o->ple_PI != project && !IsTrackOfProjekt(project, o->ple_SI)) continue;
        // Both tests treat the object's window as half open. For a window of 100 to 200, the range
        // 200 to 300 does not touch it, while 199 to 300 does. As an insertion point, 100 touches
        // and 200 does not, so silence can go in directly behind an object's material but not
        // directly at its start.
        const bool touches = from == to ? (o->ple_SourceOffset <= from && from < o->ple_SourceEnd)
                                        : (o->ple_SourceOffset < to && from < o->ple_SourceEnd);
        if (touches) return true;
      }
    }
  }
  return false;
}

void ShiftObjectSourceOffsets(SampleInfo* track, int64_t from, int64_t to, int deleting) {
  if (track == nullptr || SysBase == nullptr) return;
  // Deleting 100 to 150 gives a delta of -50 and a threshold of 150: an offset of 150 becomes 100
  // and one of 149 stays. Inserting 100 to 150 gives +50 and a threshold of 100: an offset of 100
  // becomes 150.
  const int64_t delta = deleting ? from - to : to - from;
  // A deletion moves what lies behind the removed span; an insertion
  // moves everything from the insertion point on, also what lay inside
  // the span the insertion now fills.
  const int64_t threshold = deleting ? to : from;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    bool changed = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&v->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_SI != track) continue;
        if (o->ple_SourceOffset >= threshold) {
          o->ple_SourceOffset += delta;
          changed = true;
        }
        // Start and end are tested separately, so an object whose window spans the edited place
        // keeps its start and has only its end moved.
        if (o->ple_SourceEnd >= threshold) {
          o->ple_SourceEnd += delta;
          changed = true;
        }
      }
    }
    // Counts once per arrangement, however many of its objects moved.
    if (changed) v->pi_ChangeCount += 1;
  }
}

void ShiftSourceOffsetsAfterWaveEdit(ProjektInfo* project, int64_t from, int64_t to, int deleting) {
  if (project == nullptr) return;
  // Objects are matched by their track pointer, so each track of the project needs its own pass.
  for (SampleInfo* s : Tracks(project)) ShiftObjectSourceOffsets(s, from, to, deleting);
}

int DeleteRange(ProjektInfo* p, int progressTextId, uint32_t flags) {
  if (p == nullptr) return 0;
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.deleteRange ? a.deleteRange(p, progressTextId, flags) : 0;
  }
  if (!CheckRange(p)) return 0;
  const int64_t left = p->pi_RangeInfo.ri_Left, right = std::min(p->pi_RangeInfo.ri_Right, p->pi_Length);
  // Checked before anything is reopened or copied, because objects playing from the range would
  // lose their material.
  if (IsWaveRangeUsedByVip(p, left, right)) {
    waveedit::Message(0, kUsedByVipText);
    return 0;
  }
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  OverviewHold hold(p);  // the tracks shrink
  waveedit::CommandRun run;
  RangeEditStep step;
  // Must come before the first move: the copy held by the step is where RemovalPutBack finds the
  // deleted frames again.
  if (!step.Take(p, left, right, left, left, kUndoStepErase, kUndoFnDelete)) return 0;
  const int64_t T = p->pi_Length, L = right - left;
  const auto tracks = Tracks(p);
  // Values moved so far in each track. The loop stops at the first failure, so tracks it did not
  // reach stay at 0 and the put-back knows they are untouched.
  std::vector<int64_t> moved(tracks.size(), 0);
  bool ok = true;
  for (size_t i = 0; ok && i < tracks.size(); ++i) {
    const int c = waveedit::Channels(tracks[i]);
    // Closes the gap by moving the tail down. With T 1000, a range of 200 to 300 and two channels,
    // 1400 values go from 600 to 400.
    ok = CopySampleRangeCounted(tracks[i], tracks[i], left * c, right * c, (T - right) * c,
                                progressTextId != 0 ? progressTextId : kTextCutting, kCopyCheckEscape,
                                &moved[i]) != 0;
  }
  // The moved values go to the disk before any track is shortened: until
  // then a failure is put back inside the page cache.
  const bool written = ok && waveedit::WritePages(p);
  if (!written) {
    // Only a copy that ended early can be a user stop; a failed page write is reported even if the
    // run flag is 0.
    const bool stopped = !ok && Stopped();
    // All copies ended and just the page write failed, so each track counts as moved in full.
    if (ok) {
      for (size_t i = 0; i < tracks.size(); ++i) moved[i] = (T - right) * waveedit::Channels(tracks[i]);
    }
    return EndFailedEdit(p, &step, kUndoStepErase, RemovalPutBack(p, step.Copy(), left, L, T, moved), left,
                         stopped ? nullptr : kWriteFailedText);
  }
  for (SampleInfo* s : tracks) {
    // Some tracks may already be shortened when one fails, so the put-back gets the old length T
    // and the full counts for all of them.
    if (!SetSampleSize(s, (T - L) * waveedit::Channels(s), 0, 0)) {
      for (size_t i = 0; i < tracks.size(); ++i) moved[i] = (T - right) * waveedit::Channels(tracks[i]);
      return EndFailedEdit(p, &step, kUndoStepErase, RemovalPutBack(p, step.Copy(), left, L, T, moved), left,
                           kWriteFailedText);
    }
  }
  p->pi_Length = T - L;
  // The moves wrote the first overview level; the level above it is made
  // from the first, over the entries of its own that changed, to the end.
  for (SampleInfo* s : tracks) {
    // Rounds down to a multiple of the squared block size, so that the upper entry containing the
    // cut is rebuilt as a whole. If the block were 100, a cut at 25000 would start the rebuild at
    // 20000.
    const int64_t from = left / (kOverviewBlock * kOverviewBlock) * (kOverviewBlock * kOverviewBlock);
    BuildUpperPeakLevel(s, from * waveedit::Channels(s), 0, 0);
  }
  ShiftSourceOffsetsAfterWaveEdit(p, left, right, 1);
  // Takes the old length T, since pi_Length already holds the new one.
  AdjustViewsForEdit(p, T, left, right, kViewEditRemoved, 0.0, 1, 1);
  // The marked frames are gone; an empty range stays at the place of the cut.
  p->pi_RangeInfo.ri_Right = p->pi_RangeInfo.ri_Left = left;
  waveedit::FinishWritten(p);
  step.Keep();
  return 1;
}

int InsertSilence(ProjektInfo* p, int64_t position, int64_t length) {
  if (p == nullptr) return 0;
  // A negative position stands for the start of the marked range, and a negative length asks for
  // one.
  if (position < 0) position = p->pi_RangeInfo.ri_Left;
  if (length < 0) {
    // The proposal is the length of the marked range, else the last length used, else pi_Rate
    // frames.
    int64_t proposal = p->pi_RangeInfo.ri_Right - p->pi_RangeInfo.ri_Left;
    if (proposal <= 0) {
      proposal = GetWaveEditSettings().insertSilenceSamples > 0 ? GetWaveEditSettings().insertSilenceSamples
                                                               : p->pi_Rate;
    }
    length = g_insertDialog ? g_insertDialog(p, proposal) : proposal;
    // Cancel returns before the remembered length is overwritten.
    if (length < 0) return 0;
    GetWaveEditSettings().insertSilenceSamples = length;
  }
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.insertSilence ? a.insertSilence(p, position, length) : 0;
  }
  if (length == 0) return 0;
  // A position equal to the project length is allowed and appends the silence.
  position = std::clamp<int64_t>(position, 0, p->pi_Length);
  // With equal ends this is the point test: an object that starts at or plays across the position
  // blocks the insertion, as its material would be torn apart.
  if (IsWaveRangeUsedByVip(p, position, position)) {
    waveedit::Message(0, kUsedByVipText);
    return 0;
  }
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  OverviewHold hold(p);  // the tracks grow
  waveedit::CommandRun run;
  const int64_t T = p->pi_Length;
  // The tracks have to grow first, since the tail is moved into the new space behind the old end.
  if (!SetProjektLength(p, T + length)) return 0;  // refused, or a track could not grow
  const auto tracks = Tracks(p);
  for (SampleInfo* s : tracks) {
    const int c = waveedit::Channels(s);
    // The last index is inclusive. With T 1000, length 100 and two channels, the new values are
    // 2000 to 2199.
    MarkBlocksNotOnDisk(s, T * c, (T + length) * c - 1);
  }
  std::vector<int64_t> moved(tracks.size(), 0);
  bool ok = true;
  for (size_t i = 0; ok && i < tracks.size(); ++i) {
    const int c = waveedit::Channels(tracks[i]);
    // The tail moves before the gap is zeroed; the other way round, zeros would overwrite samples
    // not yet moved. With T 1000, position 400, length 100 and one channel, 600 values go from 400
    // to 500, then 100 zeros are written at 400.
    ok = CopySampleRangeCounted(tracks[i], tracks[i], (position + length) * c, position * c,
                                (T - position) * c, kTextCutting, kCopyCheckEscape, &moved[i]) != 0 &&
         ZeroSamples(tracks[i], position * c, length * c, static_cast<int>(i),
                     static_cast<int>(tracks.size()), 0) != 0;
    if (ok) moved[i] = (T - position) * c;
  }
  const bool written = ok && waveedit::WritePages(p);
  if (!written) {
    const bool stopped = !ok && Stopped();
    // No step exists yet, hence the null. An insertion destroys nothing, so moving the tail back
    // by the counts is enough.
    return EndFailedEdit(p, nullptr, kUndoStepInsert, InsertionPutBack(p, position, length, T, moved), position,
                         stopped ? nullptr : kWriteFailedText);
  }
  // The step holds the inserted material: it is taken over it now.
  RangeEditStep step;
  if (!step.Take(p, position, position + length, position, position + length, kUndoStepInsert,
                 kUndoFnInsertSilence)) {
    // Taking the step told the user why, or was cancelled.
    return EndFailedEdit(p, nullptr, kUndoStepInsert, InsertionPutBack(p, position, length, T, moved), position,
                         nullptr);
  }
  ShiftSourceOffsetsAfterWaveEdit(p, position, position + length, 0);
  AdjustViewsForEdit(p, T, position, position + length, kViewEditInserted, 0.0, 1, 1);
  waveedit::FinishWritten(p);
  step.Keep();
  return 1;
}

int SilenceRange(ProjektInfo* p, int channelMode) {
  if (p == nullptr) return 0;
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.silenceRange ? a.silenceRange(p, channelMode) : 0;
  }
  int64_t left = p->pi_RangeInfo.ri_Left, right = std::min(p->pi_RangeInfo.ri_Right, p->pi_Length);
  // Without a usable range the whole project is silenced.
  if (left >= right) {
    left = 0;
    right = p->pi_Length;
  }
  if (right <= left) return 0;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  // The number of frames does not change, so no OverviewHold is taken and no object offsets are
  // shifted.
  waveedit::CommandRun run;
  RangeEditStep step;
  if (!step.Take(p, left, right, left, right, kUndoStepEffect, kUndoFnSilence)) return 0;
  const auto tracks = Tracks(p);
  bool ok = true;
  for (size_t i = 0; ok && i < tracks.size(); ++i) {
    const int c = waveedit::Channels(tracks[i]);
    ok = ZeroSamples(tracks[i], left * c, (right - left) * c, static_cast<int>(i),
                     static_cast<int>(tracks.size()), channelMode) != 0;
  }
  // Escape keeps what was zeroed (one undo away); a failure takes it back.
  if (!ok && !Stopped()) return Failed(step.RollBack() != 0, false);
  // Reached after Escape as well, so the part already zeroed is written like a finished edit.
  if (!waveedit::WritePages(p)) return Failed(step.RollBack() != 0, false);
  waveedit::FinishWritten(p);
  if (GetShellHooks().repaintRange) GetShellHooks().repaintRange(p);
  step.Keep();
  // After Escape the result is 0, although the zeroed part and its undo step are kept.
  return ok ? 1 : 0;
}

int ExtractRange(ProjektInfo* p) {
  if (p == nullptr) return 0;
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.extractRange ? a.extractRange(p) : 0;
  }
  if (!CheckRange(p)) return 0;
  const int64_t T = p->pi_Length;
  const int64_t left = p->pi_RangeInfo.ri_Left, right = std::min(p->pi_RangeInfo.ri_Right, T);
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  // Extracting removes the front and the back, so each is tested for use separately, and an empty
  // one is skipped.
  if (left > 0 && IsWaveRangeUsedByVip(p, 0, left)) {
    waveedit::Message(0, kFrontUsedText);
    return 0;
  }
  if (right < T && IsWaveRangeUsedByVip(p, right, T)) {
    waveedit::Message(0, kBackUsedText);
    return 0;
  }
  OverviewHold hold(p);  // the tracks shrink
  waveedit::CommandRun run;
  RangeEditStep step;
  // Takes the whole project, not just the parts that go, because the move to the front overwrites
  // samples at the start.
  if (!step.Take(p, 0, T, 0, right - left, kUndoStepEffect, kUndoFnExtract)) return 0;
  const auto tracks = Tracks(p);
  bool ok = true;
  // With left at 0 the kept samples are already in place and only the lengths change. Otherwise,
  // for a range of 200 to 500, 300 frames go from 200 to 0.
  for (size_t i = 0; ok && i < tracks.size() && left > 0; ++i) {
    const int c = waveedit::Channels(tracks[i]);
    ok = CopySampleRange(tracks[i], tracks[i], 0, left * c, (right - left) * c, kTextCutting,
                         kCopyCheckEscape) != 0;
  }
  const bool written = ok && waveedit::WritePages(p);
  if (!written) {
    // The whole project is in the step's copy: everything comes from there
    // (an aborted extract keeps no half-cut tracks).
    const bool stopped = !ok && Stopped();
    return EndFailedEdit(p, &step, kUndoStepEffect, WholePutBack(p, step.Copy()), 0,
                         stopped ? nullptr : kWriteFailedText);
  }
  for (SampleInfo* s : tracks) SetSampleSize(s, (right - left) * waveedit::Channels(s), 0, 0);
  p->pi_Length = right - left;
  // For the kept material this is a deletion of everything before left: an object that played from
  // 250 with left at 200 now plays from 50. Nothing plays from behind right, as checked above.
  ShiftSourceOffsetsAfterWaveEdit(p, 0, left, 1);
  AdjustViewsForEdit(p, T, left, right, kViewEditKept, 0.0, 1, 1);
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = p->pi_Length;
  waveedit::FinishWritten(p);
  step.Keep();
  return 1;
}

namespace {

// The clip prepared with `length` frames and the project's range copied in;
// null (and no clip) when it could not be made or the copy was stopped
// (a failure told to the user).
ProjektInfo* FillClip(ProjektInfo* p, int64_t left, int64_t right, int progressTextId) {
  ProjektInfo* clip = CreateClipProjekt(p, right - left, p->pi_Mode);
  if (clip == nullptr) {
    ShowNoClipMessage();
    return nullptr;
  }
  const auto from = Tracks(p), to = Tracks(clip);
  // A clip with fewer tracks than the project is treated as a failure, since to[i] would run past
  // its end below.
  bool ok = to.size() >= from.size();
  for (size_t i = 0; ok && i < from.size(); ++i) {
    const int c = waveedit::Channels(from[i]);
    ok = CopySampleRange(to[i], from[i], 0, left * c, (right - left) * c, progressTextId, kCopyCheckEscape) != 0;
  }
  if (!ok || !waveedit::WritePages(clip)) {
    // The project was not touched yet; the user learns why nothing was cut.
    const bool stopped = !ok && Stopped();
    CloseProjektAndFiles(clip);
    (void)Failed(true, stopped);
    return nullptr;
  }
  // The clip's own range is empty and its view shows it whole; the ranges
  // and markers (CD kinds excluded) of the range come along.
  clip->pi_RangeInfo.ri_Left = clip->pi_RangeInfo.ri_Right = 0;
  for (SampleInfo* s : to) {
    for (ViewMapping& v : s->si_Views) {
      v.vm_First = 0;
      v.vm_Last = clip->pi_Length;
    }
  }
  // The curves of the range come along, so inserting the clip again puts
  // back what was cut.
  for (size_t i = 0; i < from.size(); ++i) {
    // The offset of -left moves the curve points to the clip's own time, which starts at 0.
    if (!CopyTrackEnvelopeSpan(from[i], to[i], left, right, -left)) {
      CloseProjektAndFiles(clip);
      (void)Failed(true, false);
      return nullptr;
    }
  }
  for (auto [list, count] : {std::pair{&p->pi_Ranges, &clip->pi_RangeCount},
                             std::pair{&p->pi_Markers[0], &clip->pi_MarkerCount[0]}}) {
    // The two lists are told apart by address; the count in the pair belongs to the same list of
    // the clip.
    ListHeader* dest = list == &p->pi_Ranges ? &clip->pi_Ranges : &clip->pi_Markers[0];
    // Remembers the last entry before copying, so that only the entries added now are shifted. A
    // null means the list was empty and the walk starts at its first entry.
    MarkerListEntry* before = ListLastAs<MarkerListEntry>(dest);
    CopyMarkersInRange(list, dest, count, left, right - 1);
    MarkerListEntry* m = before != nullptr ? ListNextAs(before) : ListFirstAs<MarkerListEntry>(dest);
    while (m != nullptr) {
      // Read before the entry may be removed and freed below.
      MarkerListEntry* next = ListNextAs(m);
      if (list != &p->pi_Ranges && (m->ml_TypeBits & 0x1E00)) {
        ListRemove(&m->node, count, kListIndexLists);
        FreePlayListEntry(m, 0);
      } else {
        // With left at 200, a marker at 250 lands at 50. An end beyond the cut material is held to
        // the clip's length.
        m->ml_Position -= left;
        m->ml_End = std::clamp<int64_t>(m->ml_End - left, 0, clip->pi_Length);
      }
      m = next;
    }
  }
  QuickSaveHDProjekt(clip);
  return clip;
}

}  // namespace

int CutRangeToClip(ProjektInfo* p, uint32_t flags) {
  if (p == nullptr) return 0;
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.cutRangeToClip ? a.cutRangeToClip(p, flags) : 0;
  }
  if (!CheckRange(p)) return 0;
  const int64_t left = p->pi_RangeInfo.ri_Left, right = std::min(p->pi_RangeInfo.ri_Right, p->pi_Length);
  if (IsWaveRangeUsedByVip(p, left, right)) {
    waveedit::Message(0, kUsedByVipText);
    return 0;
  }
  if (IsClipProjekt(p)) {
    waveedit::Message(0, kClipToClipText);
    return 0;
  }
  if (!CheckWaveEditAllowed(p, 0)) return 0;
  ProjektInfo* clip = nullptr;
  {
    // This run ends with the block, before DeleteRange starts its own.
    waveedit::CommandRun run;
    clip = FillClip(p, left, right, kTextCutting);
    if (clip == nullptr) return 0;
  }
  // The clip is complete and written before the project loses anything. DeleteRange repeats the
  // checks, reopens the files for writing and takes the undo step.
  if (!DeleteRange(p, kTextCutting, flags & 3)) {
    // The range stays in the project: the clip made for it goes.
    CloseProjektAndFiles(clip);
    return 0;
  }
  ActivateProjektWindow(p, 0);
  return 1;
}

int CopyRangeToWaveClip(ProjektInfo* p) {
  if (p == nullptr) return 0;
  if (p->pi_Kind != kProjektWave) {
    const auto& a = GetArrangementRangeEdits();
    return a.copyRangeToClip ? a.copyRangeToClip(p) : 0;
  }
  if (!CheckRange(p)) return 0;
  if (IsClipProjekt(p)) {
    waveedit::Message(0, kClipToClipText);
    return 0;
  }
  const int64_t left = p->pi_RangeInfo.ri_Left, right = std::min(p->pi_RangeInfo.ri_Right, p->pi_Length);
  // The project is only read here, so neither the write check nor a reopening is needed.
  waveedit::CommandRun run;
  return FillClip(p, left, right, kTextCopyingToClip) != nullptr ? 1 : 0;
}

int ExtendWithSilence(ProjektInfo* p, int64_t newLength) {
  if (p == nullptr || p->pi_Kind != kProjektWave || newLength <= p->pi_Length) return 0;
  if (!CheckWaveEditAllowed(p, 0) || !ReopenProjektFiles(p, kReopenForWriting, 0)) return 0;
  waveedit::CommandRun run;
  const int64_t T = p->pi_Length;
  if (!SetProjektLength(p, newLength)) return 0;
  const auto tracks = Tracks(p);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const int c = waveedit::Channels(tracks[i]);
    // Marks the added values, from the old end to the last new one, before they are zeroed.
    MarkBlocksNotOnDisk(tracks[i], T * c, newLength * c - 1);
    if (!ZeroSamples(tracks[i], T * c, (newLength - T) * c, static_cast<int>(i),
                     static_cast<int>(tracks.size()), 0)) {
      // The frames before T were never touched, so cutting the tracks back to T restores the
      // project, here and after a failed write.
      RestoreSampleSizes(p, T);
      p->pi_Length = T;
      return 0;
    }
  }
  if (!waveedit::WritePages(p)) {
    RestoreSampleSizes(p, T);
    p->pi_Length = T;
    return Failed(true, false);
  }
  // Only the change counter is raised; unlike Finish, this neither redraws nor quick saves.
  p->pi_ChangeCount += 1;
  return 1;
}

}  // namespace rx
