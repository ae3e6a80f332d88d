/*
 * Reads a file into memory under a size limit and parses it as JSON, reporting failure as false
 * with a message. ReadJsonFile chains the two steps, so the parser sees text only once the whole
 * file was read within the limit.
 */
#include "engine/core/JsonFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

namespace engine {

bool ParseJson(const std::string& text, nlohmann::json& doc, std::string& error) {
    try {
        doc = nlohmann::json::parse(text);
        // This exception type derives from std::exception, so it has to be caught first.
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const std::exception& e) {
        // Exhausted memory on a huge nesting, for one.
        error = std::string("cannot be parsed: ") + e.what();
    }
    doc = nullptr;
    return false;
}

bool ReadLimitedFile(const std::string& path, std::string& text, std::string& error, std::uintmax_t maxBytes, bool* tooBig) {
    if (tooBig) *tooBig = false;
    text.clear();
    // Clears an older error, so the message can't blame an unrelated call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    struct stat st {};
    // Opening a folder for reading can succeed, so the stream check alone doesn't catch it.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = path + " is a folder, not a file";
            return false;
        }
        if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
            if (tooBig) *tooBig = true;
            error = path + " is " + std::to_string(st.st_size) + " bytes, over the limit of " + std::to_string(maxBytes);
            return false;
        }
    }
    // Read at most one byte past the limit, so a file that grows while it is read (or a device
    // that reports no size) is still refused without being held whole.
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        // The last read is usually short and fails the stream, yet its bytes count: 70000 bytes
        // arrive as 65536 and then 4464.
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            if (tooBig) *tooBig = true;
            text.clear();
            error = path + " is over the limit of " + std::to_string(maxBytes) + " bytes";
            return false;
        }
    }
    // Reaching the end also sets failbit, so only badbit marks a read error.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool ReadJsonFile(const std::string& path, nlohmann::json& doc, std::string& error) {
    std::string text;
    if (!ReadLimitedFile(path, text, error)) return false;
    if (!ParseJson(text, doc, error)) {
        // Read errors already name the path; parse errors don't.
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace engine
