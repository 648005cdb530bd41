/*
 * Checks and normalises a typed ISRC in place and looks up names in two constant genre tables. The
 * lookups test the index first and report a miss by 0 or null. The names they return are string
 * literals: they stay valid for the whole run and must not be freed.
 */
#include "engine/periphery/cd_rules.h"

#include <cctype>
#include <cstring>

namespace rx {

int IsValidIsrc(char* text) {
  if (text == nullptr) return 1;
  const size_t n = std::strlen(text);
  // Also true for a text of length 0, so an empty field counts as valid, just as a null pointer
  // does.
  if (std::strspn(text, " ") == n) {
    text[0] = '\0';
    return 1;
  }
  if (n != 12) return 0;
  for (size_t i = 0; i < 12; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The first five characters may be letters or digits, the other seven digits only:
    // "usabc1234567" passes, "usabc12345x7" does not. The 0x7F limit keeps out accented letters
    // that isalnum accepts in some locales.
    if (i < 5 ? !std::isalnum(c) || c > 0x7F : !std::isdigit(c)) return 0;
  }
  // Upper case is applied only after all twelve characters have passed, so a refused text is left
  // as typed.
  for (size_t i = 0; i < 5; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  return 1;
}

namespace {
// The codes are the table indexes; names as the CD-Text genre list has them.
constexpr const char* kGenreNames[kCdTextGenreCount] = {
    "Not used",       "Not defined",     "Adult Contemporary", "Alternative Rock", "Childrens Music",
    "Classical",      "Contemporary Christian", "Country",    "Dance",            "Easy Listening",
    "Erotic",         "Folk",            "Gospel",             "Hip Hop",          "Jazz",
    "Latin",          "Musical",         "New Age",            "Opera",            "Operetta",
    "Pop Music",      "Rap",             "Reggae",             "Rock Music",       "Rhythm & Blues",
    "Sound Effects",  "Soundtrack",      "Spoken Word",        "World Music"};
}  // namespace

// Either output may be null when it is not wanted. On a 0 return neither is written, so the
// caller's old values remain.
int GetCdTextGenre(int index, uint16_t* code, const char** name) {
  if (index < 0 || index >= kCdTextGenreCount) return 0;
  if (code != nullptr) *code = static_cast<uint16_t>(index);
  if (name != nullptr) *name = kGenreNames[index];
  return 1;
}

namespace {
// The position is the ID3v1 genre number: 0 is "Blues", 17 "Rock", 79 "Hard Rock". Inserting or
// sorting entries would change the meaning of stored numbers.
constexpr const char* kId3Genres[kId3GenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk",
    "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age", "Oldies",
    "Other", "Pop", "R&B", "Rap", "Reggae", "Rock",
    "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
    "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
    "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House",
    "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass",
    "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret",
    "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock",
};
}  // namespace

const char* GetId3GenreName(int index) {
  return index >= 0 && index < kId3GenreCount ? kId3Genres[index] : nullptr;
}

}  // namespace rx
