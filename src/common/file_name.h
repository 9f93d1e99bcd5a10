// Parts of paths.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

// What follows the last slash.
constexpr std::string_view baseName(std::string_view path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// In any case.
inline bool hasSuffix(std::string_view name, std::string_view suffix) {
    // The size test must come first: for a shorter name the subtraction below would wrap and
    // substr would throw.
    return name.size() >= suffix.size() &&
           equalIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}
