// Where the game's content folder is. A folder named with --content is used as given; otherwise the
// game looks beside its executable (a build folder inside the source tree, or an unpacked archive),
// then in the working directory, then where an installed game keeps it (share/wrapstrike/content
// next to its bin folder), so it starts from any folder.
#pragma once
#include <string>
#include <vector>

namespace Kernel {

struct ContentDir {
    // The folders looked at, in order, for an executable at `exePath` started in `workingDir`.
    static std::vector<std::string> Candidates(const std::string& exePath, const std::string& workingDir);
    // The first candidate that holds a build list; empty when none does.
    static std::string Find(const std::string& exePath, const std::string& workingDir);
    // Where the navigation meshes baked with the game may be: navmesh/ beside the executable (a
    // build folder) and share/wrapstrike/navmesh next to its bin folder (an installed game).
    static std::vector<std::string> BakedMeshCandidates(const std::string& exePath);
    // This process's executable (from /proc), empty when it cannot be told.
    static std::string ExecutablePath();
};

}  // namespace Kernel
