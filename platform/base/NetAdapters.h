// The machine's network adapters with their hardware addresses, in the shape
// the adapter list of Windows gives them (type numbers of that list).
// Linux: the kernel's interface list under /sys/class/net.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

constexpr DWORD MIB_IF_TYPE_OTHER = 1;
constexpr DWORD MIB_IF_TYPE_ETHERNET = 6;
constexpr DWORD MIB_IF_TYPE_LOOPBACK = 24;
constexpr DWORD IF_TYPE_IEEE80211 = 71;
constexpr UINT MAX_ADAPTER_ADDRESS_LENGTH = 8;

struct PlatNetAdapter {
    std::string strName;
    DWORD dwType = MIB_IF_TYPE_OTHER;
    UINT uAddressLength = 0;  // at most MAX_ADAPTER_ADDRESS_LENGTH
    BYTE address[MAX_ADAPTER_ADDRESS_LENGTH] = {};
};

// Every adapter in the kernel's order (interface index), or the test hook's list.
std::vector<PlatNetAdapter> PlatGetNetAdapters();

// Reads an interface folder laid out as /sys/class/net is (one folder per
// interface with the files type, address and ifindex; a wireless one has
// wireless/ or phy80211). Kernel type 1 is Ethernet, or IEEE 802.11 when
// wireless; 772 is loopback; any other is "other". An address longer than
// MAX_ADAPTER_ADDRESS_LENGTH bytes or not in hex pairs counts as none.
std::vector<PlatNetAdapter> PlatReadNetAdapters(const std::string& strSysClassNet);

typedef std::function<std::vector<PlatNetAdapter>()> NetAdaptersHook;
// An empty function restores the kernel's list.
void SetNetAdaptersHook(NetAdaptersHook hook);
