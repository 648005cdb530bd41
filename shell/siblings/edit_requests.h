#pragma once
// A wave file handed over for editing, as restorix hands an object's source
// to melodrom: by the command line of a start ("<file> /REGION:start,length
// /ZOOM:start,end /DRAWWAVE") or, to a program that runs already, by the
// sync messages (the file, its range, its visible section, the wave
// drawing). The program that takes the file tells the sender when it saved
// or closed it, so that the sender takes it back. User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;

// Ranges shorter than this are no range: a cursor where one was asked for
// near the end, the whole rest of the file where a few samples were.
inline constexpr int64_t kShortestHandedRange = 50;
inline constexpr uint32_t kCmdDrawWaveShape = 33135;

struct SampleSpan {
  int64_t start = 0;
  int64_t end = 0;
};

// The range "/REGION:" asks for in a project of `length` samples: a start
// from 50 before the end on becomes 0, a count past the end is cut there,
// a count of 1 to 49 runs to the end, and 0 (or less) is the cursor at the
// start.
[[nodiscard]] SampleSpan HandedRegion(int64_t length, int64_t start, int64_t count);
// The section "/ZOOM:" asks for: a start at or past the end becomes 0, an
// end past the length becomes the length.
[[nodiscard]] SampleSpan HandedZoom(int64_t length, int64_t start, int64_t end);

// One step of a start's command line, in the order given: a file to open
// (the project later steps refer to), its range, its section, the drawing.
struct EditStep {
  enum Kind { kOpen, kRegion, kZoom, kDrawWave } kind = kOpen;
  std::string path;  // kOpen
  int64_t a = 0, b = 0;  // kRegion: start and count; kZoom: start and end
};
// The steps of a command line; none for one that begins with "-E", "-L",
// "-e", "/E", "/L" or "/e" (a log-on or embedded start). A switch whose
// numbers do not read is left out, never opened as a file.
[[nodiscard]] std::vector<EditStep> ParseEditCommandLine(const std::vector<std::string>& args);

// Carries out a start's command line: files are opened as the command line
// opens them (into `arrangement` where an object is meant), the range and
// section go to the project opened last and the drawing is posted to the
// main window. A file that came with a range or section is a handed-over
// file (below). The number of files opened.
int RunEditCommandLine(const std::vector<std::string>& args, ProjektInfo* arrangement);

// The range and section of a project as the handing program asks for them
// (clamped as above), shown at once.
void ApplyHandedRegion(ProjektInfo* project, int64_t start, int64_t count);
void ApplyHandedZoom(ProjektInfo* project, int64_t start, int64_t end);

// A project whose file was handed over by a peer: its saves are reported to
// the peers (the close is, as every close of a wave file).
void MarkHandedOver(const ProjektInfo* project);
[[nodiscard]] bool IsHandedOver(const ProjektInfo* project);
// After a save: tells the peers when the project's file was handed over.
void ReportHandedOverSaved(const ProjektInfo* project);

// What a peer asks by message: 300 opens the file and marks it handed
// over, 106 and 107 mark its range, 111 and 112 its section, 113 posts
// the drawing. Other codes are not this module's.
void OnPeerEditRequest(int code, const std::string& text);

// Connects the sync messages to the above; once at start.
void InstallEditRequests();

}  // namespace rx
