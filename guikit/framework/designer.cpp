/*
 * Builds a dialog from a layout file: reads its "dialog" section, opens the template sets it
 * names, turns the other sections into control records, then creates, sets up and aligns the
 * controls. LoadDialogLayout drives these steps in that order and announces the stages through
 * notification calls with sender_. The template sets are held through HoldTemplates and have to
 * outlast the controls made from them. Beside the records stands a registry that ties names to ids
 * and windows; SyncRecordsWithWindows uses it to make records for child windows that did not come
 * from a file.
 */
#include "guikit/framework/designer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/control_templates.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/layout_engine.h"
#include "guikit/framework/symbol_table.h"
#include "guikit/framework/text_parsers.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

CQV_BeautyDialogDesigner::CQV_BeautyDialogDesigner() : layoutManager_(std::make_unique<CQVLayoutManager>()) {}

// The controls go first, then the layout manager, then the template sets. False is passed on to
// ReleaseControl here, where a reload and ReleaseLayoutFiles pass true.
CQV_BeautyDialogDesigner::~CQV_BeautyDialogDesigner() {
  ReleaseControls(false);
  layoutManager_.reset();
  // The controls copied their looks from the sets; they are gone now.
  HoldTemplates(&controlTemplates_, nullptr);
  HoldTemplates(&dialogTemplates_, nullptr);
}

// Compares the exact name, case included. The result points into registry_, so use it at once and
// do not keep it across a registration or removal.
const DesignerRegistryEntry* CQV_BeautyDialogDesigner::Find(const char* name) const {
  if (!name) return nullptr;
  for (const DesignerRegistryEntry& e : registry_)
    if (e.name == name) return &e;
  return nullptr;
}

// Names are unique, ids need not be: a second name may carry the same id. The id -1 is refused
// because GetControlId returns it for an unknown name.
bool CQV_BeautyDialogDesigner::RegisterControl(const char* name, int id, CWnd* wnd, CWnd* parent) {
  if (!name || id == -1 || Find(name)) return false;
  registry_.push_back({name, id, wnd, parent});
  return true;
}

// Both name and id must match, so a caller with an outdated id cannot remove the entry that now
// bears the name.
bool CQV_BeautyDialogDesigner::UnregisterControl(const char* name, int id) {
  if (!name) return false;
  auto it = std::find_if(registry_.begin(), registry_.end(),
                         [&](const DesignerRegistryEntry& e) { return e.name == name && e.id == id; });
  if (it == registry_.end()) return false;
  registry_.erase(it);
  return true;
}

int CQV_BeautyDialogDesigner::GetControlId(const char* name) const {
  const DesignerRegistryEntry* e = Find(name);
  return e ? e->id : -1;
}

// With a shared id the entry registered first wins. The text belongs to that entry and goes with
// it when it is unregistered.
const char* CQV_BeautyDialogDesigner::GetControlName(int id) const {
  for (const DesignerRegistryEntry& e : registry_)
    if (e.id == id) return e.name.c_str();
  return nullptr;
}

// Null can mean an unknown name or an entry registered without a window; GetControlId tells the
// two apart.
CWnd* CQV_BeautyDialogDesigner::GetControlWnd(const char* name) const {
  const DesignerRegistryEntry* e = Find(name);
  return e ? e->wnd : nullptr;
}

CWnd* CQV_BeautyDialogDesigner::GetControlParent(const char* name) const {
  const DesignerRegistryEntry* e = Find(name);
  return e ? e->parent : nullptr;
}

namespace {

// A key with an empty value counts as absent; a longer value is cut at the
// size of the field it is read into.
bool ReadKey(CQVIniFileReader& reader, const char* section, const char* key, int size, std::string* out) {
  std::vector<char> buffer(static_cast<size_t>(size));
  const int n = reader.GetString(section, key, "", buffer.data(), size);
  // out is left as it was, so a key missing from the file keeps the value the caller's variable
  // already had. ReadDialogSection reads into a scratch string and assigns its members only on
  // success.
  if (n <= 0) return false;
  out->assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

// Turns symbolic flag text into bits through the toolkit's symbol table. Without a table the
// result is 0.
DWORD Flags(const std::string& text) {
  int32_t v = 0;
  if (CQVStringAndIntTable* names = QVGUIUtils().SymbolTable()) (void)names->ParseFlags(text.c_str(), &v);
  return static_cast<DWORD>(v);
}

}  // namespace

// A file the layout names, inside the layout's folder. Layouts written on
// other systems separate folders with backslashes.
std::string LayoutFilePath(const std::string& folder, const std::string& name) {
  // Only the part after the folder is converted, so the caller's folder stays as given:
  // "sub\x.ini" in the layout becomes "sub/x.ini" behind it.
  std::string path = folder + name;
  std::replace(path.begin() + std::ptrdiff_t(folder.size()), path.end(), '\\', '/');
  return path;
}

// "ALIGNMENT" in capitals and a non-zero decimal number.
bool IsAlignmentBlockName(const std::string& name) {
  // "ALIGNMENT12" passes; "ALIGNMENT", "ALIGNMENT0", "ALIGNMENT1a" and "Alignment1" do not. A
  // number too long for strtol is clamped to the largest long and so still counts as non-zero.
  if (name.rfind("ALIGNMENT", 0) != 0) return false;
  const std::string rest = name.substr(9);
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::strtol(rest.c_str(), nullptr, 10) != 0;
}

// A rectangle a window may take: not empty, and inside the 16-bit range
// window coordinates travel in. A damaged file's rectangle beyond it is
// treated as not given.
bool PlaceableRect(const RECT& r) {
  // The bounds also keep width and height small enough to subtract without overflow: at most 32767
  // - (-32768) = 65535.
  const auto fits = [](LONG v) { return v >= -32768 && v <= 32767; };
  return fits(r.left) && fits(r.top) && fits(r.right) && fits(r.bottom) && r.right > r.left && r.bottom > r.top;
}

// Takes over the new set and gives back the one held before; null just lets go. Callers fetch the
// new set as the argument, so it is already held when the old one is released, even when both come
// from the same file.
void CQV_BeautyDialogDesigner::HoldTemplates(CQVControlTemplateCacheEntry** member, CQVControlTemplateCacheEntry* set) {
  if (*member != nullptr) (void)ReleaseControlTemplate(*member);
  *member = set;
}

// The folder and file name are stored before the checks, so they change even when the load fails.
// The dialog must be a skinned one whose window already exists.
bool CQV_BeautyDialogDesigner::LoadDialogLayout(const std::string& folder, const char* iniFile, CWnd* dialog) {
  folder_ = folder;
  iniFile_ = iniFile != nullptr ? iniFile : "";
  if (iniFile_.empty() || dynamic_cast<CQV_BeautyDialog*>(dialog) == nullptr || dialog->GetSafeHwnd() == nullptr)
    return false;
  // The reader is shared, and a general controls file may be opened while this one is in use. It
  // is therefore pinned for the whole load and unpinned on both ways out after this point.
  CQVIniFileReader* reader = OpenSharedIniReader((folder_ + iniFile_).c_str(), false, false);
  if (reader == nullptr) return false;
  (void)SetIniReaderPinned(reader, true);
  dialog_ = dialog;
  // A fresh manager, so no arrangement of an earlier layout is carried over.
  layoutManager_ = std::make_unique<CQVLayoutManager>();
  layoutManager_->AttachWindow(dialog);
  if (!ReadDialogSection(reader)) {
    (void)SetIniReaderPinned(reader, false);
    return false;
  }
  // Two passes, so each record has been through CreateControl before the first InitControl runs.
  // The results are ignored: one control that fails does not stop the others.
  const int count = int(controls_.size());
  for (int i = 0; i < count; ++i) (void)CreateControl(i);
  for (int i = 0; i < count; ++i) (void)InitControl(i);
  if (ApplyAlignments() && layoutManager_) {
    // A damaged file's rectangle has no size worth passing on.
    const bool sized = PlaceableRect(position_);
    (void)ResizeLayout(sized ? position_.right - position_.left : 0, sized ? position_.bottom - position_.top : 0);
  }
  LayoutLoaded(&sender_, reader);
  (void)SetIniReaderPinned(reader, false);
  return true;
}

bool CQV_BeautyDialogDesigner::ReadDialogSection(CQVIniFileReader* reader) {
  if (reader == nullptr || !reader->IsOpen()) return false;
  // The old controls go before their records are replaced and before the template sets they came
  // from are exchanged below.
  ReleaseControls(true);
  constexpr int kValue = 260;
  std::string v;
  if (ReadKey(*reader, "dialog", "controlTemplateFile", kValue, &v)) controlTemplateFile_ = v;
  if (ReadKey(*reader, "dialog", "dialogControlTemplateFile", kValue, &v)) dialogControlTemplateFile_ = v;
  if (ReadKey(*reader, "dialog", "name", kValue, &v)) name_ = v;
  if (ReadKey(*reader, "dialog", "text", kValue, &v)) text_ = v;
  if (ReadKey(*reader, "dialog", "template", kValue, &v)) template_ = v;
  if (ReadKey(*reader, "dialog", "position", kValue, &v)) {
    // Cleared first, so a side that ParseRect does not set becomes 0 instead of keeping the value
    // of an earlier rectangle.
    position_ = RECT{};
    ParseRect(v.c_str(), &position_);
  }
  if (ReadKey(*reader, "dialog", "generalControlsFile", kValue, &v)) generalControlsFile_ = v;
  if (ReadKey(*reader, "dialog", "dialogIniFlags", kValue, &v)) {
    dialogIniFlagsText_ = v;
    dialogIniFlags_ = Flags(v);
  }
  DialogSectionRead(&sender_, &name_, reader);
  // A set that is named but cannot be opened ends the load. By then the old set has already been
  // released and the member is null.
  if (!controlTemplateFile_.empty()) {
    HoldTemplates(&controlTemplates_, GetControlTemplate(folder_.c_str(), controlTemplateFile_.c_str()));
    if (controlTemplates_ == nullptr) return false;
  }
  if (!dialogControlTemplateFile_.empty()) {
    HoldTemplates(&dialogTemplates_, GetControlTemplate(folder_.c_str(), dialogControlTemplateFile_.c_str()));
    if (dialogTemplates_ == nullptr) return false;
  }
  TemplateSetsOpened(&sender_, reader, controlTemplates_, dialogTemplates_);
  // The result is ignored, so a missing or unsuitable dialog template does not prevent the
  // controls from being read.
  if (controlTemplates_ != nullptr) (void)ApplyDialogTemplate();
  ReadControlSections(reader);
  return true;
}

// The general file comes first, so its controls get the lower indexes. When both files have a
// section of the same name, FindControlRecord returns the general one. A general file that cannot
// be opened is skipped.
void CQV_BeautyDialogDesigner::ReadControlSections(CQVIniFileReader* reader) {
  if (!generalControlsFile_.empty()) {
    const std::string path = LayoutFilePath(folder_, generalControlsFile_);
    if (CQVIniFileReader* general = OpenSharedIniReader(path.c_str(), false, false)) {
      (void)SetIniReaderPinned(general, true);
      ReadSectionsOfFile(general, true);
      (void)SetIniReaderPinned(general, false);
    }
  }
  ReadSectionsOfFile(reader, false);
}

void CQV_BeautyDialogDesigner::ReadSectionsOfFile(CQVIniFileReader* reader, bool fromGeneralFile) {
  if (reader == nullptr) return;
  // Receives the section names one after another, each closed by a zero byte, with an empty name
  // at the end. The buffer starts zeroed, so if nothing is written to it the loop below does not
  // run.
  std::vector<char> names(5120);
  (void)reader->GetSectionNames(names.data(), static_cast<int>(names.size()));
  const char* end = names.data() + names.size();
  constexpr int kValue = 2048;
  // With "dialog" at offset 0 the next name starts at 6 + 1 = 7. The end test and strnlen keep the
  // walk inside the buffer even if the list fills it without a closing empty name.
  for (const char* name = names.data(); name < end && *name != '\0';
       name += strnlen(name, static_cast<size_t>(end - name)) + 1) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The dialog section is skipped in any spelling of its case, alignment blocks only in
    // capitals. Neither describes a control.
    if (lower == "dialog" || IsAlignmentBlockName(name)) continue;
    DesignerControlRecord r;
    r.name = name;
    r.fromGeneralFile = fromGeneralFile;
    std::string v;
    // Any other word, or no word, marks the record invalid but does not drop it. The same holds
    // for a missing type or template.
    if (ReadKey(*reader, name, "create", kValue, &v) && (v == "create" || v == "subclass")) r.create = v == "create";
    else r.valid = false;
    if (ReadKey(*reader, name, "type", kValue, &v)) r.type = v;
    else r.valid = false;
    const bool hasPosition = ReadKey(*reader, name, "position", kValue, &v);
    if (hasPosition) ParseRect(v.c_str(), &r.position);
    if (ReadKey(*reader, name, "template", kValue, &v)) r.templateName = v;
    else r.valid = false;
    const bool hasStyle = ReadKey(*reader, name, "style", kValue, &v);
    if (hasStyle) r.style = Flags(v);
    if (ReadKey(*reader, name, "styleEx", kValue, &v)) r.styleEx = Flags(v);
    // ReadKey treats an empty value as absent, so "text=" gives hasText false, just like a section
    // without the key.
    r.hasText = ReadKey(*reader, name, "text", kValue, &r.text);
    // A new window needs a rectangle and a style from the file. A subclassed one already has both,
    // so there the two keys are optional.
    if (r.create && (!hasPosition || !hasStyle)) r.valid = false;
    // Here a record can be dropped altogether: a refused type never reaches controls_, while an
    // invalid record does.
    if (!QueryControlType(&sender_, r.type)) continue;
    controls_.push_back(std::move(r));
    // Called after the push, so a change made through the pointer lands in the stored record.
    ControlSectionRead(&sender_, &controls_.back(), reader);
  }
}

// The records are cleared after the loop because ReleaseControl finds its control by index.
void CQV_BeautyDialogDesigner::ReleaseControls(bool unsubclass) {
  for (int i = 0; i < int(controls_.size()); ++i) (void)ReleaseControl(i, unsubclass);
  controls_.clear();
}

// The sets are let go after the controls, as in the destructor. The dialog pointer and the layout
// manager stay.
void CQV_BeautyDialogDesigner::ReleaseLayoutFiles() {
  ReleaseControls(true);
  HoldTemplates(&controlTemplates_, nullptr);
  HoldTemplates(&dialogTemplates_, nullptr);
}

// The control set is searched before the dialog set, so a name found in both means the control
// set's template. set is written only on success.
bool CQV_BeautyDialogDesigner::FindTemplateRecord(const std::string& name, CQVControlTemplateCacheEntry** set) const {
  for (CQVControlTemplateCacheEntry* s : {controlTemplates_, dialogTemplates_}) {
    if (s != nullptr && s->FindTemplate(name.c_str()) >= 0) {
      *set = s;
      return true;
    }
  }
  return false;
}

// Without a skinned dialog there is nothing to apply, which counts as success. False means that
// the template was not found, belongs to another class or has no record.
bool CQV_BeautyDialogDesigner::ApplyDialogTemplate() {
  auto* dialog = dynamic_cast<CQV_BeautyDialog*>(dialog_);
  if (dialog == nullptr) return true;
  CQVControlTemplateCacheEntry* set = nullptr;
  if (!FindTemplateRecord(template_, &set)) return false;
  const TemplateSlot slot = set->GetTemplateSlot(set->FindTemplate(template_.c_str()));
  // The slot's record carries no type of its own, so the class name must be checked before the
  // cast below.
  if (slot.className != "CQV_BeautyDialog" || slot.record == nullptr) return false;
  const auto* data = static_cast<const QVDialogInitData*>(slot.record);
  (void)dialog->ApplyDialogInitData(data);
  // Set after the template's data, so the layout's own text is the one that remains in the
  // caption.
  if (!text_.empty()) dialog->SetWindowText(text_.c_str());
  if (data->beautyFlags & QVBDLG_FLG_CLOSE_BUTTON) {
    std::string closeTemplate;
    // The close button's template is named in the dialog template's own section of the set's file
    // and is looked up in that same set.
    if (set->Reader() != nullptr && ReadKey(*set->Reader(), slot.name.c_str(), "closeButtonTemplate", 256,
                                            &closeTemplate)) {
      if (const auto* look = set->FindRecordOf<QVButtonInitData>(closeTemplate.c_str(), "CQV_UniButton")) {
        // Setup takes a record it may write to, while the found one belongs to the template set
        // and must stay as it is for other users.
        QVButtonInitData copy = *look;
        CWnd* button = nullptr;
        int id = 0;
        if (dialog->GetCaptionButton(QVBDLG_FLG_CLOSE_BUTTON, &button, &id) && button != nullptr) {
          if (auto* uni = dynamic_cast<CQV_UniButton*>(button)) (void)uni->Setup(dialog, UINT(id), &copy);
        }
      }
    }
    const POINT offset{3, 4};
    dialog->SetCaptionButtonOffset(&offset);
  }
  // Only the size is used; SWP_NOMOVE keeps the dialog where it is. A position of 10, 20, 410, 320
  // gives a visible size of 400 by 300.
  if (PlaceableRect(position_)) {
    RECT visible{};
    dialog->GetVisibleWindowRect(&visible);
    (void)dialog->SetWindowPosVisible(nullptr, visible.left, visible.top, position_.right - position_.left,
                                      position_.bottom - position_.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

// The controls, their records and the control template set are kept. The result tells whether a
// dialog was ever attached, not whether there was something to release.
bool CQV_BeautyDialogDesigner::ReleaseLayout() {
  layoutManager_.reset();
  HoldTemplates(&dialogTemplates_, nullptr);
  return dialog_ != nullptr;
}

// Fails once ReleaseLayout has dropped the manager, until the next load makes a new one.
bool CQV_BeautyDialogDesigner::ResizeLayout(int, int) {
  if (!layoutManager_) return false;
  (void)layoutManager_->ApplyLayout();
  return true;
}

// copy may be null when just the index is wanted, and it stays untouched when the name is unknown.
// The index fits GetControlRecord as long as the records are not reloaded or released.
int CQV_BeautyDialogDesigner::FindControlRecord(const std::string& name, DesignerControlRecord* copy) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].name != name) continue;
    if (copy) *copy = controls_[i];
    return int(i);
  }
  return -1;
}

bool CQV_BeautyDialogDesigner::GetControlRecord(int index, DesignerControlRecord* copy) const {
  if (index < 0 || size_t(index) >= controls_.size() || copy == nullptr) return false;
  *copy = controls_[size_t(index)];
  return true;
}

// The values are listed by position, so they must follow the field order of DesignerDialogInfo.
// Several neighbours are strings, and swapping two of them would still compile.
bool CQV_BeautyDialogDesigner::GetDialogInfo(DesignerDialogInfo* info) const {
  if (info == nullptr) return false;
  *info = DesignerDialogInfo{name_, text_, template_, position_, clientRect_, controlTemplateFile_,
                             dialogControlTemplateFile_, generalControlsFile_, dialogIniFlagsText_, pendingChanges_};
  return true;
}

namespace {
// Window rectangles come in screen coordinates; the conversion makes them relative to the dialog's
// client area, so they do not change when the dialog is moved.
RECT ChildRectInDialog(CWnd* child, CWnd* dialog) {
  RECT r{};
  child->GetWindowRect(&r);
  dialog->ScreenToClient(&r);
  return r;
}
}  // namespace

// Brings the records up to date with the windows on screen. A record whose window is not among the
// dialog's children keeps its old position and is still counted; 0 is also the answer when there
// is no dialog window.
int CQV_BeautyDialogDesigner::SyncRecordsWithWindows() {
  auto* dialog = dynamic_cast<CQV_BeautyDialog*>(dialog_);
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return 0;
  dialog->GetVisibleWindowRect(&position_);
  dialog->GetClientRect(&clientRect_);
  for (HWND h = ::GetWindow(dialog->GetSafeHwnd(), GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CWnd* child = CWnd::FromHandle(h);
    bool known = false;
    for (DesignerControlRecord& r : controls_) {
      if (r.hwnd != h) continue;
      r.position = ChildRectInDialog(child, dialog);
      known = true;
    }
    DesignerControlRecord made;
    // Added after the inner loop has ended, because growing controls_ while iterating over it
    // could invalidate the iteration. A child whose id is not registered gets no record.
    if (!known && MakeRecordForWindow(child, &made)) controls_.push_back(std::move(made));
  }
  return int(controls_.size());
}

// Describes a window the layout file does not know, with the name taken from the registry by its
// id. The record is marked not valid because there is no template or type to create the control
// from. record is written only on success.
bool CQV_BeautyDialogDesigner::MakeRecordForWindow(CWnd* child, DesignerControlRecord* record) {
  if (child == nullptr || record == nullptr || dialog_ == nullptr) return false;
  const char* name = GetControlName(child->GetDlgCtrlID());
  if (name == nullptr) return false;
  DesignerControlRecord r;
  r.hwnd = child->GetSafeHwnd();
  r.create = false;
  r.valid = false;
  r.name = name;
  r.position = ChildRectInDialog(child, dialog_);
  r.type = "unknown";
  r.wnd = GetControlWnd(name);
  r.owned = r.wnd == nullptr;
  *record = std::move(r);
  return true;
}

// Fetches the sets again under the stored file names without touching the existing controls. A
// file that cannot be opened leaves its member null, and this is not reported to the caller.
void CQV_BeautyDialogDesigner::ReopenTemplateSets() {
  if (!controlTemplateFile_.empty())
    HoldTemplates(&controlTemplates_, GetControlTemplate(folder_.c_str(), controlTemplateFile_.c_str()));
  if (!dialogControlTemplateFile_.empty())
    HoldTemplates(&dialogTemplates_, GetControlTemplate(folder_.c_str(), dialogControlTemplateFile_.c_str()));
}

// Without a control set the answer is false, even if the dialog set has the name.
bool CQV_BeautyDialogDesigner::HasTemplate(const char* name) const {
  if (controlTemplates_ == nullptr || name == nullptr) return false;
  if (controlTemplates_->FindTemplate(name) >= 0) return true;
  return dialogTemplates_ != nullptr && dialogTemplates_->FindTemplate(name) >= 0;
}

// Asks each set's file for a section of this name, where FindTemplateRecord asks the set for a
// template. The control set again comes first.
CQVControlTemplateCacheEntry* CQV_BeautyDialogDesigner::FindTemplateSet(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  for (CQVControlTemplateCacheEntry* s : {controlTemplates_, dialogTemplates_})
    if (s != nullptr && s->Reader() != nullptr && s->Reader()->HasSection(name)) return s;
  return nullptr;
}

// An unknown or null name gives -1 and so passes only the check for a free name. A control
// registered with id 0 passes neither check, because the registered case asks for an id above 0.
bool CQV_BeautyDialogDesigner::CheckControlName(const char* name, bool mustBeRegistered) const {
  const int id = GetControlId(name);
  return mustBeRegistered ? id > 0 : id == -1;
}

}  // namespace rx
