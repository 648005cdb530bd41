#pragma once
// Read-only queries over a project's tracks and their objects: a track by
// its place in the list, the first object of the tracks, and the objects
// the user selected. An object counts for the selection queries when its
// source sample exists and carries any of the flags 0x23 (kept on disk, or
// 0x20); others are passed over. Nothing is changed. User-interface thread
// only (the lists are the project's own).
namespace rx {
struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// The source flags that make an object count for the selection queries.
inline constexpr unsigned kQualifyingSourceFlags = 0x23;

// The track at place n (0-based) of the project's list; null for no
// project, a negative n or n at or past the track count.
[[nodiscard]] SampleInfo* GetProjectTrack(ProjektInfo* project, int n);
// The first object of the first track that holds one; null for none.
[[nodiscard]] PlayListEntry* GetFirstTrackObject(ProjektInfo* project);
// The counting object before the first selected counting object on its
// track (null when that one is its track's first, or none is selected).
[[nodiscard]] PlayListEntry* GetObjectBeforeSelected(ProjektInfo* project);
// The first selected counting object in track and object order; null for
// none.
[[nodiscard]] PlayListEntry* GetFirstSelectedObject(ProjektInfo* project);

}  // namespace rx
