#ifndef KAVO_TESTS_SUPPORT_GROUP_FILES_H
#define KAVO_TESTS_SUPPORT_GROUP_FILES_H

#include <string>
#include <vector>

namespace kavo_test {

// A fresh temporary directory for the files of a test's resource groups, removed with the object.
class Group_Files {
protected:
    // The directory is /tmp/kavo_<tag>_XXXXXX.
    explicit Group_Files(const std::string& tag);
    ~Group_Files();
    Group_Files(const Group_Files&) = delete;
    Group_Files& operator=(const Group_Files&) = delete;

    // Both create the missing parent directories of `name`.
    void write_file(const std::string& name, const std::string& contents) const;
    void write_file(const std::string& name, const std::vector<unsigned char>& contents) const;

    std::string path(const std::string& name) const { return directory + "/" + name; }

    std::string directory;
};

}

#endif
