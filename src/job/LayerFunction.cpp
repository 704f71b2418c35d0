// LayerFunction: file functions from attributes and names, and the board's layer order.
#include "job/LayerFunction.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace perlido {

namespace {

std::string lower(std::string text)
{
    // Each byte is cast to unsigned char before tolower, because passing a negative char value
    // (bytes above 127) to tolower is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first, so the compare offset never underflows; an empty tail always
    // matches.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string trim(std::string_view text)
{
    // Blanks are dropped from both ends; an all-blank input gives an empty string.
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

LayerSide sideOf(const std::string& word)
{
    // Only these exact, case-sensitive words match; "top", "Bottom" or an empty word give None.
    if (word == "Top") return LayerSide::Top;
    if (word == "Bot") return LayerSide::Bottom;
    if (word == "Inr") return LayerSide::Inner;
    return LayerSide::None;
}

int positiveNumber(const std::string& text)
{
    // Only 1 to 4 ASCII digits are accepted, so results lie in 0 ... 9999 and atoi cannot
    // overflow. "", "12a" and "12345" all give 0, which callers read as no number, the same as
    // "0".
    if (text.empty() || text.size() > 4) return 0;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::atoi(text.c_str());
}

LayerFunction sided(LayerKind kind, LayerSide side, const char* word)
{
    LayerFunction f;
    f.kind = kind;
    f.side = side;
    // Any side other than Bottom is written as Top: sided(Legend, Inner, "Legend") gives
    // "Legend,Top".
    f.attribute = std::string(word) + (side == LayerSide::Bottom ? ",Bot" : ",Top");
    return f;
}

LayerFunction copper(int layer, LayerSide side)
{
    LayerFunction f;
    f.kind = LayerKind::Copper;
    f.layer = layer;
    f.side = side;
    // The side is written as its word, with None spelled like Inner: copper(3, Inner) gives
    // "Copper,L3,Inr".
    f.attribute = "Copper,L" + std::to_string(layer) + "," +
                  (side == LayerSide::Top ? "Top" : side == LayerSide::Bottom ? "Bot" : "Inr");
    return f;
}

LayerFunction profile()
{
    LayerFunction f;
    f.kind = LayerKind::Profile;
    f.attribute = "Profile,NP";
    return f;
}

LayerFunction drill(bool plated)
{
    LayerFunction f;
    f.kind = LayerKind::Drill;
    f.plated = plated;
    f.drillFrom = 1;
    f.attribute = plated ? "Plated,PTH" : "NonPlated,NPTH";
    return f;
}

}  // namespace

std::string LayerFunction::shortName() const
{
    const bool bottom = side == LayerSide::Bottom;
    switch (kind) {
    case LayerKind::Copper:
        // Copper is front copper when marked Top, or when unmarked on layer 1. Otherwise, Bottom
        // gives "B.Cu", layer 3 gives "In2.Cu", and layer 1 or below marked Inner gives "Cu".
        if (side == LayerSide::Top || (side == LayerSide::None && layer == 1)) return "F.Cu";
        if (bottom) return "B.Cu";
        return layer > 1 ? "In" + std::to_string(layer - 1) + ".Cu" : "Cu";
    case LayerKind::Soldermask: return bottom ? "B.Mask" : "F.Mask";
    case LayerKind::Legend: return bottom ? "B.Silkscreen" : "F.Silkscreen";
    case LayerKind::Paste: return bottom ? "B.Paste" : "F.Paste";
    case LayerKind::Profile: return "Edge.Cuts";
    case LayerKind::Drill: return plated ? "Drill PTH" : "Drill NPTH";
    case LayerKind::Other: break;
    }
    // Other layers use the attribute's first field ("Component,L1,Top" gives "Component"). With no
    // comma, find returns npos and the whole attribute is kept.
    if (attribute.empty()) return {};
    return attribute.substr(0, attribute.find(','));
}

int LayerFunction::stackKey() const
{
    const bool bottom = side == LayerSide::Bottom;
    switch (kind) {
    // The keys sort the stack from front to back: top paste 0, top legend 10000, top mask 20000,
    // then copper, bottom mask 40000, bottom legend 50000, bottom paste 60000, profile 70000,
    // other 80000, drill 90000.
    case LayerKind::Paste: return bottom ? 60000 : 0;
    case LayerKind::Legend: return bottom ? 50000 : 10000;
    case LayerKind::Soldermask: return bottom ? 40000 : 20000;
    case LayerKind::Copper:
        if (side == LayerSide::Top) return 30000;
        if (bottom) return 39999;
        // Inner copper gets 30000 plus its layer, capped at 9998 so it stays below bottom copper's
        // 39999: layer 2 gives 30002.
        return 30000 + std::min(layer, 9998);
    case LayerKind::Profile: return 70000;
    case LayerKind::Drill: return 90000;
    case LayerKind::Other: break;
    }
    return 80000;
}

LayerFunction parseFileFunction(const std::string& value)
{
    const std::vector<std::string> f = splitAt(trim(value), ',');
    // Job files spell some functions their own way ("SolderMask", "SolderPaste").
    const std::string first = lower(f[0]);
    // Only the first field is compared case-insensitively. Any other name passes through
    // unchanged, so "plated" does not match "Plated" below.
    const std::string kind = first == "soldermask"                          ? "Soldermask"
                             : first == "solderpaste" || first == "paste"   ? "Paste"
                             : first == "legend" || first == "silkscreen"   ? "Legend"
                             : first == "copper"                            ? "Copper"
                             : first == "profile"                           ? "Profile"
                                                                            : f[0];
    const std::string second = f.size() > 1 ? f[1] : std::string();
    LayerFunction result;
    // The second field must be "L" plus 1 to 4 digits. "Copper,L0" or "Copper,Top" fails this test
    // and gets only the attribute.
    if (kind == "Copper" && !second.empty() && second[0] == 'L' && positiveNumber(second.substr(1)) > 0) {
        const int layer = positiveNumber(second.substr(1));
        LayerSide side = f.size() > 2 ? sideOf(f[2]) : LayerSide::None;
        // With no recognised side, layer 1 is taken as Top and any other layer as Inner:
        // "Copper,L4" gives layer 4 Inner.
        if (side == LayerSide::None) side = layer == 1 ? LayerSide::Top : LayerSide::Inner;
        result = copper(layer, side);
    } else if (kind == "Soldermask" || kind == "Legend" || kind == "Paste") {
        result.kind = kind == "Soldermask" ? LayerKind::Soldermask
                      : kind == "Legend"   ? LayerKind::Legend
                                           : LayerKind::Paste;
        // Only a second field of exactly "Bot" gives Bottom; a missing or unknown second field
        // gives Top.
        result.side = sideOf(second) == LayerSide::Bottom ? LayerSide::Bottom : LayerSide::Top;
    } else if (kind == "Profile") {
        result.kind = LayerKind::Profile;
    } else if ((kind == "Plated" || kind == "NonPlated") && f.size() > 2) {
        result.kind = LayerKind::Drill;
        result.plated = kind == "Plated";
        result.drillFrom = positiveNumber(f[1]);
        result.drillTo = positiveNumber(f[2]);
        if (result.drillFrom > result.drillTo) std::swap(result.drillFrom, result.drillTo);
    }
    // The attribute is always the trimmed original text, not the normalised spelling, so
    // "SolderMask,Top" is kept as written.
    result.attribute = trim(value);
    return result;
}

FileAttributes scanFileAttributes(std::string_view text)
{
    FileAttributes found;
    // Each attribute is taken where ".FileFunction," or ".FilePolarity," follows "TF"
    // (after "%", "G04 #@! " or "; #@! "); its value runs to "*" or the end of the line.
    const auto valueAt = [&](std::size_t at) {
        // A value ends at "*", at a line end, or after 200 characters, whichever comes first.
        std::size_t end = at;
        while (end < text.size() && text[end] != '*' && text[end] != '\n' && text[end] != '\r' && end - at < 200)
            ++end;
        return trim(text.substr(at, end - at));
    };
    // The search resumes just past each "TF.", so every occurrence in the text is examined.
    for (std::size_t at = text.find("TF."); at != std::string_view::npos; at = text.find("TF.", at + 3)) {
        // The attribute stands after "%", or after "#@!" and blanks in a comment.
        std::size_t before = at;
        while (before > 0 && text[before - 1] == ' ') --before;
        // The X2 form needs "%" directly before "TF", with no blanks between them. Blanks are
        // skipped only for the comment form, where "G04 #@! TF..." steps back over the space to
        // "#@!".
        const bool x2 = before > 0 && text[before - 1] == '%' && before == at;
        const bool comment = before >= 3 && text.substr(before - 3, 3) == "#@!";
        if (!x2 && !comment) continue;
        const std::string_view rest = text.substr(at + 3);
        // 13 is the length of both "FileFunction," and "FilePolarity,". Only the first value of
        // each kind is kept; later ones are ignored.
        if (rest.substr(0, 13) == "FileFunction," && !found.fileFunction)
            found.fileFunction = valueAt(at + 3 + 13);
        else if (rest.substr(0, 13) == "FilePolarity," && !found.filePolarity)
            found.filePolarity = valueAt(at + 3 + 13);
    }
    return found;
}

std::optional<LayerFunction> functionFromName(const std::string& fileName)
{
    const std::string name = lower(fileName);
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The extension is what follows the last dot. A name with no dot is all stem and has an empty
    // extension.
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);

    // KiCad: the layer's name after the board's, "_" in place of ".".
    static const struct {
        const char* tail;
        LayerKind kind;
        LayerSide side;
    } kKiCad[] = {
        {"-f_cu", LayerKind::Copper, LayerSide::Top},           {"-b_cu", LayerKind::Copper, LayerSide::Bottom},
        {"-f_mask", LayerKind::Soldermask, LayerSide::Top},     {"-b_mask", LayerKind::Soldermask, LayerSide::Bottom},
        {"-f_silks", LayerKind::Legend, LayerSide::Top},        {"-b_silks", LayerKind::Legend, LayerSide::Bottom},
        {"-f_silkscreen", LayerKind::Legend, LayerSide::Top},   {"-b_silkscreen", LayerKind::Legend, LayerSide::Bottom},
        {"-f_paste", LayerKind::Paste, LayerSide::Top},         {"-b_paste", LayerKind::Paste, LayerSide::Bottom},
    };
    // The name tails are tried before the extensions. Top copper is always layer 1 and bottom
    // copper layer 2, whatever the board's real layer count.
    for (const auto& k : kKiCad)
        if (endsWith(stem, k.tail)) {
            if (k.kind == LayerKind::Copper) return copper(k.side == LayerSide::Top ? 1 : 2, k.side);
            const char* word = k.kind == LayerKind::Soldermask ? "Soldermask" : k.kind == LayerKind::Legend ? "Legend" : "Paste";
            return sided(k.kind, k.side, word);
        }
    if (endsWith(stem, "-edge_cuts")) return profile();
    if (endsWith(stem, "-npth")) return drill(false);
    if (endsWith(stem, "-pth")) return drill(true);
    // KiCad's inner layers: "-In1_Cu" is copper layer 2.
    const std::size_t in = stem.rfind("-in");
    if (in != std::string::npos && endsWith(stem, "_cu")) {
        // The digits between "-in" and "_cu" are read: "board-in1_cu" gives "1", so copper layer
        // 2, Inner. A non-number gives 0 and the extension checks follow.
        const int n = positiveNumber(stem.substr(in + 3, stem.size() - in - 6));
        if (n > 0) return copper(n + 1, LayerSide::Inner);
    }

    // Altium and Protel extensions; Eagle's; OrCAD's artwork names.
    if (ext == "gtl" || ext == "cmp") return copper(1, LayerSide::Top);
    if (ext == "gbl" || ext == "sol") return copper(2, LayerSide::Bottom);
    if (ext == "gts" || ext == "stc") return sided(LayerKind::Soldermask, LayerSide::Top, "Soldermask");
    if (ext == "gbs" || ext == "sts") return sided(LayerKind::Soldermask, LayerSide::Bottom, "Soldermask");
    if (ext == "gto" || ext == "plc") return sided(LayerKind::Legend, LayerSide::Top, "Legend");
    if (ext == "gbo" || ext == "pls") return sided(LayerKind::Legend, LayerSide::Bottom, "Legend");
    if (ext == "gtp" || ext == "crc") return sided(LayerKind::Paste, LayerSide::Top, "Paste");
    if (ext == "gbp" || ext == "crs") return sided(LayerKind::Paste, LayerSide::Bottom, "Paste");
    if (ext == "gko" || ext == "gm1" || ext == "dim" || ext == "gml") return profile();
    // "g" plus 1 to 4 digits is inner copper one layer higher: "g2" gives layer 3. Names such as
    // "gm1" fail the digit test and were matched above.
    if (ext.size() >= 2 && ext[0] == 'g' && positiveNumber(ext.substr(1)) > 0)
        return copper(positiveNumber(ext.substr(1)) + 1, LayerSide::Inner);
    // Any of these extensions, ".txt" included, is read as plated drill.
    if (ext == "xln" || ext == "drd" || ext == "drl" || ext == "txt") return drill(true);
    // Names ending in ".art" are recognised only by an exact stem; any other stem gives no
    // function.
    if (ext == "art") {
        if (stem == "top") return copper(1, LayerSide::Top);
        if (stem == "bottom" || stem == "bot") return copper(2, LayerSide::Bottom);
        if (stem == "smtop" || stem == "soldermask_top") return sided(LayerKind::Soldermask, LayerSide::Top, "Soldermask");
        if (stem == "smbot" || stem == "soldermask_bottom") return sided(LayerKind::Soldermask, LayerSide::Bottom, "Soldermask");
        if (stem == "sstop" || stem == "silkscreen_top") return sided(LayerKind::Legend, LayerSide::Top, "Legend");
        if (stem == "ssbot" || stem == "silkscreen_bottom") return sided(LayerKind::Legend, LayerSide::Bottom, "Legend");
        if (stem == "fab" || stem == "outline") return profile();
    }
    return std::nullopt;
}

}  // namespace perlido
