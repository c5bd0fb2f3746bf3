// CGameReplay and CGameReplayEx: the recorder and player of the two replay
// file variants. CGameReplay writes and reads the game variant and restores
// the room, the table and the seats through the application's room update
// and player-field copy; CGameReplayEx the match variant, restored as a match
// table arriving from the server would be, and uploaded when the match asks.
#pragma once

#include "framework/app/ReplayPlayer.h"

class CGameReplay : public CReplayPlayer {
public:
    CGameReplay() : CReplayPlayer(REPLAY_GAME) {}

    DWORD OnMessage(MsgRecord* pRecord) override;

    void RecordHeader() override;
    void RecordTable() override;
    void RecordPlayer(int nSeat) override;
    void RecordEvent(int nId, const void* pData, int nLength) override;
    void StoreExtraRecord(const void* pRecord, int nSize) override;
    CString FinishRecord(int bSave) override;
    int LoadReplay(const void* pFile, int nSize) override;
    void StartPlayback() override;
    const BYTE* GetTableBlock() override { return m_image.GetTableBlock(); }
    const BYTE* GetPlayerBlock(int i) override { return m_image.GetPlayerBlock(i); }
    const BYTE* GetExtraRecord() override;
    DWORD GetEventsOffset() override { return m_image.GetEventsOffset(); }
    void SeekToTime(DWORD dwMs) override { SeekImageToTime(dwMs); }
    int PlayNextEvent() override { return PlayImageEvent(); }
    void UpdateButtons() override { UpdateImageButtons(); }
};

class CGameReplayEx : public CReplayPlayer {
public:
    CGameReplayEx() : CReplayPlayer(REPLAY_MATCH) {}

    DWORD OnMessage(MsgRecord* pRecord) override;

    void RecordHeader() override;
    void RecordTable() override;
    void RecordPlayer(int nSeat) override;
    void RecordEvent(int nId, const void* pData, int nLength) override;
    void StoreExtraRecord(const void* pRecord, int nSize) override;
    // Also starts the match upload of a written file when the match asks for one.
    CString FinishRecord(int bSave) override;
    int LoadReplay(const void* pFile, int nSize) override;
    void StartPlayback() override;
    const BYTE* GetTableBlock() override { return m_image.GetTableBlock(); }
    const BYTE* GetPlayerBlock(int i) override { return m_image.GetPlayerBlock(i); }
    const BYTE* GetExtraRecord() override;
    DWORD GetEventsOffset() override { return m_image.GetEventsOffset(); }
    void SeekToTime(DWORD dwMs) override { SeekImageToTime(dwMs); }
    int PlayNextEvent() override { return PlayImageEvent(); }
    void UpdateButtons() override { UpdateImageButtons(); }
};

// The match replay upload: (local path, remote name). The default reads the
// [FTP] settings and starts the upload job; tests install their own.
typedef void (*ReplayUploadFn)(const char* pszPath, const char* pszRemoteName);
void MJ_SetReplayUploader(ReplayUploadFn pfn);
void MJ_StartReplayUpload(const char* pszPath);
