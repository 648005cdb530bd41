#pragma once
// Click markers found by the automatic analysis: markers named "C" that the
// master declicker can repair around instead of its own detection. The
// search looks for clicks in an object's own material and puts a marker
// where each one lands on the project's timeline. User-interface thread.
#include <cstdint>
#include <vector>

namespace rx {
struct ProjektInfo;
struct PlayListEntry;
}  // namespace rx

// Where a click at source sample `click` lands: the object's start plus the
// samples past its first source sample `sourceIn`, scaled by 1 / tempoFactor
// (1 for a factor of 0 within 1e-6), rounded half up.
[[nodiscard]] int64_t ClickMarkerPosition(int64_t objectStart, int64_t sourceIn, int64_t click, float tempoFactor);

// Runs the automatic analysis over the whole of the object's material with
// only the declicker free to change (the other three stages are kept for
// the run; the keep bits are given back after it), the declicker's
// sensitivity handed in. The clicks as project positions in the order
// found; empty without project, object, source or sample rate, when the
// measurement fails or finds nothing.
[[nodiscard]] std::vector<int64_t> FindObjectClicks(rx::ProjektInfo* project, rx::PlayListEntry* object,
                                                    float sensitivity, bool masterMode);

// The found clicks take the place of the click markers (of `object`'s span,
// or all of the project's without an object). In an arrangement both go in
// one undo step. Finding nothing changes nothing: the markers the user has
// stay. The number of markers added, or -1 when the undo step could not be
// begun (reported; nothing changed).
int ReplaceClickMarkers(rx::ProjektInfo* project, const rx::PlayListEntry* object,
                        const std::vector<int64_t>& clicks);
