// Test main of the Qt tests: an application object off-screen, then every test.
#include "platform/qt/OutputPrinters.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests draw off-screen even on a machine with a display; test discovery runs this too.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    perlido::ensureHeadlessPlatform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
