/*
 * Runs the destructive range commands on wave projects inside one common frame.
 * RangeEditRun::Begin secures the old values and makes the files writable, the kernels run track
 * by track while GoOn allows it, Note collects their results, and Settle keeps the edit or puts
 * the old state back. An arrangement in wave view goes another way: fade and phase inversion work
 * on a freshly rendered wave, amplitude changes object gains. ProcessRunFlag and AbortAllowed are
 * globals shared with the rest of the program; a run flag of 0 means stop.
 */
#include "engine/edit/range_commands.h"

#include <algorithm>
#include <utility>

#include "engine/core/failure.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/range_walk.h"
#include "engine/periphery/waveview.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/import_waveundo.h"
#include "engine/services/object_gain_range.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"

namespace rx {

namespace {

constexpr uint32_t kMessageError = 0x10;

// Opens the files of a project held read-only for writing. False (and the
// flags as they were) when a file cannot be opened so.
bool ReopenForWriting(ProjektInfo* project) {
  // Both flags must be set for anything to be reopened; in every other case the project counts as
  // ready for writing.
  if (!(project->pi_Flags & kPiFilesReadOnly) || !(project->pi_Flags2 & kPi2OpenedReadOnly)) return true;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    // Tracks that are not on disk, or have no file data attached, have no file to reopen.
    if (!(s->si_Flags & kSiDisk) || s->si_Extension == nullptr) continue;
    const uint32_t before = s->si_Flags2;
    s->si_Flags2 &= ~0x20000u;
    if (!ReOpenSampleFile(s)) {
      // The file is reopened with the old flags, so that the track can still be read after the
      // refusal.
      s->si_Flags2 = before;
      ReOpenSampleFile(s);
      return false;
    }
  }
  // Reached only when no track failed, so a refusal leaves the project's own flags untouched.
  project->pi_Flags &= ~0x30u;
  return true;
}

using edit_detail::TrackCount;

// The interleaved index of a frame in a track.
int64_t Index(const SampleInfo* s, int64_t frame) { return frame * edit_detail::Channels(s); }

}  // namespace

// A plain search through the table; the result is null for a command without a text, so the caller
// has to test it. The strings are static and need no freeing.
const char* RangeCommandStatusText(int commandId) {
  struct Entry {
    int id;
    const char* text;
  };
  static constexpr Entry kTexts[] = {
      {32872, "The Data in the Field will be faded in or out"},
      {32869, "The Data in the project will be doubled in amplitude"},
      {32868, "The Data in the project will be cut in half in amplitude"},
      {32870, "The Field will be phase inverted"},
      {33264, "Inverting the phase of the Field in the left channel"},
      {33265, "Inverting the phase of the Field in the right channel"},
      {32951, "The number of Samples will be doubled (by Interpolation)"},
      {32952, "The number of Samples will be cut in half"},
      {32936, "The graphic data of the project will be filtered"},
      {32877, "The Field beginning will be shifted to the next zero stage\nField beginning to next zero stage"},
      {32878, "The Field end will be shifted to the next zero stage\nField beginning to next zero stage"},
      {32879,
       "The Field beginning will be shifted to the previous zero stage\nField beginning to previous zero stage"},
      {32880, "The end of the Field is shifted to the previous zero stage\\Field end to the previous zero stage"},
      {33078, "Shifts the beginning of the field to the next field end to the preceding zero stage"},
  };
  for (const Entry& e : kTexts) {
    if (e.id == commandId) return e.text;
  }
  return nullptr;
}

// Gives ordered borders inside the project. With a length of 1000, borders 800 and 200 become 200
// to 800, 500 and 500 become 0 to 1000, and -50 and 300 become 0 to 300. A range wholly behind the
// end comes out empty, as 1000 to 1000.
void MarkedRangeOrAll(const ProjektInfo* project, int64_t* left, int64_t* right) {
  int64_t l = project->pi_RangeInfo.ri_Left;
  int64_t r = project->pi_RangeInfo.ri_Right;
  if (l > r) std::swap(l, r);
  if (l == r) {
    l = 0;
    r = project->pi_Length;
  }
  *left = std::clamp<int64_t>(l, 0, project->pi_Length);
  *right = std::clamp<int64_t>(r, 0, project->pi_Length);
}

// The restriction names the channel to work on, the result the one to leave out, so "only left"
// skips the second channel. With both flags set both channels are skipped.
uint32_t ChannelRestrictionSkip(const ProjektInfo* project) {
  uint32_t skip = 0;
  if (project->pi_Flags2 & kPi2OnlyLeft) skip |= kSkipSecondChannel;
  if (project->pi_Flags2 & kPi2OnlyRight) skip |= kSkipFirstChannel;
  return skip;
}

// ---- the frame -----------------------------------------------------------------

RangeEditRun::RangeEditRun(ProjektInfo* project, int64_t left, int64_t right, bool changesLength)
    : project_(project), left_(left), right_(right), changesLength_(changesLength) {}

RangeEditRun::~RangeEditRun() {
  // Puts the globals back for a run that is left without Settle. A run refused in Begin never
  // changed AbortAllowed and has no earlier value to restore, hence the test.
  if (begun_) {
    AbortAllowed.store(abortAllowedBefore_);
    ProcessRunFlag.store(1);
  }
}

// Every refusal happens before a sample is touched, and it sets the outcome that the caller then
// returns. Once the undo step is taken, later refusals must discard it, or the history would hold
// a step for an edit that never ran.
bool RangeEditRun::Begin(int64_t newRight, int functionId, bool takeUndo) {
  ProcessRunFlag.store(1);
  if (takeUndo && !step_.Take(project_, left_, right_, left_, newRight, kUndoStepEffect, functionId)) {
    outcome_ = EditOutcome::kRefused;
    return false;
  }
  // The step's copy puts a same-length edit back; an edit of the length (or
  // a run without a history) keeps its own, with the sizes, length and rate.
  if ((step_.Copy() == nullptr || changesLength_) && !backup_.Take(project_, left_, right_ - left_)) {
    ForgetStep();
    ShowMessageText(kNoRangeCopyText, kMessageError);
    outcome_ = EditOutcome::kRefused;
    return false;
  }
  if (!ReopenForWriting(project_)) {
    ForgetStep();
    ShowMessageText(kEditReadOnlyText, kMessageError);
    outcome_ = EditOutcome::kRefused;
    return false;
  }
  begun_ = true;
  // The earlier setting is kept, so that a run inside another operation hands back what it found.
  abortAllowedBefore_ = AbortAllowed.exchange(1);
  ProcessRunFlag.store(1);
  return true;
}

void RangeEditRun::ForgetStep() { step_.Discard(); }

// Uses one source only. When the run has its own backup, the undo step is dropped and the backup
// restores values, sizes, length and rate; otherwise the step itself is rolled back.
bool RangeEditRun::PutBack() {
  if (backup_.Taken()) {
    ForgetStep();
    return backup_.Restore();
  }
  const bool ok = step_.RollBack() != 0;
  // The pages are written even when the rollback reported a failure, so that whatever was put back
  // reaches the files; that is why the call stands before `ok`.
  return WriteProjektPages(project_) && ok;
}

// The marks only add up: a later track that ends well does not clear an earlier failure or stop.
void RangeEditRun::Note(KernelResult result) {
  if (result == KernelResult::kFailed) failed_ = true;
  if (result == KernelResult::kStopped) stopped_ = true;
}

bool RangeEditRun::GoOn() const { return !failed_ && ProcessRunFlag.load() != 0; }

// A stopped edit of unchanged length may stay half done, since undo can still reverse it. One that
// changes the length may not, because its tracks could end up with different sizes.
bool RangeEditRun::WouldKeep() const {
  const bool stopped = stopped_ || ProcessRunFlag.load() == 0;
  return !failed_ && !(stopped && changesLength_);
}

EditOutcome RangeEditRun::Settle() {
  // Must be read before the flag is reset on the next line. A stop that came between two tracks
  // was noted by no kernel and shows only here.
  if (ProcessRunFlag.load() == 0) stopped_ = true;
  ProcessRunFlag.store(1);
  AbortAllowed.store(abortAllowedBefore_);
  const bool rollback = failed_ || (stopped_ && changesLength_);
  // Pages that cannot be written lead to the rollback below as well, even when every kernel
  // succeeded.
  if (!rollback && WriteProjektPages(project_)) {
    // Stopped before it changed a value (or changing none, as a fade from
    // 100 % to 100 %): the step would undo nothing, so it goes.
    if (stopped_ && StepWouldUndoNothing()) {
      step_.Discard();
      unchanged_ = true;
      outcome_ = EditOutcome::kStopped;
      return outcome_;
    }
    step_.Keep();
    outcome_ = stopped_ ? EditOutcome::kStopped : EditOutcome::kDone;
    return outcome_;
  }
  const bool putBack = PutBack();
  rolledBack_ = true;
  // An abort that was cleanly put back is the user's own wish and gets no message. The other ways
  // here show one, and its text tells whether the old state could be restored.
  if (!failed_ && stopped_ && putBack) {
    outcome_ = EditOutcome::kStopped;
    return outcome_;
  }
  ShowMessageText(putBack ? kWriteFailedText : kRestoreFailedText, kMessageError);
  outcome_ = EditOutcome::kFailed;
  return outcome_;
}

// Compares the range value by value with the step's copy. It answers true only when all values
// match; a missing track, a value that cannot be read, a private step or a changed length gives
// false, and the step is kept.
bool RangeEditRun::StepWouldUndoNothing() const {
  const ProjektInfo* copy = step_.Copy();
  if (copy == nullptr || step_.IsPrivate() || changesLength_) return false;
  const SampleInfo* c = ListFirstAs<SampleInfo>(&copy->pi_Samples);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project_->pi_Samples); s; s = ListNextAs(s), c = ListNextAs(c)) {
    if (c == nullptr) return false;
    const int64_t n = (right_ - left_) * edit_detail::Channels(s);
    if (n <= 0) continue;
    const int64_t first = Index(s, left_);
    edit_detail::KernelCursor now(s, first, first + n, 0, 0, 0, 0);
    // The step's copy holds just the range, so its value 0 belongs to value `first` of the
    // project's track. With left = 100 on a stereo track, value 200 is compared with value 0.
    edit_detail::KernelCursor before(const_cast<SampleInfo*>(c), 0, n, 0, 0, 0, 0);
    for (int64_t i = 0; i < n; ++i) {
      if (now.Lost() || before.Lost()) return false;
      if (ReadVPointerSample(now.get()) != ReadVPointerSample(before.get())) return false;
    }
  }
  return true;
}

void RangeEditRun::AfterChange(EditOutcome o) {
  // Counts a change only when samples stay altered: a finished edit, or a stopped one that was
  // neither rolled back nor found without effect.
  if (o == EditOutcome::kDone || (o == EditOutcome::kStopped && !rolledBack_ && !unchanged_)) {
    ++project_->pi_ChangeCount;
  }
  // The overview levels are built with the run flag at 1, whatever value it had, and the earlier
  // value is put back afterwards.
  const int32_t before = ProcessRunFlag.exchange(1);
  BuildUpperPeakLevels(project_, 0, 0, 0);
  ProcessRunFlag.store(before);
  // The window shows the result (or what was put back) before the next
  // input is read.
  RedrawArrangement(project_);
  RedrawVipsUsingProjekt(project_, 0);
}

// ---- the commands ---------------------------------------------------------------------

namespace {

bool IsEditableWave(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektWave && p->pi_Length > 0;
}

// Runs `kernel(track, first, end, index, count)` over [left, right) of
// every track inside the frame.
template <class Kernel>
EditOutcome RunOverTracks(ProjektInfo* project, int64_t left, int64_t right, int functionId, Kernel kernel,
                          bool takeUndo = true) {
  // The run keeps the length, so the right border is also the new right border, and a stopped edit
  // stays as far as it got.
  RangeEditRun run(project, left, right);
  if (!run.Begin(right, functionId, takeUndo)) return run.Outcome();
  const int count = TrackCount(project);
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s && run.GoOn(); s = ListNextAs(s)) {
    // Kernels get interleaved positions, the track's index and the number of tracks. GoOn is asked
    // before each track, so a failure or stop leaves the remaining ones untouched.
    run.Note(kernel(s, Index(s, left), Index(s, right), index, count));
    ++index;
  }
  return run.Finish();
}

bool IsWaveView(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0;
}

// An arrangement in virtual wave editing: the range rendered into a wave
// project of its own and processed there without a range undo step; the
// arrangement records its snapshot afterwards. Never in the source: the
// viewed file changes only when the view is saved, and the older states
// of the history still play an earlier render as it is.
template <class Kernel>
EditOutcome RunOnWaveView(ProjektInfo* view, int functionId, Kernel kernel) {
  periphery::RenderedRange r;
  constexpr uint32_t kOwnRender = periphery::kRenderWriteProtected | periphery::kRenderAlways;
  if (!periphery::RenderRangeToNewWave(view, kOwnRender, &r, -1, -1) || r.source == nullptr || r.end <= r.start)
    return EditOutcome::kNothing;
  ProjektInfo* wave = r.source;
  // The kernels and the rendered wave have to follow the view's channel restriction; flags the
  // wave brought along are cleared first.
  wave->pi_Flags2 = (wave->pi_Flags2 & ~(kPi2OnlyLeft | kPi2OnlyRight)) |
                    (view->pi_Flags2 & (kPi2OnlyLeft | kPi2OnlyRight));
  // Without an undo step there is no step copy, so Begin takes its own backup of the rendered
  // range and a failure can still be put back.
  const EditOutcome o = RunOverTracks(wave, r.start, r.end, functionId, kernel, false);
  ++view->pi_ChangeCount;
  CreateUndoProjekt(view, kEffectActionTextId, 0, 0, 0);
  return o;
}

}  // namespace

namespace {
// The step lives in a function's static variable, so it exists from its first use on, whatever the
// order in which other globals are set up.
FadeDialogStep& FadeStep() {
  static FadeDialogStep step;
  return step;
}
}  // namespace

// Hands back the step that was set before, so a caller can replace it for a while and then put it
// back. An empty step means that the fade starts without asking.
FadeDialogStep SetFadeDialogStep(FadeDialogStep step) {
  FadeDialogStep old = std::move(FadeStep());
  FadeStep() = std::move(step);
  return old;
}

EditOutcome FadeRange(ProjektInfo* project) {
  if (project == nullptr) return EditOutcome::kNothing;
  if (!IsWaveView(project) && !IsEditableWave(project)) return EditOutcome::kNothing;
  // Runs after the first checks and before anything is changed, so a cancelled dialog leaves no
  // undo step behind.
  if (FadeStep() && !FadeStep()(project)) return EditOutcome::kNothing;
  // A wave view hands its channel restriction to the wave it renders into.
  const uint32_t skip = ChannelRestrictionSkip(project);
  auto fade = [skip](SampleInfo* s, int64_t a, int64_t b, int i, int n) { return FadeSample(s, a, b, skip, i, n); };
  if (IsWaveView(project)) return RunOnWaveView(project, kUndoFunctionFade, fade);
  // Tested again because the dialog step has run since the first check and the project may no
  // longer have any length.
  if (!IsEditableWave(project)) return EditOutcome::kNothing;
  int64_t left = 0, right = 0;
  MarkedRangeOrAll(project, &left, &right);
  return RunOverTracks(project, left, right, kUndoFunctionFade, fade);
}

// Only single steps up or down are taken; in a wave view 1 means a gain factor of 2.0 and -1 a
// factor of 0.5.
EditOutcome ScaleRangeAmplitude(ProjektInfo* project, int shift) {
  if (project == nullptr || (shift != 1 && shift != -1)) return EditOutcome::kNothing;
  if (IsWaveView(project)) {
    // The view changes the gains of its objects; no sample is touched.
    if (project->pi_Length <= 0) return EditOutcome::kNothing;
    int64_t left = 0, right = 0;
    MarkedRangeOrAll(project, &left, &right);
    ScaleObjectGainsInRange(project, left, right, shift > 0 ? 2.0 : 0.5);
    ++project->pi_ChangeCount;
    CreateUndoProjekt(project, kEffectActionTextId, 0, 0, 0);
    return EditOutcome::kDone;
  }
  if (!IsEditableWave(project)) return EditOutcome::kNothing;
  int64_t left = 0, right = 0;
  MarkedRangeOrAll(project, &left, &right);
  return RunOverTracks(project, left, right, kUndoFunctionAmplitude, [&](SampleInfo* s, int64_t a, int64_t b, int i, int n) {
    const KernelResult r = ScaleSamples(s, a, b, shift, i, n);
    // Done for each track straight after its values, also when the kernel stopped or failed part
    // way.
    BuildUpperPeakLevel(s, 0, 0, 0);
    return r;
  });
}

// `channels` is a bit set: 1 left, 2 right, 3 both. Within a stereo track the unwanted channel is
// skipped; with mono tracks the track index decides.
EditOutcome InvertPhaseRange(ProjektInfo* project, int channels) {
  if (channels < 1 || channels > 3) return EditOutcome::kNothing;
  auto invert = [channels](SampleInfo* s, int64_t a, int64_t b, int i, int n) {
    uint32_t skip = 0;
    if (s->si_Channels == 2) {
      if (channels == 1) skip = kSkipSecondChannel;
      if (channels == 2) skip = kSkipFirstChannel;
    } else if (channels != 3) {
      // Two mono tracks are the left and the right channel.
      const bool takes = (i == 0 && (channels & 1)) || (i == 1 && (channels & 2));
      // With channels = 2, track 0 fails both tests and stays as it is, while track 1 is inverted.
      // Leaving a track out counts as done, so the run goes on to the next one.
      if (!takes) return KernelResult::kDone;
    }
    return InvertSamples(s, a, b, skip, i, n);
  };
  if (IsWaveView(project)) return RunOnWaveView(project, kUndoFunctionInvert, invert);
  if (!IsEditableWave(project)) return EditOutcome::kNothing;
  // The right channel of a take with one mono track is not there: nothing
  // is inverted, so no step is taken that would undo nothing.
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (channels == 2 && first != nullptr && first->si_Channels != 2 && TrackCount(project) < 2) {
    return EditOutcome::kNothing;
  }
  int64_t left = 0, right = 0;
  MarkedRangeOrAll(project, &left, &right);
  return RunOverTracks(project, left, right, kUndoFunctionInvert, invert);
}

EditOutcome DifferentiateRange(ProjektInfo* project) {
  if (!IsEditableWave(project)) return EditOutcome::kNothing;
  // Unlike the other commands this one does not fall back to the whole project: without a marked
  // range it asks for one and changes nothing.
  if (project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return EditOutcome::kNothing;
  }
  int64_t left = 0, right = 0;
  MarkedRangeOrAll(project, &left, &right);
  return RunOverTracks(project, left, right, kUndoFunctionDifference, [&](SampleInfo* s, int64_t a, int64_t b, int, int) {
    return DifferentiateSamples(s, a, b);
  });
}

}  // namespace rx
