/*
 * Owns at most one dlopen handle. Load turns the requested name into a list of candidates and
 * keeps the first that opens; ResolveAddress then looks symbols up in that handle. Addresses it
 * returned must not be used once the library is unloaded, which a new Load, a move assignment or
 * destruction also does.
 */
#include "platform/base/dynlib.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

#include "platform/base/folders.h"

namespace rx::platform {
namespace {
// The suffix must be in lower case, since only the characters of s are folded: "Foo.DLL" matches
// ".dll".
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  const std::string suf(suffix);
  if (s.size() < suf.size()) return false;
  for (size_t i = 0; i < suf.size(); ++i) {
    const char a = s[s.size() - suf.size() + i];
    const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
    if (lower != suf[i]) return false;
  }
  return true;
}

// The names tried for one requested name, in order.
std::vector<std::string> Candidates(const std::string& name) {
  std::vector<std::string> names{name};
  if (EndsWithNoCase(name, ".dll")) {
    const std::string stem = name.substr(0, name.size() - 4);
    names.push_back("lib" + stem + ".so");
    names.push_back(stem + ".so");
  }
  if (name.find('/') != std::string::npos) return names;
  std::vector<std::string> all = names;
  // "Foo.dll" yields up to nine candidates: three bare spellings, then three in each folder.
  for (const std::string& folder : {ProgramFolder(), SettingsFolder()}) {
    if (folder.empty()) continue;
    for (const std::string& n : names) all.push_back(folder + "/" + n);
  }
  return all;
}
}  // namespace

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      loadedName_(std::move(other.loadedName_)),
      error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    loadedName_ = std::move(other.loadedName_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::Load(const std::string& name) {
  // Comes before the search, so a failed Load also leaves no library loaded.
  Unload();
  error_.clear();
  if (name.empty()) {
    error_ = "no library name";
    return false;
  }
  std::string firstError;
  for (const std::string& candidate : Candidates(name)) {
    dlerror();
    if (void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      handle_ = h;
      loadedName_ = candidate;
      return true;
    }
    // Keeps the error for the name as the caller wrote it; later candidates are derived from it.
    if (firstError.empty()) {
      const char* e = dlerror();
      firstError = e ? e : "cannot load";
    }
  }
  error_ = "library \"" + name + "\" cannot be loaded: " + firstError;
  return false;
}

void DynamicLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  loadedName_.clear();
}

void* DynamicLibrary::ResolveAddress(const std::string& symbol) {
  if (!handle_) {
    error_ = "entry point \"" + symbol + "\": no library loaded";
    return nullptr;
  }
  // A symbol's value may itself be null, so dlerror decides whether the lookup failed; this call
  // clears any older error first.
  dlerror();
  void* p = dlsym(handle_, symbol.c_str());
  if (const char* e = dlerror()) {
    error_ = "entry point \"" + symbol + "\" not found in " + loadedName_ + ": " + e;
    return nullptr;
  }
  if (!p) {
    error_ = "entry point \"" + symbol + "\" is null in " + loadedName_;
    return nullptr;
  }
  error_.clear();
  return p;
}

}  // namespace rx::platform
