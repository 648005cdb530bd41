#pragma once
// The beat grid of the tempo wizard's wave display: where a pixel of the
// display lies in the project, what a click hits (the position cursor, a
// beat, a bar start), the drag of the cursor and of a beat (with Ctrl the
// beats after it move along), and the drawing of the grid over the wave.
// The combo boxes of the pages list the candidate tempos, the beat
// sequences of the selected one and the metre.
//
// User-interface thread. The beat arrays of the wizard state are walked
// under the beat lists' lock.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

class BeatWizardState;

// Hit flags.
inline constexpr int kHitCursor = 0x1;
inline constexpr int kHitBeat = 0x10;
inline constexpr int kHitBar = 0x20;
inline constexpr int kHitChord = 0x40;

// The sample at x of the display `rect` showing [sectionStart, sectionEnd]
// (0 when negative).
int64_t PositionFromX(const BeatWizardState& state, int x, const RECT& rect);
// `rect` is the display with its top 20 pixels higher.
int HitTestBeatDisplay(const BeatWizardState& state, const RECT& rect, POINT point, int mask);
// A drag step at `point` of what `hit` hit; true when beats changed (they
// are written back to the beat lists). `ctrl`: later beats move too.
bool TrackWizardMouse(BeatWizardState& state, const RECT& rect, POINT point, int hit, bool dragging, bool ctrl,
                      int64_t rate);
// The selected beats of the beat lists into the state's arrays.
void RefreshBeatDisplayArrays(BeatWizardState& state);
// Draws the wave of the section, the triangles of the range start and
// the cursor, the beats with their labels and the tap marks.
void DrawBeatDisplay(BeatWizardState& state, HDC dc, const RECT& rect, const std::vector<float>& peaks, int phase);

// The lists of the pages.
std::vector<std::string> TempoListTexts(BeatWizardState& state);
int CurrentTempoIndex(BeatWizardState& state, const std::vector<std::string>& texts);
void ApplyTempoText(BeatWizardState& state, const std::string& text);
std::vector<std::string> OffBeatListTexts(BeatWizardState& state);
// The entries of the sequence list stand for the selected tempo's
// sequences in their order: the selected one's entry (-1 without one), and
// the selection of an entry's sequence (false when there is none).
int SelectedSequenceIndex(BeatWizardState& state);
bool SelectSequenceAt(BeatWizardState& state, int index);
// Index 1 3/4, 2 2/4, otherwise 4/4.
int BeatsPerBarOfMetreIndex(int index);
int MetreIndexOfBeatsPerBar(int beats);

}  // namespace rx
