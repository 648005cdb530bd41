/*
 * Queries the CPUID instruction once and hands out the same filled CpuInfo for the life of the
 * process. Wide vector flags need two agreeing answers: the processor reports the instructions,
 * and the XCR0 register shows that the system saves their registers. Off x86 only the core count
 * is filled in.
 */
#include "platform/base/cpu.h"

#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define RX_CPU_X86 1
#endif

namespace rx::platform {
namespace {

#ifdef RX_CPU_X86
// Needs the OSXSAVE feature bit to be set; without it xgetbv raises an illegal instruction fault.
uint64_t ReadXcr0() {
  uint32_t eax = 0, edx = 0;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<uint64_t>(edx) << 32) | eax;
}
#endif

std::string Trim(std::string s) {
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\0')) ++b;
  size_t e = s.size();
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return s.substr(b, e - b);
}

CpuInfo Detect() {
  CpuInfo info;
  const unsigned cores = std::thread::hardware_concurrency();
  info.logicalCores = cores > 0 ? static_cast<int>(cores) : 1;
#ifdef RX_CPU_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return info;
  const unsigned maxLeaf = a;
  char vendor[13] = {};
  // Leaf 0 spells the vendor text in the order ebx, edx, ecx; the thirteenth byte stays zero as
  // the terminator.
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  info.vendor = vendor;
  if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
    info.signature = a;
    info.featureWord = d;
    // These are the base fields only: signature 0x906EA gives stepping 10, model 14, family 6.
    info.stepping = static_cast<int>(a & 0xF);
    info.model = static_cast<int>((a >> 4) & 0xF);
    info.family = static_cast<int>((a >> 8) & 0xF);
    info.mmx = (d >> 23) & 1;
    info.sse = (d >> 25) & 1;
    info.sse2 = (d >> 26) & 1;
    info.sse3 = c & 1;
    info.ssse3 = (c >> 9) & 1;
    info.sse41 = (c >> 19) & 1;
    info.sse42 = (c >> 20) & 1;
    const bool osxsave = (c >> 27) & 1;
    const bool avxCpu = (c >> 28) & 1;
    const uint64_t xcr0 = osxsave ? ReadXcr0() : 0;
    // Both the SSE and the AVX state bits must be set: 0x7 passes, 0x3 does not.
    const bool ymmSaved = (xcr0 & 0x6) == 0x6;
    // The mask registers and both halves of the 512-bit register file too.
    const bool zmmSaved = (xcr0 & 0xE6) == 0xE6;
    info.avx = avxCpu && ymmSaved;
    info.fma = info.avx && ((c >> 12) & 1);
    if (maxLeaf >= 7) {
      // __cpuid_count does not check the leaf against the maximum, hence the test above.
      unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
      __cpuid_count(7, 0, a7, b7, c7, d7);
      info.avx2 = info.avx && ((b7 >> 5) & 1);
      const bool zmm = info.avx && zmmSaved;
      info.avx512f = zmm && ((b7 >> 16) & 1);
      info.avx512dq = info.avx512f && ((b7 >> 17) & 1);
      info.avx512bw = info.avx512f && ((b7 >> 30) & 1);
      info.avx512vl = info.avx512f && ((b7 >> 31) & 1);
    }
  }
  if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a >= 0x80000004) {
    // Three leaves of 16 bytes fill 48 characters, leaving one for the terminator.
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      unsigned r[4];
      __get_cpuid(0x80000002 + leaf, &r[0], &r[1], &r[2], &r[3]);
      std::memcpy(brand + leaf * 16, r, 16);
    }
    info.brand = Trim(brand);
  }
#endif
  return info;
}
}  // namespace

const CpuInfo& GetCpuInfo() {
  static const CpuInfo info = Detect();
  return info;
}

}  // namespace rx::platform
