// Opens an engine window of 1024 x 768 under the real window system with the
// table view built from the table's pictures (one colour per frame), the tool
// and volume panels out and the sliders at 30 and 70; runs the engine until
// the scene is drawn and presented, writes the paint module's finished frame
// to argv[2] and then creates the file argv[3]. It ends when that file is
// removed again.
//
// usage: table_view_probe <display> <frame file> <ready file>
#include <initializer_list>
#include <string>

#include "engine/controls/Button.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/VolumeSlider.h"
#include "mjclient/tests/TableViewProbe.h"
#include "platform/win/Window.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeWindow.h"

namespace {

// Four seats, the own one 2.
class CProbeApp : public CGameClientApp {
public:
    CProbeApp() : CGameClientApp("mjprobe", 21670, 2, 1) { m_nMySeat = 2; }
    int GetSeatCount() override { return 4; }
};

// The view with its objects placed for the picture (the layout's own work
// comes with the layout).
class CProbeView : public CMJMainGame {
public:
    void PlaceForPicture() {
        m_pVolumePanel->SetPos(kVolumePanelX, kVolumePanelY);
        m_pMusicSlider->SetValue(kMusicValue);
        m_pEffectSlider->SetValue(kEffectValue);
        const double left = m_pVolumePanel->GetLeft(), top = m_pVolumePanel->GetTop();
        m_pBtnMusic->SetPos(left + kSwitchDX[0], top + kSwitchDY);
        m_pBtnEffects->SetPos(left + kSwitchDX[1], top + kSwitchDY);
        m_pSkillPanel->SetPos(kSkillPanelX, kSkillPanelY);
        const double sx = m_pSkillPanel->GetLeft() + 30.0;
        int i = 0;
        for (Button* pButton : {m_pBtnAutoPlay, m_pBtnVolume, m_pBtnSort, m_pBtnHideSkill})
            pButton->SetPos(sx + 44.0 * i++, kSkillPanelY);
        m_pBtnShowSkill->Hide();
        i = 0;
        for (Button* pButton : {m_pBtnPass, m_pBtnHu, m_pBtnGang, m_pBtnPeng, m_pBtnChi})
            pButton->SetPos(300.0 + 70.0 * i++, 620.0);
        m_pBtnStartGame->SetPos(512.0, 470.0);
        m_pBtnAskCardView->SetPos(60.0, 620.0);
        m_pSlogan->SetPos(512.0, 520.0);
        m_pClockHand->SetPos(400.0, 300.0);
        m_pClock->SetPos(400.0, 300.0);
        m_pClock->SetValue(9);
        for (int d = 0; d < 4; ++d) m_apDice[d]->SetPos(250.0 + 50.0 * d, 150.0);
        m_pSortHand->SetPos(200.0, 620.0);
        // Made hidden; shown here as the start flow and the volume button would.
        Show();
        for (BaseObject* pObject : std::initializer_list<BaseObject*>{
                 m_pVolumePanel,    m_pSkillPanel, m_pBtnAutoPlay, m_pBtnVolume, m_pBtnSort,  m_pBtnHideSkill,
                 m_pBtnPass,        m_pBtnHu,      m_pBtnGang,     m_pBtnPeng,   m_pBtnChi,   m_pBtnStartGame,
                 m_pBtnAskCardView, m_pSlogan,     m_pClockHand,   m_pClock,     m_pSortHand, m_apDice[0],
                 m_apDice[1],       m_apDice[2],   m_apDice[3]}) {
            pObject->Show();
            pObject->Refresh();
        }
        RedrawAll();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    CProbeApp app;
    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, kTableW, kTableH};
    if (!wnd.Open("table view probe", rc)) return 3;
    std::string pack;
    std::string error;
    if (!mjtest::BuildFixturePack(mjtest::TableViewImages(), &pack, &error)) return 8;
    auto* res = new ResourceModule();
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    if (res->LoadPackMemory(reinterpret_cast<const BYTE*>(pack.data()), pack.size()) <= 0) return 9;
    scene->FillBackground(kTableBackground);
    auto* view = new CProbeView();
    view->SetSceneRect(&rc);
    scene->AddObject(view);
    view->PlaceForPicture();
    return mjtest::RunProbeWindow(wnd, argv[2], argv[3]);
}
