// The test plug-in: a gain with two inputs and two outputs, four
// parameters and three programs. Each variant of the host's odd cases is
// this one source built with one macro (see io/CMakeLists.txt):
//   RX_TEST_NO_ENTRY       exports no entry
//   RX_TEST_BAD_MAGIC      answers with an effect record of another magic
//   RX_TEST_THROWS         its dispatcher raises an exception on every call
//   RX_TEST_NO_REPLACING   offers only the accumulating call (its replacing
//                          entry writes a trap value the host must never see)
//   RX_TEST_MONO           one input and one output
//   RX_TEST_CHUNKS         keeps its programs as chunks
//   RX_TEST_TWO_PARAMS     two parameters only
//   RX_TEST_SHELL          a shell of three sub-plug-ins
//   RX_TEST_CRASH_AT_ENTRY brings its process down in its entry
//   RX_TEST_OLD_ENTRY      exports its entry under the older name "main"
//   RX_TEST_WIDE           256 inputs and no outputs, more than a host
//                          feeds and nothing to give
//   RX_TEST_SUITE          of vendor "Quovi" and without an effect name, so
//                          that its file name says which suite effect it is
//   RX_TEST_EDITOR         has an editor of 240 x 120: an X11 window inside
//                          the one the host gives, a bar as wide as the gain
//                          parameter's share of the width; a click sets the
//                          gain parameter to the click's share of the width
//   RX_TEST_EDITOR_ZERO    the same editor, reporting a rectangle of 0 x 0
//   RX_TEST_EDITOR_REFUSES says it has an editor and refuses to open it
//   RX_TEST_PROCESS_THROWS its processing writes the trap value 1000 into
//                          the first half of its outputs and then raises an
//                          exception
//   RX_TEST_PROCESS_HANGS  its processing does not return while the mix
//                          parameter (2) is 0.5 or more: a plug-in hung in
//                          its processing until a test lets it go
//   RX_TEST_COUNTS_INPUTS  counts the input values a host's cleaner would
//                          have made 0 (NaN, infinities, non-zero values
//                          below 2^-47): what a plug-in before it put out
//                          and the host let through
//
// Parameters: 0 gain (output = input x 2 x value), 1 latency (initialDelay
// = value x 10000 samples), 2 mix (stored only), 3 fault (0.5 and above
// writes NaN into every 7th output sample).
//
// effVendorSpecific lets a test look inside: index >= 0 forwards a host
// call (opcode = index, index = opt, value, ptr) and answers the host's
// answer; negative indices answer the counters below.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#if defined(RX_TEST_PROCESS_HANGS)
#include <chrono>
#include <thread>
#endif

#include "io/vst/vst2_abi.h"

#if defined(RX_TEST_EDITOR) || defined(RX_TEST_EDITOR_ZERO) || defined(RX_TEST_EDITOR_REFUSES)
#define RX_TEST_HAS_EDITOR 1
#include <X11/Xlib.h>
#endif

namespace {

using namespace rx::vst2;

#if defined(RX_TEST_TWO_PARAMS)
constexpr int kParams = 2;
#else
constexpr int kParams = 4;
#endif
constexpr int kPrograms = 3;
#if defined(RX_TEST_MONO)
constexpr int kChannels = 1;
#elif defined(RX_TEST_WIDE)
constexpr int kChannels = 0;
#else
constexpr int kChannels = 2;
#endif

struct TestPlugin {
  AEffect effect{};
  HostCallback host = nullptr;
  float values[kPrograms][kParams] = {};
  char names[kPrograms][32] = {};
  int program = 0;
  intptr_t idAtEntry = 0;
  int mainsOn = 0;
  int switchOns = 0;
  int setProgramCalls = 0;
  int blockSize = 0;
  int blockSizeCalls = 0;
  float sampleRate = 0;
  int replacingCalls = 0;
  int accumulatingCalls = 0;
  intptr_t lastChunkSize = 0;
  int nextSub = 0;
  unsigned char chunk[16] = {};
  int frames[16] = {};
  int processCalls = 0;
  int uncleanInputs = 0;
  int idles = 0;
  int editorOpens = 0;
  int editorIdles = 0;
  int editorCloses = 0;
  intptr_t editorParent = 0;
#if defined(RX_TEST_HAS_EDITOR)
  ERect rect{};
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
#endif
};

// Editors closed in this module, for a test to ask after its plug-ins are
// gone.
int g_editorCloses = 0;

void NoteFrames(TestPlugin* p, int32_t frames) {
  if (p->processCalls < 16) p->frames[p->processCalls] = frames;
  ++p->processCalls;
}

TestPlugin* Self(AEffect* e) { return static_cast<TestPlugin*>(e->object); }

float Gain(TestPlugin* p) { return 2.0f * p->values[p->program][0]; }

void UpdateLatency(TestPlugin* p) {
  if (kParams > 1) p->effect.initialDelay = static_cast<int32_t>(std::lround(p->values[p->program][1] * 10000.0f));
}

bool Faulty(TestPlugin* p) { return kParams > 3 && p->values[p->program][kParams > 3 ? 3 : 0] >= 0.5f; }

void Run(AEffect* e, float** in, float** out, int32_t frames, bool accumulate) {
  TestPlugin* p = Self(e);
  const float gain = Gain(p);
#if defined(RX_TEST_COUNTS_INPUTS)
  for (int c = 0; c < kChannels; ++c) {
    for (int32_t i = 0; i < frames; ++i) {
      const float m = std::fabs(in[c][i]);
      p->uncleanInputs += !(m == 0.0f || (m >= 0x1p-47f && m <= 3.4028235e38f));
    }
  }
#endif
  for (int c = 0; c < kChannels; ++c) {
    for (int32_t i = 0; i < frames; ++i) {
      const float v = in[c][i] * gain;
      out[c][i] = accumulate ? out[c][i] + v : v;
      if (Faulty(p) && i % 7 == 0) out[c][i] = std::nanf("");
    }
  }
}

void ProcessReplacing(AEffect* e, float** in, float** out, int32_t frames) {
  ++Self(e)->replacingCalls;
  NoteFrames(Self(e), frames);
#if defined(RX_TEST_PROCESS_THROWS)
  for (int c = 0; c < kChannels; ++c) {
    for (int32_t i = 0; i < frames / 2; ++i) out[c][i] = 1000.0f;
  }
  throw std::runtime_error("test plug-in fails in its processing");
#endif
#if defined(RX_TEST_PROCESS_HANGS)
  // Read afresh each time: another thread lets it go.
  while (static_cast<volatile float&>(Self(e)->values[Self(e)->program][2]) >= 0.5f) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
#endif
#if defined(RX_TEST_NO_REPLACING)
  for (int c = 0; c < kChannels; ++c) {
    for (int32_t i = 0; i < frames; ++i) out[c][i] = 1000.0f;
  }
  (void)in;
#else
  Run(e, in, out, frames, false);
#endif
}

void ProcessAccumulating(AEffect* e, float** in, float** out, int32_t frames) {
  ++Self(e)->accumulatingCalls;
  NoteFrames(Self(e), frames);
  Run(e, in, out, frames, true);
}

void SetParameter(AEffect* e, int32_t index, float value) {
  TestPlugin* p = Self(e);
  if (index < 0 || index >= kParams) return;
  p->values[p->program][index] = value;
  UpdateLatency(p);
}

float GetParameter(AEffect* e, int32_t index) {
  TestPlugin* p = Self(e);
  return index >= 0 && index < kParams ? p->values[p->program][index] : 0.0f;
}

#if defined(RX_TEST_HAS_EDITOR)
constexpr int kEditorWidth = 240;
constexpr int kEditorHeight = 120;

unsigned long Colour(TestPlugin* p, unsigned short r, unsigned short g, unsigned short b) {
  XColor c{};
  c.red = static_cast<unsigned short>(r * 257);
  c.green = static_cast<unsigned short>(g * 257);
  c.blue = static_cast<unsigned short>(b * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  XAllocColor(p->display, DefaultColormap(p->display, DefaultScreen(p->display)), &c);
  return c.pixel;
}

void DrawEditor(TestPlugin* p) {
  if (!p->window) return;
  const int bar = static_cast<int>(p->values[p->program][0] * kEditorWidth + 0.5f);
  XSetForeground(p->display, p->gc, Colour(p, 32, 32, 48));
  XFillRectangle(p->display, p->window, p->gc, 0, 0, kEditorWidth, kEditorHeight);
  XSetForeground(p->display, p->gc, Colour(p, 0, 200, 80));
  if (bar > 0) XFillRectangle(p->display, p->window, p->gc, 0, 0, static_cast<unsigned>(bar), kEditorHeight);
  XFlush(p->display);
}

bool OpenEditor(TestPlugin* p, intptr_t parent) {
#if defined(RX_TEST_EDITOR_REFUSES)
  (void)p;
  (void)parent;
  return false;
#else
  p->display = XOpenDisplay(nullptr);
  if (!p->display) return false;
  p->window = XCreateSimpleWindow(p->display, static_cast<Window>(parent), 0, 0, kEditorWidth, kEditorHeight, 0, 0, 0);
  XSelectInput(p->display, p->window, ExposureMask | ButtonPressMask);
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  XMapWindow(p->display, p->window);
  DrawEditor(p);
  return true;
#endif
}

void IdleEditor(TestPlugin* p) {
  if (!p->display) return;
  bool draw = false;
  while (XPending(p->display)) {
    XEvent ev;
    XNextEvent(p->display, &ev);
    if (ev.type == Expose) draw = true;
    if (ev.type == ButtonPress && ev.xbutton.window == p->window) {
      const float v = static_cast<float>(ev.xbutton.x) / kEditorWidth;
      p->values[p->program][0] = v < 0 ? 0 : (v > 1 ? 1 : v);
      // The host hears of the change as a user's.
      p->host(&p->effect, audioMasterAutomate, 0, 0, nullptr, p->values[p->program][0]);
      draw = true;
    }
  }
  if (draw) DrawEditor(p);
}

void CloseEditor(TestPlugin* p) {
  if (!p->display) return;
  XFreeGC(p->display, p->gc);
  XDestroyWindow(p->display, p->window);
  XCloseDisplay(p->display);
  p->display = nullptr;
  p->window = 0;
}
#endif

const char* const kParamNames[] = {"Gain", "Latency", "Mix", "Fault"};
const char* const kParamLabels[] = {"x", "smp", "%", ""};

intptr_t Answer(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  TestPlugin* p = Self(e);
  switch (opcode) {
    case effClose:
#if defined(RX_TEST_HAS_EDITOR)
      CloseEditor(p);
#endif
      delete p;
      return 0;
    case effSetProgram:
      ++p->setProgramCalls;
      if (value >= 0 && value < kPrograms) p->program = static_cast<int>(value);
      UpdateLatency(p);
      return 0;
    case effGetProgram:
      return p->program;
    case effSetProgramName:
      std::snprintf(p->names[p->program], sizeof p->names[0], "%s", static_cast<const char*>(ptr));
      return 0;
    case effGetProgramName:
      std::snprintf(static_cast<char*>(ptr), kProgramNameLength, "%s", p->names[p->program]);
      return 0;
    case effGetParamName:
      if (index >= 0 && index < kParams) std::snprintf(static_cast<char*>(ptr), kParamTextLength, "%s", kParamNames[index]);
      return 0;
    case effGetParamLabel:
      if (index >= 0 && index < kParams) std::snprintf(static_cast<char*>(ptr), kParamTextLength, "%s", kParamLabels[index]);
      return 0;
    case effGetParamDisplay:
      if (index >= 0 && index < kParams) std::snprintf(static_cast<char*>(ptr), kParamTextLength, "%.3f", p->values[p->program][index]);
      return 0;
    case effIdle:
      ++p->idles;
      return 0;
#if defined(RX_TEST_HAS_EDITOR)
    case effEditGetRect:
#if defined(RX_TEST_EDITOR_ZERO)
      p->rect = ERect{0, 0, 0, 0};
#else
      p->rect = ERect{0, 0, kEditorHeight, kEditorWidth};
#endif
      *static_cast<ERect**>(ptr) = &p->rect;
      return 1;
    case effEditOpen:
      ++p->editorOpens;
      p->editorParent = reinterpret_cast<intptr_t>(ptr);
      return OpenEditor(p, p->editorParent) ? 1 : 0;
    case effEditIdle:
      ++p->editorIdles;
      IdleEditor(p);
      return 0;
    case effEditClose:
      ++p->editorCloses;
      ++g_editorCloses;
      CloseEditor(p);
      return 0;
#endif
    case effCanBeAutomated:
      return index == 0 ? 1 : 0;
    case effSetSampleRate:
      p->sampleRate = opt;
      return 0;
    case effSetBlockSize:
      p->blockSize = static_cast<int>(value);
      ++p->blockSizeCalls;
      return 0;
    case effMainsChanged:
      if (value && !p->mainsOn) ++p->switchOns;
      p->mainsOn = value ? 1 : 0;
      return 0;
#if defined(RX_TEST_SUITE)
    case effGetVendorString:
      std::snprintf(static_cast<char*>(ptr), kVendorStringLength, "Quovi");
      return 1;
#else
    case effGetVendorString:
      std::snprintf(static_cast<char*>(ptr), kVendorStringLength, "Rx Test");
      return 1;
    case effGetEffectName:
      std::snprintf(static_cast<char*>(ptr), kEffectNameLength, "Rx Gain");
      return 1;
#endif
    case effGetVendorVersion:
      return 1234;
    case effGetVstVersion:
      return 2400;
    case effCanDo:
      return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
#if defined(RX_TEST_CHUNKS)
    case effGetChunk: {
      std::memset(p->chunk, 0, sizeof p->chunk);
      std::memcpy(p->chunk, "rxchunk", 7);
      p->chunk[7] = static_cast<unsigned char>(p->program);
      std::memcpy(p->chunk + 8, &p->values[p->program][0], 4);
      p->chunk[12] = static_cast<unsigned char>(index);
      *static_cast<void**>(ptr) = p->chunk;
      return 13;
    }
    case effSetChunk: {
      p->lastChunkSize = value;
      const auto* c = static_cast<const unsigned char*>(ptr);
      if (value >= 12 && std::memcmp(c, "rxchunk", 7) == 0) std::memcpy(&p->values[p->program][0], c + 8, 4);
      return 0;
    }
#endif
#if defined(RX_TEST_SHELL)
    case effGetPlugCategory:
      return p->effect.uniqueID == 0x52785368 ? kPlugCategShell : 1;
    case effShellGetNextPlugin: {
      static const char* const kSubs[] = {"Sub A", "Sub B", "Sub C"};
      if (p->nextSub >= 3) return 0;
      std::snprintf(static_cast<char*>(ptr), kEffectNameLength, "%s", kSubs[p->nextSub]);
      return 101 + p->nextSub++;
    }
#endif
    case effVendorSpecific:
      if (index >= 0) return p->host(e, index, static_cast<int32_t>(opt), value, ptr, 0.0f);
      switch (index) {
        case -1: return p->idAtEntry;
        case -2: return p->replacingCalls;
        case -3: return p->accumulatingCalls;
        case -4: return p->setProgramCalls;
        case -5: return p->lastChunkSize;
        case -6: return p->blockSize;
        case -7: return p->blockSizeCalls;
        case -8: return static_cast<intptr_t>(p->sampleRate);
        case -9: return p->mainsOn;
        case -10: return p->switchOns;
        case -11: return p->processCalls;
        case -12: return p->idles;
        case -13: return p->editorOpens;
        case -14: return p->editorIdles;
        case -15: return p->editorCloses;
        case -16: return p->editorParent;
        case -17: return p->uncleanInputs;
        default: return index <= -20 && index > -36 ? p->frames[-20 - index] : 0;
      }
    default:
      return 0;
  }
}

intptr_t Dispatcher(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
#if defined(RX_TEST_THROWS)
  if (opcode != effClose) throw std::runtime_error("test plug-in refuses");
#endif
  return Answer(e, opcode, index, value, ptr, opt);
}

[[maybe_unused]] AEffect* Create(HostCallback host) {
#if defined(RX_TEST_CRASH_AT_ENTRY)
  std::abort();
#endif
#if defined(RX_TEST_BAD_MAGIC)
  // A host refuses a record of another magic without calling into it, so
  // nothing would ever free one made here: it stays with the module.
  static TestPlugin refused;
  auto* p = &refused;
#else
  auto* p = new TestPlugin;
#endif
  p->host = host;
  p->idAtEntry = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
#if defined(RX_TEST_BAD_MAGIC)
  e.magic = FourCC('N', 'o', 'p', 'e');
#endif
  e.dispatcher = &Dispatcher;
  e.process = &ProcessAccumulating;
  e.setParameter = &SetParameter;
  e.getParameter = &GetParameter;
  e.numPrograms = kPrograms;
  e.numParams = kParams;
  e.numInputs = kChannels;
  e.numOutputs = kChannels;
#if defined(RX_TEST_WIDE)
  e.numInputs = 256;
#endif
  e.flags = kEffFlagsCanReplacing;
#if defined(RX_TEST_NO_REPLACING)
  e.flags = 0;
#endif
#if defined(RX_TEST_CHUNKS)
  e.flags |= kEffFlagsProgramChunks;
#endif
#if defined(RX_TEST_HAS_EDITOR)
  e.flags |= kEffFlagsHasEditor;
#endif
  e.object = p;
  e.uniqueID = FourCC('R', 'x', 'G', 'n');
#if defined(RX_TEST_SHELL)
  e.uniqueID = p->idAtEntry ? static_cast<int32_t>(p->idAtEntry) : FourCC('R', 'x', 'S', 'h');
#endif
  e.version = 1100;
  e.processReplacing = &ProcessReplacing;
  static const char* const kNames[kPrograms] = {"Unity", "Half", "Silence"};
  static const float kGains[kPrograms] = {0.5f, 0.25f, 0.0f};
  for (int i = 0; i < kPrograms; ++i) {
    std::snprintf(p->names[i], sizeof p->names[i], "%s", kNames[i]);
    p->values[i][0] = kGains[i];
    if (kParams > 2) p->values[i][2] = 0.1f * static_cast<float>(i + 1);
  }
  return &e;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rx_test_editor_closes() { return g_editorCloses; }

#if defined(RX_TEST_OLD_ENTRY)
extern "C" __attribute__((visibility("default"))) AEffect* OldEntry(HostCallback host) __asm__("main");
extern "C" AEffect* OldEntry(HostCallback host) { return Create(host); }
#elif !defined(RX_TEST_NO_ENTRY)
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host) { return Create(host); }
#else
extern "C" __attribute__((visibility("default"))) int rx_not_a_plugin() { return 0; }
#endif
