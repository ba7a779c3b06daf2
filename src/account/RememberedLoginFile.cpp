/*
 * Finds, reads and deletes one old login file, treating a failure to read as absence. Read checks
 * the size first, loads the bytes within a fixed limit and leaves the decoding to NrbfReader,
 * whose two strings are taken as name and password in that order.
 */
#include "account/RememberedLoginFile.h"

#include "account/NrbfReader.h"
#include "platform/DataFolder.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

RememberedLoginFile::RememberedLoginFile(fs::path folder) : folder_(std::move(folder)) {}

fs::path RememberedLoginFile::Path() const {
    return (folder_.empty() ? platform::DataFolder::Path() : folder_) / kFileName;
}

bool RememberedLoginFile::Exists() const {
    std::error_code ec;
    return fs::is_regular_file(Path(), ec);
}

std::optional<OldRememberedLogin> RememberedLoginFile::Read() const {
    const fs::path path = Path();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0 || size > NrbfReader::kMaxStreamBytes) return std::nullopt;

    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read one byte more than allowed, so that a file that grew since is still refused.
    std::vector<std::uint8_t> bytes(NrbfReader::kMaxStreamBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read with eof and fail set, which is the normal case
    // here; only bad means a read error.
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    auto strings = NrbfReader::ReadFirstClassStrings(bytes);
    if (!strings) return std::nullopt;
    return OldRememberedLogin{std::move(strings->first), std::move(strings->second)};
}

bool RememberedLoginFile::Delete() const {
    std::error_code ec;
    fs::remove(Path(), ec);
    // Removing a file that is not there sets no error, so that counts as gone.
    return !ec;
}
