// The look of a prototyping-kit message line: its font size and colour.
#pragma once
#include <glm/glm.hpp>

struct ProtoUIFontOptions {
    static constexpr bool kRecord = true;
    float size = 64.0f;
    glm::vec4 color{1.0f};

    ProtoUIFontOptions() = default;
    explicit ProtoUIFontOptions(float size_) : size(size_) {}
    explicit ProtoUIFontOptions(const glm::vec4& color_, float size_ = 64.0f) : size(size_), color(color_) {}
};
