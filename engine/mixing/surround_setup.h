#pragma once
// The surround panner's two records: the speaker layout of a multitrack
// project (which speakers exist, where they stand, which output channel
// each feeds) and the set-up of a track or an object (where the sources
// stand in the panner field, the panner mode, delays, LFE, levels and
// display options), with the small geometry on speaker positions.
//
// Field coordinates: x 0 (left) .. 1000 (right), centre 500; y 0 (front)
// .. 666 (rear), centre 333. Integers.
#include <cstddef>
#include <cstdint>

#include "engine/services/mix_records.h"
#include "platform/dsp/eq_design.h"

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

inline constexpr int kMaxSpeakers = 32;
inline constexpr int kSurroundSources = 5;
inline constexpr int kFieldCentreX = 500;
inline constexpr int kFieldWidth = 1000;
inline constexpr int kFieldCentreY = 333;
inline constexpr int kFieldHeight = 666;

// A speaker's place: bits 0-7 a signed percent X (-100 left .. +100
// right), bits 8-15 a signed percent Y (+100 front .. -100 rear), bit 24
// an LFE speaker (which has no place).
using PositionCode = uint32_t;
inline constexpr PositionCode kPositionLfe = 0x1000000;
[[nodiscard]] constexpr PositionCode MakePositionCode(int xPercent, int yPercent) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(xPercent)))) |
         (static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(yPercent))) << 8);
}

// One per multitrack project, kept beside the project records (GetSpeakerLayout).
struct SpeakerLayout {
  int32_t surroundOutput;      // non-zero: the whole project plays through the layout
  int32_t mainSpeakerCount;    // speakers with a place
  int32_t lfeSpeakerCount;     // LFE speakers, after the main ones
  int32_t lfeCutoff;           // Hz, of the bass-management filter
  int32_t lfeSlope;            // dB per octave, negative
  int32_t iconX[kMaxSpeakers];
  int32_t iconY[kMaxSpeakers];
  int32_t currentTrack;        // the track whose panner was opened last, -1 none
  float speakerGain[kMaxSpeakers];
  float lfeLevel;
  char speakerName[kMaxSpeakers][100];
  int32_t linkAllTracks;       // 1: a panner change of one track reaches all
  int32_t layoutFlags;         // 4: speaker icons can be grabbed in sound-field mode
  int32_t unread[2];
  int32_t channelOfSpeaker[kMaxSpeakers];
  PositionCode positionCode[kMaxSpeakers];
  float angle[kMaxSpeakers];   // degrees clockwise from straight ahead
  int32_t unread2[kMaxSpeakers];
  char layoutName[100];
};

// The live block of a set-up (1000 bytes): made when surround is switched
// on or loaded, never on the playback thread.
struct SurroundExtra {
  int32_t liveX[kSurroundSources];  // the position the display asks for (flag 0x04)
  int32_t liveY[kSurroundSources];
  int32_t unused0[128];
  float inputPeak[2];               // of the last block, fractions of full scale
  float outputPeak[2];
  int32_t unused1[30];
  dsp::EqBandParams bands[4];       // the rear channel's filter
  dsp::EqFilterSection sections[4];
  int32_t unused2;
  int32_t designRate;               // the rate the sections were designed for, 0 none yet
};
static_assert(sizeof(SurroundExtra) == 1000);
static_assert(offsetof(SurroundExtra, inputPeak) == 138 * 4 && offsetof(SurroundExtra, bands) == 172 * 4);
static_assert(offsetof(SurroundExtra, sections) == 188 * 4 && offsetof(SurroundExtra, designRate) == 249 * 4);

// 313 words. The panner window and the live block are named by handles in
// words 273 and 274 (0 none): the record keeps its 32-bit word layout, and
// copies of a record's words (undo, paste, an object's copy) keep the
// target's own handles (CopySurroundSetupWords).
struct SurroundSetup {
  int32_t panelOpen;           // 1 while the panner of this set-up is open
  int32_t fieldZoom;           // zoom step of the panner field
  int32_t sourceX[kSurroundSources];  // point 0 is the main source
  int32_t sourceY[kSurroundSources];
  int32_t currentX[kSurroundSources]; // reached by position automation
  int32_t currentY[kSurroundSources];
  float fadeOffset;            // linear factor on every gain (modes 0..2)
  float fadeCurvePara;         // 0..100: the distance curve's exponent
  int32_t fadeLength;          // the sound field's width
  int32_t autoLength;
  float sigmaConstLevel;
  int32_t sigmaConstFlag;
  float lfeVolume;
  int32_t lfeOn;
  int32_t trackFlags;          // 1 LFE only, 0x40 input phase-inverted
  int32_t reserved;
  int32_t editFlags;           // 1 recording a movement, 2 position automation in use
  int32_t showFlags;
  int32_t showNames;
  int32_t showSoundField;
  float matrixVolume[kMaxSpeakers][2];  // matrix mode: from the left, from the right input
  float speakerDelay[kMaxSpeakers][2];  // samples
  float speakerLevel[kMaxSpeakers];
  float resultDb[kMaxSpeakers][2];      // display only
  int32_t staticX[kSurroundSources];
  int32_t staticY[kSurroundSources];
  int32_t windowLeft;
  int32_t windowTop;
  int32_t linkGroup;           // 0 none .. 16
  uint32_t panDialog;          // handle of the open panner window, 0 none
  uint32_t extra;              // handle of the live block (SurroundExtraOf), 0 none
  int32_t sourceMode;          // 0 Mono .. 5 Stereo Thru
  int32_t pannerMode;          // 0 sound field, 1 panning law, 2 angle, 3 matrix
  float parallelVectorX;
  float parallelVectorY;
  float centerLevel;           // 0..1
  int32_t channelFlags[kMaxSpeakers];  // 1: speaker switched off
  float panLawLevel;           // dB
};
inline constexpr int kSurroundRecordWords = 313;
static_assert(sizeof(SurroundSetup) == kSurroundRecordWords * 4);
static_assert(offsetof(SurroundSetup, panLawLevel) == 312 * 4 && offsetof(SurroundSetup, extra) == 274 * 4);
static_assert(offsetof(SurroundSetup, fadeOffset) == 22 * 4 && offsetof(SurroundSetup, matrixVolume) == 36 * 4);
static_assert(offsetof(SurroundSetup, speakerLevel) == 164 * 4 && offsetof(SurroundSetup, staticX) == 260 * 4);
static_assert(offsetof(SurroundSetup, sourceMode) == 275 * 4 && offsetof(SurroundSetup, channelFlags) == 280 * 4);
static_assert(sizeof(SurroundSetup) == kSurroundSetupBytes);

inline constexpr int32_t kSurroundLfeOnly = 0x1;
inline constexpr int32_t kSurroundPhaseInvert = 0x40;
inline constexpr int32_t kSurroundRecording = 0x1;
inline constexpr int32_t kSurroundAutomated = 0x2;
// Track flag (si_MixFlags): the track's position automation is on.
inline constexpr uint32_t kTrackSurroundAutomation = 0x40000;

// ---- any thread, on records the caller owns ------------------------------------------------
// Zeroes the record (pointers included: the caller frees first), then the
// defaults. Null is ignored.
void InitSurroundSetup(SurroundSetup* setup);
// An object's set-up: panning-law mode, Stereo Thru, centre 0, pan law 3 dB.
void SetObjectSurroundDefaults(SurroundSetup* setup);
// The second track of a new arrangement starts at 500, 533.
void ApplySurroundStartSetup(SurroundSetup* setup);
// Copies the words of `from` over `to`; `to` keeps its own pointers. As
// one published change (PublishSurroundSetup): the user-interface thread,
// on a record the mix may be playing.
void CopySurroundSetupWords(SurroundSetup* to, const SurroundSetup& from);
// The layout: zeroed, then `source` whole when given, else "5_1 ITU".
void InitSpeakerLayout(SpeakerLayout* layout, const SpeakerLayout* source);
// main + LFE speakers, 0 when negative, at most 32; 0 for null.
[[nodiscard]] int GetSpeakerCount(const SpeakerLayout* layout);
// channelOfSpeaker[i] for a speaker of the layout, else i.
[[nodiscard]] int GetSpeakerChannel(const SpeakerLayout* layout, int i);
// The speaker playing channel c; c out of range: c. When no speaker has c
// the map is repaired to the identity and c is answered.
[[nodiscard]] int GetSpeakerOfChannel(SpeakerLayout* layout, int c);
// Switches the layout's LFE speakers to `count` (held to the room the main
// speakers leave). The map from list entries to speakers loses the entry of
// each LFE speaker that goes, the entries after it moving up one, and the
// slot past the list keeps where it stood; one that comes back takes that
// entry again (the end of the list when the slot names none). Null is
// ignored. Call under PlayLock while the layout plays.
void SetLfeSpeakerCount(SpeakerLayout* layout, int count);
// Masks 0x0F/0xF0/0xFF: X > 0 / < 0 / == 0; 0xF000/0x0F00/0xFF00: Y > 0 /
// < 0 / == 0; 0x1000000: the LFE bit.
[[nodiscard]] bool PositionTest(PositionCode code, uint32_t mask);
// The mask's axis as value x 0.01; 0 for another mask.
[[nodiscard]] double PositionComponent(PositionCode code, uint32_t mask);
// Degrees clockwise from straight up (screen y downwards).
[[nodiscard]] float VectorAngle(double dx, double dy);
struct FieldPoint {
  int32_t x;
  int32_t y;
};
// Relative to the centre; angle in degrees, 0 up.
[[nodiscard]] FieldPoint PolarToPoint(double angleDegrees, double radius);
[[nodiscard]] double VectorLength(double dx, double dy);
// "P", "A", "X" for modes 1..3, "" otherwise or for null.
[[nodiscard]] const char* GetPannerModeLetter(const SurroundSetup* setup);
// Fills a live block as a set-up's is made (positions from the set-up).
void FillSurroundExtra(SurroundExtra* extra, const SurroundSetup& setup);

// Any thread, the playback thread included (no lock, no allocation): the
// live block the set-up's handle names, null for none.
[[nodiscard]] SurroundExtra* SurroundExtraOf(const SurroundSetup* setup);

// ---- user-interface thread (the mixing thread only reads) ---------------------------------
// The set-up's live block; made when missing and create is set (null when
// memory runs out or every handle is taken). Never with create on the
// playback thread.
SurroundExtra* GetSurroundExtra(SurroundSetup* setup, int create);
void FreeSurroundExtra(SurroundSetup* setup);
// The object's set-up, made with the object defaults and its live block
// when `create` is set; null when missing.
SurroundSetup* GetObjectSurroundSetup(PlayListEntry* object, int create);
// Frees the object's set-up with its live block and clears the pointer.
void FreeObjectSurroundSetup(PlayListEntry* object);
// The set-up inside the track's mix settings; copies the track's
// automation flag into bit 1 of editFlags (published when it changes).
// Null for null.
[[nodiscard]] SurroundSetup* GetTrackSurroundSetup(SampleInfo* track);
[[nodiscard]] SurroundSetup* GetTrackSurroundSetup(TrackMixSettings* settings);
void FreeTrackSurroundExtra(SampleInfo* track);
// The project's speaker layout; null for null. Every project starts with
// the default; the layouts are kept by the panner beside the project
// records, one per project (by its serial), made on the user-interface
// thread. Asked on the playback thread for a project that has none, the
// default is answered (read only).
[[nodiscard]] SpeakerLayout* GetSpeakerLayout(ProjektInfo* project);
// Any thread: the project's layout when it has one, else the default (the
// answer is read only then; also for null). Never makes one.
[[nodiscard]] const SpeakerLayout* FindSpeakerLayout(const ProjektInfo* project);
// Routes the track (list index) through the panner: the surround flag set
// and the live block made. Used after a bounce and by the room simulation.
void SetTrackSurround(ProjektInfo* project, int trackIndex);
// The panner window of a track: opened through the hook the window layer
// installs; 0 without one.
int OpenSurroundPanner(ProjektInfo* project, SampleInfo* track);

}  // namespace rx
