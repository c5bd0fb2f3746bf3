/*
 * Plays recorded games back on a control panel and handles the start and end of recording. A
 * chosen file is read whole, checked against the running game and kept in m_image; its event
 * records then go one at a time to the handler that serves live notifications. A cursor, an event
 * index and the slider mark the position. Notifications cannot be undone, so stepping or seeking
 * backwards rewinds and plays the events again from the first. Timed play is a chain of delayed
 * ticks, at most one of them pending, and a pause, step or reset must cancel that one.
 */
#include "framework/app/ReplayPlayer.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/FrameReport.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/ServerNotifyHandler.h"
#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/base/Process.h"
#include "platform/base/Profile.h"

namespace {

// One row ties a button's picture to the notice it sends and its hint text. The row's index is
// also the button's place in the arrays of OnCreate and ShowButtonHint, so all three must keep the
// same order.
struct ButtonDef {
    const char* pszImage;
    DWORD dwNotice;
    const char* pszHint;
};
// Play, Reset, step back, step forward, Open: the order they are made in.
constexpr ButtonDef kButtons[] = {
    {"Rep_btnPlay", RPM_PLAY, "播放"},         {"Rep_btnReset", RPM_RESET, "停止"},
    {"Rep_btnPreStep", RPM_PREV, "上一步"},    {"Rep_btnNextStep", RPM_NEXT, "下一步"},
    {"Rep_btnOpenFile", RPM_OPEN, "选择录像"},
};

ImageInfo ImageOf(GameObject* pOwner, const char* pszName, int nFrame) {
    ImageInfo info;
    pOwner->GetImageInfo(&info, pszName, nFrame);
    return info;
}

}  // namespace

// Makes a text usable as a single folder or file name, so that a title cannot add path levels.
// Separators and colons become '_', and a pair of dots becomes one '_': "a/b" gives "a_b", "a..b"
// gives "a_b" and "..." gives "_.". A lone dot stays, and null gives an empty text.
CString MJ_ReplayNamePart(const char* pszText) {
    std::string s = pszText != nullptr ? pszText : "";
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A two-byte character is copied whole, so its second byte is never compared with the
        // separators below. A lead byte at the very end of the text has no partner and is handled
        // as a single byte.
        if (IsGbkLead(c) && i + 1 < s.size()) {  // a trail byte may be 0x5C: never a separator
            out.append(s, i, 2);
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') {
            out += '_';
        } else if (c == '.' && i + 1 < s.size() && s[i + 1] == '.') {
            out += '_';
            // Skips the second dot here; the increment at the loop's end skips the first.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return CString(out.c_str());
}

// Takes the last line that is not empty as the chosen path, so anything the program printed before
// it is ignored. Carriage returns and spaces at a line's end are dropped. The answer is converted
// from UTF-8 to GBK; output without any such line gives an empty path.
CString MJ_ReplayChooserAnswer(const std::string& strOutput) {
    std::string last;
    size_t start = 0;
    while (start <= strOutput.size()) {
        size_t end = strOutput.find('\n', start);
        // The last line may lack its newline. Taking the text's end here puts start one past the
        // size, which ends the loop.
        if (end == std::string::npos) end = strOutput.size();
        std::string line = strOutput.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) last = line;
        start = end + 1;
    }
    return CString(Utf8ToGbk(last).c_str());
}

CReplayPlayer::CReplayPlayer(ReplayVariant variant) : m_image(variant) {}

CReplayPlayer::~CReplayPlayer() {
    m_image.Clear();
}

CGameFrameApp* CReplayPlayer::App() {
    return CGameFrameApp::GetApp();
}

// Null when there is no body or it is not a TextObject; UpdateProgressText then draws nothing.
TextObject* CReplayPlayer::GetBoard() {
    return dynamic_cast<TextObject*>(m_pBody);
}

// ---------------------------------------------------------------- building

void CReplayPlayer::OnCreate() {
    const ImageInfo board = ImageOf(this, "Rep_bitBoard", 0);
    TextObject* pBoard =
        CreateTextObject(static_cast<int>(board.nWidth), static_cast<int>(board.nHeight), 0xFF00FF);
    if (pBoard == nullptr) return;
    SetBody(pBoard, LINK_FOLLOW_ALL);
    SetDraggable(true);
    AddFlags(4);

    const DWORD id = GetId();
    Button** apButtons[] = {&m_pPlay, &m_pReset, &m_pPrev, &m_pNext, &m_pOpen};
    // The first three buttons run from the left edge, each placed from the right edge of the one
    // before. Open is placed from the panel's right edge instead, with the slider made just before
    // it.
    double x = GetLeft() + 30;
    for (size_t i = 0; i < 5; ++i) {
        if (i == 4) {
            // The slider stands between the step buttons and Open.
            m_pSlider = new Slider();
            AddObject(m_pSlider);
            const ImageInfo track = ImageOf(this, "Rep_Rrogressbar", 0);
            const ImageInfo fill = ImageOf(this, "Rep_Rrogressbar", 1);
            m_pSlider->Create(track, fill, 0.0);
            // Uses Next, which the preceding pass stored through apButtons; the slider must
            // therefore be made after the step buttons.
            const double dSliderX =
                (m_pNext != nullptr ? m_pNext->GetRight() : GetLeft()) + m_pSlider->GetWidth() / 2 + 10;
            m_pSlider->SetPos(dSliderX, GetY());
            m_pSlider->SetZ(GetZ() + 0.01);
            AttachChild(m_pSlider, LINK_FOLLOW_ALL);
            x = GetRight() - 30;
        }
        Button* pButton = new Button();
        AddObject(pButton);
        const ImageInfo info = ImageOf(this, kButtons[i].pszImage, 0);
        const MsgRecord click{id, kButtons[i].dwNotice, 0, 0};
        pButton->Create(&info, &click, 0, 4);
        pButton->SetZ(GetZ() + 0.01);
        pButton->SetPos(x, GetY());
        pButton->Refresh();
        // Both hover notices carry the button's own id in the first parameter, which
        // ShowButtonHint uses to find the button and its text.
        pButton->BindEvent(EM_MOUSE_HOVER, id, RPM_HOVER, pButton->GetId(), 0);
        pButton->BindEvent(EM_HOVER_MOVE, id, RPM_HOVER_MOVE, pButton->GetId(), 0);
        AttachChild(pButton, LINK_FOLLOW_ALL);
        *apButtons[i] = pButton;
        if (i < 3) x = pButton->GetRight() + 15;
    }
    UpdateButtons();
    UpdateProgressText();
}

// ---------------------------------------------------------------- notices

DWORD CReplayPlayer::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    switch (pRecord->message) {
        case RPM_PLAY:
            TogglePlay();
            break;
        case RPM_TICK:
            // A tick whose time ran out just before a pause, a step or a
            // reset is already on its way and cannot be cancelled: only the
            // pending one plays.
            if (m_nPendingTick != 0) PlayTick();
            break;
        case RPM_RESET:
            ResetPlayback();
            break;
        case RPM_PREV:
            OnPrevStep();
            break;
        case RPM_NEXT:
            OnNextStep();
            break;
        case RPM_OPEN:
            ChooseReplayFile();
            break;
        // Nothing to play while the slider moves, but leaving through break redraws the time text,
        // which is computed from the slider's value. The seek itself is done in OnSliderReleased.
        case EM_SCROLL_CHANGED:
            break;
        case RPM_HOVER:
            ShowButtonHint(static_cast<DWORD>(pRecord->param1));
            return 1;
        case RPM_HOVER_MOVE:
            if (m_pHint != nullptr) {
                m_pHint->Hide();
                m_pHint->Refresh();
            }
            return 1;
        default:
            return BaseObject::OnMessage(pRecord);
    }
    UpdateProgressText();
    return 1;
}

// The first parameter holds the address of a double with the slider's position, not the position
// itself. With a duration of 60000 ms, a position of 0.25 seeks to 15000 ms.
void CReplayPlayer::OnSliderReleased(const MsgRecord* pRecord) {
    if (m_image.IsEmpty() || pRecord->param1 == 0) return;
    const double dPos = *reinterpret_cast<const double*>(pRecord->param1);
    const double dTarget = static_cast<double>(m_image.GetDuration()) * dPos;
    // A position outside 0..1 (or not a number) seeks to an end.
    DWORD dwMs = 0;
    // The limits are tested before the conversion, because converting a double that does not fit a
    // DWORD is undefined. Not-a-number fails both tests and leaves 0.
    if (dTarget >= static_cast<double>(m_image.GetDuration()))
        dwMs = m_image.GetDuration();
    else if (dTarget > 0)
        dwMs = static_cast<DWORD>(dTarget);
    SeekToTime(dwMs);
    UpdateProgressText();
}

// ---------------------------------------------------------------- timed playback

void CReplayPlayer::CancelPendingTick() {
    if (m_nPendingTick != 0) StopAction(m_nPendingTick);
    m_nPendingTick = 0;
}

void CReplayPlayer::ShowPlayPicture(const char* pszImage) {
    if (m_pPlay == nullptr) return;
    const ImageInfo info = ImageOf(this, pszImage, 0);
    m_pPlay->SetImage(&info, true);
}

// Starting plays the event at the cursor at once. Delays are counted from the current event's
// recorded time, so the length of a pause has no influence on them.
void CReplayPlayer::TogglePlay() {
    m_bPlaying = m_bPlaying ? 0 : 1;
    if (!m_bPlaying) {
        CancelPendingTick();
        ShowPlayPicture("Rep_btnPlay");
        return;
    }
    m_nLastScheduled = static_cast<int>(GetCurrentEventTime());
    ShowPlayPicture("Rep_btnStop");
    PlayTick();
}

// Plays every event due now, then schedules one tick for the next. PlayNextEvent plays an event
// and answers the time of the one after it. With the last time at 1000 and answers of 1000, 900
// and 1500, three events play in this go and the next tick comes 600 ms later, unless the cap is
// lower.
void CReplayPlayer::PlayTick() {
    m_nPendingTick = 0;  // this is the tick that was pending
    for (;;) {
        const int nNext = PlayNextEvent();
        if (nNext < 0) break;  // the end: the Stop picture stays until Play
        if (nNext <= m_nLastScheduled) {
            m_nLastScheduled = nNext;
            continue;  // same time (or a falling one): played in this go
        }
        CancelPendingTick();
        int nDelay = nNext - m_nLastScheduled;
        // Long silences are shortened, but the recorded time is still what m_nLastScheduled takes
        // below. With a cap of 3000, going from 2000 to 9000 waits 3000 ms, and an event at 9400
        // then follows 400 ms later.
        if (nDelay > m_nMaxStepDelay) nDelay = m_nMaxStepDelay;
        const MsgRecord tick{GetId(), RPM_TICK, 0, 0};
        m_nPendingTick = AddDelayedEvent(static_cast<DWORD>(nDelay), &tick);
        m_nLastScheduled = nNext;
        break;
    }
    UpdateButtons();
}

// Playing is stopped first, or the pending tick would carry the game forward again right after the
// step.
void CReplayPlayer::OnPrevStep() {
    if (m_bPlaying) TogglePlay();
    StepBack();
    UpdateButtons();
}

void CReplayPlayer::OnNextStep() {
    if (m_bPlaying) TogglePlay();
    PlayNextEvent();
    UpdateButtons();
}

// Goes back to the start and plays the first event, then stays paused. The tick is cancelled
// before anything is replayed, so that a leftover one cannot advance the fresh playback.
void CReplayPlayer::ResetPlayback() {
    CancelPendingTick();
    m_bPlaying = 0;
    ShowPlayPicture("Rep_btnPlay");
    StartPlayback();
    m_nLastScheduled = PlayNextEvent();
    UpdateButtons();
}

// ---------------------------------------------------------------- files

void CReplayPlayer::OpenReplayFile(const char* pszPath) {
    DWORD dwSize = 0;
    BYTE* pFile = ReadWholeFile(pszPath, &dwSize);
    if (pFile == nullptr) return;
    if (dwSize <= 0x7FFFFFFFu && LoadReplay(pFile, static_cast<int>(dwSize))) {
        // Replay mode must be on before ResetPlayback, which already sends the first event to the
        // handlers.
        if (CGameFrameApp* pApp = App()) pApp->SetReplayMode(TRUE);
        ResetPlayback();
        if (m_pSlider != nullptr) m_pSlider->SetMouseControl(true);
    }
    delete[] pFile;
}

// Runs the program named in the application's ini file and reads the chosen path from its output.
// The program has to understand the options passed here; without a setting only a log line is
// written.
void CReplayPlayer::ChooseReplayFile() {
    CGameFrameApp* pApp = App();
    char szChooser[MAX_PATH] = {};
    if (pApp != nullptr)
        GetPrivateProfileString("Replay", "Chooser", "", szChooser, sizeof(szChooser), pApp->GetAppIniPath());
    if (szChooser[0] == '\0') {
        WriteDailyLog("replay: no file chooser set ([Replay] Chooser)");
        return;
    }
    const std::string folder = MapPathToDisk(GetExePath("replays\\"));
    PlatProgramRun run;
    // The folder gets a closing slash when it lacks one, which marks it as a folder to start in
    // rather than a file to select.
    run.argv = {MapPathToDisk(szChooser), "--file-selection", "--title=Replay",
                "--filename=" + folder + (folder.empty() || folder.back() == '/' ? "" : "/"),
                "--file-filter=Rep file(*.krrep) | *.krrep"};
    std::vector<PlatProgramRun> runs{run};
    if (!PlatRunPrograms(&runs, 1)) return;  // cancelled, or the chooser failed
    // The output is read from the vector's element, since the run was copied into it and the local
    // variable stays as it was.
    const CString path = MJ_ReplayChooserAnswer(runs[0].strOutput);
    if (!path.IsEmpty()) OpenReplayFile(path);
}

// Writes no replay itself: it prepares the folders, the user name file and the game icon, and
// answers the path under which FinishImage saves the image. The answer is empty only without an
// application object.
CString CReplayPlayer::SaveReplayFile() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return CString();
    const DWORD dwUser = pApp->GetMyUserId();
    const CString user = pApp->GetUserName(dwUser);
    const CString root = GetHallRootDir();
    // Both texts are cleaned before they enter a path. In a match the file is named after the
    // window title, while the folder keeps the game's name.
    const CString game = MJ_ReplayNamePart(pApp->GetGameName());
    const CString title = MJ_ReplayNamePart(pApp->IsMatch() ? pApp->GetTitleText() : pApp->GetGameName());

    SYSTEMTIME st{};
    GetLocalTime(&st);
    CString base;
    base.Format("%s_%d年%d月%d日%d时%d分%d秒", title.GetString(), st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond);
    // The limit counts bytes, so GbkSafeCut picks the cut to avoid leaving half of a two-byte
    // character at the end.
    if (base.GetLength() > 259)
        base = CString(base.GetString(),
                       static_cast<int>(GbkSafeCut(base, static_cast<size_t>(base.GetLength()), 259)));

    CString folder;
    folder.Format("%sreplays\\%u\\%s\\", root.GetString(), dwUser, game.GetString());
    // Not reported: a folder that cannot be made fails the write, which is.
    CreateDirectoryTree(folder);

    CString userFile;
    // The folder is named by the numeric user id; this file beside the replays keeps the name that
    // belongs to it.
    userFile.Format("%sreplays\\%u\\user.text", root.GetString(), dwUser);
    WriteWholeFile(userFile, user.GetString(), static_cast<DWORD>(user.GetLength()));

    CString skins;
    skins.Format("%sreplays\\skins\\", root.GetString());
    CreateDirectoryTree(skins);
    CString icon;
    icon.Format("%sico_%s.pps", skins.GetString(), game.GetString());
    try {
        // Made once per game: an icon already there is kept.
        if (!FileExists(icon)) SaveImageAsPps("GameIcon", icon);
    } catch (...) {
        // the icon is a nicety; a failure here never stops the save
    }

    CString path;
    path.Format("%s%s.krrep", folder.GetString(), base.GetString());
    return path;
}

// ---------------------------------------------------------------- hints and text

void CReplayPlayer::ShowButtonHint(DWORD dwId) {
    const char* pszText = nullptr;
    Button* apButtons[] = {m_pPlay, m_pReset, m_pPrev, m_pNext, m_pOpen};
    for (size_t i = 0; i < 5; ++i)
        if (apButtons[i] != nullptr && apButtons[i]->GetId() == dwId) pszText = kButtons[i].pszHint;
    if (pszText == nullptr) return;
    if (m_pHint == nullptr) {
        m_pHint = CreateTextObject(10, 10, 0xFFFFFF);
        if (m_pHint == nullptr) return;
        m_pHint->SetZ(GetZ() + 0.1);
        m_pHint->SetTextFont(12, 400, "宋体");
    }
    BaseObject* pButton = FindObjectById(dwId);
    if (pButton == nullptr) return;
    m_pHint->Clear();
    // Counts 6 pixels per byte, half the font size, plus 6 for the margins: a text of 4 bytes
    // gives 4 * 12 / 2 + 6 = 30.
    const int nWidth = static_cast<int>(std::strlen(pszText)) * 12 / 2 + 6;
    m_pHint->ResizeBuffer(nWidth, 18);
    m_pHint->Resize(nWidth, 18);
    m_pHint->Clear();
    m_pHint->DrawText(3, 3, pszText);
    m_pHint->Show();
    m_pHint->SetPos(pButton->GetRight(), GetTop() - m_pHint->GetHeight() / 2 + 10);
    m_pHint->DrawBorder(0x000000, 1);
    m_pHint->Refresh();
}

// Redraws the whole board, because the text is painted onto the board's picture and the old text
// must go first. The elapsed time comes from the slider's value, not the event cursor, so it
// follows the slider while it is being dragged.
void CReplayPlayer::UpdateProgressText() {
    TextObject* pBoard = GetBoard();
    if (pBoard == nullptr) return;
    pBoard->Clear();
    const ImageInfo board = ImageOf(this, "Rep_bitBoard", 0);
    pBoard->DrawImage(&board, 0, 0, static_cast<int>(board.nWidth), static_cast<int>(board.nHeight), 0.0,
                      1.0);
    m_strProgress = CString();
    if (!m_image.IsEmpty() && m_pSlider != nullptr) {
        const DWORD dwTotal = m_image.GetDuration();
        const double dElapsed = static_cast<double>(dwTotal) * m_pSlider->GetValue();
        const DWORD dwElapsed = dElapsed > 0 ? static_cast<DWORD>(dElapsed) : 0;
        m_strProgress.Format("%s/%s", FormatDuration(dwElapsed).GetString(),
                             FormatDuration(dwTotal).GetString());
    }
    pBoard->SetTextFont(10, 400, "宋体");
    pBoard->SetTextColor(0xFFFFFF, 1.0);
    if (!m_strProgress.IsEmpty() && m_pSlider != nullptr) {
        // Lines the text up with the slider's right end, at 5 pixels per byte: 11 bytes start 55
        // pixels to the left of it. Subtracting the board's left and top turns positions into the
        // board's own coordinates.
        const int x =
            static_cast<int>(m_pSlider->GetRight() - pBoard->GetLeft()) - m_strProgress.GetLength() * 5;
        const int y = static_cast<int>(m_pSlider->GetBottom() - pBoard->GetTop());
        pBoard->DrawText(x, y, m_strProgress);
    }
    pBoard->Refresh();
}

// ---------------------------------------------------------------- playback shared by both variants

const BYTE* CReplayPlayer::GetReplayImage() {
    return m_image.IsEmpty() ? nullptr : m_image.GetData();
}

// The index test is needed besides the bounds check in ReadEvent: the extra record lies behind the
// last counted event and would otherwise be played as one more event.
BOOL CReplayPlayer::EventAtCursor(ReplayEventRecord* pEvent) {
    if (m_image.IsEmpty() || m_nEventIndex >= m_image.GetEventCount()) return FALSE;
    return m_image.ReadEvent(m_dwCursor, pEvent);
}

// Moves only the position. What the handlers built from earlier events is untouched until events
// are played again.
void CReplayPlayer::Rewind() {
    m_dwCursor = GetEventsOffset();
    m_nEventIndex = 0;
    m_dwCurrentEventTime = 0;
}

// Every BeforeNotify is matched by an AfterNotify, even when the handler refuses or throws, since
// the exceptions are caught in between.
void CReplayPlayer::DispatchEvent(int nId, const void* pData, int nLength) {
    CGameFrameApp* pApp = App();
    CServerNotifyHandler* pHandler = pApp != nullptr ? pApp->GetNotifyHandler() : nullptr;
    if (pHandler == nullptr || nLength < 0) return;
    // The same checked handlers as live notifications; a file is untrusted,
    // so one that a handler refuses or throws on is skipped, not fatal.
    IFrameReport* pReport = GetFrameReport();
    const auto dwCode = static_cast<DWORD>(nId);
    const auto* pBody = static_cast<const BYTE*>(pData);
    if (pReport != nullptr) pReport->BeforeNotify(dwCode, pBody, static_cast<DWORD>(nLength));
    try {
        if (pHandler->DispatchNotify(dwCode, pBody, static_cast<DWORD>(nLength)) == 0)
            WriteDailyLog("replay: notification %d (%d bytes) refused, skipped", nId, nLength);
    } catch (const std::exception& e) {
        WriteDailyLog("replay: notification %d failed (%s), skipped", nId, e.what());
    } catch (...) {
        WriteDailyLog("replay: notification %d failed, skipped", nId);
    }
    if (pReport != nullptr) pReport->AfterNotify(dwCode, pBody, static_cast<DWORD>(nLength));
}

// Plays the event at the cursor and answers the time of the next one, or -1 when none follows. So
// -1 does not mean that nothing was played: the last event answers it too.
int CReplayPlayer::PlayImageEvent() {
    ReplayEventRecord ev;
    if (!EventAtCursor(&ev)) return -1;  // the end, or a record the image does not hold
    DispatchEvent(ev.nId, ev.pData, ev.nLength);
    m_dwCurrentEventTime = ev.dwTime;
    if (ev.nId == kReplayRoundStart) {
        ReplayEventRecord extra;
        // An offset of -1 means the file has no extra record. Playing it moves neither the cursor
        // nor the index, so it can be repeated at each round start.
        if (m_image.GetExtraOffset() != -1 && m_image.GetExtraRecord(&extra))
            DispatchEvent(extra.nId, extra.pData, extra.nLength);
    }
    // Records are packed without padding: a body of 20 bytes moves the cursor on by 12 + 20 = 32.
    m_dwCursor += ReplayEventRecord::kHeadSize + static_cast<DWORD>(ev.nLength);
    // A duration of 0 would divide by zero, so the slider is then left where it is.
    const DWORD dwDuration = m_image.GetDuration();
    if (dwDuration != 0 && m_pSlider != nullptr)
        m_pSlider->SetValue(static_cast<double>(ev.dwTime) / static_cast<double>(dwDuration));
    ++m_nEventIndex;
    ReplayEventRecord next;
    if (!EventAtCursor(&next)) return -1;
    return static_cast<int>(next.dwTime);
}

// Plays all events earlier than dwMs and leaves the first one at or after it as the next. With
// events at 0, 500, 500 and 900, seeking to 500 plays one and seeking to 600 plays three. If the
// next event is not earlier than dwMs, the seek starts over from the first event.
void CReplayPlayer::SeekImageToTime(DWORD dwMs) {
    ReplayEventRecord ev;
    // Nothing left at the cursor (after the last event) rewinds as well.
    if (!EventAtCursor(&ev) || ev.dwTime >= dwMs) Rewind();
    // The skipped events run through the handlers in one burst, so their sounds are muted.
    SetSoundMuted(TRUE);
    while (EventAtCursor(&ev) && ev.dwTime < dwMs)
        if (PlayNextEvent() < 0) break;
    SetSoundMuted(FALSE);
}

// The index is the number of events already played: seeking to 4 from 6 rewinds and plays four,
// seeking to 4 from 1 plays three more. It stops early when the events run out.
void CReplayPlayer::SeekToEvent(int nIndex) {
    if (m_nEventIndex > nIndex) Rewind();
    while (m_nEventIndex < nIndex)
        if (PlayNextEvent() < 0) break;
}

// Replays everything except the last event played: at index 5 it rewinds and plays four. At index
// 0 there is nothing to take back.
void CReplayPlayer::StepBack() {
    if (m_nEventIndex <= 0) return;
    SetSoundMuted(TRUE);
    SeekToEvent(m_nEventIndex - 1);
    SetSoundMuted(FALSE);
}

// Open is left alone, so a file can be chosen with no image loaded. Previous also obeys the lock
// set by SetStepBackEnabled.
void CReplayPlayer::UpdateImageButtons() {
    const bool bLoaded = !m_image.IsEmpty();
    if (m_pPlay != nullptr) m_pPlay->SetEnabled(bLoaded);
    if (m_pReset != nullptr) m_pReset->SetEnabled(bLoaded);
    if (m_pPrev != nullptr) m_pPrev->SetEnabled(bLoaded && m_nEventIndex != 0 && !m_bStepBackLocked);
    if (m_pNext != nullptr) m_pNext->SetEnabled(bLoaded && m_nEventIndex < m_image.GetEventCount());
}

// Stores the state as a lock as well as setting the button, because UpdateImageButtons would
// otherwise enable Previous again after the next event.
void CReplayPlayer::SetStepBackEnabled(int bEnabled) {
    m_bStepBackLocked = bEnabled ? 0 : 1;
    if (m_pPrev != nullptr) {
        m_pPrev->SetEnabled(bEnabled != 0);
        m_pPrev->Refresh();
    }
}

// ---------------------------------------------------------------- recording and loading

void CReplayPlayer::StartRecording() {
    m_bRecording = 1;
    m_dwRecordStartTick = GetTickCount();
    m_image.Clear();
}

// Ends the recording and answers the file's path, or an empty one when the write failed. With
// bSave 0 nothing is written to that path, though it is still answered. The image is dropped in
// either case.
CString CReplayPlayer::FinishImage(int bSave) {
    m_bRecording = 0;
    CString path = SaveReplayFile();
    // Has to come before SaveToFile, which refuses an image whose header does not yet hold the
    // final body size.
    m_image.StampFinish();
    if (bSave) {
        if (path.IsEmpty() || !m_image.SaveToFile(path)) {
            WriteDailyLog("replay: the recording could not be written");
            path = CString();
        }
    }
    m_image.Clear();
    return path;
}

// A seat outside the table falls back to seat 0 instead of stopping the replay. The limit is the
// smaller of the game's seat count and kSeatRecords, the same one LoadImage sets for player
// counts.
void CReplayPlayer::TakeRecordingUser(DWORD dwUserId, int nSeat) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    const int nSeats = pApp->GetSeatCount() < kSeatRecords ? pApp->GetSeatCount() : kSeatRecords;
    if (nSeat < 0 || nSeat >= nSeats) {
        WriteDailyLog("replay: the recording seat %d is not a seat of the table; seat 0 is shown", nSeat);
        nSeat = 0;
    }
    pApp->SetReplayUser(dwUserId, nSeat);
}

// Checks the file against the running game's code, version and seat count, and loads it into
// m_image. Success does not move the cursor, so playback has to be restarted before an event is
// played.
BOOL CReplayPlayer::LoadImage(const void* pFile, int nSize) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pFile == nullptr || nSize <= 0) return FALSE;
    // The client record keeps only a pointer into this string, which must therefore live until
    // Load returns.
    const CString code = pApp->GetGameCode();
    ReplayClient client;
    client.pszGameCode = code.GetString();
    client.nVersionMajor = pApp->GetVersionMajor();
    client.nVersionMinor = pApp->GetVersionMinor();
    client.nSeatCount = pApp->GetSeatCount() < kSeatRecords ? pApp->GetSeatCount() : kSeatRecords;
    ReplayLoadInfo info;
    const int nCode =
        m_image.Load(static_cast<const BYTE*>(pFile), static_cast<size_t>(nSize), client, &info);
    // Only a file of another game also drops the replay already open. After the other errors Load
    // has left the old image as it was, and the cursor still fits it.
    if (nCode == REPLAY_ERR_GAME_CODE) {
        pApp->ShowMessageBox(REPLAY_TEXT_WRONG_GAME, nullptr, nullptr, 0, 0, nullptr);
        m_image.Clear();
        m_dwCursor = 0;
        m_nEventIndex = 0;
        return FALSE;
    }
    if (nCode != REPLAY_LOAD_OK) {
        WriteDailyLog("replay: file refused (%s)", GetReplayLoadCodeText(nCode));
        return FALSE;
    }
    // A different version is only a warning: the image is loaded by now and the answer stays TRUE.
    if (info.bVersionDiffers) {
        const CString warning = FormatReplayVersionWarning(client.nVersionMajor, client.nVersionMinor,
                                                           info.nFileVersionMajor, info.nFileVersionMinor);
        pApp->ShowMessageBox(warning, nullptr, nullptr, 0, 0, nullptr);
    }
    return TRUE;
}
