// GerberHarness: set-up and dumps.
#include "GerberHarness.h"

#include "gerber/Coordinates.h"

namespace perlido::test {

GerberHarness::GerberHarness()
{
    deriveNumberFormat(format, ctx.number);
    ctx.mapping.scale = 1.0f;
    // The recording is looked at as it is made; painting in file order is checked on pages.
    ctx.fileOrderUnderClear = false;
    // Just under a micrometre per pixel: one pixel per file unit of the 3.3 format, without
    // the truncation of 0.3 / 0.001 to 299 that an exact 0.001 would show.
    ctx.mapping.mmPerPixelX = 0.000999999;
    ctx.mapping.mmPerPixelY = 0.000999999;
    ctx.mapping.mirrored = true;
    table.setShape(1, "丸");       // D10
    table.setSize(1, "0.1");
    table.setShape(2, "正方形");   // D11
    table.setSize(2, "0.2");
    table.setShape(3, "長方形");   // D12
    table.setSize(3, "0.3-0.1");
    table.setShape(4, "楕円形");   // D13
    table.setSize(4, "0.4-0.2");
}

PassResult GerberHarness::run(const std::string& text)
{
    ByteReader in(text.data(), text.size());
    return m_interpreter.run(in);
}

GerberInterpreter& GerberHarness::interpreter() { return m_interpreter; }

void GerberHarness::flush() { m_renderer.flush(); }

std::vector<std::string> GerberHarness::records()
{
    std::vector<std::string> out;
    for (const TDrawRec& r : m_renderer.drawList().regionList()) out.push_back("R " + describe(r));
    for (const TDrawRec& r : m_renderer.drawList().shapeList()) out.push_back(describe(r));
    return out;
}

}  // namespace perlido::test
