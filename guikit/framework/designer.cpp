#include "guikit/framework/designer.h"

#include <algorithm>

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
