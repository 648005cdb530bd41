#pragma once
// The settings of the range operations' dialogs, kept between runs in the
// program ini: fade levels ("Factors"), filter frequencies ("Factors") and
// the DC offset threshold ("Effects"). Read at start, written at exit and
// after a dialog's OK. User-interface thread.
#include <string>

#include "engine/edit/range_kernels.h"

namespace rx {

// The fade dialog's levels in percent ("FadeStartFaktor", "FadeEndFaktor").
struct FadeLevels {
  int startPercent = 100;
  int endPercent = 100;
};
FadeLevels& GetFadeLevels();

// The fade curve the dialog paints: levels in 27 fraction bits, and a
// fade-out's curve stored with its sign inverted, so that one setting gives
// a fade-out that is the fade-in mirrored in time.
FadeParameters FadeParametersFromLevels(int startPercent, int endPercent, int curve);

// An empty file name: the program ini.
void LoadRangeEditSettings(const std::string& file = std::string());
[[nodiscard]] bool SaveRangeEditSettings(const std::string& file = std::string());

}  // namespace rx
