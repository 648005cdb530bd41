// Framework classes of the date-time picker, status bar and header controls.
#include "platform/ui/ctl/afxcommon.h"

#include <string>

namespace {

// Turns member calls on three control wrappers into window messages, so the state lives in the
// control window and the methods here keep none of their own. Each Create comes through this
// helper, which registers the control classes before it asks for a window of one of them. The call
// is qualified as CWnd::Create because the wrappers declare a Create of their own with other
// parameters. The remaining methods pack their arguments with W and L, send one or two messages
// and narrow the reply to the return type.
BOOL CreateCommon(CWnd* w, const char* cls, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  RegisterStandardControls();
  return w->CWnd::Create(cls, "", style, rect, parent, id);
}
// Sign-extends, so a negative int arrives as a huge unsigned value; callers that take positions
// filter negatives first.
WPARAM W(int i) { return static_cast<WPARAM>(static_cast<intptr_t>(i)); }
// Drops const, so one helper serves both input structures and buffers the control fills.
LPARAM L(const void* p) { return reinterpret_cast<LPARAM>(p); }

}  // namespace

// ---- CDateTimeCtrl ---------------------------------------------------------------
BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateCommon(this, kDateTimePickClass, style, rect, parent, id);
}
DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
  return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, L(time)));
}
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
  // A null time sends GDT_NONE, which sets the control to "no date".
  return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE, L(time)));
}
BOOL CDateTimeCtrl::SetFormat(const char* format) {
  return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, L(format)));
}
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
  SYSTEMTIME both[2];
  // Tells the control which entries of the array count: with only maxTime given it is GDTR_MAX,
  // and both[0] stays unset.
  WPARAM which = 0;
  if (minTime) both[0] = *minTime, which |= GDTR_MIN;
  if (maxTime) both[1] = *maxTime, which |= GDTR_MAX;
  return static_cast<BOOL>(SendMessage(DTM_SETRANGE, which, L(both)));
}
DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* minTime, SYSTEMTIME* maxTime) const {
  SYSTEMTIME both[2];
  const auto r = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, L(both)));
  if (minTime) *minTime = both[0];
  if (maxTime) *maxTime = both[1];
  return r;
}

// ---- CStatusBarCtrl --------------------------------------------------------------
BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateCommon(this, kStatusBarClass, style, rect, parent, id);
}
BOOL CStatusBarCtrl::SetParts(int count, const int* rights) {
  return count > 0 && static_cast<BOOL>(SendMessage(SB_SETPARTS, W(count), L(rights)));
}
int CStatusBarCtrl::GetParts(int count, int* rights) const {
  return static_cast<int>(SendMessage(SB_GETPARTS, W(count), L(rights)));
}
BOOL CStatusBarCtrl::SetText(const char* text, int pane, int type) {
  // The pane takes the low byte and the drawing type the high byte: pane 2 with type 0x100 sends
  // 0x102.
  return static_cast<BOOL>(SendMessage(SB_SETTEXT, W((pane & 0xFF) | (type & 0xFF00)), L(text)));
}
int CStatusBarCtrl::GetTextLength(int pane) const {
  // Only the low word of the reply is the length.
  return static_cast<int>(SendMessage(SB_GETTEXTLENGTH, W(pane)) & 0xFFFF);
}
CString CStatusBarCtrl::GetText(int pane) const {
  // One extra byte holds the terminator, so an empty pane still gets a one-byte buffer.
  std::string buffer(static_cast<size_t>(GetTextLength(pane)) + 1, '\0');
  SendMessage(SB_GETTEXT, W(pane), L(buffer.data()));
  return CString(buffer.c_str());
}
BOOL CStatusBarCtrl::GetRect(int pane, RECT* rect) const {
  return static_cast<BOOL>(SendMessage(SB_GETRECT, W(pane), L(rect)));
}

// ---- CHeaderCtrl -----------------------------------------------------------------
BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateCommon(this, kHeaderClass, style, rect, parent, id);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
int CHeaderCtrl::InsertItem(int pos, const HDITEM* item) {
  // A negative position becomes 0 here, whereas the item methods below return FALSE for it without
  // sending anything.
  return static_cast<int>(SendMessage(HDM_INSERTITEM, W(pos < 0 ? 0 : pos), L(item)));
}
BOOL CHeaderCtrl::DeleteItem(int pos) { return pos >= 0 && static_cast<BOOL>(SendMessage(HDM_DELETEITEM, W(pos))); }
BOOL CHeaderCtrl::GetItem(int pos, HDITEM* item) const {
  return pos >= 0 && static_cast<BOOL>(SendMessage(HDM_GETITEM, W(pos), L(item)));
}
BOOL CHeaderCtrl::SetItem(int pos, const HDITEM* item) {
  return pos >= 0 && static_cast<BOOL>(SendMessage(HDM_SETITEM, W(pos), L(item)));
}
BOOL CHeaderCtrl::GetItemRect(int pos, RECT* rect) const {
  return pos >= 0 && static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, W(pos), L(rect)));
}
