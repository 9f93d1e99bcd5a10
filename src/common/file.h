// A stdio stream that closes itself, and the one way in which a file is written whole or not at
// all.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened.
inline File openFile(const char* path, const char* mode) {
    return File(std::fopen(path, mode));
}

// Makes a new name last. Not every file system can.
inline void syncFolderOf(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/') + 1) + ".";
    if (const File entries = openFile(folder.c_str(), "rb"))
        fsync(fileno(entries.get()));
}

// `write` fills a draft, which takes the file's name only once all of it is on the medium. A full
// disk, a read-only folder or a killed process leaves what had the name before, and no draft.
template <typename Write>
bool writeWholeFile(const char* path, Write write) {
    const std::string draft = std::string(path) + ".tmp";
    bool written = false;
    if (const File file = openFile(draft.c_str(), "wb")) {
        written = write(file) && std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    }
    if (!written || std::rename(draft.c_str(), path) != 0) {
        unlink(draft.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}
