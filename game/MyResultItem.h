// CMyResultItem: one row of the result list.
#pragma once

#include "engine/objects/GameObject.h"

class CMyResultItem : public GameObject {
public:
    CMyResultItem() = default;
    ~CMyResultItem() override = default;

    virtual void Layout() {}
};
