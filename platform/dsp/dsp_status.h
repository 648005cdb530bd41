#pragma once
// Result codes of the vector library: 0 success, negative an error. The
// holders above keep the last one and take no decision on it.
namespace rx::dsp {

inline constexpr int kStsOk = 0;
inline constexpr int kStsSizeErr = -6;        // a length below 1 or one the object was not made for
inline constexpr int kStsNullPtrErr = -8;     // a missing state or buffer
inline constexpr int kStsMemAllocErr = -9;    // an allocation failed; also "not made yet"
inline constexpr int kStsDivByZeroErr = -10;  // a biquad section with a0 = 0
inline constexpr int kStsFftOrderErr = -15;   // an order without a plan
inline constexpr int kStsMaskSizeErr = -33;   // an even or non-positive median window

}  // namespace rx::dsp
