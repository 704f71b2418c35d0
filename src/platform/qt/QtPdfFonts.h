// QtPdfFonts: the system's fonts for the PDF writer, through Qt's text layout: each line of
// text is laid out as the Qt canvas lays it out (same font, size and text box), in glyphs
// of the font files that show it, and those files' tables are read for embedding.
#pragma once

#include "platform/FontFile.h"
#include "platform/PdfWriter.h"

#include <QRawFont>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace perlido {

class QtPdfFonts : public PdfFontSource {
public:
    PdfTextLine layout(const Font& font, int dpi, const std::string& utf8) override;
    std::string faceName(int face) override;
    std::string_view faceTable(int face, std::uint32_t tag) override;

private:
    // The number of a font file, or -1 when it has no TrueType outlines (it cannot be
    // embedded as such; its glyphs are left out).
    int faceOf(const QRawFont& font);

    struct Face {
        QRawFont font;
        // The face's file, mapped, when the system names it and it is the one Qt shows;
        // else the tables as Qt gives them, kept for as long as the document lasts.
        std::unique_ptr<FontFile> file;
        std::map<std::string, QByteArray> tables;
    };
    std::string_view table(Face& face, const char* name);

    std::vector<Face> m_faces;
    std::map<QString, int> m_numbers;  // by family and style; -1 for a file left out
};

}  // namespace perlido
