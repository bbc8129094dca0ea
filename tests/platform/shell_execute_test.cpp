// ShellExecute hands the address to the opener as one argument, never through
// a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "pdf_fixture.h"
#include "windows.h"

namespace {

class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One line per argument, then a line that ends the call.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" << log
                              << "'\necho end >> '" << log << "'\n";
        chmod(script.c_str(), 0755);
    }

    // The opener runs on its own: wait for its last line.
    std::string Arguments() const {
        for (int i = 0; i < 200; ++i) {
            std::string text = fixture::ReadFile(log);
            if (text.find("end\n") != std::string::npos) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return fixture::ReadFile(log);
    }
    static intptr_t Open(const char* file, const char* verb = "open") {
        return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL));
    }

    const std::string dir = fixture::TempDir("shell");
    const std::string log = dir + "/args", script = dir + "/opener";
    fixture::ScopedEnv opener{"ORVANE_BROWSER", script};
};

// Characters a shell would read (separators, substitutions, quotes, globs,
// redirections, a new line) reach the opener as they are, in one argument.
TEST_F(ShellExecuteTest, AnAddressWithShellCharactersIsPassedAsData) {
    std::string address = "https://x.example/?a=1;touch '" + dir + "/pwned'&b=$(id)`id`|cat *>out\n\"q\"";
    EXPECT_GT(Open(address.c_str()), 32);
    EXPECT_EQ(Arguments(), "[" + address + "]\nend\n");
    struct stat st;
    EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0) << "no command of the address ran";
}

TEST_F(ShellExecuteTest, OnlyOpeningAnAddressWithARunnableOpenerSucceeds) {
    EXPECT_EQ(Open("https://orvane.example.com/", "print"), SE_ERR_NOASSOC);
    EXPECT_EQ(Open(""), SE_ERR_NOASSOC);
    EXPECT_EQ(Open(nullptr), SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://a.example/", "--x", nullptr, 1)),
              SE_ERR_NOASSOC) << "parameters are not taken";
    setenv("ORVANE_BROWSER", (dir + "/no-such-opener").c_str(), 1);
    EXPECT_EQ(Open("https://orvane.example.com/"), SE_ERR_FNF);
}

}  // namespace
