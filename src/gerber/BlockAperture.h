// BlockAperture: block apertures (%ABD<n>*% ... %AB*%) and the image and object parameters
// of an RS-274X file, between the interpreter and the rest of the sinks. The blocks
// between an %ABD<n> and its %AB are recorded, not drawn; a flash of D<n> draws them again
// with their origin at the flash point, mirrored, turned and scaled by the object
// parameters in force at the flash, their polarities kept under %LPD and inverted under
// %LPC. Blocks may flash blocks defined before them, and may be defined inside the
// definition of another block.
#pragma once

#include "gerber/ImageTransform.h"

#include <map>
#include <string>
#include <vector>

namespace perlido {

class BlockApertures : public BlockSink {
public:
    BlockApertures(BlockSink& target, GerberContext& ctx);

    // A parameter piece as the reader cut it: AB opens or closes a block definition, the
    // image and object parameters change the placement, and an aperture definition of a
    // block's D code replaces the block.
    void parameter(const std::string& piece);
    // An aperture selection: true when dCode is a block aperture (the table is not asked).
    bool select(int dCode);

    void startFile() override;
    void flash(const Stroke& s, const SelectedAperture& a) override;
    void move(const Stroke& s) override;
    void line(const Stroke& s, const SelectedAperture& a) override;
    ArcResult arc(const Stroke& s, const SelectedAperture& a, const ArcWords& w) override;
    void regionBegin() override;
    void contourStart(const Stroke& s) override;
    void contourLine(const Stroke& s) override;
    void contourArc(const Stroke& s, const SelectedAperture& a, const ArcWords& w) override;
    void regionEnd(Polarity polarity) override;
    void movePen(Point at) override;
    void returnPen(Point from) override;
    void endFile() override;

    // Whether the blocks handed on now are drawn where the file puts them: no block
    // definition is being read and no image parameter moves them.
    bool drawnInPlace() const { return !recording() && m_transform.placement().place.identity(); }

    // How many recorded objects the flashes of blocks may draw in one file; nested blocks
    // multiply, so a small file could otherwise ask for endless work.
    static constexpr long long kReplayBudget = 2000000;
    static constexpr int kMaxDepth = 64;

private:
    enum class Op { Flash, Move, Line, Arc, RegionBegin, ContourStart, ContourLine, ContourArc, RegionEnd, MovePen, ReturnPen, Block };
    struct Call {
        Op op;
        Stroke stroke;
        SelectedAperture aperture;
        ArcWords words;
        ApertureFrame frame;  // the object parameters when it was made
        int block = 0;        // the D code of a flashed block
    };

    bool recording() const { return !m_open.empty(); }
    void record(Call call);
    void livePlacement();
    // Draws block dCode with its origin at the board point `at`, its objects under frame
    // and the board map outer, their polarity inverted when invert is set.
    void replay(int dCode, double atX, double atY, const ApertureFrame& frame, const BoardAffine& outer, bool invert,
                int depth);
    void warnOnce(const std::string& text);

    TransformSink m_transform;
    GerberContext& m_ctx;
    ImageParameters m_params;
    std::map<int, std::vector<Call>> m_blocks;
    std::vector<std::pair<int, std::vector<Call>>> m_open;  // definitions being read, innermost last
    int m_selected = 0;  // the block aperture selected, 0 for a table aperture
    long long m_replayed = 0;
    bool m_warned = false;
};

}  // namespace perlido
