// What the window layer calls visible against what is on the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/win/winapi.h"

namespace rx::ui::testing {

// The windows under `root` (and itself) that IsWindowVisible calls visible
// while nothing of them is on the screen, or the other way round.
std::vector<HWND> ScreenDisagreements(HWND root);

// The visible check boxes and radio buttons under `root` whose single-line
// text is wider than the room beside their box, each as
// "id <id> \"<text>\": <needed> px in <room> px". A clipped choice reads
// as another word ("Norm", "Righ").
std::vector<std::string> ClippedChoiceTexts(HWND root);

// The visible text labels under `root` too narrow for their text and too
// low for a second line, in the same form.
std::vector<std::string> ClippedLabelTexts(HWND root);

}  // namespace rx::ui::testing
