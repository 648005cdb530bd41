// The key that types a character on the layer's keyboard (a US layout, as
// the shortcut tables of the programs assume).
#include <cstring>

#include "platform/ui/win/winapi.h"

SHORT VkKeyScan(char c) {
  const auto ch = static_cast<unsigned char>(c);
  if (ch >= 'a' && ch <= 'z') return static_cast<SHORT>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return static_cast<SHORT>(0x100 | ch);
  if (ch >= '0' && ch <= '9') return static_cast<SHORT>(ch);
  if (ch >= 1 && ch <= 26 && ch != '\b' && ch != '\t' && ch != '\r')
    return static_cast<SHORT>(0x200 | (ch - 1 + 'A'));  // Ctrl and a letter
  struct Key {
    char ch;
    SHORT code;
  };
  static const Key keys[] = {
      {' ', 0x20},   {'\t', 0x09},  {'\r', 0x0D},  {'\b', 0x08},  {'\x1b', 0x1B}, {';', 0xBA},
      {'=', 0xBB},   {',', 0xBC},   {'-', 0xBD},   {'.', 0xBE},   {'/', 0xBF},    {'`', 0xC0},
      {'[', 0xDB},   {'\\', 0xDC},  {']', 0xDD},   {'\'', 0xDE},  {')', 0x130},   {'!', 0x131},
      {'@', 0x132},  {'#', 0x133},  {'$', 0x134},  {'%', 0x135},  {'^', 0x136},   {'&', 0x137},
      {'*', 0x138},  {'(', 0x139},  {':', 0x1BA},  {'+', 0x1BB},  {'<', 0x1BC},   {'_', 0x1BD},
      {'>', 0x1BE},  {'?', 0x1BF},  {'~', 0x1C0},  {'{', 0x1DB},  {'|', 0x1DC},   {'}', 0x1DD},
      {'"', 0x1DE},
  };
  for (const Key& k : keys)
    if (k.ch == c) return k.code;
  return -1;
}
