#pragma once

#include <filesystem>
#include <string>

namespace vorlane::test {

// A private folder (mkdtemp) that is removed with everything in it when the
// fixture goes, read-only parts included.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder as text with a trailing separator.
    std::string folder() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

// Writes bytes to a file, making its folders first.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);

} // namespace vorlane::test
