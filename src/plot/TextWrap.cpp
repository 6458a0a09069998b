#include "plot/TextWrap.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

constexpr char kEllipsis[] = "…";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t NextCodePoint(const std::string& s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

std::size_t PreviousCodePoint(const std::string& s, std::size_t i) {
    while (i > 0 && (static_cast<unsigned char>(s[--i]) & 0xC0) == 0x80) {
    }
    return i;
}

std::array<int, 128> MakeUnknown() {
    std::array<int, 128> widths;
    widths.fill(-1);
    return widths;
}

class Wrapper {
  public:
    Wrapper(const std::string& text, int width, const TextMeasure& measure, std::size_t maxLines)
        : m_text(text), m_width(width), m_measure(measure),
          m_maxLines(std::max<std::size_t>(maxLines, 1)) {}

    std::vector<std::string> Run() {
        const std::size_t n = m_text.size();
        while (true) {
            while (m_at < n && IsBlank(m_text[m_at]))
                ++m_at;
            if (m_at >= n) {
                // Words the last line cannot hold go back, and the loop goes on with them.
                if (m_words.empty() || !CloseLine()) break;
                continue;
            }
            // The word, as far as its characters say it could fit: a huge one is never measured
            // (nor its end looked for) as a whole.
            std::size_t end = m_at;
            int estimate = 0;
            while (end < n && !IsBlank(m_text[end]) && estimate <= 2 * m_width) {
                estimate += Glyph(end);
                end = NextCodePoint(m_text, end);
            }
            const bool huge = estimate > 2 * m_width;
            const int w = huge ? 0 : m_measure(m_text.substr(m_at, end - m_at));
            const int joined = m_words.empty() ? w : m_lineWidth + Blank() + w;
            if (!huge && joined <= m_width) {
                m_words.push_back({m_at, end});
                m_lineWidth = joined;
                m_at = end;
                continue;
            }
            if (!m_words.empty()) {
                // The word starts the next line.
                if (!CloseLine()) break;
                continue;
            }
            // Wider than a line on its own: as many characters as fit, the rest goes on.
            const std::size_t cut = Cut(m_at, end);
            m_words.push_back({m_at, cut});
            m_at = cut;
            if (!PushLine()) break;
        }
        if (m_lines.empty()) m_lines.emplace_back();
        if (m_full) EndWithEllipsis();
        return std::move(m_lines);
    }

  private:
    struct Word {
        std::size_t begin, end;
    };

    int Blank() {
        if (m_blank < 0) m_blank = m_measure(" ");
        return m_blank;
    }

    // Width of the character at i, measured once for each distinct character.
    int Glyph(std::size_t i) {
        const auto byte = static_cast<unsigned char>(m_text[i]);
        if (byte < 0x80) {
            int& width = m_ascii[byte];
            if (width < 0) width = m_measure(std::string(1, static_cast<char>(byte)));
            return width;
        }
        const std::string glyph = m_text.substr(i, NextCodePoint(m_text, i) - i);
        const auto found = m_glyphs.find(glyph);
        if (found != m_glyphs.end()) return found->second;
        return m_glyphs[glyph] = m_measure(glyph);
    }

    int KnownGlyph(const std::string& glyph) const {
        const auto byte = static_cast<unsigned char>(glyph[0]);
        if (byte < 0x80) return m_ascii[byte];
        const auto found = m_glyphs.find(glyph);
        return found != m_glyphs.end() ? found->second : 0;
    }

    // The end of the longest start of [begin, end) that fits a line, at least one character.
    // The character widths give a first guess, which real measures then correct.
    std::size_t Cut(std::size_t begin, std::size_t end) {
        std::vector<std::size_t> stops; // ends of the starts the widths say are up to two lines
        std::size_t guess = 0;
        int sum = 0;
        for (std::size_t i = begin; i < end && sum <= 2 * m_width;) {
            sum += Glyph(i);
            i = NextCodePoint(m_text, i);
            if (sum <= m_width) guess = stops.size();
            stops.push_back(i);
        }
        const auto fits = [&](std::size_t k) {
            return k == 0 || m_measure(m_text.substr(begin, stops[k] - begin)) <= m_width;
        };
        // Bracket the answer in [lo, hi] by steps growing away from the guess, then halve.
        std::size_t lo = 0, hi = stops.size() - 1;
        if (fits(guess)) {
            lo = guess;
            for (std::size_t step = 1; lo < hi; step *= 2) {
                const std::size_t probe = std::min(lo + step, hi);
                if (!fits(probe)) {
                    hi = probe - 1;
                    break;
                }
                lo = probe;
            }
        } else {
            hi = guess - 1;
            for (std::size_t step = 1; lo < hi; step *= 2) {
                const std::size_t probe = hi - std::min(step - 1, hi - lo);
                if (fits(probe)) {
                    lo = probe;
                    break;
                }
                hi = probe - 1;
            }
        }
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (fits(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        return stops[lo];
    }

    std::string Joined() const {
        std::string line;
        for (const Word& w : m_words) {
            if (!line.empty()) line += ' ';
            line.append(m_text, w.begin, w.end - w.begin);
        }
        return line;
    }

    // Measured as a whole, the line gives the words that the sum of their widths let in but that
    // do not fit back to the text; then it is pushed.
    bool CloseLine() {
        while (m_words.size() > 1 && m_measure(Joined()) > m_width) {
            m_at = m_words.back().begin;
            m_words.pop_back();
        }
        return PushLine();
    }

    // False, and nothing taken, when the lines are full.
    bool PushLine() {
        if (m_lines.size() == m_maxLines) {
            m_full = true;
            return false;
        }
        m_lines.push_back(Joined());
        m_lastEnd = m_words.back().end;
        m_words.clear();
        m_lineWidth = 0;
        return true;
    }

    // The last line says that text was left out, within the width.
    void EndWithEllipsis() {
        std::string& line = m_lines.back();
        const bool atBlank = m_lastEnd < m_text.size() && IsBlank(m_text[m_lastEnd]);
        std::string mark = kEllipsis;
        if (atBlank && m_measure(line + " " + kEllipsis) <= m_width) mark = std::string(" ") + mark;
        for (int over = m_measure(line + mark) - m_width; over > 0 && !line.empty();
             over = m_measure(line + mark) - m_width) {
            // Characters off the end by their widths, then measured again.
            while (over > 0 && !line.empty()) {
                const std::size_t last = PreviousCodePoint(line, line.size());
                over -= std::max(KnownGlyph(line.substr(last)), 1);
                line.erase(last);
            }
            while (!line.empty() && IsBlank(line.back()))
                line.pop_back();
        }
        line += mark;
    }

    const std::string& m_text;
    const int m_width;
    const TextMeasure& m_measure;
    const std::size_t m_maxLines;
    std::vector<std::string> m_lines;
    std::vector<Word> m_words; // the line being filled
    int m_lineWidth = 0;       // its width as the sum of its words and blanks
    std::size_t m_at = 0;      // the next character to place
    std::size_t m_lastEnd = 0; // where the last pushed line ends in the text
    bool m_full = false;       // text was left over
    int m_blank = -1;
    std::array<int, 128> m_ascii = MakeUnknown();
    std::map<std::string, int> m_glyphs;
};

} // namespace

std::vector<std::string> WrapText(const std::string& utf8, int width, const TextMeasure& measure,
                                  std::size_t maxLines) {
    return Wrapper(utf8, width, measure, maxLines).Run();
}
