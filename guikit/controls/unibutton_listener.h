#pragma once
// What a universal button tells whoever registered with it: presses, clicks,
// painting, mouse and focus. Every operation has a harmless default, so a
// listener overrides only what it needs; a listener that overrides nothing
// never vetoes a press and never eats a key or a move.
#include "guikit/framework/listener.h"
#include "platform/ui/wintypes.h"

class CDC;
class CWnd;
struct MSG;

namespace rx {

// The registry bit of each notification, in interface order.
enum UniButtonNotificationBit : UINT {
  kQVB_PreTranslateMessage = 0x1,
  kQVB_ButtonDown = 0x2,
  kQVB_ButtonUp = 0x4,
  kQVB_ButtonDblClk = 0x8,
  kQVB_ButtonMove = 0x10,
  kQVB_RButtonDown = 0x20,
  kQVB_RButtonUp = 0x400,
  kQVB_ButtonClicked = 0x40,
  kQVB_ButtonPaint = 0x80,
  kQVB_ButtonMouseMove = 0x100,
  kQVB_ButtonDownQuery = 0x200,
  kQVB_ButtonMouseLeave = 0x800,
  kQVB_ButtonSetFocus = 0x1000,
  kQVB_ButtonKillFocus = 0x2000,
};

class CQV_UniButtonListener : public CQV_Listener {
 public:
  // TRUE eats the key message.
  virtual BOOL OnPreTranslateMessage(CQV_Sender*, MSG*) { return FALSE; }
  virtual void OnButtonDown(CQV_Sender*, UINT /*keys*/, POINT*) {}
  virtual void OnButtonUp(CQV_Sender*, UINT /*keys*/, POINT*) {}
  virtual void OnButtonDblClk(CQV_Sender*, UINT /*keys*/, POINT*) {}
  // TRUE skips the button's own handling of the move.
  virtual BOOL OnButtonMove(CQV_Sender*, int /*x*/, int /*y*/) { return FALSE; }
  virtual void OnRButtonDown(CQV_Sender*, UINT /*keys*/, POINT*) {}
  virtual void OnRButtonUp(CQV_Sender*, UINT /*keys*/, POINT*) {}
  virtual void OnButtonClicked(CQV_Sender*, UINT /*keys*/, POINT*) {}
  virtual void OnButtonPaint(CQV_Sender*, CDC*, const RECT*) {}
  virtual void OnButtonMouseMove(CQV_Sender*, POINT*) {}
  // FALSE vetoes the press.
  virtual BOOL OnButtonDownQuery(CQV_Sender*, UINT /*keys*/, POINT*) { return TRUE; }
  virtual void OnButtonMouseLeave(CQV_Sender*) {}
  virtual void OnButtonSetFocus(CQV_Sender*, CWnd* /*previous*/) {}
  virtual void OnButtonKillFocus(CQV_Sender*, CWnd* /*next*/) {}
};

}  // namespace rx
