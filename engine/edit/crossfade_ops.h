#pragma once
// The crossfades of an arrangement as the object menu and the crossfade
// editor change them: the fade selection (which fades an edit reaches),
// the two current fade sides of the editors, applying them to the selected
// fades, symmetric and asymmetric crossfades, and the crossfade commands
// (shape, asymmetric on/off, crossfade on/off) on the first selected
// object. Both crossfade flags belong to the later object of a pair; its
// predecessor is the object before it on the track.
//
// User-interface thread only; nothing here takes an undo step (the callers
// do).
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// ple_Flags: the crossfade with the predecessor keeps each side's own
// geometry (asymmetric).
inline constexpr uint32_t kObjCrossfadeAsymmetric = 0x80000000u;
// ple_Flags2: the fade selection.
inline constexpr uint32_t kFadeOutSelected = 0x1;
inline constexpr uint32_t kFadeInSelected = 0x2;
inline constexpr uint32_t kSelectedBeforeFades = 0x4;

// The settings of one fade side while an editor works: the lin/log shape,
// the preview's start and end level (full scale 0x7FFFFFFF) and flags
// (bit 0 cosine variant, bit 1 a curve file was loaded into the side).
struct FadeShapeSettings {
  int16_t LinLog = 0;
  int32_t StartLevel = 0;
  int32_t EndLevel = 0x7FFFFFFF;
  uint32_t Flags = 0;
};
inline constexpr uint32_t kFadeSideCosine = 0x1;
inline constexpr uint32_t kFadeSideCurveLoaded = 0x2;
// The two program-wide sides the editors share.
FadeShapeSettings& CurrentFadeIn();
FadeShapeSettings& CurrentFadeOut();

enum class FadeSelect { kClear, kFadeIn, kFadeOut };

// Selects one fade of the object (or clears both). A fade is selected only
// when `reference` is null or has the same fade; false when the object's
// other fade is selected already (an object never has both). `counter`
// (optional) follows the number of selected objects.
bool SetFadeSelection(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, FadeSelect mode,
                      const PlayListEntry* reference, int* counter);
// The same for the object and every other object of its group on the
// tracks that take part (unlocked tracks, or all with the settings flag);
// false at the first refusal, which keeps what was selected before it.
bool SelectFadeWithGroup(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, FadeSelect mode,
                         int* counter);
// A part of the arrangement that may decide which crossfade an editor
// works on: positions [start, end] on the tracks first..last (indices).
struct FadeWindow {
  int64_t start = 0, end = 0;
  int firstTrack = 0, lastTrack = -1;
};
// SelectCrossFadeFades' options.
inline constexpr uint32_t kFadeOutSideFirst = 0x1;
inline constexpr uint32_t kKeepFirstMatch = 0x2;

// Begins a fade selection and picks the crossfade to edit: the marked
// range (`range`, null or empty for none), else the visible section
// (`view`), when exactly one fade-in and one fade-out (or one of them) lie
// in it, else the selected objects decide; each side's later neighbour or
// predecessor completes the pair. The objects selected before are
// remembered (EndFadeSelection gives them back). `currentTrack` (null for
// none) wins ties. The two sides found go to `fadeIn` and `fadeOut` (null
// for none); the result is the number of objects whose fade it selected.
int SelectCrossFadeFades(ProjektInfo* project, const FadeWindow* range, const FadeWindow* view,
                         const SampleInfo* currentTrack, PlayListEntry** fadeIn, PlayListEntry** fadeOut,
                         uint32_t options);
// Ends a fade selection: the fade bits cleared and every object selected
// again that was selected before it began.
void EndFadeSelection(ProjektInfo* project);

// The effective end and fade-out (fade-in) become the set ones.
void CommitEffectiveEnd(PlayListEntry* object);
void CommitEffectiveFadeIn(PlayListEntry* object);
// The predecessor's fade-out takes the object's fade-in length, its end
// moved out to the fade-in's end where its source allows.
void MakeCrossFadeSymmetric(PlayListEntry* object);
// The crossfade becomes asymmetric; the predecessor keeps the geometry the
// symmetric crossfade gave it.
void MakeCrossFadeAsymmetric(PlayListEntry* object);

// The current fade sides onto the selected fades (shapes, cosine flags,
// envelopes and, when not negative, offsets 0..1); a selected fade-in whose
// predecessor's fade-out is selected becomes a crossfade when `length` is
// not 0. 0 for a project that is no arrangement, else 1.
int ApplyCrossFadeShapes(ProjektInfo* project, int64_t length, double fadeInOffset, double fadeOutOffset);

// The crossfade commands on the first selected object and every selected
// object starting with it. Each answers false (and changes nothing) without
// a selected object of an arrangement.
bool SetCrossFadeShape(ProjektInfo* project, int16_t shape);
bool ToggleAsymmetricCrossFade(ProjektInfo* project);
bool ToggleCrossFadeActive(ProjektInfo* project);

}  // namespace rx
