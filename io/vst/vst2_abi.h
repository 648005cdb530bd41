#pragma once
// The binary interface of a VST 2 plug-in as the host sees it: the effect
// record a plug-in's entry returns, the opcodes both sides exchange and the
// time record the host hands out. Only what this host uses is here. Every
// pointer-sized field stays pointer-sized, so the same layout serves 32-
// and 64-bit plug-ins built for the platform's C calling convention.
#include <cstdint>

namespace rx::vst2 {

struct AEffect;

// The host's one entry point for a plug-in's requests.
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);
// The exported entry ("VSTPluginMain", or "main" in older plug-ins).
using EntryProc = AEffect* (*)(HostCallback host);

constexpr int32_t FourCC(char a, char b, char c, char d) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(d)));
}
inline constexpr int32_t kEffectMagic = FourCC('V', 's', 't', 'P');

struct AEffect {
  int32_t magic;                 // kEffectMagic
  DispatcherProc dispatcher;
  ProcessProc process;           // accumulating: adds into the outputs
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;                 // kEffFlags*
  intptr_t reserved1;
  intptr_t reserved2;
  int32_t initialDelay;          // samples of latency
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;                  // the plug-in's own
  void* user;                    // the host's own
  int32_t uniqueID;
  int32_t version;
  ProcessProc processReplacing;  // replaces the outputs
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// AEffect flags.
inline constexpr int32_t kEffFlagsHasEditor = 1 << 0;
inline constexpr int32_t kEffFlagsCanReplacing = 1 << 4;
inline constexpr int32_t kEffFlagsProgramChunks = 1 << 5;
inline constexpr int32_t kEffFlagsIsSynth = 1 << 8;
inline constexpr int32_t kEffFlagsNoSoundInStop = 1 << 9;
inline constexpr int32_t kEffFlagsCanDoubleReplacing = 1 << 12;

// Dispatcher opcodes (host to plug-in).
inline constexpr int32_t effOpen = 0;
inline constexpr int32_t effClose = 1;
inline constexpr int32_t effSetProgram = 2;
inline constexpr int32_t effGetProgram = 3;
inline constexpr int32_t effSetProgramName = 4;
inline constexpr int32_t effGetProgramName = 5;
inline constexpr int32_t effGetParamLabel = 6;
inline constexpr int32_t effGetParamDisplay = 7;
inline constexpr int32_t effGetParamName = 8;
inline constexpr int32_t effSetSampleRate = 10;
inline constexpr int32_t effSetBlockSize = 11;
inline constexpr int32_t effMainsChanged = 12;
inline constexpr int32_t effEditGetRect = 13;
inline constexpr int32_t effEditOpen = 14;
inline constexpr int32_t effEditClose = 15;
inline constexpr int32_t effEditDraw = 16;
inline constexpr int32_t effEditKey = 18;
inline constexpr int32_t effEditIdle = 19;
inline constexpr int32_t effEditTop = 20;
inline constexpr int32_t effGetChunk = 23;
inline constexpr int32_t effSetChunk = 24;
inline constexpr int32_t effProcessEvents = 25;
inline constexpr int32_t effCanBeAutomated = 26;
inline constexpr int32_t effGetProgramNameIndexed = 29;
inline constexpr int32_t effGetPlugCategory = 35;
inline constexpr int32_t effGetEffectName = 45;
inline constexpr int32_t effGetVendorString = 47;
inline constexpr int32_t effGetProductString = 48;
inline constexpr int32_t effGetVendorVersion = 49;
inline constexpr int32_t effVendorSpecific = 50;
inline constexpr int32_t effCanDo = 51;
inline constexpr int32_t effIdle = 53;
inline constexpr int32_t effGetVstVersion = 58;
inline constexpr int32_t effSetEditKnobMode = 61;
inline constexpr int32_t effGetSpeakerArrangement = 69;
inline constexpr int32_t effShellGetNextPlugin = 70;

// The editor's rectangle a plug-in hands out (effEditGetRect).
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// Plug-in categories (effGetPlugCategory).
inline constexpr int32_t kPlugCategShell = 10;

// Host opcodes (plug-in to host).
inline constexpr int32_t audioMasterAutomate = 0;
inline constexpr int32_t audioMasterVersion = 1;
inline constexpr int32_t audioMasterCurrentId = 2;
inline constexpr int32_t audioMasterIdle = 3;
inline constexpr int32_t audioMasterPinConnected = 4;
inline constexpr int32_t audioMasterGetTime = 7;
inline constexpr int32_t audioMasterProcessEvents = 8;
inline constexpr int32_t audioMasterSetTime = 9;
inline constexpr int32_t audioMasterTempoAt = 10;
inline constexpr int32_t audioMasterGetNumAutomatableParameters = 11;
inline constexpr int32_t audioMasterNeedIdle = 14;
inline constexpr int32_t audioMasterSizeWindow = 15;
inline constexpr int32_t audioMasterGetSampleRate = 16;
inline constexpr int32_t audioMasterGetBlockSize = 17;
inline constexpr int32_t audioMasterGetCurrentProcessLevel = 23;
inline constexpr int32_t audioMasterGetVendorString = 32;
inline constexpr int32_t audioMasterGetProductString = 33;
inline constexpr int32_t audioMasterGetVendorVersion = 34;
inline constexpr int32_t audioMasterCanDo = 37;
inline constexpr int32_t audioMasterGetLanguage = 38;
inline constexpr int32_t audioMasterUpdateDisplay = 42;

// Text lengths the plug-in may fill (with the terminating zero).
inline constexpr int kProgramNameLength = 24;
inline constexpr int kParamTextLength = 8;
inline constexpr int kVendorStringLength = 64;
inline constexpr int kProductStringLength = 64;
inline constexpr int kEffectNameLength = 32;

// The host's time record (audioMasterGetTime).
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;
};

// VstTimeInfo flags.
inline constexpr int32_t kVstTransportChanged = 1 << 0;
inline constexpr int32_t kVstTransportPlaying = 1 << 1;
inline constexpr int32_t kVstTransportCycleActive = 1 << 2;
inline constexpr int32_t kVstTransportRecording = 1 << 3;
inline constexpr int32_t kVstNanosValid = 1 << 8;
inline constexpr int32_t kVstPpqPosValid = 1 << 9;
inline constexpr int32_t kVstTempoValid = 1 << 10;
inline constexpr int32_t kVstBarsValid = 1 << 11;
inline constexpr int32_t kVstCyclePosValid = 1 << 12;
inline constexpr int32_t kVstTimeSigValid = 1 << 13;
inline constexpr int32_t kVstSmpteValid = 1 << 14;
inline constexpr int32_t kVstClockValid = 1 << 15;

}  // namespace rx::vst2
