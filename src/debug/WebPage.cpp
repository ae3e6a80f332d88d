/*
 * Accepts a web address only after IsWebAddress has checked its scheme, host start and characters,
 * then starts BrowserCommand as a separate process. Open passes the address as a single argument
 * and leaves a detached thread to collect the child's exit status, so the caller never waits for
 * the browser.
 */
#include "debug/WebPage.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace Views {

bool WebPage::IsWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    size_t schemeEnd = 0;
    if (lower.rfind("https://", 0) == 0) schemeEnd = 8;
    else if (lower.rfind("http://", 0) == 0) schemeEnd = 7;
    else return false;
    if (url.size() <= schemeEnd) return false;
    if (url[schemeEnd] == '/' || url[schemeEnd] == '-') return false;  // no host, or one that reads as an option
    // The unsigned cast matters where char is signed: bytes above 0x7f would turn negative and be
    // refused as control characters.
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

bool WebPage::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        engine::Log::Error("the page address \"{0}\" is not an http or https address; it is not opened", url);
        return false;
    }
    std::string program = BrowserCommand;
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc rather than errno goes to strerror.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::Log::Error("the browser ({0}) could not be started for {1}: {2}", program, url, std::strerror(rc));
        return false;
    }
    // xdg-open hands the page to the browser and returns; reap it off the main thread.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    engine::Log::Info("opened {0} with {1}", url, program);
    return true;
}

}  // namespace Views
