// JSON arrays of records wrapped as {"Items": [...]}: the form of the level catalogue file.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/Reflection.h"

namespace Utils {

struct JsonHelper {
    template <class T>
    struct Wrapper {
        std::vector<T> Items;
    };

    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        nlohmann::json doc = nlohmann::json::object();
        doc["Items"] = engine::Codec<std::vector<T>>::Write(array, false);
        return prettyPrint ? doc.dump(4) : doc.dump();
    }

    // The wrapped items; none (with `error` naming what is wrong) when the text is not a wrapper
    // or an item does not fit T. `source` names the text in messages.
    template <class T>
    static std::optional<std::vector<T>> FromJson(const std::string& text, std::string* error = nullptr, const std::string& source = "json",
                                                  bool strict = true) {
        nlohmann::json doc;
        std::string why;
        if (!engine::ParseJson(text, doc, why)) {
            if (error) *error = source + ": " + why;
            return std::nullopt;
        }
        if (!doc.is_object()) {
            if (error) *error = source + ": not a JSON object";
            return std::nullopt;
        }
        if (!doc.contains("Items")) {
            if (error) *error = source + ": Items: missing";
            return std::nullopt;
        }
        engine::LoadContext ctx;
        ctx.file = source;
        ctx.strict = strict;
        std::vector<T> items;
        bool read = engine::GuardJson(source, why, [&] {
            auto g = ctx.Key("Items");
            engine::Codec<std::vector<T>>::Read(items, doc["Items"], ctx);
            return true;
        });
        if (!read) ctx.errors.push_back(why);
        if (!ctx.Ok()) {
            if (error) {
                *error = ctx.errors.front();
                for (size_t i = 1; i < ctx.errors.size(); ++i) *error += "; " + ctx.errors[i];
            }
            return std::nullopt;
        }
        return items;
    }
};

}  // namespace Utils
