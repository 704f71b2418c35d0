// FabPackage: opening a board's package of files and naming its layers.
#include "job/FabPackage.h"

#include "gerber/FormatDetect.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/ZipArchive.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace perlido {

namespace {

// A folder is looked into this deep and for at most this many files.
constexpr int kFolderDepth = 3;
constexpr std::size_t kMostFiles = 1000;

// The extension is taken from the file part of the name, from its last dot on, dot included, and
// lowercased, so "Board.GBRJOB" gives ".gbrjob"; a file part without a dot gives an empty string.
std::string lowerExtension(const std::string& name)
{
    const std::string file = fileNamePart(name);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Reads at most limit bytes and shrinks the text to what was actually read, so a short file gives
// its whole text and a file that cannot be opened gives an empty string rather than an error.
std::string fileStart(const std::string& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), std::streamsize(limit));
    text.resize(std::size_t(in.gcount()));
    return text;
}

// ---- a small reader of JSON values, enough for a job file
struct Json {
    // Numbers and the words true, false and null are all kept as Number with their raw text;
    // object fields keep their order and any duplicate keys.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    // Returns the first field with that name, or null when there is none, so of two fields with
    // one key the earlier wins.
    const Json* field(const std::string& name) const
    {
        for (const auto& [k, v] : fields)
            if (k == name) return &v;
        return nullptr;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) {}
    // Parses one value starting at the current position and leaves the position just past it; text
    // after the first complete value is not looked at. Nesting deeper than 64 levels fails instead
    // of recursing further.
    bool value(Json& out, int depth = 0)
    {
        if (depth > 64) return false;
        blanks();
        if (m_at >= m_text.size()) return false;
        const char c = m_text[m_at];
        if (c == '{') {
            out.type = Json::Type::Object;
            ++m_at;
            // An empty object; otherwise each member needs a string key, a colon and a value.
            if (take('}')) return true;
            do {
                std::string key;
                blanks();
                if (!string(key) || !take(':')) return false;
                out.fields.emplace_back(key, Json());
                if (!value(out.fields.back().second, depth + 1)) return false;
            } while (take(','));
            // A trailing comma fails: the loop then expects another key, and the closing brace is
            // no string.
            return take('}');
        }
        if (c == '[') {
            out.type = Json::Type::Array;
            ++m_at;
            if (take(']')) return true;
            do {
                out.items.emplace_back();
                if (!value(out.items.back(), depth + 1)) return false;
            } while (take(','));
            return take(']');
        }
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.text);
        }
        // Numbers and the three words: kept as text.
        const std::size_t start = m_at;
        while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) ||
                                        m_text[m_at] == '-' || m_text[m_at] == '+' || m_text[m_at] == '.'))
            ++m_at;
        // Any character that cannot start a value (a stray brace, a comma) leaves the run empty,
        // which fails the whole parse.
        if (m_at == start) return false;
        out.type = Json::Type::Number;
        out.text = m_text.substr(start, m_at - start);
        return true;
    }

private:
    void blanks()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
    }
    // Skips blanks first, so callers need not; on a mismatch the blanks stay consumed but nothing
    // else moves.
    bool take(char c)
    {
        blanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool string(std::string& out)
    {
        // Expects the position on the opening quote; reaching the end of the text before the
        // closing quote fails.
        if (m_at >= m_text.size() || m_text[m_at] != '"') return false;
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character fails.
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (m_at + 4 > m_text.size()) return false;
                const unsigned long code = std::strtoul(m_text.substr(m_at, 4).c_str(), nullptr, 16);
                m_at += 4;
                // Enough for file names: the basic plane as UTF-8.
                if (code < 0x80) {
                    out += char(code);
                } else if (code < 0x800) {
                    out += char(0xC0 | (code >> 6));
                    out += char(0x80 | (code & 0x3F));
                } else {
                    out += char(0xE0 | (code >> 12));
                    out += char(0x80 | ((code >> 6) & 0x3F));
                    out += char(0x80 | (code & 0x3F));
                }
                break;
            }
            // Escaped quote, backslash, slash and any other character after a backslash are kept
            // as that character.
            default: out += e; break;
            }
        }
        return false;
    }

    // Only a reference is kept: the text must outlive the reader.
    const std::string& m_text;
    std::size_t m_at = 0;
};

// Does a line of a drill file's text start a header (M48) or define a tool (T1C0.8,
// T01F00S00C0.80)?
bool drillLine(const std::string& line)
{
    if (line.compare(0, 3, "M48") == 0) return true;
    // A tool line needs a T, a digit, and at least a C and one character after it. Example:
    // T01F00S00C0.80 skips the digits to 3, then F, S and digits to the C at 9, followed by '0',
    // so true; "T01" alone fails the length test at the end.
    if (line.size() < 3 || line[0] != 'T' || !std::isdigit(static_cast<unsigned char>(line[1]))) return false;
    std::size_t i = 1;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && (line[i] == 'F' || line[i] == 'S' || std::isdigit(static_cast<unsigned char>(line[i]))))
        ++i;
    return i + 1 < line.size() && line[i] == 'C' &&
           (std::isdigit(static_cast<unsigned char>(line[i + 1])) || line[i + 1] == '.');
}

// Does the text draw as RS-274D does (D01 ... D03 or a program end, each closed by "*")?
bool drawsAsGerber(const std::string& text)
{
    // A word is found anywhere in the text, not only at a line start.
    for (const char* word : {"D01*", "D02*", "D03*", "D1*", "D2*", "D3*", "M02*", "M00*"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

// format is always set to the detected format, also when the text turns out to be a drill file or
// neither. Only RS-274X detection wins outright; otherwise the first 2000 lines are tested as
// drill lines before the D-code words are searched.
MemberKind classifyText(const std::string& text, GerberFormat& format)
{
    format = detectGerberFormat(text);
    if (format == GerberFormat::RS274X) return MemberKind::Gerber;
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size() && lines < 2000) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t b = start;
        while (b < end && (text[b] == ' ' || text[b] == '\t' || text[b] == '%')) ++b;
        if (drillLine(text.substr(b, end - b))) return MemberKind::Drill;
        start = end + 1;
        ++lines;
    }
    if (drawsAsGerber(text)) return MemberKind::Gerber;
    return MemberKind::Other;
}

std::vector<JobFileEntry> readJobFile(const std::string& text)
{
    Json root;
    JsonReader reader(text);
    std::vector<JobFileEntry> entries;
    // A text that does not parse, or whose root is no object or has no FilesAttributes array,
    // gives no entries.
    if (!reader.value(root) || root.type != Json::Type::Object) return entries;
    const Json* files = root.field("FilesAttributes");
    if (!files || files->type != Json::Type::Array) return entries;
    for (const Json& item : files->items) {
        // Items that are not objects or have no string Path are skipped; FileFunction and
        // FilePolarity stay empty unless they are strings.
        if (item.type != Json::Type::Object) continue;
        const Json* path = item.field("Path");
        const Json* function = item.field("FileFunction");
        if (!path || path->type != Json::Type::String) continue;
        JobFileEntry e;
        e.path = path->text;
        if (function && function->type == Json::Type::String) e.fileFunction = function->text;
        if (const Json* polarity = item.field("FilePolarity"); polarity && polarity->type == Json::Type::String)
            e.filePolarity = polarity->text;
        entries.push_back(e);
    }
    return entries;
}

std::string PackageMember::fileName() const { return fileNamePart(name); }

std::string PackageMember::pageName() const
{
    // An unknown function names the page by the file name alone; otherwise the short name, the
    // attribute in parentheses, then the file name.
    if (!function.known()) return fileName();
    return function.shortName() + " (" + function.attribute + ") " + fileName();
}

std::string sourceText(FunctionSource source)
{
    switch (source) {
    case FunctionSource::X2: return "X2";
    case FunctionSource::JobFile: return "ジョブファイル";
    case FunctionSource::Name: return "ファイル名";
    case FunctionSource::None: break;
    }
    return "－";
}

bool FabPackage::isPackage(const std::string& path)
{
    // A .zip or .gbrjob counts by its extension alone, without checking that it exists; any other
    // path must be an existing folder.
    const std::string ext = lowerExtension(path);
    if (ext == ".zip" || ext == ".gbrjob") return true;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FabPackage::FabPackage(const std::string& path) : m_path(fullPath(path))
{
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0) throwFileError(m_path, errno);
    std::string folder;
    std::vector<std::string> names;
    // A folder or a .gbrjob is walked in place (a job file's own folder is walked); anything else
    // is unpacked as a zip into a private folder that m_folder keeps for the package's life.
    if (S_ISDIR(st.st_mode) || lowerExtension(m_path) == ".gbrjob") {
        folder = S_ISDIR(st.st_mode) ? m_path : m_path.substr(0, m_path.rfind('/'));
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        // Failing to open the folder throws; an error during the walk ends it and keeps the names
        // found so far.
        if (ec) throwFileError(folder, ec.value());
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            // Entries at depth kFolderDepth are still listed, but folders found there are not
            // entered.
            if (it.depth() >= kFolderDepth) it.disable_recursion_pending();
            // Links are not followed: the package is what lies in its folder.
            if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
            names.push_back(fs::relative(it->path(), folder, ec).generic_string());
            if (names.size() >= kMostFiles) break;
        }
        // Sorting makes the members' order independent of the order the file system lists them in;
        // the stable sort in read keeps it among equal layers.
        std::sort(names.begin(), names.end());
    } else {
        m_folder = std::make_unique<PrivateFolder>();
        folder = m_folder->path();
        names = unpackZip(m_path, folder);
    }
    read(folder, names);
}

FabPackage::~FabPackage() = default;

std::string FabPackage::name() const
{
    std::string n = fileNamePart(m_path);
    const std::size_t dot = n.rfind('.');
    // Drops the last extension: "rev2.zip" gives "rev2"; a name whose only dot is its first
    // character is kept whole.
    return dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
}

void FabPackage::read(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<PackageMember> members;
    std::map<std::string, JobFileEntry> jobEntries;  // by file name
    for (const std::string& name : names) {
        PackageMember m;
        m.name = name;
        m.path = folder + "/" + name;
        // Only the first kFormatLookLimit bytes are read, for the kind, the attributes and a job
        // file's JSON alike.
        const std::string text = fileStart(m.path, kFormatLookLimit);
        if (lowerExtension(name) == ".gbrjob") {
            m.kind = MemberKind::JobFile;
            // Entries are keyed by the file part of their path, so a later entry for the same file
            // name replaces an earlier one; job files themselves become neither members nor
            // ignored names.
            for (const JobFileEntry& e : readJobFile(text)) jobEntries[fileNamePart(e.path)] = e;
            continue;
        }
        m.kind = classifyText(text, m.format);
        if (m.kind == MemberKind::Other) {
            m_ignored.push_back(name);
            continue;
        }
        const FileAttributes attributes = scanFileAttributes(text);
        if (attributes.fileFunction) {
            m.function = parseFileFunction(*attributes.fileFunction);
            // Only a FilePolarity of exactly "Negative" makes the layer negative.
            m.function.negative = attributes.filePolarity && *attributes.filePolarity == "Negative";
            m.source = FunctionSource::X2;
        }
        members.push_back(m);
    }

    // The job file, then the name, for what the file itself does not say.
    int topCopper = 0;
    // The function is taken from the file's X2 attributes first, then the job file, then the file
    // name.
    for (PackageMember& m : members) {
        if (m.source == FunctionSource::None) {
            const auto e = jobEntries.find(m.fileName());
            if (e != jobEntries.end() && !e->second.fileFunction.empty()) {
                m.function = parseFileFunction(e->second.fileFunction);
                m.function.negative = e->second.filePolarity == "Negative";
                m.source = FunctionSource::JobFile;
            } else if (const std::optional<LayerFunction> f = functionFromName(m.fileName())) {
                m.function = *f;
                m.source = FunctionSource::Name;
            }
        }
        // topCopper ends as the highest layer number of any copper layer not on the bottom, 0 when
        // there is none.
        if (m.function.kind == LayerKind::Copper && m.function.side != LayerSide::Bottom)
            topCopper = std::max(topCopper, m.function.layer);
    }
    // A bottom layer known by its name alone lies below every inner layer found.
    for (PackageMember& m : members)
        if (m.source == FunctionSource::Name && m.function.kind == LayerKind::Copper &&
            m.function.side == LayerSide::Bottom && topCopper + 1 != m.function.layer) {
            m.function.layer = topCopper + 1;
            m.function.attribute = "Copper,L" + std::to_string(m.function.layer) + ",Bot";
        }

    for (PackageMember& m : members) {
        // A drill file named by a Gerber tool's habit is still a drill file, and the reverse.
        if (m.kind == MemberKind::Drill && m.function.kind != LayerKind::Drill && m.source == FunctionSource::Name) {
            m.function = LayerFunction();
            m.source = FunctionSource::None;
        }
        (m.kind == MemberKind::Drill ? m_drill : m_gerber).push_back(m);
    }
    // Stable, so members with equal stack keys stay in file-name order.
    std::stable_sort(m_gerber.begin(), m_gerber.end(), [](const PackageMember& a, const PackageMember& b) {
        return a.function.stackKey() < b.function.stackKey();
    });
}

int FabPackage::copperFor(const PackageMember& drill) const
{
    // A drillFrom of 0 or less counts as layer 1; from layer 1 any top-side copper also matches.
    // The first match in stack order is returned, -1 when no copper layer matches.
    const int from = drill.function.drillFrom > 0 ? drill.function.drillFrom : 1;
    for (std::size_t i = 0; i < m_gerber.size(); ++i) {
        const LayerFunction& f = m_gerber[i].function;
        if (f.kind != LayerKind::Copper) continue;
        if (f.layer == from || (from == 1 && f.side == LayerSide::Top)) return int(i);
    }
    return -1;
}

}  // namespace perlido
