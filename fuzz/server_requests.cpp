// Requests as four untrusted clients send them, against a server table in
// play: bodies of any length with mostly real seats and tiles, players
// leaving, time passing. After every step every tile is in one place and
// every hand's kind counts match its tiles; no request is answered twice or
// answered when it did not wait; no message shows a seat a tile it may not
// see.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/base/Clock.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerTable.h"
#include "util/YskUtil.h"

namespace {

// Hands out the fuzz input one byte at a time and yields 0 once it is used up. The main loop tests
// More only between steps, so a step begun near the end still completes, padded with zeros.
struct Reader {
    const uint8_t* p;
    size_t n;
    bool More() const { return n > 0; }
    int Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // Mostly tiles, seats and small numbers; sometimes anything.
    int32_t Word() {
        // A first byte of 137 gives 1, and 201 also gives 1, from the seat range. From 250 up, two
        // more bytes fill the top and bottom of the word, so it can be negative or far outside the
        // tile ids.
        const int b = Byte();
        if (b < 200) return b % 136;
        if (b < 250) return b % 4;
        return static_cast<int32_t>(static_cast<uint32_t>(Byte()) << 24 | static_cast<uint32_t>(Byte()));
    }
};

constexpr DWORD kCodes[] = {SRV_GR_DISCARD,    SRV_GR_DRAW,       SRV_GR_PASS,          SRV_GR_PENG,
                            SRV_GR_GANG,       SRV_GR_CHI,        SRV_GR_PENG_TAKE,     SRV_GR_CHI_TAKE,
                            SRV_GR_GANG_KIND1, SRV_GR_GANG_KIND2, SRV_GR_GANG_KIND3,    SRV_GR_FLOWER,
                            SRV_GR_HU,         SRV_GR_GANG_KIND4, SRV_GR_TABLE_MESSAGE, 229999};

// Receives what the table sends and aborts on a broken rule. The callbacks read the rules through
// pTable, so it has to be set before the first player enters.
class CHost : public ITableHost {
public:
    CServerTable* pTable = nullptr;
    // Replies sent so far, keyed by the request's dwSeq.
    std::map<DWORD, int> answers;

    void SendReply(const CReplyTo& to, DWORD, const std::vector<BYTE>& body) override {
        // The wait test comes first, so the count is raised only for requests that wait; a second
        // reply to the same dwSeq takes it to 2 and aborts.
        if (!to.bWaits || ++answers[to.dwSeq] > 1) abort();
        if (body.size() == 32) CheckTile(static_cast<int>(to.dwLink % 4), Word(body, 1), true);
    }
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        // Link 4 gives seat 0 and links 1 to 3 give their own number.
        const int seat = static_cast<int>(dwLink % 4);
        switch (dwCode) {
            case SRV_GN_ROUND_START: {
                // Slots that ListSeatTiles leaves alone stay -1, which is also what Word returns
                // past the end of the body. A short body therefore passes only where the hand has
                // no tile to show.
                std::vector<int> hand(32, -1);
                pTable->Rules().ListSeatTiles(seat, hand.data(), 32);
                for (size_t i = 0; i < 32; ++i)
                    if (Word(body, 53 + i) != hand[i]) abort();
                break;
            }
            case SRV_GN_DISCARD:
                CheckTile(seat, Word(body, 21), false);
                break;
            case SRV_GN_DRAW:
                CheckTile(seat, Word(body, 1), false);
                break;
            case SRV_GN_PENG_TAKEN:
            case SRV_GN_CHI_TAKEN:  // words 10 and 11 are unused here (0)
                for (size_t w : {5, 6, 7, 8}) CheckTile(seat, Word(body, w), false);
                break;
            case SRV_GN_GANG_KIND1:
            case SRV_GN_GANG_KIND2:
            case SRV_GN_GANG_KIND3:
            case SRV_GN_GANG_KIND4:
                for (size_t w : {5, 6, 7, 8, 10}) CheckTile(seat, Word(body, w), false);
                break;
            case SRV_GN_FLOWER:
                CheckTile(seat, Word(body, 4), false);
                CheckTile(seat, Word(body, 5), false);
                break;
            default:
                break;
        }
    }
    void OnTableStep(const CServerTable&) override { CheckTiles(); }

private:
    static int32_t Word(const std::vector<BYTE>& b, size_t i) {
        // A word not wholly inside the body reads as -1, which CheckTile ignores, so a missing
        // field is not taken for a shown tile.
        if (4 * i + 4 > b.size()) return -1;
        return static_cast<int32_t>(
            static_cast<uint32_t>(b[4 * i]) | static_cast<uint32_t>(b[4 * i + 1]) << 8 |
            static_cast<uint32_t>(b[4 * i + 2]) << 16 | static_cast<uint32_t>(b[4 * i + 3]) << 24);
    }
    // A tile in another seat's hand, or still in the wall (but the face-up
    // indicator), or hidden in another seat's concealed gang.
    void CheckTile(int seat, int tile, bool bOwnOk) {
        // Values outside 0 to 135 name no tile and so reveal nothing.
        if (tile < 0 || tile >= 136) return;
        CMyGameTable& t = pTable->Rules();
        const int idx = t.FindWallIndex(tile);
        if (idx < 0) abort();
        // The records in m_arrWall carry a state and an owner, so one lookup tells whether the
        // tile is in a hand or still undrawn.
        const MJWallRecord& r = t.m_arrWall[static_cast<size_t>(idx)];
        if (r.nState == CMJTable::TS_HAND && r.nOwner != seat && !(bOwnOk && r.nOwner == seat)) abort();
        if (r.nState == CMJTable::TS_WALL && idx != t.m_nFarEnd) abort();
        for (int s = 0; s < 4; ++s)
            if (s != seat)
                for (const MJMeldRecord& m : t.m_arrConcealedGang[s])
                    for (int i = 0; i < 4; ++i)
                        if (m.nTiles[i] == tile && !(m.nTiles[3] < 0 && i == 2)) abort();
    }
    void CheckTiles() {
        CMyGameTable& t = pTable->Rules();
        int counts[4][MJ_KIND_SLOTS] = {};
        std::vector<int> seen(136, 0);
        for (const MJWallRecord& r : t.m_arrWall) {
            // The range tests must stand before the index into seen. With the size test after the
            // loop, no repeats among 136 records means that each id occurs exactly once.
            if (r.nTile < 0 || r.nTile >= 136 || ++seen[static_cast<size_t>(r.nTile)] > 1) abort();
            if (r.nState == CMJTable::TS_HAND) {
                if (r.nOwner < 0 || r.nOwner >= 4) abort();
                // Recounted from the records in hand state alone, then compared with the table's
                // own m_nKindCount, so a count that was not updated when a tile moved shows up at
                // the next step.
                counts[r.nOwner][t.GetKind(r.nTile)] += 1;
            }
        }
        if (t.m_arrWall.size() != 136) abort();
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < MJ_KIND_SLOTS; ++k)
                if (t.m_nKindCount[s][k] != counts[s][k]) abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the log is set up on the first input only.
    static const bool bQuiet = [] {
        InitLog(nullptr, LOG_OPT_CRLF);
        return true;
    }();
    (void)bQuiet;
    // Declared before the table so that it outlives it; the table's time then moves only through
    // AdvanceMs below.
    CScopedFakeClock clock;
    Reader in{data, size};
    CHost host;
    CTableConfig cfg;
    // Adding 1 keeps the seed in 1 to 256, never 0.
    cfg.nSeed = static_cast<uint32_t>(in.Byte()) + 1;
    cfg.nBots = 0;
    CServerTable table(0, cfg, host);
    host.pTable = &table;
    // The link of a seat is its number (link 0 would be no link: seat 0 gets 4).
    const DWORD links[4] = {4, 1, 2, 3};
    for (int s = 0; s < 4; ++s) {
        if (table.Enter(5000 + static_cast<DWORD>(s), s, links[s]) != SRV_RC_ENTERED) abort();
        table.AfterEnter();
    }
    for (int s = 0; s < 4; ++s) table.Ready(s);
    DWORD dwSeq = 0;
    while (in.More()) {
        const int op = in.Byte();
        // Read for every step, even when time passes and the seat is not used, so each step starts
        // with the same two bytes.
        const int seat = in.Byte() % 4;
        if (op >= 240) {  // time passes
            // At most 255 * 100 ms, or 25.5 seconds, in one step. The clock moves first so that
            // Tick sees the new time.
            clock->AdvanceMs(static_cast<uint64_t>(in.Byte()) * 100);
            table.Tick();
            continue;
        }
        if (op == 239) {
            // The seat's link stays in use afterwards, so later steps can still send requests for
            // a seat that has left.
            table.Leave(seat, TRUE);
            continue;
        }
        if (op == 238) {
            table.Ready(seat);
            continue;
        }
        // Here op is below 238. Its low bit decides whether the request waits and the bits above
        // it choose the code: op 7 gives index 3, SRV_GR_PENG, with a reply expected.
        const DWORD code = kCodes[(op >> 1) % (sizeof(kCodes) / sizeof(kCodes[0]))];
        const int nWords = in.Byte() % 32;
        std::vector<BYTE> body;
        // The head always names the real caller, with the same user id as was given to Enter; only
        // the words after it come from the input. Bodies run from 4 to 35 words, 16 to 140 bytes.
        const int32_t head[4] = {5000 + seat, 1, 0, seat};
        for (int i = 0; i < 4 + nWords; ++i) {
            const uint32_t w = static_cast<uint32_t>(i < 4 ? head[i] : in.Word());
            // Low byte first, the order in which CHost::Word reads words back.
            for (int b = 0; b < 4; ++b) body.push_back(static_cast<BYTE>(w >> (8 * b)));
        }
        CReplyTo to;
        to.dwLink = links[seat];
        // Raised for every request, so no two share a number and the host can count replies for
        // each one.
        to.dwSeq = ++dwSeq;
        to.dwCode = code;
        to.bWaits = (op & 1) ? TRUE : FALSE;
        table.OnGameRequest(seat, code, CWireBody(body.data(), static_cast<DWORD>(body.size())), to);
    }
    return 0;
}
