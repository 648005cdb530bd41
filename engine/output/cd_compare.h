#pragma once
// Testing a written CD: the disc is reloaded, read back raw and compared
// sample by sample with the project's own file, the dump of the image that
// was written, or a fresh rendering of the image. A 16-bit sample counts
// as an error when it differs by more than 16. User-interface thread.
#include <cstdint>
#include <cstdio>
#include <string>

namespace rx::platform::cdrom {
class CSCSICD;
}

namespace rx {

struct ProjektInfo;

// Where the test shows its progress (the window's message bar).
class CdCompareProgress {
 public:
  virtual ~CdCompareProgress() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetRange(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
  // True once the user pressed the window's cancel.
  [[nodiscard]] virtual bool Cancelled() const = 0;
};

inline constexpr int kCdCompareTolerance = 16;

// 1 when the test ran (its result was shown, or the user ended it); 0
// without CD access or when the drive is not supported. `window` may be null.
int TestAndCompareCd(ProjektInfo* project, ProjektInfo* compared, const char* vendor, const char* product,
                     CdCompareProgress* window);

// The comparison loop alone: `sectors` sectors of the disc against the
// reference file's bytes from `start` up to `end` (the file positioned at
// `start`), aligning once on the first sound when the first mismatch comes
// early. The errors counted; -1 when the user ended the test at the error
// question. `cancelled` tells that the window's cancel or Escape stopped it.
int CompareCdWithFile(platform::cdrom::CSCSICD& drive, std::FILE* reference, int64_t start, int64_t end,
                      int32_t sectors, CdCompareProgress* window, bool* cancelled);

// Discs found faulty by the test since the program started.
[[nodiscard]] int FaultyCdCount();
// The errors the last test counted (-1 before any).
[[nodiscard]] int LastCdCompareErrors();

}  // namespace rx
