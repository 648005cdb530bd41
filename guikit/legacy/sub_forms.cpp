/*
 * Destroys each dialog's window in the destructor body, while the dialog objects still exist,
 * because the vector deletes those objects only afterwards.
 */
#include "guikit/legacy/sub_forms.h"

namespace rx {

CSubFormCollection::~CSubFormCollection() {
  for (auto& form : forms_)
    if (form && form->GetSafeHwnd()) form->DestroyWindow();
}

int CSubFormCollection::Add(std::unique_ptr<CDialog> form) {
  forms_.push_back(std::move(form));
  return int(forms_.size()) - 1;
}

CDialog* CSubFormCollection::At(int index) const {
  return index >= 0 && index < Count() ? forms_[size_t(index)].get() : nullptr;
}

}  // namespace rx
