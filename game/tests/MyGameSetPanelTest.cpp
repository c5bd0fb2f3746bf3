// This game's options panel on the headless table host: where its parts lie
// at 1024 x 768, the labels and how the sound switches and the quiet switch
// stay consistent, Cancel and close leaving everything as stored, OK writing
// the settings and telling the view (the background music follows).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/graphics/TextObject.h"
#include "game/MyGameApp.h"
#include "game/MyGameSetPanel.h"
#include "game/MyMainGame.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

using Row = CMyGameSetPanel::Row;

// A table view whose settings come from the test: GetMyApp() returns pSettings, which is null
// until the fixture sets it. The using-declaration makes the music channel public so that a test
// can see whether music is running.
class CSettingsView : public CMyMainGame {
public:
    using CMJMainGame::m_hMusicChannel;
    CMyGameApp* GetMyApp() override { return pSettings; }
    CMyGameApp* pSettings = nullptr;
};

// Points the panel at the fixture's own settings object, so what OK stores can be read back from
// that object.
class CTestPanel : public CMyGameSetPanel {
public:
    explicit CTestPanel(CMyGameApp* pApp) : m_pApp(pApp) {}
    CMyGameApp* GetMyApp() override { return m_pApp; }

private:
    CMyGameApp* m_pApp;
};

mjtest::FixtureImage Picture(const char* pszName, int w, int h, int nFrames) {
    mjtest::FixtureImage image;
    image.strName = pszName;
    image.nWidth = w;
    image.nHeight = h;
    image.nFrames = nFrames;
    return image;
}

// The settings' application comes first so that the host's stays the current one.
struct Panel {
    // Builds the scene in a fixed order: the ini file must exist before LoadGameSettings() reads
    // it, and the pictures are loaded before the panel that uses them is created. A null pszIni
    // writes no file, and the tests then start with all five switches at 0.
    explicit Panel(const char* pszIni) {
        if (pszIni != nullptr) folder.Write("pavu.ini", pszIni);
        settings.LoadGameSettings();
        host.emplace(2, 1024, 768);
        host->LoadTablePictures();
        host->LoadPictures(mjtest::VariantViewImages());
        host->LoadPictures({Picture("系统信息框_确定", 70, 26, 4), Picture("系统信息框_取消", 70, 26, 4),
                            Picture("系统信息框_关闭", 16, 16, 4)});
        // The settings pointer is filled in before AddView() hands the view to the host, because
        // GetMyApp() would return null until then.
        auto* pView = new CSettingsView();
        pView->pSettings = &settings;
        view = host->AddView(pView);
        RECT rc{0, 0, 1024, 768};
        view->SetSceneRect(&rc);
        panel = new CTestPanel(&settings);
        view->AddObject(panel);
        // Where the view keeps its panel: the centre.
        panel->SetPos(512, 384);
        panel->Show();
        panel->Refresh();
    }
    // Finds the record bound to the label's left button press and passes it straight to the panel,
    // so no mouse position or hit test is involved. Returns the panel's answer, or 0 after a
    // failed expectation when the label has no binding.
    DWORD Press(Row row) {
        // The label's press as the engine turns it into a record.
        MsgRecord* pBound = panel->GetLabel(row)->FindBinding(EM_LBUTTON_DOWN);
        EXPECT_NE(pBound, nullptr);
        if (pBound == nullptr) return 0;
        // The panel gets a copy, so the label's stored binding stays as it was for the next press.
        MsgRecord rec = *pBound;
        EXPECT_EQ(rec.target, panel->GetId());
        return panel->OnMessage(&rec);
    }
    // The boxes top down: QuickCatch, BKMusic, SoundEffect, KeepSilence, RejectKanPai.
    std::string Boxes() const {
        std::string s;
        for (int k = 0; k < CMyGameSetPanel::kRows; ++k)
            s += panel->GetBox(static_cast<Row>(k))->IsChecked() != 0 ? '1' : '0';
        return s;
    }
    // Sets the boxes directly without running the label rules, so even a mix such as "01110"
    // (sounds and quiet both on) can be a starting point. The string must hold at least kRows
    // characters, as its length is not checked.
    void SetBoxes(const std::string& s) {
        for (int k = 0; k < CMyGameSetPanel::kRows; ++k)
            panel->GetBox(static_cast<Row>(k))->SetChecked(s[static_cast<size_t>(k)] == '1' ? 1 : 0);
    }
    // Gives the stored values in the order of Boxes(), so the two strings compare directly. Any
    // value but 0 becomes '1': a stored 7 reads the same as 1.
    std::string Values() const {
        const int v[] = {settings.m_nQuickCatch, settings.m_nBKMusic, settings.m_nSoundEffect,
                         settings.m_nKeepSilence, settings.m_nRejectKanPaiAsk};
        std::string s;
        for (int n : v) s += n != 0 ? '1' : '0';
        return s;
    }
    mjtest::CRecordingMusic& music() { return *host->music; }

    mjtest::CTempProgramFolder folder;
    CMyGameApp settings;
    // Optional so that the constructor can load the settings before it builds the host.
    std::optional<mjtest::CTableHost> host;
    CSettingsView* view = nullptr;
    CTestPanel* panel = nullptr;
};

void ExpectAt(BaseObject* p, double x, double y, const std::string& what) {
    // A failed ASSERT leaves only this helper, which avoids the null access below; the calling
    // test goes on.
    ASSERT_NE(p, nullptr) << what;
    EXPECT_DOUBLE_EQ(p->GetX(), x) << what;
    EXPECT_DOUBLE_EQ(p->GetY(), y) << what;
}

TEST(GameSetPanel, PartsAndPlacesAt1024x768) {
    Panel t(
        "[GAMESET]\r\nQuickCatch=1\r\nSoundEffect=1\r\nBKMusic=0\r\nKeepSilence=0\r\nRejectKanPaiAsk=7\r\n");
    // The board is 446 x 230 around (512, 384): left 289, top 269, right 735.
    ExpectAt(t.panel, 512, 384, "board");
    EXPECT_DOUBLE_EQ(t.panel->GetZ(), 80000.0);
    // These are centres, so the wide first label lies further right while the left edges nearly
    // agree: 472 - 310 / 2 = 317 against 369 - 100 / 2 = 319.
    const double labelX[] = {472, 369, 369, 369, 369};
    const double labelW[] = {310, 100, 100, 105, 105};
    // Listed in row order. Music (108) and effects (107) are swapped against the numbers, so a
    // notice cannot be computed as a base plus the row.
    const DWORD kNotices[] = {80000106, 80000108, 80000107, 80000109, 80000110};
    for (int k = 0; k < CMyGameSetPanel::kRows; ++k) {
        SCOPED_TRACE(k);
        const auto row = static_cast<Row>(k);
        ExpectAt(t.panel->GetBox(row), 324, 324 + 28 * k, "box");
        // Above the board, below the buttons.
        EXPECT_GT(t.panel->GetBox(row)->GetZ(), 80000.0);
        EXPECT_LT(t.panel->GetBox(row)->GetZ(), t.panel->GetOkButton()->GetZ());
        EXPECT_DOUBLE_EQ(t.panel->GetLabel(row)->GetZ(), 80000.01);
        ExpectAt(t.panel->GetLabel(row), labelX[k], 324 + 28 * k, "label");
        EXPECT_DOUBLE_EQ(t.panel->GetLabel(row)->GetWidth(), labelW[k]);
        EXPECT_DOUBLE_EQ(t.panel->GetLabel(row)->GetHeight(), 16.0);
        EXPECT_EQ(t.panel->GetLabel(row)->FindBinding(EM_LBUTTON_DOWN)->message, kNotices[k]);
    }
    // With buttons 70 wide, OK is centred at 735 - 105 - 35 = 595 and Cancel at 735 - 35 - 25 =
    // 675, which leaves a gap of 10 between them.
    ExpectAt(t.panel->GetOkButton(), 735 - 1.5 * 70 - 35, 269 + 205, "OK");
    ExpectAt(t.panel->GetCancelButton(), 735 - 0.5 * 70 - 25, 269 + 205, "Cancel");
    ExpectAt(t.panel->GetCloseButton(), 735 - 8 - 5, 269 + 8 + 8, "close");
    // The boxes show the stored values (any value but 0 is on).
    EXPECT_EQ(t.Boxes(), "10101");
}

// Each case starts from a fresh panel. Switching off the last sound turns quiet on, switching on
// either sound ends it, and the quiet label itself sets both sounds to the opposite: "00000"
// becomes "00010", then "01100".
TEST(GameSetPanel, TheLabelsKeepTheSoundAndQuietSwitchesConsistent) {
    const struct {
        const char* what;
        const char* before;  // QuickCatch, BKMusic, SoundEffect, KeepSilence, RejectKanPai
        std::vector<Row> presses;
        const char* after;
    } cases[] = {
        {"effects off with the music off: quiet", "00100", {Row::kSoundEffect}, "00010"},
        {"effects off with the music on: not quiet", "01100", {Row::kSoundEffect}, "01000"},
        {"effects on ends the quiet", "00010", {Row::kSoundEffect}, "00100"},
        {"music off with the effects off: quiet", "01000", {Row::kBKMusic}, "00010"},
        {"music on ends the quiet", "00010", {Row::kBKMusic}, "01000"},
        {"quiet: both sounds off", "01100", {Row::kKeepSilence}, "00010"},
        {"quiet twice: both sounds on", "00000", {Row::kKeepSilence, Row::kKeepSilence}, "01100"},
        {"quick catch alone", "01110", {Row::kQuickCatch}, "11110"},
        {"refusing view-hand requests alone", "10001", {Row::kRejectKanPai}, "10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Panel t(nullptr);
        t.SetBoxes(c.before);
        for (Row r : c.presses) EXPECT_EQ(t.Press(r), 1u);
        EXPECT_EQ(t.Boxes(), c.after);
        EXPECT_EQ(t.Values(), "00000") << "only OK changes the values";
    }
}

// The record goes to the box itself and not through the label. The result is "00000", where the
// label's press would have given "00010", so the switch rules hang on the labels alone.
TEST(GameSetPanel, APressOnABoxTogglesOnlyThatBox) {
    Panel t(nullptr);
    t.SetBoxes("00100");
    CheckBox* pBox = t.panel->GetBox(Row::kSoundEffect);
    MsgRecord rec{pBox->GetId(), EM_LBUTTON_DOWN, 0, 0};
    pBox->OnMessage(&rec);
    EXPECT_EQ(t.Boxes(), "00000");
}

TEST(GameSetPanel, CancelAndCloseLeaveValuesAndFileAsStored) {
    const char* kIni = "[GAMESET]\r\nBKMusic=1\r\nSoundEffect=1\r\n";
    for (const bool bClose : {false, true}) {
        SCOPED_TRACE(bClose ? "close" : "Cancel");
        Panel t(kIni);
        EXPECT_EQ(t.Boxes(), "01100");
        // Quiet turns "01100" into "00010", then quick catch gives "10010". Every box but the last
        // now differs from the stored values, so a wrongly kept change would show.
        t.Press(Row::kKeepSilence);
        t.Press(Row::kQuickCatch);
        EXPECT_EQ(t.Boxes(), "10010");
        (bClose ? t.panel->GetCloseButton() : t.panel->GetCancelButton())->Click();
        EXPECT_FALSE(t.panel->IsVisible());
        EXPECT_EQ(t.Values(), "01100");
        // The file names only two keys while OK writes seven, so even a save of unchanged values
        // would alter this text.
        EXPECT_EQ(t.folder.Read("pavu.ini"), kIni);
        // Shown again: the stored values.
        t.panel->Show();
        EXPECT_EQ(t.Boxes(), "01100");
    }
}

TEST(GameSetPanel, OkWritesTheSettingsAndTheMusicFollows) {
    // No file yet; the music plays from the values of a start.
    Panel t(nullptr);
    t.settings.m_nBKMusic = 1;
    t.settings.m_nSoundVolume = 80;
    MsgRecord changed{t.view->GetId(), 80000085, 0, 0};
    t.view->OnMessage(&changed);
    ASSERT_EQ(t.music().CountOf("play", "SndBKMusic"), 1);
    ASSERT_NE(t.view->m_hMusicChannel, 0u);
    // The panel was shown before m_nBKMusic became 1, so its boxes are still all off and are set
    // here to match the settings.
    t.SetBoxes("01000");

    // With the effects already off, switching the music off also turns quiet on: "01000" becomes
    // "00010", and the last label makes it "00011".
    t.Press(Row::kBKMusic);
    t.Press(Row::kRejectKanPai);
    EXPECT_EQ(t.Boxes(), "00011");
    t.panel->GetOkButton()->Click();

    EXPECT_FALSE(t.panel->IsVisible());
    EXPECT_EQ(t.Values(), "00011");
    EXPECT_EQ(t.music().CountOf("stop"), 1) << "the music stops";
    EXPECT_EQ(t.view->m_hMusicChannel, 0u);
    // The whole text is compared, including the key order and line ends. The two volumes have no
    // box on the panel, yet OK writes them too: 80 as set above, and 0.
    EXPECT_EQ(t.folder.Read("pavu.ini"),
              "[GAMESET]\r\nQuickCatch=0\r\nSoundEffect=0\r\nBKMusic=0\r\nSoundVolume=80\r\nBKVolume=0\r\n"
              "KeepSilence=1\r\nRejectKanPaiAsk=1\r\n");

    // OK with nothing changed still writes the file and tells the view.
    t.folder.Remove("pavu.ini");
    t.panel->Show();
    // Counted after Show(), so that only calls caused by the OK press can raise the number.
    const size_t nCalls = t.music().calls.size();
    t.panel->GetOkButton()->Click();
    EXPECT_FALSE(t.folder.Read("pavu.ini").empty());
    EXPECT_GT(t.music().calls.size(), nCalls) << "the view applied the settings again";
}

}  // namespace
