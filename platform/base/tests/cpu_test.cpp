#include "platform/base/cpu.h"

#include <gtest/gtest.h>

namespace rx::platform {

TEST(Cpu, FeaturesAreConsistent) {
  const CpuInfo& cpu = GetCpuInfo();
  EXPECT_GE(cpu.logicalCores, 1);
  EXPECT_TRUE(!cpu.avx2 || cpu.avx);
  EXPECT_TRUE(!cpu.fma || cpu.avx);
  EXPECT_TRUE(!cpu.sse42 || cpu.sse41);
  EXPECT_EQ(&cpu, &GetCpuInfo());
#if defined(__x86_64__)
  // Every 64-bit x86 processor has SSE2.
  EXPECT_TRUE(cpu.sse && cpu.sse2);
  EXPECT_EQ(cpu.vendor.size(), 12u);
  EXPECT_NE(cpu.signature, 0u);
  EXPECT_EQ(cpu.sse, ((cpu.featureWord >> 25) & 1) != 0);
  // The compiler's own detection agrees on the flags the fast paths choose by.
  EXPECT_EQ(cpu.avx2, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(cpu.fma, __builtin_cpu_supports("fma") != 0);
#endif
}

}  // namespace rx::platform
