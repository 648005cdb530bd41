#include "shell/dialogs/startup_dialogs.h"

namespace rx {

namespace {
bool splashEnabled = true;
bool labelsReady = false;
bool samplesPresent = false;
}  // namespace

void EnableSplashScreen(BOOL enable) { splashEnabled = enable != FALSE; }
bool IsSplashScreenEnabled() { return splashEnabled; }
// No splash window is made yet, so there is nothing to take down.
void HideSplashScreen() {}

void InitTimeDisplayLabels() { labelsReady = true; }
bool TimeDisplayLabelsReady() { return labelsReady; }

void SetWizardSamplesPresent(bool present) { samplesPresent = present; }
bool WizardSamplesPresent() { return samplesPresent; }

BOOL ShowStartupWizard() { return FALSE; }

}  // namespace rx
