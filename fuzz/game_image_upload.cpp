// The image uploader's handling of untrusted bytes. Byte 0 picks the part:
// 0 the reply's lines (every line ends with CR LF, no NUL is kept, nothing
// is lost but NULs and the LF/CR LF breaks), 1 the conversions both ways
// (lengths match the terminated buffers), 2 the part header built from a
// random path and field name (refused exactly when one holds '"', CR or LF;
// else it names them whole).
#include <cstdint>
#include <cstring>
#include <string>

#include "game/ImageUploader.h"

namespace {

void Check(bool b) {
    if (!b) __builtin_trap();
}

void Lines(const char* p, size_t n) {
    CString strReply = "x";
    Check(CImageUploader::ReadReplyLines(p, n, strReply) == n);
    const std::string out(strReply.GetString(), static_cast<size_t>(strReply.GetLength()));
    Check(out[0] == 'x');
    Check(out.find('\0') == std::string::npos);
    if (n == 0) {
        Check(out == "x");
        return;
    }
    Check(out.size() >= 3 && out.compare(out.size() - 2, 2, "\r\n") == 0);
    // Dropping NULs, the breaks and the added CR LFs gives the same text.
    std::string in;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != '\0' && p[i] != '\n' && p[i] != '\r') in.push_back(p[i]);
    std::string got;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != '\n' && out[i] != '\r') got.push_back(out[i]);
    Check(in == got);
}

void Conversions(const char* p, size_t n) {
    CImageUploader up;
    const int nLen = static_cast<int>(n);
    int m = up.AnsiToUtf8(p, nLen);
    Check(m == up.GetUtf8Length() && up.GetUtf8Text()[m] == '\0');
    m = up.Utf8ToAnsi(up.GetUtf8Text(), m);
    Check(m == up.GetMbLength() && up.GetMbText()[m] == '\0');
    m = up.Utf8ToAnsi(p, nLen);
    Check(m == up.GetMbLength() && up.GetMbText()[m] == '\0');
    m = up.Utf8ToWide(p, nLen);
    Check(m == up.GetWideLength() && up.GetWideText()[m] == u'\0');
    m = up.WideToUtf8(up.GetWideText(), m);
    Check(m == up.GetUtf8Length() && up.GetUtf8Text()[m] == '\0');
    Check(up.CopyRaw(p, nLen) == nLen && memcmp(up.GetMbText(), p, n) == 0);
}

void PartHeader(const char* p, size_t n) {
    // The field name is the bytes up to the first NUL, the path what follows.
    const std::string field(p, strnlen(p, n));
    const std::string path =
        field.size() < n
            ? std::string(p + field.size() + 1, strnlen(p + field.size() + 1, n - field.size() - 1))
            : "";
    CImageUploader up;
    const bool bBad = field.find_first_of("\"\r\n") != std::string::npos ||
                      path.find_first_of("\"\r\n") != std::string::npos;
    const BOOL bBuilt = up.BuildTexts(path.c_str(), field.c_str());
    Check(bBuilt == !bBad);
    if (!bBuilt) return;
    const std::string head(up.GetPartHeader().GetString(),
                           static_cast<size_t>(up.GetPartHeader().GetLength()));
    const std::string want = std::string("--") + CImageUploader::kBoundary +
                             "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" +
                             path + "\"\r\n";
    Check(head.compare(0, want.size(), want) == 0);
    Check(head.compare(head.size() - 4, 4, "\r\n\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    switch (data[0] % 3) {
        case 0:
            Lines(p, n);
            break;
        case 1:
            Conversions(p, n);
            break;
        default:
            PartHeader(p, n);
            break;
    }
    return 0;
}
