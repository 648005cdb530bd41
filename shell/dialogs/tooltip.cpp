/*
 * Keeps tool rectangles for hit-testing and one tip text that reaches the screen in two steps.
 * ShowText only records the text; Present compares it with the text handled last and then shows or
 * hides the popup. Cancel clears the text and calls Present itself.
 */
#include "shell/dialogs/tooltip.h"

#include "guikit/controls/tooltip.h"

namespace rx {

namespace {
// The toolkit's tip window as the effect dialogs make theirs.
constexpr UINT kTipClassStyle = 0x1803;
}  // namespace

// Defined here, where CQV_ToolTip is a complete type, because the unique_ptr member must be able
// to delete it.
CToolTip::CToolTip() = default;
CToolTip::~CToolTip() = default;

int CToolTip::AddTool(const RECT& rect, int textId, int type, intptr_t extra) {
  tools_.push_back(Tool{rect, textId, type, extra});
  return static_cast<int>(tools_.size()) - 1;
}

int CToolTip::OnMouseMove(POINT p) {
  current_ = -1;
  for (size_t i = 0; i < tools_.size(); ++i) {
    const RECT& r = tools_[i].rect;
    // Right and bottom edges lie outside; where tools overlap, the one added first wins.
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
  Present();
}

void CToolTip::Present() {
  if (shown_ == presented_) return;
  presented_ = shown_;
  if (presented_.empty()) {
    if (popup_ != nullptr && popup_->GetSafeHwnd() != nullptr) popup_->Hide();
    return;
  }
  if (window_ == nullptr || !::IsWindow(window_)) return;
  if (popup_ == nullptr || popup_->GetSafeHwnd() == nullptr) {
    auto popup = std::make_unique<CQV_ToolTip>();
    if (!popup->Create(CWnd::FromHandle(window_), kTipClassStyle, nullptr)) return;
    popup_ = std::move(popup);
  }
  (void)popup_->ShowText(presented_.c_str(), nullptr, 0);
}

}  // namespace rx
