// CGameRequestClient: the mahjong table's requests over the server
// connection. Game requests (ids above 220000) wait at most 5 seconds and a
// waited one that fails leaves one log line with its id and result; each
// sender turns the outcome into what the view tests. The senders know
// nothing of the view: it builds the bodies (GameBodies.h) and hands them in.
#pragma once

#include <memory>
#include <vector>

#include "mjclient/GameBodies.h"
#include "mjclient/GameCodes.h"
#include "net/ServerConnection.h"

class CGameRequestClient : public CServerConnection {
public:
    CGameRequestClient() : CServerConnection(nullptr, 0, 0, 0) {}
    ~CGameRequestClient() override = default;

    BOOL Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody, DWORD* pdwResult,
                 std::vector<BYTE>* pReply, BOOL bWait) override;
    DWORD GetRequestTimeout(DWORD dwCode) override;
    // GR_NOTIFY_FAILED: the failed notification (with the table-message
    // kind for 229500) and the handler's last-notification record.
    BOOL ReportNotifyFailure(CString& strError, DWORD dwCode, const BYTE* pBody, DWORD nLength) override;
    BOOL AnswerViewHand(CString& strError, DWORD dwAskerId, DWORD dwAllow) override;
    void CopyToAppBuffer(const BYTE* pBytes, LONG nLength) override;

    virtual BOOL AskViewHand();
    // Waits; the reply's result in *pdwResult, RC_SEND_FAILED when it failed.
    virtual BOOL SendDiscard(CString& strError, const GameRequestRecord& rec, DWORD* pdwResult);
    // Wait; TRUE only for RC_GAME_OK (the reply copied out). RC_NO_TILE sets
    // the reply's tile to -1.
    virtual BOOL SendDraw(CString& strError, const DrawBody& body, DrawReply* pReply);
    virtual BOOL SendPass(CString& strError, const PassBody& body);
    virtual BOOL SendPeng(CString& strError, const ClaimBody& body);
    virtual BOOL SendGang(CString& strError, const ClaimBody& body, GangReply* pReply);
    virtual BOOL SendChi(CString& strError, const ClaimBody& body);
    virtual BOOL SendPengTake(CString& strError, DWORD* pdwResult, const ClaimBody& body);
    virtual BOOL SendChiTake(CString& strError, const ClaimBody& body, DWORD* pdwResult);
    // dwCode is GR_GANG_KIND1, 2 or 3; any other is refused unsent.
    virtual BOOL SendGangKind(CString& strError, DWORD dwCode, const ClaimBody& body, GangKindReply* pReply,
                              DWORD* pdwResult);
    virtual BOOL SendFlower(CString& strError, const FlowerBody& body, DrawReply* pReply);
    // The reply's result, RC_SEND_FAILED when the request failed.
    virtual DWORD SendHu(CString& strError, const HuBody& body);

    // A table message: the reply's result (0 when none was awaited) or
    // RC_SEND_FAILED.
    DWORD SendTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL bWait);
    // Always waits; the reply (null when there is none) with its length.
    std::unique_ptr<BYTE[]> SendTableMessageWait(DWORD dwKind, DWORD* pdwResult, DWORD* pnLength,
                                                 const BYTE* pData);

protected:
    // A game request for a seat the others let the player leave: the server
    // takes it as a fault and closes the link. TRUE (logged, the result
    // RC_SEND_FAILED, the reply empty) when it must not be sent.
    BOOL RefusedForGivenUpSeat(DWORD dwCode, DWORD* pdwResult, std::vector<BYTE>* pReply);

private:
    BOOL SendFixedReply(CString& strError, DWORD dwCode, const BYTE* pBody, DWORD nLength, BYTE* pOut,
                        DWORD nOut, DWORD* pdwResult);
};
