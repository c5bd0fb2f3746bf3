// Text from the hall's command line and from ini files reaches SplitFields and
// SplitPath. The first input byte picks the field maximum.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/YskUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int maxFields = static_cast<int>(data[0] % 40) - 2;  // includes 0 and negatives
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();  // the functions take NUL-terminated text

    std::vector<char*> fields(maxFields > 0 ? maxFields : 1, nullptr);
    std::string buf = text;
    char* rest = nullptr;
    int n = SplitFields(buf.data(), fields.data(), maxFields, &rest);
    if (n < 0 || n > (maxFields > 0 ? maxFields : 0)) __builtin_trap();
    size_t total = 0;
    for (int i = 0; i < n; ++i) total += std::string(fields[i]).size() + 1;
    if (rest != nullptr) total += std::string(rest).size();
    if (maxFields > 0 && total != text.size() + (rest == nullptr ? 1 : 0)) __builtin_trap();

    for (int mask = 0; mask < 16; mask += 5) {
        CString out;
        SplitPath(text.c_str(), mask, out);
    }
    CString all;
    SplitPath(text.c_str(), 15, all);
    if (all != text.c_str()) __builtin_trap();
    return 0;
}
