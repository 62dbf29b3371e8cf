#pragma once

#include <znBase/IString.h>

namespace znOS {

// A file name. Its text is the public member `text`, read directly by the host's code.
// Threads: distinct names are independent, but one name belongs to one thread at a time:
// baseTrunk() is const yet fills a cache inside the name. doesFileExist() may run on any thread
// with a name that no other thread is using (it converts the name's text).
class Filename {
public:
    Filename() = default;
    Filename(const znString::IString& path) : text(path) {}
    explicit Filename(const char* utf8) : text(utf8) {}
    Filename(const Filename& other) : text(other.text) {}
    Filename& operator=(const Filename& other);
    virtual ~Filename() = default;

    // The last path component without its last extension: "dir/a.b.stl" gives "a.b".
    // A leading dot does not start an extension (".stl" stays ".stl"). Valid until the name
    // is changed or destroyed.
    const znString::IString& baseTrunk() const;

    bool isEmpty() const noexcept { return text.isEmpty(); }

    znString::IString text;

private:
    mutable znString::IString trunk;
};

// True when something of that name exists (a file, a directory or another kind of entry).
bool doesFileExist(const Filename& name);

} // namespace znOS
