#pragma once
// Whole projects at another rate or length: the fast loops (qualities 1-2)
// and the exact polyphase conversion (qualities 3-5) into a new project
// whose panes, ranges and markers follow, and the resampled copies of
// effect samples.
//
// User-interface thread: creates projects, reads and writes samples. A run
// stops when ProcessRunFlag is cleared; the new project is then closed with
// its files and null returned.
#include <cstdint>
#include <functional>
#include <string>

#include "effects/resample/polyphase.h"

namespace rx {
struct ProjektInfo;
struct SampleInfo;
}

// The program-wide converter state of the rate change and the bounce
// choices (rates, quality, preset).
PolyphaseState& ProgramPolyphaseState();

// What the views do after a conversion; installed by the user interface,
// each may stay empty.
struct ResampleViewHooks {
  std::function<void(rx::ProjektInfo*, int set)> setViewOptionSet;
  std::function<void(rx::ProjektInfo*)> markActivePane;
  std::function<void(rx::ProjektInfo*)> resetViewZoom;
  std::function<void(rx::ProjektInfo*)> updateCaption;
};
ResampleViewHooks& GetResampleViewHooks();
// The view option set of a project window.
void SetViewOptionSet(rx::ProjektInfo* project, int set);

// The marked range at targetRate, quality 1..5 (the rate limited to
// 1000..192000). Qualities above 2 need L and M within the polyphase limit;
// other pairs run through the sinc loop. Null on failure, abort or an equal
// rate.
rx::ProjektInfo* ConvertSampleRateToNewProjekt(rx::ProjektInfo* project, const std::string& name,
                                               const std::string& folder, int64_t left, int64_t right,
                                               int targetRate, int quality, int bitsOverride, int requestFlag);
// mode 0: the new project takes the target rate (ratio x the source's);
// mode 1: it keeps the source's rate.
rx::ProjektInfo* PolyphaseResampleToNewProjekt(rx::ProjektInfo* project, double ratio, const std::string& name,
                                               const std::string& folder, int mode, int taps, int bitsOverride,
                                               int requestFlag);
// The fast loops over whole tracks (linear, or sinc with taps).
rx::ProjektInfo* ResampleToNewProjekt(rx::ProjektInfo* project, double ratio, const std::string& name,
                                      const std::string& folder, int mode, int taps, int requestFlag);

// The whole project at `ratio` into a new project named `name` in the
// source's folder: modes 0 and 1 resample (0 takes the rate x ratio, 1
// keeps the rate), 3 stretches (pitch kept), 2 shifts the pitch at the
// length (a stretch by ratio whose result is then resampled by 1 / ratio
// into a second project "PITCHSHF"; the first one is closed with its
// files and the second returned at the source's rate). Every sample
// width; null with "cannot open new project!" or when a pass failed or
// was stopped, and then no project made by the call stays open.
rx::ProjektInfo* ResampleToNewProjektDSP4(rx::ProjektInfo* project, double ratio, const std::string& name, int mode);

// One stream through the polyphase converter (an interleaved pair, a pair
// of mono tracks srcL/srcR into dstL/dstR, or one mono track), or through
// CRateConverter for rate pairs without a usable exact ratio: inFrames
// from inStart into outFrames from the destinations' start. The filter
// delay is dropped at the start and the tail is flushed with zeros, so
// output frame k lies at input k / ratio. False when the converter or a
// cursor could not be made (nothing written then); an abort
// (ProcessRunFlag cleared) ends it early with true.
bool PolyphaseResampleTrack(rx::SampleInfo* srcL, rx::SampleInfo* srcR, rx::SampleInfo* dstL, rx::SampleInfo* dstR,
                            int64_t inStart, int64_t inFrames, int64_t outFrames, int sourceRate, int targetRate,
                            int taps);

// "<name>#<kHz>kHz<ext>" next to the source ("<name>#<Hz>Hz<ext>" with
// exact, for a rate whose kHz name another rate's copy holds; ".IMR" for
// the extension of a scrambled sample);
// CreateResampledSampleCopy converts the whole project into a new wave
// project of that name (the kHz one when empty) at quality 3, scrambled
// with a fresh key when the source is, and saves a copy held in memory at
// once (null on failure).
std::string ResampledCopyName(const rx::ProjektInfo* project, int targetRate, bool exact = false);
rx::ProjektInfo* CreateResampledSampleCopy(rx::ProjektInfo* project, int targetRate, const std::string& name = {});
