// CMyPhraseItem: one phrase of the quick-chat list.
#pragma once

#include "engine/objects/GameObject.h"

class CMyPhraseItem : public GameObject {
public:
    CMyPhraseItem() = default;
    ~CMyPhraseItem() override = default;

    virtual void Layout() {}
};
