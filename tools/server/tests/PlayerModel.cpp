/*
 * Plays one seat of a mahjong table as a state machine with no connection of its own: notices and
 * replies go in, and the requests to send next come out. It keeps its own copy of the hand and
 * changes it as requests are accepted, then compares that copy with the hand in the server's
 * result notice. Tiles that enter by a reply pass through AfterTake, which declares a win or lets
 * Act choose a flower or a discard. Requests carry their tiles in the body, and OnReply reads them
 * back from there, so a caller must pass the request that was answered. The first mismatch is kept
 * as an error text and play goes on.
 */
#include "tools/server/tests/PlayerModel.h"

#include <algorithm>
#include <cstdint>

#include "rules/MJTiles.h"
#include "tools/server/BotHand.h"

namespace {

// Bodies are little-endian 32-bit words addressed by word index, not byte offset. A word that
// doesn't fit whole is dropped: in a body of 108 bytes word 26 ends exactly at the end, and word
// 27 is ignored.
void Put(std::vector<BYTE>& b, size_t word, int32_t v) {
    const size_t off = 4 * word;
    if (off + 4 > b.size()) return;
    const uint32_t u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(u >> (8 * i));
}

// A word past the end reads as -1, the same value that stands for no tile, so a short body looks
// like empty tile slots.
int32_t Get(const std::vector<BYTE>& b, size_t word) {
    const size_t off = 4 * word;
    if (off + 4 > b.size()) return -1;
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[off + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// The two constants differ in unit: this one is a kind as Kind() returns it, the next is a tile
// number that must still go through Kind().
constexpr int kRedDragonKind = 35;
constexpr int kNorthWind = 111;

// The turn runs downwards through the seats: after seat 2 comes (2 + 3) % 4 = 1, and after seat 0
// comes 3.
int NextSeat(int s) {
    return (s + 3) % 4;
}

}  // namespace

CPlayerModel::CPlayerModel(DWORD dwUser, int nRoom, int nTable, int nSeat)
    : m_dwUser(dwUser), m_nRoom(nRoom), m_nTable(nTable), m_nSeat(nSeat) {}

// Tile numbers run from 0 to 135; anything else, including the -1 of a missing word, has kind -1.
int CPlayerModel::Kind(int nTile) const {
    return nTile >= 0 && nTile < 136 ? MJ_GetTileKind(nTile, 3) : -1;
}

std::vector<int> CPlayerModel::HeldOfKind(int nKind) const {
    std::vector<int> out;
    for (int t : m_hand)
        if (Kind(t) == nKind) out.push_back(t);
    return out;
}

// The kinds Act avoids discarding. The wild kind counts here too, although Act never sends it as a
// flower.
BOOL CPlayerModel::IsFlowerKind(int nKind) const {
    return nKind == kRedDragonKind || nKind == m_nPiziKind || nKind == m_nWildKind ? TRUE : FALSE;
}

// A missing tile is recorded as a failure and leaves the hand unchanged, so the model can go on.
void CPlayerModel::Remove(int nTile) {
    auto it = std::find(m_hand.begin(), m_hand.end(), nTile);
    if (it == m_hand.end()) {
        Fail("tile " + std::to_string(nTile) + " left a hand that did not hold it");
        return;
    }
    m_hand.erase(it);
}

// Only the first failure is kept, since later ones are often just its consequences.
void CPlayerModel::Fail(const std::string& what) {
    if (m_error.empty()) m_error = "seat " + std::to_string(m_nSeat) + ": " + what;
}

// ---- bodies ----

std::vector<BYTE> CPlayerModel::Head(DWORD nSize) const {
    // Words not set later stay 0, and 0 is a valid tile number, so an absent tile has to be
    // written as -1.
    std::vector<BYTE> b(nSize, 0);
    Put(b, 0, static_cast<int32_t>(m_dwUser));
    Put(b, 1, m_nRoom);
    Put(b, 2, m_nTable);
    Put(b, 3, m_nSeat);
    return b;
}

// The tile goes in word 26, where OnReply finds it again to take it out of the hand once the
// server accepts.
CModelRequest CPlayerModel::Discard(int nTile) const {
    CModelRequest r{222080, Head(108), TRUE};
    Put(r.body, 5, m_nTable);
    Put(r.body, 6, m_nSeat);
    Put(r.body, 7, static_cast<int32_t>(m_dwUser));
    Put(r.body, 20, 1);
    Put(r.body, 25, 1);
    Put(r.body, 26, nTile);
    return r;
}

CModelRequest CPlayerModel::Draw() const {
    CModelRequest r{229000, Head(96), TRUE};
    Put(r.body, 5, m_nTable);
    Put(r.body, 6, m_nSeat);
    Put(r.body, 7, static_cast<int32_t>(m_dwUser));
    return r;
}

CModelRequest CPlayerModel::Pass(int nDiscarder, int nTile) const {
    CModelRequest r{229005, Head(40), FALSE};
    Put(r.body, 4, nDiscarder);
    Put(r.body, 5, nTile);
    return r;
}

// Words 5 to 8 hold the claimed tile and the own tiles that go with it. OnReply removes the own
// tiles by these positions, so the layout must stay in step with it.
CModelRequest CPlayerModel::ClaimBody(DWORD dwCode, int nOther, int nTile, int a, int b, int c, int nForm,
                                      BOOL bWaits) const {
    CModelRequest r{dwCode, Head(64), bWaits};
    Put(r.body, 4, nOther);
    Put(r.body, 5, nTile);
    Put(r.body, 6, a);
    Put(r.body, 7, b);
    Put(r.body, 8, c);
    Put(r.body, 9, nForm);
    return r;
}

CModelRequest CPlayerModel::Flower(int nTile) const {
    CModelRequest r{229060, Head(44), TRUE};
    Put(r.body, 4, nTile);
    return r;
}

// nWay is 1 for a win on another seat's discard and 2 for a self-drawn one; OnReply tells the two
// apart by word 6 when a win is refused.
CModelRequest CPlayerModel::Hu(int nFrom, int nTile, int nWay) const {
    CModelRequest r{229080, Head(48), TRUE};
    Put(r.body, 4, nFrom);
    Put(r.body, 5, nTile);
    Put(r.body, 6, nWay);
    return r;
}

CModelRequest CPlayerModel::Ready() const {
    return CModelRequest{201160, Head(32), FALSE};
}

// ---- play ----

std::vector<CModelRequest> CPlayerModel::Start() {
    return {Ready()};
}

// A seat may act only with 3n + 2 tiles, such as 14, or 11 after one meld. One flower is sent at a
// time: its reply brings the replacement through AfterTake, which calls Act again until no flower
// is left.
std::vector<CModelRequest> CPlayerModel::Act() {
    if (m_hand.size() % 3 != 2) {
        Fail("asked to act with " + std::to_string(m_hand.size()) + " tiles");
        return {};
    }
    for (int t : m_hand) {
        const int k = Kind(t);
        if (k == kRedDragonKind || k == m_nPiziKind) return {Flower(t)};
    }
    int pick = m_bAimAtWin ? NearestWinDiscard() : m_nLastTaken;
    // The pick can be -1, a flower kind or a tile already gone; then the first ordinary tile is
    // taken, or the front tile if the hand has none.
    if (pick < 0 || IsFlowerKind(Kind(pick)) ||
        std::find(m_hand.begin(), m_hand.end(), pick) == m_hand.end()) {
        pick = m_hand.front();
        for (int t : m_hand)
            if (!IsFlowerKind(Kind(t))) {
                pick = t;
                break;
            }
    }
    return {Discard(pick)};
}

// Tries each tile that isn't wild as the discard, rates the hand that remains with SrvBotReach and
// keeps the one SrvBotCloser prefers. Returns -1 when there is no such tile, and Act then falls
// back.
int CPlayerModel::NearestWinDiscard() const {
    CBotHand hand;
    for (int t : m_hand) {
        const int k = Kind(t);
        if (k == m_nWildKind)
            ++hand.nWild;
        else if (k != kRedDragonKind && k != m_nPiziKind && k > 0)
            ++hand.counts[k];
    }
    // The meld count follows from the hand size: 14 tiles give 4 - 14 / 3 = 0, 11 give 1, and 2
    // give 4.
    hand.nMelds = 4 - static_cast<int>(m_hand.size()) / 3;
    for (int k : m_meldKinds) {
        // One bit per class of tile: kinds below 10 set bit 0, a kind such as 25 sets bit 2 (25 /
        // 10 = 2), and kinds from 31 up set bit 3. A single meld that isn't of a 258 kind clears
        // bMelds258 for good.
        hand.dwMeldClasses |= k >= 31 ? 8u : 1u << (k / 10);
        hand.bMelds258 = hand.bMelds258 && MJ_IsKind258(k);
    }
    // Only the own hand is subtracted; discards and melds on the table still count as unseen. This
    // is done before a discard is tried, so the tile given up stays counted as seen.
    for (int k = 1; k <= MJ_MAX_KIND; ++k) hand.unseen[k] = 4 - hand.counts[k];
    int best = -1;
    CBotReach bestReach;
    for (int t : m_hand) {
        const int k = Kind(t);
        if (k == m_nWildKind || k <= 0) continue;
        CBotHand h = hand;
        // Flower kinds were never added to counts, so taking one off would leave a negative count.
        if (k != kRedDragonKind && k != m_nPiziKind) --h.counts[k];
        const CBotReach r = SrvBotReach(h);
        if (best < 0 || SrvBotCloser(r, bestReach)) {
            best = t;
            bestReach = r;
        }
    }
    return best;
}

// Common end of a draw, a flower replacement and a gang's replacement. The tile joins the hand
// before the flags are looked at, and bit 8 makes the seat declare a self-drawn win instead of
// discarding.
std::vector<CModelRequest> CPlayerModel::AfterTake(int nTile, int nFlags) {
    m_nLastTaken = nTile;
    if (nTile >= 0) m_hand.push_back(nTile);
    if (nFlags & 8) return {Hu(m_nSeat, nTile, 2)};
    return Act();
}

std::vector<CModelRequest> CPlayerModel::OnNotify(DWORD dwCode, const std::vector<BYTE>& body) {
    switch (dwCode) {
        case 211040: {  // round start: the own view
            m_hand.clear();
            for (size_t i = 0; i < 32; ++i) {
                const int t = Get(body, 53 + i);
                if (t >= 0) m_hand.push_back(t);
            }
            // Both special kinds must be set before Act below, which sorts flowers from discards
            // by them.
            m_nWildKind = Kind(Get(body, 34));
            int riff = Get(body, 36);
            if (Kind(riff) == kRedDragonKind) riff = kNorthWind;
            m_nPiziKind = Kind(riff);
            m_bInHand = TRUE;
            m_bHasPendingTake = FALSE;
            m_nLastDiscarder = -1;
            m_meldKinds.clear();
            m_nLastTaken = m_hand.empty() ? -1 : m_hand.back();
            // Word 11 names the seat that acts first; it already holds its extra tile and so
            // discards without a draw.
            if (Get(body, 11) == m_nSeat) return Act();
            return {};
        }
        case 222170: {  // a discard
            const int d = Get(body, 1), tile = Get(body, 21),
                      bits = Get(body, 6 + static_cast<size_t>(m_nSeat));
            m_nLastDiscarder = d;
            m_nLastTile = tile;
            if (d == m_nSeat) {  // the server discarded for this seat
                Remove(tile);
                return {};
            }
            // Zero bits mean this seat has nothing to decide and stays silent. Otherwise it must
            // answer, with the strongest claim it can make (win, then gang, then pair) or with a
            // pass.
            if (bits == 0) return {};
            const std::vector<int> same = HeldOfKind(Kind(tile));
            if (m_bClaim && (bits & 8)) return {Hu(d, tile, 1)};
            if (m_bClaim && (bits & 2) && same.size() >= 3)
                return {ClaimBody(229015, d, tile, same[0], same[1], same[2], 1, TRUE)};
            // The first request isn't waited for; the second is, and its reply moves the tiles.
            if (m_bClaim && (bits & 1) && same.size() >= 2)
                return {ClaimBody(229010, d, tile, same[0], same[1], -1, 0, FALSE),
                        ClaimBody(229025, d, tile, same[0], same[1], -1, 0, TRUE)};
            return {Pass(d, tile)};
        }
        case 229165:  // the claims are over
            if (!m_bInHand) return {};
            if (m_bHasPendingTake) {
                // Cleared before resending, so that another wait reply can set it again.
                m_bHasPendingTake = FALSE;
                return {m_pendingTake};
            }
            // The size check keeps a seat that already holds its extra tile from drawing twice.
            if (m_nLastDiscarder >= 0 && NextSeat(m_nLastDiscarder) == m_nSeat && m_hand.size() % 3 == 1)
                return {Draw()};
            return {};
        case 229160:  // a draw; the own one only when the server drew for this seat
            if (Get(body, 0) == m_nSeat) {
                const int t = Get(body, 1);
                if (t < 0 || t >= 136)
                    Fail("own draw notice without the tile");
                else if (m_hand.size() % 3 == 1)
                    m_hand.push_back(t);
            }
            return {};
        case 211080: {  // the result: the hand the server kept must be the one kept here
            std::vector<int> theirs;
            for (size_t i = 0; i < 32; ++i) {
                // Each seat has 32 words from word 176 on, so seat 1 starts at word 208; negative
                // words are empty slots.
                const int t = Get(body, 176 + 32 * static_cast<size_t>(m_nSeat) + i);
                if (t >= 0) theirs.push_back(t);
            }
            std::vector<int> mine = m_hand;
            const BOOL bWon = Get(body, 129 + static_cast<size_t>(m_nSeat)) != 0;
            // A win on a discard puts the winning tile into the winner's hand.
            const int winTile = Get(body, 135);
            // The tile is added only if the server's hand is exactly one longer and the tile isn't
            // held yet; after a self-drawn win it is already there.
            if (bWon && theirs.size() == mine.size() + 1 &&
                std::find(mine.begin(), mine.end(), winTile) == mine.end())
                mine.push_back(winTile);
            // Sorted copies are compared because the two sides may hold the tiles in different
            // order.
            std::sort(theirs.begin(), theirs.end());
            std::sort(mine.begin(), mine.end());
            if (theirs != mine) Fail("the result's hand differs from the hand kept");
            if (bWon) ++m_nWins;
            m_bInHand = FALSE;
            m_bHasPendingTake = FALSE;
            ++m_nHandsEnded;
            return {};
        }
        default:
            return {};
    }
}

std::vector<CModelRequest> CPlayerModel::OnReply(const CModelRequest& req, DWORD dwResult,
                                                 const std::vector<BYTE>& body) {
    const auto w = [&](size_t i) { return Get(req.body, i); };
    switch (req.dwCode) {
        case 222080:
            if (dwResult == 10) {
                Remove(w(26));
                m_nLastTaken = -1;
                m_nLastDiscarder = m_nSeat;  // the own discard is not echoed
                m_nLastTile = w(26);
                ++m_nDiscards;
            } else if (m_bInHand) {
                // A refusal counts as a failure only while the hand runs; the result notice may
                // have ended it before the reply came.
                Fail("discard refused: " + std::to_string(dwResult));
            }
            return {};
        case 229000:
            if (dwResult == 10) return AfterTake(Get(body, 1), Get(body, 3));
            return {};
        case 229060:
            if (dwResult != 10) {
                Fail("flower refused: " + std::to_string(dwResult));
                return {};
            }
            Remove(w(4));
            if (Get(body, 1) < 0) return {};  // no replacement: the wall is empty
            return AfterTake(Get(body, 1), Get(body, 3));
        case 229025:
        case 229045:
        case 229080:
            if (dwResult == 210050) {  // wait: take again when the claims are over
                // The whole request is kept, and the notice that ends the claims sends it again
                // unchanged. No tile has left the hand yet.
                m_pendingTake = req;
                m_bHasPendingTake = TRUE;
                return {};
            }
            if (dwResult != 10) {
                // A self-drawn win the server refused leaves the turn with this seat.
                if (req.dwCode == 229080 && w(6) == 2) return Act();
                return {};
            }
            // An accepted win changes nothing here; the result notice counts it and checks the
            // hand.
            if (req.dwCode == 229080) return {};
            ++m_nClaims;
            m_meldKinds.push_back(Kind(w(5)));
            Remove(w(6));
            Remove(w(7));
            // A gang gives up three tiles and takes a replacement: 13 - 3 + 1 = 11. A pair claim
            // gives up two, 13 - 2 = 11, so it can act at once without drawing.
            if (req.dwCode == 229045) {
                Remove(w(8));
                return AfterTake(Get(body, 1), Get(body, 3));
            }
            m_nLastTaken = -1;
            return Act();
        case 229015:  // the gang's first step: then its completion
            // The completion repeats the discarder and tiles of the first step; the hand changes
            // only when this second request is accepted.
            if (dwResult == 10) return {ClaimBody(229045, w(4), w(5), w(6), w(7), w(8), 0, TRUE)};
            return {Pass(w(4), w(5))};
        default:
            return {};
    }
}
