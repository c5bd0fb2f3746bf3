// The table view of the row tests on the headless table host: its rows,
// pool and turn state reachable, the hand's wild tiles and the rule word
// set by the test, and a few helpers to fill a row with pooled sprites.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "mjclient/MJMainGame.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "rules/RuleOptions.h"
#include "testsupport/MJTableHost.h"

namespace rowstest {

// Wild tiles: kind 15 (ids 40, 49, 58, 67); substitutes: kind 37 (114, 121, 128, 135).
constexpr int kWildA = 40;
constexpr int kWildB = 49;

class CFlowerBoard : public CMJPlayerBoard {
public:
    void AddFlower() override { ++nFlowers; }
    void ClearFlowers() override { nFlowers = 0; }
    void ShowReady() override {
        bReady = true;
        CMJPlayerBoard::ShowReady();
    }
    void HideReady() override {
        bReady = false;
        CMJPlayerBoard::HideReady();
    }
    int nFlowers = 0;
    bool bReady = false;
};

class CRowView : public CMJMainGame {
public:
    using CMJMainGame::m_aClaimOffers;
    using CMJMainGame::m_anTurn;
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_fEffectVolume;
    using CMJMainGame::m_pBtnPeng;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pClock;
    using CMJMainGame::m_pClockHand;
    using CMJMainGame::m_pSlogan;
    using CMJMainGame::m_pWaitSolo;
    using CMJMainGame::m_pWinPicture;

    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            if (p < 0) continue;
            auto* pBoard = new CFlowerBoard();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
        }
    }
    CFlowerBoard* Board(int p) { return dynamic_cast<CFlowerBoard*>(m_apBoard[p]); }
    int GetTileRuleMode() override { return nRule; }

    int nRule = MJ_RULE_WILD;
};

// Own chair 2 (position 3); chair 3 sits at position 0, chair 0 at 1, chair 1 at 2.
struct Table {
    Table() : host(2, 1024, 768) {
        host.LoadTablePictures();
        view = host.AddView(new CRowView());
        ctx().table.assign(4 * 41, 0);
        Put(34, kWildA);
        Put(35, -1);
        RECT rc{0, 0, 1024, 768};
        view->SetSceneRect(&rc);
        // The whole pool free: the tests place what they need.
        for (CMJTileSprite*& w : view->m_apWall) w = nullptr;
        for (CMJTileSprite* s : view->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
    }
    mjtest::CHostContext& ctx() { return host.app.context; }
    void Put(int k, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            ctx().table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    }
    // A free pooled sprite as a standing tile of the position at the place.
    CMJTileSprite* Stand(int p, int nPlace, int nTile) {
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_bInHandRow = 1;
        s->m_bFaceUp = 1;
        s->m_nSeat = p;
        s->m_nIndex = nPlace;
        s->m_nTile = nTile;
        view->m_apHand[p][nPlace] = s;
        return s;
    }
    // Standing tiles at consecutive places from nFirst.
    void StandRow(int p, int nFirst, std::initializer_list<int> tiles) {
        int i = nFirst;
        for (int t : tiles) Stand(p, i++, t);
    }
    // The ids of places nFirst to nLast, either way (-1 for an empty place).
    std::vector<int> Ids(int p, int nFirst, int nLast) {
        std::vector<int> v;
        const int nStep = nFirst <= nLast ? 1 : -1;
        for (int i = nFirst; i != nLast + nStep; i += nStep) {
            const CMJTileSprite* s = view->m_apHand[p][i];
            v.push_back(s != nullptr ? s->m_nTile : -1);
        }
        return v;
    }
    static void List(int out[32], std::initializer_list<int> tiles) {
        for (int i = 0; i < 32; ++i) out[i] = -1;
        int i = 0;
        for (int t : tiles) out[i++] = t;
    }

    mjtest::CTableHost host;
    CRowView* view = nullptr;
};

}  // namespace rowstest
