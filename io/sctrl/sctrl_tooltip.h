#pragma once
// The description tooltip of a skinned window. When the pointer rests on a
// control, the owner's describe routine gives the text and the toolkit's
// tooltip control shows it at the pointer after its usual delay. The tip
// follows the pointer from control to control, follows the value of a
// slider being dragged or wheeled, and a button press ends it.
//
// User-interface thread only.
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

struct SctrlControl;
struct SctrlWindow;
struct SctrlWindowEntry;

// After the window handled a mouse message (or the wheel stepped a value):
// the tip's tool becomes the control now captured or hot, described anew
// when it changed, when a captured slider moved, or after the wheel; the
// message then goes on to the tooltip control. Does nothing for an entry
// without a describe routine.
void UpdateSctrlTooltip(HWND frame, SctrlWindowEntry* entry, SctrlWindow* window, UINT message, WPARAM wParam,
                        LPARAM lParam);
// Ends the tip with its frame.
void DestroySctrlTooltip(SctrlWindowEntry* entry);

}  // namespace rx
