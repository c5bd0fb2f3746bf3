// The hall's window, on Linux: a private local channel (an AF_UNIX
// SOCK_SEQPACKET socket pair) whose client end the hall hands to the client
// as an inherited descriptor. The client registers that descriptor as the
// hall's window; its number is the hall's window id (command-line field 4).
// Then, for that one window id:
//  - IsWindow: the channel is open and the hall has not hung up;
//  - SendMessage / SendMessageTimeout (WM_COPYDATA only): one datagram and a
//    wait for the hall's acknowledgement of its sequence number, on the
//    platform clock; a send to a closed channel fails at once;
//  - PostMessage: one datagram, no answer;
//  - FindWindow of the hall's window class: the hall's window while it is open.
// Records from the hall arrive as WM_COPYDATA posted to the window registered
// for their code (wParam the hall's window, lParam a COPYDATASTRUCT that the
// queue owns and frees after dispatch). They are taken only from a peer whose
// user id is ours.
//
// Every datagram is a 24-byte header of little-endian words and its bytes:
//   0 kind (HALL_DG_*), 4 code (WM_COPYDATA's dwData or the posted message),
//   8 wParam, 12 lParam, 16 sequence, 20 byte count, then the bytes.
// An acknowledgement carries the sequence it answers and the result in wParam.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinDefs.h"

constexpr DWORD HALL_DG_COPYDATA = 1;
constexpr DWORD HALL_DG_POST = 2;
constexpr DWORD HALL_DG_ACK = 3;
constexpr DWORD HALL_DG_HEADER_SIZE = 24;
// Larger records than the start data never cross the channel.
constexpr DWORD HALL_DG_MAX_BYTES = 64 * 1024;

// The hall's window class (FindWindow answers the channel for it).
inline constexpr char HALL_WINDOW_CLASS[] = "ZiraZevaFrame";

// ---- the client's end ------------------------------------------------------------

// Takes the inherited descriptor as the hall's window and starts reading it.
// Null (nothing kept, a log line) when it is no local sequenced-packet
// socket, its peer runs as another user, or a channel is already open. The
// descriptor stays inheritable, so a program started again keeps it.
HWND PlatOpenHallChannel(int fd);
// Stops reading and closes the descriptor; every send then fails at once.
void PlatCloseHallChannel();
// The hall's window id while a channel is registered (open or hung up), else null.
HWND PlatGetHallWindow();
// Where the hall's records go: dwCode to hWnd (null removes the route). A
// record whose code has no route is dropped with a log line and answered 0.
void PlatSetHallRoute(DWORD dwCode, HWND hWnd);
// Receives the channel's log lines (never a record's bytes); null: none.
typedef void (*HALLLOGPROC)(const char* pszLine);
void PlatSetHallLog(HALLLOGPROC pfnLog);

// ---- the hall's end (the stand-in hall and tests) ----------------------------------

// A socket pair: the hall's end closes on exec, the client's end is inherited.
BOOL PlatMakeHallPair(int* pHallEnd, int* pClientEnd);
// One datagram; FALSE when the peer is gone or the datagram is too long.
BOOL PlatHallSendRaw(int fd, const void* pData, size_t nLength);
// Waits up to dwMs (real time) for one datagram: its length, 0 when the peer
// hung up, -1 on time-out, -2 for a datagram over nCapacity or an error.
int PlatHallRecvRaw(int fd, void* pBuffer, size_t nCapacity, DWORD dwMs);
// TRUE when the peer of a local socket runs as the calling user.
BOOL PlatHallPeerIsSameUser(int fd);
void PlatCloseHallEnd(int fd);

// Internal to the window layer: the hooks of IsWindow, FindWindow, the sends and posts.
namespace winimpl {
bool IsHallWindowId(HWND hWnd);
BOOL HallIsAlive();
BOOL HallPost(UINT uMsg, WPARAM wParam, LPARAM lParam);
// FALSE with the last error set when the send fails or is not answered in time.
BOOL HallSend(UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD dwTimeoutMs, LRESULT* pResult);
}  // namespace winimpl
