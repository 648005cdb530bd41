#pragma once
// The processor the program runs on, detected once, for the engine's fast
// paths and the system information texts.
#include <cstdint>
#include <string>

namespace rx::platform {

struct CpuInfo {
  std::string vendor;  // "GenuineIntel", "AuthenticAMD" ...; empty when unknown
  std::string brand;   // the processor's own name text, trimmed; may be empty
  bool mmx = false, sse = false, sse2 = false, sse3 = false, ssse3 = false;
  bool sse41 = false, sse42 = false, avx = false, avx2 = false;
  bool fma = false;  // fused multiply-add on the wide registers (with avx only)
  // The 512-bit registers: foundation, byte/word, double/quad word and the
  // same instructions on the narrower registers (with avx only).
  bool avx512f = false, avx512bw = false, avx512dq = false, avx512vl = false;
  int logicalCores = 1;
  // Identification word (family, model, stepping) and feature word of the
  // processor identification, 0 off x86.
  uint32_t signature = 0;
  uint32_t featureWord = 0;
  int family = 0, model = 0, stepping = 0;
};

// Detected on first use; thread-safe. avx, avx2, fma and the avx512 flags
// are true only when the operating system also saves the registers they use.
const CpuInfo& GetCpuInfo();

}  // namespace rx::platform
