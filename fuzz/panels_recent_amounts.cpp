// A recent-amount list of the game ini on arbitrary bytes (no terminating
// zero): at most 100 amounts, none of them 0, and the list written back reads
// the same again.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <vector>

#include "framework/panels/SafeBoxAmounts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    std::list<int> amounts;
    MJ_ParseRecentAmounts(bytes.data(), bytes.size(), amounts);
    if (amounts.size() > static_cast<size_t>(kRecentFieldMax)) std::abort();
    for (int n : amounts)
        if (n == 0) std::abort();
    const CString text = MJ_FormatRecentAmounts(amounts);
    if (text.GetLength() <= static_cast<int>(kRecentTextMax)) {
        std::list<int> again;
        MJ_ParseRecentAmounts(text.GetString(), static_cast<size_t>(text.GetLength()), again);
        if (again != amounts) std::abort();
    }
    return 0;
}
