#pragma once
// The layout designer every skinned dialog carries. It knows the dialog's
// controls by name (the registry below), reads the dialog's layout file and
// places the controls the file names, and tells its listeners about layout
// steps. Of a layout file it applies the dialog's caption and size and the
// place and text of the controls the dialog registered ("subclass"
// sections); controls the file would make itself ("create" sections),
// look templates and alignment blocks are read but not applied, so a
// dialog has no layout to release or resize.
#include <string>
#include <vector>

#include "guikit/framework/designer_listener.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

class CQVIniFileReader;

// One control section of a layout file.
struct DesignerControlRecord {
  CWnd* wnd = nullptr;  // the registered control, once placed
  std::string type = "unknown";
  std::string name;  // the section name
  std::string templateName;
  RECT position{};      // dialog client coordinates; empty when not given
  bool create = false;  // "create" (true) or "subclass"
  bool valid = true;    // every rule of the section was met
  DWORD style = 0;
  DWORD styleEx = 0;
  std::string text;
  bool hasText = false;
  HWND hwnd = nullptr;
};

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

  // Reads `folder` + `iniFile` (the folder ends with a separator) for a
  // skinned dialog whose window exists. False for an empty name, another
  // kind of window, a file that cannot be read or a look-template file it
  // names (template sets are not read here). Records of an earlier load are
  // dropped first.
  bool LoadDialogLayout(const std::string& folder, const char* iniFile, CWnd* dialog);
  [[nodiscard]] const std::vector<DesignerControlRecord>& LayoutControls() const { return controls_; }
  // The [dialog] keys of the last load.
  [[nodiscard]] const std::string& LayoutName() const { return layoutName_; }
  [[nodiscard]] const RECT& LayoutPosition() const { return layoutPosition_; }

  // Without alignment blocks there is nothing to release or lay out: false.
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
  void ReadControlSection(CQVIniFileReader& reader, const std::string& section);
  void PlaceControl(DesignerControlRecord& record, CWnd* dialog);

  std::vector<Entry> registry_;
  std::vector<DesignerControlRecord> controls_;
  std::string layoutName_;
  std::string layoutText_;
  RECT layoutPosition_{};
  CQV_Sender sender_{this, nullptr};
};

}  // namespace rx
