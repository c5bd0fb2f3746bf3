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
#include <tuple>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/SubSystem.h"
#include "game/MyCardSprite.h"
#include "game/MyGameSetPanel.h"
#include "game/MyMainGame.h"
#include "game/MyPhraseList.h"
#include "game/MyResultPanel.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

class CLayoutView : public CMyMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_pBtnAskCardView;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnGang;
    using CMJMainGame::m_pBtnHu;
    using CMJMainGame::m_pBtnPass;
    using CMJMainGame::m_pBtnPeng;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pInfoBoard;
    using CMJMainGame::m_pInfoWildTile;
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

// The information board with the riff tile: its form's size, its top left
// corner and the tile's centre.
struct Board {
    std::string strForm;
    int w = 0, h = 0;
    int left = 0, top = 0;
    int x = 0, y = 0;
};

struct Case {
    int W = 0, H = 0;
    RECT rect{};
    bool bChi = false;
    std::string strLine;
    std::vector<Place> places;
    std::vector<Board> boards;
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
        } else if (strKind == "board" && !cases.empty()) {
            Board b;
            words >> b.strForm >> b.w >> b.h >> b.left >> b.top >> b.x >> b.y;
            cases.back().boards.push_back(b);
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
        // The options panel's buttons, of odd sizes: their halves are not whole.
        std::vector<mjtest::FixtureImage> buttons;
        for (const auto& [pszName, w, h] :
             {std::tuple{"系统信息框_确定", 71, 27}, std::tuple{"系统信息框_取消", 71, 27},
              std::tuple{"系统信息框_关闭", 17, 15}}) {
            mjtest::FixtureImage image;
            image.strName = pszName;
            image.nWidth = w;
            image.nHeight = h;
            image.nFrames = 4;
            buttons.push_back(image);
        }
        host.LoadPictures(buttons);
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
            {"ask", t.view->m_pBtnAskCardView},
            {"continue",
             t.view->GetResultPanel() != nullptr ? t.view->GetResultPanel()->GetContinueButton() : nullptr},
        };
        CMyPhraseList* pList = t.view->GetPhraseList();
        ASSERT_EQ(pList->GetItemCount(), 9);
        for (int k = 0; k < pList->GetItemCount(); ++k)
            buttons["phrase" + std::to_string(k)] = pList->GetItem(k);
        // The options panel's rows and buttons, the panel as the view places it.
        CMyGameSetPanel* pSet = t.view->GetGameSetPanel();
        ASSERT_NE(pSet, nullptr);
        const char* const kRowNames[] = {"quick", "music", "effect", "silence", "reject"};
        for (int k = 0; k < CMyGameSetPanel::kRows; ++k) {
            const auto row = static_cast<CMyGameSetPanel::Row>(k);
            buttons[std::string("optionsbox") + kRowNames[k]] = pSet->GetBox(row);
            buttons[std::string("optionslabel") + kRowNames[k]] = pSet->GetLabel(row);
        }
        buttons["optionsok"] = pSet->GetOkButton();
        buttons["optionscancel"] = pSet->GetCancelButton();
        buttons["optionsclose"] = pSet->GetCloseButton();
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
        // The table words hold a turned-up tile (tile 0): the board shows it.
        ASSERT_EQ(c.boards.size(), 1u);
        const Board& b = c.boards[0];
        t.view->ShowInfoBoard(TRUE);
        ASSERT_NE(t.view->m_pInfoBoard, nullptr);
        ASSERT_NE(t.view->m_pInfoWildTile, nullptr);
        EXPECT_EQ(b.strForm, c.H <= 600 ? "small" : "big");
        EXPECT_EQ(static_cast<int>(t.view->m_pInfoBoard->GetWidth()), b.w);
        EXPECT_EQ(static_cast<int>(t.view->m_pInfoBoard->GetHeight()), b.h);
        EXPECT_EQ(static_cast<int>(t.view->m_pInfoBoard->GetLeft()), b.left);
        EXPECT_EQ(static_cast<int>(t.view->m_pInfoBoard->GetTop()), b.top);
        EXPECT_EQ(static_cast<int>(t.view->m_pInfoWildTile->GetX()), b.x);
        EXPECT_EQ(static_cast<int>(t.view->m_pInfoWildTile->GetY()), b.y);
    }
}

#ifdef MY_COMMON_PACK
// The shipped options board is wide enough for the places its rows are given:
// the first label is centred from the board's centre, its box from the left
// edge, so a narrow board slides that label's text under the box. Every
// label's text starts clear of its box and the label ends inside the board.
TEST(MyLayoutLine, TheShippedOptionsBoardKeepsEveryLabelClearOfItsBox) {
    CTableHost host(2, 1600, 900);
    ASSERT_GT(host.engine.res->LoadPackFile(MY_COMMON_PACK), 0) << MY_COMMON_PACK;
    host.LoadTablePictures();
    host.LoadPictures(mjtest::TileImages());
    std::vector<mjtest::FixtureImage> others;
    for (const mjtest::FixtureImage& image : mjtest::VariantViewImages())
        if (image.strName != "bit_gamesetboard") others.push_back(image);
    host.LoadPictures(others);
    host.LoadPictures(mjtest::ResultWindowImages());
    ImageInfo board;
    host.frame->GetImageInfo(&board, "bit_gamesetboard", 0);
    ASSERT_NE(board.pPicture, nullptr);
    auto* view = host.AddView(new CLayoutView());
    RECT rc = {0, 0, 1300, 870};
    view->SetSceneRect(&rc);
    CMyGameSetPanel* pSet = view->GetGameSetPanel();
    ASSERT_NE(pSet, nullptr);
    ASSERT_NE(pSet->GetBody(), nullptr);
    EXPECT_EQ(static_cast<int>(pSet->GetBody()->GetWidth()), static_cast<int>(board.nWidth));
    // Where each label draws its text from its own left edge.
    const int kTextX[CMyGameSetPanel::kRows] = {20, 18, 18, 18, 18};
    for (int k = 0; k < CMyGameSetPanel::kRows; ++k) {
        SCOPED_TRACE(k);
        const auto row = static_cast<CMyGameSetPanel::Row>(k);
        CheckBox* pBox = pSet->GetBox(row);
        TextObject* pLabel = pSet->GetLabel(row);
        ASSERT_NE(pBox, nullptr);
        ASSERT_NE(pLabel, nullptr);
        const int text = static_cast<int>(pLabel->GetLeft()) + kTextX[k];
        EXPECT_GT(text, static_cast<int>(pBox->GetRight()) + 1);
        EXPECT_LE(pLabel->GetRight(), pSet->GetBody()->GetRight());
    }
}
#endif

}  // namespace
