#include "shell/dialogs/tooltip.h"

namespace rx {

int CToolTip::AddTool(const RECT& rect, int textId, int type, intptr_t extra) {
  tools_.push_back(Tool{rect, textId, type, extra});
  return static_cast<int>(tools_.size()) - 1;
}

int CToolTip::OnMouseMove(POINT p) {
  current_ = -1;
  for (size_t i = 0; i < tools_.size(); ++i) {
    const RECT& r = tools_[i].rect;
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      current_ = static_cast<int>(i);
      break;
    }
  }
  return current_;
}

void CToolTip::ShowText(const char* text, int x, int y) {
  shown_ = text != nullptr ? text : "";
  at_ = POINT{x, y};
}

void CToolTip::Cancel() {
  shown_.clear();
  current_ = -1;
}

}  // namespace rx
