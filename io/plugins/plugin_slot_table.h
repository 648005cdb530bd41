#pragma once
// The ordered VST plug-ins of one master, track, object or destructive
// chain. Slots may be empty in the middle; slot order is processing order.
// The table holds one reference on each plug-in in it.
//
// User-interface thread; a table the mix may be running is changed only
// under the play lock.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

class VSTPlugin;
class VstPluginList;

struct PluginSlotTable {
  std::vector<VSTPlugin*> slots;  // its size is the capacity
  int32_t reserved = 0;
  // The plug-in heard alone while every other one is bypassed, else null.
  // Only compared, never followed: taking the plug-in out clears it.
  const VSTPlugin* solo = nullptr;
  uint32_t options = 0;  // kSlotTableMono
};

// Option bit: a stereo block goes through the chain as its mono sum,
// (L + R) / 2, each plug-in's output folded again, and the result is
// copied to both channels. A table with options set outlives its last
// plug-in (kSlotFreeWhenEmpty keeps it), so the choice stays with the slot.
inline constexpr uint32_t kSlotTableMono = 0x1;

inline constexpr int32_t kSlotTableStartCapacity = 16;
inline constexpr int32_t kSlotTableGrowth = 4;

// Insertion index values.
inline constexpr int kSlotFirstFree = -1;
inline constexpr int kSlotEndOfPreFader = -2;

// RemovePluginFromSlotTable options.
inline constexpr uint32_t kSlotCloseGap = 0x1;
inline constexpr uint32_t kSlotRelease = 0x2;
inline constexpr uint32_t kSlotAll = 0x4;
inline constexpr uint32_t kSlotFreeTable = 0x8;
inline constexpr uint32_t kSlotFreeWhenEmpty = 0x40;
inline constexpr uint32_t kSlotReleaseKeepOpen = 0x40000;

// CountSlotTablePlugins options.
inline constexpr uint32_t kCountPreFader = 0x10000;
inline constexpr uint32_t kCountPostFader = 0x20000;
inline constexpr uint32_t kCountHighestSlot = 0x400000;

// 1-based slot number, 0 on failure. Index >= 0: that slot when free;
// -1, an occupied or out-of-range index: the first free slot;
// -2: at the end of the pre-fader group (the plug-in joins the group).
// The table is made on first use and grows by 4 when full.
int InsertPluginIntoSlotTable(PluginSlotTable** table, VSTPlugin* plugin, int index);
// The plug-in taken out (null when it was released or there was none).
VSTPlugin* RemovePluginFromSlotTable(PluginSlotTable** table, int index, uint32_t options);
[[nodiscard]] int CountSlotTablePlugins(const PluginSlotTable* table, uint32_t options);
[[nodiscard]] VSTPlugin* GetSlotTablePlugin(PluginSlotTable* const* table, int index);
// Drops one reference: the last switches the plug-in off and destroys it;
// another switches it off and closes its editor unless options has
// kSlotReleaseKeepOpen.
void ReleaseVstPlugin(VSTPlugin* plugin, uint32_t options);
// A block size below 1 means GetVstBlockSize. Plug-ins excluded from
// restarts (0x20) are skipped; option 0x2000000 only stores the channel
// count; 0x800000 / 0x1000000 give pre-fader plug-ins 1 / 2 channels.
int RestartSlotTable(PluginSlotTable* table, int32_t blockSize, int32_t sampleRate, int32_t channels,
                     uint32_t options);
int SuspendSlotTable(PluginSlotTable* table, bool onlyIfOn, bool flush);
// Appends the short label of a table: " tag" for each suite plug-in that is
// on, " VST" once when any other is.
void GetVstSlotLabel(const PluginSlotTable* table, std::string* text);
// CloneSlotTable options.
inline constexpr uint32_t kCloneShare = 0x2000;         // also 0x1000, or 0x2000000 alone
inline constexpr uint32_t kCloneShareOther = 0x1000;
inline constexpr uint32_t kCloneShareSpecial = 0x2000000;  // with kCloneSpecialToo: share special ones only
inline constexpr uint32_t kCloneSpecialToo = 0x4000000;
inline constexpr uint32_t kCloneLoaded = 0x200000;        // copies are working plug-ins, not state only

// A new table of the source's capacity, slot by slot (empty slots stay
// where they are). Share mode counts every plug-in's references up; copy
// mode copies through `list` (state only unless kCloneLoaded) and leaves
// out special plug-ins unless kCloneSpecialToo (the next takes the left-out
// one's slot); with kCloneShareSpecial and kCloneSpecialToo the special
// ones are shared and the rest copied. 0 when source or destination is
// missing or the destination already has a table; nothing placed: the
// destination stays null.
int CloneSlotTable(PluginSlotTable** destination, const PluginSlotTable* source, uint32_t options,
                   const VstPluginList& list);

}  // namespace rx
