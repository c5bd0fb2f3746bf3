/*
 * Wires an application, a headless engine, a recording music module and a frame into a table that
 * runs without screen or sound. The constructor does the wiring, LoadPictures hands over packs,
 * and Attach brings in the view. The music module logs its calls, and counts and numbered channels
 * are worked out from that log.
 */
#include "testsupport/MJTableHost.h"

#include <gtest/gtest.h>

#include "platform/win/Display.h"

namespace mjtest {

// ---------------------------------------------------------------- music

void CRecordingMusic::SetMuted(BOOL bMuted) {
    MusicModule::SetMuted(bMuted);
    calls.push_back({"mute", "", bMuted, 0});
}

// Only an unmuted sound that is no song uses up a channel number: from 7 on, a sound, a song and
// another sound answer 7, 0 and 8.
DWORD CRecordingMusic::PlaySound(const char* pszName, int nPlays, const MsgRecord*) {
    const std::string strName = pszName != nullptr ? pszName : "";
    const bool bSong = songs.count(strName) != 0;
    const DWORD dwChannel = IsMuted() || bSong ? 0 : dwNextChannel++;
    if (bSong && !IsMuted()) bSongPlaying = true;
    calls.push_back({"play", strName, nPlays, dwChannel});
    return dwChannel;
}

void CRecordingMusic::StopChannel(DWORD dwChannel) {
    if (dwChannel == 0) bSongPlaying = false;
    calls.push_back({"stop", "", 0, dwChannel});
}

void CRecordingMusic::PauseChannel(DWORD dwChannel) {
    calls.push_back({"pause", "", 0, dwChannel});
}

void CRecordingMusic::ResumeChannel(DWORD dwChannel, BOOL bRestart) {
    calls.push_back({"resume", "", bRestart, dwChannel});
}

void CRecordingMusic::StopAll() {
    bSongPlaying = false;
    calls.push_back({"stopall", "", 0, 0});
}

BOOL CRecordingMusic::SetChannelAttribute(DWORD dwChannel, DWORD dwAttrib, float fValue) {
    calls.push_back({"attr", "", static_cast<int>(dwAttrib), dwChannel, fValue});
    return TRUE;
}

// Replays the log for a numbered channel; a pause is no stop. Channel 0 goes by the flag, because
// muted plays are logged with 0 too and would look like a running song.
int CRecordingMusic::IsChannelPlaying(DWORD dwChannel) {
    if (dwChannel == 0) return bSongPlaying ? 1 : 0;
    int nPlaying = 0;
    for (const MusicCall& c : calls) {
        // Comes before the filter, which would drop it: a stopall is logged with channel 0.
        if (c.op == "stopall") nPlaying = 0;
        if (c.dwChannel != dwChannel) continue;
        if (c.op == "play") nPlaying = 1;
        if (c.op == "stop") nPlaying = 0;
    }
    return nPlaying;
}

int CRecordingMusic::CountOf(const std::string& op, const std::string& name) const {
    int n = 0;
    for (const MusicCall& c : calls)
        if (c.op == op && (name.empty() || c.name == name)) ++n;
    return n;
}

// ---------------------------------------------------------------- host

CTableHost::CTableHost(int nOwnChair, int nWidth, int nHeight) {
    const PlatDisplay display{RECT{0, 0, nWidth, nHeight}, RECT{0, 0, nWidth, nHeight}};
    PlatSetFakeDisplays(&display, 1);
    app.PutMyUser(1001, nOwnChair);
    app.context.SetChairCount(4);
    engine.om->SetViewCenter(nWidth / 2, nHeight / 2);
    engine.om->SetViewSize(nWidth, nHeight);
    engine.paint->Resize(nWidth, nHeight);
    music = new CRecordingMusic();
    engine.core->LoadModule(music, TRUE, TRUE);
    m_rect = RECT{0, 0, nWidth, nHeight};
    frame = engine.Add(new CTableFrameStandIn());
    frame->SetSceneRect(&m_rect);
    app.pFrame = frame;
}

CTableHost::~CTableHost() {
    PlatSetFakeDisplays(nullptr, 0);
}

void CTableHost::LoadPictures(const std::vector<FixtureImage>& images) {
    std::string pack;
    std::string error;
    ASSERT_TRUE(BuildFixturePack(images, &pack, &error)) << error;
    // A deque leaves earlier strings in place as it grows, so pointers into previous packs stay
    // valid.
    m_packs.push_back(std::move(pack));
    const std::string& kept = m_packs.back();
    ASSERT_GT(engine.res->LoadPackMemory(reinterpret_cast<const BYTE*>(kept.data()), kept.size()), 0);
}

// The application knows the view, and the view its rectangle, before SetMainGame, which creates
// it.
void CTableHost::Attach(CMJMainGame* pView) {
    app.pView = pView;
    pView->SetSceneRect(&m_rect);
    frame->SetMainGame(pView);
}

// The list index goes into the colour, so pass the same list in the same order as was loaded; an
// unknown name gives 0.
DWORD CTableHost::FrameColor(const std::vector<FixtureImage>& images, const std::string& strName,
                             int nFrame) {
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].strName == strName) return FixtureFrameColor(i, nFrame);
    return 0;
}

}  // namespace mjtest
