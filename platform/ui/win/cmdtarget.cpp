// Run-time classes, the command map lookup and the wait cursor.
#include "platform/ui/win/cmdtarget.h"

#include <cstring>

#include "platform/ui/win/app.h"

namespace {
// Constant-initialized to null, so it is ready before the registrars run, whatever order the
// source files' static objects are constructed in.
CRuntimeClass* g_firstClass = nullptr;
}  // namespace

namespace rx::ui::win {
ClassRegistrar::ClassRegistrar(CRuntimeClass* c) {
  // Each class goes to the front, so the list's order follows static construction and FromName
  // finds the class registered last if two share a name.
  c->m_pNextClass = g_firstClass;
  g_firstClass = c;
}
}  // namespace rx::ui::win

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // Starts at the class itself, so a class counts as derived from itself; a null base gives FALSE.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className) {
  if (!className) return nullptr;
  for (CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
  return nullptr;
}

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};
static const rx::ui::win::ClassRegistrar rx_class_registrar_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const rx::ui::win::MessageMap* CCmdTarget::GetThisMessageMap() {
  static const rx::ui::win::MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
  // The null base function ends every chain of maps, which is where OnCmdMsg stops.
  static const rx::ui::win::MessageMap map = {nullptr, entries};
  return &map;
}

const rx::ui::win::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived class's map first and each map from top to bottom, so a derived entry
// hides a base entry for the same id and code.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  using rx::ui::win::MessageMap;
  using rx::ui::win::MessageMapEntry;
  for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* e = map->entries; e && e->thunk; ++e) {
      // Only the low 16 bits are compared: code -1 becomes 0xFFFF, and the EX mark 0x10000 in an
      // entry does not disturb the match.
      if (e->message != WM_COMMAND || (e->code & 0xFFFF) != static_cast<UINT>(code & 0xFFFF)) continue;
      if (id < e->id || id > e->lastId) continue;
      // Must come before the thunk call, or merely asking would run the command.
      if (code == 0 && wParam == rx::ui::win::msgmap::kCommandProbe) return TRUE;  // only asked whether one exists
      const LRESULT r = e->thunk(this, WM_COMMAND, wParam, lParam, id);
      if ((e->code & 0x10000) && !r) continue;  // the EX handler passed it on
      // Written only when a handler took the command; on FALSE the caller's value is untouched.
      if (result) *result = r;
      return TRUE;
    }
    if (!map->base) break;
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

CWaitCursor::CWaitCursor() {
  // Without an application object this does nothing. Objects may be nested, as DoWaitCursor counts
  // them.
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}
