// A small stand-in for libFuzzer's driver: runs every file of the corpus
// folders given on the command line, then mutates them at random until the
// time limit. Crashes are left to the sanitizers, which abort the process.
//
//   <target> [-max_total_time=S] [-seed=N] [-max_len=N] [corpus folders or files...]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Each fuzz target supplies this function and the driver only calls it. The return value is
// ignored, so a target reports a failure by aborting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a target without this hook still links and the address is then null, which main tests
// before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
using Bytes = std::vector<uint8_t>;

void Run(const Bytes& b) { LLVMFuzzerTestOneInput(b.data(), b.size()); }

Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The empty braces are the end-of-stream iterator. A file that can't be opened gives an empty
  // input, not an error.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Applies one to four random edits in place, each working on the result of the one before. A step
// whose size check fails does nothing, so the input may come back unchanged. maxLen limits only
// the edits that grow the input.
void Mutate(Bytes& b, std::mt19937_64& rng, size_t maxLen, const std::vector<Bytes>& pool) {
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    switch (rng() % 8) {
      case 0:  // flip a bit
        if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:  // interesting 32-bit value (sizes and counts are the usual targets)
        if (b.size() >= 4) {
          static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF,
                                             0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu};
          uint32_t v = kValues[rng() % std::size(kValues)];
          // Keeps all four bytes inside: with 10 bytes the offset is 0 to 6, and 6 writes bytes 6
          // to 9.
          size_t at = rng() % (b.size() - 3);
          std::memcpy(b.data() + at, &v, 4);
        }
        break;
      case 3:  // insert bytes
        if (b.size() < maxLen) {
          // The extra 1 allows an offset equal to the size, which appends.
          size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
          size_t n = 1 + rng() % 16;
          for (size_t i = 0; i < n && b.size() < maxLen; ++i)
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng()));
        }
        break;
      case 4:  // erase bytes
        if (!b.empty()) {
          size_t at = rng() % b.size();
          size_t n = std::min<size_t>(b.size() - at, 1 + rng() % 16);
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 5:  // truncate
        // The new length is always below the old one and may be 0.
        if (!b.empty()) b.resize(rng() % b.size());
        break;
      case 6:  // splice from another input
        if (!pool.empty()) {
          const Bytes& o = pool[rng() % pool.size()];
          if (!o.empty()) {
            size_t from = rng() % o.size();
            size_t n = std::min<size_t>(o.size() - from, 1 + rng() % 64);
            size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), o.begin() + static_cast<std::ptrdiff_t>(from),
                     o.begin() + static_cast<std::ptrdiff_t>(from + n));
            // Cuts the tail, not the spliced piece: 65530 bytes plus 64 become 65594, then 65536.
            if (b.size() > maxLen) b.resize(maxLen);
          }
        }
        break;
      default:  // copy a run inside the input
        if (b.size() > 8) {
          size_t from = rng() % b.size(), to = rng() % b.size();
          // Both runs must end inside the input: with 10 bytes, from 2 and to 7, at most 3 are
          // copied. They may overlap, hence memmove.
          size_t n = std::min({b.size() - from, b.size() - to, static_cast<size_t>(1 + rng() % 32)});
          std::memmove(b.data() + to, b.data() + from, n);
        }
        break;
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  // Comes before the options are parsed because the hook may change argc and argv.
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  double seconds = 10;
  uint64_t seed = 1;
  size_t maxLen = 65536;
  std::vector<Bytes> pool;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) {
      seconds = std::atof(a.c_str() + 16);
    } else if (a.rfind("-seed=", 0) == 0) {
      seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    } else if (a.rfind("-max_len=", 0) == 0) {
      maxLen = std::strtoull(a.c_str() + 9, nullptr, 10);
    } else if (a.rfind("-", 0) == 0) {
      // other libFuzzer flags are accepted and ignored
    } else if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(a))
        if (e.is_regular_file()) pool.push_back(ReadFile(e.path()));
    } else if (std::filesystem::is_regular_file(a)) {
      pool.push_back(ReadFile(a));
    }
  }
  for (const Bytes& b : pool) Run(b);
  Run({});
  // The loop below takes a remainder by the pool size, which must not be zero.
  if (pool.empty()) pool.push_back({});
  std::mt19937_64 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  uint64_t runs = pool.size() + 1;
  while (std::chrono::steady_clock::now() < end) {
    // The clock is read once per 64 runs, so the last batch may pass the time limit.
    for (int i = 0; i < 64; ++i, ++runs) {
      // A copy, so edits leave the pool entry intact and a splice never inserts from the vector it
      // is changing.
      Bytes b = pool[rng() % pool.size()];
      Mutate(b, rng, maxLen, pool);
      Run(b);
      // About one mutant in 256 is kept, whatever it did, so later edits can build on it until the
      // pool holds 4096.
      if (pool.size() < 4096 && rng() % 256 == 0) pool.push_back(std::move(b));
    }
  }
  std::printf("fuzz: %llu runs, no failure\n", static_cast<unsigned long long>(runs));
  return 0;
}
