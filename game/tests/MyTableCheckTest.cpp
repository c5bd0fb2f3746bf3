// The view's own consistency check of its tile sprites: a sound table passes
// (empty, dealt and rebuilt from a rules-made table state, at the edges of
// the tile ids), and each way of getting the bookkeeping wrong is named.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/MyGameCodes.h"
#include "game/MyGameNotify.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

using mytable::kOwnChair;
using mytable::Table;

// An empty string means the check passed; otherwise the fault's own words come back for comparing.
std::string Fault(Table& t) {
    std::string fault;
    return t.view->CheckTable(&fault) ? std::string() : fault;
}

// The new table state is put into the view's data before the round is cleared and rebuilt, so the
// rebuild runs with that state in place.
void Rebuilt(Table& t) {
    mjtest::CTableRecordBuilder builder;
    const std::vector<BYTE> state = builder.TableState(kOwnChair);
    t.view->data.SetTableState(state.data(), static_cast<DWORD>(state.size()));
    t.view->ClearRound();
    t.view->RebuildTable();
}

TEST(TableCheck, ASoundTablePasses) {
    const struct {
        const char* what;
        std::function<void(Table&)> set;
    } cases[] = {
        {"every sprite free", [](Table&) {}},
        {"before the view is built (no pool yet)",
         [](Table& t) {
             // The loop variable is a reference, so the pool's own entries become null. A wholly
             // empty pool passes, while one missing entry is a fault in the next test.
             for (CMJTileSprite*& s : t.view->m_apTilePool) s = nullptr;
         }},
        {"the wall built", [](Table& t) { t.view->ClearRound(); }},
        {"rebuilt from a table state", Rebuilt},
        {"rebuilt twice",
         [](Table& t) {
             // The second rebuild starts with the first one's sprites on the table, so a sprite it
             // placed twice or failed to give back would show.
             Rebuilt(t);
             Rebuilt(t);
         }},
        {"a row of 18, the plate, a river tile",
         [](Table& t) {
             // Places 0 to 17 make 18 tiles, the longest row that passes; the next test adds one
             // more and expects a fault.
             for (int i = 0; i < 18; ++i) t.Stand(3, i, i);
             t.Thrown(0, 7);
             // This river tile is set by hand, so its place mark and the river slot must be made
             // to agree: a sprite still marked free in a slot is a fault.
             CMJTileSprite* s = t.view->GetFreeTileSprite();
             s->m_nPlace = TP_RIVER;
             s->m_nTile = 8;
             t.view->m_apRiver[0][0] = s;
         }},
        {"the last flower id and a hidden face",
         [](Table& t) {
             // 143 passes and 144 does not, yet 200 passes as the hidden face, so the accepted ids
             // are not one unbroken range.
             t.Stand(1, 1, 143);
             t.Stand(1, 2, 200);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        c.set(t);
        EXPECT_EQ(Fault(t), "");
    }
}

// Each case starts from a new table, and the fault text is compared whole. The sprite numbers in
// it rely on the pool giving out sprite 0 first, so another order of taking sprites changes them.
TEST(TableCheck, EachBrokenRuleIsNamed) {
    // A sprite of no pool, kept alive for the case that places it.
    auto stray = std::make_unique<CMJTileSprite>();
    const struct {
        const char* what;
        std::function<void(Table&)> breakIt;
        const char* fault;
    } cases[] = {
        {"a pool entry lost", [](Table& t) { t.view->m_apTilePool[5] = nullptr; },
         "pool: sprite 5 is missing"},
        {"a pool entry twice", [](Table& t) { t.view->m_apTilePool[9] = t.view->m_apTilePool[4]; },
         "pool: sprite 9 is also sprite 4"},
        {"a row tile also in a river", [](Table& t) { t.view->m_apRiver[3][3] = t.Stand(3, 4, 10); },
         "sprite 0 stands in two places: row of position 3 place 4 and river of position 3 place 3"},
        {"a wall tile also on a plate",
         [](Table& t) {
             t.Walls(2);
             // Both slots now hold the same pointer; the expected text also fixes that the wall is
             // named before the plate.
             t.view->m_apThrown[1] = t.view->m_apWall[1];
         },
         "sprite 1 stands in two places: wall place 1 and plate of position 1"},
        {"a placed tile left free", [](Table& t) { t.Stand(3, 2, 10)->m_nPlace = TP_FREE; },
         "sprite 0 is free but stands at row of position 3 place 2"},
        {"a tile taken from the pool but put nowhere",
         [](Table& t) { t.view->GetFreeTileSprite()->m_nPlace = TP_HAND; },
         "sprite 0 has place 2 but no place of the table holds it"},
        {"a row of 19",
         [](Table& t) {
             for (int i = 0; i < 19; ++i) t.Stand(2, i, i);
         },
         "row of position 2 holds 19 tiles, more than 18"},
        {"a tile id past the flowers", [](Table& t) { t.Stand(0, 1, 144); },
         "sprite 0 at row of position 0 place 1 shows tile 144"},
        {"no tile id", [](Table& t) { t.Thrown(2, -1); }, "sprite 0 at plate of position 2 shows tile -1"},
        {"a sprite of no pool in the wall", [&stray](Table& t) { t.view->m_apWall[7] = stray.get(); },
         "wall place 7 holds a sprite that is not of the pool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        c.breakIt(t);
        EXPECT_EQ(Fault(t), c.fault);
        // The stray sprite is not the view's: it leaves the table before the view goes.
        t.view->m_apWall[7] = nullptr;
    }
}

// Steps that used to empty a place without giving its tile back: the tile
// stayed on the screen and out of the pool's reach.
TEST(TableCheck, NoTileIsLeftBehindOutOfThePool) {
    // A draw notice: chair, tile, wall place.
    auto draw = [](Table& t, int nChair, int nTile, int nPlace) {
        BYTE body[16] = {};
        MJ_WriteU32(body, static_cast<DWORD>(nChair));
        MJ_WriteU32(body + 4, static_cast<DWORD>(nTile));
        MJ_WriteU32(body + 8, static_cast<DWORD>(nPlace));
        t.view->OnDrawNotify(body, sizeof body);
    };
    const struct {
        const char* what;
        std::function<void(Table&)> steps;
    } cases[] = {
        {"a hand starts while the last hand's tiles stand",
         [](Table& t) {
             Rebuilt(t);
             CMyGameNotify handler;
             handler.SetApp(&t.host.app);
             mjtest::CTableRecordBuilder builder({}, 2);
             const std::vector<BYTE> view = builder.SeatView(kOwnChair);
             // ASSERT_EQ leaves only this lambda when it fails; the loop below still runs the
             // check on the table.
             ASSERT_EQ(handler.DispatchNotify(GN_ROUND_START, view.data(), static_cast<DWORD>(view.size())),
                       1);
             t.host.Tick(400, 20);
         }},
        {"a second draw before a discard",
         [&draw](Table& t) {
             t.view->ClearRound();
             // Nothing is discarded between the two draws. They name different wall places, so
             // place 41 alone tells whether the second tile left the wall.
             draw(t, 3, 200, 40);
             draw(t, 3, 200, 41);
             // The second tile stays in the wall.
             EXPECT_NE(t.view->m_apWall[41], nullptr);
         }},
        {"the deal's rows laid over a tile laid during the deal",
         [](Table& t) {
             // This tile is in the row before the deal's sprites are laid. If its slot were simply
             // overwritten, it would keep its place mark with no slot holding it, which the check
             // reports.
             t.Stand(1, 20, 10);
             t.view->AllocateHandSprites();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        c.steps(t);
        EXPECT_EQ(Fault(t), "");
    }
}

}  // namespace
