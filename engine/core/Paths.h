// Where files live: the persistent data directory (saves, logs, recordings) and the read-only
// content directory.
#pragma once
#include <string>

namespace engine {

class Paths {
public:
    // $XDG_DATA_HOME/wrapstrike, else ~/.local/share/wrapstrike, unless set.
    static std::string DefaultDataDir();
    static void SetDataDir(const std::string& dir);
    static const std::string& DataDir();
    static std::string Data(const std::string& file);  // DataDir() joined with file
    static bool EnsureDir(const std::string& dir);
};

}  // namespace engine
