// Shared test helpers: the program folder of the test run (a fresh temp
// folder), reading files there, and message-box capture.
#pragma once

#include <string>
#include <vector>

#include "platform/base/MessageBox.h"

namespace enginetest {

// Linux path of the program folder, with a trailing '/'.
const std::string& DiskFolder();
std::string ReadDiskFile(const std::string& name);
void RemoveDiskFile(const std::string& name);
std::vector<std::string> SplitLines(const std::string& text);  // on "\r\n"

struct BoxCall {
    std::string text;
    std::string caption;
    UINT type;
};

// Records every message box while alive and answers IDOK.
class BoxCapture {
public:
    BoxCapture();
    ~BoxCapture();
    std::vector<BoxCall> calls;
};

}  // namespace enginetest
