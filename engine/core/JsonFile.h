// Reading JSON from files and texts that may be hostile: a file over the size limit is refused
// before it is read, and every exception of the JSON library (syntax, a number beyond the double
// range, bad UTF-8, exhausted memory) becomes an error text instead of ending the game.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// No content, save or tuning file of the game comes near this; a bigger one is corrupt.
inline constexpr std::uintmax_t kMaxDataFileBytes = 16u * 1024u * 1024u;

// Parses `text`. False with `error` saying why ("not valid JSON: ...").
bool ParseJson(const std::string& text, nlohmann::json& doc, std::string& error);

// Reads a whole file of at most `maxBytes`. False with `error` naming the file when it is missing,
// unreadable or too big (`tooBig` is then set, when given, so callers can treat it as corrupt).
bool ReadLimitedFile(const std::string& path, std::string& text, std::string& error, std::uintmax_t maxBytes = kMaxDataFileBytes,
                     bool* tooBig = nullptr);

// ReadLimitedFile then ParseJson; errors start with the file's path.
bool ReadJsonFile(const std::string& path, nlohmann::json& doc, std::string& error);

// Runs `read` (which walks a parsed document) and turns an escaped exception of the JSON library
// into an error at `where`, so a reader that missed a type check reports instead of aborting.
template <class F>
bool GuardJson(const std::string& where, std::string& error, F&& read) {
    try {
        return read();
    } catch (const nlohmann::json::exception& e) {
        error = where + ": " + e.what();
    } catch (const std::exception& e) {
        error = where + ": " + e.what();
    }
    return false;
}

}  // namespace engine
