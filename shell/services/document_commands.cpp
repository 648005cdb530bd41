/*
 * Answers for a few document commands from one table, whose rows join a command id to three
 * functions: run, enabled and checked. RunDocumentCommand and GetDocumentCommandState both look
 * the id up with Find and return false for an id outside the table, so a caller can pass it on. A
 * new command needs just a new row.
 */
#include "shell/services/document_commands.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/objects.h"
#include "shell/services/applause_command.h"
#include "shell/services/storage_colourwave.h"
#include "shell/view/similar_audio_dialog.h"

namespace rx {

namespace {

// Applause removal is offered only when the first track exists and holds at least one object; a
// null project counts as having none.
bool HasFirstTrackObject(ProjektInfo* project) {
  const SampleInfo* track = project != nullptr ? GetTrack(project, 0) : nullptr;
  return track != nullptr && ListFirstAs<PlayListEntry>(&track->si_Objects) != nullptr;
}

struct DocumentCommand {
  int id;
  void (*run)(ProjektInfo* project);
  bool (*enabled)(ProjektInfo* project);
  bool (*checked)(ProjektInfo* project);
};

// The lambdas capture nothing and so turn into plain function pointers, which lets the table be
// constexpr.
constexpr DocumentCommand kCommands[] = {
    {kCmdColourWaveform, [](ProjektInfo* p) { ToggleColourWaveformDisplay(p); }, [](ProjektInfo*) { return true; },
     [](ProjektInfo*) { return IsColourWaveformOn(); }},
    {kCmdRemoveApplause, [](ProjektInfo* p) { (void)RunApplauseRemovalCommand(p); }, HasFirstTrackObject,
     [](ProjektInfo*) { return false; }},
    {kCmdSimilarAudioSearch, [](ProjektInfo* p) { SimilarAudioSearchCommand(p); },
     [](ProjektInfo* p) {
       // Wave projects and the wave views of linked virtual projects.
       return p != nullptr && (p->pi_Kind == kProjektWave || (p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0));
     },
     [](ProjektInfo*) { return false; }},
};

const DocumentCommand* Find(int id) {
  for (const DocumentCommand& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

bool RunDocumentCommand(ProjektInfo* project, int id) {
  const DocumentCommand* c = Find(id);
  if (c == nullptr) return false;
  // `enabled` is not asked here. True means that the id was found; a result of the command itself
  // is not passed on.
  c->run(project);
  return true;
}

bool GetDocumentCommandState(ProjektInfo* project, int id, DocumentCommandState* state) {
  const DocumentCommand* c = Find(id);
  // On false `state` is left untouched.
  if (c == nullptr || state == nullptr) return false;
  state->enabled = c->enabled(project);
  state->checked = c->checked(project);
  return true;
}

}  // namespace rx
