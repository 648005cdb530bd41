#pragma once
// The toolbar control's customise step. The control asks its parent for the
// catalogue of buttons the user may choose from (TBN_GETBUTTONINFO) and then
// hands catalogue and current buttons to the installed customiser, the
// dialog in which the user edits the list. No Qt here.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ctl/control_constants.h"

namespace rx::ui::ctl {

// UI thread. Answers TRUE when it changed *buttons; FALSE leaves the
// toolbar as it was. Without a customiser TB_CUSTOMIZE still runs the
// adjust notifications but changes nothing.
using ToolbarCustomizer =
    std::function<bool(HWND toolbar, const std::vector<TBBUTTON>& catalogue, std::vector<TBBUTTON>* buttons)>;
void SetToolbarCustomizer(ToolbarCustomizer customizer);

// The text the owner last answered (TTN_GETDISPINFO, idFrom the command id)
// for the button under the pointer of a TBSTYLE_TOOLTIPS toolbar.
std::string ToolbarTipText(HWND toolbar);

}  // namespace rx::ui::ctl
