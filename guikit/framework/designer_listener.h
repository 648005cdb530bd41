#pragma once
// The seventeen notifications a skinned dialog's layout designer sends while
// it reads and makes a layout and while the dialog runs, and the registry
// that broadcasts them. Every notification gets the designer's sender first.
#include <string>

#include "guikit/framework/listener.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

class CQVIniFileReader;
class CQVControlTemplateCacheEntry;
struct DesignerControlRecord;
struct QVButtonInitData;
struct QVStaticInitData;
struct QVEditInitData;
struct QVFaderInitData;

// The bit of each notification in a listener's mask, in interface order.
enum DesignerNotificationBit : UINT {
  kQVDD_DialogSize = 0x2,
  kQVDD_Context = 0x1,
  kQVDD_DialogSectionRead = 0x4000,
  kQVDD_TemplateSetsOpened = 0x80,
  kQVDD_CreateUnknownControl = 0x4,
  kQVDD_InitUnknownControl = 0x8,
  kQVDD_ReleaseUnknownControl = 0x10,
  kQVDD_QueryControlType = 0x20,
  kQVDD_ControlSectionRead = 0x8000,
  kQVDD_InitUniButton = 0x40,
  kQVDD_InitStatic = 0x400,
  kQVDD_InitEdit = 0x1000,
  kQVDD_InitFader = 0x2000,
  kQVDD_LayoutLoaded = 0x800,
  kQVDD_DialogTextChanged = 0x100,
  kQVDD_DialogActivate = 0x200,
  kQVDD_DialogMessage = 0x10000,
};

// Strings passed by value are the listener's own copies; string* points to a
// string of the designer. Positions are in dialog client coordinates.
class CQV_BeautyDialogDesignerListener : public CQV_Listener {
 public:
  virtual void OnDialogSize(CQV_Sender*, UINT /*type*/, int /*cx*/, int /*cy*/) {}
  virtual void OnDesignerContext(CQV_Sender*, int) {}
  virtual void OnDialogSectionRead(CQV_Sender*, std::string* /*dialogName*/, CQVIniFileReader*) {}
  virtual void OnTemplateSetsOpened(CQV_Sender*, CQVIniFileReader*, CQVControlTemplateCacheEntry* /*controls*/,
                                    CQVControlTemplateCacheEntry* /*dialogs*/) {}
  // A listener that makes the window stores it in *window.
  virtual void OnCreateUnknownControl(CQV_Sender*, std::string /*name*/, RECT /*position*/, bool /*create*/,
                                      CWnd** /*window*/) {}
  virtual void OnInitUnknownControl(CQV_Sender*, std::string /*name*/, std::string /*templateName*/,
                                    RECT /*position*/, bool /*create*/, void* /*reserved*/, int* /*id*/,
                                    CQVControlTemplateCacheEntry*) {}
  virtual void OnReleaseUnknownControl(CQV_Sender*, std::string /*name*/, RECT /*position*/, bool /*create*/) {}
  // FALSE drops the control's section.
  virtual bool OnQueryControlType(CQV_Sender*, std::string /*type*/) { return false; }
  virtual void OnControlSectionRead(CQV_Sender*, DesignerControlRecord*, CQVIniFileReader*) {}
  virtual void OnInitUniButton(CQV_Sender*, QVButtonInitData*, int* /*id*/, std::string* /*name*/) {}
  virtual void OnInitStatic(CQV_Sender*, QVStaticInitData*, int* /*id*/, std::string* /*name*/) {}
  virtual void OnInitEdit(CQV_Sender*, QVEditInitData*, int* /*id*/, std::string* /*name*/) {}
  virtual void OnInitFader(CQV_Sender*, QVFaderInitData*, int* /*id*/, std::string* /*name*/) {}
  virtual void OnLayoutLoaded(CQV_Sender*, CQVIniFileReader*) {}
  virtual void OnDialogTextChanged(CQV_Sender*, CWnd* /*dialog*/) {}
  virtual void OnDialogActivate(CQV_Sender*, CWnd* /*dialog*/, UINT /*state*/, CWnd* /*other*/,
                                BOOL /*minimised*/) {}
  // TRUE: handled, the dialog leaves the message alone.
  virtual bool OnDialogMessage(CQV_Sender*, LRESULT* /*result*/, UINT /*message*/, WPARAM, LPARAM) {
    return false;
  }
};

class CQV_BeautyDialogDesignerListenerAccu : public CQV_ListenerAccu {
 public:
  void DialogSize(CQV_Sender* s, UINT type, int cx, int cy);
  void DesignerContext(CQV_Sender* s, int value);
  void DialogSectionRead(CQV_Sender* s, std::string* dialogName, CQVIniFileReader* reader);
  void TemplateSetsOpened(CQV_Sender* s, CQVIniFileReader* reader, CQVControlTemplateCacheEntry* controls,
                          CQVControlTemplateCacheEntry* dialogs);
  void CreateUnknownControl(CQV_Sender* s, const std::string& name, RECT position, bool create, CWnd** window);
  void InitUnknownControl(CQV_Sender* s, const std::string& name, const std::string& templateName, RECT position,
                          bool create, void* reserved, int* id, CQVControlTemplateCacheEntry* set);
  void ReleaseUnknownControl(CQV_Sender* s, const std::string& name, RECT position, bool create);
  // TRUE when every listener asked answers TRUE (asked in order until the
  // first FALSE); TRUE with no listener or when re-entered.
  [[nodiscard]] bool QueryControlType(CQV_Sender* s, const std::string& type);
  void ControlSectionRead(CQV_Sender* s, DesignerControlRecord* record, CQVIniFileReader* reader);
  void InitUniButton(CQV_Sender* s, QVButtonInitData* data, int* id, std::string* name);
  void InitStatic(CQV_Sender* s, QVStaticInitData* data, int* id, std::string* name);
  void InitEdit(CQV_Sender* s, QVEditInitData* data, int* id, std::string* name);
  void InitFader(CQV_Sender* s, QVFaderInitData* data, int* id, std::string* name);
  void LayoutLoaded(CQV_Sender* s, CQVIniFileReader* reader);
  void DialogTextChanged(CQV_Sender* s, CWnd* dialog);
  void DialogActivate(CQV_Sender* s, CWnd* dialog, UINT state, CWnd* other, BOOL minimised);
  // TRUE at the first listener that handled the message; FALSE otherwise.
  [[nodiscard]] bool DialogMessage(CQV_Sender* s, LRESULT* result, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace rx
