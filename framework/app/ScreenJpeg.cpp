#include "framework/app/ScreenJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <mutex>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "framework/app/ReplaceFile.h"
#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"

namespace {

std::mutex g_sourceMutex;
ScreenCaptureSource g_source;

bool SizeOk(int nWidth, int nHeight) {
    return nWidth >= 1 && nHeight >= 1 && nWidth <= SCREEN_MAX_SIDE && nHeight <= SCREEN_MAX_SIDE;
}

// libjpeg's own error exit ends the process; ours returns to the writer.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Only plain data lives in this frame, so the jump back skips no destructor.
bool Compress(FILE* pFile, JSAMPARRAY rows, JDIMENSION width, JDIMENSION height, int nQuality) {
    jpeg_compress_struct cinfo = {};
    JpegError err = {};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, pFile);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, nQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // All rows at once; the stdio destination never suspends, so this loop
    // runs once.
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Blue, green, red, unused into red, green, blue. The pixel's bytes are
// read before any is written, so the loop does not reload what it stores.
void ConvertRow32(const BYTE* src, BYTE* out, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        const BYTE blue = src[4 * x];
        const BYTE green = src[4 * x + 1];
        const BYTE red = src[4 * x + 2];
        out[3 * x] = red;
        out[3 * x + 1] = green;
        out[3 * x + 2] = blue;
    }
}

// 5-5-5 words (red in the high field) into red, green, blue.
void ConvertRow16(const BYTE* src, BYTE* out, size_t width) {
    static const struct Table {
        BYTE v[32];
        Table() {
            for (int i = 0; i < 32; ++i) v[i] = Expand5To8(i);
        }
    } table;
    for (size_t x = 0; x < width; ++x) {
        const unsigned w = static_cast<unsigned>(src[2 * x]) | (static_cast<unsigned>(src[2 * x + 1]) << 8);
        out[3 * x] = table.v[(w >> 10) & 0x1F];
        out[3 * x + 1] = table.v[(w >> 5) & 0x1F];
        out[3 * x + 2] = table.v[w & 0x1F];
    }
}

}  // namespace

void SetScreenCaptureSource(ScreenCaptureSource source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

BYTE Expand5To8(int v) {
    if (v <= 0) return 0;
    if (v >= 31) return 255;
    return static_cast<BYTE>(8 * (v + 1));
}

BOOL ConvertScreenBits(const ScreenBits& bits, std::vector<BYTE>* pRgb) {
    if (pRgb == nullptr || bits.pBits == nullptr || !SizeOk(bits.nWidth, bits.nHeight)) return FALSE;
    if (bits.nBitsPerPixel != 32 && bits.nBitsPerPixel != 16) return FALSE;
    const size_t width = static_cast<size_t>(bits.nWidth);
    const size_t height = static_cast<size_t>(bits.nHeight);
    const size_t pixelBytes = static_cast<size_t>(bits.nBitsPerPixel / 8);
    if (bits.nRowBytes < 0 || static_cast<size_t>(bits.nRowBytes) < width * pixelBytes) return FALSE;
    const size_t rowBytes = static_cast<size_t>(bits.nRowBytes);

    pRgb->resize(width * height * 3);
    BYTE* out = pRgb->data();
    for (size_t r = 0; r < height; ++r, out += width * 3) {
        // Output row r counts from the bottom.
        const size_t src = bits.bTopDown ? height - 1 - r : r;
        const BYTE* p = bits.pBits + src * rowBytes;
        if (bits.nBitsPerPixel == 32)
            ConvertRow32(p, out, width);
        else
            ConvertRow16(p, out, width);  // rows are padded to four bytes: each starts nRowBytes on
    }
    return TRUE;
}

BOOL SaveScreenToJpeg(const char* pszPath, int nQuality) {
    ScreenCaptureSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    ScreenBits bits;
    if (!source || !source(&bits)) return FALSE;
    std::vector<BYTE> rgb;
    if (!ConvertScreenBits(bits, &rgb)) return FALSE;
    return JpegFile(pszPath, rgb.data(), bits.nWidth, bits.nHeight, nQuality);
}

BOOL JpegFile(const char* pszFileName, const BYTE* pRgb, int nWidth, int nHeight, int nQuality) {
    if (pszFileName == nullptr || pRgb == nullptr || !SizeOk(nWidth, nHeight)) return FALSE;
    CReplacingFile file(pszFileName);
    if (file.File() == nullptr) {
        CString text;
        text.Format("JpegFile :\nCan't open %s\n", pszFileName);
        PlatMessageBox(text, "", MB_OK);
        return FALSE;
    }
    // The buffer holds the bottom row first; libjpeg takes the top row first.
    // Pointing at the rows passes the bytes as they are without copying them.
    const size_t stride = static_cast<size_t>(nWidth) * 3;
    std::vector<JSAMPROW> rows(static_cast<size_t>(nHeight));
    for (size_t r = 0; r < rows.size(); ++r)
        rows[rows.size() - 1 - r] = const_cast<JSAMPROW>(pRgb + r * stride);
    if (!Compress(file.File(), rows.data(), static_cast<JDIMENSION>(nWidth), static_cast<JDIMENSION>(nHeight),
                  nQuality))
        return FALSE;
    return file.Commit();
}
