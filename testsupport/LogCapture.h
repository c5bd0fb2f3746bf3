// Log captures: the program folder moved to a fresh temporary folder and the
// fake clock set to a fixed moment, so a test reads back the log lines it
// caused, under file names and with time stamps it can spell out.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "testsupport/TempFolder.h"

namespace mjtest {

// For any log written beside the program (the engine's daily and run logs, the
// socket library's log). The moment is local time with a UTC offset of 0.
class CLogCapture {
public:
    explicit CLogCapture(int nYear = 2024, int nMonth = 3, int nDay = 1, int nHour = 12, int nMinute = 0,
                         int nSecond = 0);
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    CFakeClock& Clock() { return m_clock.Clock(); }
    CFakeClock* operator->() { return &m_clock.Clock(); }
    const CTempProgramFolder& Folder() const { return m_folder; }

    // A file of the program folder, whole and split on "\r\n"; "" when missing.
    std::string Read(const std::string& fileName) const { return m_folder.Read(fileName); }
    std::vector<std::string> Lines(const std::string& fileName) const;
    void Remove(const std::string& fileName) const { m_folder.Remove(fileName); }

private:
    CTempProgramFolder m_folder;
    CScopedFakeClock m_clock;
};

// The socket library's log: InitLog(name) writing to the day's file while the
// object lives, and no file at all afterwards.
class CSocketLogCapture : public CLogCapture {
public:
    explicit CSocketLogCapture(const char* pszName = "NetTest", int nYear = 2024, int nMonth = 3,
                               int nDay = 1, int nHour = 12, int nMinute = 0, int nSecond = 0);
    ~CSocketLogCapture();

    // "<name>yyyymmdd.log" of the fixed day.
    const std::string& FileName() const { return m_strFileName; }
    std::string Text() const { return Read(m_strFileName); }
    // The day's lines without the date and time in front, when they are those
    // of the fixed moment.
    std::vector<std::string> Messages() const;
    // Starts the day's file afresh.
    void Reset() const { Remove(m_strFileName); }

private:
    std::string m_strFileName;
    std::string m_strStamp;  // "yyyy/mm/dd  hh:mm:ss  " of the fixed moment
};

}  // namespace mjtest
