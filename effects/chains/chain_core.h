#pragma once
// Chains of effects that are themselves effects, and compound chains whose
// fixed members are presented as one effect.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/framework/design_handover.h"

// Seconds of input a real-time chain holds for a tempo/pitch member that
// plays slower in place before the stale backlog is let go and play
// catches up with the live input.
inline constexpr int32_t kTempoBacklogSeconds = 2;

class CAudioEffChain;

// The data of the kind-5 fill source a chain gives each member.
struct ChainMemberSource {
  CAudioEffChain* chain = nullptr;
  CAudioEffect* member = nullptr;
  // Where the member stood at its last fill: checked before use, so a chain
  // changed since costs one search, and an unchanged one none.
  int indexHint = -1;
};

class CAudioEffChain : public CAudioEffect {
 public:
  explicit CAudioEffChain(uint32_t switchWord = 0, uint32_t capabilities = 0x3,
                          const TAFXStreamInfo* stream = nullptr);
  ~CAudioEffChain() override;

  // The chain operations.
  virtual int AppendEffect(CAudioEffect* effect);
  virtual int InsertEffectById(AudioEffectId id, CAudioEffect* reference, bool after, int* insertMode);
  // Takes over the caller's reference: on failure the effect is released.
  virtual int InsertEffect(CAudioEffect* effect, CAudioEffect* reference, bool after, int* insertMode);
  virtual int SetEffectIds(const int32_t* ids, int count);
  virtual int RemoveIdleEffects(uint32_t flags);
  virtual float GetMemberParameterValue(int index, AudioEffectId memberId, int occurrence);
  // Not on the audio thread. Puts `replacement` (the chain takes over the
  // caller's reference) where `old` stands, here or in a sub-chain; null when
  // `old` is no member. In play the replacement is started here, and the
  // next block puts it in place, so no block waits for the list or starts
  // an engine; the other members play on. With `releaseOld` the chain's
  // reference on `old` goes, after no block uses it any more.
  virtual CAudioEffect* ReplaceEffect(CAudioEffect* old, CAudioEffect* replacement, bool releaseOld, bool detach);
  virtual CAudioEffect* ReplaceEffectById(CAudioEffect* old, AudioEffectId id, bool releaseOld, bool detach);
  virtual CAudioEffect* ReplaceEffectAt(int position, AudioEffectId id, bool releaseOld, bool detach);

  int RemoveEffect(CAudioEffect* member, bool release);
  int RemoveEffectsById(const int32_t* ids, int count, bool release);
  int RemoveAllEffects(bool keepTempo);
  int SetSampleFormats(bool force, int inFormat, int outFormat);
  int SetIdList(const int32_t* ids, int count);
  int GetIdList(int32_t* destination, int room) const;
  int FindIdInList(AudioEffectId id) const;
  int GetMemberCount();
  int SwapEffects(CAudioEffect* a, CAudioEffect* b);
  // Replaces members by deep copies of the matching members of a plain chain
  // (its first echo and reverb stand for their families); -1 for another kind.
  int ReplaceMatchingFrom(CAudioEffect* other);
  int PrepareStreamInfo(TAFXStreamInfo* destination, const TAFXStreamInfo* source, bool useSourceKind);
  // A member asks for its input (the fill callback of every member).
  // `indexHint`, when given, is where the member is likely to stand; it is
  // brought up to date.
  int FillMemberInput(CAudioEffect* member, TAFXFillContext* request, int* indexHint = nullptr);
  CAudioEffect* MemberAt(int position);

  // Overrides of the base.
  CAudioEffect* Duplicate(uint32_t flags) override;
  int Release(bool force = false) override;
  int PrepareRelease(int flag) override;
  void LockMembers() override;
  void UnlockMembers() override;
  CAudioEffect* FindEffect(AudioEffectId id, uint32_t flags) override;
  CAudioEffect* FindNextEffect(AudioEffectId id, uint32_t flags) override;
  AudioEffectId GetEffectId(int = 0) override { return 1; }
  int GetEffectClass() override { return AFX_CLASS_CHAIN; }
  int GetObjectSize() override { return static_cast<int>(sizeof(CAudioEffChain)); }
  uint32_t SetOn(bool on, int self = 0, bool remember = false) override;
  // The members take back the on state a remembering SetOn kept, as that
  // SetOn switched the members and not the chain. True when one is on.
  bool RestoreOnState() override;
  bool IsOn(int deep = 0) override;
  uint32_t SetBypass(bool bypass, int self = 0, bool remember = false) override;
  bool IsBypassed(int deep = 0) override;
  bool TestParamsChanged(bool clear, int deep = 0) override;
  bool IsActive() override;
  bool HasAudibleSetting(int flag) override;
  // At play start: the backlog a tempo/pitch member may leave in the
  // chain's FIFO when it plays a tempo change in place (kTempoBacklogSeconds).
  int32_t PlayBacklogFrames() override;
  int GlobalPlayStart(const TAFXStreamInfo* stream) override;
  int GlobalPlayStop() override;
  int LocalPlayStart(uint32_t flags) override;
  int LocalPlayStop() override;
  void Reset() override;
  // Audio thread: a block of the chain reads, from its start to its end,
  // the member list it took at its start (see HandOverList).
  int ProcessAsynch(uint8_t* buffer, int32_t bytes, int32_t count, TAFXSourceDesc* source, EffectWorkBufferSet* in,
                    EffectWorkBufferSet* out) override;
  int Process(uint8_t* buffer, int32_t bytes, TAFXSourceDesc* source, EffectWorkBufferSet* buffers) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int GetEffectGroup() override;
  // Takes over the members (or with 0x10 the own parameters) of a plain
  // chain. Flags: 0x1 changed members only, 0x2 all, 0x4 no merge, 0x8 drop
  // members this chain lacks, 0x10 own parameters only, 0x80 the tempo/pitch
  // and resample effects count as unchanged.
  int AssignFrom(CAudioEffect* source, uint32_t flags) override;
  EffectWorkBufferSet* GetWorkBuffers(int count, int32_t bytes) override;
  const int32_t* SaveParametersToBuffer(int32_t* length) override;
  int LoadParametersFromBuffer(const int32_t* words, int32_t availableWords = -1) override;

  // Parameter operations: member id 0 addresses the chain's own parameters,
  // any other id the occurrence-th member a search for it finds.
  int GetParameterCount(int memberId = 0, int occurrence = 0) override;
  const char* GetParameterNameById(int32_t id, int memberId = 0, int occurrence = 0) override;
  const char* GetParameterName(int index, int memberId = 0, int occurrence = 0) override;
  bool GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId = 0,
                             int occurrence = 0) override;
  bool GetParameterRange(int index, float* minimum, float* maximum, float* def, int memberId = 0,
                         int occurrence = 0) override;
  float GetParameterValueById(int32_t id, TAFXAutomationQuery* query = nullptr, int memberId = 0,
                              int occurrence = 0) override;
  void SetParameterValueById(int32_t id, float value, bool notify = true, bool clamp = true, int memberId = 0,
                             int occurrence = 0) override;
  void SetParameterValue(int index, float value, bool notify = true, bool clamp = true, int memberId = 0,
                         int occurrence = 0) override;

 protected:
  bool WantsFillWiring(bool force) const;
  int StopAllEngines();
  int UnprepareAll();
  // Not on the audio thread, under the chain's lock: in play, after the
  // member list changed, prepares and starts again what StopAllEngines and
  // UnprepareAll stopped (a real-time block never starts an engine).
  int RestartMembersInPlay();
  int IndexOf(CAudioEffect* member) const;
  CAudioEffect* SearchFrom(int start, AudioEffectId id, uint32_t flags, bool next);
  CAudioEffect* CreateMissing(AudioEffectId id, uint32_t flags, bool next);
  int StartMember(CAudioEffect* effect, int place);
  // Not on the audio thread, under the settings lock. `next` becomes the
  // member list. While the chain plays the blocks read a list of their own:
  // the new one is put in the one of their two they do not read and handed
  // over by its index, which the next block to start takes. The settings
  // side never takes the blocks' lock for it and guesses nothing about
  // blocks to come: it returns once a block took the new list or no block
  // reads the old one, so the members that left it may be stopped and
  // released by the caller, off the audio thread. `next` gets the old list
  // back. With `restart` (a member of a latency came or went) the block
  // that takes the new list starts the stream again, as after an underrun:
  // it measures the chain anew before it reads, so the new member finds
  // its latency's worth held back and the block never reads past it.
  void HandOverList(std::vector<CAudioEffect*>* next, bool restart = false);
  // Both sides, in a change (the blocks' lock held): what a new list leaves
  // behind of the block side's state.
  void AfterListSwap();
  // Not on the audio thread. `replacement` takes the place of the direct
  // member `old` (see HandOverList). False when `old` is no direct member.
  [[nodiscard]] bool HandOverMember(CAudioEffect* old, CAudioEffect* replacement, bool restart = false);
  // Under the blocks' lock: the reads of a block (or of the playback thread)
  // begin and end; the first takes a list handed over. Neither waits nor
  // allocates.
  void BeginBlockReads();
  void EndBlockReads();
  // Audio thread, under the blocks' lock: the reads of a block of this
  // chain, from its start to its end (see BeginBlockReads).
  class BlockReadScope {
   public:
    explicit BlockReadScope(CAudioEffChain* chain) : chain_(chain) { chain_->BeginBlockReads(); }
    ~BlockReadScope() { chain_->EndBlockReads(); }
    BlockReadScope(const BlockReadScope&) = delete;
    BlockReadScope& operator=(const BlockReadScope&) = delete;

   private:
    CAudioEffChain* chain_;
  };
  // Audio thread, in a block of this chain: a member's lock for its block.
  // In real time held only when it was free (another thread holds it: not
  // owned, the member is passed by); offline waited for as any block's.
  class MemberBlockLock {
   public:
    MemberBlockLock(CAudioEffChain* chain, CAudioEffect* member);
    ~MemberBlockLock();
    MemberBlockLock(const MemberBlockLock&) = delete;
    MemberBlockLock& operator=(const MemberBlockLock&) = delete;
    [[nodiscard]] bool Owns() const { return owns_; }

   private:
    CAudioEffect* member_;
    bool owns_ = false;
  };
  // At the end of a change (the blocks' lock held, so no block reads): the
  // blocks' list becomes the settings side's.
  void SyncBlockList();
  // The member list of the calling side: a block's own while it runs, the
  // settings side's everywhere else.
  const std::vector<CAudioEffect*>& List() const;
  CAudioEffect* Occurrence(int memberId, int occurrence);
  struct Leaf {
    CAudioEffect* effect;
    CAudioEffChain* parent;
  };
  // Leaves depth first through plain sub-chains; a compound member (or the
  // compound a facade stands for) counts as one leaf.
  void CollectLeaves(std::vector<Leaf>* out);

  // True where the blocks' lock is the one to take: inside a block of this
  // chain, or on the playback thread.
  bool OnBlockSide() const;
  // A look-up: on the settings side under the settings lock only, so a block
  // never waits for it; on the blocks' side under the blocks' lock. The
  // settings side and the blocks each walk the members with a cursor of
  // their own (see Cursor).
  class ReadScope {
   public:
    ReadScope(CAudioEffChain* chain, int reason);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    CAudioEffChain* chain_;
    int reason_;
    bool blockSide_;
  };
  // A change of the member list shuts out the settings side's readers and
  // the blocks: the settings lock first, then the blocks' lock, held only
  // while the list itself changes. Inside a block only the blocks' lock.
  class ChangeScope {
   public:
    ChangeScope(CAudioEffChain* chain, int reason);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    CAudioEffChain* chain_;
    int reason_;
    bool settings_;
  };
  // True where a change of the list is made in play off the blocks' side:
  // the other members play on, and the blocks' lock is held only while the
  // list itself changes.
  bool EditsInPlay() const;
  // The lock a change of the members holds throughout: in play the settings
  // lock alone (the list writes take the blocks' lock for themselves), else
  // the whole ChangeScope.
  class EditScope {
   public:
    EditScope(CAudioEffChain* chain, int reason);
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;
    bool InPlay() const { return inPlay_; }

   private:
    bool inPlay_;
    std::optional<SettingsLockScope> settings_;
    std::optional<ChangeScope> change_;
  };
  // Not on the audio thread, in play: a member that has left the list (no
  // block of the chain reaches it any more) ends its play here between its
  // own blocks (stopped, its fill source cleared, unprepared) and with
  // `release` is let go. (The stream's restart for its latency came with
  // the list it left; see HandOverList.)
  void LetGoInPlay(CAudioEffect* member, bool release);
  // The walking cursor of the calling side: the settings side's while this
  // thread holds the settings lock, else the blocks'.
  int& Cursor() { return HoldsSettingsLock() ? settingsPosition_ : position_; }
  std::vector<int>& CursorStack() { return HoldsSettingsLock() ? settingsPositionStack_ : positionStack_; }

  std::vector<CAudioEffect*> members_;
  int position_ = -1;  // -1: before the first member
  std::vector<int> positionStack_;
  int settingsPosition_ = -1;
  std::vector<int> settingsPositionStack_;
  std::vector<int32_t> idList_;
  CAudioEffect* markerOwner_ = nullptr;
  EffectWorkBufferSet* workBuffers_ = nullptr;
  // The blocks' two lists (see HandOverList) and the one they read; the
  // index and the depths are the blocks' lock holder's.
  std::vector<CAudioEffect*> blockLists_[2];
  int blockList_ = 0;
  int32_t blockReadDepth_ = 0;
  int32_t changeDepth_ = 0;
  // The settings side's: the list it handed over last and its number.
  int settingsList_ = 0;
  uint64_t listSequence_ = 0;
  // (number << 2) | restart << 1 | list of a hand-over no block took yet;
  // 0: none.
  std::atomic<uint64_t> handedList_{0};
  // The number of the last hand-over a block took.
  std::atomic<uint64_t> listTaken_{0};
  // 1 while a block (or the playback thread) reads the blocks' list.
  std::atomic<int32_t> listReaders_{0};
};

class CCompoundEffChain : public CAudioEffChain {
 public:
  CCompoundEffChain(AudioEffectId id, uint32_t switchWord = 0, uint32_t capabilities = 0x3,
                    const TAFXStreamInfo* stream = nullptr);
  CAudioEffect* FindEffect(AudioEffectId id, uint32_t flags) override;
  CAudioEffect* FindNextEffect(AudioEffectId id, uint32_t flags) override;
  const char* GetEffectName() override { return "compound effect base class"; }
  AudioEffectId GetEffectId(int = 0) override { return 3; }
  int GetEffectClass() override { return AFX_CLASS_COMPOUND; }
  int SetProperty(int key, int32_t value) override;
  bool IsOn(int = 0) override { return CAudioEffChain::IsOn(1); }
  bool IsBypassed(int = 0) override { return CAudioEffChain::IsBypassed(1); }
  int GlobalPlayStart(const TAFXStreamInfo* stream) override { return CAudioEffect::GlobalPlayStart(stream); }
  int GlobalPlayStop() override { return CAudioEffect::GlobalPlayStop(); }
  int LocalPlayStart(uint32_t flags) override { return CAudioEffect::LocalPlayStart(flags); }
  int LocalPlayStop() override { return CAudioEffect::LocalPlayStop(); }
  void Reset() override;
  int GetEffectGroup() override { return GetEffectGroupOfId(GetEffectId()); }
  int AssignFrom(CAudioEffect* source, uint32_t flags) override;
  int SetEffectIds(const int32_t*, int) override { return 0; }
  int RemoveIdleEffects(uint32_t) override { return 0; }
};

// A new, empty plain chain (null when memory ran out).
CAudioEffChain* CreateAudioEffectChain(const TAFXStreamInfo* stream);
// A new chain (id 1) with one new effect per non-zero id, in list order; ids
// the factory does not make are skipped. The chain takes the description
// without being started. Null without ids, for a count of 0 or less, or when
// the chain cannot be made.
CAudioEffChain* CreateAudioEffectChain(const int32_t* ids, int count, const TAFXStreamInfo* stream);
// The fill callback of chain members.
int ChainFillCallback(TAFXFillContext* context);
// Applies an insert mode to an effect just inserted into a chain.
void ApplyEffectInsertMode(CAudioEffect* effect, int mode);
