// Bodies of the game requests and the fixed replies, little-endian words by
// offset. Every body starts with the common head: own user id, room id,
// table number, own chair, taken from the application when it is built.
#pragma once

#include "framework/app/AppRecord.h"
#include "net/ServerLinkApp.h"

// The discard request: 360 bytes built, 104 + 4 x count sent.
class GameRequestRecord : public CAppRecord<360> {
public:
    static constexpr DWORD kOffMachineId = 32;
    static constexpr DWORD kMachineIdSize = 32;
    static constexpr DWORD kOffTileCount = 100;
    static constexpr DWORD kOffTiles = 104;
    static constexpr int kMaxTiles = 64;
    // The bytes sent: 104 + 4 x the count (the count kept within the slots).
    DWORD SentLength() const;
};
static_assert(GameRequestRecord::kSize == 360);
static_assert(GameRequestRecord::kOffTiles + 4 * GameRequestRecord::kMaxTiles == GameRequestRecord::kSize);

using DrawBody = CAppRecord<96>;
using PassBody = CAppRecord<40>;
// Peng, chi, gang and their completions.
using ClaimBody = CAppRecord<64>;
using FlowerBody = CAppRecord<44>;
using HuBody = CAppRecord<48>;
using GangReply = CAppRecord<48>;
using GangKindReply = CAppRecord<32>;

// Reply of a draw or a flower: word 1 the tile (-1 none), word 2 its wall
// index, word 3 the claim flags of the drawn tile for the drawer.
class DrawReply : public CAppRecord<32> {
public:
    int GetTile() const { return Int<4>(); }
    void SetTile(int nTile) { SetInt<4>(nTile); }
    int GetWallIndex() const { return Int<8>(); }
    DWORD GetFlags() const { return Word<12>(); }
};
static_assert(DrawReply::kSize == 32);

// How the hu is declared (word 6 of GR_HU).
enum HuSource { HU_ON_DISCARD = 1, HU_SELF_DRAWN = 2, HU_ON_GANG = 4 };

// Writes the common head into words 0-3.
template <DWORD N>
void MJ_PutGameHead(CAppRecord<N>& body, IServerLinkApp* pApp) {
    body.template SetWord<0>(pApp->GetMyUserId());
    body.template SetWord<4>(pApp->GetRoomId());
    body.template SetInt<8>(pApp->GetTableNo());
    body.template SetInt<12>(pApp->GetMySeat());
}

// Builders of each body from the values the view chooses.
void MJ_BuildDiscardRecord(GameRequestRecord& rec, IServerLinkApp* pApp, int nTile);
void MJ_BuildDrawBody(DrawBody& body, IServerLinkApp* pApp);
void MJ_BuildPassBody(PassBody& body, IServerLinkApp* pApp, int nChair, int nTile);
// Peng, peng-take, chi and chi-take: the two own tiles, then -1.
void MJ_BuildPairClaimBody(ClaimBody& body, IServerLinkApp* pApp, int nChair, int nTile, int nOwn1,
                           int nOwn2);
// Gang (form 1 or 2 in word 9; 0 writes no form, as the gang kinds).
void MJ_BuildGangBody(ClaimBody& body, IServerLinkApp* pApp, int nChair, int nTile, const int anOwn[3],
                      int nForm);
void MJ_BuildFlowerBody(FlowerBody& body, IServerLinkApp* pApp, int nTile);
// nGangKind is written only for HU_ON_GANG.
void MJ_BuildHuBody(HuBody& body, IServerLinkApp* pApp, int nChair, int nTile, HuSource source,
                    int nGangKind);
