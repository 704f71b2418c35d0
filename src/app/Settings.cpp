// Settings: reading the settings file line by line, and writing its 41 lines and the extras
// section.
#include "app/Settings.h"

#include <algorithm>

#include "platform/ColourNames.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

namespace perlido {

namespace {

enum class Section { None, DrillPrint, GerberPrint, DrillIn, GerberIn, Extras };

constexpr int kGerberPrintSettings = 2 + kGerberRows;
constexpr int kDrillInSettings = 7;
constexpr int kGerberInSettings = 8;

// Without leading and trailing blanks and control characters.
std::string trimmed(const std::string& line)
{
    std::size_t b = 0, e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
    return line.substr(b, e - b);
}

Section sectionOf(const std::string& line)
{
    if (line == "[Drill Print]") return Section::DrillPrint;
    if (line == "[Gerber Print]") return Section::GerberPrint;
    if (line == "[Drill-In Format]") return Section::DrillIn;
    if (line == "[Gerber-In Format]") return Section::GerberIn;
    if (line == kExtrasSection) return Section::Extras;
    return Section::None;
}

int settingCount(Section section)
{
    switch (section) {
    case Section::GerberPrint: return kGerberPrintSettings;
    case Section::DrillIn: return kDrillInSettings;
    case Section::GerberIn: return kGerberInSettings;
    default: return 0;
    }
}

// Setting n of a section from its line; throws the conversion message for a bad colour.
void apply(Section section, int n, const std::string& line, AppSettings& s)
{
    switch (section) {
    case Section::GerberPrint:
        if (n == 1) s.gerberTitle = line == "Title = Yes";
        else if (n == 2) s.colourMode = line != "Print Mode = Mono";
        else s.rowColours[std::size_t(n - 3)] = textToColour(line);
        break;
    case Section::DrillIn: {
        DrillInFormat& f = s.drillIn;
        switch (n) {
        case 1: f.code = line == "Code = Ascii" ? DrillCode::Ascii : DrillCode::Eia; break;
        case 2: f.unit = line == "Unit = mm" ? Unit::Mm : Unit::Inch; break;
        case 3: f.suppress = line == "Suppress = LZ" ? ZeroSuppress::LZ : ZeroSuppress::TZ; break;
        case 4: f.type = line == "Type = Abs" ? CoordType::Absolute : CoordType::Incremental; break;
        case 5: f.x0y0 = line == "X0Y0 = No" ? X0Y0Hit::No : X0Y0Hit::Yes; break;
        case 6: f.integerDigits = line; break;
        case 7: f.decimalDigits = line; break;
        }
        break;
    }
    case Section::GerberIn: {
        GerberInFormat& f = s.gerberIn;
        switch (n) {
        case 1: f.format = line == "Format = Rs274d" ? GerberFormat::RS274D : GerberFormat::RS274X; break;
        case 2: f.code = line == "Code = Ascii" ? GerberCode::Ascii : GerberCode::Ebcdic; break;
        case 3: f.unit = line == "Unit = mm" ? Unit::Mm : Unit::Inch; break;
        case 4: f.suppress = line == "Suppress = LZ" ? ZeroSuppress::LZ : ZeroSuppress::TZ; break;
        case 5: f.type = line == "Type = Abs" ? CoordType::Absolute : CoordType::Incremental; break;
        case 6: f.arc = line == "Arc = 360" ? ArcMode::FullCircle : ArcMode::QuarterCircle; break;
        case 7: f.integerDigits = line; break;
        case 8: f.decimalDigits = line; break;
        }
        break;
    }
    default:
        break;
    }
}

const char* yesNo(bool yes) { return yes ? "Yes" : "No"; }

// Whether a text comes back unchanged from a line of the file: one line, no blanks at its
// ends (reading trims them), every character in code page 932.
bool fitsOneLine(const std::string& text, Cp932Codec& codec)
{
    if (text.find_first_of("\r\n") != std::string::npos) return false;
    if (trimmed(text) != text) return false;
    return codec.toUtf8(codec.fromUtf8(text)) == text;
}

// A "Key=Value" line of the extras section; blanks around the key and the value are
// dropped. A line without "=" or without a key is passed over.
void applyExtra(const std::string& line, AppSettings& s)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string key = trimmed(line.substr(0, eq));
    if (key.empty()) return;
    const std::string value = trimmed(line.substr(eq + 1));
    if (key == kDrillFormatFromHeaderKey) s.drillIn.formatFromHeader = value == "1";
    else s.extras.set(key, value);
}

}  // namespace

const std::string* SettingsExtras::find(const std::string& key) const
{
    for (const auto& [k, v] : m_entries)
        if (k == key) return &v;
    return nullptr;
}

void SettingsExtras::erase(const std::string& key)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == key; }),
                    m_entries.end());
}

void SettingsExtras::set(const std::string& key, const std::string& value)
{
    for (auto& [k, v] : m_entries)
        if (k == key) {
            v = value;
            return;
        }
    m_entries.emplace_back(key, value);
}

std::string settingsPath(const std::string& startFolder)
{
    if (startFolder.empty()) return kSettingsFileName;
    if (startFolder.back() == '/') return startFolder + kSettingsFileName;
    return startFolder + "/" + kSettingsFileName;
}

bool readSettings(const std::string& path, AppSettings& settings, Ui& ui)
{
    try {
        // The file is found by its name in the start folder: a FIFO or a device there must
        // not hold up the program.
        TextFileReader reader(path, true);
        Section section = Section::None;
        int counter = 0;
        std::string raw;
        while (reader.readLine(raw)) {
            const std::string line = trimmed(raw);
            const Section header = sectionOf(line);
            if (header != Section::None) {
                section = header;
                counter = 1;
                continue;
            }
            if (line.empty() || section == Section::None) continue;
            if (section == Section::Extras) {
                applyExtra(line, settings);
                continue;
            }
            if (section == Section::DrillPrint) {
                settings.drillTitle = line == "Title = Yes";
                continue;
            }
            if (counter > settingCount(section)) continue;
            apply(section, counter, line, settings);
            ++counter;
        }
    } catch (const PerlidoError& e) {
        // A missing or unreadable file, or a colour that is no colour: the run-time's
        // message; a line too long or a file that is no regular file: the message with the
        // file (and the line). The program goes on with what has been applied so far.
        const bool named = e.line() > 0 || std::string(e.what()) == kNotRegularFile;
        std::string text = named ? describeError(e) : std::string(e.what());
        // A first start has no settings file yet: the message names the file looked for
        // and says what happens.
        if (text == kFileNotFound) text += "\n" + path + "\n" + kFirstStartNote;
        ui.messageDlg(text, MsgType::Error, MsgButtons::Ok);
        return false;
    }
    return true;
}

std::vector<std::string> settingsLines(const AppSettings& s)
{
    std::vector<std::string> lines;
    lines.reserve(41);
    lines.push_back("[Drill Print]");
    lines.push_back(std::string("Title = ") + yesNo(s.drillTitle));
    lines.push_back("");
    lines.push_back("[Gerber Print]");
    lines.push_back(std::string("Title = ") + yesNo(s.gerberTitle));
    lines.push_back(s.colourMode ? "Print Mode = Color" : "Print Mode = Mono");
    for (Colour c : s.rowColours) lines.push_back(colourToText(c));
    lines.push_back("");

    const DrillInFormat& d = s.drillIn;
    lines.push_back("[Drill-In Format]");
    lines.push_back(d.code == DrillCode::Ascii ? "Code = Ascii" : "Code = Eia");
    lines.push_back(d.unit == Unit::Mm ? "Unit = mm" : "Unit = inch");
    lines.push_back(d.suppress == ZeroSuppress::LZ ? "Suppress = LZ" : "Suppress = TZ");
    lines.push_back(d.type == CoordType::Absolute ? "Type = Abs" : "Type = Inc");
    lines.push_back(d.x0y0 == X0Y0Hit::No ? "X0Y0 = No" : "X0Y0 = Yes");
    lines.push_back(d.integerDigits);
    lines.push_back(d.decimalDigits);
    lines.push_back("");

    const GerberInFormat& g = s.gerberIn;
    lines.push_back("[Gerber-In Format]");
    lines.push_back(g.format == GerberFormat::RS274D ? "Format = Rs274d" : "Format = Rs274x");
    lines.push_back(g.code == GerberCode::Ascii ? "Code = Ascii" : "Code = Ebcdic");
    lines.push_back(g.unit == Unit::Mm ? "Unit = mm" : "Unit = inch");
    lines.push_back(g.suppress == ZeroSuppress::LZ ? "Suppress = LZ" : "Suppress = TZ");
    lines.push_back(g.type == CoordType::Absolute ? "Type = Abs" : "Type = Inc");
    lines.push_back(g.arc == ArcMode::FullCircle ? "Arc = 360" : "Arc = 1/4");
    lines.push_back(g.integerDigits);
    lines.push_back(g.decimalDigits);
    lines.push_back("");

    lines.push_back(kExtrasSection);
    lines.push_back(std::string(kDrillFormatFromHeaderKey) + "=" + (s.drillIn.formatFromHeader ? "1" : "0"));
    // An extra that a line cannot carry is left out rather than read back as another text
    // (a folder named with a character the code page lacks would come back as "?").
    Cp932Codec codec;
    for (const auto& [key, value] : s.extras.entries())
        if (!key.empty() && key.find('=') == std::string::npos && fitsOneLine(key, codec) && fitsOneLine(value, codec))
            lines.push_back(key + "=" + value);
    lines.push_back("");
    return lines;
}

void writeSettings(const std::string& path, const AppSettings& settings)
{
    writeTextLines(path, settingsLines(settings));
}

}  // namespace perlido
