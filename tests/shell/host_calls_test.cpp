// The plug-in side of the host interface: a slot the host left empty traps and
// names its table and selector instead of jumping through null.
#include <gtest/gtest.h>

#include "host.h"
#include "host_calls.h"
#include "plugin_entry.h"

namespace {

TEST(HostCallsDeath, AnEmptySlotTrapsNamingTableAndSelector) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            orvane::host::StartHost();
            orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)");
            // Cos is imported but has nothing in it.
            HostProc<void (*)()>(Cos, 0)();
        },
        "host trap: table Cos has no procedure at selector 0");
    EXPECT_DEATH(
        {
            orvane::host::StartHost();
            orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)");
            HostProc<void (*)()>(AcroView, AcroViewNUMSELECTORS)();
        },
        "host trap: table AcroView has no procedure at selector 155");
}

}  // namespace
