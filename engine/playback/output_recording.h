#pragma once
// Recording an arrangement's output while it plays: the take is a wave
// project of its own ("00.HDP" .. "99.HDP" in the record folder), made when
// the lead unit opens and finished when the unit stops. The mix appends
// every block it hands the device (block_drivers); here are the two ends.
// User-interface thread only.
#include <cstdint>
#include <string>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;

// pi_StateFlags of an output take that is finished (peaks built, saved);
// a second stop leaves it alone.
inline constexpr uint32_t kPiStateOutputTakeFinished = 0x40;

// The first free take name "NN.HDP" (00..99) in `folder` (ending in '/'):
// free means no open project of that name and neither that file nor its
// ".wav" there. Empty when all hundred are taken.
[[nodiscard]] std::string FreeOutputTakeName(const std::string& folder);

// Where the next output takes go, as the user named the file (a full path
// ending in ".wav"): the take is that file, or the first free numbered name
// after it (name01.wav ...) once it exists, so a second play never writes
// over the first. Empty (the start): the numbered takes of the record
// folder.
void SetOutputTakePath(const std::string& path);
[[nodiscard]] std::string OutputTakePath();
// The take's folder (ending in '/') and project name ("NN.HDP", or the
// chosen file's title with ".HDP") for the arrangement; an empty name when
// all numbered names are taken.
void ChooseOutputTake(ProjektInfo* project, std::string* folder, std::string* name);

// For an arrangement whose output is recorded on this unit: makes the take
// project (the arrangement's rate, stereo, 16 bits, on disk) and makes it the
// unit's output record project. 1 also when nothing is to be recorded or all
// names are taken (the unit then records nothing and plays on); 0 when the
// take could not be made (the user was told).
int OpenOutputRecordProject(AudioOutUnit* unit, ProjektInfo* project);

// At the unit's stop: a take that is still open and not finished gets the
// blocks still queued for it written, its peaks built, its range cleared,
// the finished mark, and its header saved; the played arrangement's window
// comes to the front again.
void FinishOutputRecording(AudioOutUnit* unit);

// A take closed while it records: every unit lets go of it before it is
// freed, so no block is written into it, nor into a project made later at
// the same address, and no stop finishes or saves that project. Taken under
// the refill's lock when the lock order allows. Any thread but the mixing
// thread.
void ForgetOutputRecordProject(const ProjektInfo* take);

}  // namespace rx
