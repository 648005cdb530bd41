/*
 * Gathers detected onsets and pitch profiles in one event list ordered by position, groups
 * candidate beat sequences under tempos, settles on one sequence and gives its beats out as
 * positions with info words or as audible clicks. During a run, AddOnsets and AddTempoResults take
 * in what is new since the last call; EvaluateBeatLists then drops the running collection, fills
 * gaps, clears unused onsets, selects and straightens the beats. Taps and display edits afterwards
 * change the selected sequence and clear its export flags, so that the next ExportBeats writes it
 * again. Beats point straight at events in a linked list whose nodes keep their addresses, so an
 * event may go only when no beat points at it. The mutex is not recursive: a method that locks
 * must not be called from one that holds it.
 */
#include "effects/beats/beat_lists.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/beats/tempo_alternatives.h"

namespace rx {

namespace {

constexpr int kClickLength = 125;

int64_t Round(double v) { return static_cast<int64_t>(std::llround(v)); }

}  // namespace

// The rate is multiplied into every beat period and divides in AddClicks, so a rate that is not
// positive is replaced here once instead of being checked at each use.
BeatLists::BeatLists(float rate) : rate_(rate > 0.0f ? rate : 44100.0f) {}

// Walks back from the end, which is short for onsets arriving in time order. The pointer returned
// stays valid until that event is removed, since list nodes do not move. It takes no lock, because
// AddOnsets and AddSequence call it while holding it.
OnsetEvent* BeatLists::InsertEvent(int64_t position, uint32_t flags) {
  // After any event at the same position, in position order.
  auto at = events_.end();
  while (at != events_.begin() && std::prev(at)->position > position) --at;
  auto it = events_.emplace(at, OnsetEvent{});
  it->position = position;
  it->flags = flags;
  return &*it;
}

// Adds only onsets later than the last one detected, so a caller may hand in the same ring after
// every block. With base 1000 and the last onset at 5000, offsets 3000, 4000 and 6000 give 4000,
// 5000 and 7000, and only 7000 goes in. The result is the count handed in, not the number added.
int BeatLists::AddOnsets(const int64_t* offsets, const int32_t* strengths, const int32_t* seconds, int64_t base,
                         int count) {
  if (!offsets || count <= 0) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  for (int i = 0; i < count; ++i) {
    int64_t position = base + offsets[i];
    // A first offset equal to the base is read as the position itself: base 8000 with offset 8000
    // means 8000, not 16000. It counts only while no onset has been detected yet.
    if (i == 0 && offsets[0] == base) {
      if (lastDetected_) continue;
      position = base;
    }
    if (lastDetected_ && position <= lastDetected_->position) continue;
    OnsetEvent* e = InsertEvent(position, kEventOnset);
    e->batchIndex = i;
    e->strength = strengths ? strengths[i] : 0;
    e->second = seconds ? seconds[i] : 0;
    // Moved on inside the loop, so an offset that does not rise above the one before it in the
    // same batch is dropped as well.
    lastDetected_ = e;
  }
  return count;
}

// A null profile still adds the event and leaves its profile as constructed. lastDetected_ stays
// where it is, so a profile placed late does not hold back onsets before it.
void BeatLists::AddPitchProfile(const float profile[12], int64_t position) {
  std::lock_guard<std::mutex> guard(lock_);
  OnsetEvent* e = InsertEvent(position, kEventPitch);
  if (profile) std::copy(profile, profile + 12, e->profile);
}

// Nearest event having at least one bit of the mask, or null when there is none. For position 100
// with events at 90 and 110, the one at 110 is returned.
OnsetEvent* BeatLists::FindNearestEvent(int64_t position, uint32_t mask) {
  OnsetEvent* best = nullptr;
  int64_t bestDistance = 0;
  for (OnsetEvent& e : events_) {
    if ((e.flags & mask) == 0) continue;
    const int64_t d = e.position > position ? e.position - position : position - e.position;
    if (!best || d <= bestDistance) {  // the later one on a tie
      best = &e;
      bestDistance = d;
    }
    // Events are in position order, so once past the position and further off than the best, no
    // later one can be nearer.
    if (e.position > position && d > bestDistance) break;
  }
  return best;
}

// Set the beat's position first: only an event at exactly that position is taken, the last one
// there if several, and never a pitch profile. Otherwise an event flagged kEventForBeat is made,
// so the beat always has one afterwards; ExportBeats reads that flag to tell such beats from
// detected ones.
void BeatLists::LinkBeatToEvent(BeatNode* beat) {
  OnsetEvent* found = nullptr;
  for (OnsetEvent& e : events_) {
    if (e.position > beat->position) break;
    if (e.position == beat->position && (e.flags & kEventPitch) == 0) found = &e;
  }
  beat->event = found ? found : InsertEvent(beat->position, kEventForBeat);
}

// Puts the beats under an existing tempo less than 1 BPM away, the last such one in the list, or
// under a new tempo. The pointer returned stays valid until the sequence is removed.
SequenceNode* BeatLists::AddSequence(float tempo, int sequenceId, float score, const std::vector<int64_t>& beats) {
  std::lock_guard<std::mutex> guard(lock_);
  TempoNode* node = nullptr;
  for (TempoNode& t : tempos_)
    if (std::fabs(t.tempo - tempo) < 1.0f) node = &t;
  if (!node) {
    node = &tempos_.emplace_back();
    // The new node is already counted, so the id is its index at the time: the third tempo gets 2.
    node->id = static_cast<int>(tempos_.size()) - 1;
    node->tempo = tempo > 0.0f ? tempo : kNoTempo;
  }
  SequenceNode& s = node->sequences.emplace_front();
  s.id = sequenceId;
  s.score = score;
  s.beats.reserve(beats.size());
  for (int64_t p : beats) {
    BeatNode& b = s.beats.emplace_back();
    b.position = p;
    LinkBeatToEvent(&b);
  }
  return &s;
}

// Without newRun the records gather under one running tempo, each sequence known by its record's
// index, until the run's tempos are settled. With newRun they go directly under the tempo each
// record gives. Either way only beats later than a sequence's last one are added, so the same
// rings can be handed in repeatedly. Returns the number of beats added.
int BeatLists::AddTempoResults(const TempoResultRecord* records, int64_t base, int count, int offsetsPerRecord,
                               bool newRun) {
  if (!records || count <= 0) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  // A negative base leaves the analysis start as it was.
  if (base >= 0 && base != analysisStart) analysisStart = base;
  // Keeps the reads below inside the record's own array, whatever the caller passes.
  const int offsets = std::clamp(offsetsPerRecord, 0, TempoResultRecord::kOffsets);
  TempoNode* running = nullptr;
  if (!newRun) {
    for (TempoNode& t : tempos_)
      if ((t.flags & kListRunning) != 0) {
        running = &t;
        break;
      }
    if (!running) {
      running = &tempos_.emplace_front();
      // The id -1 together with the running flag is what EvaluateBeatLists looks for when it
      // throws this node away.
      running->id = -1;
      running->flags = kListRunning;
      running->tempo = kNoTempo;
    }
  }
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    const TempoResultRecord& r = records[i];
    // A record that is no longer valid takes its running sequence with it; with newRun, sequences
    // already made stay.
    if (!r.valid) {
      if (running) running->sequences.remove_if([&](const SequenceNode& s) { return s.id == i; });
      continue;
    }
    SequenceNode* sequence = nullptr;
    if (newRun) {
      for (TempoNode& t : tempos_) {
        for (SequenceNode& s : t.sequences)
          if (s.id == i) {
            sequence = &s;
            break;
          }
        if (sequence) break;
      }
      if (sequence) {
        sequence->score = r.score;
      } else {
        // The record's tempo counts on a 44100 Hz time base while the beats are in frames of this
        // rate. A period of 22050 frames is 120 BPM at 44100 Hz but 130.6 BPM at 48000 Hz, so 120
        // becomes 130.6 there.
        const float tempo = r.tempo * rate_ / 44100.0f;
        TempoNode* node = nullptr;
        for (TempoNode& t : tempos_)
          if (std::fabs(t.tempo - tempo) < 1.0f) node = &t;
        if (!node) {
          const int id = static_cast<int>(tempos_.size());
          node = &tempos_.emplace_back();
          node->id = id;
          node->tempo = tempo;
        }
        sequence = &node->sequences.emplace_front();
        sequence->id = i;
        sequence->key = r.key;
        sequence->score = r.score;
      }
    } else {
      for (SequenceNode& s : running->sequences)
        if (s.id == i) sequence = &s;
      // Another key means that the record at this index now follows a different start. The old
      // beats are dropped, or two unrelated beat series would run together in one sequence.
      if (sequence && sequence->key != r.key) {
        running->sequences.remove_if([&](const SequenceNode& s) { return s.id == i; });
        sequence = nullptr;
      }
      if (!sequence) {
        sequence = &running->sequences.emplace_front();
        sequence->id = i;
        sequence->key = r.key;
      }
      sequence->score = r.score;
    }
    // An empty ring says nothing yet.
    if (offsets < 2 || (r.offsets[0] == 0 && r.offsets[1] == 0)) continue;
    // Kept relative to the base like the ring's offsets; -1 for an empty sequence lets an offset
    // of 0 count as new.
    const int64_t last = sequence->beats.empty() ? -1 : sequence->beats.back().position - base;
    // The ring's oldest beat after the sequence's last one, then on round
    // the ring while the beats go on in time.
    int from = -1;
    // Finds the smallest offset above the last one. With the ring 900, 1000, 600, 700, 800 and the
    // last beat at 700 this is 800 at index 4; reading on round the ring then gives 800, 900, 1000
    // and passes over 600 and 700.
    for (int k = 0; k < offsets; ++k) {
      const int64_t o = r.offsets[static_cast<size_t>(k)];
      if (o >= 0 && o > last && (from < 0 || o < r.offsets[static_cast<size_t>(from)])) from = k;
    }
    if (from < 0) continue;
    int64_t previous = last;
    for (int step = 0; step < offsets; ++step) {
      const int64_t o = r.offsets[static_cast<size_t>((from + step) % offsets)];
      if (o < 0 || o <= previous) continue;
      BeatNode& b = sequence->beats.emplace_back();
      b.position = base + o;
      LinkBeatToEvent(&b);
      previous = o;
      ++appended;
    }
  }
  return appended;
}

// Moves a sequence out of the running collection to a settled tempo. Null when there is no running
// tempo or the source is not in it, though the target tempo has been made by then and stays. Score
// and flags are not carried over; AddAlternativeTempi sets them.
SequenceNode* BeatLists::AddAlternativeTempo(int tempoId, int sequenceId, int sourceId, float tempo) {
  std::lock_guard<std::mutex> guard(lock_);
  TempoNode* target = nullptr;
  for (TempoNode& t : tempos_)
    if (t.id == tempoId && (t.flags & kListRunning) == 0) target = &t;
  if (!target) {
    target = &tempos_.emplace_back();
    target->id = tempoId;
    target->tempo = tempo;
  }
  TempoNode* running = nullptr;
  for (TempoNode& t : tempos_)
    if ((t.flags & kListRunning) != 0) {
      running = &t;
      break;
    }
  if (!running) return nullptr;
  auto source = std::find_if(running->sequences.begin(), running->sequences.end(),
                             [&](const SequenceNode& q) { return q.id == sourceId; });
  if (source == running->sequences.end()) return nullptr;
  // A sequence of the same id is replaced, so ids stay unique within the tempo.
  target->sequences.remove_if([&](const SequenceNode& q) { return q.id == sequenceId; });
  SequenceNode& made = target->sequences.emplace_back();
  made.id = sequenceId;
  made.key = source->key;
  made.beats = source->beats;
  // Each source can be taken once: a second entry that names the same agent gets null. The copied
  // beats keep their event pointers, as no event is touched.
  running->sequences.erase(source);
  return &made;
}

// Row and entry indices become tempo and sequence ids. That is why the evaluation has to keep the
// ranks: renumbering would make the selected row and its chosen entry point at other sequences. No
// lock is taken here, since both methods called take it themselves.
void BeatLists::AddAlternativeTempi(const TempoAlternatives& alternatives, int selectedRow) {
  for (int r = 0; r < alternatives.Count(); ++r) {
    const AlternativeRow& row = alternatives.Row(r);
    if (!(row.tempo > 0.0f)) continue;
    for (int i = 0; i < AlternativeRow::kEntries; ++i) {
      const AlternativeEntry& e = row.entries[static_cast<size_t>(i)];
      if (!(e.tempo > 0.0f)) continue;
      SequenceNode* s = AddAlternativeTempo(r, i, e.agent, row.tempo);
      if (!s) continue;
      s->flags = 0;
      s->barOffset = 0;
      s->score = e.score;
    }
  }
  // Without a valid row the sequence is left open. A negative row then lets the best score decide
  // among all tempos.
  const int sequence =
      selectedRow >= 0 && selectedRow < alternatives.Count() ? alternatives.Row(selectedRow).chosen : -1;
  EvaluateBeatLists(selectedRow, sequence, true);
}

// Adds beats where neighbouring events lie more than 1.8 periods apart. At 44100 Hz and 120 BPM a
// period is 22050 frames and the limit 39690: a gap of 66150 without events gets beats at 22050
// and 44100, and the 22050 left over is under the limit. The gap between the first two beats is
// never filled, because there is no previous event to measure from yet.
void BeatLists::FillGaps(TempoNode& tempo) {
  if (tempo.tempo <= 0.0f) return;
  const double period = rate_ * 60.0 / tempo.tempo;
  const int64_t P = Round(period);
  const int64_t G = Round(1.8 * period);
  if (P <= 0) return;
  for (SequenceNode& s : tempo.sequences) {
    const OnsetEvent* previous = nullptr;
    int64_t previousAt = 0;  // where the filling goes on from
    for (size_t i = 0; i < s.beats.size(); ++i) {
      if (i == 0) continue;  // the first beat is only passed over
      const OnsetEvent* e = s.beats[i].event;
      if (previous && e && e->position - previousAt > G) {
        BeatNode b;
        b.position = previousAt + P;
        b.flags = kBeatInserted;
        b.event = FindNearestEvent(b.position, kEventOnset | kEventForBeat);
        // With no event in the gap the nearest one is the previous event
        // itself, and going on from it would insert the same beat for ever:
        // go on from the inserted beat's own position instead.
        const bool progress = b.event && b.event->position > previousAt && b.event->position < e->position;
        // From here on this only tells that there is something to measure from; the distance
        // itself is taken from previousAt, so the event need not lie in the gap.
        previous = b.event;
        previousAt = progress ? b.event->position : b.position;
        if (!progress) b.event = nullptr;
        s.beats.insert(s.beats.begin() + static_cast<std::ptrdiff_t>(i), b);
        continue;  // test the same beat again (now at i + 1)
      }
      previous = e;
      // A beat without an event breaks the chain: no gap is filled again until a later beat with
      // an event has been passed.
      previousAt = e ? e->position : 0;
    }
  }
}

// Turns what was collected into the final lists. The order matters: the clean-up must follow the
// gap filling, and the straightening needs the cleaned events. The lock is held throughout, so the
// helpers called here must not take it.
void BeatLists::EvaluateBeatLists(int tempoId, int sequenceId, bool keepRanks) {
  std::lock_guard<std::mutex> guard(lock_);
  tempos_.remove_if([](const TempoNode& t) { return (t.flags & kListRunning) != 0 && t.id == -1; });
  // Renumbering makes tempo 0 the slowest and sequence 0 of each tempo its best scored. With
  // keepRanks the ids given by the caller stay usable for the selection below.
  if (!keepRanks) {
    tempos_.sort([](const TempoNode& a, const TempoNode& b) { return a.tempo < b.tempo; });
    int id = 0;
    for (TempoNode& t : tempos_) {
      t.id = id++;
      t.sequences.sort([](const SequenceNode& a, const SequenceNode& b) { return a.score > b.score; });
      int sid = 0;
      for (SequenceNode& s : t.sequences) s.id = sid++;
    }
  }
  // Done before unused onsets go, because an inserted beat may take up an onset that no beat has
  // used so far, and that onset must then survive.
  for (TempoNode& t : tempos_) FillGaps(t);
  // Onsets no beat references go; profiles stay.
  std::vector<const OnsetEvent*> used;
  for (TempoNode& t : tempos_)
    for (SequenceNode& s : t.sequences)
      for (BeatNode& b : s.beats)
        if (b.event) used.push_back(b.event);
  std::sort(used.begin(), used.end());
  events_.remove_if([&](const OnsetEvent& e) {
    if (e.flags & kEventPitch) return false;
    return !std::binary_search(used.begin(), used.end(), &e);
  });
  // The event it pointed at may just have been removed, and AddOnsets reads its position, so it is
  // looked up again among the events that are left.
  lastDetected_ = nullptr;
  for (OnsetEvent& e : events_)
    if ((e.flags & (kEventForBeat | kEventPitch)) == 0) lastDetected_ = &e;
  // The selection: the best score where an id is negative.
  TempoNode* chosenTempo = nullptr;
  SequenceNode* chosen = nullptr;
  int64_t best = 0;
  for (TempoNode& t : tempos_) {
    // Both ids name one exact pair; a tempo id alone gives the best score within that tempo; a
    // negative tempo id gives the best of all, whatever the sequence id.
    if (tempoId >= 0 && t.id != tempoId) continue;
    for (SequenceNode& s : t.sequences) {
      if (sequenceId >= 0 && tempoId >= 0) {
        if (s.id == sequenceId) chosenTempo = &t, chosen = &s;
      } else if (s.score > static_cast<float>(best)) {
        best = static_cast<int64_t>(s.score);
        chosenTempo = &t;
        chosen = &s;
      }
    }
  }
  // Reached when the ids match nothing or no score is above zero: the first sequence of the first
  // tempo is taken if there is one.
  if (!chosen) {
    for (TempoNode& t : tempos_)
      if (t.id == 0 && !t.sequences.empty()) {
        chosenTempo = &t;
        for (SequenceNode& s : t.sequences)
          if (s.id == 0) chosen = &s;
      }
  }
  if (chosen) {
    chosenTempo->flags |= 0x32;
    chosen->flags |= 0x31;
    chosenTempo->preferred = chosen->id;
  }
  // Straightening the start comes before refining, since it may remove or add a first beat and the
  // refining fits over the beats as they then stand.
  FixFirstBeats(std::max<int64_t>(analysisStart, 0));
  for (TempoNode& t : tempos_)
    for (SequenceNode& s : t.sequences) RefineBeats(s, t.tempo);
  // Tempos that were not chosen remember their best sequence, which SelectTempoNear goes to first;
  // -1 when no score is above zero.
  for (TempoNode& t : tempos_) {
    if (t.flags & kListSelected) continue;
    float top = 0.0f;
    t.preferred = -1;
    for (SequenceNode& s : t.sequences)
      if (s.score > top) top = s.score, t.preferred = s.id;
  }
}

void BeatLists::SetListTempo(TempoNode& node, float tempo) {
  std::lock_guard<std::mutex> guard(lock_);
  node.tempo = tempo;
}

// Adds beats that the selected sequence lacks, provided its tempo is less than 1 BPM from the one
// given; otherwise it changes nothing and returns 0. At 44100 Hz and 120 BPM the distance needed
// is 16537.5 frames: between own beats at 0 and 44100, a beat at 22050 goes in and one at 15000
// does not.
int BeatLists::CompleteSelectedSequence(const std::vector<int64_t>& beats, float tempo) {
  TempoNode* t = nullptr;
  SequenceNode* s = SelectedSequence(&t);
  if (s == nullptr || t == nullptr || t->tempo <= 0.0f || t->tempo == kNoTempo || std::fabs(t->tempo - tempo) >= 1.0f)
    return 0;
  std::lock_guard<std::mutex> guard(lock_);
  // A beat the sequence lacks lies three quarters of a period or more from
  // each of its own: nearer, it is one of them found a little off, or a
  // beat off the sequence's phase that would put a fifth beat into a bar.
  const double lacking = rate_ * 45.0 / t->tempo;
  int added = 0;
  for (int64_t b : beats) {
    // The search relies on ascending beats; only the two neighbours of the place found can be too
    // near, and beats added earlier in this loop count among them.
    auto at = std::lower_bound(s->beats.begin(), s->beats.end(), b,
                               [](const BeatNode& n, int64_t p) { return n.position < p; });
    const bool near = (at != s->beats.end() && static_cast<double>(at->position - b) < lacking) ||
                      (at != s->beats.begin() && static_cast<double>(b - std::prev(at)->position) < lacking);
    if (near) continue;
    BeatNode n;
    n.position = b;
    n.flags = kBeatInserted;
    LinkBeatToEvent(&n);
    // The place found is still valid here, because linking changes only the event list and not
    // this vector.
    s->beats.insert(at, n);
    ++added;
  }
  // A changed selection is exported again.
  if (added > 0) s->flags &= ~kSequenceExportFlags;
  return added;
}

// Works backwards from the third beat, which is trusted as it stands: the second should lie one
// period before it and the first one period before the second, each within a fifth of a period. At
// 44100 Hz and 120 BPM, beats 10000, 30000, 60000 with no events near become 15900, 37950, 60000.
// One more beat is put in front if it does not fall too far before the minimum.
void BeatLists::FixFirstBeats(int64_t minimum) {
  for (TempoNode& t : tempos_) {
    if (t.tempo <= 0.0f || t.tempo == kNoTempo) continue;
    const double e = rate_ * 60.0 / t.tempo;
    const double tolerance = 0.2 * e;
    for (SequenceNode& s : t.sequences) {
      if (s.beats.size() < 3) continue;
      // A target before the minimum: the minimum when it lies less than the
      // tolerance before it, else none.
      auto target = [&](double at, int64_t* out) {
        if (at < static_cast<double>(minimum)) {
          if (static_cast<double>(minimum) - at >= tolerance) return false;
          at = static_cast<double>(minimum);
        }
        int64_t p = static_cast<int64_t>(std::llround(at));
        // An event within the tolerance wins over the computed position, so that a moved beat sits
        // on a real onset where there is one.
        if (OnsetEvent* ev = FindNearestEvent(p, kEventOnset | kEventForBeat);
            ev && std::fabs(static_cast<double>(ev->position - p)) < tolerance)
          p = ev->position;
        *out = p;
        return true;
      };
      auto place = [&](BeatNode& b, int64_t p) {
        b.position = p;
        b.flags |= kBeatAdjusted;
        LinkBeatToEvent(&b);
      };
      int64_t p = 0;
      const double second = static_cast<double>(s.beats[2].position) - e;
      if (std::fabs(static_cast<double>(s.beats[1].position) - second) >= tolerance && target(second, &p))
        place(s.beats[1], p);
      const double first = static_cast<double>(s.beats[1].position) - e;
      if (std::fabs(static_cast<double>(s.beats[0].position) - first) >= tolerance) {
        if (target(first, &p)) {
          place(s.beats[0], p);
        } else {
          s.beats.erase(s.beats.begin());  // it would lie before the analysis
          continue;
        }
      }
      if (target(static_cast<double>(s.beats[0].position) - e, &p) && p < s.beats[0].position) {
        BeatNode b;
        place(b, p);
        s.beats.insert(s.beats.begin(), b);
      }
    }
  }
}

// Steadies a beat by the ones after it: the mean period over up to 15 intervals ahead, then the
// mean of up to 15 beats each carried back to beat i. For 0, 100, 210, 300 and i = 0 the period is
// 100, the carried positions are 0, 0, 10, 0, and their mean 2.5 rounds to 3. The last beat yields
// its own position. The index must be below the number of beats, as the sizes are unsigned.
int64_t BeatLists::FittedBeatPosition(const SequenceNode& s, size_t i, float tempo) const {
  const size_t n = s.beats.size();
  const size_t ahead = std::min<size_t>(15, n - 1 - i);
  const double period = ahead > 0 ? static_cast<double>(s.beats[i + ahead].position - s.beats[i].position) /
                                        static_cast<double>(ahead)
                                  : rate_ * 60.0 / (tempo > 0.0f ? tempo : 120.0f);
  double sum = 0.0;
  const size_t count = std::min<size_t>(15, n - i);
  for (size_t j = 0; j < count; ++j) sum += static_cast<double>(s.beats[i + j].position) - static_cast<double>(j) * period;
  return static_cast<int64_t>(std::floor(sum / static_cast<double>(count) + 0.5));
}

// Moves beats that lie more than a hundredth of a period from their fitted position; at 44100 Hz
// and 120 BPM that is 220 frames. Without a tempo, half a second stands in for the period.
void BeatLists::RefineBeats(SequenceNode& s, float tempo) {
  const double period = tempo > 0.0f ? rate_ * 60.0 / tempo : rate_ * 0.5;
  const int64_t t = static_cast<int64_t>(std::floor(period * 0.01));
  // Runs from front to back, so each fit reads later beats that have not been moved yet.
  for (size_t i = 0; i < s.beats.size(); ++i) {
    const int64_t f = std::max<int64_t>(0, FittedBeatPosition(s, i, tempo));
    BeatNode& b = s.beats[i];
    if (std::llabs(f - b.position) <= t) continue;
    int64_t to = f;
    if (OnsetEvent* e = FindNearestEvent(f, kEventOnset | kEventForBeat); e && std::llabs(e->position - f) < t)
      to = e->position;
    b.position = to;
    b.flags |= kBeatAdjusted;
    // The position has changed, so the old event no longer matches; if none lies there, one is
    // made.
    LinkBeatToEvent(&b);
  }
}

// Makes one pair the only selection; with null arguments everything is deselected. The other
// sequences also lose their exported mark, so one selected again later is written afresh instead
// of being taken for the content of the caller's lists.
void BeatLists::SelectPair(TempoNode* tempo, SequenceNode* sequence) {
  for (TempoNode& t : tempos_) {
    if (&t != tempo) t.flags &= ~kListSelected;
    for (SequenceNode& s : t.sequences)
      if (&s != sequence) s.flags &= ~(kListSelected | kSequenceExported);
  }
  if (tempo && sequence) {
    tempo->flags |= kListSelected;
    sequence->flags |= kListSelected;
    tempo->preferred = sequence->id;
  }
}

// Chooses among the sequences of the tempo already selected. False, with the selection unchanged,
// when no tempo is selected or the id is not there.
bool BeatLists::SelectSequence(int sequenceId) {
  TempoNode* tempo = nullptr;
  (void)SelectedSequence(&tempo);
  // A tempo can be selected while none of its sequences is; SelectedSequence reports no tempo
  // then, so it is looked up by its own flag.
  if (!tempo)
    for (TempoNode& t : tempos_)
      if (t.flags & kListSelected) tempo = &t;
  if (!tempo) return false;
  for (SequenceNode& s : tempo->sequences)
    if (s.id == sequenceId) {
      SelectPair(tempo, &s);
      return true;
    }
  return false;
}

void BeatLists::ClearSelection() {
  for (TempoNode& t : tempos_) {
    t.flags &= ~kListSelected;
    for (SequenceNode& s : t.sequences) s.flags &= ~kListSelected;
  }
}

// Needs both flags: the first selected sequence inside a selected tempo. It takes no lock, so
// ExportBeats can call it while holding one.
SequenceNode* BeatLists::SelectedSequence(TempoNode** tempo) {
  for (TempoNode& t : tempos_) {
    if ((t.flags & kListSelected) == 0) continue;
    for (SequenceNode& s : t.sequences)
      if (s.flags & kListSelected) {
        if (tempo) *tempo = &t;
        return &s;
      }
  }
  if (tempo) *tempo = nullptr;
  return nullptr;
}

float BeatLists::GetSelectedTempo() const {
  for (const TempoNode& t : tempos_)
    if (t.flags & kListSelected) return t.tempo;
  return 120.0f;
}

int BeatLists::GetSelectedSequenceId() const {
  for (const TempoNode& t : tempos_)
    if (t.flags & kListSelected)
      for (const SequenceNode& s : t.sequences)
        if (s.flags & kListSelected) return s.id;
  return -1;
}

// A number outside 1 to 4 keeps the old one. The export flags go from every sequence, as the bar
// starts and bar numbers written for them depend on this value.
void BeatLists::SetBeatsPerBar(int n) {
  if (n >= 1 && n <= 4) beatsPerBar_ = n;
  for (TempoNode& t : tempos_)
    for (SequenceNode& s : t.sequences) s.flags &= ~kSequenceExportFlags;
}

void BeatLists::SetSequenceBarOffset(int offset) {
  if (SequenceNode* s = SelectedSequence()) {
    if (s->barOffset != offset) s->flags &= ~kSequenceExportFlags;
    s->barOffset = offset;
  }
}

int BeatLists::GetSequenceBarOffset() const {
  for (const TempoNode& t : tempos_)
    if (t.flags & kListSelected)
      for (const SequenceNode& s : t.sequences)
        if (s.flags & kListSelected) return s.barOffset;
  return 0;
}

// The mean interval depends only on the first and last tap and their number: taps at 0, 21000 and
// 44100 give 22050 frames, which is 120 BPM at 44100 Hz. Returns 0 with fewer than two taps or
// when the last is not after the first.
float BeatLists::TempoFromTaps(const std::vector<int64_t>& positions) const {
  if (positions.size() < 2 || positions.back() <= positions.front()) return 0.0f;
  const double interval =
      static_cast<double>(positions.back() - positions.front()) / static_cast<double>(positions.size() - 1);
  return static_cast<float>(rate_ * 60.0 / interval);
}

// Stores tapped beats as a sequence of their own, and sets the beats per bar for all sequences
// from the taps' bar bits. Selection flags on other tempos and sequences are left as they are.
// Null only for an empty list of positions.
SequenceNode* BeatLists::AddTapSequence(const std::vector<int64_t>& positions, const std::vector<BeatInfoWord>& words,
                                        uint32_t tempoFlags, uint32_t sequenceFlags) {
  if (positions.empty()) return nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  // The beats per bar from the bar bits of the first eight words: from the
  // first bar word up to the word before the next one (or to the last word).
  const int n = static_cast<int>(std::min<size_t>(words.size(), 8));
  int firstBar = -1, nextBar = -1;
  for (int i = 0; i < n; ++i)
    if (words[static_cast<size_t>(i)] & kBeatInfoBarStart) {
      if (firstBar < 0) {
        firstBar = i;
      } else {
        nextBar = i;
        break;
      }
    }
  // Bar bits on words 1 and 4 give 3 beats per bar. With a single bar bit on word 1 of 8 the count
  // is 7, which is out of range and falls back to 4.
  const int perBar = firstBar < 0 ? 4 : (nextBar >= 0 ? nextBar : n) - firstBar;
  beatsPerBar_ = perBar >= 1 && perBar <= 4 ? perBar : 4;
  float tempo = TempoFromTaps(positions);
  if (tempo <= 0.0f) tempo = kNoTempo;
  TempoNode* node = nullptr;
  // Tapped tempos are matched within 2 percent instead of 1 BPM: at 150 BPM, up to 3 BPM away.
  for (TempoNode& t : tempos_)
    if (std::fabs(t.tempo - tempo) < 0.02f * tempo) node = &t;
  if (!node) {
    int top = 0;
    for (TempoNode& t : tempos_) top = std::max(top, t.id);
    node = &tempos_.emplace_back();
    node->id = top + 1;
    node->tempo = tempo;
  }
  node->flags |= tempoFlags;
  int topSeq = 0;
  for (SequenceNode& s : node->sequences) topSeq = std::max(topSeq, s.id);
  SequenceNode& s = node->sequences.emplace_back();
  s.id = topSeq + 1;
  s.flags = sequenceFlags;
  for (int64_t p : positions) {
    BeatNode& b = s.beats.emplace_back();
    b.position = p;
    LinkBeatToEvent(&b);
  }
  // Without a bar bit the number of words stands in, as if the next beat began a bar: 6 words at 4
  // beats per bar give offset 2.
  const int barWord = firstBar >= 0 ? firstBar : static_cast<int>(words.size());
  s.barOffset = barWord % beatsPerBar_;
  if ((sequenceFlags & kListSelected) != 0) node->preferred = s.id;
  return &s;
}

// The offset is the index of a beat that starts a bar, and it need not be reduced. The remainder
// of a negative number is negative in C++, hence the correction: with offset 1 and 4 beats per
// bar, beat 0 gives -1, which becomes 3, so beat 1 is the first bar start.
bool BeatLists::StartsBar(const SequenceNode& s, size_t index) const {
  const int64_t r = (static_cast<int64_t>(index) - s.barOffset) % beatsPerBar_;
  return (r < 0 ? r + beatsPerBar_ : r) == 0;
}

// Writes the selected sequence into both lists, which stay the same length. When the sequence is
// marked exported and the list still ends at its last beat, the lists are left untouched, so
// whoever changes beats or bars must clear the export flags. False only when nothing is selected
// or a list is null.
bool BeatLists::ExportBeats(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words) {
  if (!positions || !words) return false;
  std::lock_guard<std::mutex> guard(lock_);
  SequenceNode* s = SelectedSequence();
  if (!s) return false;
  if ((s->flags & kSequenceExported) && !s->beats.empty() && !positions->empty() &&
      positions->back() == s->beats.back().position)
    return true;
  positions->clear();
  words->clear();
  for (size_t i = 0; i < s->beats.size(); ++i) {
    const BeatNode& b = s->beats[i];
    // A beat before position 0 is left out but still counts in the index, so the bars of the
    // following beats do not shift.
    if (b.position < 0) continue;
    BeatInfoWord w = kBeatInfoQuarter | (StartsBar(*s, i) ? kBeatInfoBarStart : 0);
    // With offset 1 and 4 beats per bar, beat 0 is in bar 0 as a pick-up and beats 1 to 4 are in
    // bar 1.
    w |= MakeBeatInfoBar((static_cast<int64_t>(i) + beatsPerBar_ - s->barOffset) / beatsPerBar_);
    // Weight 0 marks a beat whose event was made for it and that was not adjusted; detected,
    // adjusted and eventless beats get 1.
    const bool madeFor = b.event && (b.event->flags & kEventForBeat) && (b.flags & kBeatAdjusted) == 0;
    w |= MakeBeatInfoWeight(madeFor ? 0 : 1);
    positions->push_back(b.position);
    words->push_back(w);
  }
  s->flags |= kSequenceExported;
  return true;
}

// Adds one beat only if both vectors have spare capacity, so neither ever reallocates here; the
// caller must reserve beforehand. Positions must rise strictly.
bool BeatLists::AppendExportedBeat(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words,
                                   int64_t position, BeatInfoWord word) {
  if (!positions || !words) return false;
  std::lock_guard<std::mutex> guard(lock_);
  if (positions->size() >= positions->capacity() || words->size() >= words->capacity()) return false;
  if (!positions->empty() && position <= positions->back()) return false;
  positions->push_back(position);
  words->push_back(word);
  return true;
}

// Clearing the mark first forces ExportBeats past its early return, so the lists are rewritten in
// any case.
bool BeatLists::ExportSelectedBeats(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words) {
  if (SequenceNode* s = SelectedSequence()) s->flags &= ~kSequenceExported;
  return ExportBeats(positions, words);
}

// Mixes the clicks of the selected sequence onto what is already in the block. The sine runs on
// the frame count since the beat, so a click cut by a block border goes on without a jump: for a
// beat at 950 and a block from 1000 it starts at frame 50 of the click.
void BeatLists::AddClicks(float* out, int channels, int64_t blockStart, int64_t frames) {
  SequenceNode* s = SelectedSequence();
  if (!s || mute) return;
  const float a = clickAmplitude > 1.0f ? clickAmplitude * 5.0f : clickAmplitude;
  const double w500 = 2.0 * std::numbers::pi * 500.0 / rate_;
  const double w1000 = 2.0 * std::numbers::pi * 1000.0 / rate_;
  for (size_t i = 0; i < s->beats.size(); ++i) {
    const int64_t at = s->beats[i].position;
    if (at < blockStart - kClickLength) continue;
    // Beats ascend, so none after this one can reach into the block.
    if (at >= blockStart + frames) break;
    const double w = accent && StartsBar(*s, i) ? w1000 : w500;
    for (int64_t k = std::max<int64_t>(0, blockStart - at); k < kClickLength; ++k) {
      const int64_t f = at + k - blockStart;
      if (f >= frames) break;
      const float v = a * static_cast<float>(std::sin(w * static_cast<double>(k)));
      for (int c = 0; c < channels; ++c) out[f * channels + c] += v;
    }
  }
}

// Renders source and clicks into the scratch buffer, then copies them to whichever output is
// given. The scratch needs scratchFrames times the channel count in floats. Returns the position
// after the frames the source delivered, or the old position when the end is reached or there is
// no scratch.
int64_t BeatLists::RenderMetronomeBlock(const ClickBlock& block, float* scratch, int64_t scratchFrames) {
  const int channels = std::max(1, block.channels);
  int64_t frames = std::min(block.frames, block.end - block.position);
  frames = std::clamp<int64_t>(frames, 0, scratchFrames);
  if (!scratch || frames <= 0) return block.position;
  std::fill(scratch, scratch + frames * channels, 0.0f);
  // Without a source all frames count as read, so the clicks run over silence and the position
  // still moves on.
  int64_t read = frames;
  if (block.readSource) read = std::clamp<int64_t>(block.readSource(block.user, block.position, scratch, frames), 0, frames);
  // Applied before the clicks are mixed in, so the gain changes the music and leaves the click
  // level alone.
  for (int64_t i = 0; i < frames * channels; ++i) scratch[i] *= gain;
  {
    // Rendering does not wait for the lists: if another thread holds the lock, this block goes out
    // without clicks.
    std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
    if (guard.owns_lock()) AddClicks(scratch, channels, block.position, frames);
  }
  if (block.outFloat) {
    std::copy(scratch, scratch + frames * channels, block.outFloat);
  } else if (block.out16) {
    for (int64_t i = 0; i < frames * channels; ++i)
      block.out16[i] = static_cast<int16_t>(std::clamp(std::lround(scratch[i] * 32767.0f), -32767L, 32767L));
  }
  return block.position + read;
}

// One less than the number of sequences in the selected tempo, which is the highest id after a
// renumbering evaluation: 0 for a single sequence, -1 when no tempo is selected.
int BeatLists::GetSequenceCount() const {
  for (const TempoNode& t : tempos_)
    if (t.flags & kListSelected) return static_cast<int>(t.sequences.size()) - 1;
  return -1;
}

// Looks at tempos less than 1 BPM away. The first one whose preferred sequence exists decides;
// failing that, the best score among them does. When nothing fits, the selected sequence is
// deselected as well.
void BeatLists::SelectTempoNear(float tempo) {
  TempoNode* chosenTempo = nullptr;
  SequenceNode* chosen = nullptr;
  float best = 0.0f;
  bool done = false;
  for (TempoNode& t : tempos_) {
    if (done || std::fabs(t.tempo - tempo) >= 1.0f) continue;
    for (SequenceNode& s : t.sequences) {
      if (s.id == t.preferred) {
        chosenTempo = &t, chosen = &s;
        done = true;
        break;
      }
      if (!chosen || s.score > best) best = s.score, chosenTempo = &t, chosen = &s;
    }
  }
  if (chosen) {
    SelectPair(chosenTempo, chosen);
  } else {
    for (TempoNode& t : tempos_) {
      if (!t.sequences.empty()) t.flags &= ~kListSelected;
      for (SequenceNode& s : t.sequences) s.flags &= ~kListSelected;
    }
  }
}

// Looks for a tempo at a multiple of the selected one, such as its double. The tolerance is
// relative: factor 2 on 70 BPM with 0.02 accepts less than 2.8 BPM either side of 140. With
// nothing selected the target is 0 and nothing can match.
bool BeatLists::FindTempoByFactor(float factor, bool apply, float tolerance) {
  float selected = 0.0f;
  for (const TempoNode& t : tempos_)
    if (t.flags & kListSelected) selected = t.tempo;
  const float target = factor * selected;
  const TempoNode* found = nullptr;
  for (const TempoNode& t : tempos_)
    if (std::fabs(t.tempo - target) < tolerance * target) found = &t;
  if (found && apply) SelectTempoNear(found->tempo);
  return found != nullptr;
}

void BeatLists::SelectAutomaticChoice() {
  for (TempoNode& t : tempos_) {
    if ((t.flags & kListAutomatic) == 0) continue;
    for (SequenceNode& s : t.sequences)
      if (s.flags & kListAutomatic) {
        SelectPair(&t, &s);
        return;
      }
  }
}

// The smallest tempo strictly above the one given, so repeated calls step through the tempos
// whatever their order in the list. The output is not written when there is none.
bool BeatLists::NextHigherTempo(float tempo, float* next) const {
  bool found = false;
  float best = 0.0f;
  for (const TempoNode& t : tempos_)
    if (t.tempo > tempo && (!found || t.tempo < best)) best = t.tempo, found = true;
  if (found && next) *next = best;
  return found;
}

// Finds the sequence the taps follow best and selects it. The beat nearest to the first tap is
// paired with it, then taps and beats are compared one to one; every distance must stay under a
// quarter of a period, 11025 frames at 44100 Hz and 120 BPM, and the smallest mean wins. Fewer
// than two taps return true without selecting anything, which TapToTempo allows for with its own
// size check.
bool BeatLists::MatchTaps(const std::vector<int64_t>& positions) {
  if (positions.size() < 2) return true;
  TempoNode* bestTempo = nullptr;
  SequenceNode* best = nullptr;
  double bestMean = 0.0;
  for (TempoNode& t : tempos_) {
    if (t.tempo <= 0.0f) continue;
    const double limit = rate_ * 15.0 / t.tempo;  // a quarter of a period
    for (SequenceNode& s : t.sequences) {
      if (s.beats.empty()) continue;
      size_t first = 0;
      for (size_t i = 1; i < s.beats.size(); ++i)
        if (std::llabs(s.beats[i].position - positions[0]) < std::llabs(s.beats[first].position - positions[0]))
          first = i;
      // The sequence must have a beat for every tap from there on, or the pairing would run past
      // its end.
      if (first + positions.size() > s.beats.size()) continue;
      double sum = 0.0, largest = 0.0;
      for (size_t j = 0; j < positions.size(); ++j) {
        const double d = static_cast<double>(std::llabs(s.beats[first + j].position - positions[j]));
        sum += d;
        largest = std::max(largest, d);
      }
      const double mean = sum / static_cast<double>(positions.size());
      if (largest < limit && (!best || mean < bestMean)) bestMean = mean, bestTempo = &t, best = &s;
    }
  }
  if (best) SelectPair(bestTempo, best);
  return best != nullptr;
}

// Takes the first tap as a bar start: the nearer of the two beats around it gives the offset, so
// beat 6 at 4 beats per bar gives 2. On a tie the later beat counts.
void BeatLists::SetBarOffsetFromTaps(const std::vector<int64_t>& positions) {
  if (positions.empty()) return;
  SequenceNode* s = SelectedSequence();
  if (!s || s->beats.size() < 2) return;
  auto place = [&](int64_t at) {
    for (size_t i = 0; i + 1 < s->beats.size(); ++i) {
      const int64_t a = s->beats[i].position, b = s->beats[i + 1].position;
      if (at < a || at > b) continue;
      const size_t nearer = (at - a < b - at) ? i : i + 1;
      const int offset = static_cast<int>(nearer % static_cast<size_t>(beatsPerBar_));
      if (s->barOffset != offset) s->flags &= ~kSequenceExportFlags;
      s->barOffset = offset;
      return true;
    }
    return false;
  };
  // When the first tap lies outside the sequence, the tap one bar later has the same place in its
  // bar and can serve instead.
  if (!place(positions[0]) && positions.size() > static_cast<size_t>(beatsPerBar_))
    (void)place(positions[static_cast<size_t>(beatsPerBar_)]);
}

// Matching goes first because it may change the selection, and the bar offset is set on whatever
// is selected then. The tempo given back is that of the matched sequence, or the one computed from
// the taps.
bool BeatLists::TapToTempo(const std::vector<int64_t>& positions, bool skipMatching, float* tempo) {
  bool matched = false;
  if (!positions.empty()) {
    matched = skipMatching ? false : MatchTaps(positions) && positions.size() >= 2;
    SetBarOffsetFromTaps(positions);
  }
  if (tempo) *tempo = matched ? GetSelectedTempo() : TempoFromTaps(positions);
  return matched;
}

// Uses only the first tap. Normally it replaces the beats near it by one beat; in bar mode it
// becomes a bar start, and the stretch from an earlier bar start up to it is spaced evenly anew.
bool BeatLists::InsertBeatsAtTap(const std::vector<int64_t>& positions, bool barMode) {
  if (positions.empty()) return false;
  bool inserted = false;
  for (TempoNode& t : tempos_) {
    if ((t.flags & kListSelected) == 0 || t.tempo <= 0.0f) continue;
    // Half a period in frames, 11025 at 44100 Hz and 120 BPM; the bar search below therefore wants
    // a bar start at least two periods before the tap.
    const double x = 60.0 / t.tempo * rate_ * 0.5;
    for (SequenceNode& s : t.sequences) {
      if ((s.flags & kListSelected) == 0) continue;
      int64_t a = positions[0];
      int64_t r = -1;
      if (!barMode) {
        const size_t before = s.beats.size();
        std::erase_if(s.beats, [&](const BeatNode& b) { return std::fabs(static_cast<double>(b.position - a)) < x; });
        if (s.beats.size() != before) s.flags &= ~kSequenceExportFlags;
      } else {
        size_t firstAfter = 0;
        while (firstAfter < s.beats.size() && static_cast<double>(s.beats[firstAfter].position) <= a - x) ++firstAfter;
        for (size_t i = firstAfter; i-- > 0;) {
          if (StartsBar(s, i) && static_cast<double>(s.beats[i].position) <= a - 4 * x) {
            r = s.beats[i].position;
            if (i + 1 < s.beats.size() && static_cast<double>(s.beats[i + 1].position) < a + x) {
              s.beats.erase(s.beats.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            s.beats.begin() + static_cast<std::ptrdiff_t>(std::max(firstAfter + 1, i + 1)));
              s.flags &= ~kSequenceExportFlags;
            }
            break;
          }
        }
      }
      // A tap less than 1000 frames from an event that was made for a beat is drawn onto it, and
      // the spacing below then uses the drawn position.
      if (OnsetEvent* e = FindNearestEvent(a, kEventForBeat); e && std::llabs(e->position - a) < 1000) a = e->position;
      std::vector<int64_t> fresh;
      if (barMode && r >= 0) {
        // For a bar start at 0, a tap at 80000 and 4 beats per bar this gives 20000, 40000, 60000
        // and 80000; the bar start itself is already in the sequence.
        for (int i = 0; i < beatsPerBar_; ++i)
          fresh.push_back(r + (a - r) * (i + 1) / beatsPerBar_);
      } else {
        fresh.push_back(a);
      }
      size_t at = 0;
      while (at < s.beats.size() && s.beats[at].position <= a) ++at;
      if (barMode && r < 0) {
        at = 0;
        s.barOffset = 0;
      }
      // The new beats go after the last beat at or before the tap, in order.
      size_t place = at;
      while (place > 0 && s.beats[place - 1].position >= fresh.front()) --place;
      for (int64_t p : fresh) {
        BeatNode b;
        b.position = p;
        b.flags = kBeatInserted;
        OnsetEvent* e = FindNearestEvent(p, kEventOnset | kEventForBeat);
        if (e && std::llabs(e->position - p) < 1000) b.position = e->position;
        LinkBeatToEvent(&b);
        s.beats.insert(s.beats.begin() + static_cast<std::ptrdiff_t>(place++), b);
        inserted = true;
      }
      s.flags &= ~kSequenceExportFlags;
    }
  }
  return inserted;
}

// Carries out one edit per call, the first marked entry that can be applied, then rewrites both
// lists from the sequence. Without a change the caller's lists stay as they are, marks included.
bool BeatLists::ApplyDisplayEdits(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words, bool remove) {
  if (!positions || !words) return false;
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (TempoNode& t : tempos_) {
      if ((t.flags & kListSelected) == 0) continue;
      for (SequenceNode& s : t.sequences) {
        if ((s.flags & kListSelected) == 0) continue;
        for (BeatNode& b : s.beats) b.flags &= ~kBeatEdited;
        for (size_t i = 0; i < positions->size() && i < words->size() && !changed; ++i) {
          if (!IsBeatInfoEdited((*words)[i])) continue;
          const int64_t p = (*positions)[i];
          if (remove) {
            auto it = std::find_if(s.beats.begin(), s.beats.end(), [&](const BeatNode& b) { return b.position == p; });
            if (it == s.beats.end()) continue;  // nothing there: passed over
            // All indices drop by one, so the offset does too, and the bars stay on the same
            // beats: offset 1 becomes 0, and 0 becomes 3 at 4 beats per bar. Inserting in front
            // does the reverse.
            if (it == s.beats.begin()) s.barOffset = (s.barOffset + beatsPerBar_ - 1) % beatsPerBar_;
            s.beats.erase(it);
          } else {
            auto it = std::find_if(s.beats.begin(), s.beats.end(), [&](const BeatNode& b) { return b.position > p; });
            if (it == s.beats.begin()) s.barOffset = (s.barOffset + 1) % beatsPerBar_;
            BeatNode b;
            b.position = p;
            b.flags = kBeatInserted;
            b.event = FindNearestEvent(p, kEventOnset | kEventForBeat);
            s.beats.insert(it, b);
          }
          changed = true;
        }
        s.flags &= ~kSequenceExportFlags;
      }
    }
  }
  // Called after the block above has released the lock, because the export takes it again.
  if (changed) (void)ExportSelectedBeats(positions, words);
  return changed;
}

// Entry i of the lists belongs to beat i of the sequence. A marked entry moves its beat only while
// the beat stays strictly between its neighbours: between 100 and 300 a move to 250 counts and one
// to 300 is ignored. The mark is cleared in both cases.
void BeatLists::ApplyMovedBeats(const std::vector<int64_t>& positions, std::vector<BeatInfoWord>* words) {
  if (!words) return;
  for (TempoNode& t : tempos_) {
    if ((t.flags & kListSelected) == 0) continue;
    for (SequenceNode& s : t.sequences) {
      if ((s.flags & kListSelected) == 0) continue;
      for (BeatNode& b : s.beats) b.flags &= ~kBeatEdited;
      for (size_t i = 0; i < words->size() && i < positions.size() && i < s.beats.size(); ++i) {
        if (!IsBeatInfoEdited((*words)[i])) continue;
        const int64_t p = positions[i];
        const bool afterPrevious = i == 0 || p > s.beats[i - 1].position;
        const bool beforeNext = i + 1 >= s.beats.size() || p < s.beats[i + 1].position;
        if (afterPrevious && beforeNext) s.beats[i].position = p;
        SetBeatInfoEdited(&(*words)[i], false);
      }
      s.flags &= ~kSequenceExportFlags;
    }
  }
}

// Appends to the lists without clearing them, and takes every selected sequence of every selected
// tempo. The words carry bar bits and bar numbers as in ExportBeats, but no weight.
void BeatLists::ExportAllSelectedBeats(std::vector<int64_t>* positions, std::vector<BeatInfoWord>* words) {
  if (!positions || !words) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (TempoNode& t : tempos_) {
    if ((t.flags & kListSelected) == 0) continue;
    for (SequenceNode& s : t.sequences) {
      if ((s.flags & kListSelected) == 0) continue;
      for (size_t i = 0; i < s.beats.size(); ++i) {
        positions->push_back(s.beats[i].position);
        words->push_back(kBeatInfoQuarter | (StartsBar(s, i) ? kBeatInfoBarStart : 0) |
                         MakeBeatInfoBar((static_cast<int64_t>(i) + beatsPerBar_ - s.barOffset) / beatsPerBar_));
      }
      s.flags |= 0x4;
      t.flags |= 0x4;
    }
  }
}

}  // namespace rx
