/*
 * Carries sound from the input devices to the fill slots that the user interface writes away. The
 * wave-in callback only queues a returned device buffer; the worker thread then copies it into
 * slots, or into overflow nodes when no slot is free, and gives the buffer back to the device. A
 * full slot is posted to the main window, handled there, and returned through
 * IO_ReturnRecordBuffer, which refills it from a waiting node or marks it free. Slots, nodes and
 * device handles are worked on under the device lock, the queue under its own. Shutting down goes
 * stop, reset, close, and each step waits for the worker.
 */
#include "engine/recording/record_input.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "engine/core/failure.h"
#include "engine/core/fastmem.h"
#include "engine/core/memory.h"
#include "engine/output/audio_exporter.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/recording/record_conversions.h"
#include "engine/playback/io_interface.h"
#include "engine/recording/record_units.h"
#include "platform/base/userbridge.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kVkEscape = 0x1B;
constexpr int kDeviceBufferFrames = 4096;

struct QueueEntry {
  RecordUnit* unit = nullptr;
  audio::WaveHeader* header = nullptr;
};

// The queue between the wave-in callback and the record worker. It holds
// every buffer that can be at the devices (6 per unit), so no recorded
// buffer is lost because the worker fell behind.
struct RecordBufferQueue {
  // Guards the ring and the three plain flags below; the two atomics are also read without it.
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable idleChanged;
  std::array<QueueEntry, kRecordUnitCount * kRecordDeviceBuffers> items{};
  std::size_t first = 0;
  std::size_t count = 0;
  // Set together with a push, so a wake-up that comes while the worker is busy is still seen at
  // its next wait.
  bool workPending = false;
  bool idle = true;
  bool quit = false;
  std::thread thread;
  std::atomic<bool> running{false};
  // Buffers now with the devices, over all units: raised for each accepted WaveInAddBuffer,
  // lowered for each data callback. IO_CloseInput waits for it to reach zero.
  std::atomic<int> atDevice{0};

  // A program may end with recording input open and playback never shut
  // down; a worker still waiting then would end the process by abort.
  ~RecordBufferQueue() {
    if (!thread.joinable()) return;
    {
      // Setting quit under the lock keeps it from falling between the worker's test of the
      // condition and its sleep, where the notification would be lost.
      std::lock_guard lock(mutex);
      quit = true;
    }
    work.notify_all();
    thread.join();
  }

  // Push, Pop and Remove expect the caller to hold the mutex. The ring wraps: with first at the
  // last index and two entries held, the new one goes to index 1.
  bool Push(QueueEntry e) {
    if (count == items.size()) return false;
    items[(first + count) % items.size()] = e;
    ++count;
    return true;
  }
  bool Pop(QueueEntry* e) {
    if (count == 0) return false;
    *e = items[first];
    first = (first + 1) % items.size();
    --count;
    return true;
  }
  // Drops the entries of one unit (all with null).
  void Remove(const RecordUnit* unit) {
    // Compacts in place. The write position never passes the read position, so no unread entry is
    // overwritten and the order stays: from A B A, removing A leaves B at first with a count of 1.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const QueueEntry e = items[(first + i) % items.size()];
      if (unit != nullptr && e.unit != unit) items[(first + kept++) % items.size()] = e;
    }
    count = kept;
  }
};

RecordBufferQueue& Queue() {
  static RecordBufferQueue q;
  return q;
}

// One fixed array, so a unit can be recognised by its address alone (IsAudioInUnit).
RecordUnit g_units[kRecordUnitCount];
char g_statusText[64] = {};
std::mutex& StatusMutex() {
  static std::mutex m;
  return m;
}
std::atomic<int64_t> g_overflowMemory{0};
std::atomic<const OverflowConditions*> g_conditions{nullptr};

// Conditions set by a test replace all three values. When sysinfo fails, the memory figures keep
// their UINT64_MAX defaults and so do not limit the overflow.
OverflowConditions CurrentConditions() {
  if (const OverflowConditions* c = g_conditions.load()) return *c;
  OverflowConditions c;
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    c.availablePhysical = static_cast<uint64_t>(info.freeram) * info.mem_unit;
    c.availablePageFile = static_cast<uint64_t>(info.freeswap + info.freeram) * info.mem_unit;
  }
  c.escapeHeld = platform::GetUserBridge().IsKeyDown(kVkEscape);
  return c;
}

// The message names the slot by the address of its header; HandleRecordedBuffer finds the unit
// again from the device handle and that address.
void PostSlot(RecordUnit* unit, int slot) {
  platform::GetUserBridge().PostToMainWindow(kMsgRecordedBuffer, reinterpret_cast<uintptr_t>(unit->device),
                                             reinterpret_cast<intptr_t>(&unit->slotHeaders[slot]));
}

// Gives the slot header the look of a buffer a device has returned. A flushed slot may carry fewer
// bytes than its length.
void MarkSlotDone(RecordUnit* unit, int slot, int bytes) {
  audio::WaveHeader& h = unit->slotHeaders[slot];
  h.flags = (h.flags | audio::kWhdrDone) & ~audio::kWhdrInQueue;
  h.bytesRecorded = static_cast<uint32_t>(bytes);
}

// The amount one node counts for in g_overflowMemory. The same figure is added and subtracted, and
// the block is freed by a size that also comes from slotBytes, so slotBytes must not change while
// nodes exist.
int64_t NodeBytes(const RecordUnit* unit) { return static_cast<int64_t>(unit->slotBytes) + kOverflowNodeHead; }

// Unlinks the node first, moving the head or tail when it stood at an end, and clears currentNode
// if it pointed here, so that no later fill writes into freed memory.
void FreeNode(RecordUnit* unit, OverflowNode* node) {
  if (node->prev != nullptr) node->prev->next = node->next; else unit->overflowHead = node->next;
  if (node->next != nullptr) node->next->prev = node->prev; else unit->overflowTail = node->prev;
  if (unit->currentNode == node) unit->currentNode = nullptr;
  --unit->nodeCount;
  g_overflowMemory.fetch_sub(NodeBytes(unit));
  MyGlobalFreeMemPtr(node, static_cast<int64_t>(sizeof(OverflowNode)) + unit->slotBytes, mem::kAudioBuffer);
}

// FreeNode moves overflowHead on each time, which is what ends the loop.
void FreeAllNodes(RecordUnit* unit) {
  while (unit->overflowHead != nullptr) FreeNode(unit, unit->overflowHead);
  unit->currentNode = nullptr;
}

// Hands a full node to the first free and empty slot; false when none is.
bool DeliverNode(RecordUnit* unit, OverflowNode* node) {
  for (int s = 0; s < unit->slotCount; ++s) {
    // Only offset 0 will do: -1 means the slot is away, and a positive offset means it already
    // holds part of the sound.
    if (unit->fillOffset[s] != 0) continue;
    unit->fillOffset[s] = -1;
    unit->slots[s].sequence = node->sequence;
    FastMemCopy(unit->slotData[s], node->data, static_cast<size_t>(unit->slotBytes));
    MarkSlotDone(unit, s, unit->slotBytes);
    FreeNode(unit, node);
    PostSlot(unit, s);
    return true;
  }
  return false;
}

// Whether a further overflow node may be taken; above 8 MB the outside
// conditions decide.
bool OverflowAllowed(const RecordUnit* unit, int64_t nodeBytes) {
  const int64_t used = g_overflowMemory.load();
  if (used <= kOverflowFreeLimit) return true;
  const OverflowConditions c = CurrentConditions();
  return !(c.availablePhysical <= static_cast<uint64_t>(2 * nodeBytes) ||
           c.availablePageFile <= static_cast<uint64_t>(kOverflowHardLimit) || unit->overflowCount.load() >= 3 ||
           used >= kOverflowHardLimit || c.escapeHeld);
}

void AbortForOverflow() {
  char text[160];
  std::snprintf(text, sizeof text,
                "IO_GetRecordFillBuffer - Abort Recording, No Memory for OverflowBuffer, RecordOverflowMemSize: %d KB",
                static_cast<int>(g_overflowMemory.load() / 1024));
  AppendCrashLog(text, 1);
  // The nodes already filled hold recorded sound: they stay and reach the
  // slots as the user-interface thread gives them back; only new ones are
  // refused from here on.
  RecordState().RecordAbortRequest.store(1);
  RecordState().RecordOverload.store(1);
}

// Leaves the copying to the worker and takes only the queue and status locks, never the device
// lock. After queueing, it checks how many device buffers are waiting and reports a backlog.
void WaveInCallback(audio::WaveIn* /*handle*/, audio::WaveMessage message, void* instance, audio::WaveHeader* header) {
  if (message == audio::WaveMessage::kInClose) {
    SetDeviceFlags(0, kDeviceClosingInput);
    return;
  }
  if (message != audio::WaveMessage::kInData) return;
  RecordBufferQueue& q = Queue();
  // Counted before any check, since the buffer has left the device whether or not it gets queued.
  q.atDevice.fetch_sub(1);
  auto* unit = static_cast<RecordUnit*>(instance);
  if (IsAudioInUnit(unit) && q.running.load()) {
    bool queued;
    {
      std::lock_guard lock(q.mutex);
      queued = q.Push({unit, header});
      if (queued) q.workPending = true;
    }
    if (queued) {
      q.work.notify_one();
    } else {
      unit->overflowCount.fetch_add(1);
    }
  }
  if (!IsAudioInUnit(unit) || RecordState().Recording.load() == 0) return;
  // A stop or reset hands buffers back together, which would otherwise look like a worker that has
  // fallen behind.
  if (unit->state.load() != kRecordUnitStarted || (unit->flags.load() & (kRecordUnitStopping | kRecordUnitResetting)) != 0) {
    return;
  }
  // The worker clears the done flag when it gives a buffer back, so the flags still set show the
  // backlog. One is normal, as it is the buffer just received.
  int done = 0;
  for (const audio::WaveHeader& h : unit->deviceHeaders) done += (h.flags & audio::kWhdrDone) != 0 ? 1 : 0;
  if (done > 1) {
    // With all buffers done the device has none left to record into, so sound may be missing here.
    // The count also weighs in OverflowAllowed, and the status line then reads, for example,
    // "Record Buf: 6/6   Err: 1".
    if (done == kRecordDeviceBuffers) {
      unit->overflowCount.fetch_add(1);
      unit->errorMarkersPending.fetch_add(1);
    }
    {
      std::lock_guard lock(StatusMutex());
      std::snprintf(g_statusText, sizeof g_statusText, "Record Buf: %d/%d   Err: %d", done, kRecordDeviceBuffers,
                    unit->overflowCount.load());
    }
    platform::GetUserBridge().PostToMainWindow(kMsgStatusText, 0x40001, 0);
  }
}

// The analyser windows of the record side see every received block; the
// playback side too when this unit records the track they show.
void FeedAnalysers(RecordUnit* unit, const uint8_t* data, int bytes) {
  if (bytes <= 0) return;
  int32_t source = -1;
  // -1 stands for no playback track; it is replaced only if one of this unit's used targets
  // records the selected track.
  const int32_t selected = unit->arrangement != nullptr ? GetVisualisationSource(unit->arrangement) : -1;
  if (selected >= 0)
    for (const RecordTarget& t : unit->targets)
      if (t.used != 0 && t.track == selected) source = selected;
  (void)FeedRecordVisualisation(unit, data, bytes, source);
  // Both factors are at least 1, so an unset format cannot divide by zero. For 24-bit stereo a
  // frame is 6 bytes, and a block of 24576 bytes moves the position on by 4096.
  const int32_t frameBytes = std::max(unit->bits / 8, 1) * std::max(unit->channels, 1);
  unit->visuPosition.fetch_add(bytes / frameBytes, std::memory_order_relaxed);
}

void HandleBlock(RecordUnit* unit, audio::WaveHeader* header) {
  // Held for the whole block, so the device cannot be reset or closed between the state check and
  // the return of the buffer.
  std::lock_guard lock(DeviceLock());
  const bool quitting = Queue().quit;
  // A stop hands back the partly filled buffer: its data is the end of the
  // recording and is kept; the buffer then leaves the device cycle.
  const bool stopping = (unit->flags.load() & kRecordUnitStopping) != 0;
  if (unit->state.load() != kRecordUnitStarted || (unit->flags.load() & kRecordUnitResetting) != 0 ||
      (stopping && header->bytesRecorded == 0) || quitting || unit->device == nullptr) {
    // The buffer leaves the device cycle.
    if (unit->device != nullptr) (void)audio::WaveInUnprepareHeader(unit->device, header);
    return;
  }
  const uint8_t* src = header->data;
  int remaining = static_cast<int>(header->bytesRecorded);
  // Meters, monitor and analysers get the whole block before the copy, so they go on working when
  // no fill buffer can be had.
  UpdateInputPeaks(unit, src, remaining);
  (void)unit->monitor.Write(src, remaining, unit->bitMode);
  FeedAnalysers(unit, src, remaining);
  // A block may span several slots: with 3000 bytes free and 8000 to store, the first round copies
  // 3000 and the next goes on in another slot or node. A null buffer ends the copy, and the rest
  // of the block is not stored.
  while (remaining > 0) {
    int free = 0;
    uint8_t* p = IO_GetRecordFillBuffer(unit, &free);
    if (p == nullptr) break;
    const int n = std::min(free, remaining);
    FastMemCopy(p, src, static_cast<size_t>(n));
    IO_ReturnRecordFillBuffer(unit, p, n);
    src += n;
    remaining -= n;
  }
  if (stopping) {
    (void)audio::WaveInUnprepareHeader(unit->device, header);
    return;
  }
  // The header is cleared before the device gets it back; a done flag left standing would count as
  // backlog in the callback.
  header->bytesRecorded = 0;
  header->loops = 0;
  header->flags &= ~audio::kWhdrDone;
  if (audio::WaveInAddBuffer(unit->device, header) == audio::kWaveNoError) Queue().atDevice.fetch_add(1);
}

// Holds the queue lock except while a block is handled. IO_OpenInput takes the device lock and
// then the queue lock, so holding them here in the opposite order could deadlock.
void RecordWorkerThreadProc() {
  RecordBufferQueue& q = Queue();
  std::unique_lock lock(q.mutex);
  for (;;) {
    q.idle = true;
    q.idleChanged.notify_all();
    q.work.wait(lock, [&] { return q.workPending || q.quit; });
    if (q.quit) break;
    q.workPending = false;
    q.idle = false;
    QueueEntry e;
    while (q.Pop(&e)) {
      // The queue lock is never held while the device lock is taken.
      lock.unlock();
      // An exception that left the thread function would end the process; caught here, the worker
      // goes on with the next entry.
      try {
        HandleBlock(e.unit, e.header);
      } catch (...) {
        AppendCrashLog("RecordWorkerThread: exception while filling", 1);
      }
      lock.lock();
    }
  }
  // Reports idle on the way out too, so that a waiter is not left to its time-out.
  q.idle = true;
  q.idleChanged.notify_all();
}

}  // namespace

RecordUnit* RecordUnits() { return g_units; }

// True only for the exact start of an element of g_units; null and pointers into the middle of a
// unit fail. The callback relies on this before it uses its instance pointer.
bool IsAudioInUnit(const void* p) {
  const auto* u = static_cast<const RecordUnit*>(p);
  return u >= g_units && u < g_units + kRecordUnitCount &&
         (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g_units)) % sizeof(RecordUnit) == 0;
}

RecordStateBlock& RecordState() {
  static RecordStateBlock words;
  return words;
}

std::string RecordBufferStatusText() {
  // The callback may be rewriting the text, so it is copied under the lock.
  std::lock_guard lock(StatusMutex());
  return g_statusText;
}

int64_t RecordOverflowMemory() { return g_overflowMemory.load(); }
void SetOverflowConditionsForTesting(const OverflowConditions* conditions) { g_conditions.store(conditions); }

// ---- slots ---------------------------------------------------------------------------

int AllocRecordFillSlots(RecordUnit* unit, int count, int slotBytes) {
  // Must come before slotBytes changes, because the old slots are freed by their old size.
  FreeRecordFillSlots(unit);
  unit->slotCount = std::clamp(count, 0, kRecordFillSlots);
  unit->slotBytes = slotBytes;
  for (int s = 0; s < unit->slotCount; ++s) {
    unit->slotData[s] = static_cast<uint8_t*>(MyGlobalAllocMemPtr(slotBytes, mem::kAudioBuffer));
    if (unit->slotData[s] == nullptr) {
      // All or nothing: the slots already allocated are given back, and slotCount ends at 0.
      FreeRecordFillSlots(unit);
      return 0;
    }
    unit->slotHeaders[s] = audio::WaveHeader{};
    unit->slotHeaders[s].data = unit->slotData[s];
    unit->slotHeaders[s].bufferLength = static_cast<uint32_t>(slotBytes);
    unit->slotHeaders[s].user = static_cast<uintptr_t>(s);
  }
  return 1;
}

void FreeRecordFillSlots(RecordUnit* unit) {
  // Goes over the full array rather than slotCount, so slots of a half-finished allocation are
  // found too; null entries are skipped.
  for (int s = 0; s < kRecordFillSlots; ++s) {
    if (unit->slotData[s] != nullptr) MyGlobalFreeMemPtr(unit->slotData[s], unit->slotBytes, mem::kAudioBuffer);
    unit->slotData[s] = nullptr;
  }
  unit->slotCount = 0;
}

int IO_RecordSlotsAway(RecordUnit* unit) {
  std::lock_guard lock(DeviceLock());
  int away = 0;
  for (int s = 0; s < unit->slotCount; ++s) away += unit->fillOffset[s] < 0 ? 1 : 0;
  return away;
}

// Unlike ResetRecordFillState this takes no lock and frees no overflow nodes, so it has to run
// before recording starts.
void InitRecordFillState() {
  for (RecordUnit& u : g_units) {
    u.currentSlot = -1;
    u.currentNode = nullptr;
    u.sequenceCounter = 0;
    u.visuPosition.store(0, std::memory_order_relaxed);
    std::fill(std::begin(u.fillOffset), std::end(u.fillOffset), -1);
  }
}

// Drops sound still waiting in overflow nodes. With each offset at -1 the worker finds no slot
// until one is added again.
void ResetRecordFillState(RecordUnit* unit) {
  std::lock_guard lock(DeviceLock());
  FreeAllNodes(unit);
  unit->currentSlot = -1;
  unit->sequenceCounter = 0;
  unit->visuPosition.store(0, std::memory_order_relaxed);
  // The slots come free as the record path queues them (IO_ReturnRecordBuffer).
  std::fill(std::begin(unit->fillOffset), std::end(unit->fillOffset), -1);
}

// Looks in a fixed order: the slot being filled, a free slot, the node being filled, a new node.
// The worker calls it with the device lock held and reports the bytes written through
// IO_ReturnRecordFillBuffer. On null, freeBytes is left as it was.
uint8_t* IO_GetRecordFillBuffer(RecordUnit* unit, int* freeBytes) {
  if (unit->currentSlot >= 0 && unit->currentSlot < kRecordFillSlots) {
    *freeBytes = unit->slotBytes - unit->fillOffset[unit->currentSlot];
    return unit->slotData[unit->currentSlot] + unit->fillOffset[unit->currentSlot];
  }
  if (unit->currentSlot < 0) {
    for (int s = 0; s < unit->slotCount; ++s) {
      if (unit->fillOffset[s] >= 0 && unit->fillOffset[s] < unit->slotBytes && unit->slotData[s] != nullptr) {
        unit->currentSlot = s;
        // Slots come back in no fixed order, so the index says nothing about time; the number
        // does, and nodes draw from the same counter.
        unit->slots[s].sequence = ++unit->sequenceCounter;
        *freeBytes = unit->slotBytes - unit->fillOffset[s];
        return unit->slotData[s] + unit->fillOffset[s];
      }
    }
  }
  if (unit->currentNode != nullptr) {
    *freeBytes = unit->slotBytes - unit->currentNode->filled;
    return unit->currentNode->data + unit->currentNode->filled;
  }
  // New nodes are taken only during a recording that has not been asked to abort; slots and a node
  // already begun can still be filled.
  if (RecordState().Recording.load() == 0 || RecordState().RecordAbortRequest.load() != 0) return nullptr;
  const int64_t nodeBytes = NodeBytes(unit);
  if (!OverflowAllowed(unit, nodeBytes)) {
    AbortForOverflow();
    return nullptr;
  }
  // One allocation holds the node and, right behind it, its sound, so a single free releases both.
  void* raw = MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(OverflowNode)) + unit->slotBytes, mem::kAudioBuffer);
  if (raw == nullptr) {
    AbortForOverflow();
    return nullptr;
  }
  g_overflowMemory.fetch_add(nodeBytes);
  auto* node = new (raw) OverflowNode();
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  node->sequence = ++unit->sequenceCounter;
  // Appended at the tail, which keeps the list in order of recording, oldest first.
  node->prev = unit->overflowTail;
  if (unit->overflowTail != nullptr) unit->overflowTail->next = node; else unit->overflowHead = node;
  unit->overflowTail = node;
  ++unit->nodeCount;
  unit->currentNode = node;
  // A marker outside the slot indexes that tells IO_ReturnRecordFillBuffer to credit the bytes to
  // currentNode.
  unit->currentSlot = kOverflowSlot;
  *freeBytes = unit->slotBytes;
  return node->data;
}

// The pointer must be the current fill position and the bytes must fit; otherwise the failure is
// reported and the fill state stays unchanged. The checks also catch a call without a matching
// IO_GetRecordFillBuffer.
void IO_ReturnRecordFillBuffer(RecordUnit* unit, uint8_t* pointer, int bytes) {
  const int s = unit->currentSlot;
  if (s >= 0 && s < kRecordFillSlots) {
    uint8_t* base = unit->slotData[s];
    const int offset = unit->fillOffset[s] + bytes;
    if (base == nullptr || pointer != base + unit->fillOffset[s] || offset < 0 || offset > unit->slotBytes) {
      InternalFailure("ASIO: IO_ReturnRecordFillBuffer", "IO_Interface", 400, 0);
      return;
    }
    // With slots of 1000 bytes and 600 filled, 300 more leave the slot current at 900, while 400
    // more complete it: it goes away with offset -1 and is posted.
    unit->fillOffset[s] = offset;
    if (offset == unit->slotBytes) {
      unit->fillOffset[s] = -1;
      unit->currentSlot = -1;
      MarkSlotDone(unit, s, unit->slotBytes);
      PostSlot(unit, s);
    }
    return;
  }
  OverflowNode* node = unit->currentNode;
  if (s != kOverflowSlot || node == nullptr || pointer != node->data + node->filled || node->filled + bytes > unit->slotBytes) {
    InternalFailure("ASIO: IO_ReturnRecordFillBuffer", "IO_Interface", 400, 0);
    return;
  }
  node->filled += bytes;
  if (node->filled == unit->slotBytes) {
    // Cleared before delivery: a full node must not be current, or the next fill would find no
    // room in it.
    unit->currentSlot = -1;
    unit->currentNode = nullptr;
    DeliverNode(unit, node);  // stays in the list when no slot is free
  }
}

// Takes back a slot that has been written away. Waiting overflow sound is older than anything
// still to come, so the first full node gets the slot, which goes straight out again; only without
// one does the slot become free.
void IO_AddRecordBuffer(RecordUnit* unit, int slot) {
  std::lock_guard lock(DeviceLock());
  if (slot < 0 || slot >= unit->slotCount) return;
  unit->slots[slot].sequence = 0;
  for (OverflowNode* node = unit->overflowHead; node != nullptr; node = node->next) {
    // The node still being filled stays in the list; IO_ReturnRecordFillBuffer delivers it once it
    // is full.
    if (node->filled != unit->slotBytes) continue;
    if (node == unit->currentNode) {
      InternalFailure("ASIO: IO_AddRecordBuffer OverflowBuffer", "IO_Interface", 445, 0);
      break;
    }
    unit->slots[slot].sequence = node->sequence;
    FastMemCopy(unit->slotData[slot], node->data, static_cast<size_t>(unit->slotBytes));
    MarkSlotDone(unit, slot, unit->slotBytes);
    unit->fillOffset[slot] = -1;
    FreeNode(unit, node);
    PostSlot(unit, slot);
    return;
  }
  audio::WaveHeader& h = unit->slotHeaders[slot];
  h.flags = (h.flags | audio::kWhdrInQueue) & ~audio::kWhdrDone;
  // Offset 0 is what makes the slot visible to IO_GetRecordFillBuffer and DeliverNode.
  unit->fillOffset[slot] = 0;
}

void IO_FlushRecordFillBuffers(RecordUnit* unit) {
  std::lock_guard lock(DeviceLock());
  for (int s = 0; s < unit->slotCount; ++s) {
    // Slots already away are skipped; empty ones are posted with 0 bytes. Offsets of -1, 4800 and
    // 0 post the second slot with 4800 bytes and the third with none.
    if (unit->fillOffset[s] < 0) continue;
    MarkSlotDone(unit, s, unit->fillOffset[s]);
    unit->fillOffset[s] = -1;
    PostSlot(unit, s);
  }
  unit->currentSlot = -1;
  unit->currentNode = nullptr;
}

int IO_ReturnRecordBuffer(RecordUnit* unit, audio::WaveHeader* header) {
  if (unit == nullptr || header == nullptr) return -1;
  for (int s = 0; s < unit->slotCount; ++s) {
    // Matched by the address of the sound, not of the header.
    if (unit->slotData[s] == header->data) {
      IO_AddRecordBuffer(unit, s);
      return 0;
    }
  }
  return -1;
}

namespace {
std::atomic<RecordedBufferHandler> g_recordedHandler{nullptr};
}  // namespace

void SetRecordedBufferHandler(RecordedBufferHandler handler) { g_recordedHandler.store(handler); }

int HandleRecordedBuffer(uintptr_t device, intptr_t header) {
  auto* h = reinterpret_cast<audio::WaveHeader*>(header);
  // A zero device is refused because units without an open device hold null and would match it.
  if (device == 0 || h == nullptr) return 0;
  for (int i = 0; i < kRecordUnitCount; ++i) {
    RecordUnit* unit = &RecordUnits()[i];
    // A message that arrives after its device was closed finds no unit and returns 0.
    if (reinterpret_cast<uintptr_t>(unit->device) != device) continue;
    if (h < unit->slotHeaders || h >= unit->slotHeaders + kRecordFillSlots) continue;
    if (RecordedBufferHandler handler = g_recordedHandler.load()) {
      handler(unit, h);
    } else {
      (void)IO_ReturnRecordBuffer(unit, h);
    }
    return 1;
  }
  return 0;
}

// ---- the worker ----------------------------------------------------------------------------

int StartRecordWorkerThread() {
  RecordBufferQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.quit = false;
  if (!q.running.load()) {
    // The new thread needs the queue lock held here, so it cannot look at the queue before old
    // entries are removed.
    q.thread = std::thread(RecordWorkerThreadProc);
    q.running.store(true);
  }
  q.Remove(nullptr);
  return 1;
}

void StopRecordWorkerThread() {
  RecordBufferQueue& q = Queue();
  if (q.running.load()) {
    {
      std::lock_guard lock(q.mutex);
      q.quit = true;
    }
    // The lock is released before the join, as the worker needs it to see quit and leave.
    q.work.notify_all();
    q.thread.join();
    q.running.store(false);
    std::lock_guard lock(q.mutex);
    q.quit = false;
  }
  // During a recording only the thread ends; the devices stay open.
  if (RecordState().Recording.load() != 0) return;
  for (RecordUnit& u : g_units) {
    if (u.device == nullptr) continue;
    // The worker is no longer running, so the idle waits inside these three calls return at once.
    IO_StopInput(&u);
    IO_ResetInput(&u);
    IO_CloseInput(&u);
    u.device = nullptr;
    u.state = 0;
  }
}

bool RecordWorkerRunning() { return Queue().running.load(); }

// Idle alone is not enough: between a push and the worker's wake-up it is still true, which
// workPending and count cover. False means the time ran out. Do not call it with the device lock
// held, since the worker may need that lock to finish.
bool WaitRecordWorkerIdle(int ms) {
  RecordBufferQueue& q = Queue();
  std::unique_lock lock(q.mutex);
  return q.idleChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return !q.running.load() || (q.idle && !q.workPending && q.count == 0); });
}

// ---- device calls --------------------------------------------------------------------------

int IO_OpenInput(RecordUnit* unit, audio::WaveIn** handle, int deviceId, const audio::WaveFormat& format,
                 unsigned flags) {
  // The device lock has to be recursive, because ResetRecordFillState takes it again below.
  std::lock_guard lock(DeviceLock());
  int r = audio::kWaveError;
  if (ExtensibleOpen()) {
    r = audio::WaveInOpen(handle, deviceId, audio::MakeExtensibleFormat(format, format.channels == 1 ? 0x4 : 0x3),
                          &WaveInCallback, unit, flags);
  }
  // r starts as an error, so the plain format is tried both when the extensible one is off and
  // when it was refused.
  if (r != audio::kWaveNoError) r = audio::WaveInOpen(handle, deviceId, format, &WaveInCallback, unit, flags);
  // A query opens nothing and may pass a null handle, so it must return before the handle is read.
  if (r != audio::kWaveNoError || (flags & audio::kWaveFormatQuery) != 0 || unit == nullptr) return r;
  unit->device = *handle;
  unit->deviceId = deviceId;
  // The worker comes before the buffers: the callback queues a buffer only while the worker is
  // marked as running.
  StartRecordWorkerThread();
  IO_PrepareInputBuffers(unit, *handle, format);
  ResetRecordFillState(unit);
  return r;
}

int IO_QueryInputFormat(RecordUnit* unit, int deviceId, const audio::WaveFormat& format) {
  return IO_OpenInput(unit, nullptr, deviceId, format, audio::kWaveFormatQuery);
}

int IO_PrepareInputBuffers(RecordUnit* unit, audio::WaveIn* handle, const audio::WaveFormat& format) {
  // For 24-bit stereo this is 6 x 4096 = 24576 bytes, so six buffers share one block of 147456
  // bytes. The block is kept for the next open if the size is the same.
  const int bytes = format.blockAlign * kDeviceBufferFrames;
  if (unit->deviceBlock != nullptr && unit->deviceBufferBytes != bytes) {
    MyGlobalFreeMemPtr(unit->deviceBlock, static_cast<int64_t>(unit->deviceBufferBytes) * kRecordDeviceBuffers,
                       mem::kAudioBuffer);
    unit->deviceBlock = nullptr;
  }
  if (unit->deviceBlock == nullptr) {
    unit->deviceBlock = static_cast<uint8_t*>(
        MyGlobalAllocMemPtr(static_cast<int64_t>(bytes) * kRecordDeviceBuffers, mem::kAudioBuffer));
    if (unit->deviceBlock == nullptr) return audio::kWaveNoMemory;
    unit->deviceBufferBytes = bytes;
  }
  for (int i = 0; i < kRecordDeviceBuffers; ++i) {
    audio::WaveHeader& h = unit->deviceHeaders[i];
    h = audio::WaveHeader{};
    h.data = unit->deviceBlock + static_cast<std::ptrdiff_t>(i) * bytes;
    h.bufferLength = static_cast<uint32_t>(bytes);
    (void)audio::WaveInPrepareHeader(handle, &h);
    // Only buffers the device accepted are counted; others would keep IO_CloseInput waiting for
    // nothing.
    if (audio::WaveInAddBuffer(handle, &h) == audio::kWaveNoError) Queue().atDevice.fetch_add(1);
  }
  return audio::kWaveNoError;
}

// Returns 0 in each case, so the result does not tell whether the device started. A device number
// beyond the present count is started only with the force flag.
int IO_StartInput(RecordUnit* unit, int /*flag*/) {
  if (unit == nullptr || unit->device == nullptr) return 0;
  if (unit->deviceId < audio::WaveInDeviceCount() || (unit->flags.load() & kRecordUnitForceStart) != 0) {
    std::lock_guard lock(DeviceLock());
    (void)audio::WaveInStart(unit->device);
  }
  return 0;
}

int IO_StopInput(RecordUnit* unit) {
  if (unit == nullptr || unit->device == nullptr) return 0;
  // Set before the device stops, so that HandleBlock keeps the last data but does not give the
  // buffers back to the device.
  unit->flags.fetch_or(kRecordUnitStopping);
  int r;
  {
    std::lock_guard lock(DeviceLock());
    r = audio::WaveInStop(unit->device);
  }
  // The partly filled buffer the stop handed back reaches the fill slots
  // before a reset can discard it.
  WaitRecordWorkerIdle(1000);
  return r;
}

int IO_ResetInput(RecordUnit* unit) {
  if (unit == nullptr || unit->device == nullptr) return 0;
  // From here HandleBlock drops blocks instead of storing them, so sound worth keeping must have
  // gone through IO_StopInput first.
  unit->flags.fetch_or(kRecordUnitResetting);
  int r;
  {
    std::lock_guard lock(DeviceLock());
    r = audio::WaveInReset(unit->device);
  }
  WaitRecordWorkerIdle(1000);
  // Flushed only after the wait, so that the worker is normally done with the slots before they
  // are posted.
  IO_FlushRecordFillBuffers(unit);
  RecordBufferQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.Remove(unit);
  return r;
}

int IO_CloseInput(RecordUnit* unit) {
  if (unit == nullptr || unit->device == nullptr) return 0;
  RecordBufferQueue& q = Queue();
  // Waits up to 20 x 50 ms, one second, for the devices to hand back their buffers, and then up to
  // another second for the worker.
  for (int i = 0; i < 20 && q.atDevice.load() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  WaitRecordWorkerIdle(1000);
  int r;
  {
    std::lock_guard lock(DeviceLock());
    SetDeviceFlags(kDeviceClosingInput, 0);
    r = audio::WaveInClose(unit->device);
    // The block is freed only once the device is closed; until then the device may still write
    // into it.
    if (r == audio::kWaveNoError) {
      unit->device = nullptr;
      if (unit->deviceBlock != nullptr) {
        MyGlobalFreeMemPtr(unit->deviceBlock, static_cast<int64_t>(unit->deviceBufferBytes) * kRecordDeviceBuffers,
                           mem::kAudioBuffer);
      }
      unit->deviceBlock = nullptr;
    }
  }
  std::lock_guard lock(q.mutex);
  q.Remove(unit);
  q.atDevice.store(0);
  return r;
}

int IO_GetInputPosition(RecordUnit* unit, audio::WaveTime* time) {
  if (unit == nullptr || unit->device == nullptr || time == nullptr) return audio::kWaveInvalidParam;
  time->type = audio::WaveTimeType::kSamples;
  const int r = audio::WaveInGetPosition(unit->device, time);
  if (r == audio::kWaveNoError && time->type == audio::WaveTimeType::kBytes) {
    // Bytes per buffer divided by frames per buffer gives the frame size: 24576 / 4096 = 6, so
    // 48000 bytes become 8000 samples. The lower bound of 1 covers a unit without buffers.
    time->value /= static_cast<uint64_t>(std::max(1, unit->deviceBufferBytes / kDeviceBufferFrames));
    time->type = audio::WaveTimeType::kSamples;
  }
  return r;
}

int IO_GetInputDevCaps(int deviceId, audio::WaveCaps* caps) {
  if (caps != nullptr) *caps = audio::WaveCaps{};
  return audio::WaveInGetCaps(deviceId, caps);
}

void UpdateInputPeaks(RecordUnit* unit, const uint8_t* data, int bytes) {
  if (unit == nullptr) return;
  // An empty block leaves both at 0, so the current peaks fall to 0 and so does the running
  // minimum.
  int left = 0, right = 0;
  ScanBlockPeaks(unit->bitMode, data, bytes, &left, &right);
  // Read and written back in separate steps, which is enough with the worker as the only caller
  // here. With 900 and 200 held, a block of 1000 and 150 widens them to 1000 and 150.
  unit->peakMax.store(std::max({unit->peakMax.load(), left, right}));
  unit->peakMin.store(std::min({unit->peakMin.load(), left, right}));
  unit->peakLeft.store(left);
  unit->peakRight.store(right);
}

// Capped because each open device needs a unit of its own in g_units.
int IO_GetInputDeviceCount() { return std::min(audio::WaveInDeviceCount(), kRecordUnitCount); }

}  // namespace rx
