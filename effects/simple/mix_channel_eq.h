#pragma once
// The mix's 4-band channel EQ as its editors set it up.
//
// User-interface thread.

namespace rx {

struct ChannelEq;
struct ProjektInfo;

// The default bands, designed at the project's rate (44100 without one),
// with their histories cleared.
void ResetChannelEQ(ProjektInfo* project, ChannelEq* eq);

}  // namespace rx
