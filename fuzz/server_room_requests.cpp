// The room's framework requests as untrusted clients send them: bodies of any
// length whose words are mostly the caller's own head, real users, seats and
// small amounts, from seated links, a link that never entered and links of a
// match room; time passing; hands starting. After every step: each request
// that waits is answered once (none is answered that does not wait, nor a
// malformed one), no safe box or silver goes below 0, and the silver of the
// two players and their safe boxes add up to what they held plus the
// welfare granted.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/Clock.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerRoom.h"
#include "util/YskUtil.h"

namespace {

const char kSilverRoom[] =
    "[ROOM]\nId=7\nOptions=0x4004\nTypeFlags=0x1000008\n"
    "[TABLE]\nNumber=1\nSeats=player,bot,player,bot\n"
    "[SEAT0]\nId=5001\nSilver=20000\nSafeBox=50000\nPassword=12345678\nKeyWord=123456789\nGrantKeep=100\n"
    "[SEAT2]\nId=5003\nSilver=8000\nSafeBox=2000\nGrantRounds=1\n"
    "[USER1]\nId=5006\nTable=0\nSeat=1\n"
    "[LIMITS]\nMinSilver=1000\nMaxSilver=60000\nDailyLimit=10000\nMonthlyLimit=30000\nLockMinutes=1\n"
    "LeaveWaitSeconds=30\n"
    "[WELFARE]\nGrant=3000\nMaxClaims=2\n";
// The same room with a welfare activity the server decides (the clock may
// run past its end and over midnight).
const char kActivityRoom[] =
    "[ROOM]\nId=7\nOptions=0x4004\nTypeFlags=0x1000008\n"
    "[TABLE]\nNumber=1\nSeats=player,bot,player,bot\n"
    "[SEAT0]\nId=5001\nSilver=20000\nSafeBox=50000\nPassword=12345678\nKeyWord=123456789\nGrantKeep=100\n"
    "[SEAT2]\nId=5003\nSilver=8000\nSafeBox=2000\nGrantRounds=1\n"
    "[USER1]\nId=5006\nTable=0\nSeat=1\n"
    "[LIMITS]\nMinSilver=1000\nMaxSilver=60000\nDailyLimit=10000\nMonthlyLimit=30000\nLockMinutes=1\n"
    "LeaveWaitSeconds=30\n"
    "[WELFARE]\nActivity=7\nBegin=-60\nEnd=+86400\nDailyNum=2\nWelfareLine=70000\nSendLine=90000\n";
const char kMatchRoom[] =
    "[ROOM]\nId=9\nMatch=1\n[TABLE]\nNumber=3\n[SEAT0]\nId=6101\nName=a\n[SEAT1]\nId=6102\n[USER1]\nId=6105\n"
    "SignedUp=0\n[MATCH]\nWithdraw=fail\n[TIMELINE]\n1=100 signups 2\n2=200 begin\n3=300 table\n4=400 "
    "ranking\n"
    "5=500 rest 1 2 x\n6=600 end\n7=700 result 6101 1 1 1 1 1 1 award\n";

constexpr DWORD kCodes[] = {SRV_GR_CHAT,        SRV_GR_CALL_PLAYER,   SRV_GR_FORCE_QUIT,
                            SRV_GR_EXIT_ANSWER, SRV_GR_OPEN_SAFE_BOX, SRV_GR_QUERY_PROTECTION,
                            SRV_GR_SILVER_IN,   SRV_GR_SILVER_OUT,    SRV_GR_WELFARE_CLAIM,
                            SRV_GR_ENTER_MATCH, SRV_GR_SIGN_UP,       SRV_GR_WITHDRAW,
                            SRV_GR_MATCH_BEGUN, SRV_GR_TABLE_REQUEST, SRV_GR_PLAYER_DETAIL};

struct Reader {
    const uint8_t* p;
    size_t n;
    bool More() const { return n > 0; }
    int Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

class CHost : public IRoomHost, public ITableHost {
public:
    std::unique_ptr<CServerRoom> room;
    std::vector<std::unique_ptr<CServerTable>> tables;
    std::map<DWORD, CRoomLink> links;
    std::map<DWORD, int> answers;  // by message number
    int64_t nGranted = 0;

    void SendReply(const CReplyTo& to, DWORD, const std::vector<BYTE>&) override {
        if (!to.bWaits || ++answers[to.dwSeq] > 1) abort();
    }
    // A grant, counted once: as the granted player's own link is told it.
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        if (dwCode != SRV_GN_SEAT_SILVER || body.size() < 24 || body[8] != SrvSeatSilver::KIND_WELFARE)
            return;
        const int nSeat = body[4];
        if (dwLink != static_cast<DWORD>(10 + nSeat)) return;
        nGranted += static_cast<int64_t>(body[12]) | static_cast<int64_t>(body[13]) << 8 |
                    static_cast<int64_t>(body[14]) << 16 | static_cast<int64_t>(body[15]) << 24;
    }
    std::vector<CRoomLink> RoomLinks() override {
        std::vector<CRoomLink> out;
        for (const auto& it : links)
            if (it.second.dwUser != 0 && (it.second.bSeated || it.second.nMatch != MATCH_NONE))
                out.push_back(it.second);
        return out;
    }
    CServerTable* GetTable(int n) override {
        return n >= 0 && n < static_cast<int>(tables.size()) ? tables[static_cast<size_t>(n)].get() : nullptr;
    }
    void SetMatchPlace(DWORD dwLink, DWORD dwUser, int nMatch, int nTable, int nSeat) override {
        CRoomLink& l = links[dwLink];
        if (l.bSeated) abort();
        l.dwUser = dwUser;
        l.nMatch = nMatch;
        l.nTable = nTable;
        l.nSeat = nSeat;
    }
    void LeaveTable(DWORD dwLink) override {
        CRoomLink& l = links[dwLink];
        if (!l.bSeated) abort();
        l.bSeated = FALSE;
        GetTable(l.nTable)->Leave(l.nSeat, FALSE);
    }
    void OnHandEnd(const CServerTable& t, const std::vector<BYTE>&) override { room->OnHandEnd(t); }
    void SeatStart(const CServerTable& t, int nSeat, DWORD dwUser, int32_t* pnScore,
                   int32_t* pnSilver) override {
        room->SeatStart(t.GetTableNo(), nSeat, dwUser, pnScore, pnSilver);
    }
    DWORD BotUser(const CServerTable& t, int nSeat) override { return room->BotUser(t.GetTableNo(), nSeat); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bQuiet = [] {
        InitLog(nullptr, LOG_OPT_CRLF);
        return true;
    }();
    (void)bQuiet;
    static CRoomScenario silver, activity, match;
    static const bool bLoaded = [] {
        std::string e;
        if (!ScnParseRoomScenario(kSilverRoom, sizeof(kSilverRoom) - 1, &silver, &e) ||
            !ScnParseRoomScenario(kActivityRoom, sizeof(kActivityRoom) - 1, &activity, &e) ||
            !ScnParseRoomScenario(kMatchRoom, sizeof(kMatchRoom) - 1, &match, &e))
            abort();
        return true;
    }();
    (void)bLoaded;
    CScopedFakeClock clock;
    Reader in{data, size};
    const int nRoom = in.Byte();
    const bool bMatch = (nRoom & 1) != 0;
    const CRoomScenario& sc = bMatch ? match : ((nRoom & 2) != 0 ? activity : silver);
    CHost host;
    host.room = std::make_unique<CServerRoom>(&sc, sc.room.nId, host);
    CTableConfig cfg;
    cfg.nRoomId = sc.room.nId;
    cfg.nBots = 2;
    cfg.nSeed = 3;
    for (int t = 0; t < 2; ++t) host.tables.push_back(std::make_unique<CServerTable>(t, cfg, host));
    // Links 10 and 12 sit at seats 0 and 2 of table 1 (the silver room); 20 never entered; 30 and 31 are
    // free.
    if (!bMatch) {
        for (int s : {0, 2}) {
            const DWORD dwUser = sc.SeatedUser(s)->dwId;
            if (host.tables[1]->Enter(dwUser, s, static_cast<DWORD>(10 + s)) != SRV_RC_ENTERED) abort();
            host.links[static_cast<DWORD>(10 + s)] =
                CRoomLink{static_cast<DWORD>(10 + s), dwUser, 1, s, TRUE, MATCH_NONE};
            host.room->OnEntered(dwUser);
            host.tables[1]->AfterEnter();
        }
    }
    host.links[20] = CRoomLink{20, 0, -1, -1, FALSE, MATCH_NONE};
    host.links[30] = CRoomLink{30, 0, -1, -1, FALSE, MATCH_NONE};
    host.links[31] = CRoomLink{31, 0, -1, -1, FALSE, MATCH_NONE};
    const DWORD kLinks[] = {10, 12, 20, 30, 31};
    const int64_t nHeld = bMatch ? 0 : 20000 + 50000 + 8000 + 2000;
    DWORD dwSeq = 0;
    while (in.More()) {
        const int op = in.Byte();
        if (op >= 250) {  // time passes
            clock->AdvanceMs(static_cast<uint64_t>(in.Byte()) * 1000);
            host.room->Tick();
            for (auto& t : host.tables) t->Tick();
            continue;
        }
        if (op == 249 && !bMatch) {  // both players ready: a hand may start
            host.tables[1]->Ready(0);
            host.tables[1]->Ready(2);
            continue;
        }
        const DWORD dwLink = kLinks[static_cast<size_t>(in.Byte()) % 5];
        auto it = host.links.find(dwLink);
        if (it == host.links.end()) continue;
        const CRoomLink from = it->second;
        const DWORD dwCode = kCodes[static_cast<size_t>(op) % (sizeof(kCodes) / sizeof(kCodes[0]))];
        // Words: the caller's head, a known user or room, a seat, an amount or a code; sometimes anything.
        const int nWords = in.Byte() % 48;
        std::vector<BYTE> body;
        for (int i = 0; i < nWords; ++i) {
            const int b = in.Byte();
            int32_t w = 0;
            if (i < 4 && b < 160) {
                const int32_t head[4] = {static_cast<int32_t>(from.dwUser), sc.room.nId, from.nTable,
                                         from.nSeat};
                w = head[i];
            } else if (b < 100) {
                const int32_t known[] = {5001, 5003, 5006, 6101, 6102, 6105,  7, 9,
                                         1,    3,    0,    2,    100,  26046, -1};
                w = known[b % 15];
            } else if (b < 200) {
                w = b * 97;
            } else {
                w = static_cast<int32_t>(static_cast<uint32_t>(in.Byte()) << 24 |
                                         static_cast<uint32_t>(in.Byte()));
            }
            for (int k = 0; k < 4; ++k)
                body.push_back(static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * k)));
        }
        const int nTail = in.Byte() % 4;  // a body that is not whole words
        for (int k = 0; k < nTail; ++k) body.push_back(static_cast<BYTE>(in.Byte()));
        CReplyTo to;
        to.dwLink = dwLink;
        to.dwSeq = ++dwSeq;
        to.dwCode = dwCode;
        to.bWaits = (op & 1) != 0 ? TRUE : FALSE;
        std::string why;
        const CServerRoom::Verdict v = host.room->OnRequest(
            from, dwCode, CWireBody(body.data(), static_cast<DWORD>(body.size())), to, &why);
        const int nAnswers = host.answers.count(dwSeq) != 0 ? host.answers[dwSeq] : 0;
        if (v == CServerRoom::ROOM_MALFORMED ? nAnswers != 0 : nAnswers != (to.bWaits ? 1 : 0)) abort();
        if (!bMatch) {
            int64_t nNow = 0;
            for (int s : {0, 2}) {
                const DWORD dwUser = sc.SeatedUser(s)->dwId;
                const int64_t box = host.room->GetSafeBox(dwUser);
                const int32_t nSilver = host.tables[1]->GetSeatSilver(s);
                if (box < 0 || nSilver < 0) abort();
                // A seat let go is played by the server: its silver stays on the table.
                nNow += box + nSilver;
            }
            if (!host.tables[1]->IsHandRunning() && host.tables[1]->GetHandsPlayed() == 0 &&
                nNow != nHeld + host.nGranted)
                abort();
        }
    }
    return 0;
}
