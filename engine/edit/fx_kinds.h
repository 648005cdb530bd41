#pragma once
// What the destructive effect commands key by their effect kind: long and
// short names, undo texts, the option bits of "UndoFunctionFlags" and the
// crossfade word, the kind sets that steer where a result goes, the label
// that marks processed audio, and the helpers that find objects belonging
// together. Kind 200 is an effect chain of the rack, named by its effect id.
// User-interface thread.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "engine/core/records.h"

class CAudioEffect;

namespace rx {

// Kinds that have code of their own.
inline constexpr int kFxParametricEq = 2;
inline constexpr int kFxGraphicEq = 3;
inline constexpr int kFxDynamics = 4;
inline constexpr int kFxDcOffset = 8;
inline constexpr int kFxSwapChannels = 9;
inline constexpr int kFxDeclip = 10;
inline constexpr int kFxTimeStretch = 15;
inline constexpr int kFxPitchShift = 16;
inline constexpr int kFxResample = 17;
inline constexpr int kFxPlugInPreview = 20;
inline constexpr int kFxCopyToOwnFile = 21;
inline constexpr int kFxNothing = 24;
inline constexpr int kFxResampleChainId = 25;  // the resampling effect id of kind 200
inline constexpr int kFxEditableCopy = 26;
inline constexpr int kFxReverse = 27;
inline constexpr int kFxNormalise = 28;
inline constexpr int kFxRoomSim = 30;
inline constexpr int kFxConvolution = 31;
inline constexpr int kFxFftFilter = 32;
inline constexpr int kFxDenoiser = 34;
inline constexpr int kFxDehisser = 35;
inline constexpr int kFxPlugIn = 38;
inline constexpr int kFxEcho = 39;
inline constexpr int kFxDistortion = 69;
inline constexpr int kFxSpectralCleaning = 89;  // effect id of kind 200
inline constexpr int kFxChain = 200;

inline constexpr int kFxUndoTextEffect = 592;  // "Effect"

// Names. Unlisted kinds are "Effect" in both forms.
[[nodiscard]] const char* FxKindLongName(int kind);
[[nodiscard]] const char* FxKindShortName(int kind);
// Copies the long name (at most size - 1 characters).
void GetFxKindName(int kind, char* buffer, size_t size);
// The undo text's string id and its text.
[[nodiscard]] int GetFxUndoTextId(const ProjektInfo* project, int kind);
[[nodiscard]] const char* FxUndoText(int textId);

// The kind's bit of both option words, 0 without one.
[[nodiscard]] uint32_t FxKindBit(int kind);
// The bit exists only in the crossfade word (kinds 14-18, 49).
[[nodiscard]] bool FxKindBitIsCrossfadeOnly(int kind);

// "Factors" "UndoFunctionFlags" ("%ld", -1 = every bit): an object edit of
// the kind writes a new file and keeps its source. The crossfade word is
// set by the effect dialogs' options (0 at start); the crossfade time is in
// milliseconds.
// Where a destructive result goes: 0 into the material itself (objects by
// the option word and their FX files), 1 always into a new effect file
// beside the source, which is left as it was, 2 the same under the next
// free number. resultBits is the width asked of a new effect file: 0 the
// source's, 24 or 32 (both made as 32-bit float).
struct FxOptionWords {
  uint32_t undoFunctionFlags = 0xFFFFFFFFu;
  uint32_t crossfade = 0;
  double crossfadeMs = 10.0;
  int resultMode = 0;
  int resultBits = 0;
};
FxOptionWords& GetFxOptionWords();
void LoadFxOptionWords(const std::string& programIni);  // "" the program's ini

// A cached chain that stands for a kind of its own takes that kind's bits
// of both option words: the chain of the plug-in command runs as a chain
// but is kind 38 to the user's "Create Copy" box. 0 forgets the key.
void SetFxChainOptionKind(int effectId, int kind);
// The kind whose option bits govern a chain run of `effectId`: the one set
// for it, else the chain kind (200).
[[nodiscard]] int FxChainOptionKind(int effectId);

// Kind sets.
[[nodiscard]] int UsesNewFileForKind(const ProjektInfo* project, int kind);
[[nodiscard]] uint32_t IsCrossfadeKind(int kind);
[[nodiscard]] bool IsCopyFirstKind(int kind);
[[nodiscard]] bool IsCopyIntoNewFileKind(int kind);
[[nodiscard]] bool NeedsMoreThanEightBits(int kind);
// 1 when the kind may run on the project; message 21417 and 0 for 8-bit
// material with a kind that needs more.
[[nodiscard]] int CheckNotEightBit(const ProjektInfo* project, int kind);

// The local clock of labels and FX file names; tests fix it. Null restores
// the system clock.
void SetFxClock(std::time_t (*clock)());
[[nodiscard]] std::time_t FxNow();
// Dated FX file names carry the kind's long name.
void InstallFxFileNames();

// The FX file an object's processed material goes to, from the FX names of
// `source` (in its folder, else the arrangement's) for `kind`: an open wave
// project of the name that `fits` is continued (*open set, the name
// returned); one that does not is left alone and the next numbered name
// tried. Otherwise the first name that neither an open project nor a file
// on the disk has (*open null): a file of another run is never made anew.
// "" when every name is taken.
[[nodiscard]] std::string FindFxFileFor(const ProjektInfo* source, const ProjektInfo* arrangement, int kind,
                                        const std::function<bool(ProjektInfo* open)>& fits, ProjektInfo** open);

// A named range [start, end] added to the project's ranges with `flags` in
// its flag word (0x200: made by an effect); null without memory.
MarkerListEntry* NewFxRange(ProjektInfo* project, int64_t start, int64_t end, const char* name, uint32_t flags);

// The label of processed audio: short name, date m/d/yy and time h:m:s.
[[nodiscard]] std::string FxRegionLabel(int kind);
// A marker at start and a range [start, end] in `source` with the label;
// the range keeps its creation time, flag 0x200 and, for an object, its
// original position (object position + time origin), else -1.
void MarkFxRegion(ProjektInfo* arrangement, ProjektInfo* source, PlayListEntry* object, int64_t start,
                  int64_t end, int kind);

// The other selected object playing the same two-track source from its
// other track over the same source window; null otherwise.
[[nodiscard]] PlayListEntry* FindStereoPartnerObject(ProjektInfo* arrangement, PlayListEntry* object);
[[nodiscard]] bool IsObjectOnFirstSourceTrack(const PlayListEntry* object);
// While an effect dialog previews on `object`, every object of the other
// tracks carries 0x100; off clears it on all objects.
inline constexpr uint32_t kObjOtherTrackDuringDialog = 0x100;
void MarkOtherTrackObjects(ProjektInfo* arrangement, PlayListEntry* object, bool on);
// A wave view's first-track objects get the chain as their only chain (the
// resampling id also object flag 0x4000000) and lose it again.
void AttachChainToWaveViewObjects(ProjektInfo* project, CAudioEffect* chain, int effectId);
void DetachChainFromWaveViewObjects(ProjektInfo* project);

}  // namespace rx
