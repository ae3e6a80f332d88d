#include "engine/serialize/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// The writer's process id is in the name: two runs of the game saving the same file at once (two
// windows on one profile, parallel test runs sharing a cache) must not write into one temporary
// file, or one rename could publish the other's half-written text.
std::string AtomicTempPath(const std::string& path) { return path + "." + std::to_string(::getpid()) + ".tmp"; }

bool IsAbandonedTemp(const std::string& fileName, const std::string& ofSuffix) {
    // "<name><ofSuffix>.<pid>.tmp" of a process that is gone, or the older "<name><ofSuffix>.tmp".
    const std::string tmp = ".tmp";
    if (fileName.size() <= tmp.size() || fileName.compare(fileName.size() - tmp.size(), tmp.size(), tmp) != 0) return false;
    std::string stem = fileName.substr(0, fileName.size() - tmp.size());
    if (stem.size() > ofSuffix.size() && stem.compare(stem.size() - ofSuffix.size(), ofSuffix.size(), ofSuffix) == 0) return true;
    size_t dot = stem.find_last_of('.');
    if (dot == std::string::npos || dot + 1 >= stem.size()) return false;
    const std::string pid = stem.substr(dot + 1);
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) return false;
    const std::string base = stem.substr(0, dot);
    if (base.size() <= ofSuffix.size() || base.compare(base.size() - ofSuffix.size(), ofSuffix.size(), ofSuffix) != 0) return false;
    const pid_t owner = static_cast<pid_t>(std::stol(pid));
    return owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
}

bool AtomicWriteFile(const std::string& path, const std::string& text, std::string* error) {
    const std::string tmp = AtomicTempPath(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot create " + tmp);
    if (!WriteAll(fd, text.data(), text.size())) {
        Fail(error, "cannot write " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // The data must be on the disk before the rename makes it the file, or a power cut could
    // leave a renamed but empty file.
    if (::fsync(fd) != 0) {
        Fail(error, "cannot flush " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        Fail(error, "cannot close " + tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Fail(error, "cannot replace " + path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    text = ss.str();
    return true;
}

}  // namespace engine
