#pragma once
// Folders of the test process's own under the system's temporary folder, all
// in one that is removed with everything in it when the process ends, passed
// or failed, so that no run leaves anything behind.
#include <filesystem>
#include <string>

#include <unistd.h>

namespace scratch {

inline const std::filesystem::path& root() {
    struct Root {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("console-test-" + std::to_string(::getpid()));
        ~Root() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Root root;
    return root.path;
}

// An empty folder `name` in the process's own.
inline std::filesystem::path folder(const std::string& name) {
    const std::filesystem::path path = root() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace scratch
