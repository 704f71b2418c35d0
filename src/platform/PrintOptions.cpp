// PrintOptions: page range lists and the sides keyword.
#include "platform/PrintOptions.h"

#include <cctype>

namespace perlido {

namespace {

// Strips leading and trailing whitespace; an all-blank string becomes empty.
std::string trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// A page number of 1 ... 999999; false for anything else.
bool pageNumber(const std::string& text, int& out)
{
    // Allowing at most six digits keeps n at or below 999999, so int cannot overflow. "0" and
    // "000" fail the check n < 1, while "007" gives 7.
    if (text.empty() || text.size() > 6) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1) return false;
    out = n;
    return true;
}

}  // namespace

std::optional<PageRanges> PageRanges::parse(const std::string& text, std::string* error)
{
    const auto fail = [&](const std::string& why) -> std::optional<PageRanges> {
        if (error) *error = why;
        return std::nullopt;
    };
    PageRanges result;
    if (trimmed(text).empty()) return fail("ページの指定が空です");
    std::size_t start = 0;
    // Walks the comma-separated parts. Because start may equal the size, a trailing comma leaves
    // an empty last part, and pageNumber rejects it.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part = trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        const std::size_t dash = part.find('-');
        int from = 0, to = 0;
        // A part without a dash is a single page, stored as the pair (n, n).
        if (dash == std::string::npos) {
            if (!pageNumber(part, from)) return fail("ページ番号が正しくありません: " + part);
            to = from;
        } else {
            const std::string a = trimmed(part.substr(0, dash)), b = trimmed(part.substr(dash + 1));
            if (!pageNumber(a, from)) return fail("ページ番号が正しくありません: " + part);
            // "8-" means page 8 through kOpenEnd. An empty start, as in "-5", fails above.
            if (b.empty()) to = kOpenEnd;
            else if (!pageNumber(b, to) || to < from) return fail("ページの範囲が正しくありません: " + part);
        }
        // Ranges are kept in the order given, with overlaps and duplicates left as they are.
        result.m_ranges.emplace_back(from, to);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return result;
}

bool PageRanges::contains(int page) const
{
    // Only a default-constructed list is empty, since parse never returns one, and it selects
    // every page.
    if (m_ranges.empty()) return true;
    for (const auto& [from, to] : m_ranges)
        if (page >= from && page <= to) return true;
    return false;
}

std::string PageRanges::text() const
{
    std::string out;
    for (const auto& [from, to] : m_ranges) {
        if (!out.empty()) out += ',';
        out += std::to_string(from);
        // An open end is written as "8-" and a single page as "5", so parse reads the text back as
        // the same list.
        if (to == kOpenEnd) out += '-';
        else if (to != from) out += '-' + std::to_string(to);
    }
    return out;
}

std::optional<Sides> parseSides(const std::string& text)
{
    // Matches exactly: the test is case-sensitive and blanks are not trimmed.
    if (text == "one") return Sides::One;
    if (text == "long") return Sides::LongEdge;
    if (text == "short") return Sides::ShortEdge;
    return std::nullopt;
}

}  // namespace perlido
