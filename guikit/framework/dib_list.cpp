#include "guikit/framework/dib_list.h"

#include "guikit/framework/dib.h"

namespace rx {

CQV_DIBList::~CQV_DIBList() {
  while (!entries_.empty()) entries_.pop_back();  // last made first
}

CQV_DIB* CQV_DIBList::Acquire(const char* path, bool keep) {
  if (!path || std::string_view(path).size() > kMaxPath) return nullptr;
  for (const auto& e : entries_) {
    if (e->path == path) {
      ++e->uses;
      return e->picture.get();
    }
  }
  auto entry = std::make_unique<Entry>();
  entry->picture = std::make_unique<CQV_DIB>();
  if (!entry->picture->LoadFile(path)) return nullptr;
  entry->path = path;
  entry->keep = keep;
  entry->uses = 1;
  entries_.push_back(std::move(entry));
  return entries_.back()->picture.get();
}

bool CQV_DIBList::Release(CQV_DIB** picture) {
  if (!picture || !*picture) return false;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->picture.get() != *picture) continue;
    if (--(*it)->uses <= 0 && !(*it)->keep) entries_.erase(it);
    *picture = nullptr;
    return true;
  }
  return false;
}

}  // namespace rx
