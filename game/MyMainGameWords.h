// The record words, notice ids and small helpers that the parts of this
// game's view (MyMainGame*.cpp and the pieces it owns) share.
#pragma once

#include "engine/controls/Button.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "platform/base/WinTypes.h"
#include "platform/win/Cursor.h"

// ---- seats and tiles
// The turn arrow's frame of the position that plays after the own seat.
inline constexpr int kNextArrow = 4;
inline constexpr int kLastTile = 135;
// A red dragon, its kind, and what stands for a red-dragon riff tile: the
// honour of the kind before it.
inline constexpr int kRedDragonTile = 112;
inline constexpr int kRedDragonKind = 35;
inline constexpr int kRiffStandIn = 111;
// Kinds with a wild substitute.
inline constexpr int kSubstituteKinds = 49;
// The tiles of a kind-4 gang.
inline constexpr int kKind4Tiles = 3;
// The depth of a tile laid or thrown from a hand.
inline constexpr int kThrownDepth = 3000;
// 2 to the 30th is the largest power of two an int holds.
inline constexpr int kMaxExponent = 30;

// ---- this game's notices of the view that the buttons and the animation send
inline constexpr DWORD kNoticePengAnimEnd = 80001171;
inline constexpr DWORD kNoticeGangAnimEnd = 80001172;
inline constexpr DWORD kNoticeVoiceButton = 80001173;
inline constexpr DWORD kNoticeWildGang = 80001174;
inline constexpr DWORD kNoticeWildNoGang = 80001175;
inline constexpr DWORD kNoticeSuo = 80001176;
inline constexpr DWORD kNoticeWelfare = 80001179;

// ---- the claim bar: action codes, click modes and the offer records' words
inline constexpr int kActionGang = 2;
inline constexpr int kActionPass = 5;
inline constexpr int kModeNone = 0;
inline constexpr int kModeGang = 2;
// The click mode in which own tile clicks pick the chi tiles.
inline constexpr int kModeChi = 3;
// Offer records past those of the table client (MJMainGameWords.h).
inline constexpr int kOfferSuo = 6;
inline constexpr int kOfferCount = 2;

// ---- bodies of the server's notices: a claim, a draw
inline constexpr int kClaimBytes = 64;
inline constexpr int kClaimChair = 3;
inline constexpr int kClaimTile = 5;
inline constexpr int kDrawBytes = 32;
inline constexpr int kDrawTile = 1;
// A replacement draw's notice is fed to the view this long after the tile it replaces.
inline constexpr DWORD kReplacementDelayMs = 200;
// Where the table state keeps the seat view's flower lists and counts.
inline constexpr int kStateFlowers = 4980;
// A wild tile waits for its decision (bit of the table status word).
inline constexpr DWORD kStatusWildWaiting = 0x10000000;

// ---- objects
inline constexpr DWORD kFollowAll = 0x1bc0eb;
inline constexpr DWORD kButtonBodyFlags = 4;

// ---- helpers
inline bool IsTile(int n) {
    return n >= 0 && n <= kLastTile;
}
inline bool IsPos(int p) {
    return p >= 0 && p < 4;
}
inline bool IsUsable(Button* pButton) {
    return pButton != nullptr && pButton->IsVisible() && pButton->IsInputEnabled();
}
inline void HideAndRefresh(BaseObject* pObject) {
    if (pObject == nullptr) return;
    pObject->Hide();
    pObject->Refresh();
}
// This game's own connection, which sends the game's requests.
inline CGameRequestClient* LinkOf(CGameFrameApp* pApp) {
    return pApp != nullptr ? dynamic_cast<CGameRequestClient*>(pApp->GetServerLink()) : nullptr;
}

// The platform's busy cursor while a request blocks, the previous one back
// on every return.
class CWaitCursor {
public:
    CWaitCursor() : m_hPrevious(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { SetCursor(m_hPrevious); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};
