// Test support: temporary folders, fixture paths and small file helpers shared by tests.
#pragma once

#include <string>
#include <vector>

namespace perlido::test {

std::string fixture(const std::string& name);
std::string example(const std::string& name);

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to name inside the folder and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

std::string readFile(const std::string& path);

}  // namespace perlido::test
