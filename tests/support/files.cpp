/*
 * Reads and writes whole files, packs and unpacks gzip streams in memory, and keeps a temporary
 * folder for a test. Failure to write a file or make the folder aborts the program, while a
 * missing file reads as empty. Both gzip directions share one loop, which is given the zlib call
 * to repeat.
 */
#include "support/files.h"

#include "common/file.h"

#include <cstdlib>
#include <ftw.h>
#include <zlib.h>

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
    // An empty span skips fwrite, which would return 0 for it and look like a failure.
    if (!file || (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, file.get()) != 1)) {
        std::perror(path.c_str());
        std::abort();
    }
}

namespace {

// The largest window, 15 bits; adding 16 makes zlib use a gzip header and trailer.
constexpr int gzipWindow = 15 + 16;

// Runs a deflate or inflate stream over `input`, until it ends or can go no further.
template <typename Step>
Bytes transform(z_stream& stream, std::span<const u8> input, Step step) {
    Bytes output;
    u8 chunk[65536];
    stream.next_in = const_cast<u8*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int result = Z_OK;
    // Z_OK means there may be more to come. The end of the stream stops the loop, and so does
    // input that is cut short, with the output so far kept.
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = step(stream);
        output.insert(output.end(), chunk, stream.next_out);
    }
    return output;
}

} // namespace

Bytes gzipped(std::span<const u8> bytes) {
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, gzipWindow, 8, Z_DEFAULT_STRATEGY);
    Bytes output = transform(stream, bytes, [](z_stream& z) { return deflate(&z, Z_FINISH); });
    deflateEnd(&stream);
    return output;
}

Bytes gunzipped(std::span<const u8> file) {
    z_stream stream = {};
    inflateInit2(&stream, gzipWindow);
    Bytes output = transform(stream, file, [](z_stream& z) { return inflate(&z, Z_NO_FLUSH); });
    inflateEnd(&stream);
    return output;
}

TemporaryFolder::TemporaryFolder() : path_("/tmp/molvane-XXXXXX") {
    // mkdtemp replaces the X's in path_ itself.
    if (!mkdtemp(path_.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
}

TemporaryFolder::~TemporaryFolder() {
    const auto remove = [](const char* path, const struct stat*, int, FTW*) {
        return std::remove(path);
    };
    // Contents come before their folder, which must be empty to be removed, and symbolic links are
    // removed rather than followed.
    nftw(path_.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
}
