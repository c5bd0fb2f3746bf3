// Folders and files for tests: a fresh folder under TMPDIR for each test that
// needs one (also as the program folder), and whole-file reads and writes.
#pragma once

#include <string>
#include <vector>

namespace mjtest {

// A fresh folder under $TMPDIR (/tmp when unset), removed with everything in
// it when the object goes. Its name carries the running test's name, so a
// folder left behind by a crash says whose it was. A folder that cannot be
// made fails the running test.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // Linux path, without a trailing '/'.
    const std::string& Path() const { return m_strPath; }
    // The same folder written the Windows way.
    std::string WinPath() const;
    // A path below the folder ('/'-separated rel), on disk and the Windows way.
    std::string Disk(const std::string& rel) const;
    std::string Win(const std::string& rel) const;

    // Whole files below the folder; a missing file reads as "".
    std::string Read(const std::string& rel) const;
    void Write(const std::string& rel, const std::string& data) const;
    bool Exists(const std::string& rel) const;
    void Remove(const std::string& rel) const;

private:
    std::string m_strPath;
};

// A temporary folder that is the program folder while the object lives:
// GetModuleFileName answers a program inside it, so what the code keeps beside
// the program (logs, ini files) lands here. The program folder before it comes
// back afterwards. (Code that caches the folder, as the engine does, must be
// told to read it again.)
class CTempProgramFolder : public CTempFolder {
public:
    CTempProgramFolder();
    ~CTempProgramFolder();

private:
    std::string m_strBefore;  // "" when the real folder was in use
};

// Whole files by Linux path. ReadWholeFile answers "" for a missing file;
// WriteWholeFile fails the running test when it cannot write.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& data);

// Splits on "\r\n", the logs' line end; a last line without one counts too.
std::vector<std::string> SplitCrLfLines(const std::string& text);

// UTF-8 bytes of a u8 literal (narrow literals are GBK in this build).
std::string U8(const char8_t* psz);

}  // namespace mjtest
