// Any bytes as text typed into the time fields of the range editor and the
// marker dialogs, read with the meters a damaged project could carry: the
// first bytes choose the rate, tempo, signature, ticks and time unit. Every
// parser must answer without overflowing, and what it answers must format.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/records.h"
#include "engine/core/time_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  rx::ProjektInfo p{};
  int32_t rate = 0;
  std::memcpy(&rate, data, 4);
  p.pi_Rate = rate;
  const double tempos[] = {0.0, 1.0, 60.0, 120.0, 7.3, 999.0, 1e9, -5.0};
  p.pi_Tempo = tempos[data[4] & 7];
  p.pi_TimeSigNum = static_cast<int8_t>(data[5]);
  p.pi_TimeSigDen = data[6] & 0x80 ? 1 << (data[6] & 31) : static_cast<int8_t>(data[6]);
  p.pi_TicksPerQuarter = data[7] * 7;
  p.pi_TimeUnit = data[7] & 31;
  const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
  for (bool length : {false, true}) {
    const int64_t values[] = {rx::ParseNumber64(text), rx::ParseMsToSamples(&p, text),
                              rx::ParseSmpte(&p, text, length), rx::ParseBarsBeats(&p, text, length),
                              rx::ParseMsTime(text), rx::ParseTimeOfDay(text),
                              rx::MsToSamplesAtRate(p.pi_Rate, rx::ParseMsTime(text))};
    for (int64_t v : values) {
      (void)rx::FormatSamplesAsMs(&p, v);
      (void)rx::FormatTimeCode(&p, v, length);
      (void)rx::FormatBarsBeats(&p, v, length);
      (void)rx::FormatMsTime(v, 0);
      (void)rx::FormatSmpte(p.pi_Rate, v);
      (void)rx::SamplesToMsAtRate(p.pi_Rate, v);
    }
  }
  return 0;
}
