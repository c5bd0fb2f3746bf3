/*
 * Sets the fake clock, derives the log's file name and time stamp from that same moment, and reads
 * the log back as lines. The base constructor sets the clock before the derived one opens the log.
 * The derived destructor turns the file off while the base's temporary folder still exists.
 */
#include "testsupport/LogCapture.h"

#include <cstdio>

#include "util/YskUtil.h"

namespace mjtest {

CLogCapture::CLogCapture(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    m_clock->SetLocalTime(nYear, nMonth, nDay, nHour, nMinute, nSecond);
}

std::vector<std::string> CLogCapture::Lines(const std::string& fileName) const {
    return SplitCrLfLines(Read(fileName));
}

CSocketLogCapture::CSocketLogCapture(const char* pszName, int nYear, int nMonth, int nDay, int nHour,
                                     int nMinute, int nSecond)
    : CLogCapture(nYear, nMonth, nDay, nHour, nMinute, nSecond) {
    char day[16], stamp[32];
    std::snprintf(day, sizeof(day), "%04d%02d%02d", nYear, nMonth, nDay);
    std::snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d  %02d:%02d:%02d  ", nYear, nMonth, nDay, nHour,
                  nMinute, nSecond);
    m_strFileName = std::string(pszName) + day + ".log";
    m_strStamp = stamp;
    InitLog(pszName, LOG_OPT_CRLF | LOG_OPT_FILE);
}

CSocketLogCapture::~CSocketLogCapture() {
    InitLog("YskLog", LOG_OPT_CRLF);  // no file: tests leave nothing behind
}

std::vector<std::string> CSocketLogCapture::Messages() const {
    std::vector<std::string> out = Lines(m_strFileName);
    for (std::string& line : out)
        if (line.compare(0, m_strStamp.size(), m_strStamp) == 0) line.erase(0, m_strStamp.size());
    return out;
}

}  // namespace mjtest
