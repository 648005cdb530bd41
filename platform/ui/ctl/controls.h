#pragma once
// The standard and common controls of the layer as window classes: "Button",
// "Static", "Edit", "ListBox", "ComboBox", "ScrollBar" and the common control
// classes (up-down, trackbar, progress, status bar, tooltip, tab, list and
// tree view, rich edit). Dialog templates name these classes; creating them
// needs only the registration below. No Qt here.
#include "platform/ui/ctl/control_constants.h"

// Registers every control class once; later calls do nothing. Safe to call
// before any window exists, but only on the user-interface thread.
void RegisterStandardControls();
