#pragma once
// The layout designer every skinned dialog carries. It takes the dialog's
// look, size, caption and controls from a layout file: the [dialog] section
// names the template files and the dialog's own template, every other
// section one control (created new or taking over a dialog item by name),
// and the "ALIGNMENT<n>" blocks tie controls together for resizing. The
// designer keeps a registry of control names and ids, tells its listeners
// about each step and can write the file back after the design mode moved
// things.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "guikit/framework/designer_listener.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

class CQVIniFileReader;
class CQVControlTemplateCacheEntry;
class CQVLayoutManager;

// One control section of a layout file.
struct DesignerControlRecord {
  CWnd* wnd = nullptr;  // the control object, once created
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
  bool owned = false;  // the designer made the object and deletes it
  bool fromGeneralFile = false;
  HWND hwnd = nullptr;
};

// The dialog settings handed to the design mode.
struct DesignerDialogInfo {
  std::string name, text, templateName;
  RECT position{}, clientRect{};
  std::string controlTemplateFile, dialogControlTemplateFile, generalControlsFile, dialogIniFlagsText;
  UINT pendingChanges = 0;
};

// dialogIniFlags: every control window goes to the bottom of the Z order.
inline constexpr UINT kQVDesignerControlsToBottom = 0x1;

// One name of the designer's registry, in registration order: names are
// unique (compared exactly), ids are never -1 and need not be unique; the
// windows belong to the dialog.
struct DesignerRegistryEntry {
  std::string name;
  int id = 0;
  CWnd* wnd = nullptr;     // the dialog's own window for the control, or null
  CWnd* parent = nullptr;  // the control's container when not the dialog
};

class CQV_BeautyDialogDesigner : public CQV_BeautyDialogDesignerListenerAccu {
 public:
  CQV_BeautyDialogDesigner();
  ~CQV_BeautyDialogDesigner() override;
  CQV_BeautyDialogDesigner(const CQV_BeautyDialogDesigner&) = delete;
  CQV_BeautyDialogDesigner& operator=(const CQV_BeautyDialogDesigner&) = delete;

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

  // Drops the alignment engine and the dialog template set (the dialog's
  // WM_DESTROY); the control template set stays for the controls. False
  // when no layout was loaded.
  virtual bool ReleaseLayout();
  // False without an alignment engine; else the controls follow the size.
  bool ResizeLayout(int cx, int cy);
  // Makes the object of record index: a toolkit control by its type, the
  // object the dialog registered under its name, or a listener's window for
  // "unknown". False when none was made.
  virtual bool CreateControl(int index);
  // Gives the object its window and look from its template. False when the
  // template, the id or the class does not fit.
  virtual bool InitControl(int index);
  // Undoes both; owned objects are deleted. False for a bad index.
  virtual bool ReleaseControl(int index, bool unsubclass);
  // The [dialog] keys, the template sets and every control section.
  virtual bool ReadDialogSection(CQVIniFileReader* reader);
  // Writes the layout file back; the old file is kept as a time-stamped
  // copy beside it first. The paths when buffers are given (room for a
  // path). False when the file cannot be read or written.
  virtual bool WriteLayoutIni(char* writtenPath, char* backupPath);

  // Reads folder + iniFile (the folder ends with a separator) for a skinned
  // dialog whose window exists, creates and places its controls and applies
  // the alignment blocks. False for an empty name, another kind of window, a
  // file that cannot be read or a template file it names that cannot be
  // loaded; what was made so far stays.
  bool LoadDialogLayout(const std::string& folder, const char* iniFile, CWnd* dialog);
  void ReleaseControls(bool unsubclass);
  // Releases the controls, then gives both template sets back: the dialog
  // is done with this layout (another load takes them afresh).
  void ReleaseLayoutFiles();
  bool ApplyDialogTemplate();
  // The alignment blocks of the general file and of the dialog's own file.
  // False without an alignment engine.
  bool ApplyAlignments();
  void ReadAlignmentBlocks(CQVIniFileReader* reader);
  // Keeps the text of the dialog's own alignment blocks for writing.
  bool CollectAlignmentTexts();

  // Design-mode support.
  int FindControlRecord(const std::string& name, DesignerControlRecord* copy) const;
  bool GetControlRecord(int index, DesignerControlRecord* copy) const;
  bool GetDialogInfo(DesignerDialogInfo* info) const;
  // Positions of the records follow their windows; children whose id is
  // registered but that have no record are adopted as "unknown". The record
  // count, 0 when the dialog is not a skinned dialog.
  int SyncRecordsWithWindows();
  bool MakeRecordForWindow(CWnd* child, DesignerControlRecord* record);
  void ReopenTemplateSets();
  [[nodiscard]] bool HasTemplate(const char* name) const;
  [[nodiscard]] CQVControlTemplateCacheEntry* FindTemplateSet(const char* name) const;
  [[nodiscard]] bool CheckControlName(const char* name, bool mustBeRegistered) const;

  [[nodiscard]] const std::vector<DesignerControlRecord>& LayoutControls() const { return controls_; }
  [[nodiscard]] const std::string& LayoutName() const { return name_; }
  [[nodiscard]] const RECT& LayoutPosition() const { return position_; }
  [[nodiscard]] CQVLayoutManager* LayoutManager() const { return layoutManager_.get(); }
  [[nodiscard]] CQVControlTemplateCacheEntry* ControlTemplates() const { return controlTemplates_; }
  [[nodiscard]] CQVControlTemplateCacheEntry* DialogTemplates() const { return dialogTemplates_; }
  [[nodiscard]] const std::vector<std::string>& AlignmentTexts() const { return alignmentTexts_; }
  [[nodiscard]] UINT DialogIniFlags() const { return dialogIniFlags_; }

  // The sender of every designer notification: the designer, no context.
  CQV_Sender* Sender() { return &sender_; }

 protected:
  // The design mode keeps these up to date before writing.
  std::vector<DesignerControlRecord> controls_;

 private:
  const DesignerRegistryEntry* Find(const char* name) const;
  void ReadControlSections(CQVIniFileReader* reader);
  void ReadSectionsOfFile(CQVIniFileReader* reader, bool fromGeneralFile);
  // A template set held by the designer: the old one is given back.
  void HoldTemplates(CQVControlTemplateCacheEntry** member, CQVControlTemplateCacheEntry* set);
  // The set holding the template and its record of that class, or false.
  bool FindTemplateRecord(const std::string& name, CQVControlTemplateCacheEntry** set) const;
  CWnd* ResolveAlignmentWindow(const std::string& name) const;
  std::string LayoutText() const;

  std::vector<DesignerRegistryEntry> registry_;
  CQVControlTemplateCacheEntry* controlTemplates_ = nullptr;
  CQVControlTemplateCacheEntry* dialogTemplates_ = nullptr;
  std::string folder_;
  std::string iniFile_;
  std::unique_ptr<CQVLayoutManager> layoutManager_;
  CWnd* dialog_ = nullptr;
  UINT dialogIniFlags_ = 0;
  std::string name_, text_, template_;
  RECT position_{};
  RECT clientRect_{};
  std::string controlTemplateFile_, dialogControlTemplateFile_, generalControlsFile_, dialogIniFlagsText_;
  UINT pendingChanges_ = 0;
  std::vector<std::string> alignmentTexts_;
  CQV_Sender sender_{this, nullptr};
};

}  // namespace rx
