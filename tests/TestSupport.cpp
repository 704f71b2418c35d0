// Test support: temporary folders and file helpers.
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace perlido::test {

// Joins name onto the folder named by the build macro PERLIDO_FIXTURES with a slash; whether the
// file exists is not checked.
std::string fixture(const std::string& name) { return std::string(PERLIDO_FIXTURES) + "/" + name; }
std::string example(const std::string& name) { return std::string(PERLIDO_EXAMPLES) + "/" + name; }

TempDir::TempDir()
{
    // mkdtemp rewrites the trailing XXXXXX in place and creates the folder, so the template has to
    // be a writable buffer.
    std::string templ = (std::filesystem::temp_directory_path() / "perlido-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string p = file(name);
    // Binary mode writes the bytes as given, so NULs and CR LF pairs reach the file unchanged.
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace perlido::test
