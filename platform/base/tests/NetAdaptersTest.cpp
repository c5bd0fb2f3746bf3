/*
 * Lays out imitation kernel network folders in a temporary directory and checks the adapter list
 * read back from them. AddInterface writes the small files, PlatReadNetAdapters is pointed at
 * their root, and Hex turns the address bytes into text for comparison with a table. The last test
 * bypasses the folders: it installs a hook that PlatGetNetAdapters answers from, and the hook has
 * to be cleared again because it outlasts the call that set it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/NetAdapters.h"
#include "testsupport/TempFolder.h"

namespace {

// One interface folder the way the kernel lays it out; empty values leave the file out.
void AddInterface(const std::string& root, const std::string& name, const std::string& type,
                  const std::string& index, const std::string& address, bool wireless = false) {
    std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir);
    if (!type.empty()) mjtest::WriteWholeFile(dir + "/type", type + "\n");
    if (!index.empty()) mjtest::WriteWholeFile(dir + "/ifindex", index + "\n");
    if (!address.empty()) mjtest::WriteWholeFile(dir + "/address", address + "\n");
    if (wireless) std::filesystem::create_directories(dir + "/wireless");
}

// An address length of zero gives "", which is how the table states an adapter without a usable
// address.
std::string Hex(const PlatNetAdapter& a) {
    std::string s;
    // Two hex digits and the NUL that snprintf adds.
    char buf[3];
    for (UINT i = 0; i < a.uAddressLength; ++i) {
        snprintf(buf, sizeof(buf), "%02x", a.address[i]);
        s += buf;
    }
    return s;
}

TEST(NetAdaptersTest, ReadsTheKernelListInIndexOrderWithWindowsTypes) {
    mjtest::CTempFolder tmp;
    const std::string& root = tmp.Path();
    // Names sort differently from the indexes, so the order is shown to follow the index.
    AddInterface(root, "lo", "772", "1", "00:00:00:00:00:00");
    AddInterface(root, "zeth", "1", "2", "52:54:00:AB:cd:01");
    // The type file holds 1, as for Ethernet; the wireless subfolder alone makes the expected type
    // IF_TYPE_IEEE80211.
    AddInterface(root, "wlan0", "1", "3", "a0:b1:c2:d3:e4:f5", true);
    AddInterface(root, "aeth", "1", "4", "02:42:ac:11:00:02");
    AddInterface(root, "tun0", "65534", "5", "");
    // "zz" is not hex: the adapter stays in the list, with an empty address.
    AddInterface(root, "odd", "1", "6", "zz:00:11:22:33:44");
    // Nine bytes: the address is expected empty, not cut short.
    AddInterface(root, "long", "32", "7", "00:01:02:03:04:05:06:07:08");
    // Without a type file the folder is left out, so the table ends at "long".
    AddInterface(root, "notype", "", "8", "00:11:22:33:44:55");
    mjtest::WriteWholeFile(root + "/bonding_masters", "\n");  // a plain file, as the kernel has one

    struct Want {
        const char* name;
        DWORD type;
        const char* hex;
    };
    const Want want[] = {
        {"lo", MIB_IF_TYPE_LOOPBACK, "000000000000"},
        {"zeth", MIB_IF_TYPE_ETHERNET, "525400abcd01"},
        {"wlan0", IF_TYPE_IEEE80211, "a0b1c2d3e4f5"},
        {"aeth", MIB_IF_TYPE_ETHERNET, "0242ac110002"},
        {"tun0", MIB_IF_TYPE_OTHER, ""},
        {"odd", MIB_IF_TYPE_ETHERNET, ""},
        {"long", MIB_IF_TYPE_OTHER, ""},
    };
    std::vector<PlatNetAdapter> got = PlatReadNetAdapters(root);
    // Fatal on purpose of the loop below, which indexes want by the size of got.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].strName, want[i].name);
        EXPECT_EQ(got[i].dwType, want[i].type);
        EXPECT_EQ(Hex(got[i]), want[i].hex);
    }
}

TEST(NetAdaptersTest, MissingFolderGivesNoAdapters) {
    EXPECT_TRUE(PlatReadNetAdapters("/nonexistent/sys/class/net").empty());
}

TEST(NetAdaptersTest, HookReplacesTheKernelList) {
    PlatNetAdapter a;
    a.strName = "fake0";
    a.dwType = MIB_IF_TYPE_ETHERNET;
    a.uAddressLength = 6;
    a.address[5] = 7;
    SetNetAdaptersHook([a] { return std::vector<PlatNetAdapter>{a}; });
    std::vector<PlatNetAdapter> got = PlatGetNetAdapters();
    // Cleared before the checks, since a failing ASSERT_EQ returns at once and would leave the
    // hook set.
    SetNetAdaptersHook(nullptr);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].strName, "fake0");
    EXPECT_EQ(got[0].address[5], 7);
}

}  // namespace
