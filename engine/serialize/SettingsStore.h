// The platform's key-value settings store: small integers and texts kept between runs under fixed
// keys (the ad stack's show counters, the play-time milestone). One JSON object in one file of the
// data directory, rewritten atomically on every change like the saves, so a game killed at any
// moment keeps either the old or the new values. Any thread may read and write it.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";

    // The store of the current data directory (Paths::DataDir()), read on first use. Without a
    // data directory it lives in memory only.
    static SettingsStore& Shared();
    // Forgets what Shared() read, so the next use reads the file again (tests, a new data dir).
    static void ResetShared();

    // A store over `path`; an empty path keeps everything in memory.
    explicit SettingsStore(std::string path);

    bool HasKey(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::string& Path() const { return path_; }

    // Parses a store file's text; false (and `error`) when it is not an object of integers and
    // texts. Entries of other types are dropped with an error each; the rest is kept.
    static bool Parse(const std::string& text, nlohmann::json& out, std::string* error);

private:
    void Load();
    void SaveLocked() const;
    std::string path_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    mutable bool warnedWrite_ = false;
};

}  // namespace engine
