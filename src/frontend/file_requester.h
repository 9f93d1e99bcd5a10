// Lets the user walk the file system and pick a file. It remembers its place between calls.
#pragma once

#include <optional>
#include <span>
#include <string>

struct dir_item {
    std::string name;
    int type; // 0 for a directory, and for an entry that cannot be examined.
};

// `dir`, unless null, becomes the current directory. `ext` is the suffix to list, or null for disc
// images and directories. Returns the confirmed path, or nothing when the user has left.
std::optional<std::string> FileReq(const char* dir, const char* ext);

// By name, in byte order.
void sort_dir(std::span<dir_item> items, bool dirsFirst);
