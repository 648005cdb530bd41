#pragma once
// What a project window's document does with a command of its table
// (doc_command_table.h) and how its menu item shows: the enabling rule is
// checked first, so a command whose item is disabled changes nothing, also
// when it arrives by shortcut or toolbar. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;
struct DocCommandRow;

// Whether the row's rule leaves the command enabled for the project; sets
// the check mark of the rows that have one when `ui` is given.
[[nodiscard]] bool UpdateDocCommand(ProjektInfo* project, const DocCommandRow& row, uint32_t id, CCmdUI* ui);
// Runs the command. 0 when it was refused or is disabled for the project
// (nothing changed), else 1.
int RunDocCommand(ProjektInfo* project, const DocCommandRow& row, uint32_t id);

// Commands of the table whose operation is not wired to a handler of the
// document yet: the document takes them and does nothing. The table walk of
// the tests lists them.
[[nodiscard]] bool IsDocCommandPending(uint32_t id);
// Commands of the table that the project view answers before the document.
[[nodiscard]] bool IsDocViewCommand(uint32_t id);
// Commands the document keeps only an update rule for (its empty handlers,
// with or without a rule of their own): it does nothing with them.
[[nodiscard]] bool IsDocCommandWithoutAction(uint32_t id);
// Commands the document leaves to the main frame once its rule enables
// them: the empty handlers and the rows whose action is the frame's (the
// dither dialog 33261, the mixer window 33271). A disabled one stops at the
// document. `update`: the frame also gives the item's state (33261's text;
// 33271's check while the mixer is open; 57616, where the application's
// recent-file list fills in its entries).
[[nodiscard]] bool IsDocCommandLeftToFrame(uint32_t id, bool update);

}  // namespace rx
