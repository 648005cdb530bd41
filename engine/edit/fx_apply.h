#pragma once
// Writing an effect for good into audio: the marked range of a wave
// project in place, the end of its own file (length-changing kinds), or a
// new "_FX" wave file that the selected objects of an arrangement then play.
// The one entry of the effect commands, the batch page and the hand-over to
// an external editor. Every apply takes the range undo step of each wave it
// writes (the object's source too when it is processed in place) and, for
// an arrangement, the snapshot; a cancel or a failure half way sets grown
// lengths back, deletes the files it made, re-points nothing, takes no step
// and leaves the project as it was. User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

class CAudioEffect;

namespace rx {

inline constexpr int kFxExternalProgramTextId = 2441;
inline constexpr const char* kFxExternalProgramText =
    "Object contents is opened with external program and hence can't be changed !";
inline constexpr int kFxNotForSpectralTextId = 1221;
inline constexpr int kFxNoUndoSpaceTextId = 1102;
inline constexpr const char* kFxNoUndoSpaceText =
    "Not enough free disk space to build the Undo file for your Wave Project.\nShould I build the Undo "
    "file on an other hard disk partition ?";
inline constexpr const char* kFxFxOriginalRange = "FX Original";

// 1 done; 0 cancelled, refused or failed (the project as it was).
// object null: the selected objects of an arrangement.
int ApplyEffectDestructive(ProjektInfo* project, int kind, int useLastSettings, int effectId, int keepTempo,
                           PlayListEntry* object);

// ---- dialog steps ------------------------------------------------------------------
// What a kind's dialog gives: OK, the settings object the processor reads
// (room simulator, convolution, denoiser), the kind to process (0: the
// kind asked; the resampling dialog may answer 15, 16 or 17) and the speed factor of the
// resampling settings (1.0 unchanged).
struct FxDialogAnswer {
  bool ok = false;
  void* settings = nullptr;
  int kind = 0;
  double factor = 1.0;
  // The dialog did the whole job itself: its result is the apply's,
  // nothing else runs. -1 otherwise.
  int takenOver = -1;
  // Kind 30: the simulator asks for the surround room simulation (surround
  // mode with a front/rear impulse pair). `settings` is then the
  // SurroundRoomSettings of the pair, and the simulation does the whole job
  // over the marked range; `bothPasses` renders the front object too.
  bool surround = false;
  bool bothPasses = false;
};
// Installed by the effect dialogs. A kind without one takes the stored
// settings, as the use-last-settings flag does.
using FxDialogStep = std::function<FxDialogAnswer(ProjektInfo* project, int kind, int effectId)>;
FxDialogStep SetFxDialogStep(int kind, FxDialogStep step);
// The stored speed factor of the resampling settings (kinds 15-17).
void SetFxStoredSpeedFactor(std::function<double(int kind)> factor);

// After a length-changing kind made [start, end) of a wave project (or of
// a wave's view, in the view's time) newEnd - start frames long, its undo
// step taken (so that Undo puts the markers back too): the effect layer
// moves what follows the change (the beat markers of a time stretch).
// User-interface thread.
using FxLengthChangeHook = std::function<void(ProjektInfo* wave, int kind, int64_t start, int64_t end, int64_t newEnd)>;
void SetFxLengthChangeHook(FxLengthChangeHook hook);

// The rack effect's own dialog of kind 200 (OpenEffectDialog of the first
// effect of the chain): true for OK. Without one the chain's stored
// settings are taken.
using FxChainDialog = std::function<bool(ProjektInfo* project, CAudioEffect* chain, int effectId)>;
void SetFxChainDialog(FxChainDialog dialog);

}  // namespace rx
