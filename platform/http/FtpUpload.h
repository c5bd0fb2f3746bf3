// FTP upload of one file on a worker thread, over libcurl. TLS is required on
// the control and the data connection (explicit FTPS, "AUTH TLS"): a server
// that offers only plain FTP is refused before the account is sent, and the
// server's certificate is verified. The account never reaches a log: the
// worker's error text is libcurl's and carries no account.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/base/WinTypes.h"

// The job the worker owns until it ends (fields as the engine has them;
// texts zero-terminated, cut to their fields).
struct FtpUploadJob {
    HWND hWnd = nullptr;  // told when done; null: the worker frees the job
    UINT uMessage = 0;
    DWORD dwUnused = 0;
    LONG nDone = 0;
    char szHost[64] = {};
    char szFolder[260] = {};  // joined with the name as it stands
    char szName[260] = {};
    char szLocal[260] = {};  // Windows-shaped, GBK
    char szUser[32] = {};
    char szPassword[32] = {};
};

struct MJ_FTP_OPTIONS {
    int nPort = 21;
    DWORD dwConnectTimeoutMs = 15000;
    DWORD dwTotalTimeoutMs = 120000;
    // Certificates to trust instead of the system's (a test server's own).
    std::string strCaFile;
};

struct MJ_FTP_RESULT {
    BOOL bOk = FALSE;
    std::string strError;  // for the log; never holds the account
};

// The poster of the completion message (the window layer's PostMessage);
// without one a job that names a window is freed like one that does not.
typedef BOOL (*FtpPostFn)(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);
void MJ_SetFtpPoster(FtpPostFn pfn);

// Does the upload of the job on the calling thread and sets its done flag.
MJ_FTP_RESULT MJ_FtpUploadRun(FtpUploadJob* pJob, const MJ_FTP_OPTIONS& opt);

// Copies the arguments into a new job and starts the worker on it. The worker
// uploads, sets the done flag, calls pfnDone (may be empty) with the result,
// then posts {uMessage, job, 1 or 0} to the window, which then owns the job,
// or frees it. The thread may be detached or joined by the caller.
std::thread FtpUploadStart(const char* pszLocal, const char* pszHost, const char* pszFolder,
                           const char* pszName, const char* pszUser, const char* pszPassword, HWND hWnd,
                           UINT uMessage, const MJ_FTP_OPTIONS& opt = MJ_FTP_OPTIONS(),
                           std::function<void(const MJ_FTP_RESULT&)> pfnDone = nullptr);
