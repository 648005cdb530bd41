#pragma once
// The slots that hold filter chains: a graph made for a slot and torn
// down with it, the program's list of live graphs, the registry of
// installed filters the insert menus offer ("No effect" first; this system
// installs none, so the program's registry holds only that entry), the
// insert and removal of a filter by its registry place, the names the
// menus and the state text show, and the bypass switch of one filter.
//
// Threads: all on the user-interface thread but the mix's entries; a
// slot's pointer and the live list change under the play lock, which the
// mix holds while it reads the slot.
#include <cstdint>
#include <string>

#include "io/plugins/filter_graph.h"

namespace rx {

struct PlayListEntry;
struct ProjektInfo;

// ---- the registry of installed filters ----------------------------------------------
// Entries count from 1; entry 0 is "No effect". Count 1 when none is
// installed.
[[nodiscard]] int32_t FilterRegistryCount();
// Adds an installed filter at the end; its place.
int32_t RegisterFilter(const std::string& name, TransformFactory make);
// Every entry but "No effect" gone.
void ClearFilterRegistry();
// "No effect" (string 1158) for 0, the filter's name, or "" past the end.
[[nodiscard]] std::string FilterRegistryName(int32_t position);

// ---- graphs of slots -------------------------------------------------------------------
// A graph made for `project` (may be null) in `slot`, set up from the
// program's settings and following them, mono processing when asked; the
// graph joins the live list. A slot that holds a graph keeps it.
FilterGraph* CreateFilterGraph(FilterGraph** slot, const ProjektInfo* project, FilterGraphMode mode,
                               GraphOwnerKind owner, bool mono);
// The slot's graph stopped, taken out of the live list and freed; the slot
// null. 0 when the slot held none, else 1.
int32_t DestroyFilterGraph(FilterGraph** slot, bool closeEditor);
// A graph without filters destroyed: 1 when it was.
int32_t DestroyEmptyFilterGraph(FilterGraph** slot);
[[nodiscard]] bool IsLiveFilterGraph(const void* graph);
// Play start and stop: every live real-time graph checked against the
// program's set-up and run (the primer goes through here, not on the
// mixing thread; an object's graph is only checked, its object's first
// block runs it), and stopped again. Both take the play lock: a graph
// changes state between the mix's blocks.
void StartLiveGraphsForPlay();
void StopLiveGraphs();

// Mixing thread, under the play lock: the object's graph on an interleaved
// stereo block of the mix (16-bit or, with `isFloat`, float), in place, in
// the graph's format and channel count (a one-channel graph hears the mean
// of the pair and its result goes to both channels). False when the object
// has no graph, the graph is held or a float stereo one meets a 16-bit
// block, or blocks pass by while a scrub plays (the block as it came). The
// mix's object path calls it, and an offline render of the object's chains.
bool RunObjectFilterGraph(PlayListEntry* object, void* stereoBlock, int32_t bytes, bool isFloat);
// Mixing thread: a track's or the master's pre or post graph (`slot`) on
// a stereo block of the mix in the same way; a graph that is not running
// (it runs from play start) passes it. The mix's processSlot.
bool RunSlotFilterGraph(void* slot, void* stereoBlock, int32_t bytes, bool isFloat);
// User-interface thread: a graph whose owner has emptied its field between
// blocks leaves the live list and is freed (either mode: this system's
// graphs keep no editor of their own); nothing for a pointer that is no
// live graph. The mix's destroySlot.
void DestroyReleasedFilterGraph(void* graph, int mode);
// User-interface thread: a new graph of the slot's mode and owner kind, for
// `project` (null: the slot's), in the live list, with the chain's options and a copy of
// each of its filters in order (a fresh instance made by what made the
// original, given the original's settings as they are now) in its mode,
// as a stored copy of the chain rebuilds it. The copy is the caller's: the
// source keeps its own filters. It runs when the source runs. Null for a
// pointer that is no live graph, a graph without filters, or when no
// filter could be copied. The mix's duplicateSlot.
[[nodiscard]] void* DuplicateSlotFilterGraph(const void* slot, const ProjektInfo* project);
// User-interface thread, while no block of the slot is mixed (a play or an
// offline render is prepared): a running real-time graph is stopped, so
// that the start that follows runs it afresh (the primer first, the
// stream time from 0) instead of going on from where the last play left
// it. Nothing for a pointer that is no live graph. The mix's resetSlot.
void ResetSlotFilterGraph(void* slot);

// The registry's filter at `registryPosition` (1 the first installed) into
// the slot's chain after place `position` - 1 (at most its end); a slot
// without a graph gets one, the filter at its head. The filter's property
// page is opened after. 0, 1 (no such filter, no place) or the chain's
// type conflict.
int32_t InsertPluginIntoGraph(const ProjektInfo* project, FilterGraph** slot, GraphOwnerKind owner,
                              int32_t registryPosition, int32_t position);
// The filter at `position` out of the slot's chain; a chain left empty is
// destroyed and the slot null. 0, or kNoSuchNode.
int32_t RemovePluginFromGraph(FilterGraph** slot, int32_t position);

// `out` gets "No effect" first, then the name of the filter at `position`
// (at most `size` characters): 1 when there is one.
int32_t GetGraphPluginName(int32_t position, std::string* out, size_t size, const FilterGraph* graph);
// Every filter's name, each followed by "\n".
[[nodiscard]] std::string ListGraphPluginNames(const FilterGraph* graph);
[[nodiscard]] bool IsGraphFilterBypassed(int32_t position, const FilterGraph* graph);
// 1 when the filter was switched.
int32_t ToggleGraphFilterBypass(int32_t position, FilterGraph* graph);
// This system's filters have no property pages of their own: the user is
// told so through the graph's messages. 0 (no window), kNoSuchNode.
int32_t OpenGraphPropertyWindow(int32_t position, FilterGraph* graph, bool closeWhenOpen);

}  // namespace rx
