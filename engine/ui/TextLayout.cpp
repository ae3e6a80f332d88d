/*
 * Turns a string into positioned lines and runs. Parse cuts the text into atoms (words, spaces,
 * newlines, sprites) that carry a scale relative to the base size and a note on whether a line may
 * start there. LayoutText then measures the atoms once at a reference size, and Breaker groups
 * them into lines for a given multiple of that size, so best fit can try many sizes without
 * measuring again. Last, neighbouring atoms of one style are joined into runs. The order matters:
 * the breaker reads widths that the measuring loop fills in.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/render/Font.h"

namespace engine {

namespace {

enum class AtomKind { Word, Space, Newline, Sprite };

struct Atom {
    AtomKind kind = AtomKind::Word;
    std::string text;
    float scale = 1.0f;       // of the base size
    glm::vec4 color{1.0f};
    int sprite = -1;
    bool breakBefore = true;  // a line may start here
    float width = 0;          // at the reference size
    float lineHeight = 0;     // at the reference size
};

// Each character accepted here becomes an atom of its own in Parse, so a line can break next to it
// without a space. The first range also holds the wide space 0x3000, which is why Parse tests for
// spaces before it calls this.
bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Marks that may not begin a line (closing brackets, commas, full stops).
bool NoBreakBefore(uint32_t c) {
    static const char32_t kClosing[] = U"，。！？、；：）」』】》〉…—～,.!?;:)]}%’”";
    for (char32_t k : kClosing)
        if (k && c == uint32_t(k)) return true;
    return false;
}
bool NoBreakAfter(uint32_t c) {
    static const char32_t kOpening[] = U"（「『【《〈([{‘“";
    for (char32_t k : kOpening)
        if (k && c == uint32_t(k)) return true;
    return false;
}

void AppendUtf8(std::string& s, std::string_view src, size_t from, size_t to) { s.append(src.substr(from, to - from)); }

bool ParseColor(std::string_view v, glm::vec4& out) {
    struct Named { const char* name; glm::vec4 c; };
    static const Named kNames[] = {{"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}},     {"red", {1, 0, 0, 1}},
                                   {"green", {0, 1, 0, 1}}, {"blue", {0, 0, 1, 1}},      {"yellow", {1, 0.92f, 0.016f, 1}},
                                   {"orange", {1, 0.65f, 0, 1}}, {"purple", {0.5f, 0, 0.5f, 1}}};
    for (const Named& n : kNames)
        if (v == n.name) { out = n.c; return true; }
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
    unsigned long x = std::strtoul(std::string(v.substr(1)).c_str(), nullptr, 16);
    // Six digits carry no alpha, so they are shifted up and made opaque: #ffcc00 becomes
    // 0xffcc00ff and yields (1, 0.8, 0, 1).
    if (v.size() == 7) x = (x << 8) | 0xFF;
    out = glm::vec4(float((x >> 24) & 0xFF), float((x >> 16) & 0xFF), float((x >> 8) & 0xFF), float(x & 0xFF)) / 255.0f;
    return true;
}

bool ParseNumber(std::string_view v, float& out) {
    // strtof consumes nothing from an empty string, so the end test below would accept it as 0.
    // For other input the whole string must be a number: "40" passes, "40px" does not.
    if (v.empty()) return false;
    std::string s(v);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// Stacks of the open size and color tags; the top entry is the current style. The bottom entry is
// the default and stays when a closing tag has no partner, so back() is valid at all times.
struct Style {
    std::vector<float> scales{1.0f};
    std::vector<glm::vec4> colors{glm::vec4(1.0f)};
};

// Applies a tag (the text between < and >); false when it is not one we know, so it shows as text.
bool ApplyTag(std::string_view tag, float baseSize, Style& st, std::vector<Atom>& atoms) {
    auto starts = [&](std::string_view p) { return tag.substr(0, p.size()) == p; };
    if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "u" || tag == "/u") return true;
    if (tag == "/size") {
        if (st.scales.size() > 1) st.scales.pop_back();
        return true;
    }
    if (tag == "/color") {
        if (st.colors.size() > 1) st.colors.pop_back();
        return true;
    }
    if (starts("size=")) {
        std::string_view v = tag.substr(5);
        float x = 0;
        // Both forms end up as a factor of the base size, not of the enclosing tag: 75% pushes
        // 0.75, and size=40 with a base of 36 pushes about 1.11. Under best fit the factor then
        // applies to whichever size is chosen.
        if (!v.empty() && v.back() == '%') {
            if (!ParseNumber(v.substr(0, v.size() - 1), x)) return false;
            st.scales.push_back(x / 100.0f);
        } else {
            if (!ParseNumber(v, x) || baseSize <= 0) return false;
            st.scales.push_back(x / baseSize);
        }
        return true;
    }
    if (starts("color=")) {
        glm::vec4 c;
        if (!ParseColor(tag.substr(6), c)) return false;
        st.colors.push_back(c);
        return true;
    }
    if (starts("sprite")) {
        size_t eq = tag.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view v = tag.substr(eq + 1);
        size_t end = v.find(' ');
        if (end != std::string_view::npos) v = v.substr(0, end);
        float x = 0;
        if (!ParseNumber(v, x) || x < 0) return false;
        Atom a;
        a.kind = AtomKind::Sprite;
        a.sprite = int(x);
        a.scale = st.scales.back();
        atoms.push_back(a);
        return true;
    }
    return false;
}

void Parse(const std::string& text, const TextLayoutSettings& s, std::vector<Atom>& atoms) {
    Style st;
    std::string_view src(text);
    bool nextMayBreak = true;
    size_t i = 0;
    auto startWord = [&](bool breakOk) -> Atom& {
        Atom a;
        a.scale = st.scales.back();
        a.color = st.colors.back();
        a.breakBefore = breakOk;
        atoms.push_back(std::move(a));
        return atoms.back();
    };
    bool inWord = false;  // the last atom is a Latin word still growing
    while (i < src.size()) {
        // A tag that ApplyTag refuses, or a '<' with no '>' after it, leaves i where it was, and
        // the '<' goes on below as an ordinary character.
        if (s.richText && src[i] == '<') {
            size_t close = src.find('>', i);
            if (close != std::string_view::npos && ApplyTag(src.substr(i + 1, close - i - 1), s.fontSize, st, atoms)) {
                i = close + 1;
                // A style change inside a word keeps it one word; a sprite stands alone.
                if (!atoms.empty() && atoms.back().kind == AtomKind::Sprite && atoms.back().width == 0 && !inWord) {
                    // The permission comes from the character before: in "(<sprite index=0>" the
                    // bracket has left nextMayBreak false, so the picture stays on the bracket's
                    // line.
                    atoms.back().breakBefore = nextMayBreak;
                    nextMayBreak = true;
                }
                inWord = false;
                continue;
            }
        }
        size_t start = i;
        uint32_t c = DecodeUtf8(src, i);
        if (c == '\n') {
            Atom a;
            a.kind = AtomKind::Newline;
            a.scale = st.scales.back();
            atoms.push_back(a);
            inWord = false;
            nextMayBreak = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == 0x3000) {
            if (!atoms.empty() && atoms.back().kind == AtomKind::Space && atoms.back().scale == st.scales.back()) {
                AppendUtf8(atoms.back().text, src, start, i);
            } else {
                Atom& a = startWord(true);
                a.kind = AtomKind::Space;
                AppendUtf8(a.text, src, start, i);
            }
            inWord = false;
            nextMayBreak = true;
            continue;
        }
        if (IsCjk(c) || NoBreakBefore(c) || NoBreakAfter(c)) {
            bool mayBreak = nextMayBreak && !NoBreakBefore(c);
            if (NoBreakBefore(c) && inWord) {
                AppendUtf8(atoms.back().text, src, start, i);  // "word," stays together
            } else {
                Atom& a = startWord(mayBreak);
                AppendUtf8(a.text, src, start, i);
            }
            nextMayBreak = !NoBreakAfter(c);
            inWord = false;
            continue;
        }
        // Latin letters, digits and the like gather into words.
        bool sameStyle = inWord && atoms.back().scale == st.scales.back() && atoms.back().color == st.colors.back();
        if (inWord && sameStyle) {
            AppendUtf8(atoms.back().text, src, start, i);
        } else {
            bool breakOk = nextMayBreak && !inWord;
            Atom& a = startWord(breakOk);
            AppendUtf8(a.text, src, start, i);
        }
        inWord = true;
        nextMayBreak = true;
    }
}

struct Breaker {
    const std::vector<Atom>& atoms;
    float baseLine;  // line height of an empty line at the reference size
    float lineSpacing;

    // Lines as atom ranges for a scale k of the reference size; fills widths and heights.
    struct Line { size_t first, last; float width, height; };
    void Run(float k, float wrapWidth, std::vector<Line>& lines) const {
        lines.clear();
        size_t first = 0;
        float x = 0, trailing = 0, height = 0;
        bool empty = true;
        // Closes the line [first, end) and resets the running state. The width leaves out trailing
        // spaces, and a line whose height is still 0, such as one of spaces only, gets the base
        // line height.
        auto finish = [&](size_t end) {
            lines.push_back({first, end, x - trailing, (height > 0 ? height : baseLine * k)});
            first = end;
            x = 0;
            trailing = 0;
            height = 0;
            empty = true;
        };
        for (size_t i = 0; i < atoms.size(); ++i) {
            const Atom& a = atoms[i];
            if (a.kind == AtomKind::Newline) {
                // A blank line takes its height from the newline's own scale, so one inside a size
                // tag is as tall as that tag asks; on a line with content the newline adds
                // nothing.
                if (empty) height = std::max(height, a.lineHeight * k);
                finish(i);
                first = i + 1;
                continue;
            }
            float w = a.width * k;
            if (a.kind == AtomKind::Space) {
                if (empty && !lines.empty() && lines.back().last == i) {  // spaces after a wrap vanish
                    first = i + 1;
                    continue;
                }
                x += w;
                trailing += w;
                continue;
            }
            // The first word of a line is placed even when it is wider than the box; without the
            // test on empty, a line with nothing on it would be finished before it. An atom with
            // breakBefore false also stays on its line, past the wrap width if need be.
            if (!empty && wrapWidth > 0 && a.breakBefore && x - trailing + w > wrapWidth + 1e-3f) {
                // Spaces before the break belong to neither line.
                size_t end = i;
                while (end > first && atoms[end - 1].kind == AtomKind::Space) --end;
                float keep = x - trailing;
                x = keep;
                trailing = 0;
                finish(end);
                first = end;
                while (first < i) ++first;  // skip the spaces
                lines.back().last = end;
            }
            x += w;
            trailing = 0;
            height = std::max(height, a.lineHeight * k);
            empty = false;
        }
        // Runs even when no atoms are left, so empty text still gives one line of base height and
        // "a\n" gives two lines.
        finish(atoms.size());
    }
};

}  // namespace

void LayoutText(const std::string& text, const TextLayoutSettings& s, const TextMeasure& measure, TextLayoutResult& out) {
    out.runs.clear();
    out.lines.clear();
    out.size = glm::vec2(0.0f);
    std::vector<Atom> atoms;
    Parse(text, s, atoms);
    // Best fit measures at the largest size and scales from there, which takes widths and heights
    // to be proportional to the font size. Without best fit, a size of 0 or less returns with no
    // lines.
    float ref = s.bestFit ? std::max(s.maxSize, 1.0f) : std::max(s.fontSize, 0.0f);
    out.fontSize = s.bestFit ? ref : s.fontSize;
    if (ref <= 0) return;
    for (Atom& a : atoms) {
        float size = ref * a.scale;
        if (a.kind == AtomKind::Sprite) {
            a.width = size;
            a.lineHeight = measure(" ", size).y;
        } else if (a.kind == AtomKind::Newline) {
            a.lineHeight = measure(" ", size).y;
        } else {
            glm::vec2 m = measure(a.text, size);
            a.width = m.x;
            a.lineHeight = m.y;
        }
    }
    Breaker br{atoms, measure(" ", ref).y, s.lineSpacing};
    std::vector<Breaker::Line> lines;
    float spacing = s.lineSpacing > 0 ? s.lineSpacing : 1.0f;
    auto measureAt = [&](float size, float& width, float& height) {
        float k = size / ref;
        br.Run(k, s.wrap ? s.boxWidth : -1.0f, lines);
        width = 0;
        height = 0;
        for (auto& l : lines) {
            width = std::max(width, l.width);
            height += l.height * spacing;
        }
    };
    float size = s.bestFit ? ref : s.fontSize;
    if (s.bestFit) {
        // The largest whole size from minSize to maxSize that fits the box.
        auto fits = [&](float sz) {
            float w, h;
            measureAt(sz, w, h);
            // With wrapping on, only the height decides; a word wider than the box does not make a
            // size fail.
            bool widthOk = s.wrap || s.boxWidth <= 0 || w <= s.boxWidth + 1e-3f;
            bool heightOk = s.boxHeight <= 0 || h <= s.boxHeight + 1e-3f;
            return widthOk && heightOk;
        };
        int lo = int(std::ceil(std::max(s.minSize, 1.0f))), hi = int(std::floor(ref));
        // The smallest size wins when the two limits cross.
        if (hi < lo) hi = lo;
        int best = lo;
        // Bisection, on the assumption that a size below a fitting one fits too. From 10 to 60 it
        // tries 35 first; if that fits, 48 is next, otherwise 22. When nothing fits, best keeps
        // the smallest size.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(float(mid))) { best = mid; lo = mid + 1; }
            else hi = mid - 1;
        }
        size = float(best);
    }
    float w = 0, h = 0;
    // Needed even after the search: lines holds the breaks of the last size tried, which may not
    // be the chosen one.
    measureAt(size, w, h);
    out.fontSize = size;
    out.size = {w, h};
    float k = size / ref;
    for (auto& l : lines) {
        TextLine line;
        line.firstRun = out.runs.size();
        line.width = l.width;
        line.height = l.height * spacing;
        // Taken from the height before spacing, so extra spacing goes below the baseline: a height
        // of 40 with spacing 1.5 advances 60 and keeps an ascent of 32.
        line.ascent = l.height * kTextAscentFraction;
        float x = 0;
        size_t end = l.last;
        while (end > l.first && atoms[end - 1].kind == AtomKind::Space) --end;  // trailing spaces
        for (size_t i = l.first; i < end; ++i) {
            const Atom& a = atoms[i];
            if (a.kind == AtomKind::Newline) continue;
            float aw = a.width * k;
            if (a.kind == AtomKind::Sprite) {
                out.runs.push_back({std::string(), x, aw, size * a.scale, a.color, a.sprite});
            } else if (!out.runs.empty() && out.runs.size() > line.firstRun && out.runs.back().sprite < 0 &&
                       out.runs.back().size == size * a.scale && out.runs.back().color == a.color) {
                // Atoms of equal size and colour extend the last run, so "one two" becomes a
                // single run instead of three. The condition keeps out sprite runs and runs of the
                // previous line, which lie before line.firstRun.
                out.runs.back().text += a.text;
                out.runs.back().width += aw;
            } else {
                out.runs.push_back({a.text, x, aw, size * a.scale, a.color, -1});
            }
            x += aw;
        }
        line.runCount = out.runs.size() - line.firstRun;
        out.lines.push_back(line);
    }
}

}  // namespace engine
