// The choices of a console selector: pairs of a display name and a value. Values are kept as
// JSON, the console's boxed "object", so one list type serves every selector.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

class ISelectorList {
public:
    using Pair = std::pair<std::string, nlohmann::json>;
    virtual ~ISelectorList() = default;
    virtual const std::vector<Pair>& Pairs() const = 0;
    size_t Count() const { return Pairs().size(); }
    auto begin() const { return Pairs().begin(); }
    auto end() const { return Pairs().end(); }
};

template <class T>
class SelectorList : public ISelectorList {
public:
    void Add(const std::string& displayName, const T& value) { pairs_.emplace_back(displayName, nlohmann::json(value)); }
    void AddBoxed(const std::string& displayName, nlohmann::json value) { pairs_.emplace_back(displayName, std::move(value)); }
    const std::string& operator[](size_t i) const { return pairs_.at(i).first; }
    const std::vector<Pair>& Pairs() const override { return pairs_; }
    explicit operator SelectorList<nlohmann::json>() const {
        SelectorList<nlohmann::json> out;
        for (const Pair& p : pairs_) out.AddBoxed(p.first, p.second);
        return out;
    }

private:
    std::vector<Pair> pairs_;
};

// A selector method's result crosses the registry as [[name, value], ...].
template <class T>
struct engine::Codec<SelectorList<T>> {
    static std::string Name() { return "selector"; }
    static nlohmann::json Write(const SelectorList<T>& list, bool) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& p : list) a.push_back(nlohmann::json::array({p.first, p.second}));
        return a;
    }
    static bool Read(SelectorList<T>& list, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_array()) { c.Error("expected an array of [name, value] pairs"); return false; }
        list = SelectorList<T>();
        for (const auto& e : j) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_string()) { c.Error("expected an array of [name, value] pairs"); return false; }
            list.AddBoxed(e[0].get<std::string>(), e[1]);
        }
        return true;
    }
};
