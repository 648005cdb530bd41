#pragma once
// The way back of a wave edit that moved a project's tail and then failed.
// Each run goes on from where the last one stopped (the values still to
// move are counted), so a put-back that the page cache refused part way can
// run again later, from the failed edit's Undo, and still end with the
// project exactly as it was. User-interface thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/records.h"

namespace rx {

class RangeEditStep;

// True once the project is as it was before the edit.
using PutBack = std::function<bool()>;

// A removal of [start, start + length) from a project `oldLength` frames
// long, whose tail move to `start` had copied moved[i] values of track i;
// `copy` (a step's copy) holds the removed frames of every track.
PutBack RemovalPutBack(ProjektInfo* project, ProjektInfo* copy, int64_t start, int64_t length,
                       int64_t oldLength, std::vector<int64_t> moved);
// An insertion of `length` frames at `at` into a project `oldLength` frames
// long, whose tail move towards the end had copied moved[i] values of
// track i (counted from the run's end).
PutBack InsertionPutBack(ProjektInfo* project, int64_t at, int64_t length, int64_t oldLength,
                         std::vector<int64_t> moved);
// An edit of the whole project whose old values `copy` holds, from its
// start, with the project's length unchanged.
PutBack WholePutBack(ProjektInfo* project, ProjektInfo* copy);

// Ends an edit that failed: runs `putBack` and, when the project is whole
// again, forgets the step (may be null) and shows `doneText` (none when
// null). When it is not, the history keeps a step of `kind` whose Undo
// finishes the put-back, and the user is told to use Undo; without room
// for that step the user learns from which frame the project may be mixed.
// Always 0, the edit's result.
int EndFailedEdit(ProjektInfo* project, RangeEditStep* step, int kind, const PutBack& putBack, int64_t from,
                  const char* doneText);

}  // namespace rx
