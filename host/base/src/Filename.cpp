#include <znBase/Filename.h>

#include <string>
#include <sys/stat.h>

namespace znOS {

Filename& Filename::operator=(const Filename& other) {
    if (this != &other)
        text = other.text;
    return *this;
}

const znString::IString& Filename::baseTrunk() const {
    const std::wstring& path = text.str();
    const std::size_t slash = path.find_last_of(L'/');
    const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    std::size_t end = path.size();
    const std::size_t dot = path.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > start)
        end = dot;
    // Replace the cached trunk only when it changed, so a text taken from an earlier call
    // (asMultibyte of the trunk) stays valid while the name is unchanged.
    if (trunk.str().compare(0, std::wstring::npos, path, start, end - start) != 0)
        trunk = znString::IString(path.substr(start, end - start).c_str());
    return trunk;
}

bool doesFileExist(const Filename& name) {
    if (name.text.isEmpty())
        return false;
    struct stat status;
    return ::stat(name.text.asMultibyte(), &status) == 0;
}

} // namespace znOS
