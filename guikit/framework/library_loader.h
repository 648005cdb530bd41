#pragma once
// An optional library held for as long as the object lives. Libraries the
// toolkit asks for by their system name are served from a built-in table of
// our own drawing layer; anything else loads only from an absolute path, so
// that no library is picked up from the current directory or a search path.
#include <string>

#include "platform/base/dynlib.h"

namespace rx {

class CQVDLL {
 public:
  explicit CQVDLL(const char* name);
  virtual ~CQVDLL() = default;
  CQVDLL(const CQVDLL&) = delete;
  CQVDLL& operator=(const CQVDLL&) = delete;

  // The entry point, or null (also when nothing was loaded).
  [[nodiscard]] void* GetProcAddress(const char* name);
  [[nodiscard]] bool IsLoaded() const { return builtIn_ >= 0 || library_.IsLoaded(); }

 private:
  std::string name_;
  int builtIn_ = -1;  // index into the built-in table
  platform::DynamicLibrary library_;
};

}  // namespace rx
