// The files the records name (pictures, videos, pages, packages), read from the file root
// without a token: GET and HEAD, single byte ranges, and a memory cache of what was served.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "HttpMessage.h"

namespace catalog_demo {

class FileService {
  public:
    explicit FileService(std::string canonicalRoot) : root_(std::move(canonicalRoot)) {}
    // Answers one request for a file; the errors are JSON answers.
    void Handle(const HttpRequest& request, HttpResponse& response);
    // Whether a request for `path` is answered from memory, without touching the disk.
    bool Cached(const std::string& path);

  private:
    struct Served {
        std::shared_ptr<const std::string> data;
        const char* type;
    };
    std::shared_ptr<const std::string> ReadCached(const std::string& path, size_t size);
    static void ApplyRange(const HttpRequest& request, HttpResponse& response);

    std::string root_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> cache_;  // by full path
    size_t cacheBytes_ = 0;
    // The seeded files do not change while the server runs: a request path that passed the
    // checks once is answered from here.
    std::unordered_map<std::string, Served> served_;
};

}  // namespace catalog_demo
