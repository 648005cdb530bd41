#include "effects/beats/beat_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/beats/beat_info.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/tempo_lock.h"
#include "effects/dsp/sample_block_transfer.h"
#include "effects/services/project_beats.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/wave_chunks.h"
#include "engine/storage/progress.h"

namespace {

constexpr const char kNoBeatMarker[] =
    "No Beat-Marker found in current Field.\nPlease use the keystroke recognition function.";
constexpr const char kTooFewBeatMarkers[] =
    "Not enough Beat-Marker found in current Field.\nPlease use the keystroke recognition function.";
constexpr size_t kMostTableEntries = 15001;
// The flag of the loop record's flags word (the one whose low byte is the
// material kind) that says beat markers were missing.
constexpr uint32_t kLoopInfoNoBeats = 0x400;

void CollectOnset(void* user, const rx::OnsetRecord& onset) {
  auto* self = static_cast<std::pair<std::vector<int64_t>*, std::vector<float>*>*>(user);
  self->first->push_back(onset.position);
  self->second->push_back(onset.strength);
}

// The onset nearest to `at` within `tolerance`, -1 when none.
int64_t NearestOnset(const std::vector<int64_t>& onsets, int64_t at, double tolerance, size_t* index) {
  auto it = std::lower_bound(onsets.begin(), onsets.end(), at);
  int64_t best = -1;
  double bestDistance = tolerance;
  for (auto c : {it, it == onsets.begin() ? onsets.end() : std::prev(it)}) {
    if (c == onsets.end()) continue;
    const double d = std::fabs(static_cast<double>(*c - at));
    if (d <= bestDistance) {
      bestDistance = d;
      best = *c;
      if (index) *index = static_cast<size_t>(c - onsets.begin());
    }
  }
  return best;
}

}  // namespace

// ---- the markers a stretch dialog keeps and follows

void BeatAnalyzer::Load(rx::ProjektInfo* project) {
  project_ = project;
  loaded_.clear();
  if (project == nullptr) return;
  std::vector<int64_t> all;
  (void)SaveBeatMarkerPositions(project, &all, 0, project->pi_Length);
  if (all.size() <= kMostLoadedMarkers) loaded_ = std::move(all);
}

void BeatAnalyzer::PutBackLoaded() {
  if (project_ != nullptr) RestoreBeatMarkerPositions(project_, loaded_, 0, project_->pi_Length);
}

void BeatAnalyzer::FirstPass(rx::ProjektInfo* wave, float passThreshold) {
  if (wave != nullptr) project_ = wave;
  threshold = passThreshold;
}

int BeatAnalyzer::DetectBeats(rx::ProjektInfo* wave, int64_t start, int64_t end) {
  if (wave == nullptr || end <= start) return 0;
  BeatDetection found;
  const int64_t first = start, last = end;
  const rx::RangeInfo kept = wave->pi_RangeInfo;
  wave->pi_RangeInfo.ri_Left = start;
  wave->pi_RangeInfo.ri_Right = end;
  const int ok = AnalyseBeatRange(wave, false, 1, 0, &first, &last, false, &found);
  wave->pi_RangeInfo = kept;
  if (!ok) return 0;
  int added = 0;
  for (int64_t b : found.beats)
    if (b > start && b < end && AddBeatGridMarker(wave, b, rx::kBeatInfoBeatSelector)) ++added;
  return added;
}

const std::vector<int64_t>& BeatAnalyzer::Collect() {
  collected_.clear();
  if (project_ != nullptr) (void)SaveBeatMarkerPositions(project_, &collected_, 0, project_->pi_Length);
  return collected_;
}

bool BeatAnalyzer::EnsureBeatMarkers() {
  if (project_ == nullptr) return false;
  int64_t start = project_->pi_RangeInfo.ri_Left, end = project_->pi_RangeInfo.ri_Right;
  if (end < start) std::swap(start, end);
  if (end == start) start = 0, end = project_->pi_Length;
  if (!rx::HasBeatMarkersInRange(project_, 3, 0, start, end)) {
    // Material without beat markers gets them from an analysis of the
    // range it is stretched over, framed by markers at the range's ends.
    // Beat markers elsewhere in the material do not count: the stretch
    // follows the beats of its own range.
    const bool ran = AnalyseBeatRange(project_, true, 0, 1, nullptr, nullptr, false) != 0;
    const bool cancelled = rx::ProcessRunFlag.load() == 0;
    rx::ProcessRunFlag.store(1);
    if (!ran && cancelled) return false;
  }
  return CheckBeatMarkerSpacing(project_, start, end, true);
}

// ---- the run

void BeatAnalyzer::SetSensitivity(float sensitivity) { sensitivity_ = sensitivity; }

void BeatAnalyzer::BeginRun(float rate, int64_t start, int64_t frames) {
  tracker_.Reset();
  if (sensitivity_ >= 0.0f)
    tracker_.SetSensitivity(sensitivity_);
  else
    tracker_.ClearSensitivity();
  histogram_.Clear();
  cumulative_ = rx::HistogramPeaks{};
  rate_ = rate > 0.0f ? rate : 44100.0f;
  runStart_ = start;
  pitch_.reset();
  pitchChannels_ = 0;
  fed_ = sinceEstimate_ = 0;
  tempo_ = 0.0f;
  onsets_.clear();
  strengths_.clear();
  if (!agents_) agents_ = std::make_unique<rx::BeatAgentPool>();
  // A tempo the user set is followed over the whole range.
  agents_->steppingMode = reference_ > 0.0f ? rx::BeatAgentPool::kWholeRangeMode : rx::BeatAgentPool::kWizardMode;
  agents_->Clear();
  agents_->referenceTempo = reference_;
  agents_->referenceOnset = -1;
  candidates_ = rx::AgentCandidates{};
  followed_ = -1;
  firstOnsets_ = FirstOnsets{};
  // Room for every beat an agent can register over the run (the fastest
  // tempo a beat every 9922 samples, a predicted beat beside each), so
  // that the steps never allocate.
  const double seconds = frames > 0 ? static_cast<double>(frames) / rate_ : 600.0;
  agents_->KeepBeats(static_cast<size_t>(seconds * 44100.0 / kFastestAgentPeriod) * 2 + 64);
}

void BeatAnalyzer::FeedBlock(const float* samples, int64_t frames, int channels) {
  if (!samples || frames <= 0) return;
  std::pair<std::vector<int64_t>*, std::vector<float>*> sink{&onsets_, &strengths_};
  tracker_.Feed(samples, frames, channels, runStart_ + fed_, &CollectOnset, &sink);
  if (pitchClasses_) {
    // Made on the first block, when the channels are known.
    if (!pitch_ || pitchChannels_ != channels) {
      pitch_ = std::make_unique<rx::PitchClassAnalyzer>(rate_, channels, pitchLists_, 32768.0f);
      pitchChannels_ = channels;
    }
    pitch_->Feed(samples, frames, runStart_ + fed_);
  }
  fed_ += frames;
  sinceEstimate_ += frames;
  if (sinceEstimate_ > kEstimateEvery) {
    sinceEstimate_ = 0;
    Estimate();
  } else {
    StepAgents(ToTimeBase(runStart_ + fed_));
  }
}

void BeatAnalyzer::TakeFirstOnsets() {
  if (firstOnsets_.position[1] != 0) return;
  const auto& ring = tracker_.Ring();
  if (ring[9].position < 0) return;
  for (size_t i = 0; i < 10; ++i) {
    firstOnsets_.position[i] = ToTimeBase(ring[i].position);
    firstOnsets_.level[i] = ring[i].level;
  }
}

int64_t BeatAnalyzer::RegularStart() const {
  rx::OnsetRecord ordered[rx::OnsetTracker::kRing];
  const int count = OrderedOnsets(ordered);
  const int64_t start = rx::FindRegularStart(ordered, count);
  return start < 0 ? start : FromTimeBase(start);
}

void BeatAnalyzer::SetBlockFeed(rx::BeatLists* lists) {
  feed_ = lists;
  if (lists && !records_) records_ = std::make_unique<std::array<rx::TempoResultRecord, rx::BeatAgentPool::kAgents>>();
}

void BeatAnalyzer::FeedBeatLists(int64_t base) {
  if (!feed_ || !records_ || !agents_) return;
  rx::OnsetRecord ordered[rx::OnsetTracker::kRing];
  const int count = OrderedOnsets(ordered);
  int64_t offsets[rx::OnsetTracker::kRing];
  int32_t strengths[rx::OnsetTracker::kRing];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t at = FromTimeBase(ordered[i].position);
    if (at < base) continue;
    offsets[n] = at - base;
    strengths[n++] = static_cast<int32_t>(ordered[i].strength);
  }
  if (n > 0) (void)feed_->AddOnsets(offsets, strengths, nullptr, base, n);
  for (int i = 0; i < rx::BeatAgentPool::kAgents; ++i) {
    const rx::BeatAgent& a = agents_->Agents()[static_cast<size_t>(i)];
    rx::TempoResultRecord& r = (*records_)[static_cast<size_t>(i)];
    r.valid = a.active;
    // The lists take a tempo counted at 44100 Hz as the material's rate.
    r.tempo = static_cast<float>(static_cast<double>(a.startTempo) * 44100.0 / rate_);
    r.key = a.startOnset;
    r.score = a.score;
    for (size_t k = 0; k < r.offsets.size(); ++k) {
      const int64_t at = a.ring[k] > 0 ? FromTimeBase(a.ring[k]) : -1;
      r.offsets[k] = at >= base ? at - base : -1;
    }
  }
  (void)feed_->AddTempoResults(records_->data(), base, rx::BeatAgentPool::kAgents, rx::TempoResultRecord::kOffsets,
                               false);
}

int64_t BeatAnalyzer::ToTimeBase(int64_t position) const {
  return rate_ == 44100.0f ? position
                           : static_cast<int64_t>(std::llround(static_cast<double>(position) * 44100.0 / rate_));
}

int64_t BeatAnalyzer::FromTimeBase(int64_t position) const {
  return rate_ == 44100.0f ? position
                           : static_cast<int64_t>(std::llround(static_cast<double>(position) * rate_ / 44100.0));
}

int BeatAnalyzer::OrderedOnsets(rx::OnsetRecord* ordered) const {
  // The ring in order of time, on the 44100 Hz time base the agents and
  // the spans are counted in.
  const auto& ring = tracker_.Ring();
  const bool wrapped = tracker_.Found() >= rx::OnsetTracker::kRing;
  const int count = wrapped ? rx::OnsetTracker::kRing : tracker_.WriteIndex();
  const int from = wrapped ? tracker_.WriteIndex() : 0;
  for (int i = 0; i < count; ++i) {
    ordered[i] = ring[static_cast<size_t>((from + i) % rx::OnsetTracker::kRing)];
    ordered[i].position = ToTimeBase(ordered[i].position);
  }
  for (int i = count; i < rx::OnsetTracker::kRing; ++i) ordered[i] = rx::OnsetRecord{};
  return count;
}

void BeatAnalyzer::StepAgents(int64_t analysisPosition) {
  rx::OnsetRecord ordered[rx::OnsetTracker::kRing];
  const int count = OrderedOnsets(ordered);
  if (count > 0) agents_->StepAll(ordered, count, analysisPosition);
}

void BeatAnalyzer::Estimate() {
  rx::OnsetRecord ordered[rx::OnsetTracker::kRing];
  const int count = OrderedOnsets(ordered);
  if (count < 5) return;
  int64_t positions[rx::OnsetTracker::kRing];
  for (int i = 0; i < count; ++i) positions[i] = ordered[i].position;
  histogram_.AddSpans(positions, count, count - 1);
  rx::HistogramPeaks latest;
  const float tempo = histogram_.Estimate(&latest, &cumulative_);
  if (tempo > 0.0f) tempo_ = tempo;
  // New candidate tempos start sets of agents on the first onsets of the
  // ring; every agent then follows the onsets up to where the run is, and
  // the pool says which one leads.
  for (int i = 0; i < 6; ++i) candidates_.tempo[i] = latest.tempo[i];
  candidates_.fallback = tempo_;
  if (reference_ > 0.0f) {
    // The user's tempo alone, its agents on the onsets from the first beat
    // on (a tenth of a period early still counts).
    candidates_.reference = reference_;
    const int64_t from = ToTimeBase(referenceStart_) - static_cast<int64_t>(264600.0 / reference_);
    int k = 0;
    while (k < count && ordered[k].position < from) ++k;
    // The agent on the first of them leads. A tempo the user set is
    // followed by grid agents, whose taken beats the wizard's beat grid
    // shows.
    if (agents_->IsNewTempo(reference_) && k < count) agents_->referenceOnset = ordered[k].position;
    (void)agents_->SpawnGridSet(reference_, ordered + k, count - k);
    // The alternatives' rows follow the range as well, each on its own
    // tempo and start.
    if (gridAlternatives_) (void)agents_->SpawnGridAgents(*gridAlternatives_);
  } else {
    float spawn[7];
    for (int i = 0; i < 6; ++i) spawn[i] = latest.tempo[i];
    spawn[6] = candidates_.reference != 0.0f ? candidates_.reference : candidates_.fallback;
    (void)agents_->SpawnForTempos(spawn, 7, ordered, count);
  }
  agents_->StepAll(ordered, count, ToTimeBase(runStart_ + fed_));
  (void)agents_->ChooseBestBeatAgent(&candidates_);
}

BeatDetection BeatAnalyzer::FinishRun() {
  Estimate();
  BeatDetection out;
  out.onsets = onsets_;
  out.strengths = strengths_;
  out.tempo = tempo_;
  if (!agents_) return out;
  // The agents follow the last onsets too: the look-ahead they keep lies
  // past the end now.
  StepAgents(ToTimeBase(runStart_ + fed_) + kAgentRunOut);
  (void)agents_->ChooseBestBeatAgent(&candidates_);
  // The agents' own score favours the usual tempo range so strongly that
  // fast music would read at half its tempo; among the agents' beat lists
  // the one that explains most of the onset strength, strongly per beat,
  // at a usual tempo wins. Strengths squared: the accents (kick, snare)
  // count far above the small rises that noise and ghost notes make.
  std::vector<float> weight(strengths_.size());
  double total = 0.0;
  for (size_t k = 0; k < strengths_.size(); ++k) total += weight[k] = strengths_[k] * strengths_[k] * 1e-8f;
  double bestScore = -1.0;
  for (int n = 0; n < rx::BeatAgentPool::kAgents; ++n) {
    const rx::BeatAgent& a = agents_->Agents()[static_cast<size_t>(n)];
    const std::vector<int64_t>& kept = agents_->BeatsOf(n);
    if (!a.active || a.accepted < 4 || kept.size() < 4) continue;
    // A set's siblings hold the sub-beats of its lead, not beats of their
    // own.
    if (!agents_->RegistersOwnBeats(n)) continue;
    // The user's tempo stands: an agent that drifted from it beyond the
    // snap window follows other beats than those the user meant.
    if (reference_ > 0.0f && (std::fabs(a.startTempo - reference_) >= 1.0f || std::fabs(a.tempo - reference_) >= 1.7f))
      continue;
    const double period44 = a.smoothed != 0.0 ? a.smoothed : a.period;
    if (period44 <= 0.0) continue;
    std::vector<int64_t> beats(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) beats[i] = FromTimeBase(kept[i]);
    const double period = period44 * rate_ / 44100.0;
    beats = CompleteAgentBeats(std::move(beats), onsets_, period, runStart_, runStart_ + fed_);
    if (beats.size() < 2) continue;
    const double t = 2646000.0 / period44;
    const double tolerance = 0.1 * period;
    double hit = 0.0;
    for (int64_t b : beats) {
      size_t index = 0;
      if (NearestOnset(onsets_, b, tolerance, &index) >= 0) hit += weight[index];
    }
    const double recall = total > 0.0 ? hit / total : 0.0;
    const double perBeat = hit / static_cast<double>(beats.size());
    const double octaves = std::log2(t / 120.0) / 0.8;
    const double score = recall * perBeat * std::exp(-0.5 * octaves * octaves);
    if (score > bestScore) {
      bestScore = score;
      followed_ = n;
      out.tempo = static_cast<float>(t);
      out.beats = std::move(beats);
    }
  }
  // The tempo the beats kept, finer than the agent's running period.
  if (out.beats.size() >= 8)
    out.tempo = static_cast<float>(rate_ * 60.0 * static_cast<double>(out.beats.size() - 1) /
                                   static_cast<double>(out.beats.back() - out.beats.front()));
  return out;
}

std::vector<int64_t> CompleteAgentBeats(std::vector<int64_t> beats, const std::vector<int64_t>& onsets, double period,
                                        int64_t start, int64_t end) {
  std::vector<int64_t> out;
  if (period <= 0.0 || beats.empty()) return out;
  std::sort(beats.begin(), beats.end());
  const double tolerance = 0.1 * period;
  const auto snap = [&](double at) {
    const int64_t near = NearestOnset(onsets, static_cast<int64_t>(std::llround(at)), tolerance, nullptr);
    return near >= 0 ? near : static_cast<int64_t>(std::llround(at));
  };
  // In order, each beat at least half a period after the one kept before;
  // a gap of k periods gets its k - 1 missing beats.
  for (int64_t b : beats) {
    if (!out.empty()) {
      const double gap = static_cast<double>(b - out.back());
      if (gap < 0.5 * period) continue;
      const auto k = static_cast<int64_t>(std::llround(gap / period));
      const int64_t from = out.back();
      for (int64_t j = 1; j < k; ++j) out.push_back(snap(static_cast<double>(from) + gap * static_cast<double>(j) / k));
    }
    out.push_back(b);
  }
  std::vector<int64_t> before;
  for (double at = static_cast<double>(out.front()) - period; at >= static_cast<double>(start);) {
    const int64_t b = snap(at);
    before.push_back(b);
    at = static_cast<double>(b) - period;
  }
  for (double at = static_cast<double>(out.back()) + period; at <= static_cast<double>(end);) {
    const int64_t b = snap(at);
    out.push_back(b);
    at = static_cast<double>(b) + period;
  }
  out.insert(out.begin(), before.rbegin(), before.rend());
  std::erase_if(out, [&](int64_t b) { return b < start || b > end; });
  return out;
}

int BeatAnalyzer::AnalyseBeatRange(rx::ProjektInfo* project, bool erase, int kind, int value, const int64_t* first,
                                   const int64_t* last, bool limit, BeatDetection* result) {
  (void)value;
  if (!project) return 0;
  rx::SampleInfo* sample = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples);
  if (!sample) return 0;
  int64_t from = first ? std::max<int64_t>(0, *first) : 0;
  int64_t to = last ? std::min(project->pi_Length, *last) : project->pi_Length;
  int64_t rangeStart = project->pi_RangeInfo.ri_Left, rangeEnd = project->pi_RangeInfo.ri_Right;
  if (rangeEnd <= rangeStart) rangeStart = 0, rangeEnd = project->pi_Length;
  const float rate = project->pi_Rate > 0 ? static_cast<float>(project->pi_Rate) : 44100.0f;
  if (limit && rangeEnd - rangeStart > static_cast<int64_t>(kLimitSeconds * rate))
    rangeEnd = rangeStart + static_cast<int64_t>(kLimitSeconds * rate);
  if (kind == 1) from = rangeStart;
  from = std::max(from, rangeStart);
  to = std::min(to, rangeEnd);
  if (to <= from) return 0;
  if (kind == 0 && erase) {
    if (!DeleteBeatGridMarkers(project, rangeStart, rangeEnd, true, rx::kBeatInfoBeatSelector)) return 0;
    (void)AddBeatGridMarker(project, from, rx::kBeatInfoBeatSelector);
    (void)AddBeatGridMarker(project, to, rx::kBeatInfoBeatSelector);
  }
  // The channel layout of the first sample: interleaved stereo, a mono
  // sample with its partner, or one mono sample.
  rx::SampleInfo* partner = nullptr;
  int channels = 1;
  if (sample->si_Channels == 2) {
    channels = 2;
  } else if (sample->si_Channels == 1) {
    partner = rx::ListNextAs(sample);
    channels = partner ? 2 : 1;
  } else {
    return 0;
  }
  std::vector<float> block(static_cast<size_t>(kBlock * 2));
  BeginRun(rate, from, to - from);
  rx::ProcessRunFlag.store(1);
  for (int64_t at = from; at < to; at += kBlock) {
    if (rx::ProcessRunFlag.load() == 0) return 0;  // cancelled: nothing written
    const int64_t n = std::min(kBlock, to - at);
    SampleBlockArgs args;
    args.block = block.data();
    args.left = sample;
    args.right = partner;
    args.readEndLimit = to;
    args.end = n;
    args.position = at;
    args.readSingleChannel = channels == 1 ? 1 : 0;
    args.readFloatScaling = 1;
    // A block cut short by a stop would feed silence as the range's audio.
    if (ReadSampleBlockFloat(args) < 0) return 0;
    for (int64_t i = 0; i < n * channels; ++i) block[static_cast<size_t>(i)] *= 1.0f / 32768.0f;
    FeedBlock(block.data(), n, channels);
  }
  // Stopped as the last block was read: the user's stop still counts.
  if (rx::ProcessRunFlag.load() == 0) return 0;
  BeatDetection found = FinishRun();
  if (kind == 0)
    for (int64_t b : found.beats)
      if (b > from && b < to) (void)AddBeatGridMarker(project, b, rx::kBeatInfoBeatSelector);
  if (result) *result = std::move(found);
  return 1;
}

void HandDetectionToBeatLists(const BeatDetection& found, rx::BeatLists* lists, int64_t start) {
  if (!lists) return;
  lists->analysisStart = start;
  if (!found.onsets.empty()) {
    std::vector<int64_t> offsets(found.onsets.size());
    std::vector<int32_t> strengths(found.onsets.size());
    for (size_t i = 0; i < found.onsets.size(); ++i) {
      // An offset equal to the base would stand for the base itself.
      offsets[i] = found.onsets[i] - start + (found.onsets[i] == start && i > 0 ? 1 : 0);
      strengths[i] = i < found.strengths.size() ? static_cast<int32_t>(found.strengths[i]) : 0;
    }
    (void)lists->AddOnsets(offsets.data(), strengths.data(), nullptr, start, static_cast<int>(offsets.size()));
  }
  if (found.tempo > 0.0f && !found.beats.empty()) (void)lists->AddSequence(found.tempo, 0, 1.0f, found.beats);
  lists->EvaluateBeatLists(-1, -1, false);
}

// ---- bookkeeping

bool BeatAnalyzer::CheckBeatMarkerSpacing(rx::ProjektInfo* project, int64_t start, int64_t end, bool showMessages) {
  if (!project || project->pi_MarkerCount[0] <= 0) return false;
  if (!rx::HasBeatMarkersInRange(project, 1, 0, 0, 0)) {
    (void)rx::ShowMessageText(kNoBeatMarker, 0);
    return false;
  }
  int counted = 0;
  int64_t largest = 0, previous = -1;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m; m = rx::ListNextAs(m)) {
    if (!IsBeatMarker(m)) continue;
    if (m->ml_Position > end) break;
    if (m->ml_Position > start) {
      ++counted;
      if (previous >= 0) largest = std::max(largest, m->ml_Position - previous);
    }
    previous = m->ml_Position;
  }
  if (counted > 0 && largest <= kLargestBeatGap) return true;
  if (showMessages) (void)rx::ShowMessageText(counted > 0 ? kTooFewBeatMarkers : kNoBeatMarker, 0);
  return false;
}

const std::vector<int64_t>& BeatAnalyzer::CollectBeatMarkerTable(rx::ProjektInfo* project, int64_t start, int64_t end,
                                                                 int capacity) {
  table_.assign(static_cast<size_t>(std::max(capacity, 0)) + 10, 0);
  if (!project) return table_;
  // One place stays for the range end that follows the last entry.
  const size_t room = std::min(kMostTableEntries, table_.size() - 1);
  size_t n = 0;
  int total = 0;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m; m = rx::ListNextAs(m)) {
    if (!IsBeatMarker(m)) continue;
    ++total;
    if (m->ml_Position < start || m->ml_Position >= end || n >= room) continue;
    table_[n++] = m->ml_Position;
  }
  table_[n] = end;
  // The project length at (beat markers + 3), only inside the table: a
  // project with more beat markers than the table holds would write past it.
  const size_t lengthPlace = static_cast<size_t>(total) + 3;
  if (lengthPlace <= kMostTableEntries - 1 && lengthPlace < table_.size()) table_[lengthPlace] = project->pi_Length;
  return table_;
}

void RescaleBeatMarkersInRange(rx::ProjektInfo* project, int64_t start, int64_t end, double factor, int64_t offset,
                               const int64_t* newEnd) {
  if (!project || factor <= 0.0 || end < start) return;
  const int64_t stretchedEnd =
      newEnd ? *newEnd : start + static_cast<int64_t>(std::llround(static_cast<double>(end - start) * factor));
  const int64_t change = stretchedEnd - end;
  // Every beat marker from the range start on: those after the range follow
  // its length change, whichever way it went.
  std::vector<int64_t> positions;
  (void)SaveBeatMarkerPositions(project, &positions, start, INT64_MAX);
  (void)DeleteBeatMarkersInRange(project, start, INT64_MAX);
  // Each marker moves once: scaling the re-added markers again (a second
  // pass over all beat markers) would put them at factor squared.
  for (int64_t p : positions) {
    const int64_t moved =
        p <= end ? start + static_cast<int64_t>(std::llround(static_cast<double>(p - start) * factor)) + offset
                 : p + offset + change;
    if (moved >= 0) (void)AddBeatMarker(project, moved);
  }
}

void RescaleBeatMarkers(rx::ProjektInfo* project, double factor, int64_t offset, const int64_t* newEnd) {
  if (!project) return;
  int64_t start = project->pi_RangeInfo.ri_Left, end = project->pi_RangeInfo.ri_Right;
  if (end <= start) start = 0, end = project->pi_Length;
  RescaleBeatMarkersInRange(project, start, end, factor, offset, newEnd);
}

BeatAnalyzer& GetBeatAnalyzer() {
  static BeatAnalyzer analyzer;
  return analyzer;
}

bool EnsureBeatMarkers(rx::ProjektInfo* project, int limitSeconds) {
  if (!project || (GetProjektSampleFlags(project) & rx::kSiWaveFile) == 0) return false;
  if (rx::HasBeatMarkersInRange(project, 3, 0, 0, 0)) return false;
  uint8_t* word = project->pi_LoopInfo + rx::kLoopInfoMaterialKindOffset;
  const uint32_t flags = (static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                          static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24) |
                         kLoopInfoNoBeats;
  for (int i = 0; i < 4; ++i) word[i] = static_cast<uint8_t>(flags >> (8 * i));
  if (rx::HasBeatMarkersInRange(project, 3, 1, 0, 0)) return false;
  const int64_t seconds =
      project->pi_Rate > 0 ? static_cast<int64_t>(std::llround(static_cast<double>(project->pi_Length) / project->pi_Rate)) : 0;
  if (limitSeconds != 0 && seconds > limitSeconds) return false;
  BeatAnalyzer& analyzer = GetBeatAnalyzer();
  (void)analyzer.AnalyseBeatRange(project, true, 0, 1, nullptr, nullptr, false);
  return true;
}
