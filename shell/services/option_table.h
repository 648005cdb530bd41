#pragma once
// The options table: named integer options of the program ini, each with
// its section, key, numeric id and built-in default. Code anywhere asks for
// an option by its id; some dialogs change it. The values are read at
// start; at exit only the rows kept in the ini (`saved`) that were set
// during the run are written back. Other rows take a new value for the run
// and leave the ini as it was.
#include <cstdint>
#include <string>

namespace rx {

struct OptionEntry {
  int id;
  const char* section;
  const char* key;
  int32_t defaultValue;
  bool saved;  // written back at exit once set
};

// Ids run from 0 to this; every id but 70 has a row.
inline constexpr int kLastOptionId = 101;

// Any thread, the mixing thread included: each value is one atomic word.
// 0 for an id the table does not hold, and for every id before the table
// was read.
[[nodiscard]] int GetOptionValue(int id);
// The value set, or 0 (nothing changed) for an id without a row or before
// the table was read. A saved row is written at exit even when set to the
// value it had.
int SetOptionValue(int id, int value);

// User-interface thread, at start and at exit. Reading takes each row's
// text as a decimal number (blanks, a sign, digits; what follows the
// digits does not count); a text without one, or one beyond 32 bits, gives
// the row's built-in default. Reading also hands the options the engine
// keeps in its own records (scrubbing, plug-in buffers) to them.
void ReadOptionTable(const std::string& programIni);
void WriteOptionTable(const std::string& programIni);

// User-interface thread: the cache dialog's OK changed the plug-in buffer
// sizes; their options take them, to be written at exit.
void TakePluginBufferOptions();

}  // namespace rx
