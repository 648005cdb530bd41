#pragma once
// The layout designer every skinned dialog carries. It knows the dialog's
// controls by name (the registry below) and tells its listeners about layout
// steps. Dialog layout files are not read yet, so a dialog has no layout to
// release or resize.
#include <string>
#include <vector>

#include "guikit/framework/designer_listener.h"

class CWnd;

namespace rx {

class CQV_BeautyDialogDesigner : public CQV_BeautyDialogDesignerListenerAccu {
 public:
  CQV_BeautyDialogDesigner() = default;
  ~CQV_BeautyDialogDesigner() override = default;

  // Names compare exactly (case counts) and are unique; ids need not be.
  // False for id -1 or a name already registered (the first entry stays).
  virtual bool RegisterControl(const char* name, int id, CWnd* wnd, CWnd* parent);
  // Removes the first entry with this name and id.
  virtual bool UnregisterControl(const char* name, int id);
  // -1 when the name is not registered.
  [[nodiscard]] virtual int GetControlId(const char* name) const;
  // The name of the first entry with this id; null when none.
  [[nodiscard]] virtual const char* GetControlName(int id) const;
  [[nodiscard]] virtual CWnd* GetControlWnd(const char* name) const;
  // Null when none was given: the control then lives in the dialog itself.
  [[nodiscard]] virtual CWnd* GetControlParent(const char* name) const;

  // Without a loaded layout there is nothing to release or lay out: false.
  bool ReleaseLayout() { return false; }
  bool ResizeLayout(int /*cx*/, int /*cy*/) { return false; }

  // The sender of every designer notification: the designer, no context.
  CQV_Sender* Sender() { return &sender_; }

 private:
  struct Entry {
    std::string name;
    int id;
    CWnd* wnd;
    CWnd* parent;
  };
  const Entry* Find(const char* name) const;

  std::vector<Entry> registry_;
  CQV_Sender sender_{this, nullptr};
};

}  // namespace rx
