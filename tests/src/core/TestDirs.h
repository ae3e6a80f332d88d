// Throw-away content and data directories for the game-flow tests.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/core/Paths.h"

namespace spinetest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "wrap-spine-") {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    void Write(const std::string& rel, const std::string& text) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(path_ / rel, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(path_ / rel); }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& rel) const { return (path_ / rel).string(); }

private:
    std::filesystem::path path_;
};

// Points the persistent data directory at a fresh temporary directory for one test.
class DataDirScope {
public:
    DataDirScope() : previous_(engine::Paths::DataDir()) { engine::Paths::SetDataDir(dir.Path()); }
    ~DataDirScope() { engine::Paths::SetDataDir(previous_); }
    TempDir dir;

private:
    std::string previous_;
};

// The game executable at the top of the build directory, found from the running test binary
// below it; empty when there is none.
inline std::string GameExecutable() {
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path())
        if (std::filesystem::exists(dir / "wrapstrike")) return (dir / "wrapstrike").string();
    return {};
}

}  // namespace spinetest
