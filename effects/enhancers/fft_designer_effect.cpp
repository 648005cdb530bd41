#include "effects/enhancers/fft_designer_effect.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/project/project_io.h"

namespace {

constexpr int32_t kContainer = 42;
constexpr int32_t kHeader = 28, kRecord = 56;
constexpr int32_t kLatency = 125712;
std::atomic<SpectralDesignerHook> g_designer{nullptr};

void RefreshView(CSpectrInt* e) {
  SpectrIntContainer& v = e->View();
  v.records = nullptr;
  v.count = 0;
  CAudioParameterBuffer* b = e->GetParameterBuffer(kContainer);
  if (b == nullptr) return;
  const int32_t count = (b->Size() - kHeader) / kRecord;
  if (count > 0 && b->Data() != nullptr) {
    v.records = b->Data() + kHeader;
    v.count = count;
  }
  b->Release();
}

int32_t Word(const uint8_t* record, int index) {
  int32_t w = 0;
  std::memcpy(&w, record + 4 * index, 4);
  return w;
}

}  // namespace

void SetSpectralDesignerHook(SpectralDesignerHook hook) { g_designer.store(hook); }

int RunSpectralDesigner(void* project) {
  const SpectralDesignerHook hook = g_designer.load();
  return hook != nullptr ? hook(project) : 2;
}

SpectrIntContainer GetSpectrIntContainer(CSpectrInt* effect) {
  if (effect == nullptr) return {};
  RefreshView(effect);
  return effect->View();
}

bool ResizeSpectrIntContainer(CSpectrInt* effect, int32_t recordDelta) {
  if (effect == nullptr) return false;
  if (CAudioParameterBuffer* b = effect->GetParameterBuffer(kContainer)) {
    const int32_t records = std::max(0, (b->Size() - kHeader) / kRecord);
    const int32_t wanted = std::max(0, records + recordDelta);
    (void)b->Resize(kHeader + wanted * kRecord);
    b->Release();
  }
  RefreshView(effect);
  return false;
}

CSpectrInt::CSpectrInt(const TAFXStreamInfo* stream) : CAudioEffect(2, 5, stream) {
  AddParameter(7, "vol2", -40, 20, 0, 0);
  AddParameter(9, "vol2old", -20, 20, 1, 0);
  AddParameter(17, "scrolly", 0, 1000, 0, 0);
  AddParameter(18, "scrollyfilter", 0, 1000, 714, 0);
  AddParameter(16, "scrollx", 0, 10000, 0, 0);
  AddParameter(19, "zoomx", 0, 1000, 0, 0);
  AddParameter(20, "histo", 1, 2, 1, 0);
  AddParameter(21, "hznote", 1, 2, 1, 0);
  AddParameter(22, "scalex", 1, 2, 2, 0);
  AddParameter(23, "scaley", 1, 2, 2, 0);
  AddParameter(15, "modefftfilter", 11, 11, 11, 1024);
  AddParameter(5, "sizefftfilter", 128, 16384, 512, 0);
  AddParameter(44, "sizefftfilter_req", 128, 16384, 512, 0);
  AddParameter(36, "OfflineCalculation", 0, 1, 0, 1);
  AddStringParameter(18, "presetname", 260, "", 1, 0);
  AddStringParameter(38, "OfflineMinSample", 8, nullptr, 0, 1);
  AddStringParameter(39, "OfflineMaxSample", 8, nullptr, 0, 1);
  AddStringParameter(40, "OfflineSampleOffset", 8, nullptr, 0, 1);
  AddStringParameter(kContainer, "BufferSpectrIntContainer", kHeader, nullptr, 0, 0);
  Reset();
}

CSpectrInt::~CSpectrInt() {
  view_ = {};
  delete interface_;
}

int CSpectrInt::OnGlobalPlayStart() {
  // The stages are built here, off the blocks: a link first made by a
  // block would have none, and the effect would hand out its delay line's
  // silence for ever. So a switched-on effect gets its link now.
  if (interface_ == nullptr && IsOn()) (void)EnsureInterface();
  if (interface_ != nullptr) interface_->OnPlayStart(GetFillStart());
  return 0;
}

int CSpectrInt::OnLocalPlayStart() {
  // Each pass through an object starts here, in the mix's block: stages
  // built at the play's start are only restarted there, at the source
  // frame the pass begins with, so that a play from inside the object
  // meets each record where it lies and the block allocates nothing.
  if (interface_ != nullptr && interface_->StagesPrepared()) {
    interface_->RestartStream(GetFillStart());
    return 0;
  }
  return OnGlobalPlayStart();
}

int CSpectrInt::OnGlobalPlayStop() {
  if (interface_ != nullptr) interface_->StopStages(false);
  return 0;
}

int CSpectrInt::OnLocalPlayStop() {
  // A pass through the object ends in the mix's block: the stages stay for
  // the next pass (the play's stop frees them), which starts them afresh.
  if (interface_ != nullptr) interface_->Stop();
  return 0;
}

int CSpectrInt::GetLatency(void* query) {
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    q->latency = kLatency;
    q->outputLatency = kLatency;
  }
  return kLatency;
}

int CSpectrInt::GetEngineObject(int type, void** out) {
  if (type < 1 || type > 9) return -1;
  if (out == nullptr) return -3;
  if (EnsureInterface() < 0) return -2;
  if (type == 1) {
    *out = interface_;
    return -2;
  }
  if (type == 8) {
    AnalysisBufferSet* a = interface_->Engine()->Analysis();
    if (a == nullptr) return -2;
    a->keep = 1;
    return 0;
  }
  return -1;
}

int CSpectrInt::ProcessInPlace(uint8_t* buffer, int32_t bytes) {
  int32_t format = 0;
  GetProperty(11, &format);
  if (format == 0 || EnsureInterface() < 0) return -2;
  return interface_->ProcessBlock(buffer, bytes, format) == 1 ? 0 : -2;
}

int CSpectrInt::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) {
  if (buffer == nullptr || bytes == 0) return -3;
  return ProcessInPlace(buffer, bytes);
}

int CSpectrInt::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  if (buffer == nullptr) return -3;
  if (const int r = FillOfflineBlock(buffer, bytes, buffers); r < 0) return r;
  return ProcessInPlace(buffer, bytes);
}

int CSpectrInt::OpenDialog(EffectDialogContext*) {
  if (EnsureInterface() < 0) return -2;
  view_.records = nullptr;
  view_.count = 0;
  // The designer edits the arrangement the mixer shows; without one there
  // is nothing to edit.
  rx::ProjektInfo* project = rx::GetMixerProjekt();
  const int result = project != nullptr ? RunSpectralDesigner(project) : 2;
  const SpectrIntContainer list = GetSpectrIntContainer(this);
  bool used = false;
  for (int32_t i = 0; i < list.count && !used; ++i) used = Word(list.records + i * kRecord, 11) > 0;
  return result == 1 && used ? 2 : 3;
}

int CSpectrInt::OnParametersChanged(int32_t id) {
  if (interface_ == nullptr) return 0;
  if (id == 44) SetParameterValueById(5, GetParameterValueById(44), false, true);
  return 1;
}
