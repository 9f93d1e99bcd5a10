// Files for tests.
#pragma once

#include "common/types.h"

#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<u8>;

// Empty when there is no such file.
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, std::span<const u8> bytes);

// One gzip stream, as a state file is: made from bytes, and read back as far as it goes.
Bytes gzipped(std::span<const u8> bytes);
Bytes gunzipped(std::span<const u8> file);

// A new, empty folder that is removed with all that it holds.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
