#include "guikit/framework/skin_data.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "guikit/framework/ini_reader.h"
#include "platform/base/folders.h"

namespace rx {
namespace {

// Values longer than this are cut, as the description's readers always did.
constexpr int kValueBuffer = 128;

struct SkinDescription {
  std::unique_ptr<CQVIniFileReader> reader;  // null until the first lookup
};

SkinDescription& Description() {
  static SkinDescription description;
  return description;
}


CQVIniFileReader& Reader() {
  SkinDescription& d = Description();
  if (!d.reader) {
    d.reader = std::make_unique<CQVIniFileReader>();
    // A missing description leaves the reader closed: every key is missing.
    (void)d.reader->Open(GetSkinDescriptionPath().c_str());
  }
  return *d.reader;
}

// One field: blanks and a sign, then decimal digits up to the first other
// character; no digits gives 0. Saturates rather than overflowing.
int ParseField(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  long long v = 0;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
    v = v * 10 + (field[i] - '0');
    if (v > 0x7FFFFFFFLL) v = 0x80000000LL;
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<int>(v);
}

}  // namespace

int CropDIB(CQV_DIB* destination, const CQV_DIB& source, int left, int top, int right, int bottom) {
  if (!destination) return 0;
  CQV_DIB crop;
  if (!crop.CopySection(source, RECT{left, top, right, bottom})) return 0;
  *destination = crop;
  return 1;
}

void SetSkinFolder(const std::string& folder) {
  SetBitmapsFolder(folder);
  Description().reader.reset();
}

void ReloadSkinDescription() { Description().reader.reset(); }

std::string GetSkinDescriptionPath() { return GetBitmapsFolder() + "Surface.ini"; }

int ParseSkinValueText(const char* text, int values[4]) {
  if (!values) return 0;
  values[0] = 0, values[1] = 0, values[2] = 1, values[3] = 1;
  if (!text) return 0;
  size_t length = 0;
  while (length < size_t(kValueBuffer - 1) && text[length]) ++length;
  if (length == 0) return 0;
  values[2] = values[3] = 0;
  const std::string_view view(text, length);
  int count = 0;
  size_t start = 0;
  while (start <= view.size() && count < 4) {
    size_t end = view.find(',', start);
    if (end == std::string_view::npos) end = view.size();
    if (end > start) values[count++] = ParseField(view.substr(start, end - start));
    start = end + 1;
  }
  return 1;
}

int GetSkinValues(const char* section, const char* key, int values[4]) {
  if (!values) return 0;
  values[0] = 0, values[1] = 0, values[2] = 1, values[3] = 1;
  if (!section || !key) return 0;
  char buffer[kValueBuffer];
  const int length = Reader().GetString(section, key, "", buffer, kValueBuffer);
  if (length <= 0) return 0;
  buffer[std::min(length, kValueBuffer - 1)] = '\0';
  return ParseSkinValueText(buffer, values);
}

int GetSkinRect(const char* section, const char* key, RECT* rect) {
  if (!rect) return 0;
  int offset[4];
  int dx = 0, dy = 0;
  if (GetSkinValues(section, "SectionOffset", offset)) dx = offset[0], dy = offset[1];
  int v[4];
  const int found = GetSkinValues(section, key, v);
  *rect = RECT{v[0], v[1], v[2], v[3]};
  if (found && rect->bottom > 0) MoveSkinRect(rect, dx, dy);
  return found;
}

void MoveSkinRect(RECT* rect, int dx, int dy) {
  if (!rect) return;
  auto move = [](LONG* side, int by) {
    const int64_t v = int64_t(*side) + by;
    *side = LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  move(&rect->left, dx), move(&rect->right, dx);
  move(&rect->top, dy), move(&rect->bottom, dy);
}

}  // namespace rx
