#pragma once
// The program's one set of ini primitives: integers, texts, colours and
// doubles from the program ini or from another ini file named by the caller.
// The file is always passed (an empty name is the program ini), never
// swapped in a global, so that a reader of a ".vis" or "_TB" file can never
// leave later writes pointed at the wrong file.
//
// Texts written through WriteIniString keep their line breaks: every CR LF
// becomes the two bytes 0x8D 0x8A of the 8-bit file (one line), and
// ReadIniString turns them back.
//
// Any thread (the profile layer below takes its own lock).
#include <cstdint>
#include <string>

namespace rx {

// The program ini: "<program>.ini" ("restorix.ini") in the settings folder.
[[nodiscard]] std::string ProgramIniPath();

// The escape of line breaks, as UTF-8 text of the Windows-1252 bytes 0x8D 0x8A.
[[nodiscard]] std::string EscapeIniLineBreaks(const std::string& text);
[[nodiscard]] std::string UnescapeIniLineBreaks(const std::string& text);

// A missing key (or file) gives the default in all readers.
// The profile reading of an integer: a leading number is taken.
[[nodiscard]] int ReadIniInt(const char* section, const char* key, int def, const std::string& file = {});
// The text parsed as a signed decimal number; a text that is not one gives the default.
[[nodiscard]] int ReadIniIntText(const char* section, const char* key, int def, const std::string& file = {});
// The text with 0x8D 0x8A turned into CR LF.
[[nodiscard]] std::string ReadIniString(const char* section, const char* key, const std::string& def,
                                        const std::string& file = {});
// "r,g,b" (each taken in 8 bits, blue too) as 0x00BBGGRR, or a plain number; a text
// with a comma but not three numbers, or no number, gives the default.
[[nodiscard]] uint32_t ReadIniColor(const char* section, const char* key, uint32_t def, const std::string& file = {});
[[nodiscard]] double ReadIniDouble(const char* section, const char* key, double def, const std::string& file = {});

// False when the file could not be written. A null text deletes the key.
bool WriteIniString(const char* section, const char* key, const char* text, const std::string& file = {});
bool WriteIniInt(const char* section, const char* key, int value, const std::string& file = {});
// "%lf" text.
bool WriteIniDouble(const char* section, const char* key, double value, const std::string& file = {});

// The number forms the readers take, for the settings block's own parsing.
// True with the value when the text begins with a decimal integer (blanks
// and a sign first) that fits 32 bits.
[[nodiscard]] bool ParseIniLong(const std::string& text, int32_t* value);
// True when the text begins with a floating number ("%lf").
[[nodiscard]] bool ParseIniDouble(const std::string& text, double* value);

}  // namespace rx
