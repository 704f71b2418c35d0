// Every input a fuzzer found (and the seeds kept beside them) still runs through its reader
// to its end or to a message of ours. Under the sanitizer build these are the crashes and
// overflows they once were.
#include "FuzzInputs.h"
#include "GerberFuzzInput.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Target {
    const char* folder;  // under tests/fixtures
    void (*run)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"fuzz", perlido::runGerberFuzzInput},
    {"fuzz-job", perlido::runGerberJobFuzzInput},
    {"fuzz-compose", perlido::runDrillComposeFuzzInput},
    {"fuzz-drill", perlido::runDrillFuzzInput},
    {"fuzz-apt", perlido::runApertureTableFuzzInput},
    {"fuzz-gap", perlido::runGapImportFuzzInput},
    {"fuzz-prm", perlido::runParameterFileFuzzInput},
    {"settings", perlido::runSettingsFuzzInput},
};

}  // namespace

TEST(FuzzRegression, FoundInputsEndInAMessageOrTheirEnd)
{
    for (const Target& target : kTargets) {
        int inputs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(perlido::test::fixture(target.folder))) {
            const std::string bytes = perlido::test::readFile(entry.path().string());
            EXPECT_NO_THROW(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
                << entry.path();
            ++inputs;
        }
        EXPECT_GT(inputs, 0) << target.folder;
    }
}
