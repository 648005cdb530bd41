/*
 * Resolves entry points by name, either from a built-in table or from a library loaded by absolute
 * path. The constructor settles which source serves the object, and GetProcAddress never falls
 * back from one to the other.
 */
#include "guikit/framework/library_loader.h"

#include <strings.h>

#include <cstring>

#include "platform/ui/gdi/gdi.h"

namespace rx {
namespace {

struct BuiltInEntry {
  const char* name;
  void* address;
};
struct BuiltInLibrary {
  const char* name;
  // Fill both slots: the lookup passes each name to strcmp, which cannot take null.
  BuiltInEntry entries[2];
};

// Alpha blending and keyed blits come from our drawing layer.
const BuiltInLibrary kBuiltIn[] = {
    {"msimg32.dll",
     {{"AlphaBlend", reinterpret_cast<void*>(&::AlphaBlend)},
      {"TransparentBlt", reinterpret_cast<void*>(&::TransparentBlt)}}},
};

}  // namespace

CQVDLL::CQVDLL(const char* name) : name_(name ? name : "") {
  for (size_t i = 0; i < std::size(kBuiltIn); ++i)
    if (strcasecmp(kBuiltIn[i].name, name_.c_str()) == 0) builtIn_ = int(i);
  if (builtIn_ < 0 && !name_.empty() && name_[0] == '/') library_.Load(name_);
}

void* CQVDLL::GetProcAddress(const char* name) {
  if (!name) return nullptr;
  if (builtIn_ >= 0) {
    for (const BuiltInEntry& e : kBuiltIn[builtIn_].entries)
      if (std::strcmp(e.name, name) == 0) return e.address;
    return nullptr;
  }
  return library_.IsLoaded() ? library_.ResolveAddress(name) : nullptr;
}

}  // namespace rx
