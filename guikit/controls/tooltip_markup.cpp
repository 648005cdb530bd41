/*
 * Translates tooltip markup into text with link markers, and reads style values from an ini
 * section into a style record. The translator walks the text once, handing section names to the
 * sink in text order and writing a marker only for a link the sink accepts, so the n-th marker
 * belongs to the n-th accepted link. The number and colour readers tell a missing key from an
 * empty one by a default text. QVToolTipReadStyle builds on both and changes only the fields whose
 * keys could be read, so sections can be applied one over another.
 */
#include "guikit/controls/tooltip_markup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "guikit/framework/ini_reader.h"

namespace rx {

namespace {

// The casts keep bytes above 127 from reaching toupper as negative values, which it does not
// allow.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The INI="..." value of a tag; empty without one or without its closing
// quote inside the tag.
std::string SectionOf(std::string_view tag) {
  for (size_t i = 0; i + 5 <= tag.size(); ++i) {
    // The key is matched in any letter case and anywhere in the tag, and the first match decides.
    if (!StartsNoCase(tag.substr(i), "INI=\"")) continue;
    const size_t start = i + 5;
    const size_t quote = tag.find('"', start);
    if (quote == std::string_view::npos) return {};
    std::string_view value = tag.substr(start, quote - start);
    if (value.size() > size_t(kQVTTMaxSectionName)) value = value.substr(0, kQVTTMaxSectionName);
    return std::string(value);
  }
  return {};
}

// The next place of `what` at or after a position that only grows: one
// search serves every later call until it is passed, so that a text of many
// "&" or unclosed tags is read in one sweep, not once per tag.
class NextOf {
 public:
  // Positions passed to From must not decrease. A result of npos is kept for good, since a later
  // start cannot find what an earlier one missed.
  NextOf(std::string_view text, std::string_view what) : text_(text), what_(what) {}
  size_t From(size_t from) {
    if (!known_ || (at_ != std::string_view::npos && at_ < from)) {
      at_ = text_.find(what_, from);
      known_ = true;
    }
    return at_;
  }

 private:
  std::string_view text_, what_;
  size_t at_ = std::string_view::npos;
  bool known_ = false;
};

// Plain text: entities, and the marker bytes of the caller's text left out.
void CopyPlain(std::string_view text, std::string* out) {
  NextOf semicolon(text, ";");
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      const size_t semi = semicolon.From(i + 1);
      if (semi != std::string_view::npos) {
        // The characters between are copied as they stand, not looked up as names: "&<;" gives "<"
        // and "&lt;" gives "lt". An "&" with no ";" after it is kept as an ordinary character.
        for (size_t k = i + 1; k < semi; ++k)
          if (text[k] != kQVTTPictureLinkMarker && text[k] != kQVTTTextLinkMarker) out->push_back(text[k]);
        i = semi;
        continue;
      }
    }
    // A marker byte from the caller would count as a link in the layout and shift the numbers of
    // all links after it.
    if (c == kQVTTPictureLinkMarker || c == kQVTTTextLinkMarker) continue;
    out->push_back(c);
  }
}

}  // namespace

std::string QVToolTipTranslateMarkup(std::string_view text, QVToolTipMarkupSink* sink) {
  std::string out;
  out.reserve(text.size());
  NextOf semicolon(text, ";"), closing(text, "</");
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '&') {
      // An entity may hide a "<": it is text, not a tag.
      const size_t semi = semicolon.From(i + 1);
      if (semi != std::string_view::npos) {
        // The piece passed on includes the ";", which CopyPlain needs to recognise the entity.
        CopyPlain(text.substr(i, semi - i + 1), &out);
        i = semi + 1;
        continue;
      }
    }
    if (c != '<') {
      if (c != kQVTTPictureLinkMarker && c != kQVTTTextLinkMarker) out.push_back(c);
      ++i;
      continue;
    }
    const size_t gt = text.find('>', i + 1);
    if (gt == std::string_view::npos) {  // no end: the rest is text
      CopyPlain(text.substr(i), &out);
      break;
    }
    const std::string_view tag = text.substr(i + 1, gt - i - 1);
    if (!tag.empty() && tag[0] == '/') {
      // These tags stand alone and act at once through the sink. Whatever their name, they leave
      // nothing in the text, so a stray "</b>" vanishes.
      const std::string section = SectionOf(tag);
      if (sink && !section.empty()) {
        if (StartsNoCase(tag, "/TT_STYLE"))
          sink->ApplyStyleSection(section);
        else if (StartsNoCase(tag, "/TT_STATIC"))
          sink->AddStaticSection(section);
      }
      i = gt + 1;
      continue;
    }
    // The next "</" ends the element whatever name follows it, so elements do not nest: tags
    // inside the content are copied as text.
    const size_t close = closing.From(gt + 1);
    if (close == std::string_view::npos) {  // an element never closed: text
      // Only the opening tag is copied here; what follows it is still read as markup.
      CopyPlain(text.substr(i, gt - i + 1), &out);
      i = gt + 1;
      continue;
    }
    const size_t closeEnd = text.find('>', close + 2);
    const std::string_view content = text.substr(gt + 1, close - gt - 1);
    const std::string section = SectionOf(tag);
    const bool textLink = StartsNoCase(tag, "TL"), pictureLink = StartsNoCase(tag, "GL");
    // Without a section the tag is dropped and its content stays, so "<b>hi</b>" gives "hi". With
    // a section, only TL and GL elements have an effect.
    if (section.empty()) {
      CopyPlain(content, &out);
    } else if (textLink || pictureLink) {
      std::string plain;
      CopyPlain(content, &plain);
      // For an accepted link "a<TL INI="x">b</TL>c" becomes "a", the marker and "c"; the "b" goes
      // to the sink alone. If the link is refused or there is no sink, neither marker nor content
      // is written.
      if (sink && sink->AddLinkSection(pictureLink, section, plain))
        out.push_back(pictureLink ? kQVTTPictureLinkMarker : kQVTTTextLinkMarker);
    }
    i = closeEnd == std::string_view::npos ? text.size() : closeEnd + 1;
  }
  return out;
}

bool QVToolTipReadNumbers(CQVIniFileReader& ini, const char* section, const char* key, int out[4], int* count) {
  static const char kMissing[] = "\x7f<missing>";
  // The buffer has room for one character past the limit, so a value that is too long can be told
  // from one of exactly 127.
  char value[kQVTTMaxKeyValue + 2];
  ini.GetString(section, key, kMissing, value, int(sizeof value));
  if (std::strcmp(value, kMissing) == 0) return false;
  if (std::strlen(value) > size_t(kQVTTMaxKeyValue)) return false;
  int n = 0;
  const char* p = value;
  for (int k = 0; k < 4; ++k) out[k] = 0;
  while (*p && n < 4) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long long v = 0;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      digits = true;
      // Digits stop counting once v reaches the int maximum, so v cannot overflow however long the
      // number is. 99999999999 ends as 2147483647, and its negative also fits an int.
      if (v < 0x7FFFFFFFLL) v = v * 10 + (*p - '0');
      ++p;
    }
    if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
    // A part without digits counts as 0 and anything after the digits is skipped up to the comma:
    // "3,x,5px" gives 3, 0, 5 and a count of 3.
    out[n++] = int(negative ? -v : v);
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
    else if (!digits) break;
  }
  if (count) *count = n;
  return true;
}

bool QVToolTipReadColour(CQVIniFileReader& ini, const char* section, const char* key, COLORREF* out) {
  char value[kQVTTMaxKeyValue + 2];
  static const char kMissing[] = "\x7f<missing>";
  ini.GetString(section, key, kMissing, value, int(sizeof value));
  if (std::strcmp(value, kMissing) == 0 || std::strlen(value) > size_t(kQVTTMaxKeyValue)) return false;
  int parts[3] = {};
  int n = 0;
  const char* p = value;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    // Each part must start with a digit, which rules out signs, empty parts and a trailing comma:
    // " 1 , 2,3" is read, "1,2,3," is not.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      v = v * 10 + (*p++ - '0');
      // Stopping at the first value above 255 also keeps v from overflowing on a long run of
      // digits.
      if (v > 255) return false;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (n >= 3) return false;
    parts[n++] = int(v);
    if (*p == 0) break;
    if (*p != ',') return false;
    ++p;
  }
  if (n != 3) return false;
  *out = RGB(parts[0], parts[1], parts[2]);
  return true;
}

void QVToolTipReadStyle(CQVIniFileReader& ini, const char* section, QVToolTipStyle* s) {
  if (!section || !s) return;
  int raw[4];
  int v[4];
  int n = 0;
  // Sizes beyond any screen are cut, so that the layout's sums of a few of
  // them cannot overflow whatever the file says.
  auto read = [&](const char* key) {
    // On failure v still holds the numbers of an earlier key, so it may be used only after read
    // has returned true.
    if (!QVToolTipReadNumbers(ini, section, key, raw, &n)) return false;
    for (int k = 0; k < 4; ++k) v[k] = raw[k] < -kQVTTMaxSize ? -kQVTTMaxSize : raw[k] > kQVTTMaxSize ? kQVTTMaxSize : raw[k];
    return true;
  };
  auto extent = [](int x) { return std::clamp(x, 0, kQVTTMaxExtent); };
  // The order is left, top, right, bottom. Parts left out are 0, so a spacing of "5" sets the left
  // side to 5 and clears the other three.
  auto extents = [&] { return RECT{extent(v[0]), extent(v[1]), extent(v[2]), extent(v[3])}; };
  QVToolTipReadColour(ini, section, "TT_BORDERCOLOR", &s->borderColour);
  if (read("TT_BORDERSIZE")) s->borderSize = extent(v[0]);
  if (read("TT_DWSTYLE")) s->styleFlags = UINT(v[0]);
  if (read("TT_SPACING")) s->spacing = extents();
  // This is not raised to 0 as the extents are, because a negative width means that no width is
  // forced.
  if (read("TT_FORCEDWIDTH")) s->forcedWidth = v[0];
  if (read("TT_ROUNDED")) s->rounding = SIZE{extent(v[0]), extent(v[1])};
  struct Band {
    const char* prefix;
    QVToolTipBand* band;
  } bands[] = {{"TT_HR_", &s->header}, {"TT_BR_", &s->body}, {"TT_FR_", &s->footer}};
  for (const Band& b : bands) {
    const std::string p = b.prefix;
    QVToolTipReadColour(ini, section, (p + "BGCOLOR").c_str(), &b.band->background);
    QVToolTipReadColour(ini, section, (p + "FGCOLOR").c_str(), &b.band->foreground);
    QVToolTipReadColour(ini, section, (p + "BORDERCOLOR").c_str(), &b.band->borderColour);
    if (read((p + "BORDERSIZE").c_str())) b.band->borderSize = extent(v[0]);
    if (read((p + "ALIGNMENT").c_str())) b.band->alignment = v[0];
    // The count may exceed the number of lines in the text or be negative; the layout clamps it
    // for header and footer.
    if (read((p + "NUMOFLINES").c_str())) b.band->lines = v[0];
    if (read((p + "SPACING").c_str())) b.band->spacing = extents();
  }
}

}  // namespace rx
