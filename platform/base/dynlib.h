#pragma once
// Optional outside libraries are loaded by name at run time and every entry
// point is resolved by name; a missing library or entry point is an error
// value with a readable text, never a crash.
#include <string>

namespace rx::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // Loads a library. A name with a '/' is a path; a bare name is looked up
  // by the system loader, then beside the program and in the settings folder.
  // A Windows-style name "Foo.dll" is also tried as "libFoo.so" and "Foo.so".
  // False with ErrorText() set when nothing loads. Unloads a library loaded
  // before.
  bool Load(const std::string& name);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  // The path or name that was loaded.
  const std::string& LoadedName() const { return loadedName_; }
  // Why the last Load or Resolve failed; empty after success.
  const std::string& ErrorText() const { return error_; }

  // The address of an entry point, or nullptr (ErrorText() says why).
  void* ResolveAddress(const std::string& symbol);
  template <class T>
  T Resolve(const std::string& symbol) {
    return reinterpret_cast<T>(ResolveAddress(symbol));
  }

 private:
  void* handle_ = nullptr;
  std::string loadedName_;
  std::string error_;
};

}  // namespace rx::platform
