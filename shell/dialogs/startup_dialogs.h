#pragma once
// The start's own dialogs: the splash screen (switched by the command line,
// hidden once the frame shows), the labels of the time displays and the
// start wizard, which needs its pictures and is not shown without them.
// User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

void EnableSplashScreen(BOOL enable);
[[nodiscard]] bool IsSplashScreenEnabled();
void HideSplashScreen();

// The unit texts of the time displays, read once before the first display.
void InitTimeDisplayLabels();
[[nodiscard]] bool TimeDisplayLabelsReady();

// Whether the wizard's sample pictures are installed.
void SetWizardSamplesPresent(bool present);
[[nodiscard]] bool WizardSamplesPresent();
// Shows the start wizard: TRUE when it was shown. Without its pictures no
// dialog appears (FALSE).
BOOL ShowStartupWizard();

}  // namespace rx
