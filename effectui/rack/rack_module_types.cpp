// The module class of each rack module type. A new module class adds its
// case here.
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/band_eq_module.h"
#include "effectui/rack/noise_module.h"
#include "effectui/rack/simulation_module.h"

namespace rx {

CAudioFXModule* CreateBuiltInRackModule(TModuleID type, const CDIB* normalSource, const CDIB* litSource,
                                        CDIB* builtNormal, CDIB* builtLit) {
  (void)normalSource;
  (void)litSource;
  (void)builtNormal;
  (void)builtLit;
  switch (type) {
    case kParEQModule: return new CParEQModule(normalSource, litSource, builtNormal, builtLit);
    case kSpectralSimulationModule:
      return new CSpectralSimulationModule(normalSource, litSource, builtNormal, builtLit);
    case kDenoiserModule: return new CDenoiserModule(normalSource, litSource, builtNormal, builtLit);
    default: return nullptr;
  }
}

}  // namespace rx
