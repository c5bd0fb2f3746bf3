// CMyPhraseList: the quick-chat phrase list.
#pragma once

#include "engine/objects/GameObject.h"

class CMyPhraseList : public GameObject {
public:
    CMyPhraseList() = default;
    ~CMyPhraseList() override = default;

    virtual void Layout() {}
};
