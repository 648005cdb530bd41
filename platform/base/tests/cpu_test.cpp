/*
 * Checks that the processor description from GetCpuInfo does not contradict itself and, on 64-bit
 * x86, that it agrees with the compiler's own detection.
 */
#include "platform/base/cpu.h"

#include <gtest/gtest.h>

namespace rx::platform {

TEST(Cpu, FeaturesAreConsistent) {
  const CpuInfo& cpu = GetCpuInfo();
  EXPECT_GE(cpu.logicalCores, 1);
  // "!a || b" says that a implies b: AVX2 reported without AVX fails, while AVX alone passes.
  EXPECT_TRUE(!cpu.avx2 || cpu.avx);
  EXPECT_TRUE(!cpu.fma || cpu.avx);
  EXPECT_TRUE(!cpu.sse42 || cpu.sse41);
  EXPECT_TRUE(!cpu.avx512f || cpu.avx);
  for (bool extension : {cpu.avx512bw, cpu.avx512dq, cpu.avx512vl}) EXPECT_TRUE(!extension || cpu.avx512f);
  // Both calls must give the same object, so a kept reference stays good.
  EXPECT_EQ(&cpu, &GetCpuInfo());
#if defined(__x86_64__)
  // Every 64-bit x86 processor has SSE2.
  EXPECT_TRUE(cpu.sse && cpu.sse2);
  EXPECT_EQ(cpu.vendor.size(), 12u);
  EXPECT_NE(cpu.signature, 0u);
  // Bit 25 is the SSE flag in the processor's feature word.
  EXPECT_EQ(cpu.sse, ((cpu.featureWord >> 25) & 1) != 0);
  // The compiler's own detection agrees on the flags the fast paths choose by.
  EXPECT_EQ(cpu.avx2, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(cpu.fma, __builtin_cpu_supports("fma") != 0);
  EXPECT_EQ(cpu.avx512f, __builtin_cpu_supports("avx512f") != 0);
  EXPECT_EQ(cpu.avx512bw, __builtin_cpu_supports("avx512bw") != 0);
  EXPECT_EQ(cpu.avx512dq, __builtin_cpu_supports("avx512dq") != 0);
  EXPECT_EQ(cpu.avx512vl, __builtin_cpu_supports("avx512vl") != 0);
#endif
}

}  // namespace rx::platform
