#pragma once
// Destructive processing through VST plug-ins: the marked range of a wave
// project (the whole project when nothing is marked) run through the
// plug-ins of a slot table offline and written in place, with the range
// undo step every destructive effect takes. A cancel or a failure leaves the
// project as it was. User-interface thread.
#include <cstdint>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;
struct PluginSlotTable;

// The bit of plug-in processing in the two option words of destructive
// effects (the chain editor's "Create Copy" and its hidden second box).
inline constexpr uint32_t kFxOptionPlugIns = 0x200000;

// The key of the destructive chain in the cache of offline chains.
inline constexpr int kVstDestructiveChainKey = 0x56535401;

// 1 done; 0 refused, cancelled or failed. The table's pre-fader group runs
// first, then the others; plug-ins are given the project's rate.
int ApplyVstSlotTableToRange(ProjektInfo* project, PluginSlotTable* table);

// The chain of destructive processing: kept from one use to the next, so
// that the editor offers the chain last used, and freed when the plug-in
// host shuts down.
[[nodiscard]] PluginSlotTable** DestructivePluginTable();
void FreeDestructivePluginTable();
// The filter chain of destructive processing, set up for `project` (its
// channels, the engine format), made on first use and kept with the VST
// chain; the render and the test play run through it, its sink running
// the VST chain. Freed with the VST chain.
class FilterGraph;
[[nodiscard]] FilterGraph* DestructiveFilterGraph(const ProjektInfo* project);

// Whether the destructive filter chain was set up for the format of the
// wave `project` processes (itself, or the wave of its object): its
// source bits are 8 x the first track's bytes per value and its channels
// the larger of that track's channels and the wave's track count. True
// when there is no chain yet (the render sets one up for the wave).
[[nodiscard]] bool CheckDestructiveGraphFormat(ProjektInfo* project);

// The frames the descratcher plug-in is known to lag by, when `chain`
// holds it: "AlgorithmixDescratcherLatency" of section "Factors" (14336
// unless set); 0 without it or a chain.
[[nodiscard]] int32_t GetDescratcherLatency(const FilterGraph* chain);

// The chain editor, modal, on the destructive chain for `project`. 1 when
// the user confirmed with OK and the chain holds a plug-in; 0 otherwise.
// Its two option boxes start from the plug-in bit of the option words of
// destructive effects and are stored back there on OK; the plug-in log
// gets the opening and the way the editor was closed.
[[nodiscard]] int OpenDestructivePluginEditor(ProjektInfo* project);

// The marked range of `project` (all of it when nothing is marked) through
// the destructive chain, with its undo step; the chain's plug-ins are
// switched off afterwards. 1 done; 0 nothing to run, cancelled or failed,
// the project as it was.
int ApplyDestructivePlugins(ProjektInfo* project);

// ---- listening before the render --------------------------------------------------------
// The play mode of the test playback: the direct play's buffers are filled
// from the range and run through the destructive chain as it stands.
inline constexpr int kDestructiveTestPlayMode = 37;

// "&Test": the marked range (all of the project when nothing is marked)
// plays through the chain from its start, again and again, until Test is
// pressed once more; the play reports to `owner`. A press while anything
// plays only stops it. 1 when the test play started.
int ToggleDestructiveTestPlay(ProjektInfo* project, uintptr_t owner);

// "Preview": the first seconds of the range (the preview length of the
// settings) rendered through the chain into the hidden preview project and
// played through the transport, the project itself untouched. A press
// while anything plays only stops it. 1 when the preview plays.
int PreviewDestructivePlugins(ProjektInfo* project);

// What the test playback reads, made ready for `project` from the start of
// its marked range (all of it when nothing is marked); false for a project
// without audio there. The test play does this before it starts.
bool PrepareDestructiveTestPlay(ProjektInfo* project);

// The buffer filler of the test playback (playback thread): frames of the
// range from where the test stands, looping at its end, through the chain,
// saturated to 16 bits. Without a test prepared for the unit's project the
// buffer is silence. Always 1.
int FillDestructiveTestBlock(AudioOutUnit* unit, uint8_t* block, int bytes);

// Ends a test or preview that plays and lets go of what the test read
// from (when the editor closes).
void StopDestructiveListening();

}  // namespace rx
