#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvala::testing {

// A fresh folder under the temporary directory, open to every user (so that
// a child running as nobody may use it), removed with its content at the
// end. With Current it is the current directory while it lives: the
// commands write their working files there.
class ScratchFolder {
public:
    enum Mode { Elsewhere, Current };

    explicit ScratchFolder(Mode mode = Elsewhere);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const;
    // The full name of `name` inside the folder, UTF-8.
    std::string file(const std::string& name) const;
    // Writes `bytes` to `name` (mode 0666, for any user) and returns the full name.
    std::string write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace korvala::testing
