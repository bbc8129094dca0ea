// The claim a run takes on its output, over real lock files in a test folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "orvane_lock.h"
#include "pdf_fixture.h"

namespace {

using orvane::host::OutputLock;
using Claim = OutputLock::Claim;

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST(OutputLock, OneRunAtATimeAndNothingLeftBehind) {
    const std::string dir = fixture::TempDir("lock");
    const std::string lockFile = OutputLock::LockFile(dir, "text:report.txt");
    {
        OutputLock first, second, other;
        EXPECT_EQ(first.Acquire(dir, "text:report.txt"), Claim::Held);
        EXPECT_TRUE(Exists(lockFile));
        EXPECT_EQ(second.Acquire(dir, "text:report.txt"), Claim::Busy);
        EXPECT_EQ(other.Acquire(dir, "pages:REPORT"), Claim::Held) << "another output is free";
        first.Release();
        EXPECT_FALSE(Exists(lockFile));
        EXPECT_EQ(second.Acquire(dir, "text:report.txt"), Claim::Held);
    }
    EXPECT_FALSE(Exists(lockFile)) << "given back when the holder goes";

    // A lock file whose run was killed holds no lock.
    fixture::WriteBytes(lockFile, "x");
    OutputLock after;
    EXPECT_EQ(after.Acquire(dir, "text:report.txt"), Claim::Held);
    after.Release();
    EXPECT_FALSE(Exists(lockFile));
}

TEST(OutputLock, AFolderWithoutRoomForTheLockFileIsNoClaim) {
    const std::string dir = fixture::TempDir("lock");
    OutputLock lock;
    EXPECT_EQ(lock.Acquire(dir + "/missing", "text:a.txt"), Claim::Unlockable);
    // Not followed: a link in the lock file's place is not the lock file.
    ASSERT_EQ(symlink("/dev/null", OutputLock::LockFile(dir, "text:a.txt").c_str()), 0);
    EXPECT_EQ(lock.Acquire(dir, "text:a.txt"), Claim::Unlockable);
    EXPECT_EQ(OutputLock::LockFile("/", "text:a.txt").rfind("/.orvane-lock-", 0), 0u);
}

// The outputs two runs share, from the names typed into the save dialog.
TEST(OutputLock, RunsShareAnOutputWhenTheyWriteTheSameFiles) {
    char* cwd = getcwd(nullptr, 0);
    const std::string here = cwd;
    std::free(cwd);
    const std::string dir = fixture::TempDir("lock");
    ASSERT_EQ(mkdir((dir + "/Out").c_str(), 0755), 0);
    struct Case {
        std::string typed;
        const char* format;
        std::string folder, key;
    };
    const Case cases[] = {
        {"report.txt", "text", here, "text:report.txt"},
        {" report ", "text", here, "text:report.txt"},      // the dialog trims and adds .txt
        {"Report.TXT", "text", here, "text:Report.TXT"},    // another file: the case is kept
        {dir + "/out/r.txt", "text", dir + "/Out", "text:r.txt"},   // folders matched without case
        {dir + "\\Out\\r.txt", "text", dir + "/Out", "text:r.txt"},
        {"Report.html", "html", here, "pages:REPORT"},      // REPORT-0001.html, ...
        {"report.HTML", "html", here, "pages:REPORT"},
        {"report", "png", here, "pages:REPORT"},
        {"report.final.png", "png", here, "pages:REPORT.FINAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string folder, key;
        ASSERT_TRUE(orvane::host::OutputOfSaveName(c.typed, c.format, &folder, &key));
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(key, c.key);
    }
    std::string folder, key;
    EXPECT_FALSE(orvane::host::OutputOfSaveName("out\\", "text", &folder, &key));
}

}  // namespace
