#pragma once
// The small transport routines of the effect dialogs, the rack's transport
// and the keyboard that are not playback itself: the shuttle knob's speed,
// the step widths of winding, the section that keeps a wound cursor in
// view, the position text of the transport and the project tempo rounded
// to whole samples per beat. The preview from the cursor and the stop are
// the playback's own (PlayCursorPreview, StopTransport).
//
// User-interface thread; the pure functions any thread.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace rx {

struct ProjektInfo;

// The speed of a shuttle knob at x (0..1, 0.5 the rest): below 0.27 from
// the centre it rises as a square to 1, from 0.27 to 0.37 it is 1, and
// beyond it rises straight to 2 at the ends; negative left of the centre.
[[nodiscard]] double ShuttlePositionToSpeed(double x);

// The first wind step: twice the samples per pixel of the visible section,
// at least 1. A width of 0 or less counts as 1 pixel.
[[nodiscard]] int64_t GetWindStartStep(int64_t sectionLength, int32_t paneWidth);
// The next step: 5 % more, but at most an eighth of the project and a 64th
// of the visible section (1 without a project or tracks).
[[nodiscard]] int64_t NextWindStep(int64_t step, int64_t projectLength, int64_t sectionLength, bool hasTracks);

// The visible section [start, end) after the cursor moved to `cursor`: a
// cursor beyond the end pages so that it sits a twelfth in (or the section
// ends at the project end when that does not fit), one before the start
// pages back so that it sits a twelfth before the end (not before 0). A
// cursor inside leaves the section. True when it moved.
struct VisibleSection {
  int64_t start = 0, end = 0;
};
bool KeepCursorInSection(VisibleSection& section, int64_t cursor, int64_t projectLength);

// The transport's position text from the project's formatted position
// (`text` in place, `size` bytes): time unit 1 keeps 10 characters and
// marks a cut text with " T", unit 2 keeps 9, unit 9 drops a leading "0".
void TrimTransportPosition(char* text, size_t size, int32_t timeUnit);

// A tempo rounded to whole samples per beat at `rate`:
// rate x 60 / trunc(rate x 60 / tempo). Unchanged below 1 or without a rate.
[[nodiscard]] double RoundTempoToSamples(double tempo, int32_t rate);

// Flags of SetProjectTempo.
inline constexpr uint32_t kTempoKeepObjects = 0x1;  // no question: the objects stay as they are
inline constexpr uint32_t kTempoWholeSamples = 0x2;

// The answers of the tempo questions (1156 Yes, 1157 No, 21368 Cancel).
inline constexpr int kTempoAnswerYes = 1156;
inline constexpr int kTempoAnswerNo = 1157;
inline constexpr int kTempoAnswerCancel = 21368;
// Asks 1186 (outside the objects' range; the lower and upper tempo given).
// Installed by the shell; without it the tempo is taken.
using TempoQuestion = std::function<int(int message, double lowerTempo, double upperTempo)>;
void SetTempoQuestion(TempoQuestion question);

// The smallest and largest tempo factor of the project's objects (clamped
// to 0.25..4) decide the tempo range; installed by the object tools, which
// know the objects' tempo effects. 0 when no object counts; then min and
// max are left.
using ObjectTempoRange = std::function<int(ProjektInfo* project, double* minFactor, double* maxFactor)>;
void SetObjectTempoRange(ObjectTempoRange range);

// The tempo range the objects allow for a change from `oldTempo`:
// [oldTempo x 0.25 / m, oldTempo x 4 / M] with m and M clamped to 0.25..4.
void AllowedTempoRange(double oldTempo, double minFactor, double maxFactor, double* lower, double* upper);

// Sets the project tempo (whole samples per beat with flag 0x2 and a
// known rate). Nothing for a tempo equal to the old one within 1e-8, or
// negative with a new rate. Outside the objects' range the user confirms
// (1186), Cancel keeps the old tempo. The objects stay where they are
// (moving them with the tempo is the object tools' part). 1 when the tempo
// changed.
int SetProjectTempo(ProjektInfo* project, double tempo, int32_t newRate, uint32_t flags);

}  // namespace rx
