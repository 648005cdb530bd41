#pragma once
// The toolkit's one timer object and its exception type. Only one timer
// object may live at a time; a second is refused with CQVTextException.
#include <cstdint>
#include <string>

namespace rx {

// The toolkit's only exception: one printf-formatted text, cut to 511
// characters.
class CQVTextException {
 public:
  explicit CQVTextException(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual ~CQVTextException() = default;
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class CQVTimerObject {
 public:
  // Throws CQVTextException while another instance lives.
  CQVTimerObject();
  virtual ~CQVTimerObject();
  CQVTimerObject(const CQVTimerObject&) = delete;
  CQVTimerObject& operator=(const CQVTimerObject&) = delete;

  // The number of thread timers registered (the program registers none).
  [[nodiscard]] static size_t RegisteredTimers();
};

}  // namespace rx
