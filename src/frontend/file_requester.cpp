/*
 * Lets the user walk through folders with the joystick and pick one file. Each pass of the loop in
 * FileReq reads the keys, has refreshList fill the list if num_items is 0, lets actOn move the
 * cursor or open a row, and draws. The list, the cursor and cwd outlive the call, so a later one
 * can go on where SELECT left. Setting num_items to 0 is what asks for a new read, and a change of
 * cwd or filter needs it.
 */
#include "frontend/file_requester.h"

#include "cdrom/disc_boot.h"
#include "common/config.h"
#include "common/file_name.h"
#include "frontend/pages.h"
#include "platform/gp2x.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr int visibleRows = 12;
constexpr int pageStep = 10;

std::array<dir_item, 1024> filereq_dir_items;
int num_items = 0; // 0 has the directory read at the next pass.
int cursor_pos = 0;
int first_visible = 0;

std::string filereq_fullgamepath;
std::string cwd;
std::string lastGoodDirectory;
std::string filter; // Empty for disc images.

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// Without a filter, a name with no dot is listed as a likely folder, so a folder called `Disc.1`
// stays hidden; `..` is kept and `.` is not. With a filter, folders must end in it too, and `..`
// is left out.
bool isListed(std::string_view name) {
    const auto endsIn = [name](std::string_view suffix) {
        return name.size() > suffix.size() && hasSuffix(name, suffix);
    };
    if (!filter.empty())
        return name.size() > 4 && hasSuffix(name, filter);
    return name.find('.') == name.npos || name.starts_with("..") ||
           std::ranges::any_of(std::array{".z", ".iso", ".bin", ".img", ".qvk"}, endsIn);
}

std::string pathOf(const std::string& name) {
    return cwd + "/" + name;
}

// A path on which stat fails is listed as a folder.
bool isFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// Appends at num_items, which must therefore be 0 on entry. Entries beyond the size of the array
// are left out.
bool readDirectory() {
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(cwd.c_str()));
    if (!directory)
        return false;
    while (num_items < std::ssize(filereq_dir_items)) {
        const dirent* entry = readdir(directory.get());
        if (!entry)
            break;
        if (isListed(entry->d_name))
            filereq_dir_items[num_items++] = {entry->d_name, isFile(pathOf(entry->d_name))};
    }
    sort_dir(std::span(filereq_dir_items).first(num_items), true);
    cursor_pos = first_visible = 0;
    lastGoodDirectory = cwd;
    return true;
}

// After a message, falls back on the last directory that could be read.
bool refreshList() {
    if (readDirectory())
        return true;
    gp2x_printf(nullptr, 0, 20, "%-53s", "error opening directory");
    gp2x_timer_delay(failurePause);
    cwd = lastGoodDirectory.empty() ? filereq_fullgamepath : lastGoodDirectory;
    return readDirectory();
}

// Edits only the text of cwd: `..` turns `/mnt/sd/` into `/mnt/`, and `mnt` turns `/` into
// `//mnt`, then `/mnt`.
void changeDirectory(const std::string& name) {
    if (name == "..") {
        // The root has nothing but slashes, and stays.
        if (const auto last = cwd.find_last_not_of('/'); last != cwd.npos)
            cwd.erase(cwd.rfind('/', last) + 1);
    } else if (name != ".") {
        cwd = pathOf(name);
        if (cwd.starts_with("//"))
            cwd.erase(0, 1);
    }
}

// The list must not be empty, or the bounds of the first clamp would cross. The window moves no
// further than it must: with 20 items and the window at 0, a page down from row 5 puts the cursor
// on 15 and first_visible on 15 - 11 = 4.
void moveCursor(int rows) {
    cursor_pos = std::clamp(cursor_pos + rows, 0, num_items - 1);
    first_visible = std::clamp(first_visible, cursor_pos - (visibleRows - 1), cursor_pos);
}

// Returns the path of a file that has been picked.
std::optional<std::string> actOn(JoystickKeyBits keys) {
    if (keys & button::down) {
        moveCursor(1);
    } else if (keys & button::up) {
        moveCursor(-1);
    } else if (keys & button::left) {
        moveCursor(-pageStep);
    } else if (keys & button::right) {
        moveCursor(pageStep);
    } else if (keys & button::b) {
        // Has the list read anew, at the next pass for a folder or at the next call after a pick.
        // The items themselves stay, so the row can still be used below.
        num_items = 0;
        const dir_item& item = filereq_dir_items[cursor_pos];
        if (item.type != 0)
            return pathOf(item.name);
        changeDirectory(item.name);
    }
    return std::nullopt;
}

void drawList() {
    for (int row = 0; row < std::min(num_items, visibleRows); ++row) {
        const dir_item& item = filereq_dir_items[first_visible + row];
        const int y = 100 + lineHeight * row;
        if (first_visible + row == cursor_pos)
            gp2x_printf(nullptr, 80, y, "------>");
        if (item.type == 0)
            gp2x_printf(nullptr, 80, y, "DIR ");
        gp2x_printf(nullptr, 140, y, "%.29s", item.name.c_str());
    }
}

bool confirm(const std::string& path) {
    gp2x_video_RGB_clearscreen16();
    gp2x_printf(nullptr, 10, 120, "ARE YOU SURE YOU WANT TO SELECT...");
    gp2x_printf(nullptr, 10, 130, "%s", path.c_str());
    gp2x_printf(nullptr, 10, 140, "PRESS START FOR YES OR SELECT FOR NO");
    for (;; gp2x_timer_delay(100)) {
        const JoystickKeyBits keys = gp2x_joystick_read();
        if (keys & button::select)
            return false;
        if (keys & button::start)
            break;
    }
    // Cuts the name to ten characters or pads it on the left: `game.bin` gets two spaces in front.
    std::snprintf(CdromLabel, sizeof CdromLabel, "%10.10s", std::string(baseName(path)).c_str());
    return true;
}

} // namespace

std::optional<std::string> FileReq(const char* dir, const char* ext) {
    filereq_fullgamepath = std::string(gamepath) + "/";
    if (dir || cwd.empty()) {
        cwd = dir ? dir : filereq_fullgamepath;
        num_items = 0;
    }
    // A list kept by SELECT is shown again only to a call that wants the same kind of file.
    if (const std::string_view wanted = ext ? ext : ""; wanted != filter) {
        filter = wanted;
        num_items = 0;
    }

    for (;;) {
        const JoystickKeyBits keys = gp2x_joystick_read();
        beginPage();
        gp2x_printf(nullptr, 0, 30, "CHOOSE A GAME OR PRESS SELECT TO EXIT");
        if ((keys & button::select) || (num_items == 0 && !refreshList()))
            return std::nullopt;
        gp2x_printf(nullptr, 80, 90, "%s", cwd.c_str());

        // Declining in confirm ends the whole request and does not lead back to the list.
        if (const auto picked = num_items > 0 ? actOn(keys) : std::nullopt)
            return confirm(*picked) ? picked : std::nullopt;
        drawList();
        pauseAfterPass(keys, 75, 50);
    }
}

void sort_dir(std::span<dir_item> items, bool dirsFirst) {
    std::ranges::sort(items, {}, [dirsFirst](const dir_item& item) {
        // false sorts before true, so folders, whose type is 0, come first. Names compare by byte,
        // which puts `Z` before `a`.
        return std::pair(dirsFirst && item.type != 0, std::string_view(item.name));
    });
}
