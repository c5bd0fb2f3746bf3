// Notices that carry a heap block in parameter 1. Posted for the next run
// step: when the target still exists it gets the record and owns the block
// (it frees it); when the target is gone by then, the block is freed here
// with the sender's function. Either way it is freed exactly once.
#pragma once

#include <cstdint>

#include "engine/core/BaseObject.h"
#include "platform/base/WinTypes.h"

typedef void (*HeapNoticeFreeFn)(void* pBlock);

// Frees a block made with new BYTE[] / new char[].
void MJ_FreeByteBlock(void* pBlock);

// Posts {target, notice, block, p2} through the sender's object module. FALSE
// (and the block freed at once) when the sender is not registered.
BOOL MJ_PostHeapNotice(BaseObject* pSender, DWORD dwTarget, DWORD dwNotice, void* pBlock, uintptr_t p2,
                       HeapNoticeFreeFn pfnFree);

// A heap copy of a text (with its NUL) for a notice; freed with MJ_FreeByteBlock.
char* MJ_HeapText(const char* pszText);
