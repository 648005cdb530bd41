#include "shell/document/loop_cut_commands.h"

#include <algorithm>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/range_commands.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/strings.h"
#include "engine/services/unbuilt_commands.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "shell/document/vel4_doc.h"
#include "engine/playback/object_positions.h"
#include "shell/objecteditor/object_extend.h"
#include "shell/services/project_view.h"

namespace rx {

namespace {

constexpr uint32_t kCmdModeDefaultDevice = 33290, kCmdModeOwnDevices = 33291;
constexpr uint32_t kCmdUndoCut = 39839;
constexpr int32_t kProjectModeOwnDevices = 2;

constexpr ArrStepText kStepUndoCut{613, "Undo cut"};
constexpr int kCutIncompatibleId = 1572;
constexpr const char* kCutIncompatibleText =
    "Cannot undo cut! Source material is not compatible. Please use the Undo function.";

bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsWaveEdit(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) != 0; }

// The wave view loops the material it plays: the span the loop reads
// from is rendered into a wave of its own, whose object takes the place of
// the view's objects there, and the loop is made in that wave. The view's
// own step takes the objects back; the wave keeps a step of its own.
int CreateLoopInWaveView(ProjektInfo* view) {
  RangeInfo& r = view->pi_RangeInfo;
  int64_t left = std::min(r.ri_Left, r.ri_Right), right = std::max(r.ri_Left, r.ri_Right);
  if (left == right) {
    left = 0;
    right = view->pi_Length;
  }
  // The view's markers stand where the rendered copy's would.
  const int64_t fadeStart = SoftLoopFadeStart(view, left, right);
  if (right <= left || left - fadeStart <= 0) return 0;
  const int64_t from = std::max<int64_t>(0, left - (right - left));
  periphery::RenderedRange rendered;
  if (periphery::RenderRangeToNewWave(view, periphery::kRenderWriteProtected, &rendered, from, right) == 0 ||
      rendered.source == nullptr || rendered.end - rendered.start < right - from) {
    return 0;
  }
  const int64_t shift = rendered.start - from;
  const int done = CreateSoftLoop(rendered.source, left + shift, right + shift, left - fadeStart);
  ProcessRunFlag.store(1);
  r.ri_Left = left;
  r.ri_Right = right;
  // The objects may have been replaced by the render even when the loop
  // then failed: the step lets the user take that back too.
  ++view->pi_ChangeCount;
  (void)CreateUndoProjekt(view, kEffectActionTextId, 0, 0, 0);
  (void)RefreshProjectWindow(view, 0);
  return done != 0 ? 1 : 0;
}

int CreateLoop(ProjektInfo* p) {
  if (Playback().playing.load() != 0) (void)StopPlayback(17);
  if (IsWaveEdit(p)) return CreateLoopInWaveView(p);
  if (!IsWave(p) || CheckWaveProjektWritable(p, 0) == 0) return 0;
  RangeInfo& r = p->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) {
    r.ri_Left = 0;
    r.ri_Right = p->pi_Length;
    RedrawArrangement(p);
  }
  const int64_t left = r.ri_Left, right = r.ri_Right;
  const int64_t fadeStart = SoftLoopFadeStart(p, left, right);
  // A loop at the project's start has nothing before it to run into.
  if (left - fadeStart <= 0) return 0;
  const int done = CreateSoftLoop(p, left, right, left - fadeStart);
  ProcessRunFlag.store(1);
  if (done == 0) return 0;
  // The loop stays marked (or the range named F1, when there is one).
  r.ri_Left = left;
  r.ri_Right = right;
  (void)SelectNamedIndexRange(p, 1);
  (void)RefreshProjectWindow(p, 0);
  return 1;
}

// The selected object that starts at the remembered cut and the object
// before it on the track, joined back into one. The track's result: 1
// joined, 0 nothing to join there, -1 the pieces cannot be joined (shown
// once by the caller), -2 the user kept them apart.
int JoinCutOnTrack(ProjektInfo* p, SampleInfo* t, int64_t cut, ArrangementEditStep* step, bool* begun) {
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  while (o != nullptr && !(o->ple_Kind == kEntryObject && (o->ple_Flags & kObjFlagSelected) != 0 &&
                           o->ple_StartZeit == cut)) {
    o = ListNextAs(o);
  }
  if (o == nullptr) return 0;
  PlayListEntry* prev = ListPrevAs(o);
  while (prev != nullptr && prev->ple_Kind != kEntryObject) prev = ListPrevAs(prev);
  if (prev == nullptr) return 0;
  if (prev->ple_PI != o->ple_PI || prev->ple_SI != o->ple_SI) return -1;
  // Where the object's source lies against the run of the one before: 0
  // for the two pieces of one cut.
  const int64_t gap = prev->ple_SourceOffset + o->ple_StartZeit - prev->ple_StartZeit - o->ple_SourceOffset;
  if (gap < 0) return -1;
  // The left piece must be able to run on to the right one's end before
  // anything changes: an extension the source cannot give in full would
  // leave it grown over the right piece.
  const int64_t want = o->ple_EndZeit - prev->ple_EndZeit;
  if (want > 0 && (prev->ple_PI == nullptr || GetObjectLength(prev) - prev->ple_SourceEnd < want)) return -1;
  if (prev->ple_Gain != o->ple_Gain) {
    const std::string q = ResString(kJoinGainQuestionId, kJoinGainQuestion);
    if (!TwoReqTexts(q.c_str(), "Continue", "Cancel", nullptr, 0)) return -2;
  }
  if (!*begun) {
    if (!step->Begin(p)) return -2;
    *begun = true;
  }
  const int32_t fadeOut = o->ple_FadeOut;
  const int32_t fadeOutLen = o->ple_FadeOutLen;
  if (want > 0 && ExtendObject(p, t, prev, want) != want) return -1;
  // The joined object's speed applies to its new length: its offsets,
  // end and loop points follow from its source samples again.
  ApplyObjectSpeedFactor(prev, 0, 1);
  prev->ple_FadeOut = fadeOut;
  prev->ple_FadeOutLen = fadeOutLen;
  prev->ple_Flags |= kObjFlagSelected;
  DeleteVipObject(p, t, o);
  return 1;
}

int UndoCut(ProjektInfo* p) {
  if (!IsVirtual(p) || IsWaveEdit(p)) return 0;
  const int64_t cut = GetRememberedCutPosition();
  if (cut < 0) return 0;
  ArrangementEditStep step;
  bool begun = false, refused = false;
  int joined = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    const int r = JoinCutOnTrack(p, t, cut, &step, &begun);
    if (r > 0) ++joined;
    if (r == -1) refused = true;
  }
  if (refused) ShowMessageText(ResString(kCutIncompatibleId, kCutIncompatibleText).c_str(), 0x30);
  if (joined == 0) {
    if (begun) step.Discard();
    return 0;
  }
  ++p->pi_ChangeCount;
  (void)step.Commit(kStepUndoCut);
  NotifyObjectChanged(p, nullptr, 15);
  (void)RefreshProjectWindow(p, 0);
  return 1;
}

}  // namespace

int64_t SoftLoopFadeStart(const ProjektInfo* p, int64_t left, int64_t right) {
  const int64_t length = right - left;
  int64_t best = -1;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs(m)) {
    if (m->ml_Position < left && m->ml_Position > left - length) best = std::max(best, m->ml_Position);
  }
  return best >= 0 ? best : std::max<int64_t>(0, left - length / 2);
}

bool IsLoopCutCommand(uint32_t id) {
  return id == kCmdModeDefaultDevice || id == kCmdModeOwnDevices || id == static_cast<uint32_t>(kCmdCreateLoop) ||
         id == kCmdUndoCut;
}

int RunLoopCutCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr) return 0;
  switch (id) {
    case kCmdModeDefaultDevice:
    case kCmdModeOwnDevices:
      p->pi_ModeWord = id == kCmdModeDefaultDevice ? kProjectModeDefaultDevice : kProjectModeOwnDevices;
      // The track headers and the device lists show the mode's device.
      (void)RefreshProjectWindow(p, 5);
      return 1;
    case kCmdUndoCut: return UndoCut(p);
    default: break;
  }
  if (id == static_cast<uint32_t>(kCmdCreateLoop)) return CreateLoop(p);
  return 0;
}

}  // namespace rx
