#pragma once
// The tempo and bar wizard's playback: the analysed wave from the wizard
// position to "E" with the metronome clicks of the selected beats added
// (play mode 40 of the output units). The wizard starts it from the user-
// interface thread; the output's render thread fills every buffer through
// ProcessWizardPlayBlock, which reads the wave and only tries the beat
// lists' lock (BeatLists::RenderMetronomeBlock), so it never waits.
#include <cstdint>

namespace rx {

struct AudioOutUnit;
class BeatLists;

inline constexpr int kWizardPlayMode = 40;

// Installed at program start.
void InstallWizardPlayback();

// The range the next play renders and the lists whose clicks it adds
// (user-interface thread, before the play starts).
void SetWizardPlayRange(int64_t start, int64_t end, BeatLists* lists);

// Fills one output buffer of play mode 40 (16-bit, the unit's channels).
int ProcessWizardPlayBlock(AudioOutUnit* unit, uint8_t* block, int bytes);

}  // namespace rx
