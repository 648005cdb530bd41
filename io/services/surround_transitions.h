#pragma once
// Surround transitions on an arrangement's objects: an object O fading in
// over its predecessor P takes a transition file's paths, P moving away
// while O comes in. The file's lists go to O's and P's curve lanes
// (A, B, E to P's lanes 12, 13, 3 with their time reversed, C, D, F to
// O's 10, 11, 2), from which the envelopes the mix reads are rebuilt.
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;

// Results of ReadSurroundTransition and ApplySurroundTransition.
inline constexpr int kTransitionApplied = 1;
inline constexpr int kTransitionNothing = 0;   // no object, no file, no such item, too few tracks
inline constexpr int kTransitionDamaged = -1;  // the file is no transition; nothing changed

// The transition length (milliseconds) a transition extends a short
// fade-in to.
inline constexpr int kTransitionLengthMs = 5000;
// The transition length in samples of the project's rate.
[[nodiscard]] int64_t TransitionSamples(const ProjektInfo* project);

// With a path: applies the file to `object` and its predecessor (when that
// ends at or after the object's start). Without: removes a transition from
// them. The whole file is read before anything changes. Takes no undo step.
[[nodiscard]] int ReadSurroundTransition(ProjektInfo* project, PlayListEntry* object, const char* path);

// index >= 0: the index-th ".sut" file of the preset folder; -1 removes the
// transition; -2 removes it and resets the crossfade: a fade-in of b
// samples becomes the default crossfade length, and the object, the
// objects after it on its track and (on the first track) the CD markers
// from its start move right by b. A null object: the selected object.
// Takes no undo step.
[[nodiscard]] int ApplySurroundTransition(ProjektInfo* project, int index, PlayListEntry* object);

// The choice of the crossfade popup (a transition item, "None", "None
// (reset crossfade)") on the selected object, as one undo step. A damaged
// file is reported and changes nothing. 1 when something changed.
int ChooseSurroundTransition(ProjektInfo* project, int index);

// "Apply to all other": every other object that already carries a
// transition takes the selected object's (its lanes 10, 11, 2), and every
// object other than the selected one's predecessor that already moves away
// on a transition takes the predecessor's (lanes 12, 13, 3); then every
// object's fade envelopes are rebuilt. Takes no undo step.
[[nodiscard]] int CopyTransitionToAll(ProjektInfo* project);
// The same from the crossfade popup, as one undo step. 1 when something
// changed.
int ChooseCopyTransitionToAll(ProjektInfo* project);

// Exports the first two tracks' position and volume envelopes as a
// transition file the user names in the save dialog (the preset folder,
// "test.sut" proposed, ".sut" forced): track 1's X, Y and volume become the
// outgoing source's lists A, B, E, track 2's the incoming C, D, F, over the
// transition length from the project's start. Nothing without two surround
// tracks, for an empty project, or on Cancel. 1 when a file was written.
[[nodiscard]] int WriteSurroundTransition(ProjektInfo* project);

// "Create surround transitions": after the user agreed (a question the
// user may switch off for the run), at every CD track marker of the
// arrangement the titles on tracks 1 and 2 are moved over each other by
// the transition length (the range around the marker cut out, the marker
// moved to the new start) and a transition picked at random from the
// preset folder is put on the incoming title; a title that already
// carries a transition only gets a new one. All of it is one undo step.
// Needs two CD track markers, objects on track 1 and a transition file.
// 1 when the arrangement changed.
int CreateSurroundTransitions(ProjektInfo* project);
// The random choice of CreateSurroundTransitions: a number 0 .. n - 1.
// Tests install their own; null restores the program's generator.
void SetTransitionChooser(int (*choose)(int n));

// Whether any object of any track carries a transition (its lane 10 or 12
// is active).
[[nodiscard]] bool HasSurroundTransitions(const ProjektInfo* project);

// Whether the object plays a surround transition while it fades in (its
// envelope lane 6 is active).
[[nodiscard]] bool HasActiveSurroundTransition(PlayListEntry* object);
// The name of the transition the object carries (its lane 10, when
// active); empty for none.
[[nodiscard]] std::string CurrentSurroundTransitionName(PlayListEntry* object);

}  // namespace rx
