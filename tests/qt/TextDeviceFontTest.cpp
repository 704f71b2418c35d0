// The text device's cells against the real font: IPAGothic is fixed-pitch, with half-width
// characters half as wide as full-width ones, so drawing a character in each cell lines
// the columns up.
#include "platform/TextDevice.h"
#include "platform/qt/QtCanvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace perlido;

TEST(TextDeviceFont, IpaGothicFitsTheCells)
{
    for (int dpi : {100, 300, 600}) {
        const QFont font = qtFont(Font{kBlack, TextDevice::kFontName, TextDevice::kPointSize}, dpi);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
        const QFontMetrics metrics(font);
        const int em = font.pixelSize();
        const int cell = (em + 1) / 2;
        for (const char* half : {"a", "W", "0", "ｺ"})
            EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(half)), cell) << half << " at " << dpi;
        EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("丸")), 2 * cell) << dpi;
        EXPECT_GE(metrics.horizontalAdvance(QStringLiteral("丸")), 2 * cell - 2) << dpi;
    }
}
