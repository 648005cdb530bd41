#pragma once
// The toolkit's wrappers of the platform's tab, status bar, list view and
// header controls. Nothing in this program skins them: they are the
// platform's controls, made through the toolkit allocator so that the layout
// designer creates them by class name, with the listener registries the
// designer and the dialogs register with. (The list view of the layer draws
// its column header itself; CQV_HeaderCtrl serves a header control of its
// own.)
//
// User-interface thread only.
#include "guikit/controls/unibutton_listener.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/listener.h"
#include "platform/ui/ctl/afxcommon.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

// Interfaces for the skin features these controls may gain; none of them
// notifies anything yet.
class CQV_TabCtrlListener : public CQV_Listener {};
class CQV_ListCtrlListener : public CQV_Listener {};

class CQV_TabCtrlListenerAccu : public CQV_ListenerAccu {};
class CQV_ListCtrlListenerAccu : public CQV_ListenerAccu {};

class CQV_TabCtrl : public CQVGUIAllocer<CTabCtrl, 36>,
                    public CQV_UniButtonListener,
                    public CQV_TabCtrlListenerAccu {};

class CQV_StatusBarCtrl : public CQVGUIAllocer<CStatusBarCtrl, 35>, public CIQV_ControlIdentification {};

class CQV_ListCtrl : public CQVGUIAllocer<CListCtrl, 25>, public CQV_ListCtrlListenerAccu {};

class CQV_HeaderCtrl : public CQVGUIAllocer<CHeaderCtrl, 25> {};

}  // namespace rx
