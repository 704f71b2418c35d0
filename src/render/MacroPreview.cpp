// MacroPreview: the preview's frame, title and colours around the shared macro flash.
#include "render/MacroPreview.h"

#include "platform/Convert.h"
#include "render/MacroFlash.h"

namespace perlido {

namespace {

// The shape text from its seventh character (UTF-8 sequences counted as one).
std::string fromSeventhChar(const std::string& text)
{
    std::size_t at = 0;
    for (int chars = 0; chars < 6 && at < text.size(); ++chars) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(at);
}

}  // namespace

int macroPreviewLine(const std::string& shape) { return strToInt(fromSeventhChar(shape)); }

std::string macroPreviewTitle(const ApertureTable& table, int row)
{
    const std::string& shape = table.shape(row);
    return "D" + std::to_string(row + 9) + ": " + shape + " (" + table.macroLine(macroPreviewLine(shape)) + ")";
}

void drawMacroPreview(const ApertureTable& table, int row, Canvas& canvas, const MacroPreviewFrame& frame)
{
    canvas.textOut(Font{}, Brush{kWhite, BrushStyle::Solid}, 1, 1, macroPreviewTitle(table, row));

    const Point origin{frame.width / 2, frame.height / 2};
    MacroPreviewScale scale;
    scale.magnification = kMacroPreviewMagnification;
    scale.mmPerPixelX = frame.mmPerPixelX;
    scale.mmPerPixelY = frame.mmPerPixelY;
    MacroFlash(table, canvas, origin, scale).draw(macroPreviewLine(table.shape(row)));
}

}  // namespace perlido
