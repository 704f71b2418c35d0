// FormatDetect: what a Gerber file's own text says about its format. An RS-274X file
// declares itself with parameter blocks ("%FSLAX24Y24*%", "%MOMM*%", "%TF.FileFunction...")
// before it draws anything; an RS-274D file has no such blocks (a lone "%" is a tape's
// rewind stop, and comments may hold any text).
#pragma once

#include "gerber/GerberInFormat.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace perlido {

// How many bytes of a file are looked at before it is taken for RS-274D.
inline constexpr std::size_t kFormatLookLimit = 256 * 1024;

// Reads the start of a file's text, a piece at a time, until it can tell the format.
class FormatScanner {
public:
    // Takes the next piece of the text; true once the format is known (no more is needed).
    bool feed(std::string_view text);
    // RS274X when a "%" followed by two capital letters (line breaks between them allowed)
    // came before the first X or Y coordinate word and the first D01, D02 or D03 operation
    // (D1 ... D3, with leading zeros); RS274D otherwise. G04 comments count for neither.
    GerberFormat format() const { return m_rs274x ? GerberFormat::RS274X : GerberFormat::RS274D; }
    bool decided() const { return m_decided; }

private:
    enum class State { Text, Comment, G, GDigits, Percent, PercentLetter, D, DDigits, XY };
    void take(char c);
    void decide(bool rs274x)
    {
        m_rs274x = rs274x;
        m_decided = true;
    }

    State m_state = State::Text;
    int m_gValue = 0;    // digits of the G code being read
    int m_gDigits = 0;
    long m_dValue = 0;   // value of the D code being read
    char m_letter = 0;   // the capital letter after a "%"
    bool m_decided = false;
    bool m_rs274x = false;
};

// The format of a text (tests, and files already in memory).
GerberFormat detectGerberFormat(std::string_view text);

// The format of a file, from at most kFormatLookLimit bytes of its start; nothing when the
// file cannot be opened or read, or is not a regular file (the job that reads it reports a
// missing file itself, and a pipe is read only once, by the job).
std::optional<GerberFormat> detectFileFormat(const std::string& path);

}  // namespace perlido
