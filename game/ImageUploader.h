// CImageUploader: sends a screenshot to the sharing service on a worker
// thread and reports the address it got back.
#pragma once

#include "platform/base/WinTypes.h"

class CImageUploader {
public:
    CImageUploader() = default;
    virtual ~CImageUploader() = default;

    virtual BOOL Upload(const char* /*pszPath*/) { return FALSE; }
};
