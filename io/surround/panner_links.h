#pragma once
// What a panner change reaches beyond its own set-up: the second source
// point following the first by the source mode, the groups of fields one
// set-up copies into another, the link groups and the "all tracks" link.
// User-interface thread.
#include <cstdint>

#include "engine/mixing/surround_setup.h"

namespace rx {

// Field groups of CopySurroundSetup.
inline constexpr uint32_t kCopySourceX = 0x1, kCopySourceY = 0x2, kCopyFadeOffset = 0x4, kCopyCurve = 0x8,
                          kCopyFadeLength = 0x10, kCopyAutoLength = 0x20, kCopySigmaLevel = 0x40,
                          kCopySigmaFlag = 0x80, kCopyLfeVolume = 0x100, kCopyLfeOn = 0x200,
                          kCopyTrackFlags = 0x400, kCopyEditFlags = 0x800, kCopyMatrix = 0x1000,
                          kCopyDelays = 0x2000, kCopyLevels = 0x4000, kCopyResultDb = 0x8000,
                          kCopySourceMode = 0x10000, kCopyPannerMode = 0x20000, kCopyParallel = 0x40000,
                          kCopyCentre = 0x80000, kCopyChannelFlags = 0x100000, kCopyPanLaw = 0x200000,
                          kCopyLfeOnlyToo = 0x400000;
// A link group shares everything but the source points, the LFE volume and
// switch, the edit state, the matrix, the source mode, the parallel vector
// and the LFE-only bit.
inline constexpr uint32_t kLinkGroupMask = 0xFFBAE4FC;
// "Link All Tracks" and "Panning Settings To All Channels" share the same.
inline constexpr uint32_t kAllTracksMask = kLinkGroupMask;

// Copies the field groups of `mask` from src to dst; answers dst.
SurroundSetup* CopySurroundSetup(SurroundSetup* dst, const SurroundSetup& src, uint32_t mask);
// Sets source point `follower` (0 or 1; swap: the other one) from the other
// point by the source mode. Always true.
bool FollowSecondSource(SurroundSetup* setup, int follower, int swap);
// Joins the set-up of `track` (of `project`) to link group `group` (kept to
// 0 .. 16): for 1 .. 16 the last member of the group found among the
// project's tracks (their objects when the track is not in surround) is
// copied in first.
void SetLinkGroup(ProjektInfo* project, SampleInfo* track, SurroundSetup* setup, int group);
// Copies the set-up of `from` to every other track of the project and
// recomputes each copy's gains; answers the number of tracks reached.
int CopySetupToAllTracks(ProjektInfo* project, SampleInfo* from);
// When the project's layout links all tracks, CopySetupToAllTracks.
int CopyToAllTracksIfLinked(ProjektInfo* project, SampleInfo* from);

}  // namespace rx
