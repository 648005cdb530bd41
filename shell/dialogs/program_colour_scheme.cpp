/*
 * Reads the system colours and the shell's dialog face anew on each call into one static record
 * and keeps brushes to match. Callers share that record, so a later call can change what an
 * earlier one returned.
 */
#include "shell/dialogs/program_colour_scheme.h"

#include "guikit/controls/shell_values.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

// One solid brush per colour, made again only when the colour changes.
struct OwnedBrush {
  COLORREF colour = 0;
  HBRUSH brush = nullptr;
  HBRUSH For(COLORREF wanted) {
    if (brush != nullptr && colour == wanted) return brush;
    // A changed colour deletes the old brush first, so a handle kept from an earlier call must be
    // fetched again.
    if (brush != nullptr) (void)::DeleteObject(brush);
    colour = wanted;
    brush = ::CreateSolidBrush(wanted);
    return brush;
  }
};

}  // namespace

const ProgramColourScheme& GetProgramColourScheme() {
  static ProgramColourScheme scheme;
  static OwnedBrush dialog, list, highlight;
  scheme.normalText = ::GetSysColor(COLOR_BTNTEXT);
  scheme.dialogFace = QVGetShellValues().dialogFaceColour;
  scheme.dialogBrush = dialog.For(scheme.dialogFace);
  scheme.listText = ::GetSysColor(COLOR_WINDOWTEXT);
  scheme.listBackground = ::GetSysColor(COLOR_WINDOW);
  scheme.listBrush = list.For(scheme.listBackground);
  scheme.highlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  scheme.highlightBackground = ::GetSysColor(COLOR_HIGHLIGHT);
  scheme.highlightBrush = highlight.For(scheme.highlightBackground);
  return scheme;
}

}  // namespace rx
