#pragma once
// Where the marked range of a file's view lies in the wave project it
// shows, for the dialogs that work on that wave directly (their previews,
// their lists of other files). User-interface thread.
#include <cstdint>
#include <functional>

namespace rx {
struct ProjektInfo;
}

// True for the view of one file (an arrangement in wave view).
bool IsFileView(const rx::ProjektInfo* project);

// The wave project under the view's range: the source of the object under
// the range's start (else of the first object); null without one. With
// `left`/`right` (view frames on entry) they come back as the part of the
// range that object covers, in frames of its source (equal when it covers
// none of it).
rx::ProjektInfo* FileViewSpan(rx::ProjektInfo* view, int64_t* left = nullptr, int64_t* right = nullptr);

// Runs `start` (a preview) on a wave project: the project itself; for a
// view the wave under its range; for an arrangement the wave of its
// selected wave object, else of its first one. The view's or arrangement's
// range is marked in that wave while `start` runs (the wave's own range is
// put back afterwards). `start`'s answer; 0 when there is no such wave.
int PreviewOnWave(rx::ProjektInfo* project, const std::function<int(rx::ProjektInfo* wave)>& start);
