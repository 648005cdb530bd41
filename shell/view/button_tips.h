#pragma once
// The tooltip of a project window: one per project, made on first use and
// attached to the project's view window; every layout pass registers a
// tool for each placed button again (the header's switches, sliders and
// input switch by track, the snapshot buttons, the time fields, the
// buttons that post a command). Over a tool the tip shows the button's
// text with the shortcut of its command; elsewhere what lies under the
// mouse (lane_tooltips.h). Nothing while playback runs.
//
// User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

class CToolTip;
struct ViewButton;

// The project's tip, null without a project.
CToolTip* GetViewToolTip(ProjektInfo* project);
void ForgetViewToolTip(ProjektInfo* project);
// Every project's tip taken down: a menu or a dialog opens over the views,
// and a tip left standing would describe what the user no longer points at.
void CancelViewToolTips();

// A tool over the button (its rectangle); `textId` below 0x10000 a string
// id, `type` what the text is made from, `extra` the track index of a track
// button. The tool's index, -1 when the project has no view or the button
// is hidden.
int AddViewButtonTool(ProjektInfo* project, const ViewButton* button, int textId, int type, intptr_t extra);
// Every tool removed and registered again from the placed buttons.
void RegisterViewButtonTools(ProjektInfo* project);

// The text of a tool of `type` (track number extra + 1), set into the tip
// when one is given; empty for a type without a text.
std::string ViewButtonToolText(CToolTip* tip, const ProjektInfo* project, int type, intptr_t extra);

// The mouse at window point (x, y): the tip shows the text of the tool
// under it, else what lies under it, else nothing. The text shown.
std::string UpdateViewToolTip(ProjektInfo* project, int32_t x, int32_t y);

}  // namespace rx
