#pragma once
// The main frame's font items: the font of the views and the main window,
// and the font of the big time display. User-interface thread.

namespace rx {

// The largest view font the dialog offers, in points: a larger one does
// not fit the object labels and the ruler.
inline constexpr int kViewFontMaxPoints = 11;

// The font dialog preset with the main window's font; on OK the choice is
// the main window's font and the settings' view font, and every project is
// redrawn. True on OK.
bool ChooseViewFont();
// The font dialog preset with the time display's font; on OK the settings
// keep the choice. True on OK.
bool ChooseTimeDisplayFont();

}  // namespace rx
