// A stdio stream that closes itself.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened.
inline File openFile(const char* path, const char* mode) {
    return File(std::fopen(path, mode));
}
