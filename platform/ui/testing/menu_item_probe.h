#pragma once
// A menu item as an update handler leaves it: whether it was enabled and
// checked (-1 where the handler did not say). Interface thread.
#include "platform/ui/menu/cmdui.h"

namespace rx::ui::testing {

class MenuItemProbe : public CCmdUI {
 public:
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
  void SetRadio(BOOL) override {}
  void SetText(const char*) override {}
};

}  // namespace rx::ui::testing
