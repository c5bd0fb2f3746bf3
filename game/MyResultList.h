// CMyResultList: the list of the result window.
#pragma once

#include "engine/objects/GameObject.h"

class CMyResultList : public GameObject {
public:
    CMyResultList() = default;
    ~CMyResultList() override = default;

    virtual void Layout() {}
};
