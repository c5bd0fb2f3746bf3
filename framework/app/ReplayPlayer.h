// CReplayPlayer: the replay object of the game window as the player sees it:
// a draggable board with five picture buttons (play/pause, back to the start,
// step back, step forward, open a file), a progress bar with the elapsed and
// total time, and hints over the buttons. It paces playback with the engine's
// timed events, opens a replay file through a chooser program named in the
// settings, and names the file a finished recording is saved under.
//
// The recorder and the player of the two file variants (CGameReplay,
// CGameReplayEx) fill in the operations left pure here. Playback feeds the
// recorded notifications to the application's notification handler, the same
// entry live ones reach; the file is untrusted, so the image is walked only
// through CReplayImage's bounded reads.
#pragma once

#include <cstdint>

#include "engine/controls/Control.h"
#include "framework/app/ReplayFormat.h"
#include "platform/base/CString.h"

class Button;
class CGameFrameApp;
class Slider;
class TextObject;

// The player's own notices, addressed to itself.
enum : DWORD {
    RPM_PLAY = 80000001,
    RPM_TICK = 80000002,
    RPM_RESET = 80000003,
    RPM_PREV = 80000004,
    RPM_NEXT = 80000005,
    RPM_OPEN = 80000006,
    RPM_HOVER = 80000007,
    RPM_HOVER_MOVE = 80000008,
};

// Round start: the extra record is played right after each one.
constexpr int kReplayRoundStart = 211040;
// The default longest wait between two played events; MainGame sets 5000.
constexpr int kReplayDefaultMaxStep = 10000;

class CReplayPlayer : public Control {
public:
    explicit CReplayPlayer(ReplayVariant variant);
    ~CReplayPlayer() override;
    CReplayPlayer(const CReplayPlayer&) = delete;
    CReplayPlayer& operator=(const CReplayPlayer&) = delete;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void TogglePlay();
    virtual void OnPrevStep();
    virtual void OnNextStep();
    // Reads and loads the file; an accepted file turns replay mode on.
    virtual void OpenReplayFile(const char* pszPath);
    // Runs the chooser program of the settings; nothing without one.
    virtual void ChooseReplayFile();
    virtual void ResetPlayback();
    virtual void PlayTick();
    virtual void SetMaxStepDelay(int nMs) { m_nMaxStepDelay = nMs; }

    // ---- recording, loading and playback
    virtual void RecordHeader() = 0;
    virtual void RecordTable() = 0;
    virtual void RecordPlayer(int nSeat) = 0;
    virtual void RecordEvent(int nId, const void* pData, int nLength) = 0;
    virtual void StoreExtraRecord(const void* pRecord, int nSize) = 0;
    // Ends the recording; with bSave writes the file. The path, or "" when a
    // write was asked for and failed.
    virtual CString FinishRecord(int bSave) = 0;
    // 1 when the whole file was accepted and playback is prepared.
    virtual int LoadReplay(const void* pFile, int nSize) = 0;
    virtual void StartPlayback() = 0;
    virtual const BYTE* GetReplayImage();
    virtual const BYTE* GetTableBlock() = 0;
    virtual const BYTE* GetPlayerBlock(int i) = 0;
    // The full path the current recording goes to, after making its folders.
    virtual CString SaveReplayFile();
    virtual const BYTE* GetExtraRecord() = 0;
    virtual DWORD GetEventsOffset() = 0;
    virtual void SeekToEvent(int nIndex);
    virtual void SeekToTime(DWORD /*dwMs*/) {}
    // The time of the following event, or -1 when nothing more plays.
    virtual int PlayNextEvent() { return 0; }
    virtual void StepBack();
    virtual DWORD GetCurrentEventTime() { return m_dwCurrentEventTime; }
    virtual void UpdateButtons() {}
    virtual void Reserved21(int /*n*/) {}
    virtual void UpdateProgressText();
    virtual void ShowButtonHint(DWORD dwId);
    virtual void DispatchEvent(int nId, const void* pData, int nLength);
    virtual int IsRecording() { return m_bRecording; }
    virtual void SetStepBackEnabled(int bEnabled);

    // ---- state, for the owner and tests
    const CReplayImage& GetImage() const { return m_image; }
    int GetEventIndex() const { return m_nEventIndex; }
    BOOL IsPlaying() const { return m_bPlaying; }
    int GetMaxStepDelay() const { return m_nMaxStepDelay; }
    uint64_t GetPendingTick() const { return m_nPendingTick; }
    Button* GetPlayButton() const { return m_pPlay; }
    Button* GetResetButton() const { return m_pReset; }
    Button* GetPrevButton() const { return m_pPrev; }
    Button* GetNextButton() const { return m_pNext; }
    Button* GetOpenButton() const { return m_pOpen; }
    Slider* GetSlider() const { return m_pSlider; }
    TextObject* GetHint() const { return m_pHint; }
    TextObject* GetBoard();
    // The last progress text drawn ("" when none).
    const CString& GetProgressText() const { return m_strProgress; }

protected:
    // The application (null without one).
    static CGameFrameApp* App();
    void CancelPendingTick();
    void ShowPlayPicture(const char* pszImage);
    // The event at the cursor while a counted one is left.
    BOOL EventAtCursor(ReplayEventRecord* pEvent);
    void Rewind();
    // The walk both variants share: header words through the image's layout.
    int PlayImageEvent();
    void SeekImageToTime(DWORD dwMs);
    void UpdateImageButtons();
    // The slider's release: a seek to that share of the duration.
    void OnSliderReleased(const MsgRecord* pRecord);
    // Header, table and players of a recording into the image; the table and
    // player blocks come from the derived class.
    void StartRecording();
    CString FinishImage(int bSave);
    // Game code and version tests, then the image; the messages of a refusal.
    BOOL LoadImage(const void* pFile, int nSize);
    // The view is drawn from the recording player's seat; a seat the table
    // does not have is taken as seat 0.
    void TakeRecordingUser(DWORD dwUserId, int nSeat);

    CReplayImage m_image;
    int m_nMaxStepDelay = kReplayDefaultMaxStep;
    Button* m_pPlay = nullptr;
    Button* m_pPrev = nullptr;
    Button* m_pNext = nullptr;
    Button* m_pReset = nullptr;
    Button* m_pOpen = nullptr;
    uint64_t m_nPendingTick = 0;
    int m_nLastScheduled = 0;
    Slider* m_pSlider = nullptr;
    TextObject* m_pHint = nullptr;
    DWORD m_dwCursor = 0;  // image offset of the next event record
    int m_nEventIndex = 0;
    DWORD m_dwRecordStartTick = 0;
    DWORD m_dwCurrentEventTime = 0;
    int m_bPlaying = 0;
    int m_bRecording = 0;
    int m_bStepBackLocked = 0;
    CString m_strProgress;
};

// Hall texts become folder and file names: a '\', '/', ':' or ".." in them
// is replaced by '_' so that a name cannot leave its folder.
CString MJ_ReplayNamePart(const char* pszText);

// The chooser's answer (its output) as a path: the last non-empty line, in
// GBK; "" when there is none.
CString MJ_ReplayChooserAnswer(const std::string& strOutput);
