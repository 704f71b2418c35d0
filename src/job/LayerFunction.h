// LayerFunction: what a file of a board's fabrication data is for (top copper, bottom
// solder mask, the board outline, the plated holes ...), as its Gerber X2 attributes, a
// job file or the CAD tool's naming habits tell it, and the order in which the layers of a
// board lie from its top side to its bottom.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace perlido {

enum class LayerKind { Paste, Legend, Soldermask, Copper, Profile, Drill, Other };
enum class LayerSide { None, Top, Inner, Bottom };

struct LayerFunction {
    LayerKind kind = LayerKind::Other;
    LayerSide side = LayerSide::None;
    int layer = 0;          // copper: the layer number, 1 on top; 0 when not known
    int drillFrom = 0;      // drill: the copper layers the holes join (0: not known)
    int drillTo = 0;
    bool plated = true;     // drill: plated holes
    bool negative = false;  // the image is drawn negative (.FilePolarity,Negative)
    // The function as the attribute writes it ("Copper,L1,Top"); made up from the kind
    // when the function came from the file's name. Empty when nothing is known.
    std::string attribute;

    bool known() const { return !attribute.empty(); }
    // The layer's short name in the form board tools use: "F.Cu", "In1.Cu", "B.Mask",
    // "F.Silkscreen", "Edge.Cuts", "Drill PTH"; empty when nothing is known.
    std::string shortName() const;
    // The key by which the layers are laid out from the top side to the bottom: paste,
    // silkscreen, mask, copper L1 ... Ln of the top side, then the bottom side's mask,
    // silkscreen and paste, then the outline, then the rest.
    int stackKey() const;
};

// The function an attribute value names ("Copper,L2,Inr", "Soldermask,Bot",
// "Plated,1,4,PTH"); a value the program does not know is kept as Other with its text.
LayerFunction parseFileFunction(const std::string& value);

// The file function and polarity attributes a file's text carries, written as Gerber X2
// attributes ("%TF.FileFunction,...*%"), or inside comments as older KiCad versions wrote
// them ("G04 #@! TF.FileFunction,...*", "; #@! TF.FileFunction,..." in drill files).
struct FileAttributes {
    std::optional<std::string> fileFunction;
    std::optional<std::string> filePolarity;
};
FileAttributes scanFileAttributes(std::string_view text);

// The function the file's name shows by a CAD tool's habits: KiCad's "-F_Cu.gbr",
// "-B_Mask.gbs", "-Edge_Cuts.gm1", "-PTH.drl"; Altium's and Protel's ".GTL", ".GBS",
// ".GKO", ".G1"; Eagle's ".cmp", ".sol", ".plc", ".stc"; OrCAD's "TOP.art". Nothing when
// the name tells nothing.
std::optional<LayerFunction> functionFromName(const std::string& fileName);

}  // namespace perlido
