// FileFilters: the open dialogs' file type lists.
#include "app/FileFilters.h"

#include "app/DesktopCommand.h"

namespace perlido {

namespace {

// Joins extensions as "*.a;*.b". A leading dot is dropped, so ".drl" and "drl" both give "*.drl".
// An empty list gives an empty string.
std::string patterns(const std::vector<std::string>& extensions)
{
    std::string text;
    for (const std::string& e : extensions)
        text += (text.empty() ? "*." : ";*.") + (e.front() == '.' ? e.substr(1) : e);
    return text;
}

// The last entry of every filter, matching any file.
const char* const kEveryFile = "すべてのファイル (*)|*";

}  // namespace

const std::vector<std::string>& gerberFileExtensions()
{
    static const std::vector<std::string> extensions = {
        // general
        "gbr", "ger", "geb", "pho", "art", "lgr", "cam", "gbx",
        // KiCad and Altium layer extensions
        "gtl", "gbl", "gts", "gbs", "gto", "gbo", "gtp", "gbp", "gko", "gml", "gpt", "gpb",
        "gm1", "gm2", "gm3", "gm4", "gm5", "gm6", "gm7", "gm8", "gm9", "gm10", "gm11", "gm12", "gm13",
        "gm14", "gm15", "gm16", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "gp1", "gp2", "gp3",
        "gp4", "gd1", "gg1", "gtv", "gbv",
        // Eagle
        "cmp", "sol", "stc", "sts", "plc", "pls", "crc", "crs", "dim", "gpi", "gsp",
        // OrCAD / Allegro and others
        "top", "bot", "smt", "smb", "sst", "ssb", "spt", "spb", "fab", "slk", "oln", "out",
    };
    return extensions;
}

std::string gerberOpenFilter()
{
    // The combined entry comes first, then the single-extension entries, then every file.
    return "ガーバーファイル|" + patterns(gerberFileExtensions()) +
           "|Gerber Files(*.ger)|*.ger|Gerber Files(*.gbr)|*.gbr|Gerber Files(*.lgr)|*.lgr|Gerber Files(*.cam)|*.cam|" +
           kEveryFile;
}

std::string drillOpenFilter()
{
    // The shared extension list is copied so that "ncd" can be added to the combined entry without
    // changing that list.
    std::vector<std::string> drill = drillFileExtensions();
    drill.push_back("ncd");
    return "ドリルファイル|" + patterns(drill) +
           "|Drill Files(*.drl)|*.drl|Drill Files(*.ncd)|*.ncd|Drill Files(*.nc)|*.nc|Drill Files(*.cam)|*.cam|"
           "Drill Files(*.txt)|*.txt|" +
           std::string(kEveryFile);
}

}  // namespace perlido
