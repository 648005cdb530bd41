#pragma once
// The target media a project is measured against (the CD meter of the
// effect section, the burning steps): each medium's display name, the
// playing time that fits it and its capacity in bytes. Media by the
// program's medium number (the "CDMediumType" setting); a number without a
// medium is taken as the 74-minute audio CD. Pure functions, any thread.
#include <string>

namespace rx {

inline constexpr int kMediumAudioCd80 = 0;
inline constexpr int kMediumAudioCd90 = 1;
inline constexpr int kMediumAudioCd74 = 2;

// The name the medium's menu item and the CD meter's button show.
[[nodiscard]] std::string GetMediumName(int medium);
// Seconds of audio that fit the medium at `rate` (0: 44100 Hz). The DVD
// media hold their uncompressed streams, so their time shrinks with the
// rate; a CD plays at 44100 Hz and the MP3 media hold their bit rate.
[[nodiscard]] double GetMediumCapacitySeconds(int medium, int rate);
[[nodiscard]] double GetMediumCapacityBytes(int medium);

}  // namespace rx
