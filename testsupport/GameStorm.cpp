#include "testsupport/GameStorm.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "net/ByteBuffer.h"
#include "platform/base/Random.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"
#include "testsupport/TableRecordBuilder.h"
#include "tools/server/ServerWire.h"

namespace mjtest {

namespace {

constexpr DWORD kGameAbort = 211000;
constexpr DWORD kRoundStart = 211040;
constexpr DWORD kRoundResult = 211080;
constexpr DWORD kTableState = 211160;
constexpr DWORD kPlayerOffline = 211240;
constexpr DWORD kTableWait = 211300;
constexpr DWORD kDiscard = 222170;
constexpr DWORD kDraw = 229160;
constexpr DWORD kClaimEnd = 229165;
constexpr DWORD kPeng = 229170;
constexpr DWORD kChi = 229175;
constexpr DWORD kGang = 229180;
constexpr DWORD kPengTaken = 229185;
constexpr DWORD kChiTaken = 229190;
constexpr DWORD kGangKind1 = 229195;
constexpr DWORD kGangKind2 = 229197;
constexpr DWORD kGangKind3 = 229199;
constexpr DWORD kFlower = 229210;
constexpr DWORD kGangKind4 = 229470;
constexpr DWORD kTableMessage = 229500;
constexpr DWORD kWelfare = 400002;
constexpr DWORD kWildPending = 19840340;
constexpr DWORD kWildDecision = 19840341;
constexpr DWORD kHuOffer = 19840342;
constexpr DWORD kShareTexts = 19840343;
// Status messages about a chair (data word 0): back at the table, auto-play on, off.
constexpr DWORD kStatusKinds[] = {19840324, 19840329, 19840330};
constexpr int kHidden = 200;
constexpr DWORD kWildData = 32;
constexpr DWORD kHuOfferData = 24;

// The play notices and the smallest body each is read from.
struct CPlayKind {
    DWORD dwCode;
    DWORD nMinimum;
};
constexpr CPlayKind kPlayKinds[] = {
    {kDiscard, 88},
    {kDraw, 12},
    {kPeng, 16},
    {kChi, 16},
    {kGang, 32},
    {kPengTaken, 36},
    {kChiTaken, 36},
    {kGangKind1, 48},
    {kGangKind2, 48},
    {kGangKind3, 48},
    {kFlower, 28},
    {kGangKind4, 24},
    {kPlayerOffline, 4},
    {kWelfare, 20},
    {kWildPending, kWildData},
    {kWildDecision, kWildData},
    {kHuOffer, kHuOfferData},
    {kShareTexts, 260},
};

// The chat line's head: the sender, the kind (8 a player's line), the text from byte 36.
constexpr DWORD kChatLine = 211200;
constexpr int kPlayerChat = 8;
constexpr size_t kChatTextAt = 36;
constexpr size_t kChatTextMost = 300;
constexpr size_t kWelfareMinimum = 20;
constexpr size_t kShareTextsMinimum = 260;

// The client's quick chat phrases, which it says when a player's line is one of them.
const char* const kPhrases[] = {
    "这牌还有个蝻子打头",
    "癞子多，被硬摸，手气背，起对对",
    "这多癞子你都不杠撒，你怕什么啊",
    "铁树开花头一胡啊",
    "你到底是打牌还是打瞌睡啊，搞快些不能",
    "这不吃那不碰的，抹么斯牌",
    "起手四个赖子三个痞子，哪个胡的了？",
    "赖子四张，打牌不慌，我这位置好霉啊！",
    "吃也不吃，碰也不碰，你修仙啊",
};
// Some of the emoticon codes a bubble shows as pictures.
const char* const kCodes[] = {"#嗯哈", "#白眼", "#微笑", "#大哭", "#猪头", "#炸弹", "#胡牌", "#玫瑰"};
// Markup a peer's text must never turn into anything but text.
const char* const kMarkup[] = {
    "<b>", "</b>", "<c=255>", "</c>", "<img src=vtf微笑>", "<a href=http://x/>", "[url]", "<",
    ">",   "&lt;", "<br>",    "#<b>"};

void Put(std::vector<BYTE>* p, size_t nWord, int32_t v) {
    if (p->size() < 4 * nWord + 4) p->resize(4 * nWord + 4);
    MJ_WriteU32(p->data() + 4 * nWord, static_cast<DWORD>(v));
}

}  // namespace

CGameStorm::CGameStorm(uint32_t nSeed, const CStormTable& table) : m_table(table), m_rng(nSeed) {
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
    // Dice and banker from the storm's own numbers, so that a seed makes one storm.
    std::mt19937 dice(nSeed ^ 0x5A5A5A5Au);
    auto diceBytes = [&dice](void* p, size_t n) {
        auto* b = static_cast<BYTE*>(p);
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(dice());
        return true;
    };
    for (int nRound = 1; nRound <= 6; ++nRound) {
        std::vector<int> order(136);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), m_rng);
        CTableRecordBuilder dealt(std::move(order), nRound, diceBytes);
        m_seatViews.push_back(dealt.SeatView(table.nOwnChair));
        m_tableStates.push_back(dealt.TableState(table.nOwnChair));
        m_results.push_back(dealt.RoundResult());
    }
}

CGameStorm::~CGameStorm() = default;

CStormItem CGameStorm::Record(DWORD dwCode) {
    CStormItem it;
    it.dwCode = dwCode;
    const auto& list = dwCode == kRoundStart   ? m_seatViews
                       : dwCode == kTableState ? m_tableStates
                                               : m_results;
    it.body = list[U(0, static_cast<uint32_t>(list.size() - 1))];
    it.strWhat = "a dealt table's record";
    return it;
}

// A play notice with every value in range.
CStormItem CGameStorm::Play(DWORD dwCode) {
    CStormItem it;
    it.dwCode = dwCode;
    it.strWhat = "well formed";
    const int nChair = Chair();
    const DWORD dwUser = m_table.adwUser[nChair];
    switch (dwCode) {
        case kDiscard: {
            const int bits[4] = {};
            it.body = SrvMakeDiscardNotice(dwUser, nChair, bits, Tile());
            break;
        }
        case kDraw:
            it.body = SrvMakeDrawNotice(nChair, U(0, 3) == 0 ? kHidden : Tile(), Place());
            break;
        case kGang:
            it.body = SrvMakeGangNotice(nChair, Chair(), Tile(), static_cast<int>(U(1, 2)));
            break;
        case kFlower:
            it.body = U(0, 1) == 0
                          ? SrvMakeFlowerNotice(dwUser, m_table.nRoom, 0, nChair, Tile(), -1, -1)
                          : SrvMakeFlowerNotice(dwUser, m_table.nRoom, 0, nChair, Tile(), Tile(), Place());
            break;
        case kPlayerOffline:
            it.body = SrvMakeWords({static_cast<int32_t>(U(0, 1) == 0 ? dwUser : U(1, 0x7FFFFFFF))});
            break;
        case kGameAbort:
            it.body.assign(28, 0);
            Put(&it.body, 1, nChair);
            Put(&it.body, 2, static_cast<int32_t>(U(0, 1)));
            Put(&it.body, 5, static_cast<int32_t>(U(0, 100)));
            Put(&it.body, 6, static_cast<int32_t>(U(0, 1000)));
            break;
        case kWelfare:
            it.body.assign(20, 0);
            Put(&it.body, 4, static_cast<int32_t>(U(0, 5)));
            break;
        case kWildPending:
        case kWildDecision:
            it.body.assign(kWildData, 0);
            Put(&it.body, 0, nChair);
            Put(&it.body, 1, Tile());
            Put(&it.body, 2, static_cast<int32_t>(U(0, 31)));
            break;
        case kHuOffer:
            it.body.assign(kHuOfferData, 0);
            for (size_t c = 0; c < 4; ++c) Put(&it.body, c, static_cast<int32_t>(U(0, 1)));
            Put(&it.body, 4, Tile());
            Put(&it.body, 5, nChair);
            break;
        case kShareTexts:
            it.body = SrvMakeShareTexts("http://127.0.0.1/share?id=" + std::to_string(U(0, 999)),
                                        "http://127.0.0.1/pic.png");
            break;
        default: {
            // The claim record of the peng, chi and gang notices and their completions.
            CClaimFields f;
            f.dwUser = dwUser;
            f.nRoom = m_table.nRoom;
            f.nChair = nChair;
            f.nOther = Chair();
            f.nTile = dwCode == kGangKind2 && U(0, 1) == 0 ? kHidden : Tile();
            for (int& n : f.nOwn) n = Tile();
            const bool bReplacement = U(0, 1) == 0;
            f.nReplacement = bReplacement ? Tile() : -1;
            f.nWallIndex = bReplacement ? Place() : -1;
            it.body = SrvMakeClaimRecord(f);
            break;
        }
    }
    return it;
}

// A status or wild-tile message relayed from a table's user: from the user at
// the chair it names, or from another one.
CStormItem CGameStorm::Relay(bool bRightSender) {
    CStormItem it;
    it.dwCode = kTableMessage;
    const int nChair = Chair();
    DWORD dwSender = m_table.adwUser[nChair];
    if (!bRightSender) {
        dwSender =
            U(0, 1) == 0 ? m_table.adwUser[(nChair + static_cast<int>(U(1, 3))) % 4] : U(1, 0x7FFFFFFF);
        it.nExpect = STORM_WRONG_SENDER;
    }
    std::vector<BYTE> data;
    DWORD dwKind;
    if (U(0, 1) == 0) {
        dwKind = kStatusKinds[U(0, 2)];
        Put(&data, 0, nChair);
    } else {
        dwKind = U(0, 1) == 0 ? kWildPending : kWildDecision;
        data.assign(kWildData, 0);
        Put(&data, 0, nChair);
        Put(&data, 1, Tile());
        Put(&data, 2, static_cast<int32_t>(U(0, 31)));
    }
    it.body =
        SrvMakeTableMessage(m_table.nRoom, dwSender, dwKind, data.data(), static_cast<DWORD>(data.size()));
    it.strWhat =
        std::string(bRightSender ? "relayed from its chair's user" : "relayed from a user not at its chair") +
        ", kind " + std::to_string(dwKind);
    return it;
}

CStormItem CGameStorm::WellFormed() {
    const uint32_t k = U(0, 99);
    if (k < 6) return Record(kRoundStart);
    if (k < 12) return Record(kTableState);
    if (k < 15) return Record(kRoundResult);
    if (k < 25) return Relay(true);
    if (k < 28) {
        CStormItem it;
        it.dwCode = k == 25 ? kTableWait : kClaimEnd;
        it.body.assign(k == 25 ? 0 : 16, 0);
        it.strWhat = "well formed";
        return it;
    }
    return Play(kPlayKinds[U(0, static_cast<uint32_t>(std::size(kPlayKinds) - 1))].dwCode);
}

CStormItem CGameStorm::RoundResult() {
    return Record(kRoundResult);
}

CStormItem CGameStorm::StatusRelay(DWORD dwKind, int nChair) {
    CStormItem it;
    it.dwCode = kTableMessage;
    std::vector<BYTE> data;
    Put(&data, 0, nChair);
    it.body = SrvMakeTableMessage(m_table.nRoom, m_table.adwUser[nChair & 3], dwKind, data.data(),
                                  static_cast<DWORD>(data.size()));
    it.strWhat = "relayed from its chair's user, kind " + std::to_string(dwKind);
    return it;
}

std::vector<BYTE> CGameStorm::RandomBytes(size_t n) {
    std::vector<BYTE> b(n);
    for (BYTE& c : b) c = static_cast<BYTE>(U(0, 255));
    return b;
}

// A chat text; *pbPhrase when it is a phrase the client must say (before the
// server's line end, after a style prefix up to '>').
std::string CGameStorm::ChatText(bool* pbPhrase) {
    *pbPhrase = false;
    std::string t;
    const auto phrase = [this]() {
        return std::string(kPhrases[U(0, static_cast<uint32_t>(std::size(kPhrases) - 1))]);
    };
    switch (U(0, 7)) {
        case 0: {
            // A phrase as the server relays it, sometimes behind a style prefix.
            if (U(0, 1) == 0) t = "<font c=" + std::to_string(U(0, 999)) + ">";
            t += phrase() + "\r\n";
            *pbPhrase = true;
            break;
        }
        case 1: {
            // A near-phrase: one byte changed, one byte or the line end missing, one byte more.
            t = phrase();
            const size_t at = U(0, static_cast<uint32_t>(t.size() - 1));
            switch (U(0, 3)) {
                case 0:
                    t[at] = static_cast<char>(t[at] ^ static_cast<char>(U(1, 255)));
                    t += "\r\n";
                    break;
                case 1:
                    t.erase(at, 1);
                    t += "\r\n";
                    break;
                case 2:
                    break;
                default: {
                    // Never a '>': the phrase behind it would be a style prefix's text.
                    const auto c = static_cast<char>(U(1, 255));
                    t.insert(at, 1, c == '>' ? 'x' : c);
                    t += "\r\n";
                    break;
                }
            }
            break;
        }
        case 2: {
            // Lone lead bytes among letters, one at the very end.
            const size_t n = U(0, 40);
            for (size_t i = 0; i < n; ++i)
                t += U(0, 2) == 0 ? static_cast<char>(U(0x81, 0xFE)) : static_cast<char>(U('a', 'z'));
            t += static_cast<char>(U(0x81, 0xFE));
            break;
        }
        case 3: {
            // Runs of '#' between codes, halves of codes and codes one byte off.
            const size_t n = U(1, 20);
            for (size_t i = 0; i < n; ++i) {
                const std::string code = kCodes[U(0, static_cast<uint32_t>(std::size(kCodes) - 1))];
                switch (U(0, 4)) {
                    case 0:
                        t += std::string(U(1, 30), '#');
                        break;
                    case 1:
                        t += code;
                        break;
                    case 2:
                        t += code.substr(0, U(1, 4));
                        break;
                    case 3: {
                        std::string near = code;
                        near[U(1, 4)] = static_cast<char>(U(0x81, 0xFE));
                        t += near;
                        break;
                    }
                    default:
                        t += "#";
                        t += static_cast<char>(U(0x81, 0xFE));
                        break;
                }
            }
            t += "\r\n";
            break;
        }
        case 4: {
            // Markup among codes and words.
            const size_t n = U(1, 12);
            for (size_t i = 0; i < n; ++i) {
                const uint32_t k = U(0, 2);
                t += k == 0   ? kMarkup[U(0, static_cast<uint32_t>(std::size(kMarkup) - 1))]
                     : k == 1 ? kCodes[U(0, static_cast<uint32_t>(std::size(kCodes) - 1))]
                              : "字";
            }
            t += "\r\n";
            break;
        }
        case 5:
            // A phrase behind a code, or twice: no phrase.
            t = (U(0, 1) == 0 ? std::string(kCodes[0]) : phrase()) + phrase() + "\r\n";
            break;
        default: {
            // Random bytes, NULs among them, up to the longest text.
            const std::vector<BYTE> b = RandomBytes(U(0, static_cast<uint32_t>(kChatTextMost)));
            t.assign(b.begin(), b.end());
            break;
        }
    }
    if (t.size() > kChatTextMost) t.resize(kChatTextMost);
    return t;
}

CStormItem CGameStorm::ChatLine() {
    CStormItem it;
    it.dwCode = kChatLine;
    if (U(0, 7) == 0) {
        // Shorter than the head: refused.
        it.body = RandomBytes(U(0, static_cast<uint32_t>(kChatTextAt - 1)));
        it.nExpect = STORM_REFUSED;
        it.strWhat = "a chat line shorter than its head";
        return it;
    }
    bool bPhrase = false;
    const std::string text = ChatText(&bPhrase);
    // The head as the server writes it, or with random words around the sender and the kind.
    it.body = U(0, 3) == 0 ? RandomBytes(kChatTextAt) : std::vector<BYTE>(kChatTextAt, 0);
    const uint32_t nSender = U(0, 9);
    const bool bSeated = nSender < 8;
    Put(&it.body, 0, static_cast<int32_t>(bSeated ? m_table.adwUser[nSender % 4] : U(1, 0x7FFFFFFF)));
    const bool bLine = U(0, 9) != 0;
    Put(&it.body, 2, bLine ? kPlayerChat : static_cast<int32_t>(U(0, 20)));
    it.body.insert(it.body.end(), text.begin(), text.end());
    // The text's NUL and the rest of the server's field, or none at all.
    if (U(0, 1) == 0) it.body.resize(it.body.size() + U(1, 40), 0);
    it.bVoice = bPhrase && bSeated && bLine;
    it.strWhat = "a chat line of " + std::to_string(text.size()) + " bytes";
    return it;
}

CStormItem CGameStorm::WelfareBody() {
    CStormItem it;
    it.dwCode = kWelfare;
    it.body = RandomBytes(U(0, static_cast<uint32_t>(2 * kWelfareMinimum)));
    it.nExpect = it.body.size() < kWelfareMinimum ? STORM_REFUSED : STORM_TAKEN;
    it.strWhat = "a welfare activity of " + std::to_string(it.body.size()) + " random bytes";
    return it;
}

CStormItem CGameStorm::ShareTextsBody() {
    CStormItem it;
    it.dwCode = kShareTexts;
    it.body = RandomBytes(U(0, static_cast<uint32_t>(2 * kShareTextsMinimum)));
    it.nExpect = it.body.size() < kShareTextsMinimum ? STORM_REFUSED : STORM_TAKEN;
    it.strWhat = "share texts of " + std::to_string(it.body.size()) + " random bytes";
    return it;
}

CStormItem CGameStorm::Malformed() {
    if (U(0, 9) == 0) return Relay(false);
    CStormItem it;
    it.nExpect = STORM_REFUSED;
    const uint32_t k = U(0, 9);
    if (k < 2) {
        // A table record short by one byte, or with a count one above its list.
        const DWORD codes[] = {kRoundStart, kTableState, kRoundResult};
        it = Record(codes[U(0, 2)]);
        it.nExpect = STORM_REFUSED;
        if (k == 0) {
            it.body.pop_back();
            it.strWhat = "a table record short by one byte";
        } else {
            // The first hand count: 33 where 32 tiles fit.
            const size_t at =
                it.dwCode == kRoundResult ? MyRoundResult::OFF_TILE_COUNTS : MySeatView::OFF_TILE_COUNTS;
            MJ_WriteU32(it.body.data() + at + 4 * U(0, 3), 33);
            it.strWhat = "a hand count one above its list";
        }
        return it;
    }
    if (k < 4) {
        // Also a bare table message shorter than its head, or a relay whose data runs past the body.
        // A well-formed abort ends the game (its box closes the program): it
        // is sent only short, among the refused ones.
        const CPlayKind kind = U(0, 19) == 0
                                   ? CPlayKind{kGameAbort, 28}
                                   : kPlayKinds[U(0, static_cast<uint32_t>(std::size(kPlayKinds) - 1))];
        it = Play(kind.dwCode);
        it.nExpect = STORM_REFUSED;
        it.body.resize(kind.nMinimum - 1);
        it.strWhat = "short by one byte";
        return it;
    }
    if (k == 4) {
        it = Relay(true);
        it.nExpect = STORM_REFUSED;
        // The data's length one above what the body holds.
        MJ_WriteU32(it.body.data() + 16, static_cast<DWORD>(it.body.size() - 20 + 1));
        it.strWhat = "a relay whose data length is one above the body";
        return it;
    }
    // One value out of its range: a chair, a tile or a wall place.
    static const struct {
        DWORD dwCode;
        int nWord;
        char cWhat;  // c chair, t tile, p wall place
    } kFields[] = {
        {kDiscard, 1, 'c'},      {kDiscard, 21, 't'},  {kDraw, 0, 'c'},       {kDraw, 2, 'p'},
        {kPeng, 3, 'c'},         {kChi, 3, 'c'},       {kGang, 0, 'c'},       {kGang, 1, 'c'},
        {kGang, 2, 't'},         {kPengTaken, 3, 'c'}, {kPengTaken, 5, 't'},  {kChiTaken, 5, 't'},
        {kGangKind1, 3, 'c'},    {kGangKind1, 5, 't'}, {kGangKind3, 11, 'p'}, {kFlower, 3, 'c'},
        {kFlower, 4, 't'},       {kFlower, 6, 'p'},    {kGangKind4, 5, 't'},  {kWildPending, 0, 'c'},
        {kWildDecision, 1, 't'}, {kHuOffer, 4, 't'},   {kHuOffer, 5, 'c'},
    };
    const auto& f = kFields[U(0, static_cast<uint32_t>(std::size(kFields) - 1))];
    it = Play(f.dwCode);
    it.nExpect = STORM_REFUSED;
    int nValue = 0;
    if (f.cWhat == 'c') {
        nValue = BadChair();
        it.strWhat = "chair ";
    } else if (f.cWhat == 't') {
        nValue = BadTile();
        it.strWhat = "tile ";
    } else {
        nValue = 136;
        it.strWhat = "wall place ";
        // A place with no replacement tile is "none" anyway: name a tile.
        Put(&it.body, static_cast<size_t>(f.nWord - 1), Tile());
    }
    Put(&it.body, static_cast<size_t>(f.nWord), nValue);
    it.strWhat += std::to_string(nValue) + " at word " + std::to_string(f.nWord);
    return it;
}

std::string StormPushLine(DWORD dwUser, const CStormItem& item) {
    static const char kDigits[] = "0123456789abcdef";
    std::string line = "push " + std::to_string(dwUser) + " " + std::to_string(item.dwCode);
    if (!item.body.empty()) {
        line += ' ';
        for (const BYTE b : item.body) {
            line += kDigits[b >> 4];
            line += kDigits[b & 0xF];
        }
    }
    return line;
}

}  // namespace mjtest
