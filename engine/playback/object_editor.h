#pragma once
// What the rest of the program asks of the object editor window: a refresh
// after an object's effect was edited, and the semitone measure its pitch
// fields show. The window itself lives above the engine; it installs its
// refresh here when it exists.
//
// User-interface thread.
#include <functional>

namespace rx {

// Refreshes the object editor `window` (null: the current one). Without an
// installed editor nothing is shown, and nothing happens.
void RefreshObjectEditor(void* window);
// The editor installs its refresh at start; an empty function removes it.
void SetObjectEditorRefresher(std::function<void(void* window)> refresher);

// 12 x log2 of a pitch ratio: 2.0 is +12 semitones, 0.5 is -12. A ratio not
// above 0 has no pitch and gives 0.
[[nodiscard]] double PitchRatioToSemitones(double ratio);

}  // namespace rx
