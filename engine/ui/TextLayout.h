// Breaks a text into lines and runs for drawing: word wrap (and wrap between Chinese characters,
// which have no spaces), explicit line breaks, alignment, line spacing, best fit between a smallest
// and a largest size, and the rich-text tags the screens use (<size=75%>, <size=40>,
// <color=#ffcc00>, <b>, <sprite index=0>). Widths come from the painter's text measurement, so
// the same code lays out in the game and in headless tests.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct TextRun {
    std::string text;
    float x = 0;          // from the line's left edge, in the element's units
    float width = 0;
    float size = 0;       // font size of the run
    glm::vec4 color{1.0f};  // multiplies the text's colour
    int sprite = -1;      // >= 0: an inline picture instead of text
};

struct TextLine {
    size_t firstRun = 0;
    size_t runCount = 0;
    float width = 0;
    float height = 0;     // line advance, spacing included
    float ascent = 0;     // top of the line to its baseline
};

struct TextLayoutSettings {
    float fontSize = 36;
    bool wrap = true;
    float boxWidth = -1;      // wrap width and best-fit width; <= 0: unlimited
    float boxHeight = -1;     // best-fit height; <= 0: unlimited
    float lineSpacing = 1.0f;
    bool richText = true;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 60;
};

struct TextLayoutResult {
    std::vector<TextRun> runs;
    std::vector<TextLine> lines;
    glm::vec2 size{0.0f};     // widest line, total height
    float fontSize = 0;       // the size chosen (best fit) or given
};

// Width and line height of a string at a size, in the element's units.
using TextMeasure = std::function<glm::vec2(const std::string& utf8, float size)>;

// The baseline sits this far below the top of a line, as a fraction of the line height.
constexpr float kTextAscentFraction = 0.8f;

void LayoutText(const std::string& text, const TextLayoutSettings& settings, const TextMeasure& measure, TextLayoutResult& out);

}  // namespace engine
