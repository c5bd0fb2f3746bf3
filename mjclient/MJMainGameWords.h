// The record words, notice ids and small helpers that the parts of the table
// view (MJMainGame*.cpp and the pieces it owns) share.
#pragma once

#include "framework/app/GameFrameApp.h"
#include "mjclient/MJSpriteNames.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "platform/base/WinTypes.h"

// The own seat's position and its turn arrow's frame.
inline constexpr int kOwnPosition = 3;
inline constexpr int kOwnArrow = 6;

// Offer records by action code, and their words.
inline constexpr int kOfferPeng = 1;
inline constexpr int kOfferGang = 2;
inline constexpr int kOfferChi = 3;
inline constexpr int kOfferHu = 4;
inline constexpr int kOfferChair = 0;
inline constexpr int kOfferTile = 1;
inline constexpr int kOfferList = 3;
inline constexpr int kOfferAvailable = 35;
inline constexpr int kOfferGangKind = 39;
inline constexpr int kListSize = 32;

// The notice that carries the player's answer to a view-hand request.
inline constexpr DWORD kNoticeAnswerViewHand = 80000007;
// The bytes of a table message before its data.
inline constexpr DWORD kTableMessageHead = 20;

using mjsprite::IsPosition;

// Word k of a record.
inline int Word(const BYTE* p, int k) {
    return static_cast<int>(MJ_ReadU32(p + 4 * k));
}
inline void PutWord(BYTE* p, int k, int n) {
    MJ_WriteU32(p + 4 * k, static_cast<DWORD>(n));
}
inline bool IsPresent(const CMJTileSprite* p) {
    return p != nullptr && p->m_bShown != 0;
}
inline bool IsStanding(const CMJTileSprite* p) {
    return IsPresent(p) && p->m_bInHandRow != 0;
}
inline BOOL LooksOn(CGameFrameApp* pApp) {
    return pApp != nullptr && pApp->IsLookOn() ? TRUE : FALSE;
}
inline BOOL Plays(CGameFrameApp* pApp) {
    return pApp != nullptr && !pApp->IsLookOn() ? TRUE : FALSE;
}
// A coordinate cut towards zero, as a whole number and as a double.
inline int Whole(double d) {
    return static_cast<int>(d);
}
inline double Trunc(double d) {
    return static_cast<double>(static_cast<long long>(d));
}
