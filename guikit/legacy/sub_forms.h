#pragma once
// The child dialogs a dialog shows one at a time (the parametric equaliser
// and echo dialogs): owned here, their windows destroyed and the objects
// deleted with the collection. User-interface thread only.
#include <memory>
#include <vector>

#include "platform/ui/dlg/cdialog.h"

namespace rx {

class CSubFormCollection {
 public:
  CSubFormCollection() = default;
  virtual ~CSubFormCollection();
  CSubFormCollection(const CSubFormCollection&) = delete;
  CSubFormCollection& operator=(const CSubFormCollection&) = delete;

  // Takes the dialog; its index.
  int Add(std::unique_ptr<CDialog> form);
  [[nodiscard]] CDialog* At(int index) const;
  [[nodiscard]] int Count() const { return int(forms_.size()); }
  // -1 for none.
  int current = -1;
  // Kept for the owning dialog.
  int value1 = 0, value2 = 0, value3 = 0, value4 = 0;
  bool flag = false;

 private:
  std::vector<std::unique_ptr<CDialog>> forms_;
};

}  // namespace rx
