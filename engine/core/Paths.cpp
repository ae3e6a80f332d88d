/*
 * Builds file paths under one data directory, which is either set by the caller or worked out from
 * the environment on first use and then kept.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {
std::string& DataDirRef() {
    static std::string d;
    return d;
}
}  // namespace

std::string Paths::DefaultDataDir() {
    // A variable that is set but empty counts as unset. The last fallback is relative to the
    // working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (std::filesystem::path(x) / "wrapstrike").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (std::filesystem::path(h) / ".local/share/wrapstrike").string();
    return "wrapstrike-data";
}

void Paths::SetDataDir(const std::string& dir) { DataDirRef() = dir; }

const std::string& Paths::DataDir() {
    // Empty means "not set", so SetDataDir("") brings the default back.
    if (DataDirRef().empty()) DataDirRef() = DefaultDataDir();
    return DataDirRef();
}

std::string Paths::Data(const std::string& file) { return (std::filesystem::path(DataDir()) / file).string(); }

bool Paths::EnsureDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // This check decides the result: an existing directory succeeds, a plain file of that name
    // fails.
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace engine
