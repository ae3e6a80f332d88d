/*
 * Keeps settings in a JSON object in memory and rewrites the file after a change. The constructor
 * loads the file, getters read only the memory copy, and setters change it and save under the same
 * hold of mutex_, so the file follows the order of the changes. A second lock, separate from each
 * store's own, guards the one shared instance. A failed write leaves the new value in memory.
 */
#include "engine/serialize/SettingsStore.h"

#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/serialize/AtomicFile.h"

namespace engine {
namespace {
std::mutex& SharedLock() {
    static std::mutex m;
    return m;
}
std::unique_ptr<SettingsStore>& SharedSlot() {
    static std::unique_ptr<SettingsStore> s;
    return s;
}
// The range check lets GetInt convert to int32_t without loss: 3000000000 is dropped here and
// cannot come back as another number.
bool Storable(const nlohmann::json& v) { return v.is_string() || (v.is_number_integer() && v >= INT32_MIN && v <= INT32_MAX); }
}  // namespace

SettingsStore& SettingsStore::Shared() {
    std::lock_guard<std::mutex> lock(SharedLock());
    auto& slot = SharedSlot();
    std::string path = Paths::DataDir().empty() ? std::string() : Paths::Data(kFileName);
    // A changed data directory replaces the store and destroys the old one, so a reference from an
    // earlier call must not be kept across such a change or ResetShared.
    if (!slot || slot->Path() != path) slot = std::make_unique<SettingsStore>(path);
    return *slot;
}

void SettingsStore::ResetShared() {
    std::lock_guard<std::mutex> lock(SharedLock());
    SharedSlot().reset();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { Load(); }

bool SettingsStore::Parse(const std::string& text, nlohmann::json& out, std::string* error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = doc.is_discarded() ? "not JSON" : "not a JSON object";
        return false;
    }
    out = nlohmann::json::object();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (Storable(it.value())) out[it.key()] = it.value();
        else Log::Error("settings store: \"{0}\" is neither a 32-bit integer nor a text; dropped", it.key());
    }
    return true;
}

// Runs only from the constructor, before another thread can hold the object, so it takes no lock.
// A missing file is a normal first start and logs nothing.
void SettingsStore::Load() {
    if (path_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::string text, error;
    if (!ReadTextFile(path_, text, &error) || !Parse(text, values_, &error)) {
        Log::Error("{0}: {1}; the settings start empty (the file is kept as {0}.corrupt)", path_, error);
        // Copied aside now because the next successful save replaces the file at path_. A failed
        // copy only sets ec, and loading goes on with empty settings.
        std::filesystem::copy_file(path_, path_ + ".corrupt", std::filesystem::copy_options::overwrite_existing, ec);
        values_ = nlohmann::json::object();
    }
}

// The caller must hold mutex_, which guards both values_ and warnedWrite_.
void SettingsStore::SaveLocked() const {
    if (path_.empty()) return;
    std::string error;
    if (AtomicWriteFile(path_, values_.dump(2) + "\n", &error)) {
        warnedWrite_ = false;
    } else if (!warnedWrite_) {
        // Once per run of failures: a read-only or full disk must not fill the log.
        Log::Warning("{0}: settings not written ({1}); they are kept for this run", path_, error);
        warnedWrite_ = true;
    }
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.contains(key);
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && it->is_number_integer() ? it->get<int32_t>() : fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
    SaveLocked();
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
    SaveLocked();
}

void SettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (values_.erase(key)) SaveLocked();
}

void SettingsStore::DeleteAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_ = nlohmann::json::object();
    SaveLocked();
}

}  // namespace engine
