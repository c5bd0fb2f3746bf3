// The ini text of a scenario file, read whole from (data, length): [section]
// lines, key=value lines, whole-line comments (';' or '#') and blank lines.
// Section and key names compare without regard to ASCII case; names and
// values are trimmed of blanks; a value keeps everything after the first '='
// (there are no comments at a line's end, as in the platform's ini files).
// The bytes are kept as they stand: scenario files are UTF-8 and their
// readers convert the texts they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CScenarioIni {
public:
    // Scenario files are small; anything larger is refused.
    static constexpr size_t MAX_BYTES = 1u << 20;

    // Reads and parses a file (a disk path). FALSE with the reason; the
    // object is then empty.
    BOOL Load(const char* pszPath, std::string* pError);
    // FALSE with the line named for a line that is no section, key or
    // comment, a key before the first section, a key twice in a section, a
    // NUL byte or a text over MAX_BYTES; the object is then empty.
    BOOL Parse(const char* pData, size_t nLength, std::string* pError);

    BOOL HasSection(const char* pszSection) const;
    // The value, or null when the section or key is missing.
    const std::string* Find(const char* pszSection, const char* pszKey) const;
    std::string Get(const char* pszSection, const char* pszKey, const char* pszDefault = "") const;
    // The keys of a section in file order.
    std::vector<std::string> Keys(const char* pszSection) const;

    // Typed reads. A missing key keeps *pValue and answers TRUE; a value that
    // is not a whole number (decimal, or hex after 0x, with an optional '-')
    // in [nMin, nMax] answers FALSE with "[section] key ..." in *pError.
    BOOL GetInt(const char* pszSection, const char* pszKey, int64_t nMin, int64_t nMax, int64_t* pValue,
                std::string* pError) const;
    BOOL GetInt32(const char* pszSection, const char* pszKey, int32_t nMin, int32_t nMax, int32_t* pValue,
                  std::string* pError) const;

private:
    struct CSection {
        std::vector<std::string> keys;  // file order, lower case
        std::map<std::string, std::string> values;
    };
    std::map<std::string, CSection> m_sections;  // by lower-case name
};

// A whole number as the typed reads take it; FALSE for anything else.
BOOL ScnParseInt(const std::string& text, int64_t* pValue);
