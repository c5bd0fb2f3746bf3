/*
 * Turns one asset item into the complete bytes of a finished file. MakeFile chooses the route by
 * the item's kind: it converts a source text (cursor, settings, music), paints a picture and
 * encodes it (winicon, figure, bitmap), or enciphers a list of hosts with a key read from a
 * profile file. Source files are all located through SourceFilePath. Failures travel up as false
 * with a message in pError, except in EncipherHostList, which has no error argument and returns an
 * empty string. Nothing is kept here between calls; the text pen belongs to the caller and is only
 * passed on to the painter.
 */
#include "tools/assetgen/Files.h"

#include <openssl/evp.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "platform/base/Gbk.h"
#include "platform/base/Profile.h"
#include "platform/image/PngEncoder.h"
#include "tools/assetgen/MusicScore.h"

namespace fs = std::filesystem;

namespace {

bool ReadSource(const AssetItem& item, std::string* pOut, std::string* pError) {
    const std::string path = SourceFilePath(item);
    std::ifstream in(path, std::ios::binary);
    // The message names the file as the item gives it, without the directory.
    if (!in) {
        *pError = "cannot read " + item.Get("file", "");
        return false;
    }
    pOut->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Appends the low nBytes of v, lowest byte first, whatever the machine's own byte order: Put(out,
// 54, 4) adds 36 00 00 00 in hex. nBytes must not exceed 4, the size of v.
void Put(std::string& out, uint32_t v, int nBytes) {
    for (int i = 0; i < nBytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> out;
    size_t at = 0;
    // An empty list gives no entries, but empty entries within a list are kept: "a," gives "a" and
    // "". For "32,48" the start moves from 0 to 3 to 6, and 6 is past the size of 5, which ends
    // the loop. Spaces are not trimmed.
    while (at <= list.size() && !list.empty()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        out.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

// Pixels go in row by row from the top, so the pixel at (x, y) lands at index y * width + x.
CursorImage ToCursorImage(const CRaster& r) {
    CursorImage img;
    img.nWidth = r.Width();
    img.nHeight = r.Height();
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) img.pixels.push_back(r.Pixel(x, y));
    return img;
}

bool Draw(const AssetItem& item, CTextPen& pen, AssetPicture* pPic, std::string* pError) {
    return PaintAsset(item, pen, pPic, pError);
}

bool MakeIcon(const AssetItem& item, CTextPen& pen, std::string* pBytes, std::string* pError) {
    std::vector<CursorImage> images;
    for (const std::string& size : SplitList(item.Get("sizes", "32,48"))) {
        // Each size drawn on its own, as the symbol of an icon line.
        AssetItem one = item;
        // The changes are made to a copy, so the next size starts again from the untouched item.
        one.strKind = "icon";
        one.nWidth = one.nHeight = std::stoi(size);
        one.nFrames = 1;
        one.options.erase("sizes");
        if (!one.Has("icon")) one.options["icon"] = "gameicon";
        AssetPicture pic;
        if (!Draw(one, pen, &pic, pError)) return false;
        images.push_back(ToCursorImage(pic.frames[0]));
    }
    const std::vector<uint8_t> file = WriteCurFile(images, kCurTypeIcon);
    if (file.empty()) {
        *pError = "the icon could not be written";
        return false;
    }
    pBytes->assign(file.begin(), file.end());
    return true;
}

// The item's "key" has the form section:name and points into the profile file that its "file"
// option names. On failure key may be partly filled and must not be used.
bool ReadKey(const AssetItem& item, unsigned char key[16], std::string* pError) {
    const std::string& ref = item.Get("key", "");
    const size_t colon = ref.find(':');
    const std::string section = ref.substr(0, colon), name = ref.substr(colon + 1);
    char hex[64] = {};
    // The buffer is longer than a valid key, so an overlong value shows up as a count other than
    // 32 instead of being cut to fit.
    const DWORD n = GetPrivateProfileString(section.c_str(), name.c_str(), "", hex, sizeof(hex),
                                            Utf8ToGbk(SourceFilePath(item)).c_str());
    bool ok = n == 32;
    for (DWORD i = 0; ok && i < 16; ++i) {
        // Two digits make one byte. from_chars stops quietly at the first character that is not a
        // digit, so "4g" would parse as 4; comparing the end pointer catches that.
        const auto r = std::from_chars(hex + 2 * i, hex + 2 * i + 2, key[i], 16);
        ok = r.ec == std::errc() && r.ptr == hex + 2 * i + 2;
    }
    if (!ok) *pError = "the key " + ref + " of " + item.Get("file", "") + " is not 32 hex digits";
    return ok;
}

}  // namespace

std::string SourceFilePath(const AssetItem& item) {
    // If the item's path is absolute, the path operator drops strDir and uses that path alone.
    const fs::path rel = item.Get("file", "");
    return (item.strDir.empty() ? rel : fs::path(item.strDir) / rel).string();
}

std::string WriteBmpFile(const CRaster& raster) {
    const uint32_t w = static_cast<uint32_t>(raster.Width()), h = static_cast<uint32_t>(raster.Height());
    // Each row is padded to a multiple of four bytes: 5 pixels take 15 bytes and the stride is 16.
    const uint32_t stride = (w * 3 + 3) / 4 * 4;
    std::string out = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels follow at once, as
    // there is no palette.
    Put(out, 54 + stride * h, 4);  // file size
    Put(out, 0, 4);
    Put(out, 54, 4);  // pixels offset
    Put(out, 40, 4);  // BITMAPINFOHEADER
    Put(out, w, 4);
    Put(out, h, 4);  // positive: bottom-up
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, 0, 4);  // BI_RGB
    Put(out, stride * h, 4);
    Put(out, 2835, 4);  // 72 dpi
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    // The last row is written first, to match the positive height in the header.
    for (int y = raster.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < raster.Width(); ++x)
            Put(out, raster.Pixel(x, y) & 0xFFFFFFu, 3);  // blue, green, red
        out.append(stride - w * 3, '\0');
    }
    return out;
}

// Every host becomes one 64-byte record, so two hosts give 128 bytes. The result is empty on a
// cipher failure, but also for an empty list.
std::string EncipherHostList(const std::vector<std::string>& hosts, const unsigned char key[16]) {
    std::string out;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr) != 1) return out;
    // A record is exactly four 16-byte blocks, so no padding is needed and no final call has to
    // flush a remainder.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    for (const std::string& host : hosts) {
        unsigned char record[64] = {};
        // At most 63 bytes are copied into the zeroed record, so a longer name is cut and at least
        // one zero always ends it.
        host.copy(reinterpret_cast<char*>(record), std::min<size_t>(host.size(), 63));
        unsigned char sealed[64];
        int n = 0;
        if (EVP_EncryptUpdate(ctx.get(), sealed, &n, record, sizeof(record)) != 1 || n != 64)
            return std::string();
        out.append(reinterpret_cast<const char*>(sealed), 64);
    }
    return out;
}

bool MakeFile(const AssetItem& item, CTextPen& pen, std::string* pBytes, std::string* pError) {
    const std::string& k = item.strKind;
    if (k == "cursor") {
        std::string text;
        if (!ReadSource(item, &text, pError)) return false;
        CursorImage img;
        std::string why;
        if (!ReadCursorPicture(text.data(), text.size(), item.nWidth, item.nHeight, &img, &why)) {
            *pError = item.Get("file", "") + ":" + why;
            return false;
        }
        const std::vector<uint8_t> file = WriteCurFile(img, kCurTypeCursor);
        pBytes->assign(file.begin(), file.end());
        // The comma expression stores the message and then yields false, so an empty file is
        // reported as a failure.
        return !file.empty() || (*pError = "the cursor could not be written", false);
    }
    if (k == "winicon") return MakeIcon(item, pen, pBytes, pError);
    if (k == "figure" || k == "bitmap") {
        AssetPicture pic;
        if (!Draw(item, pen, &pic, pError)) return false;
        // A bitmap is stored as 24-bit BMP, which drops the top byte of each pixel; a figure goes
        // on to PNG.
        if (k == "bitmap") {
            *pBytes = WriteBmpFile(pic.frames[0]);
            return true;
        }
        std::vector<uint8_t> png;
        if (!PlatEncodePng(pic.frames[0].Data(), pic.nWidth, pic.nHeight, &png)) {
            *pError = "the picture could not be encoded";
            return false;
        }
        pBytes->assign(png.begin(), png.end());
        return true;
    }
    if (k == "settings") {
        std::string text;
        if (!ReadSource(item, &text, pError)) return false;
        // Settings are GBK, as the program reads them.
        const std::string gbk = Utf8ToGbk(text);
        // Converting back and comparing finds text that did not survive the conversion, so it is
        // refused rather than written altered.
        if (GbkToUtf8(gbk) != text) {
            *pError = item.Get("file", "") + " has a character GBK cannot hold";
            return false;
        }
        *pBytes = gbk;
        return true;
    }
    if (k == "hostlist") {
        unsigned char key[16];
        if (!ReadKey(item, key, pError)) return false;
        *pBytes = EncipherHostList(SplitList(item.Get("hosts", "")), key);
        // An item without hosts also ends here, since an empty list enciphers to nothing.
        return !pBytes->empty() || (*pError = "the host list could not be enciphered", false);
    }
    if (k == "music") {
        std::string text;
        if (!ReadSource(item, &text, pError)) return false;
        MusicScore score;
        // The parser gets the file name and fills pError itself, so its message is passed on
        // unchanged.
        if (!ParseMusicScore(text.data(), text.size(), item.Get("file", "").c_str(), &score, pError))
            return false;
        *pBytes = WriteMidiFile(score);
        return true;
    }
    *pError = "the kind " + k + " makes no file";
    return false;
}
