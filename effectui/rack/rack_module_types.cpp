// The module class of each rack module type. A new module class adds its
// case here.
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/band_eq_module.h"
#include "effectui/rack/brilliance_module.h"
#include "effectui/rack/compressor_unit.h"
#include "effectui/rack/declick_module.h"
#include "effectui/rack/declipper_unit.h"
#include "effectui/rack/eq_module.h"
#include "effectui/rack/hiss_module.h"
#include "effectui/rack/multiband_module.h"
#include "effectui/rack/noise_module.h"
#include "effectui/rack/reverb_unit.h"
#include "effectui/rack/simulation_module.h"
#include "effectui/rack/stereo_width_module.h"

namespace rx {

// Allocates the module for a type and hands it over as a plain pointer; nothing here keeps it, so
// whoever calls this has to delete it. The four image pointers go to each constructor in the same
// order, normal before lit and source before built. They share one type apart from const, so the
// compiler would not notice two swapped sources. Only the constructor runs here. A reverb and echo
// module, for example, has no buttons or knobs until its Create is called.
CAudioFXModule* CreateBuiltInRackModule(TModuleID type, const CDIB* normalSource, const CDIB* litSource,
                                        CDIB* builtNormal, CDIB* builtLit) {
  switch (type) {
    case kParEQModule: return new CParEQModule(normalSource, litSource, builtNormal, builtLit);
    case kSpectralSimulationModule:
      return new CSpectralSimulationModule(normalSource, litSource, builtNormal, builtLit);
    case kDenoiserModule: return new CDenoiserModule(normalSource, litSource, builtNormal, builtLit);
    case kEQModule: return new CEQModule(normalSource, litSource, builtNormal, builtLit);
    case kReverbEchoModule: return new CReverbEchoModule(normalSource, litSource, builtNormal, builtLit);
    case kBrillianceEnhancerModule:
      return new CBrillianceEnhancerModule(normalSource, litSource, builtNormal, builtLit);
    case kDeclipperModule: return new CDeclipperModule(normalSource, litSource, builtNormal, builtLit);
    case kCompressorModule: return new CCompressorModule(normalSource, litSource, builtNormal, builtLit);
    case kCompressorAdvancedModule:
      return new CCompressorAdvancedModule(normalSource, litSource, builtNormal, builtLit);
    // The class name ends in 2 here, unlike the enumerator it belongs to.
    case kCompressorMbAdvModule: return new CCompressorMbAdvModule2(normalSource, litSource, builtNormal, builtLit);
    case kDeclickerDecracklerModule:
      return new CDeclickerDecracklerModule(normalSource, litSource, builtNormal, builtLit);
    case kDehisserModule: return new CDehisserModule(normalSource, litSource, builtNormal, builtLit);
    case kStereoEnhancerModule: return new CStereoEnhancerModule(normalSource, litSource, builtNormal, builtLit);
    // A type without a case gives null, so a caller must test the result before using it.
    default: return nullptr;
  }
}

}  // namespace rx
