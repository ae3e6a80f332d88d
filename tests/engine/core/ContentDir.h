// A throw-away content directory for tests that load scene and asset files.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace coretest {

class ContentDir {
public:
    ContentDir() {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's files.
        path_ = std::filesystem::temp_directory_path() / ("wrap-content-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ContentDir() {
        // Taking an error_code keeps remove_all from throwing out of the destructor, which would
        // end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    void Write(const std::string& rel, const std::string& text) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes with this statement, so a reader can open the file right
        // after.
        std::ofstream(p) << text;
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace coretest
