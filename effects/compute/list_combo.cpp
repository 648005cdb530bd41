/*
 * Each operation picks its mode by testing dialog_: with a dialog it becomes one or two messages
 * through the installed sender, without one it works on strings_ and currentIndex_ under the
 * list's lock. The test comes before the lock, so no message is sent while the lock is held.
 * GetCount, ResetContent and CopyFrom send nothing and touch only what the list itself holds. The
 * sender is one atomic pointer shared by all lists.
 */
#include "effects/compute/list_combo.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "platform/ui/ctl/control_constants.h"

namespace {

std::atomic<ComboBoxListSender> g_sender{nullptr};

bool SameNoCase(const std::string& a, const char* b) {
  // Unequal lengths are ruled out first, so the loop can index both texts with one counter.
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void SetComboBoxListSender(ComboBoxListSender sender) { g_sender.store(sender); }

LRESULT CComboBoxList::Send(int id, UINT message, WPARAM w, LPARAM l) const {
  // One load serves both the null test and the call, so a sender exchanged in between cannot turn
  // the call into one through null.
  const ComboBoxListSender send = g_sender.load();
  return send != nullptr ? send(dialog_, id, message, w, l) : CB_ERR;
}

int CComboBoxList::GetCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(strings_.size());
}

int CComboBoxList::GetCurSel(int id) {
  if (dialog_ != nullptr) return static_cast<int>(Send(id, CB_GETCURSEL, 0, 0));
  std::lock_guard<std::mutex> guard(lock_);
  // The stored index outlives deletions: with 2 selected and two strings left the answer is -1,
  // and a third string makes it 2 again.
  return currentIndex_ >= 0 && currentIndex_ < static_cast<int>(strings_.size()) ? currentIndex_ : -1;
}

int CComboBoxList::SetCurSel(int id, int index) {
  if (dialog_ != nullptr) return static_cast<int>(Send(id, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
  std::lock_guard<std::mutex> guard(lock_);
  if (index < 0 || index >= static_cast<int>(strings_.size())) return -1;
  currentIndex_ = index;
  return index;
}

int CComboBoxList::GetLBText(int id, int index, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (dialog_ != nullptr)
    return static_cast<int>(Send(id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  std::lock_guard<std::mutex> guard(lock_);
  buffer[0] = '\0';
  if (index < 0 || index >= static_cast<int>(strings_.size())) return 0;
  const std::string& s = strings_[static_cast<size_t>(index)];
  // One byte stays free for the terminator: "abcdef" into a size of 4 gives "abc" and returns 3.
  const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int CComboBoxList::FindLocked(int start, const char* text) const {
  if (text == nullptr) return -1;
  const int count = static_cast<int>(strings_.size());
  // A start outside the list means the first string; with 4 strings and start 2 the walk visits 2,
  // 3, 0, 1.
  if (start < 0 || start >= count) start = 0;
  for (int k = 0; k < count; ++k) {
    const int i = (start + k) % count;
    if (SameNoCase(strings_[static_cast<size_t>(i)], text)) return i;
  }
  return -1;
}

int CComboBoxList::FindStringExact(int id, int start, const char* text) {
  if (dialog_ != nullptr)
    return static_cast<int>(Send(id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
  std::lock_guard<std::mutex> guard(lock_);
  return FindLocked(start, text);
}

int CComboBoxList::AddString(int id, const char* text) {
  if (dialog_ != nullptr) return static_cast<int>(Send(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  std::lock_guard<std::mutex> guard(lock_);
  strings_.emplace_back(text != nullptr ? text : "");
  return static_cast<int>(strings_.size()) - 1;
}

int CComboBoxList::InsertString(int id, int index, const char* text) {
  if (dialog_ != nullptr)
    return static_cast<int>(Send(id, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  std::lock_guard<std::mutex> guard(lock_);
  const size_t before = strings_.size();
  const std::string copy = text != nullptr ? text : "";
  if (index < 0 || index >= static_cast<int>(before))
    strings_.push_back(copy);
  else
    strings_.insert(strings_.begin() + index, copy);
  // An appended string also reports the index asked for: 9 on a list of 3 returns 9, though the
  // string sits at 3.
  return strings_.size() == before + 1 ? index : -1;
}

int CComboBoxList::DeleteString(int id, const char* text) {
  if (dialog_ != nullptr) {
    // A start of -1 makes the control search from its first item.
    const LRESULT found = Send(id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    return found == CB_ERR ? -1 : static_cast<int>(Send(id, CB_DELETESTRING, static_cast<WPARAM>(found), 0));
  }
  std::lock_guard<std::mutex> guard(lock_);
  const int found = FindLocked(0, text);
  if (found < 0) return -1;
  // The first match from the head: the one FindLocked gave from start 0.
  strings_.erase(strings_.begin() + found);
  return found;
}

void CComboBoxList::ResetContent() {
  std::lock_guard<std::mutex> guard(lock_);
  // currentIndex_ keeps its value, so GetCurSel answers -1 until the list has grown past it again.
  strings_.clear();
}

void CComboBoxList::CopyFrom(const CComboBoxList& other) {
  // Copying a list to itself would lock the same mutex twice.
  if (&other == this) return;
  // Both locks at once, in one order whoever copies whom.
  std::scoped_lock guard(lock_, other.lock_);
  strings_ = other.strings_;
  currentIndex_ = other.currentIndex_;
  dialog_ = other.dialog_;
}
