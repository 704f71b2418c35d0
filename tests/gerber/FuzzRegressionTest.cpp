// Every input the Gerber fuzzer found (and the seeds it starts from) still runs through the
// drawing pass to its end or to a message of ours. Under the sanitizer build these are the
// crashes and overflows they once were.
#include "GerberFuzzInput.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzRegression, FoundInputsEndInAMessageOrTheirEnd)
{
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(perlido::test::fixture("fuzz"))) {
        const std::string bytes = perlido::test::readFile(entry.path().string());
        EXPECT_NO_THROW(perlido::runGerberFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}
