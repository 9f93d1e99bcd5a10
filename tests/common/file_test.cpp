#include "common/file.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// What stdio still holds when the write returns must reach the disk too: a disk that is full for
// those bytes leaves the earlier file, and no draft.
TEST(WholeFiles, ADiskFullForTheBufferedBytesKeepsTheEarlierFile) {
    const TemporaryFolder folder;
    const std::string path = folder / "card";
    const Bytes earlier(40, 0x11);
    writeFile(path, earlier);

    if (fork() == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = writeWholeFile(path.c_str(), [](const File& file) {
            return std::fwrite("twenty bytes of data", 1, 20, file.get()) == 20;
        });
        _exit(written ? 1 : 0);
    }
    int status = 0;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was taken as done";
    EXPECT_EQ(readFile(path), earlier);
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

} // namespace
