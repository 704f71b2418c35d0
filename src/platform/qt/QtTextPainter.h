// QtTextPainter: the text of raster pages, drawn by the Qt canvas into the page device's
// own pixels (a 32-bit RGB image over the same memory), so text keeps its place among the
// other operations of the page. Bands drawn side by side take turns at it.
#pragma once

#include "platform/RasterCanvas.h"

#include <mutex>

namespace perlido {

class QtTextPainter : public TextPainter {
public:
    // dpi: the page's resolution, for font sizes.
    explicit QtTextPainter(int dpi) : m_dpi(dpi) {}
    void textOut(const PageBand& band, const Canvas& state, int x, int y, const std::string& utf8) override;
    bool rowsOfText(int y, int pointSize, long long& top, long long& bottom) const override;

private:
    int m_dpi;
    std::mutex m_turn;
};

}  // namespace perlido
