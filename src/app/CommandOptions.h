// CommandOptions: what perlido-print's commands share on their command lines: a reader of
// "--name value" and "--name=value" words, and the option groups that mean the same in
// every command (scale and page, the Gerber input format with its table and answers, the
// output).
#pragma once

#include "gerber/GerberInFormat.h"
#include "job/GerberTab.h"
#include "platform/PrintOptions.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace perlido {

class Ui;

// Scale, title and offsets of a tab.
struct PageOptions {
    bool scaleGiven = true;
    std::string scale = "1.00";
    bool fixedScale = false;
    bool title = true;
    std::string offsetX = "0";
    std::string offsetY = "0";
    bool ruler = false;  // the scale ruler along the bottom and left margins
    bool tile = false;   // a board that does not fit at the given scale over several sheets
};

// The Gerber input format, as the settings file (or the built-in values) give it changed by
// these, with the aperture table, the region mode and the answer to aperture questions.
struct GerberInputOptions {
    // The format forced by --format rs274d|rs274x; nothing (--format auto, the default) reads
    // each file in the format its content shows.
    std::optional<GerberFormat> format;
    std::optional<Unit> unit;
    std::optional<ZeroSuppress> suppress;
    std::optional<CoordType> type;
    std::optional<ArcMode> arc;
    std::optional<std::string> integerDigits;
    std::optional<std::string> decimalDigits;
    std::string apt;
    std::string gap;  // a GAP file imported into the table (after --apt)
    bool hatch = false;
    bool answerYes = true;
};

struct OutputSpec {
    enum class Kind { Pdf, Png, Printer };
    Kind kind = Kind::Pdf;
    std::string target = "perlido.pdf";  // PDF file, PNG folder or printer queue
    std::string paper = "A4";
    int dpi = 600;
    bool quiet = false;  // no progress on the terminal
    // Copies, sides and the pages to print (every output takes the page list).
    JobOptions job;
    // The queue whose calibration a PDF or PNG output takes (--calibration); a print queue
    // always takes its own.
    std::string calibrationQueue;
};

class OptionReader {
public:
    explicit OptionReader(const std::vector<std::string>& args) : m_args(args) {}

    bool atEnd() const { return m_index >= m_args.size(); }
    const std::string& nextWord() { return m_args[m_index++]; }

    // Starts an option word: its name, and its value when written as "--name=value".
    void begin(const std::string& word);
    const std::string& name() const { return m_name; }
    const std::string& word() const { return m_word; }

    // The option's value; false (and the message) when there is none.
    bool value(std::string& out);
    template <typename T>
    bool choice(std::initializer_list<std::pair<const char*, T>> table, std::optional<T>& out)
    {
        std::string text;
        if (!value(text)) return false;
        for (const auto& [name, v] : table)
            if (text == name) {
                out = v;
                return true;
            }
        return fail(m_name + " の値が正しくありません: " + text);
    }
    // "I.D" with I in 1 ... maxInteger and D in 1 ... maxDecimal.
    bool digits(char maxInteger, char maxDecimal, std::optional<std::string>& integer,
                std::optional<std::string>& decimal);

    // Reads the remaining words: an option word ("-o", "--name", "--name=value") is begun and
    // handed to option(), which returns false for an option it does not know; every other
    // word, and every word after "--", goes to operand(). Stops at the first message, or
    // when done() says so after an option.
    template <typename Option, typename Operand, typename Done>
    void readWords(Option option, Operand operand, Done done)
    {
        bool operandsOnly = false;
        while (!atEnd() && m_error.empty()) {
            const std::string word = nextWord();
            if (!operandsOnly && word == "--") {
                operandsOnly = true;
            } else if (!operandsOnly && word.size() > 1 && word[0] == '-') {
                begin(word);
                if (!option()) fail("不明なオプションです: " + word);
                if (done()) return;
            } else {
                operand(word);
            }
        }
    }

    // Keeps the first message; always false.
    bool fail(const std::string& message);
    const std::string& error() const { return m_error; }

private:
    const std::vector<std::string>& m_args;
    std::size_t m_index = 0;
    std::string m_word;
    std::string m_name;
    std::string m_inlineValue;
    bool m_hasInline = false;
    std::string m_error;
};

// The usage text of the output options and the closing lines, the same for every command.
std::string outputUsageText();

// The option groups. Each returns false when the option is not one of its own; when it is,
// it returns true and leaves a message in the reader if the value was wrong.
bool pageOption(OptionReader& reader, PageOptions& page);
bool gerberInputOption(OptionReader& reader, GerberInputOptions& input);
bool outputOption(OptionReader& reader, OutputSpec& output);

// The input among inputs that the output would overwrite: the PDF file itself, or for PNG
// pages a page file (page-NNN.png) in the output folder. Nothing for a print queue.
std::optional<std::string> outputOverInput(const OutputSpec& output, const std::vector<std::string>& inputs);
// Says so and returns true when the output would overwrite one of the inputs.
bool refuseOutputOverInput(const OutputSpec& output, const std::vector<std::string>& inputs, Ui& ui);

// The table files a Gerber command reads besides its Gerber files: the table with its macro
// library, and a GAP file.
std::vector<std::string> tableInputs(const GerberInputOptions& options);

// The input format for a command: the settings' format with the command's own choices.
GerberInFormat applyGerberInputOptions(const GerberInputOptions& options, GerberInFormat format);

// How perlido-print's jobs choose each file's format: as forced by --format, else by content.
FormatChoice formatChoiceOf(const GerberInputOptions& options);

}  // namespace perlido
