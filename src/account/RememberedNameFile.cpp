/*
 * Keeps one short text in one file, with the same check, Acceptable, on the way in and on the way
 * out. Read works on a single open descriptor from the checks to the last byte. Write fills a
 * temporary file and renames it over the target only after the earlier steps have succeeded; on
 * failure it removes the temporary file and leaves the target as it was.
 */
#include "account/RememberedNameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/Utf8.h"

namespace account {
namespace fs = std::filesystem;

namespace {

// Owns a descriptor and closes it on every return path of Read; copying is deleted because two
// owners would close the same number twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool Acceptable(const std::string& name) {
    return !name.empty() && name.size() <= RememberedNameFile::kMaxBytes &&
           name.find('\0') == std::string::npos && platform::utf8::IsValid(name);
}

// write may take fewer bytes than asked, so the loop moves on by what was taken; an interrupted
// call is repeated.
bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

RememberedNameFile::RememberedNameFile(fs::path folder) : folder_(std::move(folder)) {}

fs::path RememberedNameFile::Path() const {
    return folder_ / kFileName;
}

std::optional<std::string> RememberedNameFile::Read() const {
    Fd f(::open(Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    // Asked of the open descriptor, not of the path, so the answer is about the very file that is
    // read below.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > kMaxBytes) {
        return std::nullopt;
    }
    // One byte more than allowed, so that a file that grew since is refused as well.
    std::string bytes(kMaxBytes + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        // have is at most 1024 here and the buffer holds 1025, so there is room for at least one
        // byte and a result of 0 means end of file, not a full buffer.
        const ssize_t r = ::read(f.fd, bytes.data() + have, bytes.size() - have);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        have += static_cast<std::size_t>(r);
        if (have > kMaxBytes) return std::nullopt;
    }
    bytes.resize(have);
    if (!Acceptable(bytes)) return std::nullopt;
    return bytes;
}

bool RememberedNameFile::Write(const std::string& name, std::string* error) const {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (!Acceptable(name)) return fail("the login name is empty, too long or not UTF-8");
    // A temporary file beside the target, then a rename: a reader sees the old file or the new
    // one, never a part.
    const std::string pattern = Path().string() + ".tmp-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600, O_EXCL
    if (fd < 0) return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
    // Flushed before the rename, so that the final name is not given to contents still waiting to
    // be written.
    bool ok = WriteAll(fd, name.data(), name.size()) && ::fsync(fd) == 0;
    // The reason is taken before close, which may overwrite errno.
    std::string why = ok ? "" : std::string("cannot write: ") + std::strerror(errno);
    // close stands first in the expression so that the descriptor is released even after a failed
    // write.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.data(), Path().c_str()) != 0) {
        why = std::string("cannot rename: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.data());
        return fail(why.empty() ? "cannot write" : why);
    }
    return true;
}

bool RememberedNameFile::Delete() const {
    std::error_code ec;
    fs::remove(Path(), ec);
    return !ec;
}

}  // namespace account
