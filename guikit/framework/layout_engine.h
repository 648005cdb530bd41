#pragma once
// Keeps the controls of a resizable skinned dialog anchored: each rule ties
// the edges of one control to the edges, centre or a percentage of another
// control or of the dialog's client area. The designer feeds one rule set per
// alignment block of a layout file; only the first set is applied. It moves
// and sizes existing windows and makes none.
//
// User-interface thread only.
#include <cstddef>
#include <vector>

#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

struct QVLayoutRule {
  CWnd* control = nullptr;
  CWnd* reference = nullptr;  // null: the attached dialog's client area
  UINT edges = 0;             // left, top, right, bottom edge codes, highest byte first
  UINT flags = 0;
  int margins[4] = {0, 0, 0, 0};
  bool operator==(const QVLayoutRule& o) const {
    return control == o.control && reference == o.reference && edges == o.edges && flags == o.flags &&
           margins[0] == o.margins[0] && margins[1] == o.margins[1] && margins[2] == o.margins[2] &&
           margins[3] == o.margins[3];
  }
};

class CQVLayoutManager {
 public:
  CQVLayoutManager() = default;
  virtual ~CQVLayoutManager() = default;

  // FALSE (nothing changes) for a null window.
  BOOL AttachWindow(CWnd* window);
  // FALSE for a vertical code on a horizontal edge or the other way round,
  // or a set index past the next new set. A rule equal to one in the set is
  // stored once. TRUE when the set holds a rule.
  BOOL AddRule(UINT setIndex, CWnd* reference, CWnd* control, BYTE leftEdge, BYTE topEdge, BYTE rightEdge,
               BYTE bottomEdge, UINT flags, int marginLeft, int marginTop, int marginRight, int marginBottom);
  // Places every control of the current set in order, then repaints them.
  virtual BOOL ApplyLayout();

  [[nodiscard]] int SetCount() const { return int(sets_.size()); }
  [[nodiscard]] const std::vector<QVLayoutRule>& Rules(int set) const { return sets_[size_t(set)]; }

 private:
  std::vector<std::vector<QVLayoutRule>> sets_;
  size_t current_ = 0;
  CWnd* window_ = nullptr;
};

}  // namespace rx
