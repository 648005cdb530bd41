#pragma once
// Rules of the CD layout that the track list and the CD-Text editor check
// typed values against: the ISRC form and the CD-Text genre table. Any
// thread (no state).
#include <cstddef>
#include <cstdint>

namespace rx {

// 1 for an empty text (one of spaces only is emptied) or twelve characters:
// five letters or digits (letters made upper case in place) and seven
// digits; else 0 and the text unchanged. `text` is zero-terminated.
[[nodiscard]] int IsValidIsrc(char* text);

inline constexpr int kCdTextGenreCount = 29;
// Entry `index` of the CD-Text genre table (0 "Not used", 1 "Not defined",
// 2 "Adult Contemporary" ...): its code and name. 0 past the table (and
// for a negative index), else 1.
[[nodiscard]] int GetCdTextGenre(int index, uint16_t* code, const char** name);

// The ID3v1 genre names, "Blues" first; null past the list.
inline constexpr int kId3GenreCount = 80;
[[nodiscard]] const char* GetId3GenreName(int index);

}  // namespace rx
