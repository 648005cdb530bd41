/*
 * Runs stereo blocks through an engine link and keeps the parameters, presets, graph handles and
 * output meters around it. DoProcess fills an offline block and hands it to ProcessBlock, which
 * leaves it alone when the effect is inactive and otherwise goes on to ProcessInPlace, where the
 * engine runs and the meters are taken. Settings take another path: OnParametersChanged turns some
 * ids into change bits and forwards ids it does not handle itself to the link, while UpdateEngine
 * decodes change bits into a rebuild, a reset or a latency refresh.
 */
#include "effects/enhancers/multiband_enhancer.h"

#include <algorithm>
#include <cmath>

#include "effects/framework/graph_plot.h"
#include "effects/framework/parameter_rows.h"
#include "effects/simple/stereo_enhancer.h"
#include "effects/compute/goniometer.h"

namespace {

constexpr ParamRow kParams[] = {
    {0, "filtertype", 0, 4, 2, 0},        {3, "quality", 1, 4, 2, 0},          {1, "freq1", 0, 20000, 400, 0},
    {2, "freq2", 0, 20000, 8000, 0},      {4, "scalex", 1, 2, 2, 0},           {5, "scaley", 1, 2, 1, 0},
    {6, "flankensteil", 0, 30, 15, 0},    {8, "volume", -20, 20, 0, 0},        {7, "multichannel", 0, 1, 1, 0},
    {9, "dirpan", 0, 1, 1, 0},            {10, "solo", 0, 1, 0, 0},            {11, "solochannel", 0, 3, 0, 0},
    {12, "stereo1", 0, 200, 100, 0},      {13, "stereo2", 0, 200, 100, 0},     {14, "stereo3", 0, 200, 100, 0},
    {15, "pan1", 0, 200, 100, 0},         {16, "pan2", 0, 200, 100, 0},        {17, "pan3", 0, 200, 100, 0},
    {50, "SpektrMin", 1, 100000, 8, 0},   {51, "SpektrMax", 1, 100000, 8, 0},  {19, "oldvip", 0, 1, 0, 0},
    {20, "gain1", -6, 6, 0, 0},           {21, "gain2", -6, 6, 0, 0},          {22, "gain3", -6, 6, 0, 0},
};
constexpr ParamRow kLaterParams[] = {
    {23, "osci", 0, 1, 0, 0},             {24, "filterordnung1", 0, 1000, 107, 0},
    {25, "filterordnung2", 0, 1000, 5, 0}, {27, "volleft2", -100, 8, 0, 0},   {30, "volright2", -100, 8, 0, 0},
    {33, "invertleft2", 0, 1, 0, 0},      {36, "invertright2", 0, 1, 0, 0},   {39, "copylr2", 0, 3, 0, 0},
    {42, "maxim2", 0, 100, 0, 0},         {44, "vollink", 0, 1, 0, 0},        {45, "VolMeterOutL", -100, 10, -100, 1},
    {46, "VolMeterOutR", -100, 10, -100, 1},
};

struct Preset {
  const char* name;
  float v[9];
};
// Parallel to Preset::v: value i belongs to id i here, so "Enhance Stereo Smart" pairs 110 with id
// 13 and 20 with id 42. Reordering one side alone would send every preset's values to the wrong
// parameters.
constexpr int32_t kPresetIds[9] = {13, 27, 30, 33, 36, 39, 7, 16, 42};
constexpr Preset kPresets[] = {
    {"None", {100, 0, 0, 0, 0, 0, 1, 100, 0}},
    {"More Wide", {120, 0, 0, 0, 0, 0, 1, 100, 0}},
    {"Narrow", {70, 0, 0, 0, 0, 0, 1, 100, 0}},
    {"Maximize Background Sounds Smart", {100, 0, 0, 0, 0, 0, 1, 100, 30}},
    {"Maximize Background Sounds Strong", {100, 0, 0, 0, 0, 0, 1, 100, 60}},
    {"Enhance Stereo Smart", {110, 0, 0, 0, 0, 0, 1, 100, 20}},
    {"Enhance Stereo Strong", {120, 0, 0, 0, 0, 0, 1, 100, 60}},
    {"Move Center Sounds more to Right", {100, 0, 0, 0, 0, 0, 1, 60, 0}},
    {"Move Center Sounds more to Left", {100, 0, 0, 0, 0, 0, 1, 140, 0}},
    {"__Left +6dB", {100, 6, 0, 0, 0, 0, 0, 100, 0}},
    {"Right +6dB", {100, 0, 6, 0, 0, 0, 0, 100, 0}},
    {"Left -6dB", {100, -6, 0, 0, 0, 0, 0, 100, 0}},
    {"Right -6dB", {100, 0, -6, 0, 0, 0, 0, 100, 0}},
    {"Mono", {0, 0, 0, 0, 0, 0, 0, 100, 0}},
    {"__Karaoke", {200, 0, 0, 0, 0, 0, 1, 100, 0}},
    {"Side Signal Left", {200, 0, -50, 0, 0, 0, 1, 100, 0}},
    {"Side Signal Right", {200, -50, 0, 0, 0, 0, 1, 100, 0}},
    {"__Phase Invert L", {100, 0, 0, 1, 0, 0, 0, 100, 0}},
    {"Phase Invert R", {100, 0, 0, 0, 1, 0, 0, 100, 0}},
    {"Phase Invert L+R", {100, 0, 0, 1, 1, 0, 0, 100, 0}},
    {"__Copy   L ->R", {100, 0, 0, 0, 0, 1, 0, 100, 0}},
    {"Copy   L<- R", {100, 0, 0, 0, 0, 2, 0, 100, 0}},
    {"Switch L<->R", {100, 0, 0, 0, 0, 3, 0, 100, 0}},
    {"__Left only", {100, 0, -100, 0, 0, 0, 0, 100, 0}},
    {"Right only", {100, -100, 0, 0, 0, 0, 0, 100, 0}},
};
constexpr int32_t kGraphFrames = 512;

// Two graph handles exist, 0 for "stereo2" and 1 for "maxim2"; the -1 for any other index makes
// both graph point methods back out.
int32_t GraphId(int index) { return index == 0 ? 13 : index == 1 ? 42 : -1; }

}  // namespace

// Each order is halved on its own in integers, so odd orders round down separately. With the
// default orders 107 and 5 a split gives 2 + 53 + 2 = 57 frames in real time and 57 + 256 + 1422 =
// 1735 otherwise; without the split the results are 0 and 1422.
int32_t MultibandEnhancerLatency(bool split, int32_t order1, int32_t order2, bool realTime) {
  const int32_t f = split ? order2 / 2 + order1 / 2 + 2 : 0;
  if (realTime) return f;
  return f + (split ? 256 : 0) + 1422;
}

CMultibandEnhancer::CMultibandEnhancer(const TAFXStreamInfo* stream) : CEngineEffect(2, 5, stream, 2) {
  DeclareParameters(this, kParams);
  AddBufferParameter(0, "kof1", 500, nullptr, 0, 0);
  AddBufferParameter(1, "kof2", 500, nullptr, 0, 0);
  AddStringParameter(41, "presetname", 25, nullptr, 0, 8);
  DeclareParameters(this, kLaterParams);
  Reset();
  for (const Preset& p : kPresets) AddPreset(p.name, p.v, kPresetIds, 9);
}

int CMultibandEnhancer::RequestGraphicData(void*) {
  // Room for 512 frames of 4 bytes, a 16-bit stereo pair each; DrawGraphic divides the size by the
  // same 4.
  RegisterGraphicContext(0, 1, 4 * kGraphFrames);
  return 0;
}

int CMultibandEnhancer::DrawGraphic(int, void* deviceContext, const void* rect, const void* data, uint32_t size) {
  if (deviceContext == nullptr || rect == nullptr || data == nullptr) return -3;
  // Capped at the length of the point arrays on the stack, however much data is handed in.
  const int32_t frames = std::min<int32_t>(kGraphFrames, static_cast<int32_t>(size / 4));
  int32_t xs[kGraphFrames], ys[kGraphFrames];
  const int32_t n =
      StereoImagePoints(static_cast<const int16_t*>(data), frames, *static_cast<const GraphArea*>(rect), xs, ys);
  if (n > 0) PlotGraphPixels(deviceContext, xs, ys, n, colour_);
  return -2;
}

// Maps x from 0..240 onto the parameter's range: for handle 0, ranging 0 to 200, x = 120 stores
// 100. The answer points into the effect itself and is overwritten by the next call.
const int32_t* CMultibandEnhancer::SetGraphPoint(int index, float x) {
  // Both entries are cleared first, so an unknown index reports no changed parameter instead of
  // the previous one.
  changed_[0] = changed_[1] = -1;
  const int32_t id = GraphId(index);
  if (id < 0) return changed_;
  float mn = 0, mx = 0, def = 0;
  GetParameterRangeById(id, &mn, &mx, &def);
  SetParameterValueById(id, mn + (mx - mn) * x / 240.0f, true, true);
  changed_[0] = id;
  return changed_;
}

float CMultibandEnhancer::GetGraphPoint(int index) {
  const int32_t id = GraphId(index);
  float mn = 0, mx = 0, def = 0;
  // The mx > mn test keeps the division below from meeting an empty range.
  if (id < 0 || !GetParameterRangeById(id, &mn, &mx, &def) || !(mx > mn)) return 0.0f;
  // The inverse of SetGraphPoint, cut to a whole position: a "stereo2" value of 101 gives 121.2
  // and so 121.
  return std::trunc((GetParameterValueById(id) - mn) * 240.0f / (mx - mn));
}

int CMultibandEnhancer::OnLocalPlayStart() {
  if (interface_ == nullptr) return -4;
  interface_->RequestReset();
  return 0;
}

int CMultibandEnhancer::GetLatency(void* query) {
  auto* q = static_cast<TAFXLatencyQuery*>(query);
  const bool split = GetParameterValueById(7) > 0.5f;
  const int32_t o1 = static_cast<int32_t>(GetParameterValueById(24)), o2 = static_cast<int32_t>(GetParameterValueById(25));
  const bool realTime = (StreamKind() & 0x80u) != 0;
  const int32_t latency = MultibandEnhancerLatency(split, o1, o2, realTime);
  if (q != nullptr) {
    q->latency = latency;
    // In real time the output latency is reported as 0, though the filters' share still stands in
    // latency and in the return value.
    q->outputLatency = realTime ? 0 : latency;
  }
  return latency;
}

int CMultibandEnhancer::ProcessInPlace(uint8_t* buffer, int32_t bytes) {
  int32_t channels = 0, frames = 0;
  bool asFloat = false;
  if (!RunEngineBlock(buffer, bytes, &channels, &asFloat, &frames)) return -2;
  // The meters read what the block now holds: the enhancer's output.
  if (channels == 2) {
    float db[2];
    StereoPeakMeters(buffer, frames, asFloat, db);
    SetParameterValueById(45, db[0], true, true);
    SetParameterValueById(46, db[1], true, true);
  }
  return 0;
}

int CMultibandEnhancer::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  if (buffer == nullptr) return -3;
  // An inactive effect reports success and leaves the block as it is, meters included.
  if (!IsActive()) return 0;
  return ProcessInPlace(buffer, bytes);
}

int CMultibandEnhancer::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  if (buffer == nullptr) return -3;
  // Runs before the active check in ProcessBlock, so an inactive effect still gets its offline
  // block filled. A negative result ends the call before the engine sees the block.
  if (const int r = FillOfflineBlock(buffer, bytes, buffers); r < 0) return r;
  return ProcessBlock(buffer, bytes, buffers);
}

int CMultibandEnhancer::OpenDialog(EffectDialogContext* context) {
  if (CreateEngineInterface() < 0) return -2;
  const int r = interface_->OpenDialog(context);
  return r == -1 ? 1 : r == 1 ? 2 : 3;
}

int CMultibandEnhancer::OnParametersChanged(int32_t id) {
  switch (id) {
    // These bits match the masks in UpdateEngine: 1 is among those that force a full rebuild,
    // while 0x20 and 0x10 only have the link re-read its parameters and the latency refreshed.
    case 7: ApplyParameterChangeBits(1); return 1;
    case 13: ApplyParameterChangeBits(0x20); return 1;
    case 42: ApplyParameterChangeBits(0x10); return 1;
    case 45: return 0;
    default: break;
  }
  bool rebuild = false;
  // With the engine created, id -3 asks for a full rebuild through the top bit. The id still goes
  // on to the link if there is one; without one the answer 1 tells that the rebuild was requested.
  if (id == -3 && HasFlag(EFFECT_ENGINE_CREATED)) {
    ApplyParameterChangeBits(0x80000000u);
    rebuild = true;
  }
  if (interface_ == nullptr) return rebuild ? 1 : 0;
  return interface_->OnParameterChanged(id);
}

int CMultibandEnhancer::UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) {
  if (interface_ == nullptr || interface_->Engine() == nullptr) return -4;
  const uint32_t c = control != nullptr ? *control : 0;
  // Full means a rebuild. The lighter bits 2, 4, 0x10 and 0x20, together 0x36, count as touched
  // without stopping the stream.
  const bool full = (frameworkBits & 0x8038u) != 0 || (changeBits & 0x80000001u) != 0;
  bool touched = full || (changeBits & 0x36u) != 0;
  if ((changeBits & 4u) != 0 || (changeBits & 0x30u) != 0) interface_->OnParameterChanged(-1);
  if ((changeBits & 2u) != 0) interface_->RequestReset();
  if (full) {
    // Stops, re-reads every setting and restarts at the latency the
    // settings now give.
    ReconfigureForStream();
  }
  // Follows the reconfiguration, so that the refreshed latency belongs to the new settings.
  if (touched) RefreshLatency();
  // Control bit 1 takes precedence over bit 2. For change bits 0x20, control 1 or 3 answers 11 and
  // control 2 answers 5; with no bits set the answer is 0.
  if ((c & 1u) != 0) {
    // A full rebuild during a local play is only marked here as needing a restart, through the
    // pending flag.
    if (full && HasFlag(EFFECT_LOCAL_PLAYING)) SetFlags(EFFECT_RESTART_PENDING);
    return (frameworkBits != 0 || changeBits != 0) ? 11 : 0;
  }
  return ((c & 2u) != 0 && touched) ? 5 : 0;
}
