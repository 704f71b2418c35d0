// QtPdfFonts: text layout and font tables from Qt.
#include "platform/qt/QtPdfFonts.h"

#include "platform/TrueTypeSubset.h"
#include "platform/qt/QtCanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>

namespace perlido {

// Keyed by family, style name, weight and italic style, so that faces of one family with different
// weights or styles get separate numbers. A face without glyf or loca tables gets -1, and that -1
// is cached too, so it is not probed again.
int QtPdfFonts::faceOf(const QRawFont& font)
{
    const QString key = font.familyName() + QLatin1Char('/') + font.styleName() + QLatin1Char('/') +
                        QString::number(int(font.weight())) + QLatin1Char('/') + QString::number(int(font.style()));
    auto found = m_numbers.find(key);
    if (found != m_numbers.end()) return found->second;
    int number = -1;
    // Qt copies the whole of a table at each request, and the glyph outlines of a Japanese
    // face run to megabytes: the face's file is read in place when the system's font
    // configuration names it and its header is the one Qt has (the same file).
    Face face{font, nullptr, {}};
    // index receives the face's number within a font collection file; an empty path leaves the
    // face without a file.
    int index = 0;
    const std::string path = systemFontFile(font.familyName().toStdString(), font.styleName().toStdString(), index);
    if (!path.empty()) face.file = FontFile::open(path, index);
    const QByteArray head = font.fontTable("head");
    // A different header means the file holds another face, so the file is dropped and tables come
    // from Qt instead.
    if (face.file && face.file->table(fontTag("head")) != std::string_view(head.constData(), std::size_t(head.size())))
        face.file.reset();
    // The face is stored before probing because table() caches Qt's copies inside the Face; it is
    // removed again if it lacks outlines.
    m_faces.push_back(std::move(face));
    if (!table(m_faces.back(), "glyf").empty() && !table(m_faces.back(), "loca").empty())
        number = int(m_faces.size()) - 1;
    else
        m_faces.pop_back();
    m_numbers.emplace(key, number);
    return number;
}

PdfTextLine QtPdfFonts::layout(const Font& font, int dpi, const std::string& utf8)
{
    const QFont qfont = qtFont(font, dpi);
    const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
    const QFontMetrics metrics(qfont);
    PdfTextLine line;
    line.pixelSize = qfont.pixelSize();
    line.width = metrics.horizontalAdvance(text);
    line.height = metrics.height();

    QTextLayout layout(text, qfont);
    QTextOption option;
    // Design metrics give unhinted fractional glyph positions, and NoWrap keeps the whole text on
    // the one line made below.
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    // When no line can be made, only the size and width fields from the metrics are returned, with
    // no runs.
    if (!textLine.isValid()) {
        layout.endLayout();
        return line;
    }
    textLine.setPosition(QPointF(0, 0));
    layout.endLayout();
    // The baseline where the Qt canvas puts it: the font's ascent below the text's top.
    const double baseline = metrics.ascent() - textLine.ascent();

    const QVector<uint> codePoints = text.toUcs4();
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const QRawFont raw = glyphRun.rawFont();
        const int face = faceOf(raw);
        // Runs in a face that cannot be embedded are dropped, and with them their glyphs.
        if (face < 0) continue;
        // Each run overwrites pixelSize, so the last usable run decides it.
        line.pixelSize = raw.pixelSize();
        // The characters behind each glyph, for copying the text back out.
        std::map<quint32, std::u32string> chars;
        // Each code point is looked up on its own. Only characters that map to a single non-zero
        // glyph count, and the first character wins for each glyph; glyphs from combined
        // characters get no text.
        for (uint c : codePoints) {
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            const QVector<quint32> ids = raw.glyphIndexesForString(one);
            if (ids.size() == 1 && ids[0] != 0 && !chars.count(ids[0])) chars[ids[0]] = std::u32string(1, char32_t(c));
        }
        PdfGlyphRun run;
        run.face = face;
        const QVector<quint32> ids = glyphRun.glyphIndexes();
        const QVector<QPointF> positions = glyphRun.positions();
        // Stops at the shorter of the id and position lists.
        for (int i = 0; i < ids.size() && i < positions.size(); ++i) {
            PdfGlyph g;
            g.id = std::uint16_t(ids[i]);
            g.x = positions[i].x();
            g.y = positions[i].y() + baseline;
            auto found = chars.find(ids[i]);
            if (found != chars.end()) g.text = found->second;
            run.glyphs.push_back(std::move(g));
        }
        line.runs.push_back(std::move(run));
    }
    return line;
}

// Built from the family plus "-Style" unless the style is Regular, keeping only ASCII letters,
// digits and hyphens. For example, family "Noto Sans" with style "Bold" gives "NotoSans-Bold", and
// a wholly non-ASCII family with a Regular style gives an empty string. Out-of-range numbers also
// give an empty string.
std::string QtPdfFonts::faceName(int face)
{
    if (face < 0 || face >= int(m_faces.size())) return {};
    const QRawFont& raw = m_faces[std::size_t(face)].font;
    QString name = raw.familyName();
    const QString style = raw.styleName();
    if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
        name += QLatin1Char('-') + style;
    std::string out;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-') out += char(u);
    }
    return out;
}

// name must have four characters. Tables from Qt are fetched once and kept in face.tables, so the
// returned view stays valid as long as the face does.
std::string_view QtPdfFonts::table(Face& face, const char* name)
{
    if (face.file) return face.file->table(fontTag({name[0], name[1], name[2], name[3], '\0'}));
    auto [at, added] = face.tables.try_emplace(name);
    if (added) at->second = face.font.fontTable(name);
    return std::string_view(at->second.constData(), std::size_t(at->second.size()));
}

std::string_view QtPdfFonts::faceTable(int face, std::uint32_t tag)
{
    if (face < 0 || face >= int(m_faces.size())) return {};
    // The tag is unpacked high byte first into the four-character table name.
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), '\0'};
    return table(m_faces[std::size_t(face)], name);
}

}  // namespace perlido
