/*
 * Copies the part of a wave that lies under the marked range into a newly created noise-print
 * project. CanTakeNoisePrint is the silent check for the menu; TakeNoisePrintOfRange does the work
 * and shows messages when it refuses for want of a range or a fitting object. FindSource sits
 * between them and turns the range into a source project, start and length. A shared run flag
 * tells whether the copy was stopped.
 */
#include "shell/document/noise_print_command.h"

#include <algorithm>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/edit/fx_engine.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

constexpr int kTextOutsideObject = 262, kTextNoObjectsSelected = 21250;
constexpr int kTextCopyProgress = 263;
// Sources the print cannot be read from (not bounced into a file of their own).
constexpr uint32_t kSampleNotBounced = 0x8, kSampleSpecial = 0x8000;

bool IsPlainVirtual(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
}

// Where the print comes from: the project itself, the wave view's wave,
// or the selected object's source at the position the range plays it.
struct PrintSource {
  // Start and length are samples of this source project, not of the arrangement.
  ProjektInfo* project = nullptr;
  int64_t start = 0, length = 0;
};

bool FindSource(ProjektInfo* p, PrintSource* out) {
  const RangeInfo& r = p->pi_RangeInfo;
  const int64_t start = std::min(r.ri_Left, r.ri_Right), end = std::max(r.ri_Left, r.ri_Right);
  // A wave's range needs no conversion. A wave view passes on to its linked wave, and without one
  // there is no source.
  if (!IsPlainVirtual(p)) {
    out->project = p->pi_Kind == kProjektWave ? p : p->pi_LinkedWaveProjekt;
    out->start = start;
    out->length = end - start;
    return out->project != nullptr;
  }
  int32_t track = -1;
  const PlayListEntry* o = FindSelectedTrackObject(p, &track, 1);
  if (o == nullptr || o->ple_PI == nullptr) {
    (void)ShowMessageId(kTextNoObjectsSelected, 0);
    return false;
  }
  // The whole range must lie within the object; touching its edges is allowed.
  if (start < o->ple_StartZeit || end > o->ple_EndZeit) {
    (void)ShowMessageId(kTextOutsideObject, 0);
    return false;
  }
  // The source plays at the object's speed.
  const double speed = o->ple_Stretch > 0 ? o->ple_Stretch : 1.0;
  out->project = o->ple_PI;
  out->start = static_cast<int64_t>(static_cast<double>(o->ple_SourceOffset + (start - o->ple_StartZeit)) * speed);
  // Rounding down may leave 0 samples, so at least 1 is asked for. The next line then cuts the
  // length to what the source still holds, and a start at or beyond its end makes the function
  // fail.
  out->length = std::max<int64_t>(static_cast<int64_t>(static_cast<double>(end - start) * speed), 1);
  out->length = std::min(out->length, out->project->pi_Length - out->start);
  return out->length > 0;
}

}  // namespace

// Shows no message and changes nothing, so it suits repeated menu updates. Outside a plain
// arrangement a length and a marked range are enough.
bool CanTakeNoisePrint(const ProjektInfo* p) {
  if (p == nullptr || p->pi_Length <= 0 || p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right) return false;
  if (!IsPlainVirtual(p)) return true;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if ((o->ple_Flags & 0x1) != 0 && o->ple_PI != nullptr && o->ple_SI != nullptr &&
          (o->ple_SI->si_Flags & (kSampleNotBounced | kSampleSpecial)) == 0)
        return true;
    }
  }
  return false;
}

int TakeNoisePrintOfRange(ProjektInfo* p) {
  if (p == nullptr) return 0;
  if (p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return 0;
  }
  PrintSource source;
  if (!FindSource(p, &source)) return 0;
  AbortAllowedScope abortable;
  // Raised before the copy starts, since a 0 found afterwards is read as a stop by the user.
  ProcessRunFlag.store(1);
  ProjektInfo* print = CreateNoisePrintProjekt(source.project, source.length, 0);
  int done = 0;
  if (print != nullptr) {
    const int copied =
        CopySampleRangeAllChannels(source.project, print, source.start, source.length, 0, kTextCopyProgress);
    // A failed copy and a stopped one end alike: the half-filled print is closed again.
    if (copied == 0 || ProcessRunFlag.load() == 0) {
      (void)CloseProjektAndFiles(print);  // a stopped print is no print
    } else {
      (void)QuickSaveHDProjekt(print);
      (void)ActivateProjektWindow(p, 0);
      done = 1;
    }
  }
  // Raised again on every outcome, so that a stop here does not carry over into the next process.
  ProcessRunFlag.store(1);
  return done;
}

}  // namespace rx
