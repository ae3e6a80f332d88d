// List picking and looping shared by the whole game: next element (with and without wrapping),
// shuffles, random picks and the weighted pick used for random drops.
#pragma once
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Random.h"

namespace Utils {

struct ListEx {
    // The element after `element`; none when it is the last; the first when it is not in the list.
    template <class T>
    static std::optional<T> GetNext(const std::vector<T>& list, const T& element) {
        auto it = std::find(list.begin(), list.end(), element);
        if (it == list.end()) return list.empty() ? std::nullopt : std::optional<T>(list.front());
        if (++it == list.end()) return std::nullopt;
        return *it;
    }
    // The element after `element`, wrapping from the last to the first; an element not in the
    // list gives the first. The list must not be empty.
    template <class T>
    static T GetNextInLoop(const std::vector<T>& list, const T& element) {
        assert(!list.empty());
        auto it = std::find(list.begin(), list.end(), element);
        if (it == list.end()) return list.front();
        size_t i = static_cast<size_t>(it - list.begin());
        return list[(i + 1) % list.size()];
    }
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        if (list.size() < 2) return;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            size_t j = static_cast<size_t>(engine::Random::Range(static_cast<int>(i), static_cast<int>(list.size())));
            std::swap(list[i], list[j]);
        }
    }
    // A random element; with `minIndex`, from [minIndex mod count, count). The list must not be empty.
    template <class T>
    static const T& RandomElement(const std::vector<T>& list, int minIndex = 0) {
        assert(!list.empty());
        int count = static_cast<int>(list.size());
        int from = ((minIndex % count) + count) % count;
        return list[static_cast<size_t>(engine::Random::Range(from, count))];
    }
    // A random element among those not in `except`; none when every element is excepted.
    template <class T>
    static std::optional<T> RandomElement(const std::vector<T>& list, const std::vector<T>& except) {
        std::vector<T> pool;
        for (const T& e : list)
            if (std::find(except.begin(), except.end(), e) == except.end()) pool.push_back(e);
        if (pool.empty()) return std::nullopt;
        return pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
    }
    // Index picked with probability proportional to its weight; weights <= 0 and NaN never win,
    // an infinite weight wins at once; -1 for an empty list or when nothing can win.
    static int GetRandomWeightedIndex(const std::vector<float>& weights) {
        if (weights.empty()) return -1;
        double sum = 0.0;
        for (size_t i = 0; i < weights.size(); ++i) {
            float w = weights[i];
            if (std::isnan(w) || w < 0.0f) continue;
            if (std::isinf(w)) return static_cast<int>(i);
            sum += w;
        }
        float v = engine::Random::Value();
        double total = 0.0;
        for (size_t i = 0; i < weights.size(); ++i) {
            float w = weights[i];
            if (std::isnan(w) || w <= 0.0f) continue;
            total += w / sum;
            if (v <= total) return static_cast<int>(i);
        }
        return -1;
    }
};

}  // namespace Utils
