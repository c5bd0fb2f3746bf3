// CMyWelfareDlg: the welfare offer dialog.
#pragma once

#include "engine/objects/GameObject.h"

class CMyWelfareDlg : public GameObject {
public:
    CMyWelfareDlg() = default;
    ~CMyWelfareDlg() override = default;

    virtual void Layout() {}
};
