// assertcheck [content-dir]: lists every authored field of the shipped scenes and templates that
// breaks its release assertion (debug switches left on, a developer level selected). Exit status 1
// when there is any, 0 when the content is clean.
#include <cstdio>
#include <string>

#include "debug/AssertCheck.h"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "content";
    if (argc > 2 || dir == "--help" || dir == "-h") {
        std::fputs("usage: assertcheck [content-dir]\n", argc > 2 ? stderr : stdout);
        return argc > 2 ? 2 : 0;
    }
    auto findings = AssertCheck::CheckContent(dir);
    for (const auto& f : findings) std::printf("%s\n", f.Text().c_str());
    if (findings.empty()) std::printf("%s: every asserted field holds\n", dir.c_str());
    return findings.empty() ? 0 : 1;
}
