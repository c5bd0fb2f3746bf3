// A player for the tests: it follows what the server sends it, keeps its own
// hand and plays by a simple policy (win when it can, gang and peng when
// offered, lay red dragons and the pizi aside, pass otherwise, discard its
// newest ordinary tile). It knows no transport: the tests hand it what came
// in and send what it answers, in-process or over a socket. Its bodies are
// written here, by offset, as a client writes them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

struct CModelRequest {
    DWORD dwCode = 0;
    std::vector<BYTE> body;
    BOOL bWaits = FALSE;
};

class CPlayerModel {
public:
    CPlayerModel(DWORD dwUser, int nRoom, int nTable, int nSeat);

    // The requests to send next, in order; a waited one is answered before
    // the next goes out (as the client's blocking requests are).
    std::vector<CModelRequest> Start();
    std::vector<CModelRequest> OnNotify(DWORD dwCode, const std::vector<BYTE>& body);
    std::vector<CModelRequest> OnReply(const CModelRequest& req, DWORD dwResult,
                                       const std::vector<BYTE>& body);

    int GetSeat() const { return m_nSeat; }
    DWORD GetUser() const { return m_dwUser; }
    BOOL IsInHand() const { return m_bInHand; }
    int HandsEnded() const { return m_nHandsEnded; }
    int Wins() const { return m_nWins; }
    int Claims() const { return m_nClaims; }
    int Discards() const { return m_nDiscards; }
    const std::vector<int>& Hand() const { return m_hand; }
    // The first thing that did not add up (empty while all did).
    const std::string& Error() const { return m_error; }

    // Policy switches.
    BOOL m_bClaim = TRUE;
    // Discards the tile that leaves its hand nearest a win (the bots' own
    // measure) instead of the one it took last.
    BOOL m_bAimAtWin = FALSE;

    // Bodies as the client builds them.
    std::vector<BYTE> Head(DWORD nSize) const;
    CModelRequest Discard(int nTile) const;
    CModelRequest Draw() const;
    CModelRequest Pass(int nDiscarder, int nTile) const;
    CModelRequest ClaimBody(DWORD dwCode, int nOther, int nTile, int a, int b, int c, int nForm,
                            BOOL bWaits) const;
    CModelRequest Flower(int nTile) const;
    CModelRequest Hu(int nFrom, int nTile, int nWay) const;
    CModelRequest Ready() const;

private:
    std::vector<CModelRequest> Act();
    std::vector<CModelRequest> AfterTake(int nTile, int nFlags);
    int NearestWinDiscard() const;
    int Kind(int nTile) const;
    std::vector<int> HeldOfKind(int nKind) const;
    BOOL IsFlowerKind(int nKind) const;
    void Remove(int nTile);
    void Fail(const std::string& what);

    DWORD m_dwUser;
    int m_nRoom, m_nTable, m_nSeat;
    std::vector<int> m_hand;
    BOOL m_bInHand = FALSE;
    int m_nWildKind = -1, m_nPiziKind = -1;
    int m_nLastDiscarder = -1, m_nLastTile = -1;
    int m_nLastTaken = -1;
    BOOL m_bHasPendingTake = FALSE;
    CModelRequest m_pendingTake;
    std::vector<int> m_meldKinds;  // the kinds of the sets it laid this hand
    int m_nHandsEnded = 0, m_nWins = 0, m_nClaims = 0, m_nDiscards = 0;
    std::string m_error;
};
