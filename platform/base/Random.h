// The system's random bytes, reached only through here so tests can fix them.
#pragma once

#include <cstddef>
#include <functional>

// Fills n bytes from the operating system's generator; false when it fails.
bool PlatRandomBytes(void* pBuffer, size_t n);

typedef std::function<bool(void* pBuffer, size_t n)> RandomBytesHook;
// An empty function restores the system generator.
void SetRandomBytesHook(RandomBytesHook hook);
