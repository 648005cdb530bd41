#pragma once
// The document's commands that set a state of the project or the program
// rather than edit audio: the colours of the selected objects (and which of
// their two colours the colour keys change), snapping and its kind, the
// automatic crossfade, the CD layout mark, deselecting every object, the
// choice of one channel alone for processing, the style that marks selected objects and the
// switches of the mixer option word.
// The menu rule also gives each its check mark. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsEditStateCommand(uint32_t id);
[[nodiscard]] bool EditStateCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui, bool virtualWithOption);
// 1 when the command did its work, 0 when it was refused (nothing changed).
int RunEditStateCommand(ProjektInfo* project, uint32_t id);

// Commands the document only shows a check mark for: their work is done
// elsewhere (the pane count by the window, the grid by the snap kinds).
[[nodiscard]] bool IsCheckOnlyCommand(uint32_t id);

// Whether the colour keys change the foreground colour of the selected
// objects (else their background colour). Program-wide, off at start.
[[nodiscard]] bool ObjectColourKeysSetForeground();
void SetObjectColourKeysSetForeground(bool on);

}  // namespace rx
