/*
 * Works out the status line and the count per kind from the held items, afresh at each call, with
 * nothing cached.
 */
#include "io/online/message_panel.h"

namespace rx {

std::string CQV_NewsFeedControl::StatusText() const {
  if (items_.empty()) return {};
  return items_.size() == 1 ? "1 new message." : std::to_string(items_.size()) + " new messages.";
}

int CQV_NewsFeedControl::CountOfKind(int kind) const {
  if (kind < 1 || kind > 3) return 0;
  int n = 0;
  for (const NewsFeedItem& i : items_) n += i.kind == kind;
  return n;
}

}  // namespace rx
