/*
 * Keeps the listener list in registration order and corrects running walks when entries leave it.
 */
#include "guikit/framework/listener.h"

#include <algorithm>

namespace rx {

int CQV_ListenerAccu::AddListener(CQV_Listener* listener, UINT mask) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].listener == listener) return int(i);
  entries_.push_back({listener, mask});
  return int(entries_.size());
}

BOOL CQV_ListenerAccu::RemoveListener(CQV_Listener* listener) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.listener == listener; });
  if (it == entries_.end()) return FALSE;
  const std::ptrdiff_t removed = it - entries_.begin();
  entries_.erase(it);
  // A walk calling entry 2 while entry 0 is removed drops to 1; its next step reaches 2, the
  // former entry 3.
  for (std::ptrdiff_t* index : walks_)
    if (removed <= *index) --*index;
  return TRUE;
}

}  // namespace rx
