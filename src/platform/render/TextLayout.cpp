/*
 * Turns a string into positioned runs and then into pixels. Build cuts the source into spans of
 * one style and colour, walks each span in pieces of spaces or non-spaces, measures them through
 * the font engine and breaks lines where a width limit asks for it. Rasterize draws the runs Build
 * left behind, so Build must come first, with the same font. Positions, widths and line pitch are
 * in pixels at the size Build stored.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"

namespace platform {
namespace {

// Text with its tags already taken out. rgba holds red in the top byte and alpha in the lowest.
struct Span {
    std::string text;
    int style;
    uint32_t rgba;
};

bool ParseHexColor(std::string_view hex, uint32_t& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    uint32_t v = 0;
    for (char c : hex) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Six digits get an opaque alpha appended: ff8000 becomes 0xff8000ff.
    out = hex.size() == 6 ? (v << 8) | 0xff : v;
    return true;
}

// Bold and italic are depth counters, so in <b><b>x</b>y</b> the y is still bold. Closing tags
// cannot switch off a style that came in through baseStyle.
void SplitSpans(std::string_view s, bool rich, int baseStyle, std::vector<Span>& out) {
    int bold = 0, italic = 0;
    std::vector<uint32_t> colors{0xffffffff};
    std::string cur;
    auto style = [&] { return baseStyle | (bold > 0 ? kFontBold : 0) | (italic > 0 ? kFontItalic : 0); };
    // Has to run before a tag changes the state, because it stamps the pending text with the style
    // and colour in force now.
    auto flush = [&] {
        if (!cur.empty()) out.push_back({std::move(cur), style(), colors.back()});
        cur.clear();
    };
    for (size_t i = 0; i < s.size();) {
        if (rich && s[i] == '<') {
            const size_t close = s.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = s.substr(i + 1, close - i - 1);
                bool known = true;
                uint32_t c = 0;
                if (tag == "b" || tag == "i") {
                    flush();
                    (tag == "b" ? bold : italic)++;
                } else if (tag == "/b" || tag == "/i") {
                    flush();
                    int& depth = tag == "/b" ? bold : italic;
                    depth = std::max(0, depth - 1);
                } else if (tag.starts_with("color=#") && ParseHexColor(tag.substr(7), c)) {
                    flush();
                    colors.push_back(c);
                } else if (tag == "/color") {
                    flush();
                    // The white entry at the bottom stays, so colors.back() is valid even after an
                    // unmatched closing tag.
                    if (colors.size() > 1) colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag only the '<' is taken as text and scanning resumes right after it. In
        // "<x<b>" the first '<' pairs up as the unknown tag "x<b", yet the <b> inside is still
        // found.
        cur.push_back(s[i++]);
    }
    flush();
}

}  // namespace

void TextLayout::Build(std::string_view source, const Font& font, const TextLayoutSettings& st,
                       FontEngine& engine) {
    runs_.clear();
    lineWidths_.clear();
    pixelSize_ = std::max(1, st.pixelSize);
    // Side padding grows with the size: 40 pixels gives 5, anything below 24 gives 2.
    pad_ = std::max(2, pixelSize_ / 8);
    const FontMetrics m = engine.Metrics(font, pixelSize_, st.style);
    linePitch_ = m.lineHeight * st.lineSpacing;

    std::vector<Span> spans;
    SplitSpans(source, st.richText, st.style, spans);

    int line = 0;
    float x = 0;       // pen position on the current line
    float inkEnd = 0;  // end of the last non-space piece on the line
    lineWidths_.push_back(0);
    // The line's width is inkEnd rather than x, so trailing spaces do not push centred or
    // right-aligned text off.
    auto newLine = [&] {
        lineWidths_[line] = inkEnd;
        ++line;
        lineWidths_.push_back(0);
        x = inkEnd = 0;
    };
    // Neighbouring pieces with the same line, style and colour join one run, which keeps the x of
    // its first piece.
    auto place = [&](std::string_view piece, const Span& sp, float w, bool space) {
        if (!runs_.empty() && runs_.back().line == line && runs_.back().style == sp.style &&
            runs_.back().rgba == sp.rgba)
            runs_.back().text.append(piece);
        else
            runs_.push_back({std::string(piece), sp.style, sp.rgba, x, line});
        x += w;
        if (!space) inkEnd = x;
    };

    const bool wrap = st.maxWidth > 0;
    for (const Span& sp : spans) {
        std::string_view t = sp.text;
        size_t i = 0;
        while (i < t.size()) {
            if (t[i] == '\n') {
                newLine();
                ++i;
                continue;
            }
            // A piece is a run of spaces or a run of other characters.
            const bool space = t[i] == ' ';
            size_t j = i;
            while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
            std::string_view piece = t.substr(i, j - i);
            i = j;
            if (!wrap) {
                place(piece, sp, engine.MeasureRun(font, pixelSize_, sp.style, piece), space);
                continue;
            }
            if (space) {
                // When wrapping, spaces at the start of a line are dropped, and spaces never cause
                // a break themselves.
                if (x > 0) place(piece, sp, engine.MeasureRun(font, pixelSize_, sp.style, piece), true);
                continue;
            }
            float w = engine.MeasureRun(font, pixelSize_, sp.style, piece);
            // With x at 0 the word already has the whole line, and breaking again would only leave
            // an empty one.
            if (x > 0 && x + w > st.maxWidth) newLine();
            // A word longer than a line breaks between characters (also how CJK text wraps).
            while (w > st.maxWidth - x && Utf8::CountCodePoints(piece) > 1) {
                size_t fit = 0, bytes = 0;
                float fitW = 0;
                while (bytes < piece.size()) {
                    const size_t next = bytes + Utf8::SequenceLength(piece, bytes);
                    const float nw = engine.MeasureRun(font, pixelSize_, sp.style, piece.substr(0, next));
                    // At least one code point is taken even if it is too wide, otherwise the loop
                    // would never advance. With a limit of 50 and five characters of 20 each, the
                    // lines get two, two and one.
                    if (nw > st.maxWidth - x && fit > 0) break;
                    bytes = next;
                    fitW = nw;
                    ++fit;
                }
                if (bytes >= piece.size()) break;
                place(piece.substr(0, bytes), sp, fitW, false);
                newLine();
                piece = piece.substr(bytes);
                w = engine.MeasureRun(font, pixelSize_, sp.style, piece);
            }
            place(piece, sp, w, false);
        }
    }
    lineWidths_[line] = inkEnd;

    width_ = std::ceil(*std::max_element(lineWidths_.begin(), lineWidths_.end()));
    const float lines = static_cast<float>(lineWidths_.size());
    // The pitch counts only between lines. Three lines with pitch 48, ascent 38 and descent 10
    // give 96 + 48 = 144.
    height_ = std::ceil(linePitch_ * (lines - 1) + m.ascent + m.descent);
    // Lines are aligned within the widest line, not within maxWidth. A line of 60 in a width of
    // 100 moves by 20 when centred and by 40 when right-aligned.
    if (st.horizontalAlign != 0)
        for (Run& r : runs_) r.x += (width_ - lineWidths_[r.line]) * (st.horizontalAlign == 1 ? 0.5f : 1.0f);
}

void TextLayout::Rasterize(const Font& font, FontEngine& engine, Bitmap& out) const {
    // A little room for italic overhang and antialiasing at the edges.
    const int pad = pad_;
    // The two extra rows are one above and one below the text; the +1 in the y passed to DrawRun
    // matches the upper one.
    out.Resize(static_cast<int>(width_) + 2 * pad, static_cast<int>(height_) + 2);
    for (const Run& r : runs_) {
        bool blank = true;
        for (char c : r.text) blank = blank && c == ' ';
        if (blank) continue;
        const uint8_t rgba[4] = {static_cast<uint8_t>(r.rgba >> 24), static_cast<uint8_t>(r.rgba >> 16),
                                 static_cast<uint8_t>(r.rgba >> 8), static_cast<uint8_t>(r.rgba)};
        engine.DrawRun(font, pixelSize_, r.style, r.text, rgba, out, static_cast<int>(std::lround(r.x)) + pad,
                       static_cast<int>(std::lround(r.line * linePitch_)) + 1);
    }
}

}  // namespace platform
