#pragma once
// Nudging the selected objects of an arrangement by a fixed step from the
// keyboard or a menu: moved, trimmed at either edge, their fades lengthened
// or shortened, their content slid, or their volume raised and lowered.
// The step is held to what every affected object allows, one undo step is
// taken (repeats of one command on one object within 20 s merge into it),
// and the arrangement is redrawn. User-interface thread only.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// Which of the ten step widths of the program settings
// ("ssb_ObjectMoveTimeInSamples0" .. 9) the step commands take (0..9);
// entry 1 is always the second width. Kept for the run.
int& SelectedObjectStepWidth();

// The command that moves the selected objects by a signed sample count
// given as its value (the move-to commands pass it).
inline constexpr int kCmdMoveSelectedBy = 33144;

// Steps the selected objects of `project` by the operation `command`: the
// first id of a step command's pair, or kCmdMoveSelectedBy. value: 0 the
// chosen width, 1 the table's second width (for the volume steps 0.1 dB
// and 1 dB); for kCmdMoveSelectedBy the step itself in samples.
// The step applied (0 when the objects' limits or locks hold them, or
// nothing is selected; then nothing changes and no undo step is taken).
// A volume command answers 1 whenever a selected object took the change.
int64_t MoveObjectsByStep(ProjektInfo* project, int command, int64_t value);

// The crossfade editor's steps, on the objects whose fade is selected (the
// earlier ones give their fade-out, the later ones their fade-in); no undo
// step is taken (the editor's frame holds the whole edit).
// ChangeCrossfadeLength: the crossfade longer (amount > 0) or shorter by
// up to `amount` samples, held to what every fade allows; the fade-ins
// change and, with `withFadeOut`, the fade-outs too (else they follow the
// fade-ins through the crossfade). Lengthening turns the crossfade on.
// The change applied, 0 when none.
int64_t ChangeCrossfadeLength(ProjektInfo* project, int64_t amount, bool withFadeOut);
// MoveCrossfade: both edges of the selected objects by up to `amount`
// samples, so the crossfade between them moves. The move applied.
int64_t MoveCrossfade(ProjektInfo* project, int64_t amount);

// Whether the step commands may run: an arrangement whose crossfade is not
// being edited, with a selected object.
[[nodiscard]] bool AreObjectsMovable(const ProjektInfo* project);

}  // namespace rx
