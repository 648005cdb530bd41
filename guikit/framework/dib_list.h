#pragma once
// The shared picture cache: every user of a skin picture shares one loaded
// copy per path. A picture is freed when its last holder releases it, unless
// the first request asked to keep it.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "guikit/framework/allocator.h"
#include "guikit/framework/dib.h"

namespace rx {


class CQV_DIBList : public CQVGUINoBcAllocer<11> {
 public:
  // Longest path an entry holds.
  static constexpr size_t kMaxPath = 259;

  CQV_DIBList() = default;
  virtual ~CQV_DIBList();
  CQV_DIBList(const CQV_DIBList&) = delete;
  CQV_DIBList& operator=(const CQV_DIBList&) = delete;

  // The shared picture of path (compared exactly), one more holder; null
  // when it cannot be loaded or the path is too long. `keep` counts only on
  // the first request.
  [[nodiscard]] CQV_DIB* Acquire(const char* path, bool keep);
  // Gives one holder's picture back and nulls *picture; false for a picture
  // the cache does not hold.
  bool Release(CQV_DIB** picture);
  [[nodiscard]] size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string path;
    std::unique_ptr<CQV_DIB> picture;
    bool keep = false;
    int uses = 0;
  };
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace rx
