#pragma once
// The parameter view of a plug-in's window: eight faders, each showing the
// parameter its drop-down list chose, with the parameter's value as the
// plug-in writes it. It works for every plug-in, and is all a plug-in
// without an editor of its own gets. Which parameter each fader shows is
// kept in the plug-in's list entry, so it lasts into the next session.
//
// User-interface thread only.
#include <array>
#include <cstdint>

#include "platform/ui/win/winapi.h"

namespace rx {

class VSTPlugin;

inline constexpr int kVstParameterFaders = 8;
// Control ids: fader k, its value text, the list that chooses its
// parameter; the program list of layouts that have one.
inline constexpr int kVstParameterFirstFader = 34460;
inline constexpr int kVstParameterFirstText = 34500;
inline constexpr int kVstParameterFirstChoice = 484;
inline constexpr int kVstParameterProgramChoice = 483;
// Faders run over 0..200: a parameter's 0..1 in steps of 0.005.
inline constexpr int kVstParameterFaderRange = 200;
// The view's size in the plug-in's window.
inline constexpr int kVstParameterViewWidth = 590;
inline constexpr int kVstParameterViewHeight = 250;

using VstFaderMap = std::array<int32_t, kVstParameterFaders>;  // -1 = none

// A hidden child of `parent` over `plugin`, its faders mapped as the
// plug-in's list entry says (or 0..7 without one). Null when it cannot be
// made.
[[nodiscard]] HWND CreateVstParameterView(HWND parent, VSTPlugin* plugin);
// The texts and faders read again from the plug-in.
void RefreshVstParameterView(HWND view);
// The parameter each fader shows.
[[nodiscard]] VstFaderMap VstParameterViewMap(HWND view);

// The map after list k chose `selection` (0 = none, n = parameter n - 1);
// with `following` (Shift held) the faders after k take the parameters after
// the chosen one, none past the last.
[[nodiscard]] VstFaderMap ChooseVstFaderParameter(VstFaderMap map, int k, int selection, int32_t parameters,
                                                  bool following);

}  // namespace rx
