// Spooling an input that cannot be read twice: an endless source is cut off at the copy's
// limit, and a stop ends the copy; neither leaves its copy behind.
#include "platform/InputSpool.h"

#include "platform/Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <cstdlib>

using namespace perlido;
using perlido::test::TempDir;

namespace {

// Points TMPDIR at folder while it lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        if (m_old.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

}  // namespace

TEST(InputSpool, AnEndlessInputOrAStopEndsTheCopyAndRemovesIt)
{
    struct Case {
        const char* name;
        std::function<bool()> stopped;
        std::string message;
    } cases[] = {
        {"endless", {}, "パイプなどからの入力が大きすぎるため、読み込めません（一時ファイルは 1 MB まで）"},
        {"stopped", [] { return true; }, "中断しました"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        TemporaryFolder tmp(dir.path());
        InputSpool spool(1 << 20);
        try {
            spool.add("/dev/zero", c.stopped);
            ADD_FAILURE() << c.name;
        } catch (const PerlidoError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
            EXPECT_EQ(e.context(), "/dev/zero") << c.name;
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name;
        EXPECT_EQ(readablePath("/dev/zero"), "/dev/zero") << c.name;
    }
}
