#pragma once
// Run-time classes and command targets. A CObject knows its run-time class,
// which names it, links to its base class and, for classes declared
// DYNCREATE, makes new objects (document templates build documents, frames
// and views from them). A CCmdTarget answers commands through its message
// map; windows, documents and the application all are command targets.
//
// No Qt here.
#include "platform/ui/win/winapi.h"

class CObject;
class CCmdTarget;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
  CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass = nullptr;  // the process-wide list of classes

  // A new object of the class; null when the class cannot be created.
  [[nodiscard]] CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // The class of that name among those linked into the program; null when
  // there is none.
  static CRuntimeClass* FromName(const char* className);
};

namespace rx::ui::win {
// Links a class into the list FromName searches (one static object per class).
struct ClassRegistrar {
  explicit ClassRegistrar(CRuntimeClass* c);
};
}  // namespace rx::ui::win

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNAMIC(theClass)                  \
 public:                                           \
  static CRuntimeClass class##theClass;            \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
  DECLARE_DYNAMIC(theClass)         \
  static CObject* CreateObject();

#define RX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                    \
  CRuntimeClass theClass::class##theClass = {#theClass, static_cast<int>(sizeof(theClass)), create, \
                                             RUNTIME_CLASS(baseClass)};                           \
  CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }           \
  static const ::rx::ui::win::ClassRegistrar rx_class_registrar_##theClass(RUNTIME_CLASS(theClass));

#define IMPLEMENT_DYNAMIC(theClass, baseClass) RX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)
#define IMPLEMENT_DYNCREATE(theClass, baseClass)             \
  CObject* theClass::CreateObject() { return new theClass; } \
  RX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, &theClass::CreateObject)

class CObject {
 public:
  virtual ~CObject() = default;
  static CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* c) const;

 protected:
  CObject() = default;
};

// ---- Message maps -------------------------------------------------------------------

namespace rx::ui::win {

using MessageThunk = LRESULT (*)(CCmdTarget* self, UINT msg, WPARAM wParam, LPARAM lParam, UINT id);

// One handler: `message`, and for WM_COMMAND / WM_NOTIFY and their reflected
// forms the notification `code` and the control id range [id, lastId].
struct MessageMapEntry {
  UINT message;
  UINT code;
  UINT id;
  UINT lastId;
  MessageThunk thunk;
};

struct MessageMap {
  const MessageMap* (*base)();
  const MessageMapEntry* entries;  // ends with a null thunk
};

namespace msgmap {
// The wParam of a command (code 0) that only asks whether a handler exists:
// OnCmdMsg answers TRUE without running it.
inline constexpr WPARAM kCommandProbe = static_cast<WPARAM>(0x50524F4200000000ull);
}  // namespace msgmap

}  // namespace rx::ui::win

#define DECLARE_MESSAGE_MAP()                                        \
 protected:                                                          \
  static const ::rx::ui::win::MessageMap* GetThisMessageMap();       \
  const ::rx::ui::win::MessageMap* GetMessageMap() const override;   \
                                                                     \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
  const ::rx::ui::win::MessageMap* theClass::GetMessageMap() const {                        \
    return GetThisMessageMap();                                                             \
  }                                                                                         \
  const ::rx::ui::win::MessageMap* theClass::GetThisMessageMap() {                          \
    using ThisClass = theClass;                                                             \
    using TheBaseClass = baseClass;                                                         \
    static const ::rx::ui::win::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                                    \
  { 0, 0, 0, 0, nullptr }                                                                   \
  }                                                                                         \
  ;                                                                                         \
  static const ::rx::ui::win::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                                              \
  }

// Commands reach a target with code 0 (menus, accelerators, buttons of
// bars); update requests with CN_UPDATE_COMMAND_UI (see cmdui.h).
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // Looks the command up in this object's map chain; TRUE when a handler
  // took it. Frames, views and documents route further.
  virtual BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // The wait cursor while a long operation runs (counted; see CWaitCursor).
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  static const rx::ui::win::MessageMap* GetThisMessageMap();

 protected:
  virtual const rx::ui::win::MessageMap* GetMessageMap() const;
};

// Shows the wait cursor for its lifetime.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};
