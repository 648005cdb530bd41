#include "guikit/framework/designer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/symbol_table.h"
#include "guikit/framework/text_parsers.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

const CQV_BeautyDialogDesigner::Entry* CQV_BeautyDialogDesigner::Find(const char* name) const {
  if (!name) return nullptr;
  for (const Entry& e : registry_)
    if (e.name == name) return &e;
  return nullptr;
}

bool CQV_BeautyDialogDesigner::RegisterControl(const char* name, int id, CWnd* wnd, CWnd* parent) {
  if (!name || id == -1 || Find(name)) return false;
  registry_.push_back({name, id, wnd, parent});
  return true;
}

bool CQV_BeautyDialogDesigner::UnregisterControl(const char* name, int id) {
  if (!name) return false;
  auto it = std::find_if(registry_.begin(), registry_.end(),
                         [&](const Entry& e) { return e.name == name && e.id == id; });
  if (it == registry_.end()) return false;
  registry_.erase(it);
  return true;
}

int CQV_BeautyDialogDesigner::GetControlId(const char* name) const {
  const Entry* e = Find(name);
  return e ? e->id : -1;
}

const char* CQV_BeautyDialogDesigner::GetControlName(int id) const {
  for (const Entry& e : registry_)
    if (e.id == id) return e.name.c_str();
  return nullptr;
}

CWnd* CQV_BeautyDialogDesigner::GetControlWnd(const char* name) const {
  const Entry* e = Find(name);
  return e ? e->wnd : nullptr;
}

CWnd* CQV_BeautyDialogDesigner::GetControlParent(const char* name) const {
  const Entry* e = Find(name);
  return e ? e->parent : nullptr;
}

}  // namespace rx

namespace rx {

namespace {

// A key with an empty value counts as absent.
bool ReadKey(CQVIniFileReader& reader, const char* section, const char* key, int size, std::string* out) {
  std::vector<char> buffer(static_cast<size_t>(size));
  const int n = reader.GetString(section, key, "", buffer.data(), size);
  if (n <= 0) return false;
  out->assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

bool IsAlignmentBlock(const std::string& name) {
  if (name.rfind("ALIGNMENT", 0) != 0) return false;
  const std::string rest = name.substr(9);
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::strtol(rest.c_str(), nullptr, 10) != 0;
}

// A rectangle the window may take: not empty, and inside the 16-bit range
// window coordinates travel in (the halves of a size or move message). A
// damaged file's rectangle beyond it is left alone like an empty one; its
// width would not even fit an int.
bool Placeable(const RECT& r) {
  const auto fits = [](LONG v) { return v >= -32768 && v <= 32767; };
  return fits(r.left) && fits(r.top) && fits(r.right) && fits(r.bottom) && r.right > r.left && r.bottom > r.top;
}

DWORD Flags(const std::string& text) {
  static const CQVStringAndIntTable names;
  int32_t v = 0;
  (void)names.ParseFlags(text.c_str(), &v);
  return static_cast<DWORD>(v);
}

}  // namespace

void CQV_BeautyDialogDesigner::ReadControlSection(CQVIniFileReader& reader, const std::string& section) {
  constexpr int kValue = 2048;
  const char* s = section.c_str();
  DesignerControlRecord r;
  r.name = section;
  std::string v;
  if (ReadKey(reader, s, "create", kValue, &v) && (v == "create" || v == "subclass")) {
    r.create = v == "create";
  } else {
    r.valid = false;
  }
  if (!ReadKey(reader, s, "type", kValue, &v)) r.valid = false;
  else r.type = v;
  const bool hasPosition = ReadKey(reader, s, "position", kValue, &v);
  if (hasPosition) ParseRect(v.c_str(), &r.position);
  if (!ReadKey(reader, s, "template", kValue, &v)) r.valid = false;
  else r.templateName = v;
  const bool hasStyle = ReadKey(reader, s, "style", kValue, &v);
  if (hasStyle) r.style = Flags(v);
  if (ReadKey(reader, s, "styleEx", kValue, &v)) r.styleEx = Flags(v);
  r.hasText = ReadKey(reader, s, "text", kValue, &r.text);
  if (r.create && (!hasPosition || !hasStyle)) r.valid = false;
  controls_.push_back(std::move(r));
}

void CQV_BeautyDialogDesigner::PlaceControl(DesignerControlRecord& record, CWnd* dialog) {
  // Only controls the dialog registered are placed: the file refers to
  // them by name, the registry gives their item id and window.
  if (!record.valid || record.create) return;
  const Entry* e = Find(record.name.c_str());
  if (e == nullptr) return;
  CWnd* wnd = e->wnd != nullptr && e->wnd->GetSafeHwnd() != nullptr ? e->wnd : dialog->GetDlgItem(e->id);
  if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr) return;
  record.wnd = wnd;
  record.hwnd = wnd->GetSafeHwnd();
  if (Placeable(record.position))
    wnd->MoveWindow(record.position.left, record.position.top, record.position.right - record.position.left,
                    record.position.bottom - record.position.top, TRUE);
  if (record.hasText) wnd->SetWindowText(record.text.c_str());
}

bool CQV_BeautyDialogDesigner::LoadDialogLayout(const std::string& folder, const char* iniFile, CWnd* dialog) {
  if (iniFile == nullptr || *iniFile == '\0' || dynamic_cast<CQV_BeautyDialog*>(dialog) == nullptr ||
      dialog->GetSafeHwnd() == nullptr)
    return false;
  CQVIniFileReader reader;
  if (!reader.Open((folder + iniFile).c_str())) return false;
  controls_.clear();
  constexpr int kValue = 260;
  std::string v;
  // Look templates are not read here: a layout that needs them cannot be
  // shown as it was drawn.
  if (ReadKey(reader, "dialog", "controlTemplateFile", kValue, &v) ||
      ReadKey(reader, "dialog", "dialogControlTemplateFile", kValue, &v))
    return false;
  if (ReadKey(reader, "dialog", "name", kValue, &v)) layoutName_ = v;
  if (ReadKey(reader, "dialog", "text", kValue, &v)) layoutText_ = v;
  if (ReadKey(reader, "dialog", "position", kValue, &v)) ParseRect(v.c_str(), &layoutPosition_);
  // Sections in file order; names past this much text are not read.
  std::vector<char> names(5120);
  (void)reader.GetSectionNames(names.data(), static_cast<int>(names.size()));
  const char* end = names.data() + names.size();
  for (const char* name = names.data(); name < end && *name != '\0';
       name += strnlen(name, static_cast<size_t>(end - name)) + 1) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "dialog" || IsAlignmentBlock(name)) continue;
    ReadControlSection(reader, name);
  }
  for (DesignerControlRecord& r : controls_) PlaceControl(r, dialog);
  if (!layoutText_.empty()) dialog->SetWindowText(layoutText_.c_str());
  if (Placeable(layoutPosition_))
    dialog->SetWindowPos(nullptr, 0, 0, layoutPosition_.right - layoutPosition_.left,
                         layoutPosition_.bottom - layoutPosition_.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

}  // namespace rx
