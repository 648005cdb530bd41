#pragma once
// The colours the program's own dialogs give their controls: normal text
// on the dialog face, list and edit text on the list colours, highlighted
// captions on the highlight colours. Taken from the system colours and the
// dialog face the shell keeps, so that a changed scheme shows at the next
// paint. User-interface thread only.
#include "platform/ui/wintypes.h"

namespace rx {

struct ProgramColourScheme {
  COLORREF normalText = 0;
  COLORREF dialogFace = 0;
  HBRUSH dialogBrush = nullptr;
  COLORREF listText = 0;
  COLORREF listBackground = 0;
  HBRUSH listBrush = nullptr;
  COLORREF highlightText = 0;
  COLORREF highlightBackground = 0;
  HBRUSH highlightBrush = nullptr;
};

// The scheme now; its brushes belong to it (never delete them) and stay
// valid until the colours change.
[[nodiscard]] const ProgramColourScheme& GetProgramColourScheme();

}  // namespace rx
