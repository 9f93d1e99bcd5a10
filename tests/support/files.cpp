#include "support/files.h"

#include "common/file.h"

#include <cstdlib>
#include <ftw.h>

Bytes readFile(const std::string& path) {
    Bytes bytes;
    if (const File file = openFile(path.c_str(), "rb")) {
        u8 chunk[65536];
        while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get()))
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void writeFile(const std::string& path, std::span<const u8> bytes) {
    const File file = openFile(path.c_str(), "wb");
    if (!file || (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, file.get()) != 1)) {
        std::perror(path.c_str());
        std::abort();
    }
}

TemporaryFolder::TemporaryFolder() : path_("/tmp/molvane-XXXXXX") {
    if (!mkdtemp(path_.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
}

TemporaryFolder::~TemporaryFolder() {
    const auto remove = [](const char* path, const struct stat*, int, FTW*) {
        return std::remove(path);
    };
    nftw(path_.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
}
