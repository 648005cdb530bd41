/*
 * Stores anchoring rules in sets and applies the current set to live windows. AddRule checks and
 * packs a rule; ApplyLayout unpacks it, moves each control against its reference or the attached
 * dialog, and repaints in a second pass. Window objects are held by plain pointer, so they must
 * outlive the rules that name them.
 */
#include "guikit/framework/layout_engine.h"

#include "guikit/framework/control_identification.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

BOOL CQVLayoutManager::AttachWindow(CWnd* window) {
  if (window == nullptr) return FALSE;
  window_ = window;
  current_ = 0;
  return TRUE;
}

BOOL CQVLayoutManager::AddRule(UINT setIndex, CWnd* reference, CWnd* control, BYTE leftEdge, BYTE topEdge,
                               BYTE rightEdge, BYTE bottomEdge, UINT flags, int marginLeft, int marginTop,
                               int marginRight, int marginBottom) {
  constexpr BYTE kVertical = 0x4 | 0x8, kHorizontal = 0x1 | 0x2;
  // Checked before a set is created, so a refused rule leaves no empty set behind.
  if ((leftEdge & kVertical) || (rightEdge & kVertical) || (topEdge & kHorizontal) || (bottomEdge & kHorizontal))
    return FALSE;
  if (setIndex > sets_.size()) return FALSE;
  if (setIndex == sets_.size()) {
    sets_.emplace_back();
    sets_.back().reserve(10);
  }
  QVLayoutRule rule;
  rule.control = control;
  rule.reference = reference;
  // Codes 0x1, 0x4, 0x2, 0x8 for left, top, right, bottom pack to 0x01040208; ApplyLayout shifts
  // them out in the same order.
  rule.edges = (UINT(leftEdge) << 24) | (UINT(topEdge) << 16) | (UINT(rightEdge) << 8) | bottomEdge;
  rule.flags = flags;
  rule.margins[0] = marginLeft;
  rule.margins[1] = marginTop;
  rule.margins[2] = marginRight;
  rule.margins[3] = marginBottom;
  std::vector<QVLayoutRule>& set = sets_[setIndex];
  bool known = false;
  for (const QVLayoutRule& r : set) known = known || r == rule;
  if (!known) set.push_back(rule);
  return set.empty() ? FALSE : TRUE;
}

BOOL CQVLayoutManager::ApplyLayout() {
  if (current_ >= sets_.size()) return TRUE;
  const std::vector<QVLayoutRule>& set = sets_[current_];
  for (const QVLayoutRule& r : set) {
    HWND control = r.control ? r.control->GetSafeHwnd() : nullptr;
    // A control or reference without a window handle skips just this rule.
    if (control == nullptr) continue;
    const UINT codes[4] = {(r.edges >> 24) & 0xFF, (r.edges >> 16) & 0xFF, (r.edges >> 8) & 0xFF, r.edges & 0xFF};
    if (r.reference != nullptr) {
      HWND reference = r.reference->GetSafeHwnd();
      if (reference == nullptr) continue;
      QVGUIAnchorToWindow(control, reference, codes, r.flags, r.margins, SWP_NOREDRAW);
    } else {
      HWND dialog = window_ ? window_->GetSafeHwnd() : nullptr;
      if (dialog == nullptr) continue;
      QVGUIAnchorToClient(control, dialog, codes, r.flags, r.margins, SWP_NOREDRAW);
    }
  }
  // Placement used SWP_NOREDRAW, so without this pass the moved windows would not be repainted.
  // Waiting until all are placed avoids painting intermediate positions.
  for (const QVLayoutRule& r : set) {
    for (CWnd* w : {r.control, r.reference}) {
      if (w == nullptr || w->GetSafeHwnd() == nullptr) continue;
      if (auto* id = dynamic_cast<CIQV_ControlIdentification*>(w)) id->Redraw(1);
      else ::InvalidateRect(w->GetSafeHwnd(), nullptr, FALSE);
    }
  }
  return TRUE;
}

}  // namespace rx
