#pragma once
// The offline denoiser's type presets as the user sees them chosen: one row
// per noise type and audio type, with every value the choice sets.
#include <gtest/gtest.h>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"

namespace denoisetest {

struct DenoiseTypeRow {
  int noise, audio, res, level, strength, fine, precision, smooth, attack, release, mix;
};

// clang-format off
inline constexpr DenoiseTypeRow kDenoiseTypeRows[] = {
    {0,0,1,1,2,0,3,1,0,0,40},{1,0,1,2,4,0,3,3,2,20,40},{2,0,1,2,4,0,3,1,0,0,40},{3,0,1,2,4,0,3,3,3,20,20},
    {4,0,1,2,4,0,4,12,5,30,12},{5,0,1,2,4,0,4,12,15,20,20},{6,0,1,2,4,5,4,15,50,10,15},
    {0,1,3,1,2,0,3,1,0,0,40},{1,1,3,2,4,0,3,3,2,10,40},{2,1,3,2,4,0,3,1,0,0,40},{3,1,3,2,4,0,3,4,3,20,20},
    {4,1,3,2,4,0,4,12,15,20,12},{5,1,3,2,4,0,4,12,15,20,20},{6,1,3,2,4,5,4,15,50,10,15},
    {0,2,1,1,2,0,3,1,0,0,40},{1,2,1,2,4,0,3,2,2,20,40},{2,2,1,2,4,0,3,1,0,0,40},{3,2,1,2,4,0,3,3,3,20,20},
    {4,2,1,2,4,0,4,10,15,20,12},{5,2,1,2,4,0,4,12,10,20,20},{6,2,1,2,4,5,4,15,40,10,15},
    {0,3,2,1,2,0,3,1,0,0,40},{1,3,2,2,4,0,3,2,2,20,40},{2,3,2,2,4,0,3,1,0,0,40},{3,3,2,2,4,0,3,4,3,20,20},
    {4,3,2,2,4,0,4,12,15,15,12},{5,3,2,2,4,0,4,13,15,20,15},{6,3,2,2,4,5,4,15,50,10,20},
    {0,4,3,1,2,0,3,1,0,0,40},{1,4,3,2,4,0,3,1,3,20,40},{2,4,3,2,4,0,3,1,0,0,40},{3,4,3,2,4,0,3,2,5,20,20},
    {4,4,3,2,4,0,4,6,25,20,12},{5,4,3,2,4,0,4,8,25,20,20},{6,4,3,2,4,5,4,12,55,10,15},
};
// clang-format on

// Expects the values of the row in the denoiser's settings.
inline void ExpectDenoiseTypeRow(const DenoiseTypeRow& r) {
  SCOPED_TRACE(::testing::Message() << "noise " << r.noise << " audio " << r.audio);
  const OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  EXPECT_EQ(p.resolution, r.res);
  EXPECT_EQ(OfflineSettings().Resolution, 1024 << r.res);
  EXPECT_EQ(OfflineDenoiserView().strengthLevel, r.level);
  EXPECT_EQ(p.strength, r.strength);
  EXPECT_EQ(p.strengthFine, r.fine);
  EXPECT_EQ(OfflineSettings().Filter_Precision, r.precision);
  EXPECT_EQ(d.smooth, r.smooth);
  EXPECT_EQ(d.attack, r.attack);
  EXPECT_EQ(d.release, r.release);
  EXPECT_EQ(d.mix, r.mix);
  EXPECT_EQ(d.cleanupBase, -65);
}

}  // namespace denoisetest
