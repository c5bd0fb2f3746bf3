// The server-link fake for the table client: the game request client whose
// transport is a script (scripted result and reply bytes, a time-out, a
// request that could not be sent, a link that is down), and a pump that
// hands a notification to a handler as the frame window does. Header only
// and free of the test framework, so the fuzz targets use it too.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "framework/app/ServerNotifyHandler.h"
#include "mjclient/GameRequestClient.h"
#include "testsupport/FakeServerLink.h"

namespace mjtest {

// Base: the request client whose transport is scripted (the table's, or a
// game's own that derives from it).
template <class Base>
class CScriptedGameClientOf : public Base {
public:
    explicit CScriptedGameClientOf(IServerLinkApp* pApp) { this->SetApp(pApp); }

    BOOL bConnected = TRUE;
    std::deque<nettest::ScriptedReply> script;
    std::vector<nettest::SentRequest> sent;
    CFakeClock* pClock = nullptr;

    BOOL IsConnected() const override { return bConnected; }

    BOOL SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply, BOOL* pbTimedOut,
                     DWORD dwTimeoutMs, DWORD, DWORD, DWORD, const char*, WORD) override {
        if (pbTimedOut != nullptr) *pbTimedOut = FALSE;
        if (pReply != nullptr) *pReply = YskMessage{};
        nettest::SentRequest s;
        s.dwCode = msg.header.dwCode;
        if (msg.pBody != nullptr && msg.nBodyLength > 0)
            s.body.assign(msg.pBody, msg.pBody + msg.nBodyLength);
        s.bWait = info.dwNeedReply != 0 ? TRUE : FALSE;
        s.dwTimeoutMs = dwTimeoutMs;
        sent.push_back(s);
        nettest::ScriptedReply r;
        if (!script.empty()) {
            r = script.front();
            script.pop_front();
        }
        if (r.kind == nettest::ScriptedReply::SEND_FAIL) return FALSE;
        if (!s.bWait) return TRUE;
        if (pClock != nullptr) pClock->AdvanceMs(r.dwElapsedMs);
        if (r.kind == nettest::ScriptedReply::TIMEOUT) {
            if (pbTimedOut != nullptr) *pbTimedOut = TRUE;
            return FALSE;
        }
        if (pReply != nullptr) {
            pReply->header.dwCode = r.dwResult;
            if (!r.body.empty()) {
                pReply->pBody = new BYTE[r.body.size()];
                std::memcpy(pReply->pBody, r.body.data(), r.body.size());
                pReply->nBodyLength = static_cast<LONG>(r.body.size());
            }
        }
        return TRUE;
    }
};

using CScriptedGameClient = CScriptedGameClientOf<CGameRequestClient>;

inline nettest::ScriptedReply TimeOut() {
    nettest::ScriptedReply r;
    r.kind = nettest::ScriptedReply::TIMEOUT;
    return r;
}

inline nettest::ScriptedReply NotSent() {
    nettest::ScriptedReply r;
    r.kind = nettest::ScriptedReply::SEND_FAIL;
    return r;
}

// The frame window's hand-over of one pushed notification: dispatch, note
// it, and report it as failed when the handler refused it (answered 0) or
// threw. The handler's answer.
inline int MJ_PushNotify(CServerNotifyHandler& handler, CServerConnection* pLink, DWORD dwCode,
                         const BYTE* pBody, DWORD nLength) {
    int nResult = 0;
    try {
        nResult = handler.DispatchNotify(dwCode, pBody, nLength);
    } catch (...) {
        nResult = 0;
    }
    handler.NoteLastNotify(dwCode, pBody, nLength);
    if (nResult == 0 && pLink != nullptr) {
        CString strError;
        pLink->ReportNotifyFailure(strError, dwCode, pBody, nLength);
    }
    return nResult;
}

}  // namespace mjtest
