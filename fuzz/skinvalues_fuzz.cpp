// Any bytes as the skin description Surface.ini: the value reader on the raw
// text, then the lookups the older skinned windows make (rectangles with the
// section offset, colours, picture elements, texts).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "guikit/legacy/skin_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int v[4];
  (void)rx::ParseSkinValueText(text.c_str(), v);
  const std::string& folder = rx::fuzz::InputFolder();
  if (!rx::fuzz::WriteInputFile(folder + "Surface.ini", text)) return 0;
  // The numbers are read once per folder: setting it drops the copy.
  rx::SetSkinFolder(folder);
  static const char* const kSections[] = {"Knob", "Fader", "Rack"};
  static const char* const kKeys[] = {"rcPlacement", "SectionOffset", "Color", "Thumb"};
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      RECT r;
      (void)rx::GetSkinRect(section, key, &r);
      COLORREF c = 0;
      (void)rx::GetSkinColor(section, key, &c);
      char buffer[rx::kSkinTextSize];
      (void)rx::GetSkinString(section, key, buffer);
    }
    char name[rx::kSkinTextSize];
    RECT placement;
    int fx = 0, fy = 0;
    (void)rx::GetSkinBitmapElement(section, name, &placement, &fx, &fy, TRUE);
  }
  rx::fuzz::ClearInputFolder();
  return 0;
}
