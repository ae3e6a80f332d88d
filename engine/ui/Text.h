// A label: level numbers, prices, the coin counter, the Chinese titles of the end screens. Size,
// colour, nine alignments, word wrap, line spacing, best fit and simple rich text (see TextLayout).
// Layout is redone only when the string, the size or the rectangle changes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;
class Texture;


class Text : public Graphic {
public:
    Text();

    const std::string& GetText() const { return text_; }
    // Copied into the text's own storage, which keeps its room (counters change it every frame).
    void SetText(std::string_view s) {
        if (s != text_) text_.assign(s.data(), s.size());
    }

    // ---- authored ----
    std::shared_ptr<engine::Font> Font;  // null: the default font
    float FontSize = 36.0f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = true;
    float LineSpacing = 1.0f;
    bool RichText = true;
    bool BestFit = false;
    float MinSize = 10.0f;
    float MaxSize = 60.0f;
    std::vector<std::shared_ptr<Texture>> Sprites;  // pictures for <sprite index=N>

    void SetFontSize(float s) { FontSize = s; }
    // The layout as of the last draw or UpdateLayout.
    const TextLayoutResult& Layout() const { return layout_; }
    // Lays the text out now with this painter's measurement (done by Draw when needed).
    const TextLayoutResult& UpdateLayout(IUiPainter& painter) const;
    // The size best fit chose at the last layout (FontSize without best fit).
    float AppliedFontSize() const { return layout_.fontSize; }

    void Draw(UiDrawContext& ctx) const override;

private:
    struct Key {
        std::string text;
        float fontSize = -1, minSize = 0, maxSize = 0, lineSpacing = 0;
        glm::vec2 rectSize{-1.0f};
        bool wrap = false, rich = false, bestFit = false;
        const engine::Font* font = nullptr;
        bool operator==(const Key&) const = default;
    };
    std::string text_;
    mutable Key key_;
    mutable TextLayoutResult layout_;
};

}  // namespace engine
