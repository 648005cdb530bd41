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
// toolbar as it was. Without a customiser TB_CUSTOMIZE runs the layer's own
// customise dialog.
using ToolbarCustomizer =
    std::function<bool(HWND toolbar, const std::vector<TBBUTTON>& catalogue, std::vector<TBBUTTON>* buttons)>;
void SetToolbarCustomizer(ToolbarCustomizer customizer);

// The layer's customise dialog: the catalogue's buttons not on the toolbar
// (and a separator) on the left, the toolbar's on the right; adding asks
// the toolbar's parent with TBN_QUERYINSERT, removing with TBN_QUERYDELETE
// (TRUE allows), Reset sends TBN_RESET and brings back the buttons the
// dialog started with. `texts` names the catalogue's buttons. TRUE when the
// buttons changed.
bool RunCustomizeDialog(HWND toolbar, const std::vector<TBBUTTON>& catalogue, const std::vector<std::string>& texts,
                        std::vector<TBBUTTON>* buttons);
// Its controls.
inline constexpr int kCustomizeAvailable = 201, kCustomizeCurrent = 202, kCustomizeAdd = 203,
                     kCustomizeRemove = 204, kCustomizeUp = 205, kCustomizeDown = 206, kCustomizeReset = 207;

// The text the owner last answered (TTN_GETDISPINFO, idFrom the command id)
// for the button under the pointer of a TBSTYLE_TOOLTIPS toolbar.
std::string ToolbarTipText(HWND toolbar);

}  // namespace rx::ui::ctl
