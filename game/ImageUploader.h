// CImageUploader: sends a screenshot to the sharing service on a worker
// thread and reports the address it got back.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CImageUploader {
public:
    CImageUploader() = default;
    virtual ~CImageUploader() = default;

    virtual BOOL Upload(const char* /*pszPath*/) { return FALSE; }

    // Placeholders until the uploader itself lands: the share button calls
    // these. The service's host, path (with query) and port.
    void SetServer(const char* /*pszHost*/, const char* /*pszPath*/, int /*nPort*/) {}
    // The reply lines are appended to strReply, each followed by CR LF.
    int Upload(CString& /*strReply*/, const char* /*pszFilePath*/, const char* /*pszFieldName*/,
               char** /*ppData*/, int* /*pnLength*/, int /*nBodyMode*/, int /*nReplyMode*/) {
        return 500;
    }
};
