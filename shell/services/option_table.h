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

// Any thread, the mixing thread included: each value is one atomic word.
// 0 for an id the table does not hold; setting such an id does nothing.
[[nodiscard]] int GetOptionValue(int id);
void SetOptionValue(int id, int value);

// User-interface thread, at start and at exit.
void ReadOptionTable(const std::string& programIni);
void WriteOptionTable(const std::string& programIni);

}  // namespace rx
