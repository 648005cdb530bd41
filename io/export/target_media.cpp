/*
 * Looks a medium number up in one constant table and answers its name, capacity in bytes or
 * playing time. The three queries share Find, so an unknown number gets the same fallback row in
 * each.
 */
#include "io/export/target_media.h"

namespace rx {
namespace {

constexpr double kCdBytesPerSecond = 44100.0 * 4.0;
// The DVD media's playing times at 44100 Hz fill the same disc with each
// stream's bytes.
constexpr double kDvdBytes = 23589.0 * kCdBytesPerSecond;
constexpr double kCd80Bytes = 4800.0 * kCdBytesPerSecond;

struct Medium {
  // Not the row's index: the numbers jump from 8 to 15, so rows are searched for.
  int number;
  const char* name;
  double seconds;  // at 44100 Hz; 0: from the bytes and the bit rate
  double bytes;
  double kbits;    // compressed media
  bool scalesWithRate;
};

constexpr Medium kMedia[] = {
    {0, "Audio CD 80 min.", 4800.0, 4800.0 * kCdBytesPerSecond, 0, false},
    {1, "Audio CD 90 min.", 5400.0, 5400.0 * kCdBytesPerSecond, 0, false},
    {2, "Audio CD 74 min.", 4440.0, 4440.0 * kCdBytesPerSecond, 0, false},
    {3, "DVD Video stereo (16 Bit)", 23589.0, 23589.0 * 44100.0 * 4.0, 0, true},
    {4, "DVD Video stereo (24 Bit)", 15785.0, 15785.0 * 44100.0 * 6.0, 0, true},
    {5, "DVD Audio 4 channel (16 Bit)", 12954.0, 12954.0 * 44100.0 * 8.0, 0, true},
    {6, "DVD Audio 4 channel (24 Bit)", 8636.0, 8636.0 * 44100.0 * 12.0, 0, true},
    {7, "MP3 CD 80 min. (128 kbit)", 0.0, kCd80Bytes, 128.0, false},
    {8, "MP3 CD 80 min. (192 kbit)", 0.0, kCd80Bytes, 192.0, false},
    {15, "MP3 DVD  (128kbit)", 0.0, kDvdBytes, 128.0, false},
    {16, "MP3 DVD  (192kbit)", 0.0, kDvdBytes, 192.0, false},
};

const Medium& Find(int number) {
  for (const Medium& m : kMedia)
    if (m.number == number) return m;
  // Indexing by number works here because rows 0 to 2 stand at their own numbers; keep them in
  // place.
  return kMedia[kMediumAudioCd74];
}

}  // namespace

std::string GetMediumName(int medium) { return Find(medium).name; }

double GetMediumCapacitySeconds(int medium, int rate) {
  const Medium& m = Find(medium);
  // 846,720,000 bytes at 128 kbit/s, which is 16,000 bytes a second, give 52,920 seconds.
  if (m.kbits > 0.0) return m.bytes / (m.kbits * 1000.0 / 8.0);
  if (!m.scalesWithRate || rate <= 0) return m.seconds;
  // Twice the rate halves the time: 23589 s become 11794.5 s at 88200 Hz.
  return m.seconds * 44100.0 / double(rate);
}

double GetMediumCapacityBytes(int medium) { return Find(medium).bytes; }

}  // namespace rx
