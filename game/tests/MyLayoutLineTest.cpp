// The line the view logs on every layout, and the places a tool outside the
// program computes from it. The cases live in a data file that the driver's
// own test reads too: each names a screen and table, the line the view must
// log there, and where the own standing tiles and the buttons must stand.
// A change on either side of the file fails one of the two tests.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/FormPanel.h"
#include "framework/panels/SubSystem.h"
#include "game/MyCardSprite.h"
#include "game/MyMainGame.h"
#include "game/MyPhraseList.h"
#include "game/MyResultPanel.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

class CLayoutView : public CMyMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnGang;
    using CMJMainGame::m_pBtnHu;
    using CMJMainGame::m_pBtnPass;
    using CMJMainGame::m_pBtnPeng;
    using CMJMainGame::m_pBtnStartGame;
    using CMyMainGame::m_pBtnNoWildGang;
    using CMyMainGame::m_pBtnSuo;
    using CMyMainGame::m_pBtnVoice;
    using CMyMainGame::m_pBtnWildGang;
};

struct Place {
    std::string strWhat;
    int a = 0, b = 0;  // tile count and index; unused for a button
    int x = 0, y = 0;
};

struct Case {
    int W = 0, H = 0;
    RECT rect{};
    bool bChi = false;
    std::string strLine;
    std::vector<Place> places;
};

std::vector<Case> ReadCases() {
    std::ifstream in(MY_LAYOUT_CASES);
    std::vector<Case> cases;
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        std::istringstream words(strLine);
        std::string strKind;
        words >> strKind;
        if (strKind == "case") {
            Case c;
            int nChi = 0;
            words >> c.W >> c.H >> c.rect.left >> c.rect.top >> c.rect.right >> c.rect.bottom >> nChi;
            c.bChi = nChi != 0;
            cases.push_back(c);
        } else if (strKind == "layout" && !cases.empty()) {
            cases.back().strLine = strLine.substr(strLine.find(' ') + 1);
        } else if (strKind == "hand" && !cases.empty()) {
            Place p;
            p.strWhat = "hand";
            words >> p.a >> p.b >> p.x >> p.y;
            cases.back().places.push_back(p);
        } else if (strKind == "button" && !cases.empty()) {
            Place p;
            words >> p.strWhat >> p.x >> p.y;
            cases.back().places.push_back(p);
        }
    }
    return cases;
}

struct Table {
    explicit Table(const Case& c) : host(2, c.W, c.H) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::ResultWindowImages());
        host.app.context.table.assign(4 * 41, 0);
        // The host's table words: chi allowed by the first option word.
        host.app.context.table[4 * 28] = c.bChi ? 1 : 0;
        // The side panel the phrase rows send to: without it the list has no rows.
        auto* pPanel = new BaseObject();
        pPanel->SetName(kSubSystemName);
        host.engine.Add(pPanel);
        view = host.AddView(new CLayoutView());
        RECT rc = c.rect;
        view->SetSceneRect(&rc);
    }
    CTableHost host;
    CLayoutView* view = nullptr;
};

TEST(MyLayoutLine, TheFileHoldsCasesOfEveryScreenClass) {
    const std::vector<Case> cases = ReadCases();
    ASSERT_GE(cases.size(), 4u) << MY_LAYOUT_CASES;
    std::map<std::string, int> classes;
    for (const Case& c : cases) {
        const size_t at = c.strLine.find("class=");
        ASSERT_NE(at, std::string::npos) << c.strLine;
        classes[c.strLine.substr(at + 6, c.strLine.find(' ', at) - at - 6)] += 1;
    }
    for (const char* psz : {"800", "1024", "1366", "1600"}) EXPECT_GT(classes[psz], 0) << psz;
}

TEST(MyLayoutLine, TheViewLogsTheLineAndPlacesWhereTheFileSays) {
    for (const Case& c : ReadCases()) {
        SCOPED_TRACE(testing::Message() << "screen " << c.W << "x" << c.H << " table " << c.rect.left << ","
                                        << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
        Table t(c);
        EXPECT_EQ(t.view->FormatLayoutLine(), c.strLine);
        // The phrase rows stand where the voice button's click puts them.
        t.view->ToggleVoiceBox();
        ASSERT_TRUE(t.view->GetVoiceBox()->IsVisible());
        std::map<std::string, BaseObject*> buttons = {
            {"pass", t.view->m_pBtnPass},
            {"hu", t.view->m_pBtnHu},
            {"gang", t.view->m_pBtnGang},
            {"chi", t.view->m_pBtnChi},
            {"peng", t.view->m_pBtnPeng},
            {"suo", t.view->m_pBtnSuo},
            {"wildgang", t.view->m_pBtnWildGang},
            {"start", t.view->m_pBtnStartGame},
            {"nowildgang", t.view->m_pBtnNoWildGang},
            {"voice", t.view->m_pBtnVoice},
            {"continue",
             t.view->GetResultPanel() != nullptr ? t.view->GetResultPanel()->GetContinueButton() : nullptr},
        };
        CMyPhraseList* pList = t.view->GetPhraseList();
        ASSERT_EQ(pList->GetItemCount(), 9);
        for (int k = 0; k < pList->GetItemCount(); ++k)
            buttons["phrase" + std::to_string(k)] = pList->GetItem(k);
        auto* s = dynamic_cast<CMyCardSprite*>(t.view->m_apTilePool[0]);
        ASSERT_NE(s, nullptr);
        for (const Place& p : c.places) {
            SCOPED_TRACE(testing::Message() << p.strWhat << " " << p.a << " " << p.b);
            if (p.strWhat == "hand") {
                s->m_nPlace = TP_HAND;
                s->m_nSeat = 3;
                s->m_nTile = 5;
                s->m_bFaceUp = 1;
                s->m_bShown = 1;
                s->m_nMeld = 0;
                s->m_nCount = p.a;
                s->m_nIndex = p.b;
                s->UpdateView();
                EXPECT_EQ(static_cast<int>(s->GetX()), p.x);
                EXPECT_EQ(static_cast<int>(s->GetY()), p.y);
                continue;
            }
            const auto it = buttons.find(p.strWhat);
            ASSERT_NE(it, buttons.end());
            ASSERT_NE(it->second, nullptr);
            EXPECT_EQ(static_cast<int>(it->second->GetX()), p.x);
            EXPECT_EQ(static_cast<int>(it->second->GetY()), p.y);
        }
    }
}

}  // namespace
