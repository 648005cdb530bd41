#pragma once
// What the tempo and bar wizard does to the project when the user applies
// it: the file tempo stored in the wave's tempo record and the object, the
// wave's "Bar" and "Quar" markers from the grid the wizard settled, the
// split of the object at its bar markers into pieces of a remix, and the
// adaptation of the arrangement's tempo to the file. The small rules the
// actions follow (the bar grid a piece snaps to, the name of a piece, when
// a tempo ratio needs the user's word) are pure functions beside them.
//
// User-interface thread only. Positions are 64-bit samples.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// Option word bits of the actions (beside those of the wizard state).
inline constexpr uint32_t kWizardSplitObject = 0x10;
inline constexpr uint32_t kWizardAdaptSpeed = 0x20;
inline constexpr uint32_t kWizardInfoOnly = 0x40;
inline constexpr uint32_t kWizardQuantise = 0x100;
inline constexpr uint32_t kWizardQuantiseResample = 0x200;
inline constexpr uint32_t kWizardLooped = 0x400;
inline constexpr uint32_t kWizardAdaptArrangement = 0x800;
inline constexpr uint32_t kWizardGrouped = 0x1000;
inline constexpr uint32_t kWizardCrossfades = 0x2000;
inline constexpr uint32_t kWizardAdaptToArrangement = 0x4000;
inline constexpr uint32_t kWizardAdaptObject = 0x8000;
inline constexpr uint32_t kWizardUseTimeStretch = 0x10000;
inline constexpr uint32_t kWizardUseResample = 0x20000;
inline constexpr uint32_t kWizardUseQuantise = 0x40000;
inline constexpr uint32_t kWizardGlobalTempo = 0x100000;
inline constexpr uint32_t kWizardTempoMap = 0x200000;
inline constexpr uint32_t kWizardSaveCurrentInfo = 0x1000000;
inline constexpr uint32_t kWizardBarMarkers = 0x2000000;
inline constexpr uint32_t kWizardQuarterMarkers = 0x4000000;
inline constexpr uint32_t kWizardArrangementChanged = 0x20000000;
inline constexpr uint32_t kWizardFactorReset = 0x40000000;
inline constexpr uint32_t kWizardActionsRunning = 0x80000000u;

// The most characters of an object's name.
inline constexpr int kObjectNameMost = 127;

// The offset that puts `position` onto the nearest line of a bar grid
// (bars of beatsPerBar x rate x 60 / tempo samples from 0) of an
// arrangement `length` long: the nearer of the two lines within one bar
// of it (the earlier on a tie), 0 when it lies on one or none is near.
// `gridPosition` and `barLength` (may be null) receive the line and bar.
int64_t SnapToBarGrid(int64_t length, int64_t position, double tempo, int beatsPerBar, double rate,
                      int64_t* gridPosition, double* barLength);

// The name of the piece split off as number `count`: the object's name,
// cut so that " R%03d" still fits into kObjectNameMost characters.
std::string RemixPieceName(const std::string& name, int count);

// A remix to `fileTempo` in an arrangement at `arrangementTempo` asks the
// user first when the ratio lies outside [0.5, 2].
[[nodiscard]] bool RemixTempoNeedsQuestion(double fileTempo, double arrangementTempo);

// The question of a large ratio: true to go on. The program shows it in a
// message box; tests answer it.
using WizardQuestion = bool (*)(int textId, const char* text);
void SetWizardQuestion(WizardQuestion ask);

// The "Bar" (kWizardBarMarkers) and "Quar" (kWizardQuarterMarkers)
// markers of the marker list replaced by the grid's bar starts and
// quarters; the number made.
int WriteGridNamedMarkers(ProjektInfo* wave, uint32_t options);

// The actions the option word chose, on the object of the arrangement and
// its wave: false when one failed or the user cancelled it.
bool RunWizardActions(PlayListEntry* object, ProjektInfo* arrangement);

// Splits the object at the wave's bar markers (after "S") into pieces of
// the arrangement, each named by RemixPieceName and carrying the remix
// bit; false without what it needs or at the user's Cancel.
bool CreateRemix(ProjektInfo* wave, ProjektInfo* arrangement, PlayListEntry* object, bool coloured);

// The arrangement's tempo set to the file tempo (one global tempo); false
// with the tempo map, which is not made.
bool AdaptArrangementTempo(PlayListEntry* object, ProjektInfo* arrangement);

// The object to the arrangement's tempo by the page's choice: time
// stretch (0x211) or resampling (0x209) of factor arrangement tempo / file
// tempo, its first bar then snapped to the arrangement's bar grid; the
// quantised remix, which reports false.
bool AdaptObjectTempo(PlayListEntry* object, ProjektInfo* arrangement);
bool StretchObjectToArrangement(PlayListEntry* object, ProjektInfo* arrangement, uint32_t algorithm);

}  // namespace rx
