// FormatDetect: a small state machine over the start of a Gerber file.
#include "gerber/FormatDetect.h"

#include "platform/InputSpool.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool FormatScanner::feed(std::string_view text)
{
    for (char c : text) {
        if (m_decided) break;
        take(c);
    }
    return m_decided;
}

void FormatScanner::take(char c)
{
    // A character that ends a code is looked at again as text of its own.
    for (;;) {
        switch (m_state) {
        case State::Text:
            if (c == '%') m_state = State::Percent;
            else if (c == 'G') m_state = State::G, m_gValue = 0, m_gDigits = 0;
            else if (c == 'D') m_state = State::D, m_dValue = 0;
            else if (c == 'X' || c == 'Y') m_state = State::XY;
            return;
        case State::Comment:
            if (c == '*') m_state = State::Text;
            return;
        case State::G:
        case State::GDigits:
            if (isDigit(c)) {
                m_state = State::GDigits;
                if (m_gDigits < 6) m_gValue = m_gValue * 10 + (c - '0');
                ++m_gDigits;
                return;
            }
            // G04 (or G4): a comment up to the next "*", whatever it holds.
            if (m_state == State::GDigits && m_gValue == 4) {
                m_state = State::Comment;
                continue;
            }
            m_state = State::Text;
            continue;
        case State::D:
        case State::DDigits:
            if (isDigit(c)) {
                m_state = State::DDigits;
                if (m_dValue < 1000) m_dValue = m_dValue * 10 + (c - '0');
                return;
            }
            if (m_state == State::DDigits && m_dValue >= 1 && m_dValue <= 3) {
                decide(false);  // an interpolation, move or flash: drawing has begun
                return;
            }
            m_state = State::Text;
            continue;
        case State::XY:
            if (isLineBreak(c)) return;  // a value may continue on the next line
            if (isDigit(c) || c == '+' || c == '-' || c == '.') {
                decide(false);  // a coordinate word
                return;
            }
            m_state = State::Text;
            continue;
        case State::Percent:
            if (isLineBreak(c)) return;
            if (isCapital(c)) {
                m_state = State::PercentLetter;
                m_letter = c;
                return;
            }
            m_state = State::Text;
            continue;
        case State::PercentLetter:
            if (isLineBreak(c)) return;
            if (isCapital(c)) {
                decide(true);  // a parameter block such as %FS, %MO, %TF
                return;
            }
            // Not a parameter: the letter after the "%" starts a word of its own (a lone
            // "%" line followed by "G04 ..." begins a comment).
            m_state = State::Text;
            take(m_letter);
            if (m_decided) return;
            continue;
        }
    }
}

GerberFormat detectGerberFormat(std::string_view text)
{
    FormatScanner scanner;
    scanner.feed(text);
    // A D01 ... D03 right at the end of the text still counts as drawing.
    if (!scanner.decided()) scanner.feed("*");
    return scanner.format();
}

std::optional<GerberFormat> detectFileFormat(const std::string& path)
{
    // Only a regular file is looked at: a pipe read here would be gone for the job.
    const int fd = ::open(readablePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    constexpr std::size_t kPiece = 16 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kPiece]);
    FormatScanner scanner;
    std::size_t looked = 0;
    bool failed = false;
    while (looked < kFormatLookLimit) {
        const ssize_t n = ::read(fd, buffer.get(), kPiece);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (n == 0) break;
        looked += std::size_t(n);
        if (scanner.feed(std::string_view(buffer.get(), std::size_t(n)))) break;
    }
    ::close(fd);
    if (failed) return std::nullopt;
    if (!scanner.decided()) scanner.feed("*");
    return scanner.format();
}

}  // namespace perlido
