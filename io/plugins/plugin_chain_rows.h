#pragma once
// The active list of the plug-in chain editor over one owner's VST table:
// its rows (group headers and plug-ins) and what the editor's commands do
// to the row they act on. Owners with a post slot (tracks, the master)
// show a pre part and a post part, the table's pre group (flag 0x10) in
// the first; owners without one (audio objects) a single VST part.
//
// This system hosts no DirectX filters, so the parts hold VST plug-ins
// only. User-interface thread; the table is changed under the play lock.
#include <string>
#include <vector>

namespace rx {

struct PluginSlotTable;
class VSTPlugin;

inline constexpr const char* kChainPreHeader = "-------------Pre--------------------------------";
inline constexpr const char* kChainPostHeader = "-------------Post-----------------------------";
inline constexpr const char* kChainVstHeader = "                                        --------- VST ---------";

struct PluginChainRow {
  std::string text;
  int image = -1;        // 0 switched off (bypassed), 1 active, -1 a header
  int vstIndex = -2;     // index in list order (pre group first); -1 a VST header, -2 other headers
  VSTPlugin* plugin = nullptr;
};

class PluginChainRows {
 public:
  PluginChainRows(PluginSlotTable** table, bool hasPostChain) : table_(table), hasPost_(hasPostChain) {}

  // The rows as the list shows them, top to bottom.
  [[nodiscard]] std::vector<PluginChainRow> Rows() const;
  [[nodiscard]] bool HasPostChain() const { return hasPost_; }

  // Each answers the row to select afterwards (-1 none).
  // A made plug-in (the caller's reference passes to the table) goes into
  // the pre group when the selection lies above the post header (or
  // nothing is selected and there is a pre part), else into the post
  // group; without a post chain it joins the one group. -1 when the table
  // takes no more.
  int Insert(VSTPlugin* plugin, int selected);
  // Takes the row's plug-in out and releases it.
  int Remove(int row);
  // Toggles the row's bypass and ends solo. While another plug-in is solo
  // it changes nothing: the solo one alone is heard until solo ends.
  int Mute(int row);
  // Solo on a plug-in: it alone is heard, every other one of the table
  // bypassed (a plug-in inserted or pasted meanwhile joins them). Solo on
  // the solo plug-in ends it: every plug-in is heard again.
  int Solo(int row);
  // Force Mono of the whole slot (both groups): the table is made for it
  // when it has none yet. False when the playing plug-ins kept the lock.
  bool SetMono(bool on);
  [[nodiscard]] bool IsMono() const;
  // The stored states ("vstx" chunks, list order) of the group the row
  // lies in: the post group for rows at or below the post header, else
  // the pre group (an owner without a post slot has one group).
  [[nodiscard]] std::vector<std::string> CopyGroup(int row) const;
  // The chunks' plug-ins take the place of the row's group (made first,
  // then swapped in under the play lock; the old ones released after).
  // The number placed, -1 when the playing plug-ins kept the lock.
  int PasteGroup(int row, const std::vector<std::string>& chunks);
  // The last pre plug-in moved down joins the post group (its slot stays)
  // and the first post plug-in moved up joins the pre group; others swap
  // slots with their neighbour.
  int MoveDown(int row);
  int MoveUp(int row);
  // The row's plug-in, or null for a header or a row past the end.
  [[nodiscard]] VSTPlugin* PluginAt(int row) const;

 private:
  [[nodiscard]] std::vector<int> SlotsInOrder() const;  // table slots, pre group first
  [[nodiscard]] int PreCount() const;
  [[nodiscard]] int RowOfPlugin(const VSTPlugin* plugin) const;
  [[nodiscard]] bool RowIsPre(int row) const;
  void SwapSlots(int a, int b);
  // The row's plug-in and its table handed to `change` under the play
  // lock; the row back (a header's or a refused lock's unchanged).
  template <typename Change>
  int ChangeUnderPlayLock(int row, Change&& change);

  PluginSlotTable** table_;
  bool hasPost_;
};

}  // namespace rx
