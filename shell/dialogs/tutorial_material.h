#pragma once
// The tutorial material a new user is offered: the tutorial videos (on the
// hard disk or on the installation CD) and the demo project of the program
// folder. User-interface thread; reads the disk and the mount table.
#include <functional>
#include <string>
#include <vector>

namespace rx {

// The folders where optical discs are mounted, in the order they are
// searched; read from the system's mount table (ISO 9660 and UDF file
// systems). A test or a machine without a mount table installs its own
// source; an empty function restores the system's.
using CdRootsSource = std::function<std::vector<std::string>()>;
void SetCdRootsSource(CdRootsSource source);
[[nodiscard]] std::vector<std::string> CdRoots();
// The disc folders of a mount table's text (lines "device folder type ...",
// blanks in a folder written \040).
[[nodiscard]] std::vector<std::string> DiscRootsOfMountTable(const std::string& table);

// A path on the installation CD, as the settings name it: "D:\Videos\a.avi"
// (the drive letter stands for any CD drive) or a path relative to the
// disc's root. True with *path rewritten to the first disc that holds the
// file; false leaves *path as it was. A path of this system's own file
// tree ("/...") is found only where it lies on a mounted disc.
[[nodiscard]] bool FindFileOnCdDrives(std::string* path);

// Tutorial video `which` (1, 2, any other: the third) by section "Web" of
// the install configuration, the string table's default without a key. A
// value with a drive letter is looked for on the CDs (the result says
// whether it was found); any other value is the program folder's file (an
// absolute path as it stands), true without a look at the disk.
[[nodiscard]] bool GetTutorialVideoPath(std::string* path, int which);

// What became of a request to play a video.
enum class VideoStart {
  kStarted,   // handed to the desktop's player
  kNotOnCd,   // looked for on the CDs and not found: nothing was done
  kNoPlayer,  // the file is there, but nothing here can show it (said)
  kNothing,   // no video named
};
// Plays a video with the desktop's player for its kind; with `searchCd`
// the file must be on a CD first. The use is counted once a file is there.
// This program shows no video itself: without a player the user is told
// so (the file named) instead of seeing nothing happen.
VideoStart PlayVideoFile(const std::string& path, bool searchCd);

// Entry `index` (from 0) of the installation's video list: "VideoPath_n"
// of section "Tutorial" in "Install.cfg", else "TutorialVideo<n>" of
// section "Web" (default "Tutorial.avi"), n = index + 1; looked for on the
// CDs.
VideoStart PlayTutorialVideoEntry(int index);

// The demo project `fileName` (its name and extension only) of the folder
// "Audio/Demo-Project" of the program folder. With `checkOnly` whether it
// is installed; otherwise it is opened, and false says it is not there
// (the user is told) or did not open.
bool LoadDemoProject(const std::string& fileName, bool checkOnly);
// The demo project the tip of the day offers.
inline constexpr const char* kTipDemoProject = "sonovia demo.vip";

}  // namespace rx
