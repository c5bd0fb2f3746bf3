// The welfare activity as the server keeps it, and the server's own decision
// on a claim. The client's due test is advice only: the server grants by its
// own count of the user's grants today, the silver it knows of at the table
// and in the safe box, and the activity's window and status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "tools/scenario/RoomScenario.h"

struct CWelfareActivity {
    int32_t nId = 0;  // 0: no activity
    int64_t tBegin = 0, tEnd = 0;
    int32_t nStatus = 2;
    int32_t nDailyNum = 0, nWelfareLine = 0, nSendLine = 0, nDailyMax = 0;
    DWORD dwQueryFail = 0;  // a scripted failure of the configuration query, with its text
    std::string strQueryFailText;
};

// The scenario's activity, relative times counted from tStart.
CWelfareActivity SrvWelfareFromScenario(const CScenarioWelfare& w, int64_t tStart);
// One "key=value" of the run-time configuration (id, begin, end, status,
// daily_num, welfare_line, send_line, daily_max; a time with a sign counts
// from tStart). FALSE with the reason; the activity is then unchanged.
BOOL SrvSetWelfareKey(const std::string& keyValue, int64_t tStart, CWelfareActivity* pActivity,
                      std::string* pError);

// The 124-byte configuration record of an activity, made at tNow.
std::vector<BYTE> SrvMakeWelfareRecord(const CWelfareActivity& a, int64_t tNow);

// The texts of a refused claim; the client compares the first byte for byte.
extern const char SRV_WELFARE_LIMIT_TEXT[];
extern const char SRV_WELFARE_NOT_ELIGIBLE_TEXT[];
extern const char SRV_WELFARE_OUTSIDE_TEXT[];
extern const char SRV_WELFARE_UNKNOWN_TEXT[];

struct CClaimVerdict {
    BOOL bGranted = FALSE;
    int32_t nAmount = 0;            // granted: the silver given (at least 0)
    const char* pszText = nullptr;  // refused: the text for the client
    std::string strReason;          // for the log
};
// nActivity the id the claim names (above 0); nTotal the user's silver at the
// table plus its safe box; nToday its grants on the server's day.
CClaimVerdict SrvDecideClaim(const CWelfareActivity& a, int32_t nActivity, int64_t tNow, int64_t nTotal,
                             int nToday);

// The server's local date of a time as year x 10000 + month x 100 + day.
int SrvLocalDate(int64_t t);
