/*
 * Holds the factors published by the dialog and the rate conversion in one shared record, from
 * which GetRealtimeTempoFactor picks and with which TempoScaledPosition can then scale positions.
 * The record has no lock.
 */
#include "effects/tempo/realtime_tempo_factor.h"

#include <cmath>
#include <limits>

namespace rx {
namespace {

struct PublishedFactors {
  double dialog = 0;
  const ProjektInfo* rateProject = nullptr;
  double rate = 0;
};

PublishedFactors& Published() {
  static PublishedFactors f;
  return f;
}

}  // namespace

void PublishTempoDialogFactor(double factor) { Published().dialog = std::isfinite(factor) ? factor : 0; }

void PublishRealtimeRateFactor(const ProjektInfo* project, double factor) {
  PublishedFactors& f = Published();
  // Project and factor are set or cleared together, so an unusable factor switches the conversion
  // off.
  f.rateProject = factor != 0 && std::isfinite(factor) ? project : nullptr;
  f.rate = f.rateProject != nullptr ? factor : 0;
}

double GetRealtimeTempoFactor(const ProjektInfo* project) {
  const PublishedFactors& f = Published();
  if (f.dialog != 0) return f.dialog;
  // Compares addresses only; the project is never dereferenced.
  if (project != nullptr && project == f.rateProject) return f.rate;
  return 1.0;
}

int64_t TempoScaledPosition(int64_t position, double factor) {
  if (std::fabs(factor) < 1e-6 || std::fabs(factor - 1.0) < 1e-6) return position;
  const double scaled = std::round(static_cast<double>(position) * factor);
  // Beyond what 64 bits hold a position stays at the nearest end.
  constexpr double kLimit = 9.2e18;
  // Converting a double outside the 64-bit range is undefined, so the ends are caught before the
  // cast.
  if (scaled >= kLimit) return std::numeric_limits<int64_t>::max();
  if (scaled <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(scaled);
}

}  // namespace rx
