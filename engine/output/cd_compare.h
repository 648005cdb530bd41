#pragma once
// Testing a written CD: the disc is reloaded, read back raw and compared
// sample by sample with the project's own file, the dump of the image that
// was written, or a fresh rendering of the image. A 16-bit sample counts
// as an error when it differs by more than 16. User-interface thread.
#include <string>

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

// Discs found faulty by the test since the program started.
[[nodiscard]] int FaultyCdCount();
// The errors the last test counted (-1 before any).
[[nodiscard]] int LastCdCompareErrors();

}  // namespace rx
