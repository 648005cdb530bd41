/*
 * Both values share one encoding: the setter folds any negative argument to -1, so -5 reads back
 * as -1 and 3 as 3.
 */
#include "shell/view/output_popup_choice.h"

namespace rx {

namespace {
int g_visualisationMode = -1;
int g_masterOutput = -1;
}  // namespace

int GetPopupVisualisationMode() { return g_visualisationMode; }
int GetPopupMasterOutput() { return g_masterOutput; }
void SetOutputPopupChoice(int visualisationMode, int masterOutput) {
  g_visualisationMode = visualisationMode < 0 ? -1 : visualisationMode;
  g_masterOutput = masterOutput < 0 ? -1 : masterOutput;
}

}  // namespace rx
