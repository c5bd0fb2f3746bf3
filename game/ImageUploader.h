// CImageUploader: sends one local image file to the image service as an HTTP
// POST with a multipart/form-data body built here byte for byte, and hands
// back the service's reply text. Made for one upload and destroyed after it.
//
// The exchange runs on a worker thread while the calling thread waits in the
// window layer's blocking wait (its windows stay presented, nothing is
// dispatched). Texts inside the program are GBK ("ANSI"); the conversions go
// through UTF-16 and put '?' for a byte sequence that does not convert.
#pragma once

#include <string>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CImageUploader {
public:
    // Results of Upload.
    static constexpr int kUploadOk = 100;        // the service answered 200
    static constexpr int kNoConnection = 101;    // empty or unusable host (longer than 99 characters)
    static constexpr int kRequestFailed = 102;   // the request cannot be prepared; nothing was sent
    static constexpr int kBadStatus = 104;       // the service answered another status
    static constexpr int kTransferFailed = 500;  // resolution, refusal, reset, time-out

    // The most file bytes one upload sends; a larger file is refused (102).
    static constexpr size_t kMaxFileBytes = 16u << 20;
    // The most reply bytes kept.
    static constexpr size_t kMaxReplyBytes = 64u << 10;
    static constexpr DWORD kConnectTimeoutMs = 10000;
    static constexpr DWORD kTotalTimeoutMs = 30000;

    CImageUploader();
    virtual ~CImageUploader();
    CImageUploader(const CImageUploader&) = delete;
    CImageUploader& operator=(const CImageUploader&) = delete;

    // Copies host and path (each at most 99 characters: a longer one is kept
    // out and the upload refused) and sets the port.
    void SetServer(const char* pszHost, const char* pszPath, WORD wPort);
    // "http" (the default) or "https"; anything else is not taken (FALSE).
    BOOL SetScheme(const char* pszScheme);
    // The User-Agent text (the [WEB] setting); empty sends none.
    void SetAgent(const char* pszAgent) { m_strAgent = pszAgent != nullptr ? pszAgent : ""; }
    // Time-outs of the exchange (tests shorten them).
    void SetTimeouts(DWORD dwConnectMs, DWORD dwTotalMs) {
        m_dwConnectTimeoutMs = dwConnectMs;
        m_dwTotalTimeoutMs = dwTotalMs;
    }

    // Uploads the file at pszFilePath (Windows-shaped program path, GBK) under
    // the form field pszFieldName. nBodyMode 1 sends the part header and the
    // trailer as they are, 2 converts them to UTF-8 first; nReplyMode 1 hands
    // out the raw reply remainder, 2 converts it from UTF-8 to GBK, another
    // value leaves ppReplyData and pnReplyLength untouched. Each reply line is
    // appended to strReply followed by CR LF. The data handed out is the
    // uploader's own buffer, valid until the next conversion or destruction.
    int Upload(CString& strReply, const char* pszFilePath, const char* pszFieldName, char** ppReplyData,
               int* pnReplyLength, int nBodyMode, int nReplyMode);

    // Conversions, each filling one buffer (freeing what it held) and
    // answering its length; the input is nLength bytes (or characters), or up
    // to its terminator when nLength is negative.
    int Utf8ToWide(const char* pUtf8, int nLength = -1);      // -> WideText
    int WideToUtf8(const char16_t* pWide, int nLength = -1);  // -> Utf8Text
    int AnsiToUtf8(const char* pAnsi, int nLength = -1);      // -> Utf8Text (through WideText)
    int Utf8ToAnsi(const char* pUtf8, int nLength = -1);      // -> MbText (through WideText)
    int CopyRaw(const char* pData, int nLength);              // -> MbText, unchanged

    // The file's size (low 32 bits); 0 when it is not found.
    static DWORD GetLocalFileSize(const char* pszFilePath);

    // Appends each line of the reply (ended by LF; a CR before it dropped; a
    // last line without LF kept) to strReply followed by CR LF. NUL bytes are
    // left out, the text holding no NUL. Answers how many bytes it consumed
    // (all of them).
    static size_t ReadReplyLines(const char* pData, size_t nLength, CString& strReply);

    // The texts as the last upload built them (part header and trailer before
    // the body mode's conversion).
    const CString& GetRequestHeaders() const { return m_strRequestHeaders; }
    const CString& GetPartHeader() const { return m_strPartHeader; }
    const CString& GetTrailer() const { return m_strTrailer; }
    const char* GetUtf8Text() const { return m_pUtf8Text; }
    int GetUtf8Length() const { return m_nUtf8Length; }
    const char* GetMbText() const { return m_pMbText; }
    int GetMbLength() const { return m_nMbLength; }
    const char16_t* GetWideText() const { return m_pWideText; }
    int GetWideLength() const { return m_nWideLength; }

    // Builds the three texts for the path and field name (no part header when
    // the field name is null). FALSE, with nothing built, when the field name
    // or the path holds '"', CR or LF.
    BOOL BuildTexts(const char* pszFilePath, const char* pszFieldName);

    static const char kBoundary[];

private:
    void FreeUtf8();
    void FreeMb();
    void FreeWide();

    CString m_strBoundary;
    CString m_strRequestHeaders;
    CString m_strPartHeader;
    CString m_strTrailer;
    WORD m_wPort = 80;
    char m_szPath[100] = {};
    char m_szHost[100] = {};
    char* m_pUtf8Text = nullptr;
    char* m_pMbText = nullptr;
    char16_t* m_pWideText = nullptr;
    int m_nUtf8Length = 0;
    int m_nMbLength = 0;
    int m_nWideLength = 0;

    bool m_bHostTooLong = false;
    bool m_bPathTooLong = false;
    std::string m_strScheme = "http";
    std::string m_strAgent;
    DWORD m_dwConnectTimeoutMs = kConnectTimeoutMs;
    DWORD m_dwTotalTimeoutMs = kTotalTimeoutMs;
};
