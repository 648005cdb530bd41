#pragma once
// Every command id a project window's document answers: its prompt (status
// line and tooltip, or the menu text where the program has no prompt), the
// enabling rule of its menu item and, for commands of an area this version
// does not have yet, which area refuses it. Constant data; any thread.
#include <cstdint>
#include <string>

namespace rx {

// The enabling rules a row names; kSpecial rows have a rule of their own in
// the document's update handler (checks, or a rule over other state).
enum class DocRule : uint8_t {
  kAlways,
  kSpecial,
  kNoAction,  // an empty handler: the document does nothing, the item stays enabled
  kDisabled,
  kProcessable,
  kObjectProcessable,
  kObjectsSelected,
  kVirtualRangeMarked,
  kVirtual,
  kVirtualNotWaveEdit,
  kPlainVirtual,
  kWaveEditable,
  kWaveEditableOrWaveEdit,
  kNotWave,
  kNotWriteProtected,
  kCrossfadeEditing,  // the project carries the crossfade-editing mark 0x20000
};

// Areas whose commands refuse until they are built.
enum class DocArea : uint8_t {
  kNone = 0,
  kEffectDialogs = 12,  // also 13, 14, 17, 18
  kEffectRack = 15,
  kPlugins = 20,
  kSurround = 22,
  kObjectEditor = 23,
  kFormats = 24,
  kCd = 25,
  kWizards = 27,
  kOnline = 28,
};

struct DocCommandRow {
  uint32_t first, last;  // one id, or a range of ids sharing a handler
  const char* prompt;    // "" where the program has none
  DocRule rule;
  DocArea area;
};

// The row of `id`, or null when the document has no handler for it. Object
// step commands (two ids per operation) and the empty handlers are rows too.
[[nodiscard]] const DocCommandRow* FindDocCommand(uint32_t id);
// The text a command shows the user: its string-table text, else the
// prompt of its row here ("prompt\ntip" where it has a tip); empty when
// neither has one.
[[nodiscard]] std::string CommandPromptText(uint32_t id);
// All rows, for the menus' and the tests' walks. Sorted by first id.
[[nodiscard]] const DocCommandRow* DocCommandRows(int* count);

// The object step commands: two ids per operation, the first moves by the
// step width chosen by the user, the second by the table's second step.
struct ObjectStepCommand {
  uint32_t variant0, variant1;
  const char* text;
};
[[nodiscard]] const ObjectStepCommand* ObjectStepCommands(int* count);
// Whether `id` is an object step command; its operation (the pair's first
// id) and variant (0 the first id, 1 the second).
[[nodiscard]] bool FindObjectStepCommand(uint32_t id, uint32_t* operation, int* variant);

}  // namespace rx
