#include "FileService.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Api.h"

namespace catalog_demo {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCachedFileBytes = 4 * 1024 * 1024;  // larger files are read each time
constexpr size_t kCacheBytes = 512u * 1024 * 1024;
constexpr size_t kServedPaths = 20000;

const char* ContentTypeOf(const std::string& path) {
    auto ends = [&path](const char* ext) {
        const size_t n = std::strlen(ext);
        if (path.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i])
                return false;
        return true;
    };
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".png")) return "image/png";
    if (ends(".mp4")) return "video/mp4";
    if (ends(".html") || ends(".htm")) return "text/html; charset=utf-8";
    if (ends(".txt")) return "model/gltf+json";  // the asset packages are glTF documents
    if (ends(".json")) return "application/json";
    return "application/octet-stream";
}

void Error(HttpResponse& res, int status, const std::string& message) {
    res.status = status;
    res.SetBody(JsonText(Envelope("file", status, message)), "application/json; charset=utf-8");
}

bool ParseSize(std::string_view text, size_t& out) {
    if (text.empty() || text.size() > 19) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::shared_ptr<const std::string> FileService::ReadCached(const std::string& path, size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(path);
        if (it != cache_.end() && it->second->size() == size) return it->second;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto data = std::make_shared<std::string>(size, '\0');
    in.read(data->data(), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(in.gcount()) != size) return nullptr;
    if (size <= kCachedFileBytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cacheBytes_ + size > kCacheBytes) {
            cache_.clear();
            cacheBytes_ = 0;
        }
        if (cache_.emplace(path, data).second) cacheBytes_ += size;
    }
    return data;
}

// One byte range ("bytes=a-b", "bytes=a-", "bytes=-n") gives 206 or 416; a header that is not
// one well-formed range is ignored (the whole file, 200).
void FileService::ApplyRange(const HttpRequest& request, HttpResponse& res) {
    const std::string header = request.Header("Range");
    if (header.rfind("bytes=", 0) != 0 || !res.body) return;
    const std::string_view range = std::string_view(header).substr(6);
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos || range.find(',') != std::string_view::npos) return;
    const size_t size = res.body->size();
    size_t first = 0, last = 0;
    if (dash == 0) {
        size_t suffix = 0;
        if (!ParseSize(range.substr(1), suffix)) return;
        if (suffix == 0 || size == 0) {
            first = size;  // unsatisfiable
        } else {
            first = suffix >= size ? 0 : size - suffix;
            last = size - 1;
        }
    } else {
        if (!ParseSize(range.substr(0, dash), first)) return;
        if (dash + 1 == range.size()) {
            last = size ? size - 1 : 0;
        } else if (!ParseSize(range.substr(dash + 1), last) || last < first) {
            return;
        }
        if (last >= size) last = size ? size - 1 : 0;
    }
    if (first >= size) {
        const std::string total = std::to_string(size);
        Error(res, 416, "the range is outside the file");
        res.SetHeader("Content-Range", "bytes */" + total);
        return;
    }
    res.status = 206;
    res.offset = first;
    res.length = last - first + 1;
    res.SetHeader("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                       "/" + std::to_string(size));
}

bool FileService::Cached(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return served_.count(path) != 0;
}

void FileService::Handle(const HttpRequest& req, HttpResponse& res) {
    if (req.method != "GET" && req.method != "HEAD") {
        Error(res, 405, "files are read with GET or HEAD");
        res.SetHeader("Allow", "GET, HEAD");
        return;
    }
    const std::string& path = req.path;
    auto answer = [&](const Served& file) {
        res.status = 200;
        res.SetBody(file.data, file.type);
        res.SetHeader("Cache-Control", "public, max-age=3600");
        res.SetHeader("Accept-Ranges", "bytes");
        ApplyRange(req, res);
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto hit = served_.find(path);
        if (hit != served_.end()) {
            const Served file = hit->second;
            answer(file);
            return;
        }
    }
    if (path.empty() || path[0] != '/' || !IsValidUtf8(path) ||
        path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        return Error(res, 400, "malformed path");
    }
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view seg = std::string_view(path).substr(start, end - start);
        if (seg == ".." || seg == ".") return Error(res, 400, "the path leaves the file root");
        if (seg.empty() && end != path.size()) return Error(res, 400, "malformed path");
        start = end + 1;
    }
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(root_) / path.substr(1), ec);
    if (ec) return Error(res, 404, "not found");
    const std::string fullText = full.string();
    if (fullText.compare(0, root_.size(), root_) != 0 ||
        (fullText.size() > root_.size() && fullText[root_.size()] != '/')) {
        return Error(res, 400, "the path leaves the file root");
    }
    struct stat st {};
    if (stat(fullText.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Error(res, 404, "not found");
    auto data = ReadCached(fullText, static_cast<size_t>(st.st_size));
    if (!data) return Error(res, 404, "not found");
    const Served file{data, ContentTypeOf(fullText)};
    if (data->size() <= kCachedFileBytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (served_.size() < kServedPaths) served_[path] = file;
    }
    answer(file);
}

}  // namespace catalog_demo
