#include "tools/server/ServerWire.h"

namespace {

int32_t ReadWord(const BYTE* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

int32_t CWireBody::Word(DWORD i) const {
    if (i >= m_nLength / 4) return 0;
    return ReadWord(m_pData + 4 * static_cast<size_t>(i));
}

void CWireRecord::Put(DWORD i, int32_t v) {
    const size_t off = 4 * static_cast<size_t>(i);
    if (off + 4 > m_bytes.size()) return;
    const uint32_t u = static_cast<uint32_t>(v);
    m_bytes[off] = static_cast<BYTE>(u);
    m_bytes[off + 1] = static_cast<BYTE>(u >> 8);
    m_bytes[off + 2] = static_cast<BYTE>(u >> 16);
    m_bytes[off + 3] = static_cast<BYTE>(u >> 24);
}

BOOL SrvReadLogin(const CWireBody& body, CLoginInfo* pOut) {
    if (pOut == nullptr || body.Size() < SrvLoginRecord::SIZE) return FALSE;
    pOut->dwUserId = static_cast<DWORD>(body.Word(SrvLoginRecord::W_USER));
    pOut->nRoom = body.Word(SrvLoginRecord::W_ROOM);
    pOut->nTable = body.Word(SrvLoginRecord::W_TABLE);
    pOut->nSeat = body.Word(SrvLoginRecord::W_SEAT);
    pOut->bLookOn = body.Word(SrvLoginRecord::W_LOOK_ON) != 0 ? TRUE : FALSE;
    return TRUE;
}

std::vector<BYTE> SrvMakeHead(DWORD dwUser, int nRoom, int nTable, int nSeat, DWORD nSize) {
    CWireRecord r(nSize < SrvHead::SIZE ? SrvHead::SIZE : nSize);
    r.Put(SrvHead::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvHead::W_ROOM, nRoom);
    r.Put(SrvHead::W_TABLE, nTable);
    r.Put(SrvHead::W_SEAT, nSeat);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeVersion(int nMajor, int nMinor) {
    CWireRecord r(8);
    r.Put(0, nMajor);
    r.Put(1, nMinor);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeDrawReply(int nTile, int nWallIndex, int nFlags) {
    CWireRecord r(SrvDrawReply::SIZE);
    r.Put(SrvDrawReply::W_TILE, nTile);
    r.Put(SrvDrawReply::W_WALL_INDEX, nWallIndex);
    r.Put(SrvDrawReply::W_FLAGS, nFlags);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeDiscardNotice(DWORD dwUser, int nChair, const int* pBits, int nTile) {
    CWireRecord r(SrvDiscardNotice::SIZE);
    r.Put(SrvDiscardNotice::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvDiscardNotice::W_CHAIR, nChair);
    for (DWORD c = 0; c < 4; ++c) r.Put(SrvDiscardNotice::W_BITS + c, pBits != nullptr ? pBits[c] : 0);
    r.Put(SrvDiscardNotice::W_TILE, nTile);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeDrawNotice(int nChair, int nTile, int nWallIndex) {
    CWireRecord r(SrvDrawNotice::SIZE);
    r.Put(SrvDrawNotice::W_CHAIR, nChair);
    r.Put(SrvDrawNotice::W_TILE, nTile);
    r.Put(SrvDrawNotice::W_WALL_INDEX, nWallIndex);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeClaimRecord(const CClaimFields& f) {
    CWireRecord r(SrvClaimRecord::SIZE);
    r.Put(SrvHead::W_USER, static_cast<int32_t>(f.dwUser));
    r.Put(SrvHead::W_ROOM, f.nRoom);
    r.Put(SrvHead::W_TABLE, f.nTable);
    r.Put(SrvClaimRecord::W_CHAIR, f.nChair);
    r.Put(SrvClaimRecord::W_OTHER, f.nOther);
    r.Put(SrvClaimRecord::W_TILE, f.nTile);
    for (DWORD i = 0; i < 3; ++i) r.Put(SrvClaimRecord::W_OWN + i, f.nOwn[i]);
    r.Put(SrvClaimRecord::W_REPLACEMENT, f.nReplacement);
    r.Put(SrvClaimRecord::W_WALL_INDEX, f.nWallIndex);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeGangNotice(int nChair, int nFrom, int nTile, int nKind) {
    CWireRecord r(SrvGangNotice::SIZE);
    r.Put(SrvGangNotice::W_CHAIR, nChair);
    r.Put(SrvGangNotice::W_FROM, nFrom);
    r.Put(SrvGangNotice::W_TILE, nTile);
    r.Put(SrvGangNotice::W_KIND, nKind);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeFlowerNotice(DWORD dwUser, int nRoom, int nTable, int nChair, int nFlower,
                                      int nReplacement, int nWallIndex) {
    CWireRecord r(SrvFlowerNotice::SIZE);
    r.Put(SrvHead::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvHead::W_ROOM, nRoom);
    r.Put(SrvHead::W_TABLE, nTable);
    r.Put(SrvFlowerNotice::W_CHAIR, nChair);
    r.Put(SrvFlowerNotice::W_FLOWER, nFlower);
    r.Put(SrvFlowerNotice::W_REPLACEMENT, nReplacement);
    r.Put(SrvFlowerNotice::W_WALL_INDEX, nWallIndex);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeWelfareConfig(int nActivity, int64_t tNow) {
    CWireRecord r(SrvWelfareConfig::SIZE);
    r.Put(SrvWelfareConfig::W_ACTIVITY, nActivity);
    r.Put(SrvWelfareConfig::W_STATUS, SrvWelfareConfig::STATUS_NOT_GRANTING);
    r.Put(SrvWelfareConfig::W_RECORD_TIME, static_cast<int32_t>(tNow));
    return r.Bytes();
}

std::vector<BYTE> SrvMakeTableMessage(int nRoom, DWORD dwSender, DWORD dwKind, const BYTE* pData,
                                      DWORD nData) {
    if (pData == nullptr) nData = 0;
    CWireRecord r(SrvTableMessage::HEAD + nData);
    r.Put(SrvTableMessage::W_ROOM, nRoom);
    r.Put(SrvTableMessage::W_USER, static_cast<int32_t>(dwSender));
    r.Put(SrvTableMessage::W_KIND, static_cast<int32_t>(dwKind));
    r.Put(SrvTableMessage::W_LENGTH, static_cast<int32_t>(nData));
    std::vector<BYTE>& out = r.Bytes();
    for (DWORD i = 0; i < nData; ++i) out[SrvTableMessage::HEAD + i] = pData[i];
    return out;
}
