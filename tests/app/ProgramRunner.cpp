/*
 * Starts the vintorelk executable as a child process and turns the files it leaves behind into
 * values a test can check. A test writes its script, passes the path to RunProgram, and after that
 * returns loads the dumped tree and the screenshots. ToPixels joins the two, giving the place in
 * the image where a node of the tree was drawn. Nothing is shared between calls except the files
 * in the caller's folder.
 */
#include "ProgramRunner.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace app_test {

RunResult RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, int timeoutSeconds) {
    std::vector<std::string> argv{VINTORELK_EXE, "--data-dir", dir / "data", "--resources",
                                  APP_TEST_RESOURCES};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string outFile = dir / "output.txt";
    RunResult result;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // This runs in the child, so the test's own environment stays as it was.
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // Without a child the caller gets exit code -1 and no output.
    if (pid < 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG keeps the loop from blocking, so the deadline is checked about every 20 ms.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child. It ended by a signal, so WIFEXITED is false and exitCode
            // stays -1.
            waitpid(pid, &status, 0);
            result.output = "timed out\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(outFile, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    result.output += s.str();
    return result;
}

std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& text) {
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const nlohmann::json* Tree::Find(const std::string& path) const {
    std::vector<std::string> names;
    std::stringstream ss(path);
    for (std::string part; std::getline(ss, part, '/');) names.push_back(part);
    const nlohmann::json* level = &doc["roots"];
    const nlohmann::json* node = nullptr;
    for (const auto& name : names) {
        node = nullptr;
        if (!level || !level->is_array()) return nullptr;
        // There is no break, so among siblings of the same name the last one wins.
        for (const auto& n : *level)
            if (n.value("name", "") == name) node = &n;
        if (!node) return nullptr;
        level = node->contains("children") ? &(*node)["children"] : nullptr;
    }
    return node;
}

std::optional<Tree> ReadTree(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Tree t;
    // With exceptions off, bad JSON gives a discarded value, which becomes nullopt below.
    t.doc = nlohmann::json::parse(in, nullptr, false);
    if (t.doc.is_discarded()) return std::nullopt;
    return t;
}

std::optional<Png> ReadPng(const std::string& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    // Forces four bytes per pixel whatever the file holds; Png::At relies on that.
    image.format = PNG_FORMAT_RGBA;
    Png png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return png;
}

// The y axis flips: rect 10, 20, 30, 40 in an image 100 high gives x 10 to 40 and y 100 - 60 = 40
// to 80.
PixelRect ToPixels(const nlohmann::json& node, int imageHeight, float scale) {
    const auto& r = node.at("rect");
    const float x = r[0].get<float>() * scale, y = r[1].get<float>() * scale;
    const float w = r[2].get<float>() * scale, h = r[3].get<float>() * scale;
    PixelRect p;
    // Edges are rounded, not sizes, so rectangles that touch still share an edge.
    p.x0 = static_cast<int>(std::lround(x));
    p.x1 = static_cast<int>(std::lround(x + w));
    p.y0 = static_cast<int>(std::lround(imageHeight - (y + h)));
    p.y1 = static_cast<int>(std::lround(imageHeight - y));
    return p;
}

}  // namespace app_test
