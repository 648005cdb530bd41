#pragma once
// The universal button's private options word, shared by its behaviour and
// its drawing. Built from the flags at set-up; some bits change later (a
// pressed picture set, mouse-over tracking switched on).
#include "platform/ui/wintypes.h"

namespace rx::unibutton_options {

inline constexpr UINT kNoLeftButton = 0x0001;
inline constexpr UINT kToggle = 0x0008;
inline constexpr UINT kNoPressedPicture = 0x0010;
inline constexpr UINT kBitmapSize = 0x0020;
inline constexpr UINT k3DText = 0x0040;
inline constexpr UINT kPressButton = 0x0080;
inline constexpr UINT kPost = 0x1000;
inline constexpr UINT kTracksMouseOver = 0x2000;
inline constexpr UINT kInterpretAmpersand = 0x4000;
inline constexpr UINT kHilitePressedText = 0x8000;

}  // namespace rx::unibutton_options
