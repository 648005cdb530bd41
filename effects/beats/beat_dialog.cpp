/*
 * Holds one plain global pointer, which the setter overwrites without deleting the old dialog.
 */
#include "effects/beats/beat_dialog.h"

namespace rx {

namespace {
BeatAnalysisDialog* g_open = nullptr;
}  // namespace

BeatAnalysisDialog* GetBeatAnalysisDialog() { return g_open; }
void SetBeatAnalysisDialog(BeatAnalysisDialog* dialog) { g_open = dialog; }

}  // namespace rx
