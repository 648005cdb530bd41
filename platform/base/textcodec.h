#pragma once
// Conversions between the program's UTF-8 strings and the 8-bit
// Windows-1252 text of stored files.
#include <string>
#include <string_view>

namespace rx::platform {

// True when bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// Every byte maps to one character; the five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, so nothing is lost.
std::string Cp1252ToUtf8(std::string_view bytes);
// Converts UTF-8 to Windows-1252. Characters without a Windows-1252 form
// (and bytes that are not UTF-8) become '?' and make *lossless false.
std::string Utf8ToCp1252(std::string_view text, bool* lossless = nullptr);
// UTF-16 for the formats that store wide text; characters above U+FFFF
// become surrogate pairs, bytes that are not UTF-8 U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// True when every character of the UTF-8 text has a Windows-1252 form.
bool FitsCp1252(std::string_view text);
// The length of the longest start of the UTF-8 text that has at most
// `limit` bytes and does not end inside a character: the place to cut a
// text for a fixed buffer. Bytes that are not UTF-8 count one each.
size_t Utf8CutLength(std::string_view text, size_t limit);
// Text read from an 8-bit file: UTF-8 (a byte order mark is dropped) when
// the bytes are valid UTF-8, else Windows-1252.
std::string DecodeText8(std::string_view bytes);

}  // namespace rx::platform
