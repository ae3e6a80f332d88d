/*
 * Works out where the game's data may lie relative to the executable and the working directory.
 * Candidates lists content folders in order of preference, and Find returns the first that holds
 * build.json, or an empty string. An empty path argument just leaves out the places derived from
 * it.
 */
#include "core/kernel/ContentDir.h"

#include <filesystem>
#include <system_error>

namespace Kernel {

namespace fs = std::filesystem;

std::vector<std::string> ContentDir::Candidates(const std::string& exePath, const std::string& workingDir) {
    std::vector<std::string> out;
    auto add = [&](const fs::path& p) {
        // Normalised so that equal places compare equal: for /a/build/wrapstrike started in /a,
        // the second and third candidates are both /a/content, and it is listed once.
        const std::string s = p.lexically_normal().string();
        for (const std::string& o : out)
            if (o == s) return;
        out.push_back(s);
    };
    if (!exePath.empty()) {
        const fs::path bin = fs::path(exePath).parent_path();
        add(bin / "content");
        add(bin.parent_path() / "content");  // build/wrapstrike in the source tree
    }
    if (!workingDir.empty()) add(fs::path(workingDir) / "content");
    if (!exePath.empty()) add(fs::path(exePath).parent_path().parent_path() / "share" / "wrapstrike" / "content");
    return out;
}

std::string ContentDir::Find(const std::string& exePath, const std::string& workingDir) {
    for (const std::string& dir : Candidates(exePath, workingDir)) {
        std::error_code ec;
        // With the error_code form, a folder that cannot be examined counts as unsuitable instead
        // of throwing.
        if (fs::is_regular_file(fs::path(dir) / "build.json", ec)) return dir;
    }
    return {};
}

std::vector<std::string> ContentDir::BakedMeshCandidates(const std::string& exePath) {
    if (exePath.empty()) return {};
    const fs::path bin = fs::path(exePath).parent_path();
    return {(bin / "navmesh").lexically_normal().string(), (bin.parent_path() / "share" / "wrapstrike" / "navmesh").lexically_normal().string()};
}

std::string ContentDir::ExecutablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace Kernel
