/*
 * Fills request records for the game: each builder clears the record, writes the common head and
 * then its own words at fixed offsets. The clear must come first, since it would wipe the head and
 * some words are written only in certain cases. Discard and draw repeat table, seat and user id
 * from offset 20, while the other bodies go on with their own values at 16.
 */
#include "mjclient/GameBodies.h"

// A count of 1 gives 108 bytes; 70 is held to 64 and gives 360, the whole record, so the length
// never runs past it.
DWORD GameRequestRecord::SentLength() const {
    int n = Int<kOffTileCount>();
    if (n < 0) n = 0;
    if (n > kMaxTiles) n = kMaxTiles;
    return kOffTiles + 4 * static_cast<DWORD>(n);
}

void MJ_BuildDiscardRecord(GameRequestRecord& rec, IServerLinkApp* pApp, int nTile) {
    rec.Clear();
    MJ_PutGameHead(rec, pApp);
    rec.SetInt<20>(pApp->GetTableNo());
    rec.SetInt<24>(pApp->GetMySeat());
    rec.SetWord<28>(pApp->GetMyUserId());
    rec.SetText<GameRequestRecord::kOffMachineId, GameRequestRecord::kMachineIdSize>(pApp->GetHallUniqueID());
    rec.SetInt<80>(1);
    rec.SetInt<GameRequestRecord::kOffTileCount>(1);
    for (int i = 0; i < GameRequestRecord::kMaxTiles; ++i)
        rec.SetIntAt(GameRequestRecord::kOffTiles + 4 * static_cast<DWORD>(i), -1);
    // Must follow the loop, which sets slot 0 to -1 as well.
    rec.SetInt<GameRequestRecord::kOffTiles>(nTile);
}

void MJ_BuildDrawBody(DrawBody& body, IServerLinkApp* pApp) {
    body.Clear();
    MJ_PutGameHead(body, pApp);
    body.SetInt<20>(pApp->GetTableNo());
    body.SetInt<24>(pApp->GetMySeat());
    body.SetWord<28>(pApp->GetMyUserId());
}

void MJ_BuildPassBody(PassBody& body, IServerLinkApp* pApp, int nChair, int nTile) {
    body.Clear();
    MJ_PutGameHead(body, pApp);
    body.SetInt<16>(nChair);
    body.SetInt<20>(nTile);
}

void MJ_BuildPairClaimBody(ClaimBody& body, IServerLinkApp* pApp, int nChair, int nTile, int nOwn1,
                           int nOwn2) {
    body.Clear();
    MJ_PutGameHead(body, pApp);
    body.SetInt<16>(nChair);
    body.SetInt<20>(nTile);
    body.SetInt<24>(nOwn1);
    body.SetInt<28>(nOwn2);
    body.SetInt<32>(-1);
}

void MJ_BuildGangBody(ClaimBody& body, IServerLinkApp* pApp, int nChair, int nTile, const int anOwn[3],
                      int nForm) {
    body.Clear();
    MJ_PutGameHead(body, pApp);
    body.SetInt<16>(nChair);
    body.SetInt<20>(nTile);
    body.SetInt<24>(anOwn[0]);
    body.SetInt<28>(anOwn[1]);
    body.SetInt<32>(anOwn[2]);
    // Form 0 leaves word 9 as the clear left it.
    if (nForm != 0) body.SetInt<36>(nForm);
}

void MJ_BuildFlowerBody(FlowerBody& body, IServerLinkApp* pApp, int nTile) {
    body.Clear();
    MJ_PutGameHead(body, pApp);
    body.SetInt<16>(nTile);
}

void MJ_BuildHuBody(HuBody& body, IServerLinkApp* pApp, int nChair, int nTile, HuSource source,
                    int nGangKind) {
    body.Clear();
    MJ_PutGameHead(body, pApp);
    body.SetInt<16>(nChair);
    body.SetInt<20>(nTile);
    body.SetInt<24>(source);
    if (source == HU_ON_GANG) body.SetInt<28>(nGangKind);
}
