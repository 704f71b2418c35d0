// The command line's progress: one line with file, page, phase, bar, percent and time.
#include "app/TerminalUi.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace perlido;

TEST(TerminalUi, ProgressLineAndPlainLines)
{
    JobProgress p;
    p.file = "board-top.gbr";
    p.page = 2;
    p.pages = 3;
    p.phase = JobProgress::Phase::Painting;
    p.done = 50;
    p.total = 200;
    EXPECT_EQ(TerminalUi::progressLine(p, 3.14), "board-top.gbr  2/3  描画 [#####---------------]  25%  3.1s");
    p.done = 500;  // never past the end
    EXPECT_NE(TerminalUi::progressLine(p, 0).find("[####################] 100%"), std::string::npos);

    // Not a terminal: one line per page and phase, however often progress comes.
    std::ostringstream out;
    TerminalUi ui(out, true, TerminalUi::Progress::PlainLines);
    p.phase = JobProgress::Phase::Reading;
    ui.showProgress(p);
    ui.showProgress(p);
    p.phase = JobProgress::Phase::Writing;
    ui.showProgress(p);
    EXPECT_EQ(out.str(), "board-top.gbr 2/3 読込み\nboard-top.gbr 2/3 書込み\n");

    std::ostringstream quiet;
    TerminalUi silent(quiet, true, TerminalUi::Progress::None);
    silent.showPrinting("a.gbrを印刷中です");
    silent.showProgress(p);
    EXPECT_EQ(quiet.str(), "");
}
