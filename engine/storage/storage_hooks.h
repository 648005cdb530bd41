#pragma once
// What the storage asks of the windows above it: the program's file dialog
// and the colour waveform that the sample cursors feed as they write. The
// shell installs both at start. Without them the file dialog asks the user
// bridge in force (scripted in tests) and the colour waveform is off.
// Thread: the file dialog on the calling thread; the colour entries on the
// writing thread of the sample (their store takes its own lock).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rx {

struct SampleInfo;

// A question for the program's file dialog.
struct VelFileDialogRequest {
  bool save = false;
  // A save dialog that asks itself before a chosen file that exists is
  // replaced. Off by default: the caller asks, in its own words and with
  // its own answers (another name, the project's side files deleted), and
  // a save asks once.
  bool askReplace = false;
  bool multiSelect = false;
  bool formatImport = false;  // the media import dialog
  bool dumpBox = false;       // shows "Import as dump"
  bool importAsDump = false;  // in/out: the state of that box
  std::string title;
  std::string filter;  // "Name|*.ext|Other|*.a;*.b||"
  std::string initialFolder;
  std::string initialName;
  std::string okCaption;      // empty: "OK"
  unsigned filterIndex = 1;   // in/out
  std::vector<std::string> paths;  // out: the chosen files
};

// Any may be empty.
struct StorageHooks {
  // 1 when the user chose (paths filled), 0 on Cancel.
  std::function<int(VelFileDialogRequest& request)> velFileDialog;
  // The colour waveform: whether it is shown, and the colours of a sample
  // made while its values are written.
  std::function<bool()> isColourWaveformOn;
  std::function<void(SampleInfo* sample)> prepareColourData;
  std::function<void(SampleInfo* sample, const void* data, int64_t start, int64_t count)> feedColourBlock;
  std::function<void(SampleInfo* sample)> finishColourData;
  std::function<void(SampleInfo* sample)> freeColourData;
};
StorageHooks& GetStorageHooks();

// The installed file dialog, or the user bridge's one: 1 when the user
// chose (paths filled), 0 on Cancel or when no dialog can be shown.
int AskVelFileDialog(VelFileDialogRequest& request);
// The question through the user bridge in force, as a program without
// windows asks it.
int RunBridgeFileDialog(VelFileDialogRequest& request);

// The installed colour waveform; off and nothing kept without one.
[[nodiscard]] bool ColourWaveformShown();
void PrepareSampleColours(SampleInfo* sample);
void FeedSampleColours(SampleInfo* sample, const void* data, int64_t start, int64_t count);
void FinishSampleColours(SampleInfo* sample);
void FreeSampleColours(SampleInfo* sample);

}  // namespace rx
