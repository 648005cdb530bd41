#pragma once
// The tempo factor the windows show a project at while it plays changed in
// real time: the factor of an open tempo dialog, else that of the
// project's real-time rate conversion when one is on. Markers and
// rulers are drawn at positions scaled by it.
//
// User-interface thread only: the dialog and the rate conversion publish
// their factor there, and the drawing reads it there.
#include "engine/core/records.h"

namespace rx {

// The open tempo dialog's factor; 0 once it closes.
void PublishTempoDialogFactor(double factor);
// The real-time rate conversion now on for `project` at `factor`; a null
// project (or factor 0) when it is switched off.
void PublishRealtimeRateFactor(const ProjektInfo* project, double factor);

// The open tempo dialog's factor, else the rate conversion's when it is on
// for this project, else 1.0.
[[nodiscard]] double GetRealtimeTempoFactor(const ProjektInfo* project);

// A position as shown under factor `factor`: scaled and rounded to the
// nearest frame when the factor differs from 0 and from 1 by at least
// 1e-6, else unchanged. In doubles and 64 bits, so a long project's
// positions are neither rounded to single precision nor cut at 2^31.
[[nodiscard]] int64_t TempoScaledPosition(int64_t position, double factor);

}  // namespace rx
