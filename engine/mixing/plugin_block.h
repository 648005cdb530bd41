#pragma once
// Plug-in hosting as far as the real-time mix hands it blocks: the project
// block being mixed, the pre and post plug-in slots of a track or the
// master, and the plug-in slot tables of tracks, the master and objects.
//
// This program carries no plug-in host. A host installs its processors at
// start; until then every slot and slot table passes its block unchanged,
// so the mix runs them all through these calls and needs no second path.
#include <cstdint>
#include <memory>
#include <string>

namespace rx {

struct ProjektInfo;

// ProcessPluginSlotTable flags.
inline constexpr uint32_t kPluginTable16Bit = 0x20;          // 16-bit stereo samples, else float
inline constexpr uint32_t kPluginTableOneChannel = 0x1000;   // a one-channel block
inline constexpr uint32_t kPluginTablePreFader = 0x10000;    // the table's pre-fader group only

// User-interface thread, at start: the host's processors (null entries:
// blocks pass unchanged). Each answers whether it changed the block.
// The resets clear what a plug-in carries from one block to the next (its
// delay lines, envelopes, tails), so that a new play starts afresh; they
// run on the user-interface thread while no block is mixed.
struct PluginBlockHost {
  // A track's or the master's pre or post slot object (its filter chain)
  // on an interleaved stereo block of the mix, float or 16-bit.
  bool (*processSlot)(void* slot, void* stereoBlock, int32_t bytes, bool isFloat) = nullptr;
  bool (*processSlotTable)(void* table, void* block, int32_t frames, uint32_t flags) = nullptr;
  void (*resetSlot)(void* slot) = nullptr;
  void (*resetSlotTable)(void* table) = nullptr;
  // The plug-in tags of a slot table (user-interface thread): for each
  // plug-in that is on, a blank and its short name from the host's table
  // of built-in plug-ins; " VST" once when any other plug-in is there.
  void (*appendShortNames)(const void* table, std::string* text) = nullptr;
  // Takes the plug-ins out of a slot table with the release options and,
  // with them, frees the table (user-interface thread, no block mixed).
  void (*releaseSlotTable)(void* table, int slot, uint32_t options) = nullptr;
  // A new table with working copies of the table's plug-ins, each with the
  // state its original has now (user-interface thread); null when none
  // could be copied.
  void* (*duplicateSlotTable)(const void* table) = nullptr;
  // An owner lets go of the table field `owner` (the owner goes, or its
  // table is released): what the host shows of that field (its chain
  // editor) closes. Called before the table goes, also for an empty field.
  // User-interface thread.
  void (*ownerLetsGo)(void** owner) = nullptr;
  // Play starts (true) or stopped (false), and so does an offline render
  // of the mix (a mixdown, an export: its bounce units prepared and
  // released): the host runs and stops its slots' filter chains here, on
  // the thread that starts the play or the render, so that no block ever
  // starts one. Called before the first block is mixed and after the last.
  void (*playStateChanged)(bool playing) = nullptr;
  // Frees a slot object (an object's, a track's or the master's filter
  // chain) that its owner has let go of; mode 1, or 2 when the owner goes
  // with the clear-plug-in option. No block reaches it any more (the owner's
  // field was emptied between blocks). User-interface thread.
  void (*destroySlot)(void* slot, int mode) = nullptr;
  // A new slot object with working copies of the slot's plug-ins, each
  // with the state its original has now, the copy's own (the source keeps
  // its own), made for `project` (null: the source's); null when there is
  // nothing to copy. A copy of a running slot runs too. User-interface
  // thread.
  void* (*duplicateSlot)(const void* slot, const ProjektInfo* project) = nullptr;
};
void SetPluginBlockHost(const PluginBlockHost& host);
// The host's release of a slot table; nothing without a host. The owner's
// way is ReleaseOwnedSlotTable, which takes the table out of its field
// between blocks first.
void ReleasePluginSlotTable(void* table, int slot, uint32_t options);
// User-interface thread: the host's copy of a slot table (see
// PluginBlockHost); null without a host or a table.
[[nodiscard]] void* DuplicateSlotTableThroughHost(const void* table);
// Tells the host that an owner lets go of its table field (see above).
void TellHostOwnerLetsGo(void** owner);
// Tells the host that play starts or stopped (see above).
void TellHostPlayState(bool playing);
// The host's release of a slot object (see destroySlot); nothing without a
// host. The owner's way is ReleaseOwnedFilterGraph.
void DestroyPluginSlotThroughHost(void* slot, int mode);
// The host's copy of a slot object (see duplicateSlot); null without a host
// or a slot.
[[nodiscard]] void* DuplicatePluginSlotThroughHost(const void* slot, const ProjektInfo* project);

// The host's scratch block of one mixing unit. Every unit that mixes owns
// one (a device unit on the playback thread, a bounce unit on the thread
// of a mixdown), so that two mixes at once never write into one block.
class PluginScratch {
 public:
  PluginScratch() = default;
  PluginScratch(const PluginScratch&) = delete;
  PluginScratch& operator=(const PluginScratch&) = delete;

 private:
  friend bool ReserveScratchBuffer(PluginScratch* scratch, int64_t bytes);
  friend void ReleaseScratchBuffer(PluginScratch* scratch);
  friend void* GetScratchBuffer(const PluginScratch* scratch, int64_t bytes);
  std::unique_ptr<float[]> block_;
  int64_t bytes_ = 0;
};

// User-interface thread, while the owner mixes no block (play
// preparation): the owner's scratch block grows to at least `bytes` (it
// never shrinks). False when the memory cannot be had; the block kept
// before stays.
[[nodiscard]] bool ReserveScratchBuffer(PluginScratch* scratch, int64_t bytes);
// User-interface thread, when the owner's mix is released.
void ReleaseScratchBuffer(PluginScratch* scratch);

// User-interface thread: the plug-in tags of a slot table (see
// PluginBlockHost) appended to `text`; nothing without a host or a table.
void AppendPluginShortNames(const void* table, std::string* text);

// User-interface thread, before a project plays or renders and while none
// of its blocks is mixed: resets the plug-ins of every track and of the
// master (the two slot objects and the slot table of each). Nothing
// without a host or a project.
void PreparePluginsForOffline(ProjektInfo* project);

// ---- mixing thread: no allocation, no lock -----------------------------------------------

// The project block [position, position + frames) being mixed; the end of
// the block before it is kept beside it. A non-negative previousEnd only
// stores that value. Always 1.
int SetPluginBlockPosition(int64_t position, int32_t frames, int64_t previousEnd);
struct PluginBlockPosition {
  int64_t position = 0;
  int32_t frames = 0;
  int64_t previousEnd = 0;
};
// What the host reads while it processes a block (mixing thread).
[[nodiscard]] PluginBlockPosition GetPluginBlockPosition();

// The owner's scratch block when it holds at least `bytes`, else null
// (null too without an owner): it grows only while play is prepared, never
// in a block. Only the owner's mixing thread uses it, for the length of
// one call of its own.
[[nodiscard]] void* GetScratchBuffer(const PluginScratch* scratch, int64_t bytes);

// A pre or post plug-in slot object on a stereo block of `bytes` (float, or
// 16-bit without `isFloat`); true when the host changed the block (never
// without a host or a slot).
bool ProcessPluginSlot(void* block, int32_t bytes, void* slot, bool isFloat);
// The plug-ins of a slot table in slot order on frames frames; true when the
// host changed the block (never without a host or a table).
bool ProcessPluginSlotTable(void* table, void* block, int32_t frames, uint32_t flags);

}  // namespace rx
