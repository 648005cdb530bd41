#include "engine/recording/record_take.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/arr_objects.h"
#include "engine/diskcache/write_behind.h"
#include "engine/import/sampledata.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/ranges.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_encoder.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_objects.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

int64_t FrameBytes(const RecordTake& t) { return static_cast<int64_t>(t.channels) * t.bytesPerSample; }

// Peak (16-bit scale) of a 16-bit block.
int BlockPeak(const uint8_t* data, int bytes) {
  int peak = 0;
  for (int i = 0; i + 1 < bytes; i += 2) {
    int16_t v;
    std::memcpy(&v, data + i, 2);
    peak = std::max(peak, v == -32768 ? 32767 : std::abs(static_cast<int>(v)));
  }
  return peak;
}

RecordTake* gTakes[kRecordUnitCount][2] = {};

// The punch state of a slot after a block: 1 before the punch-in, 2 while
// recording, 4 once punched out.
int32_t PunchStateOf(const RecordTake& t) {
  if (t.punchIn >= 0 && t.recordPosition <= t.punchIn) return 1;
  const int64_t out = t.punchOut >= 0 ? t.punchOut : t.rangeEnd;
  if (t.punchIn >= 0 && out >= 0 && t.recordPosition >= out) return 4;
  return 2;
}

bool Submit(RecordUnit* unit, int slot, RecordTake* take, uint32_t sequence, const uint8_t* data, int bytes) {
  if (take == nullptr) return true;
  const bool ok = SubmitRecordedBuffer(*take, sequence, data, bytes) != 0;
  unit->targets[slot].punchState = PunchStateOf(*take);
  return ok;
}

// Where the device ran dry, the recording gets a numbered error marker at
// the record position (set here: markers are not touched off this thread).
void SetErrorMarkers(RecordUnit* unit, const RecordTake* take) {
  for (int n = unit->errorMarkersPending.exchange(0); n > 0; --n) {
    ProjektInfo* project = unit->arrangement != nullptr ? unit->arrangement : take->target;
    const int64_t position = (unit->arrangement != nullptr ? unit->recordOrigin : take->startBytes / std::max<int64_t>(
                                                                                    1, take->channels * take->bytesPerSample)) +
                             take->recordPosition;
    char name[32];
    std::snprintf(name, sizeof name, "E%ld", static_cast<long>(++unit->errorMarkerNumber));
    NewCursorEntry(project, position, name, kMarkerRecordError);
  }
}

// The handler of one recorded buffer (the record worker's message 960 on
// the user-interface thread).
void ProcessRecordedBuffer(RecordUnit* unit, audio::WaveHeader* h) {
  const auto index = static_cast<size_t>(unit - RecordUnits());
  RecordTake* left = index < kRecordUnitCount ? gTakes[index][0] : nullptr;
  RecordTake* right = index < kRecordUnitCount ? gTakes[index][1] : nullptr;
  const int slot = static_cast<int>(h - unit->slotHeaders);
  if ((left != nullptr || right != nullptr) && slot >= 0 && slot < kRecordFillSlots) {
    const int bytes = std::max(static_cast<int>(h->bytesRecorded), 0);
    const bool stopped = (left != nullptr && left->stopped) || (right != nullptr && right->stopped);
    if (stopped && bytes < unit->slotBytes && h->data != nullptr) {
      std::memset(h->data + bytes, 0, static_cast<size_t>(unit->slotBytes - bytes));
    }
    const uint32_t sequence = unit->slots[slot].sequence;
    bool ok = true;
    if (RecordState().Recording.load() && unit->targetCount == 2) {
      // One device, two mono files: every frame gives one sample to each.
      const int width = std::max(unit->bits / 8, 1);
      const int frames = bytes / (2 * width);
      std::vector<uint8_t> l(static_cast<size_t>(frames * width)), r(l.size());
      for (int f = 0; f < frames; ++f) {
        std::memcpy(&l[static_cast<size_t>(f * width)], h->data + f * 2 * width, static_cast<size_t>(width));
        std::memcpy(&r[static_cast<size_t>(f * width)], h->data + f * 2 * width + width, static_cast<size_t>(width));
      }
      ok = Submit(unit, 0, left, sequence, l.data(), static_cast<int>(l.size())) &&
           Submit(unit, 1, right, sequence, r.data(), static_cast<int>(r.size()));
    } else if (RecordState().Recording.load()) {
      ok = Submit(unit, 0, left, sequence, h->data, bytes);
    }
    SetErrorMarkers(unit, left != nullptr ? left : right);
    // The takes show in the arrangement while they record; while buffers
    // wait in the overflow memory the writing catches up first.
    if (ok && RecordState().Recording.load() && unit->arrangement != nullptr && unit->overflowCount.load() == 0) {
      UpdateUnitRecordObjects(unit->arrangement, unit, -1);
    }
    (void)QueueRecordBuffer(unit, h, unit->slotBytes, RecordState().Recording.load() ? 2 : 1);
    // A block that could not be written, or an abort asked for elsewhere (a
    // write behind that failed, no memory for the overflow), ends the
    // recording here, once the buffer is back with the device.
    if (RecordState().Recording.load() && (!ok || RecordState().RecordAbortRequest.load() != 0)) {
      const RecordTake* why = left != nullptr && left->failed ? left : right != nullptr && right->failed ? right : left;
      EndRecordingThatCannotGoOn(unit, why != nullptr ? why : right);
    }
    return;
  }
  (void)QueueRecordBuffer(unit, h, unit->slotBytes, RecordState().Recording.load() ? 2 : 1);
}

RecordStopHandler g_stopHandler = nullptr;
bool g_ending = false;

std::string StopMessage(const std::string& reason, const std::string& file, const std::string& cause) {
  if (reason == "2GB") {
    return LoadResString(kTextRecordFileLimit,
                         "The size of a Wave File cannot exceed 2 Gigabytes. The work will be interrupted. Please "
                         "distribute the audio data between various smaller files!");
  }
  if (reason == "disk full") {
    return LoadResString(kTextRecordDiskFull, "Your harddisc is full !\n\nRecording will be canceled.");
  }
  if (reason == "write error") {
    return "Writing error in file \n" + file + "\n(" + cause + ")\nThe recording has been stopped.";
  }
  return {};
}

}  // namespace

void SetUnitTake(RecordUnit* unit, RecordTake* take) { SetUnitTakes(unit, take, nullptr); }

void SetUnitTakes(RecordUnit* unit, RecordTake* left, RecordTake* right) {
  const auto index = static_cast<size_t>(unit - RecordUnits());
  if (index >= kRecordUnitCount) return;
  gTakes[index][0] = left;
  gTakes[index][1] = right;
}

void InstallRecordTakeHandler() { SetRecordedBufferHandler(&ProcessRecordedBuffer); }

void SetRecordStopHandler(RecordStopHandler handler) { g_stopHandler = handler; }

void EndRecordingThatCannotGoOn(RecordUnit* unit, const RecordTake* take) {
  if (g_ending || !RecordState().Recording.load()) return;
  g_ending = true;
  // The take is gone after the stop: what the message needs is kept first.
  std::string reason = take != nullptr ? take->stopReason : std::string();
  const SampleInfo* sample = take != nullptr ? take->sample : nullptr;
  const std::string file = sample && sample->si_Extension ? sample->si_Extension->sfi_Name : "";
  if (reason.empty() && sample != nullptr && RecordFileFailedAt(sample) >= 0) reason = "write error";
  // A write that failed because the disk has no space left is a full disk
  // to the user, as when the space check stops the take before it.
  if (reason == "write error" && RecordFileFailedForSpace(sample)) {
    reason = "disk full";
    RecordState().RecordDiskFull.store(1);
  }
  const std::string cause = sample != nullptr ? RecordFileFailureReason(sample) : std::string();
  bool stopped = false;
  if (g_stopHandler != nullptr) {
    stopped = g_stopHandler(unit);
  } else if (ProjektInfo* project = RecordState().RecordProject) {
    stopped = StopRecording(project, true) != 0;
  }
  g_ending = false;
  if (!stopped) {
    // Nobody here may stop it: the abort request asks whoever runs it.
    RecordState().RecordAbortRequest.store(1);
    return;
  }
  const std::string text = StopMessage(reason, file, cause.empty() ? "write error" : cause);
  if (!text.empty()) ShowMessageText(text.c_str(), 0);
}

void BeginTake(RecordTake& take, RecordUnit* unit, ProjektInfo* target, int bufferBytes) {
  take = RecordTake{};
  take.unit = unit;
  take.target = target;
  take.bufferBytes = bufferBytes;
  take.sample = target ? ListFirstAs<SampleInfo>(&target->pi_Samples) : nullptr;
  // A write failure of an earlier take ended that take; this one may write.
  if (take.sample != nullptr) ClearRecordFileFailure(take.sample);
  if (take.sample != nullptr) {
    take.channels = take.sample->si_Channels > 0 ? take.sample->si_Channels : 1;
    take.bytesPerSample = take.sample->si_Width;
    take.rate = take.sample->si_Rate > 0 ? take.sample->si_Rate : 44100;
    take.startBytes = take.writePosition = take.sample->si_Size * take.sample->si_Width;
    if ((take.sample->si_Flags & kSiDisk) && take.sample->si_Peak != nullptr) {
      take.overview = std::make_shared<FirstLevelBuilder>(take.sample, take.sample->si_Size);
    }
  }
  (void)RecordEncoderOpenFor(take);
}

int SubmitRecordedBuffer(RecordTake& take, uint32_t sequence, const uint8_t* data, int bytes) {
  if (sequence != take.nextSequence) {
    // A buffer ahead of its predecessors waits until they are written.
    if (sequence > take.nextSequence) take.held[sequence].assign(data, data + std::max(bytes, 0));
    return 1;
  }
  std::vector<uint8_t> padded;
  for (;;) {
    if (bytes <= 0) data = nullptr;  // an empty buffer keeps only its place in the order
    ++take.nextSequence;
    if (data != nullptr && bytes > 0 && !WriteRecordedBlock(take, data, bytes)) return 0;
    auto it = take.held.find(take.nextSequence);
    if (it == take.held.end()) return 1;
    padded = std::move(it->second);
    take.held.erase(it);
    data = padded.data();
    bytes = static_cast<int>(padded.size());
  }
}

int HandlePunchForSlot(RecordTake& take, int64_t frames, int64_t& first, int64_t& last) {
  first = take.recordPosition;
  last = take.recordPosition + std::max<int64_t>(frames, 0);
  if (take.punchIn < 0) return 0;
  // The punch window: from the punch-in to the punch-out, else the range end.
  const int64_t out = take.punchOut >= 0 ? take.punchOut : (take.rangeEnd >= 0 ? take.rangeEnd : INT64_MAX);
  const bool punchesIn = take.punchIn != kPunchInNever && take.punchIn >= first && take.punchIn < last;
  first = std::max(first, take.punchIn);
  last = std::min(last, out);
  if (first >= last) return 1;
  if (punchesIn) {
    // The first punch-in of a start marks the undo state the recording
    // began from, so that a discarded recording can go back to it.
    RecordStateBlock& rs = RecordState();
    if (!(rs.RecordUndoFlags.load() & 1) && take.unit != nullptr && take.unit->arrangement != nullptr) {
      MarkUndoBeforeRecording(take.unit->arrangement);
    }
  }
  return 0;
}

int WriteRecordedBlock(RecordTake& take, const uint8_t* data, int bytes) {
  if (take.failed) return 0;
  // A take without a target sample has nowhere to keep what comes in.
  if (take.sample == nullptr) {
    take.stopReason = "write error";
    take.failed = true;
    return 0;
  }
  if (take.paused) return 1;
  const int64_t fb = FrameBytes(take);
  const int64_t frames = bytes / fb;
  int64_t first = 0, last = 0;
  const int skip = HandlePunchForSlot(take, frames, first, last);
  take.recordPosition += frames;
  if (skip) return 1;
  if (take.writePosition > kRecordFileLimit) {
    AppendCrashLog("Record Abort - 2GB Size", 1);
    take.stopReason = "2GB";
    take.failed = true;
    return 0;
  }
  const uint8_t* from = data + (first - (take.recordPosition - frames)) * fb;
  const int64_t n = (last - first) * fb;
  if (take.writePosition + n > kRecordFileLimit) {
    AppendCrashLog("Record Abort - 2GB Size", 1);
    take.stopReason = "2GB";
    take.failed = true;
    return 0;
  }
  if (IsMemorySample(take.sample)) {
    take.memoryBlocks.insert(take.memoryBlocks.end(), from, from + n);
  } else if (!QueueRecordWrite(take.unit, take.sample, from, n, take.writePosition)) {
    take.stopReason = RecordState().RecordDiskFull.load() ? "disk full" : "write error";
    take.failed = true;
    // A write that failed part way may have landed whole frames of this
    // block: they are on disk, and the take keeps them.
    const int64_t landed = RecordFileFailedAt(take.sample);
    if (landed > take.writePosition && landed <= take.writePosition + n) {
      take.writePosition = landed;
      // The overview grew by whole blocks only: the stop builds it anew.
      take.overview.reset();
    }
    return 0;
  }
  take.writePosition += n;
  if (take.overview) take.overview->Add(from, n);
  if (!EncodeRecordedBlock(take, from, n)) {
    // The wave file goes on; only the compressed copy is given up.
    AppendCrashLog("Record - the encoder refused a block, its file is dropped", 1);
    (void)CloseRecordEncoder(take, false);
  }
  if (take.autoStop && take.bytesPerSample == 2) {
    const int peak = BlockPeak(from, static_cast<int>(n));
    if (take.silence < 0) {
      if (peak > 500) take.silence -= last - first;
      if (take.silence < -8LL * take.rate) take.silence = 0;
    } else {
      take.silence = peak >= 1400 ? 0 : take.silence + (last - first);
    }
    if (take.silence > 30LL * take.rate) {
      take.stopReason = "silence";
      return 0;
    }
  }
  return 1;
}

MarkerListEntry* NoteTake(const RecordTake& take, const ProjektInfo* arrangement, int track, int64_t objectStart,
                          int64_t frames, const std::string& name, PlayListEntry* object) {
  if (take.target == nullptr || take.sample == nullptr || arrangement == nullptr || frames <= 0) return nullptr;
  MarkerRequest r;
  r.start = take.target->pi_Length - frames;
  r.end = take.target->pi_Length;
  r.name = name.c_str();
  r.mode = kMarkerRequestNew;
  MarkerListEntry* e = NewRangeEntry(take.target, r);
  if (e == nullptr) return nullptr;
  // The original time counts samples at the wave project's own rate.
  int64_t at = objectStart;
  if (arrangement->pi_Rate > 0 && take.target->pi_Rate > 0 && arrangement->pi_Rate != take.target->pi_Rate) {
    at = static_cast<int64_t>(static_cast<double>(at) * take.target->pi_Rate / arrangement->pi_Rate);
  }
  e->ml_Flags |= kRangeFlagOriginalTime;
  e->ml_OriginalTime = at;
  e->ml_Created = static_cast<int64_t>(std::time(nullptr));
  e->ml_RecordTrack = track;
  if (object != nullptr) {
    object->ple_RecordTrack = track;
    object->ple_TakeCreated = e->ml_Created;
  }
  return e;
}

PlayListEntry* EndTake(RecordTake& take, bool keep, ProjektInfo* arrangement, int track, int64_t objectStart,
                       const std::string& name, const TakeCdOptions& cd, bool undoStep) {
  FlushRecordWriteBehind();
  if (take.sample == nullptr || take.target == nullptr) return nullptr;
  // A write that failed left the file whole only before it: the take ends
  // there, so that its header and length claim no more than the disk holds.
  const int64_t whole = RecordFileFailedAt(take.sample);
  if (whole >= 0 && whole < take.writePosition) {
    take.writePosition = std::max(take.startBytes, whole - whole % std::max<int64_t>(FrameBytes(take), 1));
  }
  const int64_t recorded = take.writePosition - take.startBytes;
  take.encodedFile = CloseRecordEncoder(take, keep && recorded > 0);
  // A take that keeps nothing leaves no object behind.
  const auto dropObject = [&] {
    if (PlayListEntry* live = arrangement != nullptr ? FindTakeObject(arrangement, take, track) : nullptr) {
      DeleteVipObject(arrangement, GetTrack(arrangement, track), live);
    }
  };
  if (!keep || recorded <= 0) {
    dropObject();
    // Discarded: the target keeps its length; the header says so again,
    // and its overview loses what the take added.
    UpdateSampleFileHeader(take.sample, take.target, take.startBytes);
    if (take.overview && take.sample->si_Peak != nullptr) {
      // One entry per channel for every block begun, as the level was made;
      // the block the take began in is the target's own again.
      SampleInfo* peak = take.sample->si_Peak;
      const int64_t ch = peak->si_Channels == 2 ? 2 : 1;
      SetSampleSize(peak, (take.sample->si_Size + kOverviewBlock * ch - 1) / (kOverviewBlock * ch) * ch, 0, 0);
      if (take.sample->si_Size > 0 && RemakeOverviewUnit(take.sample, take.sample->si_Size - 1) &&
          peak->si_Peak != nullptr && peak->si_Size > 0) {
        (void)RemakeOverviewUnit(peak, peak->si_Size - 1);
      }
    }
    take.overview.reset();
    std::vector<uint8_t>().swap(take.memoryBlocks);
    return nullptr;
  }
  const int64_t values = take.writePosition / take.sample->si_Width;
  SetSampleSizeAdd(take.sample, values, 1);
  if (IsMemorySample(take.sample)) {
    const bool stored =
        SampleDataBytes(take.sample) >= take.writePosition &&
        WriteSampleValues(take.sample, take.startBytes, take.memoryBlocks.data(), recorded);
    std::vector<uint8_t>().swap(take.memoryBlocks);
    if (!stored) {
      // No memory for the take: the target keeps what it held.
      SetSampleSizeSub(take.sample, take.startBytes / take.sample->si_Width, 1);
      dropObject();
      ShowMessageText("Not enough memory!", 0x30);
      return nullptr;
    }
  }
  take.target->pi_Length = values / take.channels;
  MarkBlocksReadable(take.sample, take.startBytes / take.sample->si_Width, values);
  UpdateSampleFileHeader(take.sample, take.target, -1);
  // The first level grew with the blocks; only the second is made here.
  if (take.overview && take.overview->Finish()) {
    BuildUpperPeakLevel(take.sample, 0, 0, 0);
  } else {
    ScheduleOverviewUpdate(take.target, take.sample);
  }
  take.overview.reset();
  if (arrangement == nullptr) return nullptr;
  // The object that grew while recording becomes the take's; without one
  // (the user deleted it, or nothing showed yet) it is made now.
  const int64_t frames = take.target->pi_Length - take.startBytes / (take.sample->si_Width * take.channels);
  const bool grown = FindTakeObject(arrangement, take, track) != nullptr;
  const int64_t half = TakeCrossfadeFrames(arrangement) / 2;
  if (!grown) {
    (void)ClearRangeForTake(arrangement, track, 1, objectStart + half, objectStart + half,
                            objectStart + frames - half);
  }
  PlayListEntry* o = PlaceTakeObject(take, arrangement, track, objectStart, frames, name.c_str());
  if (o == nullptr) return nullptr;
  if (!grown) CrossfadeTakeObject(arrangement, track, o);
  o->ple_State &= ~kObjStateRecordTarget;
  SetObjectName(o, name.c_str());
  if (o->ple_EndZeit > arrangement->pi_Length) arrangement->pi_Length = o->ple_EndZeit;
  if (cd.cdLayout) {
    const bool first = take.unit != nullptr && take.unit->firstUnit != 0;
    if (!(cd.wizardMarkers && first && RunCdWizardTrackMarkerSteps(arrangement, o))) {
      AddCdMarker(arrangement, objectStart, 0, name.c_str());
    }
  }
  NoteTake(take, arrangement, track, objectStart, frames, name, o);
  if (undoStep) CreateUndoProjekt(arrangement, kTextRecording, 0, 0, 0);
  return o;
}

}  // namespace rx
