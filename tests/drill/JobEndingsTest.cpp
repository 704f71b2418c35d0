// How a print job ends, the same for the Gerber job and the drill job: a print dialog
// cancelled, the end message after the output is complete, an output that cannot be
// written, and Ctrl+C.
#include "JobFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace perlido;
using namespace perlido::test;

namespace {

// Either job over one small board, behind one face.
struct AnyJob {
    // Tests hold each job through a std::unique_ptr<AnyJob>, so the virtual destructor is what
    // runs the fixture's destructor when the job goes out of scope.
    virtual ~AnyJob() = default;
    virtual ScriptedUi& ui() = 0;
    virtual RecordingPrinter& printer() = 0;
    virtual JobOutcome run() = 0;
    virtual std::string endMessage() const = 0;
    // End messages said before the output is completed: the drill job ends each file but
    // the last before it.
    virtual int endMessagesBeforeTheOutput() const = 0;
};

// Two files, one with several operations and one with a single one. The Gerber job returns 0 early
// end messages, so in a run its end message can only come last.
struct GerberBoard : AnyJob {
    GerberJobFixture f;
    GerberBoard()
    {
        f.addFile(1, "a.gbr", "D10*X10000Y20000D02*X110000Y20000D01*X60000Y60000D03*M02*");
        f.addFile(2, "b.gbr", "D10*X10000Y10000D03*M02*");
    }
    ScriptedUi& ui() override { return f.ui; }
    RecordingPrinter& printer() override { return f.printer; }
    JobOutcome run() override { return f.run().outcome; }
    std::string endMessage() const override { return "ガーバー印刷が終了しました！"; }
    int endMessagesBeforeTheOutput() const override { return 0; }
};

// With two drill files, only the first ends before the last one, so exactly one end message comes
// before the output completes. That is why this returns 1.
struct DrillBoard : AnyJob {
    DrillJobFixture f;
    DrillBoard()
    {
        f.add("a.drl", "M48\nT01C0.8\n%\nT01\nX1000Y2000\nX3000Y4000\nM30\n");
        f.add("b.drl", "M48\nT01C0.8\n%\nT01\nX1000Y1000\nM30\n");
    }
    ScriptedUi& ui() override { return f.ui; }
    RecordingPrinter& printer() override { return f.printer; }
    JobOutcome run() override { return f.run().outcome; }
    std::string endMessage() const override { return "ドリル印刷が終了しました！"; }
    int endMessagesBeforeTheOutput() const override { return 1; }
};

using MakeJob = std::function<std::unique_ptr<AnyJob>()>;

// Each test loops over both entries and calls make once per entry. Every run therefore starts from
// a fresh fixture, with no UI or printer settings left over from the other job. The name labels
// failures.
const struct {
    const char* name;
    MakeJob make;
} kJobs[] = {
    {"gerber", [] { return std::unique_ptr<AnyJob>(new GerberBoard); }},
    {"drill", [] { return std::unique_ptr<AnyJob>(new DrillBoard); }},
};

}  // namespace

TEST(JobEndings, ACancelledPrintDialogPrintsNothingAndSaysNothing)
{
    for (const auto& j : kJobs) {
        const std::unique_ptr<AnyJob> job = j.make();
        // The print dialog is declined, so the job must stop before the printer receives any
        // document and before any message is shown.
        job->ui().acceptPrintDialog = false;
        EXPECT_EQ(job->run(), JobOutcome::DialogCancelled) << j.name;
        EXPECT_TRUE(job->printer().documents().empty()) << j.name;
        EXPECT_TRUE(job->ui().messages.empty()) << j.name;
    }
}

TEST(JobEndings, TheLastEndMessageComesAfterTheOutputIsComplete)
{
    for (const auto& j : kJobs) {
        const std::unique_ptr<AnyJob> job = j.make();
        std::vector<int> finishedAtMessage;
        // This records the printer's finish count at the moment each message is shown. The lambda
        // captures job by reference, and job outlives run().
        job->ui().onMessage = [&](const ScriptedUi::Message&, MsgResult) {
            finishedAtMessage.push_back(job->printer().finishes);
        };
        EXPECT_EQ(job->run(), JobOutcome::Finished) << j.name;
        ASSERT_FALSE(finishedAtMessage.empty()) << j.name;
        // A count of 1 at the last message means the output was finished exactly once before the
        // final end message appeared.
        EXPECT_EQ(finishedAtMessage.back(), 1) << j.name;
        EXPECT_EQ(messageTextsOf(job->ui()).back(), job->endMessage()) << j.name;
    }
}

TEST(JobEndings, AnOutputThatCannotBeWrittenFailsTheJobWithItsMessageOnly)
{
    for (const auto& j : kJobs) {
        const std::unique_ptr<AnyJob> job = j.make();
        // With finishFailure set, finishing the output fails with this text.
        job->printer().finishFailure = "ディスクの空き領域が足りないため、ファイルに書き込めません";
        EXPECT_EQ(job->run(), JobOutcome::Failed) << j.name;
        // The error names the output; no end message for what could not be written.
        const std::vector<std::string> texts = messageTextsOf(job->ui());
        ASSERT_FALSE(texts.empty()) << j.name;
        // The failure text has the output's name, recorded.pdf, appended after a colon.
        EXPECT_EQ(texts.back(), "ディスクの空き領域が足りないため、ファイルに書き込めません: recorded.pdf") << j.name;
        // Only end messages said before the output are allowed: none for Gerber, one for drill.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), job->endMessage()), job->endMessagesBeforeTheOutput())
            << j.name;
    }
}

TEST(JobEndings, CtrlCDropsTheWholeOutputAndBeginsNoFurtherPage)
{
    for (const auto& j : kJobs) {
        const std::unique_ptr<AnyJob> job = j.make();
        // The run is cancelled while files are still being read, and stopInstead makes it a stop
        // rather than another kind of cancel.
        job->ui().cancelInPhase = JobProgress::Phase::Reading;
        job->ui().stopInstead = true;
        EXPECT_EQ(job->run(), JobOutcome::Interrupted) << j.name;
        // One document was begun, then discarded exactly once and never finished.
        EXPECT_EQ(job->printer().discards, 1) << j.name;
        EXPECT_EQ(job->printer().finishes, 0) << j.name;
        EXPECT_EQ(job->printer().documents().size(), 1u) << j.name;
        EXPECT_TRUE(job->ui().messages.empty()) << j.name;
    }
}
