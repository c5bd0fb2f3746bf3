/*
 * Holds the settings of one welfare activity and decides claims against them. An activity is
 * filled from the scenario, can then be altered one key at a time, and is read both by the record
 * builder and by SrvDecideClaim. No state is kept here: the caller owns the activity and passes in
 * the clock, the user's silver and the day's grant count. Times stay 64-bit in the activity and
 * are narrowed only when the record is packed.
 */
#include "tools/server/ServerWelfare.h"

#include "platform/base/Clock.h"
#include "tools/server/ServerWire.h"

const char SRV_WELFARE_LIMIT_TEXT[] = "当日领取已达领取次数上限";
const char SRV_WELFARE_NOT_ELIGIBLE_TEXT[] = "您不符合领取低保的条件";
const char SRV_WELFARE_OUTSIDE_TEXT[] = "低保活动未开始或已结束";
const char SRV_WELFARE_UNKNOWN_TEXT[] = "低保活动不存在";

namespace {

// Saturates rather than wraps, so a time past the 32-bit range reaches the record as 2147483647
// and not as a negative number.
int32_t ClampWelfare32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// A whole decimal number with an optional sign.
bool ParseNumber(const std::string& s, int64_t* pOut, bool* pSigned) {
    size_t i = 0;
    bool bNegative = false;
    *pSigned = !s.empty() && (s[0] == '+' || s[0] == '-');
    // Either sign is skipped but only '-' negates: "+60" gives 60 with *pSigned true, which the
    // caller takes as a relative time.
    if (*pSigned) bNegative = s[i++] == '-';
    // Refuses empty text and a lone sign. At most 12 digits also keeps v below 10^12, so the
    // multiplication below cannot overflow.
    if (i >= s.size() || s.size() - i > 12) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *pOut = bNegative ? -v : v;
    return true;
}

}  // namespace

CWelfareActivity SrvWelfareFromScenario(const CScenarioWelfare& w, int64_t tStart) {
    CWelfareActivity a;
    a.nId = w.nActivity;
    // Each end has its own relative flag: with tStart 1000, a relative 60 becomes 1060, while an
    // absolute 60 stays 60.
    a.tBegin = w.bBeginRelative ? tStart + w.nBegin : w.nBegin;
    a.tEnd = w.bEndRelative ? tStart + w.nEnd : w.nEnd;
    a.nStatus = w.nStatus;
    a.nDailyNum = w.nDailyNum;
    a.nWelfareLine = w.nWelfareLine;
    a.nSendLine = w.nSendLine;
    a.nDailyMax = w.nDailyMax;
    a.dwQueryFail = w.dwQueryFail;
    a.strQueryFailText = w.strQueryFailText;
    return a;
}

// Edits a copy and stores it back only after every check has passed, which is how a refused key
// leaves the caller's activity as it was.
BOOL SrvSetWelfareKey(const std::string& keyValue, int64_t tStart, CWelfareActivity* pActivity,
                      std::string* pError) {
    const size_t eq = keyValue.find('=');
    int64_t v = 0;
    bool bSigned = false;
    // The npos test has to come first: npos + 1 wraps to 0, and a bare "5" would then parse as a
    // value. The split is at the first '=', so a second one makes the number invalid.
    if (eq == std::string::npos || !ParseNumber(keyValue.substr(eq + 1), &v, &bSigned)) {
        *pError = "welfare-config takes key=number";
        return FALSE;
    }
    const std::string key = keyValue.substr(0, eq);
    CWelfareActivity a = *pActivity;
    const bool bTime = key == "begin" || key == "end";
    // begin and end are kept in 64 bits and skip this test; for the other keys it makes the 32-bit
    // casts below lossless.
    if (!bTime && (v < INT32_MIN || v > INT32_MAX)) {
        *pError = "welfare-config: " + key + " is out of range";
        return FALSE;
    }
    // Matters only for begin and end. With tStart 1000, "begin=-60" gives 940 and "begin=60" gives
    // the absolute time 60.
    const int64_t t = bSigned ? tStart + v : v;
    // An id of 0 is accepted and turns the activity off, since SrvDecideClaim then refuses every
    // claim.
    if (key == "id" && v < 0) {
        *pError = "welfare-config: an id of 0 or more";
        return FALSE;
    }
    if (key == "id")
        a.nId = static_cast<int32_t>(v);
    else if (key == "begin")
        a.tBegin = t;
    else if (key == "end")
        a.tEnd = t;
    else if (key == "status")
        a.nStatus = static_cast<int32_t>(v);
    else if (key == "daily_num")
        a.nDailyNum = static_cast<int32_t>(v);
    else if (key == "welfare_line")
        a.nWelfareLine = static_cast<int32_t>(v);
    else if (key == "send_line")
        a.nSendLine = static_cast<int32_t>(v);
    else if (key == "daily_max")
        a.nDailyMax = static_cast<int32_t>(v);
    else {
        *pError = "welfare-config has no key " + key.substr(0, 32);
        return FALSE;
    }
    *pActivity = a;
    return TRUE;
}

std::vector<BYTE> SrvMakeWelfareRecord(const CWelfareActivity& a, int64_t tNow) {
    using C = SrvWelfareConfig;
    CWireRecord r(C::SIZE);
    r.Put(C::W_ACTIVITY, a.nId);
    r.Put(C::W_BEGIN, ClampWelfare32(a.tBegin));
    r.Put(C::W_END, ClampWelfare32(a.tEnd));
    r.Put(C::W_STATUS, a.nStatus);
    r.Put(C::W_DAILY_NUM, a.nDailyNum);
    r.Put(C::W_WELFARE_LINE, a.nWelfareLine);
    r.Put(C::W_SEND_LINE, a.nSendLine);
    r.Put(C::W_DAILY_MAX, a.nDailyMax);
    r.Put(C::W_RECORD_TIME, ClampWelfare32(tNow));
    return r.Bytes();
}

// The first failing test picks the answer, so the order counts: activity, status, window, day's
// limit, then silver. A refusal's pszText points at one of the constant texts above and needs no
// freeing.
CClaimVerdict SrvDecideClaim(const CWelfareActivity& a, int32_t nActivity, int64_t tNow, int64_t nTotal,
                             int nToday) {
    CClaimVerdict v;
    // The nId test keeps a claim naming 0 from matching an activity that is switched off.
    if (a.nId <= 0 || nActivity != a.nId) {
        v.pszText = SRV_WELFARE_UNKNOWN_TEXT;
        v.strReason = "no activity " + std::to_string(nActivity);
    } else if (a.nStatus != 1) {
        // Shares its text with the window test below; only strReason tells the two apart.
        v.pszText = SRV_WELFARE_OUTSIDE_TEXT;
        v.strReason = "the activity's status is " + std::to_string(a.nStatus);
    } else if (tNow < a.tBegin || tNow > a.tEnd) {
        // Both ends of the window are inclusive: for 100 to 200, claims at 100 and at 200 pass.
        v.pszText = SRV_WELFARE_OUTSIDE_TEXT;
        v.strReason = "outside the activity's window";
    } else if (nToday >= a.nDailyNum) {
        v.pszText = SRV_WELFARE_LIMIT_TEXT;
        v.strReason = "today's " + std::to_string(nToday) + " of " + std::to_string(a.nDailyNum) + " used";
    } else if (nTotal >= a.nWelfareLine) {
        v.pszText = SRV_WELFARE_NOT_ELIGIBLE_TEXT;
        v.strReason = "silver " + std::to_string(nTotal) + " not below " + std::to_string(a.nWelfareLine);
    } else {
        v.bGranted = TRUE;
        // Tops the user up to nSendLine: a line of 3000 and a total of 1200 grant 1800. A total
        // under nWelfareLine but at or over nSendLine is still granted, with amount 0.
        v.nAmount = ClampWelfare32(a.nSendLine - nTotal > 0 ? a.nSendLine - nTotal : 0);
        v.strReason = "granted " + std::to_string(v.nAmount);
    }
    return v;
}

int SrvLocalDate(int64_t t) {
    // The offset of the platform's local time from its seconds, to the quarter hour.
    SYSTEMTIME st{};
    GetLocalTime(&st);
    int64_t nOffset = MJ_SystemTimeToUnix(st, 0) - PlatTime();
    // The two clock reads may differ by a moment, so 28799 is rounded to 28800. Division truncates
    // toward zero, hence the half step is added away from zero: -18001 becomes -18000.
    nOffset = (nOffset >= 0 ? nOffset + 450 : nOffset - 450) / 900 * 900;
    SYSTEMTIME day{};
    MJ_UnixToSystemTime(t, static_cast<int32_t>(nOffset), 0, &day);
    return day.wYear * 10000 + day.wMonth * 100 + day.wDay;
}
