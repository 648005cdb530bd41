/*
 * Answers one fill request at a time: ObjectFillCallback checks source kind and format, then
 * FillFromObject writes the frames and their markers. The first request sets the positions and
 * places the tags. Later ones carry on from the positions that Advance left in the context, so
 * requests on one context depend on each other. Each request is cut at the object's end, read in
 * pieces that are widened to stereo and run through the first-order effects, and followed by
 * markers for the look-ahead, which yields no sound.
 */
#include "engine/mixing/object_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/automation/effect_automation.h"
#include "effects/beats/fill_markers.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/records.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"

namespace rx {

namespace {

// The selectors that carry markers into the stream: the marker list, the
// grid entries that start a bar, the other grid entries.
constexpr int kCopiedKinds[] = {4, 1, 2};

// Built afresh for each fill. ch is the samples per source frame as read, 1 or 2; the output is
// stereo either way. isFloat false means 16-bit output.
struct Stream {
  TAFXFillContext* c;
  ObjectStreamSource* src;
  PlayListEntry* object;
  SampleInfo* sample;
  int ch;
  bool isFloat;
};

// position and count are source frames, while outPos is the frame within this fill where the first
// of them lands.
void CopyWindowMarkers(const Stream& s, int64_t position, int64_t count, int64_t outPos) {
  for (int kind : kCopiedKinds) CopyMarkersToEffect(s.c, s.object->ple_PI, position, count, outPos, kind);
}

// The "Beat" that follows an end marker only where the end marker was made.
void EndMarker(TAFXFillContext* c, int64_t at, const char* name, int64_t end) {
  if (AddEffectMarker(c, at, name, end) != nullptr) AddEffectMarker(c, at, "Beat", -1);
}

// Takes samples, not frames: callers multiply by the channel count first.
void ZeroSamples(const Stream& s, uint8_t* buffer, int64_t samples) {
  std::memset(buffer, 0, static_cast<size_t>(samples) * (s.isFloat ? sizeof(float) : sizeof(int16_t)));
}

// Reads frames source frames from readPos into the buffer at sample offset
// `at`, in the request's format. False when the read failed.
bool ReadFrames(const Stream& s, uint8_t* buffer, int64_t at, int64_t readPos, int64_t frames) {
  const int64_t count = frames * s.ch;
  if (s.isFloat) {
    return ReadObjectSamples(s.src->unit, s.src->project, s.object, s.src->track, count, s.sample,
                             reinterpret_cast<float*>(buffer), s.ch * readPos, at, s.c->streamPosition) != 0;
  }
  // The 16-bit stream reads through a small float stretch on the stack.
  constexpr int64_t kChunk = 1024;
  float chunk[kChunk];
  auto* out = reinterpret_cast<int16_t*>(buffer) + at;
  for (int64_t done = 0; done < count;) {
    const int64_t k = std::min(kChunk, count - done);
    // Every chunk passes the same streamPosition, because the positions advance only after the
    // whole read.
    if (!ReadObjectSamples(s.src->unit, s.src->project, s.object, s.src->track, k, s.sample, chunk,
                           s.ch * readPos + done, 0, s.c->streamPosition)) {
      return false;
    }
    for (int64_t i = 0; i < k; ++i) {
      // Full scale 1.0 becomes 32768, one more than 16 bits hold, so it is clamped to 32767; -1.0
      // fits exactly as -32768.
      const float v = std::nearbyint(chunk[i] * 32768.0f);
      out[done + i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    done += k;
  }
  return true;
}

// The three positions step together, but a loop wrap sets back readPosition alone. endTestPosition
// therefore keeps counting through the repeats and tells when the object as a whole is over.
void Advance(TAFXFillContext* c, int64_t frames) {
  c->streamPosition += frames;
  c->readPosition += frames;
  c->endTestPosition += frames;
}

void PlaceTagMarkers(TAFXFillContext* c, const PlayListEntry* object) {
  char text[64];
  const ProjektInfo* source = object->ple_PI;
  // The tempo tags come from the source's loop record, which is not kept
  // yet: no tempo tag is placed.
  if (source != nullptr) {
    // Gives text such as LEN_F_44100 for a source of 44100 frames; LEN_O below carries the length
    // of the object's own source range instead.
    std::snprintf(text, sizeof text, "%s_%s_%d", "LEN", "F", static_cast<int32_t>(source->pi_Length & 0xFFFFFFFF));
    AddEffectMarker(c, 0, text, kMarkerNameTravels);
  }
  if ((object->ple_Flags1 & kObjectRemix) != 0) AddEffectMarker(c, 0, "RMX", kMarkerNameTravels);
  std::snprintf(text, sizeof text, "%s_%s_%d", "LEN", "O", object->ple_SourceOutSamples - object->ple_SourceInSamples);
  AddEffectMarker(c, 0, text, kMarkerNameTravels);
}

}  // namespace

float ObjectTempoFactor(PlayListEntry* object) {
  if (object == nullptr) return 1.0f;
  if ((object->ple_State & kObjectSpeedIsTempo) != 0) return object->ple_Stretch;
  return GetObjectTempoFactor(object, kTempoOptGroup);
}

int ObjectFillCallback(TAFXFillContext* context) {
  if (context == nullptr || context->source == nullptr || context->source->kind != kObjectStreamSourceKind) return 0;
  if (context->inputFormat != 6 && context->inputFormat != 7) return -1;
  FillFromObject(context);
  context->flags |= 0x1;
  return 1;
}

void FillFromObject(TAFXFillContext* c) {
  if (c == nullptr || c->source == nullptr || c->source->kind != kObjectStreamSourceKind) return;
  // The block arrives untyped, so its length is checked before the cast below.
  if (c->source->data == nullptr || c->source->dataLength < static_cast<int32_t>(sizeof(ObjectStreamSource))) return;
  auto* src = static_cast<ObjectStreamSource*>(c->source->data);
  PlayListEntry* object = src->object;
  if (object == nullptr || object->ple_SI == nullptr) return;
  // Bytes per output stereo frame, whatever the source's channel count: two 16-bit samples or two
  // floats.
  const int W = c->inputFormat == 6 ? 4 : c->inputFormat == 7 ? 8 : 0;
  if (W == 0 || c->destination == nullptr) return;
  const Stream s{c, src, object, object->ple_SI, object->ple_SI->si_Channels >= 2 ? 2 : 1, W == 8};
  const int64_t whole = c->destinationLength / W;
  int64_t n = whole;
  int64_t outPos = 0;

  // Last fill's markers must go before any are added: PlaceTagMarkers already adds some during the
  // setup below.
  PrepareFillMarkerList(c);
  FreeFillMarkers(c);

  // Bit 0x2 records that this setup is done. Running it again would throw readPosition back to the
  // scaled stream position and place the tags twice.
  if ((c->flags & 0x2) == 0) {
    c->beatCount = CountBeatMarkersInRange(object->ple_PI, 0, 0, 0);
    const float g = ObjectTempoFactor(object);
    // Stream position times tempo factor is the source frame: 1001 at factor 1.5 gives 1501.5, cut
    // to 1501. The automation rate is the inverse, with 1 standing in when the factor is too near
    // zero to divide by.
    const auto start = static_cast<int64_t>(std::trunc(static_cast<double>(c->streamPosition) * g));
    c->readPosition = c->readStart = c->endTestPosition = start;
    c->flags |= 0x2;
    const double rate = std::fabs(g) >= 1e-6f ? 1.0 / g : 1.0;
    StartFillAutomation(c, static_cast<double>(start), rate, static_cast<double>(c->automationValue));
    PlaceTagMarkers(c, object);
  }

  const int64_t in = object->ple_SourceInSamples, out = object->ple_SourceOutSamples;
  // The length handed to the "Data end" marker. With in 1000 and out 5000, a start at 2000 gives
  // 3000; a start outside the range gives the full 4000.
  const int64_t rem = in < c->readStart && c->readStart < out ? out - c->readStart : out - in;
  int64_t tail = 0;
  // With out 10000, endTestPosition 9500 and 1000 frames asked, n becomes 500 and tail 500.
  // Exactly at the end n is 0, so the loop below is skipped and the tail covers the whole request.
  if (c->endTestPosition + n > out) {
    if (n <= 0) return;
    tail = n - (out - c->endTestPosition);
    n = out - c->endTestPosition;
  }
  // Negative only when the position already lies past the end: all silence, with the positions
  // still moving by the full request.
  if (n < 0) {
    Advance(c, whole);
    std::memset(c->destination, 0, static_cast<size_t>(c->destinationLength));
    return;
  }
  const int64_t delivered = n;

  SetFillAutomationPosition(c, static_cast<double>(c->readPosition));
  // Automation has to cover the look-ahead as well as the frames delivered now.
  const auto window = static_cast<int32_t>(std::min<int64_t>(n + c->lookAhead, INT32_MAX));
  SetFillWindow(c, object, c->readPosition, window);
  FeedObjectAutomation(c, object, c->readPosition, window);

  const int64_t ls = object->ple_LoopStartSamples, le = object->ple_LoopEndSamples, L = le - ls;
  // le > ls also keeps L above zero, which the modulo and the repeat loops rely on.
  const bool loops = (object->ple_Flags & kObjectLoop) != 0 && le > ls;
  // Each piece goes to the effects in one call, so it is held to the unit's buffer size; without a
  // unit the whole window is one piece.
  const int64_t maxPiece =
      src->unit != nullptr && src->unit->framesPerBuffer > 0 ? src->unit->framesPerBuffer : std::max<int64_t>(n, 1);
  bool dataEnd = false;
  uint8_t* buffer = c->destination;
  while (n > 0) {
    const int64_t p = std::min(n, maxPiece);
    if (!loops) {
      const int64_t r = std::min(p, out - c->readPosition);
      if (r > 0) {
        // Clears the full piece first, so that whatever the read does not cover up to p is silent.
        if (c->readPosition + r >= out) ZeroSamples(s, buffer, p * s.ch);
        if (!ReadFrames(s, buffer, 0, c->readPosition, r)) return;
        CopyWindowMarkers(s, c->readPosition, r, outPos);
      }
      if (r >= 0 && c->readPosition + r >= out) {
        // Must come before Advance, since the marker's frame is worked out from the old
        // readPosition. dataEnd stops the look-ahead from marking the same end again.
        EndMarker(c, outPos + (out - c->readPosition), "Data end", rem);
        dataEnd = true;
      }
      Advance(c, p);
    } else {
      int64_t end;
      if (c->readPosition < ls) {
        end = std::min(c->readPosition + p, ls);
      } else {
        // Folds a position past the loop back into it: loop 1000 to 5000 and position 9500 give
        // 1000 + 8500 % 4000 = 1500. A position before the loop start plays up to it first.
        c->readPosition = ls + (c->readPosition - ls) % L;
        end = std::min(c->readPosition + p, le);
      }
      int64_t r = end - c->readPosition, done = 0, rest = p;
      if (r >= 1) {
        if (!ReadFrames(s, buffer, 0, c->readPosition, r)) return;
        CopyWindowMarkers(s, c->readPosition, r, outPos);
        // done counts samples and rest counts frames, hence the division by ch wherever a marker
        // is placed.
        done = r * s.ch;
        rest = p - r;
        if (rest > 0) EndMarker(c, outPos + r, "Loop end", -1);
        Advance(c, r);
      }
      // A loop shorter than the piece repeats within it: L 300 and rest 1000 read 300, 300, 300
      // and 100, with a "Loop end" after each of the first three.
      while (rest > 0) {
        c->readPosition = ls;
        r = std::min(rest, L);
        if (!ReadFrames(s, buffer, done, ls, r)) return;
        CopyWindowMarkers(s, ls, r, outPos + done / s.ch);
        done += r * s.ch;
        rest -= r;
        if (rest > 0) EndMarker(c, outPos + done / s.ch, "Loop end", -1);
        Advance(c, r);
      }
    }
    if (s.isFloat) {
      auto* f = reinterpret_cast<float*>(buffer);
      // Widening in place works because the piece has room for p stereo frames and the read filled
      // only the first half. It precedes the effects, which are told there are 2 channels.
      if (s.ch == 1) MonoToStereoFloat(f, p, 0);
      ProcessObjectFxFloat(object, f, static_cast<int32_t>(p), 2, kObjectFirstOrder, -1);
    } else {
      auto* h = reinterpret_cast<int16_t*>(buffer);
      if (s.ch == 1) MonoToStereo16(h, p);
      ProcessObjectFx16(object, h, static_cast<int32_t>(p), 2, kObjectFirstOrder);
    }
    n -= p;
    buffer += p * W;
    outPos += p;
  }

  if (tail > 0) {
    std::memset(c->destination + delivered * W, 0, static_cast<size_t>(tail * W));
    if (delivered > 0) EndMarker(c, delivered, "Data end", rem);
    return;
  }
  // From here on only markers are placed, for material beyond the delivered frames; the context's
  // positions stay put, so the next fill reads on from the same place.
  int64_t a = c->lookAhead;
  if (a <= 0) return;
  const int64_t at = c->readPosition;
  if (!loops) {
    if (dataEnd) return;
    // Keeps the uncut look-ahead for the end test. With at 9000, out 10000, look-ahead 2000 and
    // outPos 512, markers are copied from 1000 frames and "Data end" lands at 1512.
    const int64_t asked = a;
    if (at + a > out) a = out - at;
    CopyWindowMarkers(s, at, a, outPos);
    if (at <= out && out <= at + asked && outPos + (out - at) >= 0) EndMarker(c, outPos + (out - at), "Data end", rem);
    return;
  }
  // -1 means no end within reach; otherwise the marker is added last, after the loop walk.
  int64_t dataEndFrame = -1;
  if (at + a > out) {
    a = std::max<int64_t>(out - at, 0);
    if (a > 0) dataEndFrame = outPos + a;
  }
  // Walks the loop as the reading above does, but on a local position: first up to the boundary,
  // then whole repeats from ls.
  int64_t t = at, end;
  if (t < ls) {
    end = std::min(t + a, ls);
  } else {
    t = ls + (t - ls) % L;
    end = std::min(t + a, le);
  }
  int64_t covered = 0;
  if (end - t >= 1) {
    CopyWindowMarkers(s, t, end - t, outPos);
    covered = end - t;
    if (a - covered > 0) EndMarker(c, outPos + covered, "Loop end", -1);
  }
  while (a - covered > 0) {
    const int64_t r = std::min(a - covered, L);
    CopyWindowMarkers(s, ls, r, outPos + covered);
    covered += r;
    if (a - covered > 0) EndMarker(c, outPos + covered, "Loop end", -1);
  }
  if (dataEndFrame >= 0) EndMarker(c, dataEndFrame, "Data end", rem);
}

}  // namespace rx
