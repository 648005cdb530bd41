#pragma once
// Framework classes of the date-time picker, the status bar control and the
// header control: thin CWnd wrappers that create the layer's classes and
// send their messages. User-interface thread only. No Qt here.
#include "platform/ui/ctl/controls.h"
#include "platform/ui/ctl/datetime_header.h"
#include "platform/ui/win/cwnd.h"

class CDateTimeCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // GDT_VALID with the value, GDT_NONE without one (DTS_SHOWNONE).
  DWORD GetTime(SYSTEMTIME* time) const;
  // FALSE for an impossible date or one outside the range; null clears the
  // value where DTS_SHOWNONE allows it.
  BOOL SetTime(const SYSTEMTIME* time);
  // The platform's picture letters ("dd.MM.yyyy", "HH:mm", 'quoted text');
  // null or empty returns to the style's format.
  BOOL SetFormat(const char* format);
  // FALSE when the maximum lies before the minimum.
  BOOL SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime);
  DWORD GetRange(SYSTEMTIME* minTime, SYSTEMTIME* maxTime) const;
};

class CStatusBarCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Right edges of the panes; -1 reaches the end.
  BOOL SetParts(int count, const int* rights);
  int GetParts(int count, int* rights) const;
  BOOL SetText(const char* text, int pane, int type);
  CString GetText(int pane) const;
  int GetTextLength(int pane) const;
  BOOL GetRect(int pane, RECT* rect) const;
};

class CHeaderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const;
  // The index given to the new item, -1 for a null item.
  int InsertItem(int pos, const HDITEM* item);
  BOOL DeleteItem(int pos);
  BOOL GetItem(int pos, HDITEM* item) const;
  BOOL SetItem(int pos, const HDITEM* item);
  BOOL GetItemRect(int pos, RECT* rect) const;
};
