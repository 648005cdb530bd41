/*
 * Wraps malloc and free with a running byte total per memory type. Allocation adds the requested
 * size to its type's total and clears the block if a constant table says so; freeing subtracts the
 * size the caller passes, since no size or type is stored with the block. When malloc fails, the
 * totals go to the crash log with processor and system details before null is returned.
 */
#include "engine/core/memory.h"

#include <malloc.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/failure.h"
#include "engine/core/fastmem.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

// Relaxed atomics suffice: each total stands alone and no other data is published through it.
std::atomic<int64_t> memTypeTotals[kMemTypeCount];

// Indexed by MemType, so the position is the meaning: inserting or dropping an entry shifts every
// later type.
constexpr bool kZeroFilled[kMemTypeCount] = {
    // 0..9
    true, false, false, true, true, true, false, true, true, true,
    // 10..19
    true, false, true, true, false, false, false, true, false, false,
    // 20..29
    false, false, false, false, false, false, true, false, false, false,
    // 30..39
    false, false, false, true, true, true, false, false, false, false,
    // 40..49
    false, false, false, false, true, false, false, false, false, false,
    // 50..52
    true, false, true};

// The system's version text for the memory report.
std::string SystemVersionText() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown system";
  char text[400];
  std::snprintf(text, sizeof text, "%s %s (Build %s)", u.sysname, u.release, u.version);
  return text;
}

int64_t FreeVirtualMemoryBytes() {
  struct sysinfo info{};
  if (sysinfo(&info) != 0) return 0;
  // The kernel counts in units of mem_unit bytes; a unit of 0 is taken as 1, so the product isn't
  // wiped out.
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  return static_cast<int64_t>((static_cast<uint64_t>(info.freeram) + info.freeswap) * unit);
}

}  // namespace

bool IsZeroFilledMemType(MemType type) {
  return type >= 0 && type < kMemTypeCount && kZeroFilled[type];
}

int64_t MemTypeTotal(MemType type) {
  if (type < 0 || type >= kMemTypeCount) return 0;
  return memTypeTotals[type].load(std::memory_order_relaxed);
}

void WriteMemoryReport(const char* headline) {
  AppendCrashLog(headline, 1);
  char line[128];
  // Totals are read one by one while other threads may allocate, so the lines needn't describe a
  // single moment.
  for (int t = 0; t < kMemTypeCount; ++t) {
    std::snprintf(line, sizeof line, "  MemType %02d:  %lld Bytes\n", t,
                  static_cast<long long>(MemTypeTotal(t)));
    AppendCrashLog(line, 0);
  }
  ProcessorDetails details{};
  DetectProcessor(&details);
  const std::string version = SystemVersionText();
  char tail[1024];
  std::snprintf(tail, sizeof tail, "\r\n%s (%s)  %s%s\r\n%s\r%cFree Virtual Memory: %lld MB\r\n",
                details.name, details.vendor, ProcessorInfo.mmx ? "MMX " : "",
                ProcessorInfo.sse ? "SIMD" : "", version.c_str(), 10,
                static_cast<long long>(FreeVirtualMemoryBytes() >> 20));
  AppendCrashLog(tail, 0);
}

void* MyGlobalAllocMemPtr(int64_t size, MemType type, int32_t /*reserved*/) {
  if (size < 0) {
    InternalFailure("Negative memory allocation!", __FILE__, __LINE__, 0);
    return nullptr;
  }
  if (size == 0) {
    InternalFailure("Zero size memory allocation!", __FILE__, __LINE__, 0);
    return nullptr;
  }
  void* block = std::malloc(static_cast<size_t>(size));
  if (block == nullptr) {
    WriteMemoryReport("************* No Memory in MyGlobalAlloc *************");
    ShowMessageOk(
        "Memory Allocation failed !\n\nPlease check your system settings for Virtual Memory and "
        "restart the program",
        0);
    return nullptr;
  }
  if (type < 0 || type >= kMemTypeCount) {
    InternalFailure("Bad MemType", nullptr, 0, 0);
  } else {
    // Counted only after malloc succeeded, so a failed request leaves the total unchanged.
    memTypeTotals[type].fetch_add(size, std::memory_order_relaxed);
  }
  // An out-of-range type yields false here, so its block keeps malloc's indeterminate contents.
  if (IsZeroFilledMemType(type)) FastMemZero(block, static_cast<size_t>(size));
  return block;
}

int MyGlobalFreeMemPtr(void* block, int64_t size, MemType type) {
  if (block == nullptr) return 0;
  if (size < 0) {
    InternalFailure("Negative memory free!", __FILE__, __LINE__, 0);
    return 0;
  }
  // Freed before the type is checked: a bad type skips only the counter, and the result is still
  // 1.
  std::free(block);
  if (type < 0 || type >= kMemTypeCount) {
    InternalFailure("Bad MemType", nullptr, 0, 0);
  } else {
    memTypeTotals[type].fetch_sub(size, std::memory_order_relaxed);
  }
  return 1;
}

int64_t MyGetMemSize(const void* block) {
  if (block == nullptr) return 0;
  // May exceed the request, so don't pass it to MyGlobalFreeMemPtr: 100 bytes requested but 104
  // reported would leave the total 4 too low.
  return static_cast<int64_t>(malloc_usable_size(const_cast<void*>(block)));
}

}  // namespace rx
