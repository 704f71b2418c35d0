// PrintOptions: what a print job asks of the print system beyond its pages: copies,
// collation, two-sided printing and the pages to print, and the printer's calibration
// factors. Plain C++: the command line and the desktop program fill them alike.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace perlido {

enum class Sides { One, LongEdge, ShortEdge };

// Pages of a job by number (1 = the first page in output order), as a list of closed
// ranges; an empty list selects every page.
class PageRanges {
public:
    // "1-3,5,8-" (blanks allowed around the parts); empty when the text is not such a
    // list, with the reason in error.
    static std::optional<PageRanges> parse(const std::string& text, std::string* error = nullptr);

    bool all() const { return m_ranges.empty(); }
    bool contains(int page) const;
    // The list as the print system takes it ("1-3,5,8-2147483647" is written "1-3,5,8-").
    std::string text() const;
    const std::vector<std::pair<int, int>>& ranges() const { return m_ranges; }

    static constexpr int kOpenEnd = 2147483647;

private:
    std::vector<std::pair<int, int>> m_ranges;
};

struct JobOptions {
    int copies = 1;
    bool collate = true;  // whole sets of pages, one after the other
    Sides sides = Sides::One;
    PageRanges pages;
};

// "one", "long", "short" of --sides.
std::optional<Sides> parseSides(const std::string& text);

// A printer's own scale error, measured on its calibration page: the factors by which the
// device mapping is stretched across (x) and down (y).
struct Calibration {
    double x = 1;
    double y = 1;
    bool operator==(const Calibration& o) const { return x == o.x && y == o.y; }
};

}  // namespace perlido
