// The options of the wrapstrike executable. Parsing never exits: a bad command line yields a
// one-line error for the caller to print (with exit status 2).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kernel {

struct LaunchOptions {
    bool headless = false;
    std::string dataDir;      // empty: the platform's default
    std::string contentDir = "content";
    std::string tuningFile;
    uint64_t seed = 1;
    int64_t frames = -1;      // -1: run until quit
    std::optional<int32_t> scene;
    std::string recordFile;
    std::string replayFile;
    bool help = false;
};

class CommandLine {
public:
    struct Result {
        bool ok = true;
        std::string error;    // one line, when !ok
        LaunchOptions options;
    };
    static Result Parse(const std::vector<std::string>& args);  // without the program name
    static Result Parse(int argc, char** argv);
    static const char* Usage();
};

}  // namespace Kernel
