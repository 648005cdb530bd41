#include "effectui/curves/sonogram_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/rack_displays.h"
#include "effects/dsp/real_fft_holders.h"
#include "engine/core/time_units.h"
#include "engine/edit/edit_notify.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/create_ctrl.h"
#include "guikit/framework/skin_data.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/files.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

struct Stop {
  float at;
  uint8_t r, g, b;
};

// Colour ramps by name: stops from the quietest to the loudest level.
bool NamedRamp(const std::string& name, std::vector<Stop>* stops) {
  struct Named {
    const char* name;
    std::vector<Stop> stops;
  };
  static const Named kRamps[] = {
      {"Jet9", {{0, 0, 0, 40}, {0.15f, 0, 0, 160}, {0.3f, 0, 90, 255}, {0.45f, 0, 220, 255}, {0.6f, 120, 255, 120},
                {0.75f, 255, 230, 0}, {0.88f, 255, 90, 0}, {0.95f, 200, 0, 0}, {1, 255, 255, 255}}},
      {"Jet8", {{0, 0, 0, 60}, {0.2f, 0, 0, 200}, {0.35f, 0, 120, 255}, {0.5f, 0, 255, 255}, {0.65f, 200, 255, 60},
                {0.8f, 255, 160, 0}, {0.92f, 220, 0, 0}, {1, 255, 255, 200}}},
      {"Jet5", {{0, 0, 0, 0}, {0.3f, 0, 0, 255}, {0.55f, 0, 255, 255}, {0.8f, 255, 255, 0}, {1, 255, 0, 0}}},
      {"Spring", {{0, 0, 0, 0}, {0.4f, 120, 0, 160}, {0.7f, 255, 0, 255}, {1, 255, 255, 0}}},
      {"Speech", {{0, 255, 255, 255}, {1, 0, 0, 0}}},
  };
  for (const Named& n : kRamps)
    if (name == n.name) {
      *stops = n.stops;
      return true;
    }
  return false;
}

uint32_t Bgr(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

// A slice's flag and the region flag the owner knows it by.
struct FlagPair {
  int slice;
  uint32_t region;
};
constexpr FlagPair kFlagPairs[] = {{SliceSet::kSelected, kRegionSelected},
                                   {SliceSet::kChanged, kRegionNeedsRepair},
                                   {SliceSet::kCalculated, kRegionCalculated},
                                   {SliceSet::kShowSource, kRegionShowSource},
                                   {SliceSet::kBypass, kRegionBypass}};

}  // namespace

uint32_t ReadRegionColourKey(const char* key, uint32_t fallback, bool noTranslucency) {
  int v[4] = {};
  bool found = false;
  if (noTranslucency) found = rx::GetSkinValues("SD", (std::string(key) + "NoAlpha").c_str(), v) != 0;
  if (!found) found = rx::GetSkinValues("SD", key, v) != 0;
  if (!found) return fallback;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return fallback;
  const uint32_t alpha = v[3] >= 0 && v[3] <= 255 ? static_cast<uint32_t>(v[3]) : 0u;
  return (alpha << 24) | (static_cast<uint32_t>(v[2]) << 16) | (static_cast<uint32_t>(v[1]) << 8) |
         static_cast<uint32_t>(v[0]);
}

SD_Freehand::~SD_Freehand() = default;

void SD_Freehand::ReloadColours(bool noTranslucency) {
  rx::ReloadSkinDescription();
  const RegionColours d;
  RegionColours& c = colours_;
  c.fill = ReadRegionColourKey("colSliceFrame", d.fill, noTranslucency);
  c.frame = ReadRegionColourKey("colSliceFrameRect", d.frame, noTranslucency);
  c.fillSelected = ReadRegionColourKey("colSliceFrameSel", d.fillSelected, noTranslucency);
  c.frameSelected = ReadRegionColourKey("colSliceFrameRectSel", d.frameSelected, noTranslucency);
  c.fillCalculated = ReadRegionColourKey("colSliceFrameCalculated", d.fillCalculated, noTranslucency);
  c.frameCalculated = ReadRegionColourKey("colSliceFrameRectCalculated", d.frameCalculated, noTranslucency);
  c.fillCalculatedSelected =
      ReadRegionColourKey("colSliceFrameCalculatedSel", d.fillCalculatedSelected, noTranslucency);
  c.frameCalculatedSelected =
      ReadRegionColourKey("colSliceFrameRectCalculatedSel", d.frameCalculatedSelected, noTranslucency);
  c.scaleBackground = ReadRegionColourKey("colScaleVBG", d.scaleBackground, noTranslucency);
  Repaint();
}

void SD_Freehand::SetRegionFftSize(int32_t size) {
  regionFftSize_ = size;
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices) s.resolution = size;
  Redraw();
}

int32_t SD_Freehand::NewRegionFftSize() const {
  return regionFftSize_ > 0 ? regionFftSize_ : (rate_ > 60000.0f ? 1024 : 512);
}

void SD_Freehand::SyncSliceSource() {
  SliceSourceRange& source = slices_.Source();
  // The slices live in the loaded section, within the frequencies shown.
  source.start = static_cast<double>(section_ != nullptr ? section_->projectStart : timeMin_);
  source.end = static_cast<double>(section_ != nullptr ? section_->projectEnd : timeMax_);
  // A record's position p lies at p + object start - origin of the project.
  source.offsetA = section_ != nullptr ? section_->objectStart : 0;
  source.offsetB = section_ != nullptr ? section_->timelineOrigin : 0;
  source.lowHz = static_cast<float>(freqMin_);
  source.highHz = static_cast<float>(freqMax_);
}

Slice* SD_Freehand::FindSlice(int32_t id) {
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices)
      if (s.id == id) return &s;
  return nullptr;
}

bool SD_Freehand::EraseSlice(int32_t id) {
  for (SliceKind& k : slices_.MutableKinds())
    for (auto it = k.slices.begin(); it != k.slices.end(); ++it)
      if (it->id == id) {
        k.slices.erase(it);
        return true;
      }
  return false;
}

std::vector<const Slice*> SD_Freehand::SlicesInOrder() const {
  // New slices go to the front of their kind's list: the oldest is last.
  std::vector<const Slice*> all;
  for (auto k = slices_.Kinds().rbegin(); k != slices_.Kinds().rend(); ++k)
    for (auto it = k->slices.rbegin(); it != k->slices.rend(); ++it) all.push_back(&*it);
  // Those the records hold in the records' order, as they were drawn and
  // written; those not written yet after them.
  const SpectrIntContainer list = GetSpectrIntContainer(effect_);
  if (list.records == nullptr || list.recordBytes < kSpectrIntRegionBytes) return all;
  auto at = [&list](int32_t id) {
    for (int32_t i = 0; i < list.count; ++i)
      if (ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * list.recordBytes).id == id) return i;
    return list.count;
  };
  std::vector<std::pair<int32_t, const Slice*>> keyed;
  keyed.reserve(all.size());
  for (const Slice* p : all) keyed.emplace_back(at(p->id), p);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) all[i] = keyed[i].second;
  return all;
}

const std::vector<RepairRegion> SD_Freehand::Regions() const {
  const SpectrIntContainer list = GetSpectrIntContainer(effect_);
  const bool records = list.records != nullptr && list.recordBytes >= kSpectrIntRegionBytes;
  std::vector<RepairRegion> out;
  for (const Slice* p : SlicesInOrder()) {
    const Slice& s = *p;
    RepairRegion r;
    r.id = s.id;
    r.left = std::llround(s.box.start);
    r.right = std::llround(s.box.end);
    r.topHz = s.box.top;
    r.bottomHz = s.box.bottom;
    r.previousLeft = std::llround(s.stored.start);
    r.previousRight = std::llround(s.stored.end);
    r.previousTopHz = s.stored.top;
    r.previousBottomHz = s.stored.bottom;
    r.strength = s.intensity;
    r.fftSize = s.resolution;
    for (const FlagPair& f : kFlagPairs)
      if ((s.flags & f.slice) != 0) r.flags |= f.region;
    for (int32_t i = 0; records && i < list.count; ++i) {
      const SpectrIntRegion rec = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * list.recordBytes);
      if (rec.id != s.id) continue;
      // The record's own frequencies where the slice still has them, not
      // their float copies; its factor.
      auto exact = [](float slice, double record, double* value) {
        if (static_cast<float>(record) == slice) *value = record;
      };
      exact(s.box.top, rec.upperHz, &r.topHz);
      exact(s.box.bottom, rec.lowerHz, &r.bottomHz);
      exact(s.stored.top, rec.upperHz, &r.previousTopHz);
      exact(s.stored.bottom, rec.lowerHz, &r.previousBottomHz);
      r.factor = rec.factor;
      break;
    }
    out.push_back(r);
  }
  return out;
}

void SD_Freehand::RegionsWritten() {
  for (SliceKind& k : slices_.MutableKinds()) {
    k.changes = 0;
    for (Slice& s : k.slices) {
      s.stored = s.box;
      s.flags &= ~SliceSet::kChanged;
    }
  }
  slices_.Source().changes = 0;
}

void SD_Freehand::MarkAllChanged() {
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices) slices_.MarkChanged(&s);
}

bool SD_Freehand::SetRegionFlags(int32_t id, uint32_t flags) {
  Slice* s = FindSlice(id);
  if (s == nullptr) return false;
  for (const FlagPair& f : kFlagPairs)
    s->flags = (flags & f.region) != 0 ? s->flags | f.slice : s->flags & ~f.slice;
  Repaint();
  return true;
}

bool SD_Freehand::SetRegionStrength(int32_t id, float strength) {
  Slice* s = FindSlice(id);
  if (s == nullptr) return false;
  s->intensity = strength;
  Repaint();
  return true;
}

bool SD_Freehand::Attach(UINT controlId, CWnd* owner) {
  if (owner == nullptr || !SubclassDlgItem(controlId, owner)) return false;
  owner_ = owner;
  SetValueFormat(FormatReadout);
  SyncCurveWindow();
  (void)LoadColorTable("");
  ReloadColours(false);
  return true;
}

void SD_Freehand::ShowRuler(rx::ProjektInfo* project) {
  SetProject(project);
  top_ = project != nullptr ? kRulerStrip : 0;
  SetAxisFlags(0, project != nullptr ? FreehandAxis::kFlagRuler : 0, false);
  SetScaleStrips(1, 0, top_, nullptr, nullptr, 4);
  SyncCurveWindow();
  Redraw();
}

void SD_Freehand::SyncCurveWindow() {
  (void)SetTotalRange(static_cast<double>(timeMin_), static_cast<double>(timeMax_), freqMin_, freqMax_);
  FreehandAxis& t = AxisRecord(0);
  t.lo = static_cast<double>(viewFrom_);
  t.hi = static_cast<double>(viewTo_);
  FreehandAxis& f = AxisRecord(1);
  f.lo = freqFrom_;
  f.hi = freqTo_;
  if (GetSafeHwnd() != nullptr) (void)Layout();
}

FreehandRulerSpan SD_Freehand::RulerSpan() const {
  FreehandRulerSpan span;
  span.left = 0;
  span.width = Width();
  span.first = viewFrom_;
  span.last = viewTo_;
  return span;
}

void SD_Freehand::FormatReadout(char* text, size_t size, double time, double frequency) {
  if (text == nullptr || size == 0) return;
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  const rx::ProjektInfo* project = hooks.mixerProject ? hooks.mixerProject() : nullptr;
  const std::string at = rx::FormatPositionInProjektUnit(project, std::llround(time));
  const size_t used = std::strlen(text);
  if (used + 1 >= size) return;
  std::snprintf(text + used, size - used, "%s  %.0f Hz", at.c_str(), frequency);
}

void SD_Freehand::SetSection(const SpectralSampleWindow* section, float sampleRate) {
  section_ = section;
  rate_ = sampleRate > 0.0f ? sampleRate : 44100.0f;
  Redraw();
}

void SD_Freehand::SetTotalRanges(int64_t timeMin, int64_t timeMax, double freqMin, double freqMax) {
  timeMin_ = timeMin;
  timeMax_ = std::max(timeMax, timeMin + 16);
  freqMin_ = freqMin;
  freqMax_ = std::max(freqMax, freqMin + 1.0);
  ShowTime(viewFrom_, viewTo_);
  ShowFrequency(freqMin_, freqMax_);
}

void SD_Freehand::ShowTime(int64_t from, int64_t to) {
  if (to < from) std::swap(from, to);
  const int64_t width = std::clamp<int64_t>(to - from, 16, timeMax_ - timeMin_);
  from = std::clamp(from, timeMin_, timeMax_ - width);
  viewFrom_ = from;
  viewTo_ = from + width;
  SyncCurveWindow();
  Redraw();
}

void SD_Freehand::ShowFrequency(double from, double to) {
  if (to < from) std::swap(from, to);
  freqFrom_ = std::clamp(from, freqMin_, freqMax_);
  freqTo_ = std::clamp(to, freqFrom_ + 1.0, std::max(freqMax_, freqFrom_ + 1.0));
  SyncCurveWindow();
  Redraw();
}

bool SD_Freehand::LoadColorTable(const std::string& name, bool notify) {
  // The user's palette file first, "scp" before "pal"; the built-in ramps
  // stand for the files of the built-in schemes.
  if (rx::IsBarePresetName(name))
    for (const char* extension : {".scp", ".pal"}) {
      uint32_t table[kColourMapEntries];
      const std::string path = rx::GetPresetFolder("") + name + extension;
      if (!rx::platform::FileExists(path) || !ReadColourMapFile(path.c_str(), table)) continue;
      for (int i = 0; i < 256; ++i)  // 0x00BBGGRR in the file's table
        palette_[i] = Bgr(static_cast<uint8_t>(table[i]), static_cast<uint8_t>(table[i] >> 8),
                          static_cast<uint8_t>(table[i] >> 16));
      colorName_ = name;
      SchemeChanged(notify);
      return true;
    }
  std::vector<Stop> stops;
  const bool known = NamedRamp(name, &stops);
  if (!known) stops = {{0, 0, 0, 0}, {1, 255, 255, 255}};
  colorName_ = known ? name : "grey";
  for (int i = 0; i < 256; ++i) {
    const float x = static_cast<float>(i) / 255.0f;
    size_t k = 1;
    while (k + 1 < stops.size() && stops[k].at < x) ++k;
    const Stop& a = stops[k - 1];
    const Stop& b = stops[k];
    const float u = b.at > a.at ? std::clamp((x - a.at) / (b.at - a.at), 0.0f, 1.0f) : 1.0f;
    auto mix = [u](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * u)); };
    palette_[i] = Bgr(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
  }
  SchemeChanged(notify);
  return known;
}

void SD_Freehand::SetVerticalFactor(double v) {
  verticalFactor_ = std::clamp(v, 0.0125, 0.5);
  Redraw();
}

void SD_Freehand::SetFftSize(int32_t n, bool notify) {
  // The nearest power of two on the logarithmic scale the sizes step
  // along: 1500 (above the geometric middle 1448 of 1024 and 2048) is
  // 2048, 1400 is 1024.
  n = std::clamp(n, 64, 8192);
  fftSize_ = int32_t{1} << static_cast<int>(std::lround(std::log2(static_cast<double>(n))));
  SchemeChanged(notify);
}

void SD_Freehand::NotifyOwner(int code) {
  Redraw();
  (void)Notify(0, code, code == kRegionsChanged);
}

int32_t SD_Freehand::AddRegion(int64_t left, int64_t right, double lowHz, double highHz, float strength,
                               bool undoStep) {
  if (right < left) std::swap(left, right);
  if (highHz < lowHz) std::swap(lowHz, highHz);
  FlushStrength();
  if (undoStep) PushUndo();
  Slice* s = slices_.NewSlice(slices_.CurrentKind(), 0);
  if (s == nullptr) return 0;
  s->corners[0] = {static_cast<double>(left), static_cast<float>(std::clamp(highHz, 0.0, freqMax_)), 0};
  s->corners[1] = {static_cast<double>(right), static_cast<float>(std::clamp(lowHz, 0.0, freqMax_)), 0};
  s->cornerCount = 2;
  SliceSet::UpdateSliceBox(s);
  NewRegionMade(s, std::clamp(strength, 0.0f, 1.0f));
  s->flags &= ~SliceSet::kSelected;
  const int32_t id = s->id;
  NotifyOwner(kRegionsChanged);
  return id;
}

void SD_Freehand::NewRegionMade(Slice* s, float strength) {
  // Nothing of it is in the audio yet: its old place is its place.
  s->stored = s->box;
  s->intensity = strength;
  s->resolution = NewRegionFftSize();
  slices_.MarkChanged(s);
}

bool SD_Freehand::AddRangeSlice(int64_t start, int64_t end) {
  if (end < start) std::swap(start, end);
  if (end == start) return false;
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices) s.flags &= ~SliceSet::kSelected;
  const int32_t id = AddRegion(start, end, freqMin_, freqMax_, strength_);
  if (Slice* s = FindSlice(id)) s->flags |= SliceSet::kSelected;
  Repaint();
  return true;
}

bool SD_Freehand::RangeSliceAt(int x, int y) {
  if (activeTool_ >= 0 || !InRulerStrip(x, y)) return false;
  rx::ProjektInfo* project = RulerProject();
  if (project == nullptr) return false;
  rx::RangeInfo& r = project->pi_RangeInfo;
  int64_t from = std::min(r.ri_Left, r.ri_Right), to = std::max(r.ri_Left, r.ri_Right);
  if (from == to) {
    from = std::min(pressRangeLeft_, pressRangeRight_);
    to = std::max(pressRangeLeft_, pressRangeRight_);
  }
  const int64_t at = XToTime(x);
  if (from == to || at < from || at > to) return false;
  // The range comes back as it was before the double click's first press.
  r.ri_Left = from;
  r.ri_Right = to;
  return AddRangeSlice(from, to);
}

void SD_Freehand::SetStrength(float strength) {
  strength_ = std::clamp(strength, 0.0f, 1.0f);
  bool any = false;
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices) {
      if ((s.flags & SliceSet::kCalculated) != 0 || s.intensity == strength_) continue;
      s.intensity = strength_;
      slices_.MarkChanged(&s);
      any = true;
    }
  if (!any) return;
  if (GetSafeHwnd() == nullptr) return NotifyOwner(kRegionsChanged);
  (void)Notify(0, kRegionsChanging);
  KillTimer(kStrengthTimer);
  SetTimer(kStrengthTimer, 100, nullptr);
  strengthWaiting_ = true;
  Repaint();
}

void SD_Freehand::FlushStrength() {
  if (!strengthWaiting_) return;
  strengthWaiting_ = false;
  KillTimer(kStrengthTimer);
  NotifyOwner(kRegionsChanged);
}

bool SD_Freehand::ClearRegions() {
  if (slices_.Count() == 0) return false;
  FlushStrength();
  PushUndo();
  slices_.ClearSlices();
  NotifyOwner(kRegionsChanged);
  return true;
}

bool SD_Freehand::DeleteSelected() {
  auto selected = [](const Slice& s) { return (s.flags & SliceSet::kSelected) != 0; };
  bool any = false;
  for (const SliceKind& k : slices_.Kinds()) any = any || std::any_of(k.slices.begin(), k.slices.end(), selected);
  if (!any) return false;
  FlushStrength();
  PushUndo();
  for (SliceKind& k : slices_.MutableKinds()) std::erase_if(k.slices, selected);
  NotifyOwner(kRegionsChanged);
  return true;
}

bool SD_Freehand::CanRedo() const {
  // What was taken back is marked from the newest copy down, the list as
  // it was before the first undo among them: a redo needs two marked.
  return effect_ != nullptr && undo_.UndoneCount() >= 2;
}

bool SD_Freehand::Undo() {
  if (effect_ == nullptr || UndoDepth() == 0) return false;
  FlushStrength();
  (void)undo_.Undo(effect_);
  (void)LoadFromRecords();
  return true;
}

bool SD_Freehand::Redo() {
  if (!CanRedo()) return false;
  FlushStrength();
  (void)undo_.Redo(effect_);
  (void)LoadFromRecords();
  return true;
}

bool SD_Freehand::LoadFromRecords() {
  const SpectrIntContainer list = GetSpectrIntContainer(effect_);
  slices_.ClearSlices();
  if (list.records == nullptr || list.recordBytes < kSpectrIntRegionBytes) {
    Redraw();
    return false;
  }
  SyncSliceSource();
  // Every mode the repair knows is a slice of the current kind: the owner
  // writes one mode for all.
  const int kind = slices_.CurrentKind();
  slices_.LoadFromRecords(list.records, list.count, list.recordBytes,
                          [kind](int mode) { return LayerFromRepairMode(mode) >= 0 ? kind : -1; });
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices) s.resolution = NewRegionFftSize();
  Redraw();
  return slices_.Count() > 0;
}

int SD_Freehand::Width() const {
  RECT c{};
  if (GetSafeHwnd() != nullptr) const_cast<SD_Freehand*>(this)->GetClientRect(&c);
  return std::max<int>(c.right - c.left, 1);
}

int SD_Freehand::Height() const {
  RECT c{};
  if (GetSafeHwnd() != nullptr) const_cast<SD_Freehand*>(this)->GetClientRect(&c);
  return std::max<int>(c.bottom - c.top - top_, 1);
}

int64_t SD_Freehand::XToTime(int x) const {
  return viewFrom_ + static_cast<int64_t>(std::llround(static_cast<double>(x) * static_cast<double>(viewTo_ - viewFrom_) / Width()));
}

double SD_Freehand::YToFreq(int y) const {
  return freqTo_ - static_cast<double>(y - top_) * (freqTo_ - freqFrom_) / Height();
}

int SD_Freehand::TimeToX(int64_t t) const {
  return static_cast<int>(std::llround(static_cast<double>(t - viewFrom_) * Width() / static_cast<double>(viewTo_ - viewFrom_)));
}

int SD_Freehand::FreqToY(double f) const {
  return top_ + static_cast<int>(std::lround((freqTo_ - f) * Height() / (freqTo_ - freqFrom_)));
}

std::string SD_Freehand::HV_Status(int x, int y) const {
  char text[64];
  std::snprintf(text, sizeof text, "%lld  %.0f Hz", static_cast<long long>(XToTime(x)), YToFreq(y));
  return text;
}

void SD_Freehand::ZoomTime(double factor, int64_t centre) {
  const double width = std::max(16.0, static_cast<double>(viewTo_ - viewFrom_) * factor);
  const auto from = static_cast<int64_t>(static_cast<double>(centre) - width / 2.0);
  ShowTime(from, from + static_cast<int64_t>(width));
}

void SD_Freehand::Redraw() {
  dirty_ = true;
  painted_ = false;
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void SD_Freehand::RenderSpectrogram(int width, int height) {
  const bool timed = GetSafeHwnd() != nullptr;
  if (timed) KillTimer(kRefineTimer);
  // A fresh change shows the coarse picture at once; the full one comes
  // with the timer, or at once where there is no window to time it.
  const bool coarse = timed && !refinePending_;
  refinePending_ = false;
  pixels_.resize(static_cast<size_t>(width) * height);
  pixelsW_ = width;
  pixelsH_ = height;
  dirty_ = false;
  coarseShown_ = false;
  SliceSpectrogramInput in;
  in.section = section_;
  in.rate = rate_;
  in.viewFrom = viewFrom_;
  in.viewTo = viewTo_;
  in.freqFrom = freqFrom_;
  in.freqTo = freqTo_;
  in.palette = palette_;
  in.brightness = brightness_;
  in.contrast = contrast_;
  if (!spectrogram_.SetFftSize(fftSize_)) {
    std::fill(pixels_.begin(), pixels_.end(), palette_[0]);
    return;
  }
  if (!coarse) {
    // Every column: a click is narrower than two columns of a long view,
    // and one left out would leave nothing to mark it by.
    spectrogram_.Render(in, width, height, 1, pixels_.data());
    return;
  }
  const int cw = std::max(width / SliceSpectrogram::kCoarseWidthDivisor, 1);
  const int ch = std::max(height / SliceSpectrogram::kCoarseHeightDivisor, 1);
  coarse_.resize(static_cast<size_t>(cw) * ch);
  spectrogram_.Render(in, cw, ch, 1, coarse_.data());
  StretchSpectrogram(coarse_.data(), cw, ch, pixels_.data(), width, height);
  coarseShown_ = true;
  SetTimer(kRefineTimer, kRefineDelayMs, nullptr);
}

void SD_Freehand::Paint(HDC dc) {
  const int w = Width(), h = Height();
  if (dirty_ || refinePending_ || w != pixelsW_ || h != pixelsH_) RenderSpectrogram(w, h);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The translucent fills go over a copy: the rendered spectrogram stays
  // for the next paint.
  std::vector<uint32_t> shown = pixels_;
  auto colourOf = [this](const RepairRegion& r, bool frame) {
    // A bypassed region looks like a calculated one: the effect leaves both
    // alone.
    const bool selected = (r.flags & kRegionSelected) != 0,
               calculated = (r.flags & (kRegionCalculated | kRegionBypass)) != 0;
    const RegionColours& c = colours_;
    if (calculated) return frame ? (selected ? c.frameCalculatedSelected : c.frameCalculated)
                                 : (selected ? c.fillCalculatedSelected : c.fillCalculated);
    return frame ? (selected ? c.frameSelected : c.frame) : (selected ? c.fillSelected : c.fill);
  };
  // With translucency off (the program's option or the view's own) a
  // region is only outlined, with a heavier frame to make up for it.
  const bool filled = translucent_ && !noTranslucency_;
  // The region being drawn shows as the selected region it becomes, once
  // it has a width.
  std::vector<RepairRegion> drawn = Regions();
  std::erase_if(drawn, [](const RepairRegion& r) { return r.right <= r.left; });
  // The grid's columns and rows over the spectrogram (view rows).
  std::vector<int> gridColumns, gridRows;
  if (grid_) {
    for (int i = 1; i < 8; ++i) gridColumns.push_back(w * i / 8);
    const double step = std::pow(2.0, std::floor(std::log2(rate_ / 48000.0) + 0.5)) * 1000.0;
    for (double f = step; f < freqTo_; f += step)
      if (f > freqFrom_) gridRows.push_back(FreqToY(f) - top_);
  }
  const COLORREF gridColour = RGB(0x36, 0x4B, 0x5A);
  if (filled) {
    // Tinted regions lie over the grid: it goes into the picture first.
    const uint32_t g = Bgr(GetRValue(gridColour), GetGValue(gridColour), GetBValue(gridColour));
    for (const int x : gridColumns)
      if (x >= 0 && x < w)
        for (int y = 0; y < h; ++y) shown[static_cast<size_t>(y) * w + x] = g;
    for (const int y : gridRows)
      if (y >= 0 && y < h) std::fill_n(shown.begin() + static_cast<ptrdiff_t>(y) * w, w, g);
    for (const RepairRegion& r : drawn) {
      const uint32_t fill = colourOf(r, false);
      // A weaker region is tinted less: the fill's alpha times its strength.
      const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(fill >> 24) * std::clamp(r.strength, 0.0f, 1.0f));
      if (alpha == 0) continue;
      const int l = std::clamp(std::min(TimeToX(r.left), TimeToX(r.right)), 0, w);
      const int rr = std::clamp(std::max(TimeToX(r.left), TimeToX(r.right)), 0, w);
      const int t = std::clamp(std::min(FreqToY(r.topHz), FreqToY(r.bottomHz)) - top_, 0, h);
      const int b = std::clamp(std::max(FreqToY(r.topHz), FreqToY(r.bottomHz)) - top_, 0, h);
      if (rr - l <= 2) continue;  // a sliver is framed, not tinted
      const uint32_t fr = fill & 0xFF, fg = (fill >> 8) & 0xFF, fb = (fill >> 16) & 0xFF;
      for (int y = t; y < b; ++y)
        for (int x = l; x < rr; ++x) {
          uint32_t& px = shown[static_cast<size_t>(y) * w + x];
          auto mix = [alpha](uint32_t under, uint32_t over) { return (over * alpha + under * (255 - alpha)) / 255; };
          px = (mix((px >> 16) & 0xFF, fr) << 16) | (mix((px >> 8) & 0xFF, fg) << 8) | mix(px & 0xFF, fb);
        }
    }
  }
  // The marked range: white at alpha 0x50 over the full height, last of
  // all, so that it lies over the regions and their handles as well;
  // framed instead where translucency is off.
  int bandLeft = 0, bandRight = 0;
  const bool band = RangeBand(w, &bandLeft, &bandRight);
  StretchDIBits(dc, 0, top_, w, h, 0, 0, w, h, shown.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  if (top_ > 0 && !DrawRulerStrip(dc)) {
    // No ruler to draw (no project or no one to draw it): an empty strip.
    const RECT strip{0, 0, w, top_};
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &strip, brush);
    DeleteObject(brush);
  }
  if (band && noTranslucency_) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0x96, 0x96, 0x96));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, bandLeft, top_, bandRight, top_ + h);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  auto line = [dc](int x0, int y0, int x1, int y1, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  auto box = [&](int l, int t, int r, int b, COLORREF colour) {
    line(l, t, r, t, colour);
    line(r, t, r, b, colour);
    line(r, b, l, b, colour);
    line(l, b, l, t, colour);
  };
  // A frame of alpha 0 is no frame: the skin can leave a kind of region
  // to its tint alone.
  const int frameWidth = filled ? 1 : 3;
  for (const RepairRegion& r : drawn) {
    const uint32_t frame = colourOf(r, true);
    if ((frame >> 24) == 0) continue;
    const int l = std::min(TimeToX(r.left), TimeToX(r.right)), rr = std::max(TimeToX(r.left), TimeToX(r.right));
    const int t = std::min(FreqToY(r.topHz), FreqToY(r.bottomHz)), b = std::max(FreqToY(r.topHz), FreqToY(r.bottomHz));
    if (frameWidth == 1) {
      box(l, t, rr, b, frame & 0xFFFFFFu);
      continue;
    }
    HPEN pen = CreatePen(PS_SOLID, frameWidth, frame & 0xFFFFFFu);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, l, t, rr + 1, b + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // Outlined regions lie under the grid.
  if (!filled) {
    for (const int x : gridColumns) line(x, top_, x, top_ + h, gridColour);
    for (const int y : gridRows) line(0, top_ + y, w, top_ + y, gridColour);
  }
  // The handles of each selected region that can be resized: its corners
  // and the middles of its sides, where they lie over the spectrogram.
  for (const RepairRegion& r : drawn) {
    if ((r.flags & kRegionSelected) == 0 || (r.flags & kRegionCalculated) != 0) continue;
    const int l = std::min(TimeToX(r.left), TimeToX(r.right)), rr = std::max(TimeToX(r.left), TimeToX(r.right));
    const int t = std::min(FreqToY(r.topHz), FreqToY(r.bottomHz)), b = std::max(FreqToY(r.topHz), FreqToY(r.bottomHz));
    const int mx = (l + rr) / 2, my = (t + b) / 2;
    const POINT handles[] = {{l, t}, {mx, t}, {rr, t}, {rr, my}, {rr, b}, {mx, b}, {l, b}, {l, my}};
    for (const POINT& p : handles) {
      if (p.x < 0 || p.x >= w || p.y < top_ || p.y >= top_ + h) continue;
      RECT handle{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
      DrawEdge(dc, &handle, EDGE_BUMP, BF_RECT);
    }
  }
  if (activeTool_ == kToolZoom || gesture_ == Gesture::kBand) {
    // The zoom band: hatched, so that it reads apart from any region.
    RECT band{std::min(downX_, moveX_), std::min(downY_, moveY_), std::max(downX_, moveX_) + 1,
              std::max(downY_, moveY_) + 1};
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 255));
    FrameRect(dc, &band, hatch);
    DeleteObject(hatch);
  }
  if (cursor_ >= viewFrom_ && cursor_ <= viewTo_)
    line(TimeToX(cursor_), top_, TimeToX(cursor_), top_ + h, RGB(255, 255, 255));
  if (band && !noTranslucency_) {
    // One white pixel blended over the band at the band's alpha.
    HDC white = CreateCompatibleDC(dc);
    HBITMAP pixel = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ old = SelectObject(white, pixel);
    (void)SetPixel(white, 0, 0, RGB(255, 255, 255));
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = kRangeBandAlpha;
    (void)AlphaBlend(dc, bandLeft, top_, bandRight - bandLeft, h, white, 0, 0, 1, 1, blend);
    SelectObject(white, old);
    DeleteObject(pixel);
    DeleteDC(white);
  }
  painted_ = true;
  PlaceSliceButtons(w, top_ + h);
}

bool SD_Freehand::RangeBand(int width, int* left, int* right) const {
  if (rangeProject_ == nullptr) return false;
  const rx::RangeInfo& r = rangeProject_->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) return false;
  *left = std::clamp(TimeToX(std::min(r.ri_Left, r.ri_Right)), 0, width);
  *right = std::clamp(TimeToX(std::max(r.ri_Left, r.ri_Right)), 0, width);
  // Too narrow to see: not drawn. The range itself is the project's and
  // stays as the user marked it.
  return *right - *left >= kNarrowestRange;
}

const char* const SD_Freehand::kButtonTips[kSliceButtons] = {
    "Delete\n\nDelete a marked range.",
    "Show noise\n\nWhen the button is pressed, the original noise interuption is displayed.\nOtherwise you will "
    "only see the result of the processes.",
    "Bypass\n\nWhen the button is pressed, you will only see the original noise interuption.",
};

namespace {
// The built-in look of a slice button: a dark face inside a light ring,
// lighter when pressed, with the button's sign drawn in the middle (a
// cross for Delete, a wave for Show source, a line round a gap for
// Bypass).
void PaintBuiltInButton(rx::CQV_DIB* picture, const RECT& part, int button, bool pressed) {
  const int w = part.right - part.left, h = part.bottom - part.top;
  const COLORREF face = pressed ? RGB(66, 103, 130) : RGB(34, 52, 70), ring = RGB(125, 138, 152),
                 sign = pressed ? RGB(255, 255, 255) : RGB(176, 196, 222);
  auto put = [&](int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* row = picture->GetRow(part.top + y);
    if (row == nullptr) return;
    uint8_t* px = row + 3 * (part.left + x);
    px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? ring : face);
  const int cx = w / 2, cy = h / 2, r = std::max(std::min(w, h) / 2 - 5, 2);
  for (int i = -r; i <= r; ++i) {
    if (button == SD_Freehand::kDeleteButton) {
      put(cx + i, cy + i, sign);
      put(cx + i, cy - i, sign);
      put(cx + i + 1, cy + i, sign);
      put(cx + i + 1, cy - i, sign);
    } else if (button == SD_Freehand::kShowSourceButton) {
      const int y = cy + static_cast<int>(std::lround(std::sin(i * 3.14159 / r) * r * 0.6));
      put(cx + i, y, sign);
      put(cx + i, y + 1, sign);
    } else if (std::abs(i) > r / 3) {
      put(cx + i, cy, sign);
      put(cx + i, cy + 1, sign);
    }
  }
  if (button == SD_Freehand::kBypassButton)
    for (int i = -r / 2; i <= r / 2; ++i) put(cx + r / 3, cy + i, sign), put(cx - r / 3, cy + i, sign);
}
}  // namespace

bool SD_Freehand::LoadButtonPictures(rx::CQV_CreateCtrl* factory) {
  // The parts the skin names, else the defaults.
  const std::string folder = rx::GetBitmapsFolder();
  rx::CIQV_ControlIdentification id;
  const std::string file = folder + kButtonStyleFile;
  id.SetIniFileAndSection(file.c_str(), kButtonStyleSection);
  for (int i = 0; i < kSliceButtons; ++i) {
    (void)id.GetProfileRect(&buttonParts_[i], kButtonDefaults[i], kButtonKeys[i]);
    RECT& r = buttonParts_[i];
    if (r.right <= r.left || r.bottom <= r.top) (void)id.GetProfileRect(&r, kButtonDefaults[i], "");
  }
  for (rx::CQV_DIB& p : buttonPictures_) p.Free();
  // The factory loads the style's pictures as for any skinned dialog (the
  // section may name others than the two given); a skin without them
  // leaves the factory without pictures, not without its window.
  const bool loaded = factory->LoadStyle(kButtonStyleSection, this, kButtonStyleFlags, kButtonStyleFile,
                                         folder.c_str(), kButtonPicture, kButtonPicturePressed, "", "") != FALSE;
  skinnedButtons_ = loaded && factory->StyleBitmap(rx::QVCC_DIB_DIALOG_DEFAULT).Width() > 0 &&
                    factory->StyleBitmap(rx::QVCC_DIB_DIALOG_PRESSED).Width() > 0;
  if (skinnedButtons_) {
    buttonPictures_[0] = factory->StyleBitmap(rx::QVCC_DIB_DIALOG_DEFAULT);
    buttonPictures_[1] = factory->StyleBitmap(rx::QVCC_DIB_DIALOG_PRESSED);
  }
  // Every part must lie in both pictures, or the skin's buttons would show
  // pieces of nothing.
  for (int i = 0; skinnedButtons_ && i < kSliceButtons; ++i)
    for (const rx::CQV_DIB& p : buttonPictures_)
      if (buttonParts_[i].left < 0 || buttonParts_[i].top < 0 || buttonParts_[i].right > p.Width() ||
          buttonParts_[i].bottom > p.Height())
        skinnedButtons_ = false;
  if (skinnedButtons_) return loaded;
  // The built-in pictures hold the buttons side by side at the parts'
  // sizes.
  int width = 0, height = 1;
  for (RECT& r : buttonParts_) {
    const int w = std::max<int>(r.right - r.left, 1), h = std::max<int>(r.bottom - r.top, 1);
    r = RECT{width, 0, width + w, h};
    width += w;
    height = std::max(height, h);
  }
  for (int k = 0; k < 2; ++k) {
    buttonPictures_[k].Free();
    if (!buttonPictures_[k].Create(width, height, 24)) continue;
    for (int i = 0; i < kSliceButtons; ++i) PaintBuiltInButton(&buttonPictures_[k], buttonParts_[i], i, k == 1);
  }
  return loaded;
}

bool SD_Freehand::CreateSliceButtons() {
  if (buttons_[kBypassButton].GetSafeHwnd() != nullptr) return true;
  // The factory lives while the buttons are made; they stay the view's.
  rx::CQV_CreateCtrl factory;
  (void)LoadButtonPictures(&factory);
  UINT id = kDeleteButtonId;
  for (int i = 0; i < kSliceButtons; ++i) {
    while (GetDlgItem(static_cast<int>(id)) != nullptr) ++id;
    const RECT& part = buttonParts_[i];
    rx::QVButtonInitData init;
    init.style = WS_CHILD;
    init.rect = RECT{0, 0, part.right - part.left, part.bottom - part.top};
    init.standard = &buttonPictures_[0];
    init.pressed = &buttonPictures_[1];
    init.section = part;
    // The switches keep their state pressed in; no focus frame over the
    // pictures. Variant 0: the pictures are the look, the factory adds
    // none of its own.
    const UINT flags = rx::QVB_BITMAP_SIZE | rx::QVB_NO_FOCUSFRAME | (i == kDeleteButton ? 0u : UINT{rx::QVB_STATUS});
    if (factory.CreateUniButton(kButtonStyles[i], &buttons_[i], id, 0, flags, 0,
                                rx::QVB_OPT_CREATE | rx::QVB_OPT_INIT, &init) == nullptr)
      return false;
    ++id;
  }
  return true;
}

LRESULT SD_Freehand::HoverButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE && GetSafeHwnd() != nullptr) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    if (HWND parent = ::GetParent(GetSafeHwnd()))
      ::PostMessage(parent, kButtonHoverMessage, static_cast<WPARAM>(GetDlgCtrlID()),
                    static_cast<LPARAM>(MAKELONG(static_cast<WORD>(y), static_cast<WORD>(x))));
  }
  return rx::CQV_UniButton::WindowProc(msg, wParam, lParam);
}

void SD_Freehand::OnButtonHover(UINT controlId) {
  int button = -1;
  for (int i = 0; i < kSliceButtons; ++i)
    if (buttons_[i].GetSafeHwnd() != nullptr && static_cast<UINT>(buttons_[i].GetDlgCtrlID()) == controlId) button = i;
  if (button < 0 || GetSafeHwnd() == nullptr) return;
  // Moves over the button waited for keep the wait as it runs.
  if (button == hoverButton_) return;
  if (hoverButton_ >= 0) KillTimer(kHoverTimer);
  hoverButton_ = button;
  SetTimer(kHoverTimer, kHoverDelayMs, nullptr);
}

void SD_Freehand::HoverTimeUp() {
  KillTimer(kHoverTimer);
  const int button = hoverButton_;
  hoverButton_ = -1;
  if (button < 0 || buttons_[button].GetSafeHwnd() == nullptr) return;
  RECT r{};
  buttons_[button].GetWindowRect(&r);
  POINT now{};
  // The pointer went on: no tip.
  if (!::GetCursorPos(&now) || !::PtInRect(&r, now) || !buttons_[button].IsWindowVisible()) return;
  POINT at{r.right + 10, r.top};
  ::ScreenToClient(GetSafeHwnd(), &at);
  ShowTipText(rx::LoadResString(kButtonTipIds[button], kButtonTips[button]), at.x, at.y);
}

void SD_Freehand::PlaceSliceButtons(int width, int height) {
  if (GetSafeHwnd() == nullptr || !CreateSliceButtons()) return;
  const std::vector<RepairRegion> regions = activeTool_ < 0 ? Regions() : std::vector<RepairRegion>{};
  const RepairRegion* target = nullptr;
  // Hidden while a mouse button is held.
  for (const RepairRegion& r : regions)
    if ((r.flags & kRegionSelected) != 0 && (r.flags & kRegionCalculated) == 0) {
      target = &r;
      break;
    }
  buttonRegion_ = 0;
  int x = 0, y = 0;
  if (target != nullptr) {
    x = std::max(TimeToX(target->left), TimeToX(target->right)) + 1;
    y = std::max(std::min(FreqToY(target->topHz), FreqToY(target->bottomHz)), top_);
  }
  // Each button at its own size, one below the other, a pixel apart.
  int next = y;
  for (int i = 0; i < kSliceButtons; ++i) {
    rx::CQV_UniButton& b = buttons_[i];
    RECT size{};
    b.GetWindowRect(&size);
    const int bw = size.right - size.left, bh = size.bottom - size.top;
    const int top = next;
    next += bh + 1;
    const bool show = target != nullptr && x >= 0 && x + bw < width && top + bh < height;
    if (show) buttonRegion_ = target->id;
    RECT now{};
    b.GetWindowRect(&now);
    POINT at{now.left, now.top};
    ::ScreenToClient(GetSafeHwnd(), &at);
    // Only a change moves a button or sets its state: either repaints the
    // view.
    if (show && (at.x != x || at.y != top))
      b.SetWindowPos(nullptr, x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (show && i != kDeleteButton) {
      const uint32_t flag = i == kShowSourceButton ? kRegionShowSource : kRegionBypass;
      const BOOL check = (target->flags & flag) != 0 ? TRUE : FALSE;
      if (b.GetCheck() != check) b.SetCheck(check, TRUE);
    }
    if (show != (b.IsWindowVisible() != FALSE)) b.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  }
}

bool SD_Freehand::SetRegionSwitch(int32_t id, uint32_t flag, bool on) {
  if (flag != kRegionShowSource && flag != kRegionBypass) return false;
  Slice* s = id > 0 ? FindSlice(id) : nullptr;
  if (s == nullptr || (s->flags & SliceSet::kCalculated) != 0) return false;
  const int bit = flag == kRegionShowSource ? SliceSet::kShowSource : SliceSet::kBypass;
  if (((s->flags & bit) != 0) == on) return false;
  s->flags = on ? s->flags | bit : s->flags & ~bit;
  slices_.MarkChanged(s);
  NotifyOwner(kRegionsChanged);
  return true;
}

bool SD_Freehand::DeleteRegion(int32_t id) {
  const Slice* s = id > 0 ? FindSlice(id) : nullptr;
  if (s == nullptr || (s->flags & SliceSet::kCalculated) != 0) return false;
  FlushStrength();
  PushUndo();
  (void)EraseSlice(id);
  NotifyOwner(kRegionsChanged);
  return true;
}

int SD_Freehand::CursorIdAt(int x, int y) const {
  const SliceBox mouse = MouseBox(x, y);
  for (const Slice* s : SlicesInOrder()) {
    if ((s->flags & SliceSet::kCalculated) != 0) continue;
    if (const int id = SliceSet::CursorOfHitCode(SliceSet::HitCode(mouse, s->box)); id >= 0) return id;
  }
  return -1;
}

uintptr_t SD_Freehand::CursorShapeAt(int x, int y) const {
  switch (CursorIdAt(x, y)) {
    case 12: return IDC_SIZENS;
    case 13: return IDC_SIZEWE;
    case 14: return IDC_SIZENWSE;
    case 15: return IDC_SIZENESW;
    case 16: return IDC_SIZEALL;
    default: return 0;
  }
}

bool SD_Freehand::StretchAt(int x, int y) {
  FlushStrength();  // the copy below is taken after the stretch
  SyncSliceSource();
  KeepGestureStart();
  if (!slices_.GrabHandle(MouseBox(x, y)) &&
      !slices_.SelectAt(static_cast<double>(XToTime(x)), static_cast<float>(YToFreq(y))))
    return false;
  slices_.ClearRoles();
  slices_.StretchSelected(static_cast<float>(freqMax_), static_cast<float>(freqMin_));
  if (!MovedSinceGestureStart()) {
    Repaint();
    return true;
  }
  PushUndo();  // the records still hold the regions as they were
  NotifyOwner(kRegionsChanged);
  return true;
}

void SD_Freehand::SelectInBand(int x, int y) {
  const int64_t from = XToTime(std::min(downX_, x)), to = XToTime(std::max(downX_, x));
  const double low = YToFreq(std::max(downY_, y)), high = YToFreq(std::min(downY_, y));
  for (SliceKind& k : slices_.MutableKinds())
    for (Slice& s : k.slices) {
      const bool meets = std::llround(s.box.end) >= from && std::llround(s.box.start) <= to && s.box.top >= low &&
                         s.box.bottom <= high;
      const bool kept = std::find(bandKept_.begin(), bandKept_.end(), s.id) != bandKept_.end();
      s.flags = meets || kept ? s.flags | SliceSet::kSelected : s.flags & ~SliceSet::kSelected;
    }
  Repaint();
}

SliceBox SD_Freehand::MouseBox(int x, int y) const {
  return {static_cast<double>(XToTime(x - 3)), static_cast<float>(YToFreq(y - 3)), static_cast<double>(XToTime(x + 4)),
          static_cast<float>(YToFreq(y + 4))};
}

bool SD_Freehand::BeginEdit(int x, int y) {
  if (Editing()) return true;
  // Zoom and pan are the curve window's own; the regions stay as they are.
  if (MouseMode() == kModeZoom || MouseMode() == kModePan) return HV_Freehand::BeginEdit(x, y);
  // The copy of the records is taken at the gesture's first change: a
  // click that only selects makes no undo step. By that change the
  // slices have moved, so a strength still waiting goes to the records now.
  FlushStrength();
  undo_.SetPending(true);
  // The slices' rules hold for every step of the gesture; where they
  // stood is kept for a click that only selects.
  SyncSliceSource();
  KeepGestureStart();
  gesture_ = Gesture::kNone;
  lastTime_ = static_cast<double>(XToTime(x));
  lastFreq_ = static_cast<float>(YToFreq(y));
  if (!HV_Freehand::BeginEdit(x, y)) return false;
  if (EditMode() == kModeBand && HeldPart() == kHeldBand) {
    // Off every region the selecting tool draws a band; Ctrl or Shift
    // keep the selection there was.
    gesture_ = Gesture::kBand;
    bandKept_.clear();
    const bool add = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0;
    for (const GestureStart& g : gestureStart_)
      if (add && (g.flags & SliceSet::kSelected) != 0) bandKept_.push_back(g.id);
  }
  if (gesture_ != Gesture::kDraw) Repaint();
  return true;
}

bool SD_Freehand::HitTestItemEdge(int x, int y, int /*mode*/) {
  if (!slices_.GrabHandle(MouseBox(x, y))) return false;
  gesture_ = Gesture::kResize;
  return true;
}

bool SD_Freehand::HitTestItem(int x, int y) {
  lastTime_ = static_cast<double>(XToTime(x));
  lastFreq_ = static_cast<float>(YToFreq(y));
  if (!slices_.SelectAt(lastTime_, lastFreq_)) return false;
  gesture_ = Gesture::kMove;
  return true;
}

bool SD_Freehand::BeginBand(int x, int y) {
  // A new region cannot start inside another's time or in the margin.
  if (!slices_.BeginNewSlice(static_cast<double>(XToTime(x)), static_cast<float>(YToFreq(y)))) return false;
  gesture_ = Gesture::kDraw;
  return true;
}

void SD_Freehand::DragItem(int x, int y) {
  const double t = static_cast<double>(XToTime(x));
  const float f = static_cast<float>(YToFreq(y));
  slices_.DragBy(t - lastTime_, f - lastFreq_);
  lastTime_ = t;
  lastFreq_ = f;
  if (MovedSinceGestureStart() && Dragged()) TakePendingSnapshot();
  Repaint();
}

void SD_Freehand::DragItemEdge(int x, int y) {
  const double t = static_cast<double>(XToTime(x));
  const float f = static_cast<float>(YToFreq(y));
  slices_.DragCornersBy(t - lastTime_, f - lastFreq_);
  lastTime_ = t;
  lastFreq_ = f;
  if (MovedSinceGestureStart() && Dragged()) TakePendingSnapshot();
  Repaint();
}

bool SD_Freehand::TrackBand(int x, int y) {
  if (gesture_ != Gesture::kDraw) return false;
  const bool followed = slices_.TrackNewSlice(static_cast<double>(XToTime(x)), static_cast<float>(YToFreq(y)));
  Repaint();
  return followed;
}

void SD_Freehand::EndBand() {
  if (gesture_ != Gesture::kDraw) return;
  const Slice* drawing = DrawnSlice();
  const int32_t id = drawing != nullptr ? drawing->id : 0;
  // The slice drawn, held by the rules at its last allowed corner, is the
  // one selected (Ctrl adds it to the selection), so that its Delete
  // button and keys act on it; one without duration or frequency span is
  // none, and so is a click.
  slices_.EndNewSlice(GetKeyState(VK_CONTROL) < 0);
  gesture_ = Gesture::kNone;
  Slice* made = id > 0 ? FindSlice(id) : nullptr;
  if (made == nullptr) return;
  if (!Dragged()) {
    (void)EraseSlice(id);
    return;
  }
  TakePendingSnapshot();
  NewRegionMade(made, strength_);
  NotifyOwner(kRegionsChanged);
}

const Slice* SD_Freehand::DrawnSlice() const {
  if (gesture_ != Gesture::kDraw) return nullptr;
  // The slice being drawn is the one with a corner following the mouse.
  for (const SliceKind& k : slices_.Kinds())
    for (const Slice& s : k.slices)
      for (int c = 0; c < s.cornerCount && c < 2; ++c)
        if ((s.corners[c].roles & SliceSet::kRoleFollow) != 0) return &s;
  return nullptr;
}

bool SD_Freehand::TrackEdit(int x, int y) {
  if (!Editing()) return false;
  moveX_ = x;
  moveY_ = y;
  // In the selecting tool's band the regions it meets are the selection.
  if (gesture_ == Gesture::kBand) SelectInBand(x, y);
  return HV_Freehand::TrackEdit(x, y);
}

bool SD_Freehand::EndEdit() {
  if (!Editing()) return HV_Freehand::EndEdit();
  const Gesture gesture = gesture_;
  HideReadoutTip();
  if (gesture == Gesture::kBand) SelectInBand(moveX_, moveY_);
  const bool done = HV_Freehand::EndEdit();  // ends a drawn band (EndBand)
  gesture_ = Gesture::kNone;
  if (gesture == Gesture::kMove || gesture == Gesture::kResize) EndMove();
  undo_.SetPending(false);
  Repaint();
  return done;
}

void SD_Freehand::EndMove() {
  slices_.ClearRoles();
  if (!Dragged() || !MovedSinceGestureStart()) {
    // A click only selects: the regions stay where they were.
    for (const GestureStart& g : gestureStart_)
      if (Slice* s = FindSlice(g.id)) {
        s->box = g.box;
        s->corners[0] = {g.box.start, g.box.top, 0};
        s->corners[1] = {g.box.end, g.box.bottom, 0};
        s->flags = (g.flags & ~SliceSet::kSelected) | (s->flags & SliceSet::kSelected);
      }
    return;
  }
  // One undo step holds the records as they were before the gesture's
  // first change; the owner gives the old places back (the stored boxes)
  // and repairs the new ones.
  TakePendingSnapshot();
  NotifyOwner(kRegionsChanged);
}

void SD_Freehand::KeepGestureStart() {
  gestureStart_.clear();
  for (const SliceKind& k : slices_.Kinds())
    for (const Slice& s : k.slices) gestureStart_.push_back({s.id, s.box, s.flags});
}

bool SD_Freehand::MovedSinceGestureStart() const {
  for (const SliceKind& k : slices_.Kinds())
    for (const Slice& s : k.slices) {
      const auto was = std::find_if(gestureStart_.begin(), gestureStart_.end(),
                                    [&s](const GestureStart& g) { return g.id == s.id; });
      if (was == gestureStart_.end()) continue;
      const SliceBox& b = was->box;
      if (std::llround(s.box.start) != std::llround(b.start) || std::llround(s.box.end) != std::llround(b.end) ||
          s.box.top != b.top || s.box.bottom != b.bottom)
        return true;
    }
  return false;
}

void SD_Freehand::TakeCurveWindowRanges() {
  const FreehandAxis& t = AxisRecord(0);
  const FreehandAxis& f = AxisRecord(1);
  const int64_t from = std::llround(t.lo), to = std::llround(t.hi);
  const double low = f.lo, high = f.hi;
  if (from == viewFrom_ && to == viewTo_ && low == freqFrom_ && high == freqTo_) return;
  ShowTime(from, to);
  ShowFrequency(low, high);
}

void SD_Freehand::OnButton(int tool, bool down, bool up, int x, int y, uint32_t keys) {
  const bool regions = tool == kToolSelect || tool == kToolDraw;
  const bool curveWindows = tool == kToolZoom || tool == kToolNavigate;
  if (down) {
    activeTool_ = tool;
    downX_ = moveX_ = x;
    downY_ = moveY_ = y;
    if (regions || curveWindows) {
      // The selecting tool is the curve window's band mode, the drawing
      // tool its mode with new items: the press, moves and release go
      // through its gesture and reach the regions by its hooks. Zoom and
      // Navigate are its zoom and pan modes, over both axes.
      SetMouseMode(ModeOfTool(tool));
      // Ctrl with the zoom tool starts no band: its release zooms out.
      if (!(tool == kToolZoom && (keys & MK_CONTROL) != 0)) StartPress(x, y, keys);
    } else if (GetSafeHwnd() != nullptr) {
      SetCapture();
    }
    return;
  }
  if (activeTool_ != tool) return;
  if (curveWindows) {
    moveX_ = x;
    moveY_ = y;
    if (!up) {
      (void)TrackEdit(x, y);
      if (tool == kToolNavigate) TakeCurveWindowRanges();
      else Invalidate(FALSE);
      return;
    }
    activeTool_ = -1;
    // Ctrl with the zoom tool's release widens the view about the point,
    // as the curve window's zoom does.
    if (tool == kToolZoom && (keys & MK_CONTROL) != 0) {
      SetMouseMode(kModeZoom);
      ZoomOutAtPoint(x, y);
    } else {
      FinishPress(x, y, keys);
    }
    TakeCurveWindowRanges();
    Repaint();
    return;
  }
  if (regions) {
    if (!up) {
      // Drawing, moving or resizing a region tells the time and frequency
      // under the pointer.
      if (TrackEdit(x, y) || Editing()) {
        if (Editing()) ShowReadoutTip(x, y, static_cast<double>(XToTime(x)), YToFreq(y));
        Repaint();
      }
      return;
    }
    activeTool_ = -1;  // the buttons come back with the release
    FinishPress(x, y, keys);
    Repaint();
    return;
  }
  // The other tools hold the mouse and do nothing over the picture.
  moveX_ = x;
  moveY_ = y;
  if (!up) return;
  activeTool_ = -1;
  if (GetSafeHwnd() != nullptr) ReleaseCapture();
  Repaint();
}

int SD_Freehand::ModeOfTool(int tool) {
  switch (tool) {
    case kToolSelect: return kModeBand;
    case kToolDraw: return kModeItemBand;
    case kToolZoom: return kModeZoom;
    case kToolNavigate: return kModePan;
    default: return kModeBand;
  }
}

void SD_Freehand::RightZoomPress(int x, int y, uint32_t keys) {
  if (activeTool_ >= 0) return;
  activeTool_ = kToolZoom;
  rightZoom_ = true;
  downX_ = moveX_ = x;
  downY_ = moveY_ = y;
  // The curve window's right button: its zoom for one gesture, the left
  // tool's mode again after it.
  SetMouseMode(ModeOfTool(leftTool_));
  SetRightMouseMode(kModeZoom);
  (void)HV_Freehand::WindowProc(WM_RBUTTONDOWN, keys, MAKELPARAM(x, y));
}

void SD_Freehand::RightZoomRelease(int x, int y, uint32_t keys) {
  if (!rightZoom_) return;
  rightZoom_ = false;
  activeTool_ = -1;
  (void)HV_Freehand::WindowProc(WM_RBUTTONUP, keys, MAKELPARAM(x, y));
  TakeCurveWindowRanges();
  Repaint();
}

bool SD_Freehand::ForRuler(UINT msg, int x, int y) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      return activeTool_ < 0 && InRulerStrip(x, y);
    case WM_MOUSEMOVE:
      return activeTool_ < 0 && (RulerDragging() || InRulerStrip(x, y));
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      return RulerDragging();
    default:
      return false;
  }
}

LRESULT SD_Freehand::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const auto keys = static_cast<uint32_t>(wParam);
  if (msg == WM_LBUTTONDOWN && activeTool_ < 0 && InRulerStrip(x, y)) {
    if (const rx::ProjektInfo* project = RulerProject()) {
      pressRangeLeft_ = project->pi_RangeInfo.ri_Left;
      pressRangeRight_ = project->pi_RangeInfo.ri_Right;
    }
  }
  if (msg == WM_LBUTTONDBLCLK && RangeSliceAt(x, y)) return 0;
  // The ruler strip is the curve window's: its press, drag and release go
  // to the project's ruler.
  if (ForRuler(msg, x, y)) {
    rx::ProjektInfo* project = RulerProject();
    const int64_t was = project != nullptr ? project->pi_RangeInfo.ri_Left : 0;
    const LRESULT done = HV_Freehand::WindowProc(msg, wParam, lParam);
    // A press in the strip moves the project's cursor: whoever follows the
    // play position (the owner's own cursor, from which the arrow keys
    // step and mark) hears of it, so that there is one cursor, not two.
    if (project != nullptr && project->pi_RangeInfo.ri_Left != was)
      rx::NotifyPlayPositionChanged(project, project->pi_RangeInfo.ri_Left, 1);
    if (msg != WM_MOUSEMOVE) Repaint();
    return done;
  }
  switch (msg) {
    case WM_SIZE: {
      const LRESULT done = CStatic::WindowProc(msg, wParam, lParam);
      SyncCurveWindow();
      return done;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
      Paint(dc);
      ::EndPaint(GetSafeHwnd(), &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED)
        for (int i = 0; i < kSliceButtons; ++i) {
          rx::CQV_UniButton& b = buttons_[i];
          if (b.GetSafeHwnd() == nullptr || LOWORD(wParam) != b.GetDlgCtrlID()) continue;
          if (i == kDeleteButton)
            (void)DeleteRegion(buttonRegion_);
          else  // the switch as the button now shows it
            (void)SetRegionSwitch(buttonRegion_, i == kShowSourceButton ? kRegionShowSource : kRegionBypass,
                                  b.GetCheck() != FALSE);
          SetFocus();  // the dialog's keys reach it through the view
          return 0;
        }
      break;
    case WM_TIMER:
      if (wParam == kRefineTimer) {
        KillTimer(kRefineTimer);
        refinePending_ = true;
        Invalidate(FALSE);
        return 0;
      }
      if (wParam == kHoverTimer) {
        HoverTimeUp();
        return 0;
      }
      if (wParam == kStrengthTimer) {
        FlushStrength();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Over a region's edge, corner or inside, the cursor tells what a
      // press of the selecting or drawing tool does there.
      if (activeTool_ < 0 && (leftTool_ == kToolSelect || leftTool_ == kToolDraw)) {
        POINT p{};
        if (GetCursorPos(&p) && ::ScreenToClient(GetSafeHwnd(), &p)) {
          if (const uintptr_t shape = CursorShapeAt(p.x, p.y)) {
            ::SetCursor(LoadCursor(nullptr, shape));
            return TRUE;
          }
        }
      }
      break;
    case WM_KEYDOWN:
      // The tools' keys belong to the dialog, wherever the focus is.
      if (owner_ != nullptr) return owner_->SendMessage(msg, wParam, lParam);
      break;
    case WM_LBUTTONDBLCLK:
      // On a region the selected ones reach over every frequency; elsewhere
      // a quick second press starts a gesture as well.
      if ((leftTool_ == kToolSelect || leftTool_ == kToolDraw) && StretchAt(x, y)) return 0;
      OnButton(leftTool_, true, false, x, y, keys);
      return 0;
    case WM_LBUTTONDOWN:
      OnButton(leftTool_, true, false, x, y, keys);
      return 0;
    case WM_LBUTTONUP:
      OnButton(leftTool_, false, true, x, y, keys);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:  // as with the left button, a quick second press is a press
      if (rightTool_ == kToolZoom) {
        RightZoomPress(x, y, keys);
        return 0;
      }
      OnButton(rightTool_, true, false, x, y, keys);
      return 0;
    case WM_RBUTTONUP:
      if (rightTool_ == kToolZoom) RightZoomRelease(x, y, keys);
      else OnButton(rightTool_, false, true, x, y, keys);
      return 0;
    case WM_MOUSEMOVE:
      if (activeTool_ >= 0) OnButton(activeTool_, false, false, x, y, keys);
      else if (!TipText().empty()) HideReadoutTip();  // off the buttons the tip goes
      return 0;
    case kButtonHoverMessage:
      OnButtonHover(static_cast<UINT>(wParam));
      return 0;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}
