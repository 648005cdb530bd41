#pragma once
// The inter-program sync messages ("CmSyncMessage") between this program
// and its peers: a table of at most ten peers with a kind word each, the
// codes the peers exchange, and the burner-answered flag.
//
// A peer is whatever can carry a message to the other program: the
// transport registers the peer with a delivery function and hands every
// message it receives from that peer to CmSyncReceived. File paths travel
// as text (where another system would pass a global atom), so there is no
// atom to create or release. No Qt here: the engine calls this.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;

inline constexpr const char* kCmSyncMessageName = "CmSyncMessage";
inline constexpr int kCmSyncMaxPeers = 10;

// Codes.
inline constexpr int CM_POSITION = 100;   // value: the cursor in ms, as the peer counts time
inline constexpr int CM_START = 102;      // the transport started
inline constexpr int CM_STOP = 103;       // the transport stopped
inline constexpr int CM_RANGE_START = 106;  // value: first sample of the region
inline constexpr int CM_RANGE_END = 107;
inline constexpr int CM_ZOOM_START = 111;   // value: first sample shown
inline constexpr int CM_ZOOM_END = 112;
inline constexpr int CM_DRAW_WAVE = 113;
inline constexpr int CM_EDIT_FILE = 300;     // text: the wave file to edit
inline constexpr int CM_EDIT_CLOSED = 302;   // text: a project header path
inline constexpr int CM_FILE_CLOSED = 303;   // text: the path of a file no longer open
inline constexpr int CM_EDIT_SAVED = 304;    // text: a project header path
inline constexpr int CM_LOAD_CD_PROJECT = 309;  // sent: a disc project file path
inline constexpr int kCmSyncAreYouBurner = 503; // sent: are you the burning program and ready?
inline constexpr int kCmSyncBurnerReady = 504;  // received: yes
inline constexpr int kCmSyncBurnFile = 506;     // sent: one path in double quotes

// Delivers one message to the peer; false when it could not be delivered.
using CmSyncDelivery = std::function<bool(int code, const std::string& text)>;

struct CmSyncPeer {
  int id = 0;
  uint32_t kind = 0;          // 0: a program of the burner family
  bool burnerWindow = false;  // the peer's window is the burning program's
};

// Adds a peer; its id, or 0 when the table is full or no delivery is given.
int RegisterCmSyncPeer(uint32_t kind, bool burnerWindow, CmSyncDelivery deliver);
void UnregisterCmSyncPeer(int id);
std::vector<CmSyncPeer> GetCmSyncPeers();
// Sends a message to one peer; false for an unknown peer or a failed delivery.
bool SendCmSync(int peer, int code, const std::string& text);
// What the inter-program handler does with a message from a peer: code 504
// sets the burner-answered flag.
void CmSyncReceived(int peer, int code, const std::string& text);
bool CmSyncBurnerAnswered();
void ClearCmSyncBurnerAnswered();
// What the shell does with a finished external edit (302 with release,
// 304 without) and after a peer left the table; set once at start.
using CmSyncEditDoneHandler = std::function<void(const std::string& path, bool release)>;
using CmSyncPeerGoneHandler = std::function<void(uint32_t kind)>;
void SetCmSyncEditDoneHandler(CmSyncEditDoneHandler handler);
void SetCmSyncPeerGoneHandler(CmSyncPeerGoneHandler handler);
// What the shell does with the other codes a peer sends (a file to edit,
// its range and section, the wave drawing); set once at start.
using CmSyncRequestHandler = std::function<void(int code, const std::string& text)>;
void SetCmSyncRequestHandler(CmSyncRequestHandler handler);
// Sends code 300 with the path to every peer (nothing while sync is off);
// the number of peers it reached.
int SendEditFileToPeers(const std::string& path);

// Whether sync with peers is switched off (no message is sent then).
void SetCmSyncEnabled(bool enabled);
bool IsCmSyncEnabled();

// Tells every peer that the edit of a file was closed (code 302 with the
// path given the header extension ".HDP").
void NotifyPeersEditClosed(const std::string& path);
// Tells every peer that a file this program had open was closed (code 303,
// the path as it is).
void NotifyPeersFileClosed(const std::string& path);
// Tells every peer that a file was saved (code 304, path with ".HDP").
void NotifyPeersFileSaved(const std::string& path);
// The transport tells every peer that play (or a recording) started or
// stopped; nothing while sync is off. A stop suppressed once (a start that
// came from a peer, which stops itself) is swallowed.
void SyncSendStart();
void SyncSendStop();
// The active pane's visible section in milliseconds, as the synchronised
// programs count time, after the view zoomed. This program sends it to no
// peer (a peer asks for its zoom by CM_ZOOM_START / CM_ZOOM_END); false
// without a project or tracks.
bool SyncSendVisibleSection(const ProjektInfo* project, int64_t* startMs = nullptr, int64_t* endMs = nullptr);
void SuppressNextSyncStop();
// The factor between project time and a peer's time (1.0 normal; 0 is
// taken as 1.0, as a settings file that never held one gives it).
void SetCmSyncSpeedFactor(double factor);
[[nodiscard]] double CmSyncSpeedFactor();
// Code 100 with ms / speed factor, truncated, to every peer; nothing while
// sync is off.
void SyncSendPosition(int64_t ms);
// The cursor (the range start) of the project for the peers, in ms at the
// project's rate; nothing without a project.
void SyncSendCursorPosition(const ProjektInfo* project);

// Lets the project model tell the peers when an edit of a file closes
// (the shell hook notifyPeersEditClosed); called once at start-up.
void InstallCmSyncShellHook();

}  // namespace rx
