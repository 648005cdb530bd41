#pragma once
// The copy of a project's tracks that a destructive range edit keeps while
// it runs, so that an edit failing half way (a page that cannot be written,
// no memory, a track that cannot grow) or an Escape that would leave the
// project inconsistent puts back every value and every track size.
// User-interface thread.
#include <cstdint>
#include <vector>

#include "engine/core/records.h"

namespace rx {

class RangeBackup {
 public:
  RangeBackup() = default;
  RangeBackup(const RangeBackup&) = delete;
  RangeBackup& operator=(const RangeBackup&) = delete;

  // Copies frames [firstFrame, firstFrame + frames) of every track, each in
  // its own channel count, and remembers every track's size. False (and
  // nothing kept) when the memory cannot be had or a value cannot be read.
  [[nodiscard]] bool Take(ProjektInfo* project, int64_t firstFrame, int64_t frames);
  // Puts the project's length and rate, the track sizes and the copied
  // and writes the pages.
  // False when a value could not be put back or the pages could not be
  // written (the cache then still holds the restored values).
  [[nodiscard]] bool Restore();

  bool Taken() const { return project_ != nullptr; }

 private:
  struct Track {
    SampleInfo* sample = nullptr;
    int64_t size = 0;
    int64_t first = 0;  // interleaved index of the copy
    std::vector<uint8_t> bytes;
  };
  ProjektInfo* project_ = nullptr;
  int64_t length_ = 0;
  int32_t rate_ = 0;
  std::vector<Track> tracks_;
};

// Writes every dirty page of the project; false at a page that cannot be
// written.
[[nodiscard]] bool WriteProjektPages(ProjektInfo* project);

}  // namespace rx
