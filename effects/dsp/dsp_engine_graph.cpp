// The engine's graph records and the band synchronisation of the
// multiband dynamics: what the dialogs reach through the engine.
#include <cmath>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/compute/advanced_dynamics.h"

// Gives the dialogs the graph record and carries the multiband dynamics settings between the
// effect and the band processors. The record is created at the first call of Graph and receives
// the engine's current bridge at every call, so callers should go through Graph and not keep the
// bridge themselves. SyncBandDynamics uses the same bridge but not the graph record.
SpectrumGraph& CDSPEngine::Graph() {
  if (graph_ == nullptr) graph_ = new SpectrumGraph;
  graph_->SetBridge(bridge_);
  return *graph_;
}

void CDSPEngine::SetGraphRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Keeps the low 16 bits, since the rectangle holds 16-bit values: 65535 becomes -1 and 70000
  // becomes 4464.
  auto low = [](int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu)); };
  Graph().layout.workingRect = {low(left), low(top), low(right), low(bottom)};
}

namespace {

// The first float band values, read and written back in this order.
struct BandField {
  const char* name;
  // A pointer to member lets one table drive both the reading and the writing loop.
  float AdvancedDynamicsSettings::* f;
};

}  // namespace

// Reads a band's values, has them set up for the present channel layout and sample rate, and
// publishes them to the processor. Unless keepEffectValues is set, the resulting values go back to
// the effect too.
void CDSPEngine::SyncBandDynamics(int32_t band, bool keepEffectValues) {
  if (bridge_ == nullptr || bridge_->GetEffect() == nullptr) return;
  CDSPParamBridge& b = *bridge_;
  // The flag is read from band 1 whichever band was asked for, and stops the whole
  // synchronisation.
  if (b.GetMultibandBandParameter("preset_loading_flag", 1) > 0.5f) return;
  // Bands count from 1; a number outside 1 to 4, such as 0, means all four.
  const int32_t first = band >= 1 && band <= 4 ? band : 1;
  const int32_t last = band >= 1 && band <= 4 ? band : 4;
  static const BandField kFloats[] = {
      {"center", &AdvancedDynamicsSettings::center},
      {"ratio", &AdvancedDynamicsSettings::ratio},
      {"attack", &AdvancedDynamicsSettings::attack},
      {"release", &AdvancedDynamicsSettings::release},
      {"threshold", &AdvancedDynamicsSettings::threshold},
  };
  for (int32_t n = first; n <= last; ++n) {
    AdvancedDynamicsProcessor* p = DynamicsProcessor(n - 1);
    if (p == nullptr) continue;
    // Starts from the published settings, so fields that are not read below keep their values.
    DynamicsProcessorState st;
    st.s = p->Published();
    AdvancedDynamicsSettings& s = st.s;
    auto get = [&](const char* name) { return b.GetMultibandBandParameter(name, n); };
    auto whole = [&](const char* name) { return static_cast<int32_t>(std::trunc(get(name))); };
    for (const BandField& f : kFloats) s.*(f.f) = get(f.name);
    s.typ = whole("typ");
    s.volband = get("volband");
    s.soft = get("soft");
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined; the write back takes the same way in reverse.
    s.comp_mode = static_cast<uint32_t>(whole("comp_mode"));
    s.limit_thres = get("limit_thres");
    s.comp_gain = get("comp_gain");
    s.expan_thres = get("expan_thres");
    s.expan_ratio = get("expan_ratio");
    s.time_mode = static_cast<int16_t>(whole("time_mode"));
    // Mono runs planar, one channel; interleaved stereo counts as 0.
    SetupAdvancedDynamicsState(&st, planar_ != 0 ? channelCount_ : 0, served_ != nullptr ? served_->GetSampleRate() : 0);
    // s refers into st, so what the setup changed there is what gets published and written back.
    p->Publish(s);
    if (keepEffectValues) continue;
    auto put = [&](const char* name, float v) { b.SetMultibandBandParameter(name, v, n, 0); };
    for (const BandField& f : kFloats) put(f.name, s.*(f.f));
    put("typ", static_cast<float>(s.typ));
    put("volband", s.volband);
    put("soft", s.soft);
    put("comp_mode", static_cast<float>(static_cast<int32_t>(s.comp_mode)));
    put("limit_thres", s.limit_thres);
    put("comp_gain", s.comp_gain);
    put("expan_thres", s.expan_thres);
    put("expan_ratio", s.expan_ratio);
    put("time_mode", static_cast<float>(s.time_mode));
  }
}
