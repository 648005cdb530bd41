#pragma once
// The plain records of the project model: projects and undo snapshots
// (ProjektInfo), sample streams and tracks (SampleInfo), objects
// (PlayListEntry), undo placeholders, markers and named ranges, envelopes
// and their points, sample blocks and peak positions.
//
// Records that sit in a list begin with a ListNode. Object, undo and marker
// entries begin alike (node, then the kind byte) so that one free function
// empties any list of them. In-memory layouts are free (pointers are 8
// bytes here); only the file records of the project file are byte-exact,
// and those are written field by field elsewhere. Sample positions and
// indices are 64-bit in memory.
#include <cstdint>
#include <ctime>

#include "engine/core/lists.h"
#include "engine/core/meter_records.h"
#include "engine/services/mix_records.h"

class CAudioEffect;  // effects/framework: chains are effects too

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PageEntry;            // a page of the sample page cache
struct SampleFileInfo;       // the file part of a disk sample (memory type 9)
struct MarkerCdExtension;    // CD and tag data of a marker
struct SurroundSetup;        // the panner settings of an object or track

// ---------------------------------------------------------------------------
// Entry kinds (the byte after the list node).
inline constexpr uint8_t kEntryObject = 0;      // PlayListEntry
inline constexpr uint8_t kEntryUndoObject = 1;  // UndoPlayListEntry
inline constexpr uint8_t kEntryMarker = 3;      // MarkerListEntry
inline constexpr uint8_t kEntryRange = 4;       // MarkerListEntry used as a named range

inline constexpr int kInlineNameSize = 30;      // 29 characters and the terminator
inline constexpr int kLongNameSize = 128;       // 127 characters and the terminator

// ProjektKind
inline constexpr int32_t kProjektWave = 1;
inline constexpr int32_t kProjektVirtual = 2;

// si_Flags
inline constexpr uint32_t kSiRam = 0x1;
inline constexpr uint32_t kSiDisk = 0x2;
inline constexpr uint32_t kSiOpenExisting = 0x4;
inline constexpr uint32_t kSiWaveFile = 0x20;
inline constexpr uint32_t kSiMono = 0x40;
inline constexpr uint32_t kSiStereo = 0x80;
inline constexpr uint32_t kSiMonoTrack = 0x200;
inline constexpr uint32_t kSiLeftTrack = 0x800;
inline constexpr uint32_t kSiRightTrack = 0x1000;
inline constexpr uint32_t kSiOwnExtension = 0x2000;
inline constexpr uint32_t kSiMpegSource = 0x800000;
inline constexpr uint32_t kSiVorbisSource = 0x2000000;
inline constexpr uint32_t kSiExtendedHeader = 0x4000000;
inline constexpr uint32_t kSiAiffSource = 0x8000000;
inline constexpr uint32_t kSiKeepTimeStamp = 0x10000000;
inline constexpr uint32_t kSiReader = 0x20000000;
inline constexpr uint32_t kSiMp3Source = 0x80000000u;

// BlockEntry flags
inline constexpr uint32_t kBlockOwnsMemory = 1;
inline constexpr uint32_t kBlockNotOnDisk = 4;
inline constexpr uint32_t kBlockReadError = 8;

// ---------------------------------------------------------------------------
// The marked range of a project.
struct RangeInfo {
  int64_t ri_Left;         // first sample
  int64_t ri_Right;        // last sample (left == right is the cursor)
  int32_t ri_Top;          // vertical value span of the range
  int32_t ri_Bottom;
  int32_t ri_StartChannel; // first and last track or channel, -1 for none
  int32_t ri_EndChannel;
};

// The position-to-pixel and value-to-y mapping of one display pane.
struct ViewMapping {
  int32_t vm_X0;
  int32_t vm_Y0;
  int32_t vm_Width;
  int32_t vm_Height;
  float vm_ValueTop;      // MAX
  float vm_ValueBottom;   // MIN
  int64_t vm_First;       // S
  int64_t vm_Last;        // E
  // Below 1 the object frames mark where full scale stands; a view reset
  // gives 1.0.
  float vm_DisplayFactor = 1.0f;
  // The lane's height weight in its pane: 0 the default weight (32768),
  // above 0 that weight; -1 minimised; below -1 folded away, the negative of
  // the weight to give back (-2 the default). Only pane 0's value decides
  // whether a track is folded.
  int32_t vm_LaneState = 0;
  // Bit 0: the mapping belongs to the window's active pane.
  uint32_t vm_PaneFlags = 0;
  // The section and value window as the lane was last painted, so that a
  // repaint after a zoom or scroll takes only the lanes that changed.
  float vm_DrawnValueTop = 0;
  float vm_DrawnValueBottom = 0;
  int64_t vm_DrawnFirst = -1;
  int64_t vm_DrawnLast = -1;
  float vm_DrawnFactor = 1.0f;
};
inline constexpr uint32_t kPaneFlagActive = 0x1;
inline constexpr int32_t kLaneDefaultWeight = 32768;
inline constexpr int32_t kLaneMinimised = -1;

// One point of an envelope or automation lane (RL pool).
struct RubberListEntry {
  ListNode node;
  int64_t position;
  float value;            // 30000.0 at creation
  uint32_t pointFlags;    // 0 at creation; 0x20 step
  uint32_t clickMark;
  double relative;
};

// One envelope of a track or object, or an automation lane.
struct RubberBand {
  ListNode node;
  ListHeader points;      // RubberListEntry in position order
  int32_t count;
  uint32_t laneFlags;     // 0x300 at creation of a track envelope
  int32_t number;         // envelope number 0..3, or the lane id
  RubberListEntry* cursor;  // cached points, reset when the points are freed
  RubberListEntry* marked;
  float valueMin;         // value range of an automation lane
  float valueMax;
  char laneName[kInlineNameSize];
};

// ---------------------------------------------------------------------------
// One block of a sample's data (BE pool). The pool does not clear it: its
// creators set every field.
struct BlockEntry {
  ListNode node;
  uint8_t* be_Memory;     // RAM samples; paged data otherwise
  int64_t be_Length;      // bytes, at most SamplePageSize
  int64_t be_FirstSample; // first sample index
  int64_t be_EndSample;   // end sample index (exclusive)
  uint32_t be_Flags;      // kBlockOwnsMemory, kBlockNotOnDisk, kBlockReadError
  PageEntry* be_Page;     // the page while paged in
  int64_t be_FirstByte;   // first byte of the block in the sample's data
  int64_t be_EndByte;     // end byte (exclusive)
};

// Peak-position entry (three PP pools).
struct PeakPositionListEntry {
  ListNode node;
  int64_t words[5];       // 0 at creation
  int64_t marks[2];       // -1 at creation
};

// ---------------------------------------------------------------------------
// An object (clip) of an arrangement track (PL pool).
struct PlayListEntry {
  ListNode node;
  uint8_t ple_Kind;               // kEntryObject
  uint8_t ple_Spare[3];
  int32_t ple_Id;                 // unique, never 0
  uint8_t ple_Changed;            // changed since the last snapshot
  uint8_t ple_ChangeBits;         // bit 1: a fade curve was reset
  uint8_t ple_Spare2[2];
  int32_t ple_RefCount;           // 1 at creation
  char* ple_Name;                 // ple_NameBuf or a 128-byte block (memory type 1)
  SampleInfo* ple_SI;             // the source sample
  ProjektInfo* ple_PI;            // the wave project that owns ple_SI
  int64_t ple_SourceOffset;       // source position where the data begins, >= 0
  int64_t ple_SourceEnd;          // source position where the data ends
  int64_t ple_StartZeit;          // start on the track
  int64_t ple_EndZeit;            // end on the track
  int64_t ple_SourceFrom;         // the source range as made, moved with the start
  int64_t ple_SourceTo;
  int32_t ple_RangeLow;           // -30000 at creation
  int32_t ple_RangeHigh;          // 30000 at creation
  char ple_NameBuf[kInlineNameSize];
  uint32_t ple_Colour1;           // 0 at creation
  uint32_t ple_Colour;            // 0xFFFFFF at creation
  uint32_t ple_Flags;
  uint32_t ple_Flags1;            // switch word: 0x2 separate gains, 0x100 effects off, 0x400 EQ on, 0x2000000 remix
  uint32_t ple_Flags2;            // 0x40 tempo change, 0x100000 pitch change, stretch-mode bits
  int32_t ple_FadeIn;             // fade lengths in samples
  int32_t ple_FadeOut;
  uint32_t ple_Gain;              // 0xFFFF = unity
  int16_t ple_FadeShape[2];       // fade-in and fade-out curve kinds
  int32_t ple_Tag;                // -1 at creation
  double ple_Crossfade;
  double ple_Crossfade2;
  float ple_Stretch;              // 1.0 at creation
  int32_t ple_Pan;                // 1/32768 units
  float ple_Width;                // -1..1
  uint16_t ple_Group;             // 0 = none
  int64_t ple_EffEndZeit;         // derived: effective end
  int32_t ple_FadeInLen;          // derived: effective fade lengths
  int32_t ple_FadeOutLen;
  double ple_FadeInOffset;        // 0 inside the border, 0.5 symmetric, 1 outside
  double ple_FadeOutOffset;
  int64_t ple_FadeInAnchor;       // derived source positions
  int64_t ple_FadeOutAnchor;
  int64_t ple_OrigSourceStart;    // region in the unstretched source
  int64_t ple_OrigSourceEnd;
  void* ple_FilterGraph;          // plug-in filter graph
  uint32_t ple_State;             // 8 at creation; the mix's state bits (muted 0x100/0x4000, rung out 0x200, ...)
  void* ple_Fade;                 // fade record (memory type 1)
  void* ple_Aux;                  // auxiliary record (memory type 1)
  ListHeader ple_Envelopes;       // RubberBand records with points
  int32_t ple_EnvelopeCount;
  void* ple_PluginSlots;          // VST plug-in slot table
  ::CAudioEffect** ple_Effects;   // effect-chain array (each chain one reference)
  int32_t ple_EffectCount;
  ChannelEq* objectEq;             // the object's EQ (memory type 1), made on demand
  DynamicsSettings* objectDynamics;  // the object's dynamics (memory type 1), made on demand
  struct VideoLink* ple_Video;    // video link (virtual destructor)
  SurroundSetup* ple_Surround;
  struct ObjectExtension* ple_Ext;
  // The source window in source samples (source time x speed, rounded),
  // and the looped part of the source (flag 0x40) in source time and in
  // source samples.
  int32_t ple_SourceInSamples;
  int32_t ple_SourceOutSamples;
  int64_t ple_LoopStart;
  int64_t ple_LoopEnd;
  int32_t ple_LoopStartSamples;
  int32_t ple_LoopEndSamples;
  // The synchronisation point (samples from the start, 0 none) and the
  // group the object had before the last regrouping (0 none).
  int32_t ple_Hotspot;
  uint16_t ple_SavedGroup;
  // While the source is missing: 1 + the place of its file name in the
  // program's missing-files list (0 with a source).
  int32_t ple_MissingIndex;
  // The tempo/pitch settings an audio object keeps beside its stretch
  // factor: mirrors of its tempo/pitch effect's parameters, read while the
  // chain has no such effect and copied into a new one (formant, smoothing
  // time, switch bits 1/2/4/8/16, harmonizer voices and time offset).
  float ple_Formant;
  float ple_AutomationSmoothing;
  uint32_t ple_TempoPitchFlags;
  int32_t ple_HarmonizerVoices;
  float ple_HarmonizerOffset;
  // Where the object was recorded: of the take it came from the record
  // track (-1 none) and the creation time (seconds since 1970, 0
  // unknown), and the time position of its recording (project samples,
  // -1 none).
  int32_t ple_RecordTrack;
  int64_t ple_TakeCreated;
  int64_t ple_OriginalTime;
  // Bit 0: the frame is drawn at width 3 in the skin's frame colour.
  uint32_t ple_ColourFlags;
};

// An object's place in an undo snapshot when it has not changed (UPL pool).
struct UndoPlayListEntry {
  ListNode node;
  uint8_t ple_Kind;               // kEntryUndoObject
  uint8_t ple_Spare[3];
  int32_t ple_Id;                 // id of the object it stands for
  PlayListEntry* ple_Object;      // that object (one reference held)
};

// A marker (kind 3) or named range (kind 4) (ML pool).
struct MarkerListEntry {
  ListNode node;
  uint8_t ml_Kind;
  uint8_t ml_Spare[3];
  int64_t ml_Position;            // start
  uint32_t ml_TypeBits;           // MarkerTypeBits
  int64_t ml_End;                 // end of a range or second position
  int32_t ml_StartChannel;
  int32_t ml_EndChannel;
  // Second flag word: 0x1 a paired index range "F<number>" exists, 0x8 a
  // marker kind of its own, 0x40000000 the name travels with the marker.
  uint32_t ml_Flags;
  char* ml_Name;                  // ml_NameBuf or a 128-byte block (memory type 1)
  char ml_NameBuf[kInlineNameSize];
  char ml_Isrc[13];               // ISRC of a CD track marker
  int16_t ml_Number;
  MarkerCdExtension* ml_CdExt;    // created on first use
  uint32_t ml_State;              // 0x100 came from a file's cue point
  uint32_t ml_CueId;              // pairs the entry with its cue point and texts
  // Where a range of an edited recording began in the original recording
  // (samples at the project's rate), -1 none; read with ml_Flags 0x200.
  int64_t ml_OriginalTime;
  // Of a take: when it was recorded (seconds since 1970, 0 unknown) and
  // the number of the track it was recorded on (-1 none).
  int64_t ml_Created;
  int32_t ml_RecordTrack;
};

// MarkerListEntry ml_Flags and ml_State bits.
inline constexpr uint32_t kMarkerFlagPairedRange = 0x1;
inline constexpr uint32_t kMarkerFlagOwnKind = 0x8;
inline constexpr uint32_t kRangeFlagOriginalTime = 0x200;
inline constexpr uint32_t kMarkerStateFromCue = 0x100;

// The CD-Text of a track start (hung on its marker) or of the disc (kept
// by the project); zero-filled at creation. The track list window edits
// artist (the performer), album, year (the closed information) and genre.
struct MarkerCdExtension {
  char artist[128];
  char album[128];
  char year[64];
  char genre[128];
  uint8_t genreNumber;            // ID3v1 genre index, 255 none
  int32_t trackNumber;            // 0 for the disc
  char title[128];                // empty in track records: the marker's name is the title
  char songwriter[128];
  char composer[128];
  char arranger[128];
  char message[512];
  char upcEan[64];
  uint16_t genreCode;             // CD-Text genre code
  char discId[128];               // disc record only
  char suppGenre[128];            // disc record only
};

// Object extension (memory type 1), created zero-filled with mark = -1.
inline constexpr int kObjectHandleKinds = 9;
inline constexpr int kObjectHandlePanes = 3;
struct ObjectExtension {
  int32_t oe_Mark;                // -1 at creation
  RubberBand* oe_Envelopes;       // block of four envelopes (memory type 12)
  int32_t oe_SilentFrames;        // the mix: frames the object has sounded silent
  uint16_t oe_SavedGroup;         // the group of an object taken out of it alone
  uint32_t oe_EditMarks;          // 0x1 left object of a selected cut, 0x2 right object, 0x40 right edge
                                  // fixed; 0x1000 the split question was asked
  // The view's handle rectangles (left, top, right, bottom), the (kind * 3
  // + pane)-th for each handle kind in each pane; all -1 for none (so at
  // creation).
  int32_t oe_Handles[kObjectHandleKinds * kObjectHandlePanes][4];
};

// Sample extension (memory type 8): four further envelopes and the mixer
// control entries of the track.
struct SampleExtension {
  RubberBand se_Envelopes[4];
  void* se_MixData;
  int32_t se_MixDataCount;
};

// Track mix extension (memory type 8), kept in the track's mix settings:
// the track's four meters (left, right and a second pair fed with the same
// input levels) and the last input levels that monitoring stored.
struct TrackMixExtension {
  PeakMeter tme_Meters[4];
  int32_t tme_InputLevels[2];
  int32_t tme_Words[16];
  // The track's peaks per output pair (16-bit scale, 33000 = clip), the
  // meter-hold count, a flags word (0x2 meter wanted, 0x10000 mirrors the
  // no-output flag, 0x60000 cleared whenever a peak is positive) and the
  // frames the track's effects have been silent.
  int32_t peakLeft[10];
  int32_t peakRight[10];
  int32_t meterHold;
  uint32_t flags;
  int32_t silenceCount;
};

// The video link of an object; deleted through its destructor.
struct VideoLink {
  virtual ~VideoLink() = default;
};

// ---------------------------------------------------------------------------
// One stream of samples: a channel, an interleaved stereo pair, an overview
// level or an arrangement track (memory type 8).
struct SampleBlockIndex;
struct SampleInfo {
  ListNode node;
  ListHeader si_BlockList;
  int32_t si_Blocks;              // the length of si_BlockList
  int64_t si_Size;                // sample values (a stereo pair counts twice)
  int32_t si_Width;               // bytes per value in memory: 1, 2 or 4
  int32_t si_FileWidth;           // bytes per value as stored
  int32_t si_Bits;
  int32_t si_MinValue;
  int32_t si_MaxValue;
  uint32_t si_Flags;
  int32_t si_Rate;
  int32_t si_Channels;
  int32_t si_Level;               // 0 sample, 1 and 2 overview levels
  int32_t si_Users;
  uint32_t si_SkipChannels;       // 0x1000 keep the second value of a frame, 0x2000 the first
  ListHeader si_Pointers;         // open cursors (ListAccess index 2)
  int32_t si_PointerCount;
  SampleInfo* si_Peak;            // overview at 1/128
  ViewMapping si_Views[3];
  SampleFileInfo* si_Extension;   // file part of a disk sample
  ListHeader si_Objects;          // objects of a track, sorted by start
  int32_t si_ObjectCount;
  // A track of an undo snapshot whose objects are those of an older
  // snapshot's track shares that track's list (its own stays empty); null
  // when it holds its own.
  SampleInfo* si_SharedObjects;
  RubberBand si_Envelopes[4];
  ListHeader si_EnvelopeList;     // the four envelopes in order
  int32_t si_EnvelopeCount;
  SampleExtension* si_SampleExt;
  char si_TrackName[128];
  int32_t si_Colour;              // COLORREF of the track; -1 none (set at creation)
  uint32_t si_Flags2;             // 0x3000 at creation
  uint32_t si_Flags3;             // 0x10 being deleted
  int32_t si_TrackIndex;
  char si_RecordFileName[272];
  TrackMixSettings si_MixSettings;
  uint32_t si_TrackFlags;         // 2 bus, 4 aux
  int64_t si_Created;             // seconds since 1970
  int32_t si_TrackNumber;         // from 1
  int32_t si_CreatedWords[2];     // -1 at creation
  SampleBlockIndex* si_BlockIndex; // the blocks of si_BlockList by position (storage owns it)
  // What the real-time mix reads and writes of a track: the track's mix
  // flag word (0x1 mute, 0x4 solo, 0x10 muted even when solo, 0x100 record
  // armed, 0x400 off, 0x1000 fade-outs shaped, 0x10000 surround, 0x80000
  // no output), the play-state word the mix keeps per block, and the
  // output pair (or, routed into a submix, the target track's index).
  uint32_t si_MixFlags;
  uint32_t si_PlayState;
  int32_t si_OutputNumber;
  // Recording: the track's input (1 left, 2 right, 4 stereo, 8 mono mix)
  // and its input device (0..127).
  int32_t si_InputMode;
  int32_t si_InputDevice;
  // The track's input switch (1 on; this program only switches it off)
  // and the mixer's switch groups of the track: per switch (record, input,
  // mute, solo) the group number (0 none, up to 127), 0x80 added for an
  // inverted member. Kept in memory only: the stored track flag word
  // carries other bits at the input switch's place.
  int32_t si_InputSwitch;
  uint8_t si_SwitchGroups[4];
  // Objects a ripple edit took off the track while it moves them
  // (ListAccess index 0); empty between edits.
  ListHeader si_Holding;
  int32_t si_HoldingCount;
};

// ---------------------------------------------------------------------------
// One open project or undo snapshot (memory type 7, zero-filled).
struct ProjektInfo {
  ListNode node;
  char pi_Name[260];
  char pi_SampleExt[8];
  ListHeader pi_Samples;
  ListHeader pi_Ranges;
  int32_t pi_RangeCount;
  ListHeader pi_Markers[2];       // 0 markers and CD indices, 1 beat markers
  int32_t pi_MarkerCount[2];
  MarkerListEntry* pi_CurrentMarker;
  MarkerListEntry* pi_CurrentRangeEntry;
  PlayListEntry* pi_CurrentSourceObject;  // the object whose source range was last marked here
  ListHeader pi_UndoList;         // snapshots, newest at the head
  int32_t pi_UndoCount;
  int32_t pi_UndoPosition;
  ListHeader pi_WaveUndoList;
  int32_t pi_WaveUndoCount;
  int32_t pi_WaveUndoState;       // 0 at creation
  int32_t pi_VisibleStartChannels[3];
  int32_t pi_VisibleEndChannels[3];
  int32_t pi_Displays;            // 1..3
  int32_t pi_ActiveDisplay;
  int64_t pi_Length;              // frames
  int32_t pi_BytesPerSample;
  int32_t pi_Kind;                // kProjektWave, kProjektVirtual
  uint32_t pi_FileFlags;
  int32_t pi_TimeSigNum;
  int32_t pi_TimeSigDen;
  double pi_Tempo;
  int32_t pi_TicksPerQuarter;
  double pi_SamplesPerBeat;
  int32_t pi_TimeUnit;
  char pi_Folder[260];
  RangeInfo pi_RangeInfo;
  RangeInfo pi_RangeHistory[5];
  int32_t pi_HasFile;
  int32_t pi_ChangeCount;
  int32_t pi_IsNew;
  uint32_t pi_Flags;
  uint32_t pi_Flags2;
  uint32_t pi_PlayMode;
  void* pi_Window;
  double pi_Zoom;
  int32_t pi_TemplateIndex;
  void* pi_TemplateEntry;
  int32_t pi_Number;              // -1 at creation
  int64_t pi_Modified;
  int64_t pi_Created;
  intptr_t pi_FileHandle;         // project file held open (-1 none)
  void* pi_FxBlock;               // real-time effect block (memory type 7)
  char pi_UndoName[260];
  int32_t pi_UndoKeep;
  int32_t pi_DiscNumber;          // 1 at creation
  char pi_DiscText[16];
  char* pi_AlbumTitle;
  uint32_t pi_StateFlags;
  int32_t pi_Mode;                // the length of pi_Samples
  int32_t pi_ModeWord;            // the project mode (9 as made or loaded; 1 plays tracks on the default device)
  int32_t pi_Rate;
  int32_t pi_CurrentTrack;
  ProjektInfo* pi_LinkedWaveProjekt;
  ProjektInfo* pi_SourceProject;
  int32_t pi_ProjectType;
  int32_t pi_FullHeight;
  uint32_t pi_SnapFlags;
  int32_t pi_SnapMode;
  int64_t pi_GridOrigin;          // samples: where the grid's lines start
  int32_t pi_GridFactor;
  double pi_GridLength;           // samples: the range-length grid (snap kind 2), 0 until set
  int32_t pi_ViewOptionSet;
  ViewMapping pi_PositionSectionBars[3];
  ViewMapping pi_ValueSectionBars[3];
  void* pi_DrawBackup;            // memory type 12
  int32_t pi_DrawBackupSize;
  int64_t pi_DrawBackupStart;
  int64_t pi_DrawBackupEnd;
  // The mix: the block position of the last jump of play (-1: the next
  // block counts as one) and the mix shift (0..3, about -6 dB a step).
  int64_t pi_LastJumpPosition;
  int32_t pi_MixShift;
  int32_t pi_TakeNumber;          // the project's take counter, 0 not yet counted
  char pi_TakeName[260];          // the project's take name
  // WAVE metadata: the nine INFO texts (owned, memory type 1, null when
  // empty), the last "smpl" chunk read (header and loop records, memory
  // type 7), the "tuno" tempo and loop record and the "chrp" words, the
  // last two kept byte for byte.
  char* pi_InfoTexts[9];
  uint8_t* pi_SampleLoops;
  int32_t pi_SampleLoopBytes;
  uint8_t pi_LoopInfo[176];
  uint32_t pi_Chrp[3];
  // Beats the analysis of the material found (0 not analysed); three or
  // more make the stretch of its objects follow the beats.
  int32_t pi_BeatCount;
  // The algorithm of the last in-place stretch patch of the wave (0 none;
  // 0x100 added for its option), marked in the stretch dialog's list.
  int32_t pi_PatchCode;
  // The disc's CD-Text (memory type 7, null until needed); snapshots do
  // not carry it.
  MarkerCdExtension* pi_DiscCdText;
  // A number no other project of this program run had (1 upwards): a
  // cache keyed on it cannot mistake a new project at a freed address for
  // the old one.
  uint64_t pi_Serial;
  // The roll-off filter of the spectral dialogs: corner (20 .. 2000 Hz)
  // and slope (-200 .. -1 dB per octave); 0 until the user sets them.
  int32_t pi_RollOffCorner;
  int32_t pi_RollOffSlope;
  // What made the project, as far as the noise prints care: "NoisePrint"
  // for a print the denoiser cut out of material, empty otherwise. Kept in
  // memory only: no project file carries it.
  char pi_SourceTag[260];
  // A work copy of a file whose samples it holds in another form: 32 for
  // 32-bit integer PCM held as float, so that its caption names the
  // integers and a save writes them as such again; 0 otherwise. Memory
  // only: a project opened from a file of its own is described by it.
  int32_t pi_SourceIntegerBits;
  // The user's file such a work copy was saved into (empty until it is
  // saved, and for every other project): its caption names that file and
  // its next save writes into it again without a name asked. Memory only.
  char pi_SourceFile[260];
  // The linked media (a video that follows the audio): its path and a
  // second text cleared with it, the link flags (kLink* in
  // shell/video/video_link.h), the SMPTE offset in samples, the speed
  // factor (0 in a record that was never linked counts as 1.0), the media
  // device of the link (0 none) and the video's length in milliseconds.
  // The engines that play it are kept by the video display, not here.
  char pi_MediaPath[260];
  char pi_MediaPath2[260];
  uint32_t pi_LinkFlags;
  int64_t pi_SmpteOffset;
  double pi_SpeedFactor;
  int32_t pi_MciDevice;
  int32_t pi_VideoLengthMs;
};

// pi_ModeWord: what a project is made or loaded with, and the mode whose
// tracks play on the program's default output device.
inline constexpr int32_t kProjectModeDefault = 9;
inline constexpr int32_t kProjectModeDefaultDevice = 1;

// pi_Flags
inline constexpr uint32_t kPiReadOnlyData = 0x10;
inline constexpr uint32_t kPiNoWrite = 0x30;
inline constexpr uint32_t kPiNoUndo = 0x20000;
inline constexpr uint32_t kPiNameFromFile = 0x1000000;
inline constexpr uint32_t kPiWaveView = 0x4000000;
inline constexpr uint32_t kPiOverviewInvalid = 0x20000000;
// pi_StateFlags
inline constexpr uint32_t kPiStateTemporary = 0x2;
// An arrangement took a large wave file before: later ones take the
// proposed target name without asking.
inline constexpr uint32_t kPiStateLargeImportAsked = 0x200;
inline constexpr uint32_t kPiStateHidden = 0x400;
inline constexpr uint32_t kPiStateDeleting = 0x2000;
inline constexpr uint32_t kPiStateExtraChunks = 0x4000;
inline constexpr uint32_t kPiStateTravelsWithUndo = 0x10000;
inline constexpr uint32_t kPiStateRebuildOverview = 0x10000000;
inline constexpr uint32_t kPiStateKeepOpen = 0x20000000;

// ---------------------------------------------------------------------------
// Operations on the records.

// TRUE when any sample of the project has users.
int IsSampleInUse(const ProjektInfo* project);
// si_Users += 1 / -= 1 under ListAccess index 0; null is ignored.
void LockSample(SampleInfo* sample);
void UnLockSample(SampleInfo* sample);

// Names: up to 29 characters inline, longer names in a 128-byte block with
// the first 29 characters also inline.
void SetObjectName(PlayListEntry* object, const char* text);
void SetMarkerName(MarkerListEntry* entry, const char* text);
// Frees a long-name block and points the name back at the empty inline text.
void ResetObjectName(PlayListEntry* object);
void ResetMarkerName(MarkerListEntry* entry);

// The INFO text slots (0..8) of a project: a text replaces the slot's old
// one (an empty text empties it); the blocks are the project's own.
void SetProjektInfoText(ProjektInfo* project, int slot, const char* text);
void FreeProjektInfoTexts(ProjektInfo* project);
// Drops the stored "smpl" block.
void FreeProjektSampleLoops(ProjektInfo* project);

// The next unique object id (never 0).
int32_t NewObjectId();
// For tests: sets the id counter (the next id is value + 1, wrapping to 1).
void SetObjectIdCounter(int32_t value);

ObjectExtension* GetObjectExtension(PlayListEntry* object, int create);
void FreeObjectExtension(PlayListEntry* object);
SampleExtension* GetSampleExtension(SampleInfo* sample, int create);
void FreeSampleExtension(SampleInfo* sample);
TrackMixExtension* GetTrackMixExtension(SampleInfo* sample, int create);
void FreeTrackMixExtension(SampleInfo* sample);

// Bytes per value in memory (1, 2, 4) and as stored (1, 2, 3, 4); 0 with a
// "Bad bit resolution" report outside 0..32.
int32_t GetBitWidth(int32_t bits);
int32_t GetFileBitWidth(int32_t bits);
// The value range of a resolution: -(2^(bits-1)) .. 2^(bits-1)-1, with 32
// bits giving the 24-bit range.
void GetSampleValueRange(int32_t bits, int32_t* minValue, int32_t* maxValue);

// Writes the default track name ("S: %2ld", "M: %2ld", "L: %2ld",
// "R: %2ld", "Bus %2ld", "AUX %2ld", "Igitt: %2ld").
void SetTrackName(ProjektInfo* project, SampleInfo* track, int32_t index, int onlyIfDefault,
                  int32_t number);

// Counter of marker list n (0 or 1), null for other numbers or no project.
int32_t* GetMarkerListCountRef(ProjektInfo* project, int n);

// CD data of a marker; the extension is created when missing.
// The marker's CD-Text record, created zero-filled when missing; null
// without a marker or memory.
MarkerCdExtension* MarkerCdText(MarkerListEntry* marker);
void SetMarkerCdArtist(MarkerListEntry* marker, const char* text);
void SetMarkerCdAlbum(MarkerListEntry* marker, const char* text);
void SetMarkerCdYear(MarkerListEntry* marker, const char* text);
void SetMarkerCdGenre(MarkerListEntry* marker, const char* text, int genreNumber);
void FreeMarkerCdExtension(MarkerListEntry* marker);
// Gives the target every CD-Text field of the source (the whole record);
// a source without one leaves the target without one. False when the
// target's record could not be made: the target then holds none.
[[nodiscard]] bool CopyMarkerCdText(MarkerListEntry* target, const MarkerListEntry* source);

// Walks the open wave projects (the SystemBase's list) for the project whose
// sample list holds the sample; null when none.
ProjektInfo* FindProjektOfSample(const SampleInfo* sample);
// The list of open wave projects that FindProjektOfSample walks. The system
// base registers its list here when it is created and null when it goes.
void SetOpenWaveProjektList(ListHeader* list);
ListHeader* GetOpenWaveProjektList();

}  // namespace rx
