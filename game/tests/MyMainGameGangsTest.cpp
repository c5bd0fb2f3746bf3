// This game's gangs on the headless table host with the scripted server
// link: the tiles a gang choice leaves enabled, a tile's partners with the
// wild tile that stood in for its kind, the concealed and added gang
// requests, the added gang laid onto a peng made with a wild tile, the gang
// button, and another seat's kind-4 gang.
//
// Own chair 2 sits at position 3; chair 3 at position 0, chair 0 at 1,
// chair 1 at 2. Wild tiles are kind 15 (40, 49, 58, 67); the riff reference
// tile is 5, so the riff kind is 6 (5, 14, 23, 32); kind 1 is 0, 9, 18, 27.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/GameBodies.h"
#include "mjclient/MJRowSprites.h"
#include "platform/win/Cursor.h"
#include "rules/MJTiles.h"

namespace {

using mytable::kOwnChair;
using mytable::kWild;
using mytable::kWild2;

// These index the action bar: they go to ShowActionButton and IsActionButtonEnabled. The numbers
// recorded in voiceCodes belong to ActionVoiceName and are a separate set, so a 2 or a 4 there is
// not one of these constants.
constexpr int kActionGang = 2;
constexpr int kActionHu = 4;
constexpr int kActionPass = 5;

// Ids 0-135 of a kind.
std::vector<int> OfKind(int nKind) {
    // Ids come out in ascending order. A kind has one id in each run of nine further on, as 0, 9,
    // 18 and 27 do for kind 1, so an ordinary kind yields four.
    std::vector<int> v;
    for (int id = 0; id < 136; ++id)
        if (MJ_GetTileKind(id, 0) == nKind) v.push_back(id);
    return v;
}

// A claim record: chair in word 3, the tile in 5, three own tiles in 6-8.
std::vector<BYTE> Claim(int nChair, int nTile, int a = -1, int b = -1, int c = -1) {
    // Zero filling matters: words 0-2 and everything past word 8 stay 0, and the 64 bytes let a
    // test pass a shorter length without a shorter buffer.
    std::vector<BYTE> v(64, 0);
    // The chair is written twice, in words 3 and 4, as the sent requests carry it too. An own tile
    // left out is -1, which the cast stores as 0xFFFFFFFF and a signed read turns back into -1.
    const int words[9] = {0, 0, 0, nChair, nChair, nTile, a, b, c};
    for (int k = 0; k < 9; ++k) MJ_WriteU32(v.data() + 4 * k, static_cast<DWORD>(words[k]));
    return v;
}

// A draw reply: tile and wall place.
std::vector<BYTE> DrawReply(int nTile, int nWall) {
    // Word 0 stays 0; the tile sits at byte 4 and the wall place at byte 8, which is why the
    // request test reads them back as words 1 and 2.
    std::vector<BYTE> b(32, 0);
    MJ_WriteU32(b.data() + 4, static_cast<DWORD>(nTile));
    MJ_WriteU32(b.data() + 8, static_cast<DWORD>(nWall));
    return b;
}

// The steps of the other claim parts are recorded, not built here.
class CGangView : public mytable::CTableView {
public:
    using CMJMainGame::m_bClaimWaiting;
    using CMJMainGame::m_bGangChoiceReset;
    using CMJMainGame::m_bGangRerun;
    using CMJMainGame::m_drawNoticeRecords;
    using CMJMainGame::m_pBtnGang;
    using CMyMainGame::m_anWildSubstitute;

    // Answers 1 without touching the link, so a test that counts sent requests sees the gang offer
    // but no kind-1 request behind it.
    DWORD SendGangKind1() override {
        calls.push_back("kind1");
        return 1;
    }
    // With the flag set the call goes to the CMJMainGame version by name, which passes over any
    // override in CMyMainGame. Without it the 0 reports a gang that was not done.
    DWORD SendGangKind2(int nTile) override {
        calls.push_back("kind2 " + std::to_string(nTile));
        return bGenericKind2 ? CMJMainGame::SendGangKind2(nTile) : 0;
    }
    // Recorded under its own name so the button tests can tell an added gang from a concealed one;
    // nothing is sent.
    DWORD SendGangKind3(int nTile) override {
        calls.push_back("kind3 " + std::to_string(nTile));
        return 0;
    }
    // Stands in for the count of possible gangs. A test sets nChoices to steer OnGangButton into
    // the direct path (1) or the choice (2) whatever the hand holds.
    int MarkSingleConcealedGang() override { return nChoices; }
    // Byte 20 is word 5, the gang's tile in a claim record. No sprite is laid, so for this call
    // the log is the evidence, not the row.
    void LayOwnGangKind4(const BYTE* pBody, BOOL bRestoring) override {
        calls.push_back("own kind4 " + std::to_string(MJ_ReadU32(pBody + 20)) +
                        (bRestoring ? " rebuild" : ""));
    }
    // The cursor is sampled before the real request runs, which catches the wait cursor while it
    // is up; after the call it has already been put back.
    DWORD RequestGangKind3(const int* pnTiles, BYTE* pCopy64, BYTE* pReply32) override {
        kind3Cursors.push_back(GetCursor());
        return CMyMainGame::RequestGangKind3(pnTiles, pCopy64, pReply32);
    }
    // Records the code and still returns the real name, so the voice path runs on as in the game.
    const char* ActionVoiceName(int nCode) override {
        voiceCodes.push_back(nCode);
        return CMyMainGame::ActionVoiceName(nCode);
    }

    // Zero means no gang is possible; the button tests on the own turn set it before pressing.
    int nChoices = 0;
    // The generic concealed gang (its request and its answer) instead of a record only.
    bool bGenericKind2 = false;
    // The log keeps call order and is compared whole, so an extra call fails a test just as a
    // missing one does.
    std::vector<std::string> calls;
    std::vector<HCURSOR> kind3Cursors;
    std::vector<int> voiceCodes;
};

// The table of the shared fixture with the recording view and the claim bar
// shown, every button disabled.
struct Gangs : mytable::TableOf<CGangView> {
    // The bar has to be shown with its buttons disabled at the start: a test then enables just the
    // buttons it is about, and a button still enabled at the end was left so by the code under
    // test.
    Gangs() {
        view->ShowActionButtons(TRUE);
        view->EnableAllActionButtons(FALSE);
    }
    // A laid set in block b (top 17, 13, 9, 5) of the row.
    void Laid(int p, int b, int nMeld, const std::vector<int>& tiles, int nShape = 1) {
        // Tiles run downwards from the block's top. Block 1 with {0, 9, 18} puts 0 at place 13, 9
        // at 12 and 18 at 11, which leaves place 10 free for a fourth tile.
        const int nTop = kSetBlockTop[b];
        for (size_t i = 0; i < tiles.size(); ++i) {
            CMJTileSprite* s = Stand(p, nTop - static_cast<int>(i), tiles[i]);
            // A sprite made by Stand counts as standing, so the laid state is written field by
            // field. Leaving m_bInHandRow set would let partner searches and dimming treat the
            // tile as part of the hand.
            s->m_bInHandRow = 0;
            s->m_nMeld = nMeld;
            s->m_nMeldShape = nShape;
            s->m_nIndex = static_cast<int>(i);
            // Holds the block number, not the number of tiles in the set; the lay tests check it
            // as such.
            s->m_nCount = b;
        }
    }
    // The own turn after drawing nDrawn.
    void OwnTurn(int nDrawn) {
        // Place 0 is where the drawn tile lies, apart from the standing row that starts at place
        // 1. The tile is put there before the fixture opens the turn.
        Stand(3, 0, nDrawn);
        TableOf::OwnTurn();
    }
    bool ButtonShows(Button* pButton, const char* pszImage) {
        // Both sides are resolved to a picture pointer and compared. The null check keeps a name
        // that loads nothing from matching a button that has no picture either.
        ImageInfo want;
        ImageInfo have;
        view->GetImageInfo(&want, pszImage, 0);
        pButton->GetPicture()->GetImageInfo(&have);
        return want.pPicture != nullptr && want.pPicture == have.pPicture;
    }
    bool Enabled(int nAction) { return view->IsActionButtonEnabled(nAction) != FALSE; }
};

// ---------------------------------------------------------------- the gang choice

TEST(MyGangChoice, OnlyTilesOfAGangKindStayEnabled) {
    const std::vector<int> dragons = OfKind(35);
    // The first case indexes dragons[0] to dragons[3], so a wrong count has to stop the test here
    // rather than read past the vector.
    ASSERT_EQ(dragons.size(), 4u);
    struct LaidSet {
        int nMeld;
        std::vector<int> tiles;
    };
    const struct {
        const char* what;
        int nReference;  // the table's riff reference tile when the choice opens
        std::vector<int> standing;
        std::vector<LaidSet> laid;
        // Ids of standing tiles expected to stay choosable; an empty list means that the whole
        // standing row is dimmed.
        std::vector<int> enabled;
    } cases[] = {
        {"four of a kind; three of the riff kind and four red dragons stay dimmed",
         mytable::kRiff,
         {0, 9, 18, 27, 5, 14, 23, dragons[0], dragons[1], dragons[2], dragons[3], 100},
         {},
         {0, 9, 18, 27}},
        {"the fourth of a laid peng", mytable::kRiff, {27, 100, 101}, {{kMeldPeng, {0, 9, 18}}}, {27}},
        {"tiles of a chi or a gang do not count",
         mytable::kRiff,
         {9, 18, 27, 101},
         {{kMeldChi, {0, 1, 2}}, {kMeldGang, {100, 109, 118, 127}}},
         {}},
        // The riff tile is the hand's own copy, taken when it began; the
        // table's reference tile is read when the choice opens.
        {"three of the reference kind", 7, {7, 16, 25, 100}, {}, {7, 16, 25}},
        {"a peng of the reference kind does not count", 7, {34, 100}, {{kMeldPeng, {7, 16, 25}}}, {}},
        // The gang offer counts these too: each must be choosable.
        {"the fourth onto a peng made with a wild tile, beside three of the riff kind",
         mytable::kRiff,
         {27, 5, 14, 23, 100},
         {{kMeldPeng, {0, 9, kWild2}}},
         {27}},
        {"the fourth onto a gang made with a wild tile",
         mytable::kRiff,
         {27, 100},
         {{kMeldGang, {0, 9, kWild2, 18}}},
         {27}},
    };
    // A fresh table for each case: disabled flags, laid sets and the reference tile of one case
    // must not reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        // Standing tiles start at place 1, so the twelve of the first case fill places 1 to 12. No
        // turn is opened and place 0 stays empty.
        t.StandRow(3, 1, c.standing);
        for (size_t b = 0; b < c.laid.size(); ++b)
            t.Laid(3, static_cast<int>(b), c.laid[b].nMeld, c.laid[b].tiles);
        // Changing the table's tile here, after the hand began, separates the two sources. With 7
        // on the table the reference kind is 8 (7, 16, 25, 34), while the hand's own riff kind is
        // still 6.
        t.Put(36, c.nReference);

        t.view->MarkConcealedGangTiles();

        // The entire row is walked, laid blocks included, because the marking must dim standing
        // tiles without touching laid ones.
        for (int i = 0; i < kRowCapacity; ++i) {
            const CMJTileSprite* s = t.view->m_apHand[3][i];
            if (s == nullptr) continue;
            if (!s->m_bInHandRow) {
                EXPECT_EQ(s->m_bDisabled, 0) << "a laid tile is left as it is: " << s->m_nTile;
                continue;
            }
            // A tile has to match the list in both directions: a choosable tile wrongly dimmed
            // fails, and so does a useless tile left enabled.
            const bool bEnabled = std::count(c.enabled.begin(), c.enabled.end(), s->m_nTile) > 0;
            EXPECT_EQ(s->m_bDisabled, bEnabled ? 0 : 1) << s->m_nTile;
        }
    }
}

// ---------------------------------------------------------------- partners

TEST(MyGangPartners, PartnersInPlaceOrderWithTheWildSubstitute) {
    struct LaidSet {
        int nMeld;
        std::vector<int> tiles;
    };
    const struct {
        const char* what;
        // Zero stands for no substitute, although 0 is also a real tile id. That is why the last
        // case, with 40 in the peng and 0 here, must not report a wild tile.
        int nSubstitute;  // of kind 1
        std::vector<int> standing;
        std::vector<LaidSet> laid;
        // Expected ids in the order of the result: same-kind tiles by ascending place, then the
        // wild substitute. For a peng {0, 9, 18} at places 17, 16 and 15 this gives 18, 9, 0. The
        // asked tile, 27, is not its own partner.
        std::vector<int> partners;
    } cases[] = {
        {"standing tiles of the same kind", 0, {9, 100, 18, 27, 0}, {}, {9, 18, 0}},
        // A set's first tile lies at the top of its block: place order runs the other way.
        {"a peng of three", 0, {27}, {{kMeldPeng, {0, 9, 18}}}, {18, 9, 0}},
        {"a peng made with a wild tile: its two and the wild tile",
         kWild2,
         {27},
         {{kMeldPeng, {0, 9, kWild2}}},
         {9, 0, kWild2}},
        {"a standing tile beside that peng: the peng's two and the wild tile",
         kWild2,
         {27, 18},
         {{kMeldPeng, {0, 9, kWild2}}},
         {9, 0, kWild2}},
        {"a gang holding the wild tile: its three and the wild tile",
         kWild2,
         {27},
         {{kMeldGang, {0, 9, kWild2, 18}}},
         {18, 9, 0, kWild2}},
        {"a wild tile not in the peng", kWild2, {27, kWild2}, {{kMeldPeng, {0, 9, 40}}}, {9, 0}},
        {"no substitute recorded", 0, {27, 40}, {{kMeldPeng, {0, 9, 40}}}, {9, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.StandRow(3, 1, c.standing);
        for (size_t b = 0; b < c.laid.size(); ++b)
            t.Laid(3, static_cast<int>(b), c.laid[b].nMeld, c.laid[b].tiles);
        // The array is indexed by kind, and tile 27 is of kind 1. Its entry counts as a partner
        // just when that wild tile lies in the set: with kWild2 recorded but 40 in the peng, the
        // answer stays {9, 0}.
        t.view->m_anWildSubstitute[1] = c.nSubstitute;
        // Filled with 55, which no case expects, so an entry the search fails to write shows up in
        // the comparison.
        std::vector<int> out(32, 55);

        EXPECT_EQ(t.view->FindSameKindTiles(27, out.data()), static_cast<int>(c.partners.size()));

        std::vector<int> want = c.partners;
        // Unused entries have to be -1 up to the end of the 32, not just behind the last partner.
        // Callers therefore need room for 32 ints.
        want.resize(32, -1);
        EXPECT_EQ(out, want);
    }
}

// ---------------------------------------------------------------- the concealed gang request

TEST(MyGangRequests, ConcealedGangSendsTheFirstThreePartners) {
    Gangs t;
    // The user id becomes word 0 of the request; a recognisable number shows that it was taken
    // from the application.
    t.host.app.PutMyUser(4711, kOwnChair);
    // The gang's tile is the drawn one at place 0, and its partners 0, 9 and 18 stand at places 1
    // to 3. Place order therefore fixes words 6-8 of the request.
    t.OwnTurn(27);
    t.StandRow(3, 1, {0, 9, 18, 100});
    t.Script({nettest::Answer(RC_GAME_OK, DrawReply(77, 120))});
    // The 0xEE filling shows that both buffers are overwritten: the copy is compared over its full
    // 64 bytes, so a byte left alone would fail.
    std::vector<BYTE> copy(64, 0xEE);
    std::vector<BYTE> reply(32, 0xEE);

    EXPECT_EQ(t.view->RequestGangKind2(27, copy.data(), reply.data()), TRUE);

    const auto sent = t.Sent(GR_GANG_KIND2);
    ASSERT_EQ(sent.size(), 1u);
    // Word by word: user, room, table, chair, chair again, the gang's tile, then three partners.
    // Room and table are placeholders here, filled in below from the request itself.
    std::vector<BYTE> golden = nettest::Words({4711, 0, 0, 2, 2, 27, 0, 9, 18});
    // The request is 64 bytes long and zero after word 8, so stray data in the tail fails the
    // comparison.
    golden.resize(64, 0);
    // Room and table are the application's.
    std::memcpy(golden.data() + 4, sent[0].body.data() + 4, 8);
    // Bytes 4 to 11 came from the sent body, so for the room and the table this checks nothing;
    // the later comparison with the copy does cover them.
    EXPECT_EQ(sent[0].body, golden);
    EXPECT_EQ(copy, golden);
    EXPECT_EQ(mytable::Word(reply, 1), 77);
    EXPECT_EQ(mytable::Word(reply, 2), 120);
}

TEST(MyGangRequests, ConcealedGangResults) {
    const struct {
        const char* what;
        int nTile;
        nettest::ScriptedReply reply;
        // Counts attempts at the link, not deliveries: the case that is not sent still counts 1. A
        // 0 means the tile was turned down before any request was made.
        size_t nSent;
        // Done means an RC_GAME_OK answer. Waiting for the others gives FALSE just as a refusal
        // does, so a caller cannot tell the two apart by this value.
        DWORD dwDone;
    } cases[] = {
        {"refused", 27, nettest::Answer(229999), 1, FALSE},
        {"waiting", 27, nettest::Answer(RC_WAIT_OTHERS), 1, FALSE},
        {"not sent", 27, mjtest::NotSent(), 1, FALSE},
        {"a tile the row does not hold", 36, nettest::Answer(RC_GAME_OK), 0, FALSE},
        {"a laid tile", 100, nettest::Answer(RC_GAME_OK), 0, FALSE},
        {"no tile", 200, nettest::Answer(RC_GAME_OK), 0, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.OwnTurn(27);
        t.StandRow(3, 1, {0, 9, 18});
        // Tile 100 is in the row with two partners beside it, but laid, so the case asks whether
        // being in the row is enough. It is not: the tile has to be standing.
        t.Laid(3, 0, kMeldPeng, {100, 109, 118});
        t.Script({c.reply});
        std::vector<BYTE> copy(64, 0);
        std::vector<BYTE> reply(32, 0);
        EXPECT_EQ(t.view->RequestGangKind2(c.nTile, copy.data(), reply.data()), c.dwDone);
        EXPECT_EQ(t.Sent(GR_GANG_KIND2).size(), c.nSent);
    }
}

// ---------------------------------------------------------------- the added gang laid

TEST(MyAddedGang, FourthTileJoinsThePeng) {
    const struct {
        const char* what;
        int nPosition;
        BOOL bRebuild;
        std::vector<int> peng;
        // The record's own tiles need not follow the peng's place order, and another seat's may
        // end in -1. The fourth tile must still find its set.
        std::vector<int> own;  // words 6-8
        // With a wild tile in the peng the fourth gets index 4 and shape 0. Without one it gets
        // index 3 and keeps the peng's shape, 2.
        int nIndex, nShape;
    } cases[] = {
        {"the own peng made with a wild tile", 3, FALSE, {0, 9, kWild2}, {9, 0, kWild2}, 4, 0},
        {"the own plain peng", 3, FALSE, {0, 9, 18}, {18, 9, 0}, 3, 2},
        {"another seat's peng made with a wild tile", 1, FALSE, {0, 9, kWild2}, {0, kWild2, -1}, 4, 0},
        {"another seat's plain peng", 1, FALSE, {0, 9, 18}, {0, 9, 18}, 3, 2},
        {"its wild tile first in the block", 1, FALSE, {kWild2, 0, 9}, {kWild2, 0, 9}, 4, 0},
        {"rebuilt", 3, TRUE, {0, 9, 58}, {0, 9, 58}, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        const int p = c.nPosition;
        // Remembered as a pointer because the test is about which sprite moves: the one already in
        // the row has to end up in the set, not a new one that shows the same tile.
        CMJTileSprite* pFourth = nullptr;
        if (p == 3) {
            // The gang's tile stands; the drawn tile is sorted in after it left.
            t.Stand(3, 0, 101);
            // The gang's tile goes to place 1 and the drawn 101 lies at place 0, so laying it
            // leaves a gap in the row that the drawn tile has to close.
            t.StandRow(3, 1, {27, 100, 102});
            pFourth = t.view->m_apHand[3][1];
        } else {
            // Another seat's tiles are backs (200), so the tile cannot be found by id. The back at
            // place 0 is the one turned into the fourth tile.
            pFourth = t.Stand(p, 0, 200);
            t.StandRow(p, 1, {200, 200, 200, 200});
        }
        // A set in the top block; the peng of kind 1 in the next one.
        t.Laid(p, 0, kMeldChi, {36, 37, 38});
        // Laid with shape 2 rather than the default 1, so the test can see whether the fourth tile
        // took over the peng's shape or was given 0.
        t.Laid(p, 1, kMeldPeng, c.peng, 2);
        // Places 14 to 17 are the top block including its empty fourth place; a fourth tile laid
        // into the wrong set would change this list.
        const std::vector<int> before = t.Ids(14, 17, p);
        // Looked up before the call: a rebuild takes its fourth tile from the free sprites, and
        // this is the one it must pick. The row's own tiles stay out of it.
        const CMJTileSprite* pFree = t.view->GetFreeTileSprite();
        // The record names chair 2 in every case, also when the set is at position 1; the row is
        // chosen by the position argument of LayAddedGang.
        const auto body = Claim(2, 27, c.own[0], c.own[1], c.own[2]);

        t.view->LayAddedGang(p, body.data(), c.bRebuild);

        // The peng is in block 1, whose top is 13, so its fourth place is 13 - 3 = 10. That holds
        // for index 4 as well: the index does not move the place.
        const CMJTileSprite* s = t.view->m_apHand[p][10];
        ASSERT_NE(s, nullptr);
        if (c.bRebuild) {
            EXPECT_EQ(s, pFree);
        } else {
            EXPECT_EQ(s, pFourth);
        }
        EXPECT_EQ(s->m_nTile, 27);
        EXPECT_EQ(s->m_nIndex, c.nIndex);
        EXPECT_EQ(s->m_nMeldShape, c.nShape);
        EXPECT_EQ(s->m_nMeld, kMeldGang);
        EXPECT_EQ(s->m_nCount, 1);
        EXPECT_EQ(s->m_nSeat, p);
        EXPECT_EQ(s->m_nPlace, TP_HAND);
        EXPECT_EQ(s->m_nFacing, t.view->GetTileSideOfPosition(p));
        EXPECT_EQ(s->m_bShown, 1);
        EXPECT_EQ(s->m_bFaceUp, 1);
        EXPECT_EQ(s->m_bInHandRow, 0);
        // The three tiles already lying there have to change from peng to gang along with the new
        // one, or the set would be read as a peng plus a stray tile.
        for (int i = 11; i <= 13; ++i) EXPECT_EQ(t.view->m_apHand[p][i]->m_nMeld, kMeldGang) << i;
        EXPECT_EQ(t.Ids(14, 17, p), before) << "the other set stays";
        EXPECT_EQ(t.view->m_apHand[p][17]->m_nMeld, kMeldChi);
        if (p == 3 && !c.bRebuild) {
            EXPECT_EQ(t.view->m_apHand[3][0], nullptr) << "the drawn tile sorted in";
            // Sorted before comparing: the check is that 100, 101 and 102 fill places 1 to 3
            // without a gap, not how they are arranged there.
            std::vector<int> standing = t.Ids(1, 3);
            std::sort(standing.begin(), standing.end());
            EXPECT_EQ(standing, (std::vector<int>{100, 101, 102}));
        }
        if (p != 3) {
            EXPECT_EQ(t.view->m_apHand[p][0], nullptr) << "the drawn back went to the set";
        }
    }
}

TEST(MyAddedGang, NothingChangesWithoutItsPengOrItsTile) {
    const struct {
        const char* what;
        int nTile;
        std::vector<int> standing;
        // What the laid set {0, 9, 18} counts as. The record's words 6-8 name these same tiles in
        // each case, so matching ids alone must not be enough.
        int nSetMeld;
        bool bFourthTaken;
    } cases[] = {
        {"no peng of the kind", 36, {36, 100}, kMeldPeng, false},
        {"a chi of the kind is no peng", 27, {27, 100}, kMeldChi, false},
        {"the peng's fourth place is taken", 27, {27, 100}, kMeldPeng, true},
        {"the own row does not hold the tile", 27, {102, 100}, kMeldPeng, false},
        {"no tile", 200, {27, 100}, kMeldPeng, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.Stand(3, 0, 101);
        t.StandRow(3, 1, c.standing);
        t.Laid(3, 0, c.nSetMeld, {0, 9, 18});
        // The peng is at places 17 to 15, so 14 is its fourth place. The tile put there is marked
        // as not standing, which makes the place occupied without making it part of the hand.
        if (c.bFourthTaken) t.Stand(3, 14, 120)->m_bInHandRow = 0;
        // The snapshot covers the entire row with the drawn tile, so a tile that leaves the hand
        // without arriving in the set is noticed too.
        const std::vector<int> before = t.Ids(0, 17);
        const auto body = Claim(2, c.nTile, 0, 9, 18);

        t.view->LayAddedGang(3, body.data(), FALSE);

        EXPECT_EQ(t.Ids(0, 17), before);
        // The ids alone would miss a set renamed to a gang before the missing tile was noticed, so
        // the kind of set is checked as well.
        for (int i = 15; i <= 17; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_nMeld, c.nSetMeld);
    }
}

// ---------------------------------------------------------------- the added gang request

TEST(MyAddedGang, DoneLaysItAndPostsTheReplacement) {
    Gangs t;
    // Kind 1 was completed with this wild tile. Without the entry the partner search would find
    // just 9 and 0, and word 8 of the request could not name it.
    t.view->m_anWildSubstitute[1] = kWild2;
    t.OwnTurn(101);
    t.StandRow(3, 1, {27, 100, 102});
    t.Laid(3, 0, kMeldPeng, {0, 9, kWild2});
    t.view->ShowActionButton(kActionGang, TRUE);
    // Three seconds left and a set drawn flag differ from what a finished gang leaves behind, so
    // the later checks show a real reset.
    t.view->SetClockValue(3);
    t.view->m_anTurn[kTurnDrawn] = 1;
    // The order of the answers is the order of the requests: the first answers the gang offer
    // (GR_GANG), the second the gang itself (GR_GANG_KIND3) and brings replacement 66 from wall
    // place 130.
    t.Script({nettest::Answer(RC_GAME_OK), nettest::Answer(RC_GAME_OK, DrawReply(66, 130))});
    // A sprite is placed at wall place 130 to match the reply. The end of the test expects this
    // same pointer at place 0, so the replacement is moved from the wall, not newly made.
    CMJTileSprite* pWall = t.view->GetFreeTileSprite();
    pWall->m_nPlace = TP_WALL;
    pWall->m_bShown = 1;
    t.view->m_apWall[130] = pWall;
    // Kept so the test can show that the wait cursor is taken down again after the request.
    const HCURSOR hBefore = GetCursor();

    EXPECT_EQ(t.view->RequestAddedGang(27), 1u);

    ASSERT_EQ(t.link->sent.size(), 2u);
    EXPECT_EQ(t.link->sent[0].dwCode, GR_GANG);
    EXPECT_EQ(t.link->sent[1].dwCode, GR_GANG_KIND3);
    const std::vector<BYTE>& b = t.link->sent[1].body;
    EXPECT_EQ(mytable::Word(b, 3), kOwnChair);
    EXPECT_EQ(mytable::Word(b, 5), 27);
    // The peng {0, 9, kWild2} lies at places 17, 16 and 15. The partner search goes upwards by
    // place and adds the wild tile last, hence 9, 0, kWild2.
    EXPECT_EQ(mytable::Word(b, 6), 9);
    EXPECT_EQ(mytable::Word(b, 7), 0);
    EXPECT_EQ(mytable::Word(b, 8), kWild2);
    EXPECT_EQ(mytable::Word(t.link->sent[0].body, 5), 27);
    EXPECT_EQ(t.view->kind3Cursors, (std::vector<HCURSOR>{LoadCursor(nullptr, IDC_WAIT)}));
    EXPECT_EQ(GetCursor(), hBefore);
    // Laid beside the wild tile, no marker over it.
    const CMJTileSprite* s = t.view->m_apHand[3][14];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nTile, 27);
    EXPECT_EQ(s->m_nIndex, 4);
    EXPECT_EQ(s->m_nMeldShape, 0);
    EXPECT_TRUE(t.view->m_pClaimedTileMarker == nullptr || !t.view->m_pClaimedTileMarker->IsVisible());
    // A finished gang starts the own turn anew: full time, no drawn tile yet, no claim pending and
    // the normal click mode.
    EXPECT_EQ(t.view->GetClockValue(), mytable::kTurnSeconds);
    EXPECT_EQ(t.view->m_anTurn[kTurnDrawn], 0);
    EXPECT_EQ(t.view->m_bClaimWaiting, 0);
    EXPECT_EQ(t.view->GetClickMode(), 0);
    EXPECT_FALSE(t.Enabled(kActionGang));
    // Place 0 has to be empty at this point: 101 was sorted into the row, and the replacement will
    // need the place.
    EXPECT_EQ(t.view->m_apHand[3][0], nullptr);
    std::vector<int> standing = t.Ids(1, 3);
    std::sort(standing.begin(), standing.end());
    EXPECT_EQ(standing, (std::vector<int>{100, 101, 102}));
    // The replacement comes 200 ms later with the record its notice carries.
    ASSERT_EQ(t.view->m_drawNoticeRecords.size(), 1u);
    // 10 times 11 makes 110 ms, short of the delay, so nothing has come yet. A further 20 times 11
    // makes 330 ms in all, past it, and the record must be used up by then.
    t.host.Tick(10, 11);
    EXPECT_EQ(t.view->m_apHand[3][0], nullptr);
    t.host.Tick(20, 11);
    EXPECT_TRUE(t.view->m_drawNoticeRecords.empty());
    ASSERT_EQ(t.view->m_apHand[3][0], pWall);
    EXPECT_EQ(pWall->m_nTile, 66);
}

TEST(MyAddedGang, AWaitingAnswerDimsTheHandAndDisablesHuAndGang) {
    Gangs t;
    t.OwnTurn(101);
    t.StandRow(3, 1, {27, 100, 102});
    t.Laid(3, 0, kMeldPeng, {0, 9, 18});
    t.view->ShowActionButton(kActionGang, TRUE);
    t.view->ShowActionButton(kActionHu, TRUE);
    // The offer is accepted but the gang has to wait for the other seats, so RequestAddedGang
    // returns 0 even though the request stands.
    t.Script({nettest::Answer(RC_GAME_OK), nettest::Answer(RC_WAIT_OTHERS)});
    const std::vector<int> before = t.Ids(0, 17);

    EXPECT_EQ(t.view->RequestAddedGang(27), 0u);

    EXPECT_FALSE(t.Enabled(kActionGang));
    EXPECT_FALSE(t.Enabled(kActionHu));
    // Places 0 to 3 are the drawn tile and the three standing ones. Dimming them and the two
    // buttons keeps the player from acting while the answer is open.
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_bDisabled, 1) << i;
    // This flag is what the second call finds: with it set, the request goes straight to the gang
    // without a new offer.
    EXPECT_EQ(t.view->m_bClaimWaiting, 1);
    EXPECT_EQ(t.view->GetClickMode(), 2);
    EXPECT_EQ(t.view->GetClockValue(), mytable::kClaimSeconds);
    EXPECT_EQ(t.Ids(0, 17), before) << "nothing laid yet";
    EXPECT_TRUE(t.view->m_drawNoticeRecords.empty());

    // The claim completes later: the gang offer is not asked again.
    t.Script({nettest::Answer(RC_GAME_OK, DrawReply(66, 130))});
    EXPECT_EQ(t.view->RequestAddedGang(27), 1u);
    EXPECT_EQ(t.Sent(GR_GANG).size(), 1u);
    EXPECT_EQ(t.Sent(GR_GANG_KIND3).size(), 2u);
    // After the lay, places 1 to 3 hold 100, 101 and 102, and these must be playable again.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_bDisabled, 0) << i;
}

TEST(MyAddedGang, RefusedOrUnsentChangesNothing) {
    const struct {
        const char* what;
        std::vector<nettest::ScriptedReply> replies;
        int nTile;
        // Attempts by request code. A refused or undelivered offer stops before the gang itself,
        // so nKind3 is 1 just where the offer was accepted.
        size_t nGang, nKind3;
    } cases[] = {
        {"the gang offer refused", {nettest::Answer(229999)}, 27, 1, 0},
        {"the gang offer not sent", {mjtest::NotSent()}, 27, 1, 0},
        {"the gang refused", {nettest::Answer(RC_GAME_OK), nettest::Answer(229999)}, 27, 1, 1},
        {"the gang not sent", {nettest::Answer(RC_GAME_OK), mjtest::NotSent()}, 27, 1, 1},
        {"a tile the row does not hold", {}, 36, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.OwnTurn(101);
        t.StandRow(3, 1, {27, 100, 102});
        t.Laid(3, 0, kMeldPeng, {0, 9, 18});
        t.view->ShowActionButton(kActionGang, TRUE);
        t.view->SetClockValue(5);
        // Appended in order, so the first reply answers the offer and the second the gang. The
        // last case has none, as its tile must fail before the link is used.
        for (const auto& r : c.replies) t.link->script.push_back(r);
        const std::vector<int> before = t.Ids(0, 17);

        EXPECT_EQ(t.view->RequestAddedGang(c.nTile), 0u);

        EXPECT_EQ(t.Sent(GR_GANG).size(), c.nGang);
        EXPECT_EQ(t.Sent(GR_GANG_KIND3).size(), c.nKind3);
        EXPECT_EQ(t.Ids(0, 17), before);
        // The button and the clock keep their values, so the player can still choose something
        // else in the time left.
        EXPECT_TRUE(t.Enabled(kActionGang));
        EXPECT_EQ(t.view->GetClockValue(), 5);
        EXPECT_EQ(t.view->m_bClaimWaiting, 0);
        EXPECT_TRUE(t.view->m_drawNoticeRecords.empty());
    }
}

// ---------------------------------------------------------------- the gang button

TEST(MyGangButton, OneSelectedTileGoesByWhereItsPartnerLies) {
    const struct {
        const char* what;
        // Where tiles 0, 9 and 18 lie. The selected tile is 27 in every case, so the place of its
        // partners alone decides which request is made.
        int nPartnerMeld;  // 0: standing
        std::string call;
    } cases[] = {
        {"partners standing: a concealed gang", 0, "kind2 27"},
        {"partner in a peng: an added gang", kMeldPeng, "kind3 27"},
        {"partner in a gang: an added gang", kMeldGang, "kind3 27"},
        {"partner in a chi: nothing", kMeldChi, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.OwnTurn(27);
        if (c.nPartnerMeld == 0)
            t.StandRow(3, 1, {0, 9, 18, 100});
        else
            t.Laid(3, 0, c.nPartnerMeld, {0, 9, 18});
        t.view->ShowActionButton(kActionGang, TRUE);
        // A single choice makes the button act at once on the selected tile instead of opening the
        // choice.
        t.view->nChoices = 1;
        t.view->m_apHand[3][0]->m_bSelected = 1;

        t.view->OnGangButton();

        EXPECT_EQ(t.view->calls,
                  c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        // The voice for code 2 is asked for in each case, also where the partner lies in a chi and
        // no request follows.
        EXPECT_EQ(t.view->voiceCodes, (std::vector<int>{2}));
    }
}

TEST(MyGangButton, SeveralChoicesOpenAndCloseTheChoice) {
    Gangs t;
    t.OwnTurn(27);
    t.StandRow(3, 1, {0, 9, 18, 100});
    t.view->ShowActionButton(kActionGang, TRUE);
    // With more than one possible gang a press sends nothing; it switches the choice on and off.
    t.view->nChoices = 2;

    t.view->OnGangButton();
    // The flag reads backwards: 0 while the choice is open, 1 once it is closed. The picture on
    // the button and the click mode have to change together with it.
    EXPECT_EQ(t.view->m_bGangChoiceReset, 0);
    EXPECT_TRUE(t.ButtonShows(t.view->m_pBtnGang, "btn_Xiao_big"));
    EXPECT_EQ(t.view->GetClickMode(), 2);
    // Place 4 holds tile 100, which has no partners, and place 1 holds tile 0, one of the four of
    // kind 1. One must be dimmed and the other stay choosable.
    EXPECT_EQ(t.view->m_apHand[3][4]->m_bDisabled, 1) << "the choice marks the hand";
    EXPECT_EQ(t.view->m_apHand[3][1]->m_bDisabled, 0);

    t.view->OnGangButton();
    EXPECT_EQ(t.view->m_bGangChoiceReset, 1);
    EXPECT_TRUE(t.ButtonShows(t.view->m_pBtnGang, "btn_Gang_big"));
    EXPECT_EQ(t.view->GetClickMode(), 0);
    EXPECT_EQ(t.view->m_apHand[3][4]->m_bDisabled, 0);
    EXPECT_TRUE(t.view->calls.empty());

    // A gang waiting for the claim window keeps its marks when the choice closes.
    t.view->OnGangButton();
    t.view->m_bClaimWaiting = 1;
    t.view->OnGangButton();
    EXPECT_EQ(t.view->m_bGangChoiceReset, 1);
    EXPECT_EQ(t.view->GetClickMode(), 2);
    EXPECT_EQ(t.view->m_apHand[3][4]->m_bDisabled, 1);
}

TEST(MyGangButton, AfterARefusalTheStepOnlyClosesAChoice) {
    const struct {
        const char* what;
        int nChoices;
        // Written the natural way round, 1 for open, and inverted when it is stored in
        // m_bGangChoiceReset.
        int bChoiceOpen;
        int bChoiceOpenAfter;
    } cases[] = {
        {"one choice: nothing sent again", 1, 0, 0},
        {"several, the choice closed: it stays closed", 2, 0, 0},
        {"several, the choice open: it closes", 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.OwnTurn(27);
        t.StandRow(3, 1, {0, 9, 18, 100});
        t.view->ShowActionButton(kActionGang, TRUE);
        t.view->nChoices = c.nChoices;
        t.view->m_apHand[3][0]->m_bSelected = 1;
        t.view->m_bGangChoiceReset = c.bChoiceOpen ? 0 : 1;
        // Marks the step as the one that follows a refused gang. In that state it must not send or
        // speak, or one press would ask the server again; closing an open choice is all it may do.
        t.view->m_bGangRerun = 1;

        t.view->OnGangButton();

        EXPECT_TRUE(t.view->calls.empty());
        EXPECT_TRUE(t.link->sent.empty());
        EXPECT_TRUE(t.view->voiceCodes.empty());
        EXPECT_EQ(t.view->m_bGangChoiceReset, c.bChoiceOpenAfter ? 0 : 1);
    }
}

TEST(MyGangButton, ARefusedConcealedGangCostsOneRequestAPress) {
    Gangs t;
    // Uses the generic request, so the refusal comes back through the real path and triggers the
    // repeated step itself instead of a flag set by the test.
    t.view->bGenericKind2 = true;
    t.OwnTurn(27);
    t.StandRow(3, 1, {0, 9, 18, 100});
    t.view->ShowActionButton(kActionGang, TRUE);
    t.view->nChoices = 1;
    for (int nPress = 1; nPress <= 3; ++nPress) {
        // Selected afresh for every press, so the test does not depend on whether a refusal leaves
        // the selection standing.
        t.view->m_apHand[3][0]->m_bSelected = 1;
        t.Script({nettest::Answer(229999)});
        t.view->OnGangButton();
        // The total grows by exactly one a press: 1, 2, 3. A repeated step that sent again would
        // already give 2 after the first.
        EXPECT_EQ(t.Sent(GR_GANG_KIND2).size(), static_cast<size_t>(nPress));
        // The rerun flag has to be down again, otherwise the next press would be taken for the
        // repeated step and send nothing.
        EXPECT_EQ(t.view->m_bGangRerun, 0);
    }
    EXPECT_EQ(t.Ids(0, 4), (std::vector<int>{27, 0, 9, 18, 100})) << "nothing laid";
}

TEST(MyGangButton, GangOnTheDiscard) {
    const struct {
        const char* what;
        nettest::ScriptedReply reply;
        std::vector<std::string> calls;
    } cases[] = {
        {"offered", nettest::Answer(RC_GAME_OK), {"kind1"}},
        {"refused", nettest::Answer(229999), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.StandRow(3, 1, {0, 9, 18, 100});
        // No own turn is opened here, so the press is about another seat's discard. The offer then
        // goes to the server first, and kind 1 follows just when it is accepted.
        t.view->SetTurnFrame(6);
        t.view->ShowActionButton(kActionGang, TRUE);
        t.view->ShowActionButton(kActionPass, TRUE);
        t.Script({c.reply});

        t.view->OnGangButton();

        EXPECT_EQ(t.Sent(GR_GANG).size(), 1u);
        EXPECT_EQ(t.view->calls, c.calls);
        // Code 4 here, where a gang on the own turn uses 2. It is asked for whether or not the
        // offer is accepted, and both buttons are off afterwards in either case.
        EXPECT_EQ(t.view->voiceCodes, (std::vector<int>{4}));
        EXPECT_FALSE(t.Enabled(kActionGang));
        EXPECT_FALSE(t.Enabled(kActionPass));
    }
}

TEST(MyGangButton, NothingForALookerOnOrADisabledButton) {
    // Each pass blocks the press by one condition alone: a looker-on with the button enabled, then
    // a player with it disabled. Everything else would allow a concealed gang.
    for (const bool bLookOn : {true, false}) {
        SCOPED_TRACE(bLookOn);
        Gangs t;
        t.host.app.PutLookOn(bLookOn ? TRUE : FALSE);
        t.OwnTurn(27);
        t.StandRow(3, 1, {0, 9, 18, 100});
        if (bLookOn) t.view->ShowActionButton(kActionGang, TRUE);
        t.view->nChoices = 1;
        t.view->m_apHand[3][0]->m_bSelected = 1;

        t.view->OnGangButton();

        EXPECT_TRUE(t.view->calls.empty());
        EXPECT_TRUE(t.link->sent.empty());
        EXPECT_TRUE(t.view->voiceCodes.empty());
    }
}

// ---------------------------------------------------------------- the kind-4 gang

TEST(MyGangKind4, AnotherSeatsShowsOneFaceBetweenTwoBacksInItsNextBlock) {
    const struct {
        const char* what;
        int nChair;
        int nLaidSets;
    } cases[] = {
        {"chair 0 (position 1), no set yet", 0, 0},
        {"chair 3 (position 0) with one set", 3, 1},
        {"chair 1 (position 2) with three sets", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        const int p = t.view->ChairToPosition(c.nChair);
        t.Stand(p, 0, 200);
        // A seat without sets has 13 tiles beside the drawn one, and each set takes three away:
        // 13, 10 and 4 standing tiles for 0, 1 and 3 sets.
        const int nStanding = 13 - 3 * c.nLaidSets;
        for (int i = 1; i <= nStanding; ++i) t.Stand(p, i, 200);
        for (int b = 0; b < c.nLaidSets; ++b) t.Laid(p, b, kMeldPeng, {100, 101, 102});
        // The three highest standing sprites, noted before the call. With three sets they come
        // from places 4, 3 and 2 and go to 5, 4 and 3, so sources and targets overlap and a
        // careless move would overwrite a sprite still needed.
        const std::vector<CMJTileSprite*> three = {t.view->m_apHand[p][nStanding],
                                                   t.view->m_apHand[p][nStanding - 1],
                                                   t.view->m_apHand[p][nStanding - 2]};
        t.view->SetClockValue(7);
        // Frame 6 matches none of the seats tested, whose frames are twice their position (2, 0
        // and 4), so the change is visible each time.
        t.view->SetTurnFrame(6);
        t.view->ShowActionButton(kActionPass, TRUE);
        const auto body = Claim(c.nChair, 23, -1, -1, -1);

        t.view->OnGangKind4Notify(body.data(), static_cast<DWORD>(body.size()));

        const int nTop = kSetBlockTop[c.nLaidSets];
        for (int i = 0; i < 3; ++i) {
            const CMJTileSprite* s = t.view->m_apHand[p][nTop - i];
            ASSERT_NE(s, nullptr) << i;
            // Order counts too: the highest standing tile goes to the top of the block, the next
            // below it.
            EXPECT_EQ(s, three[static_cast<size_t>(i)]);
            // The middle tile alone shows the face, 23; the outer two remain backs with id 200.
            EXPECT_EQ(s->m_bFaceUp, i == 1 ? 1 : 0) << i;
            EXPECT_EQ(s->m_nTile, i == 1 ? 23 : 200) << i;
            EXPECT_EQ(s->m_nIndex, i);
            EXPECT_EQ(s->m_nCount, c.nLaidSets);
            EXPECT_EQ(s->m_nMeld, kMeldGang);
            EXPECT_EQ(s->m_nMeldShape, 1);
            EXPECT_EQ(s->m_bInHandRow, 0);
            EXPECT_EQ(s->m_bShown, 1);
            EXPECT_EQ(s->m_nFacing, t.view->GetTileSideOfPosition(p));
        }
        // The right side is false in all three cases (14 against 10, 10 against 7, 2 against 1),
        // so the place has to be empty: this gang is laid with three tiles.
        EXPECT_EQ(t.view->m_apHand[p][nTop - 3] != nullptr, nTop - 3 <= nStanding - 3)
            << "the fourth place untouched";
        EXPECT_EQ(t.view->LastStandingIndex(p), nStanding - 3);
        EXPECT_NE(t.view->m_apHand[p][0], nullptr) << "the drawn tile stays for the discard";
        EXPECT_EQ(t.view->GetClockValue(), 10);
        EXPECT_EQ(t.view->GetTurnFrame(), 2 * p);
        EXPECT_EQ(t.view->actionVoices, (std::vector<int>{p}));
        EXPECT_EQ(t.view->voiceCodes, (std::vector<int>{3}));
        EXPECT_FALSE(t.Enabled(kActionPass)) << "the claim choice is over";
    }
}

TEST(MyGangKind4, ARowWithoutRoomOrTilesIsLeftAsItWas) {
    const struct {
        const char* what;
        // Standing tiles without the drawn one. The drawn tile does not help to make up the three
        // that the gang takes.
        int nStanding;
        int nLaidSets;
    } cases[] = {
        {"four laid sets", 2, 4},
        {"one standing tile beside the drawn one", 1, 0},
        {"only the drawn tile", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        const int p = 1;
        t.Stand(p, 0, 200);
        for (int i = 1; i <= c.nStanding; ++i) t.Stand(p, i, 200);
        for (int b = 0; b < c.nLaidSets; ++b) t.Laid(p, b, kMeldPeng, {100, 101, 102});
        // Sprite pointers rather than ids: the tiles are nearly all backs with the same id, so a
        // moved sprite would not show in a list of ids.
        std::vector<const CMJTileSprite*> before(t.view->m_apHand[p], t.view->m_apHand[p] + MJ_ROW_PLACES);
        const auto body = Claim(0, 23);

        t.view->LayOtherGangKind4(p, body.data(), FALSE);

        const std::vector<const CMJTileSprite*> after(t.view->m_apHand[p],
                                                      t.view->m_apHand[p] + MJ_ROW_PLACES);
        EXPECT_EQ(after, before);
        for (const CMJTileSprite* s : after)
            if (s != nullptr) {
                // The pointers could be unchanged while a back had already been given the gang's
                // tile; this rules out such a half-done lay.
                EXPECT_NE(s->m_nTile, 23);
            }
    }
}

TEST(MyGangKind4, WhoseNoticeIsApplied) {
    const struct {
        const char* what;
        BOOL bLookOn;
        int nChair;
        // The length handed to the notice; the buffer itself is always 64 bytes. With 24 the
        // record ends after word 5, the tile, so words 6-8 are absent; with 20 even the tile is.
        DWORD nLength;
        int nTile;
        std::vector<std::string> calls;
        // Whether the notice takes effect at all: the clock goes to 10 and one action voice is
        // heard.
        bool bApplied;
    } cases[] = {
        {"the own chair while playing: laid from the reply", FALSE, kOwnChair, 64, 23, {}, false},
        {"the own chair for a looker-on", TRUE, kOwnChair, 64, 23, {"own kind4 23"}, true},
        {"the own chair for a looker-on, without the own tiles", TRUE, kOwnChair, 24, 23, {}, false},
        {"a chair without a position", FALSE, 4, 64, 23, {}, false},
        {"a negative chair", FALSE, -1, 64, 23, {}, false},
        {"a body without its tile", FALSE, 0, 20, 23, {}, false},
        {"no real tile", FALSE, 0, 64, 200, {}, false},
        {"another chair, the words it reads", FALSE, 0, 24, 23, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gangs t;
        t.host.app.PutLookOn(c.bLookOn);
        // The rows of the three other seats are full, so a notice applied to the wrong seat would
        // find enough tiles and show up as a laid set.
        for (int p = 0; p < 3; ++p) {
            t.Stand(p, 0, 200);
            for (int i = 1; i <= 13; ++i) t.Stand(p, i, 200);
        }
        t.view->SetClockValue(7);
        const auto body = Claim(c.nChair, c.nTile);

        t.view->OnGangKind4Notify(body.data(), c.nLength);

        EXPECT_EQ(t.view->calls, c.calls);
        EXPECT_EQ(t.view->GetClockValue(), c.bApplied ? 10 : 7);
        EXPECT_EQ(t.view->actionVoices.size(), c.bApplied ? 1u : 0u);
        // For a looker-on this is position 3, outside the loop below: the own lay is just recorded
        // by the view, so none of the other rows may have changed.
        const int nLaid = c.bApplied ? t.view->ChairToPosition(c.nChair) : -1;
        // Place 17 is the top of the first block, empty until a set is laid, so it tells whether a
        // row received the gang.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(t.view->m_apHand[p][17] != nullptr, p == nLaid) << p;
    }
}

}  // namespace
