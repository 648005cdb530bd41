/*
 * Converts text between UTF-8, Windows-1252 and UTF-16, and finds where UTF-8 text can be cut
 * without splitting a character. The code that walks UTF-8 decodes through DecodeOne, except
 * Utf8CutLength, which looks at byte classes near the cut only. DecodeOne reports malformed input
 * as length 0; the checks turn that into false, the converters into a replacement character and a
 * step of one byte. Nothing here keeps state between calls.
 */
#include "platform/base/textcodec.h"

#include <cstdint>

namespace rx::platform {
namespace {
// Windows-1252 0x80..0x9F; the undefined bytes keep their C1 value.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks the sequence length by the size of cp and spreads its bits six to a continuation byte:
// 0x20AC takes the three-byte branch and gives E2 82 AC. It does not reject surrogates or values
// above 0x10FFFF, so the caller must pass valid code points.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when malformed.
size_t DecodeOne(std::string_view s, size_t i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len = 0;
  uint32_t min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to s[i + len - 1]; a sequence cut off by the end of
  // the text counts as malformed.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  // min rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach.
  // On this and the other failures cp may hold a partial value, so callers test the length first.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Code points below 0x80 and from 0xA0 to 0xFF equal their byte; the rest are searched in kHigh,
// so 0x20AC at index 0 gives 0x80. U+0080 is not in the table and gives -1.
int Cp1252Byte(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == cp) return 0x80 + k;
  return -1;
}
}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeOne(bytes, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    AppendUtf8(out, (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lossless) {
  std::string out;
  out.reserve(text.size());
  bool ok = true;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t n = DecodeOne(text, i, cp);
    if (n == 0) {
      ok = false;
      out += '?';
      // Steps over one byte only, so a good character right after a broken lead survives: E2 41
      // becomes "?A". A three-byte character that lost its last byte gives two question marks.
      ++i;
      continue;
    }
    i += n;
    const int b = Cp1252Byte(cp);
    if (b < 0) {
      ok = false;
      out += '?';
    } else {
      out += static_cast<char>(b);
    }
  }
  if (lossless) *lossless = ok;
  return out;
}

size_t Utf8CutLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t n = limit;
  // Back over continuation bytes to the lead byte of the character that
  // the cut would split; a run of more than three is not one character.
  size_t back = 0;
  while (n > 0 && back < 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n, ++back;
  if (n < limit) {
    // With the bytes 61 E2 82 AC and limit 3, the loop backs from AC to E2 at n = 1; 1 + 3 exceeds
    // 3, so the cut is at 1.
    const auto lead = static_cast<unsigned char>(text[n]);
    const bool isLead = lead >= 0xC2 && lead <= 0xF4;
    const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Stray continuation bytes after a whole character are cut as bytes.
    if (!isLead || n + length <= limit) return limit;
  }
  return n;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeOne(text, i, cp);
    if (n == 0) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += n;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // The 20 bits above 0x10000 are split ten and ten: U+1F600 leaves 0xF600, which gives D83D
      // and DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

bool FitsCp1252(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeOne(text, i, cp);
    if (n == 0 || Cp1252Byte(cp) < 0) return false;
    i += n;
  }
  return true;
}

std::string DecodeText8(std::string_view bytes) {
  // When the rest after the mark is not valid UTF-8, the whole input falls through to Windows-1252
  // and the mark's three bytes are converted as characters too.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF" && IsValidUtf8(bytes.substr(3)))
    return std::string(bytes.substr(3));
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Cp1252ToUtf8(bytes);
}

}  // namespace rx::platform
