#pragma once
// A folder tree made with plain system calls for the folder walk's and the search's tests, and the
// main tree: every kind of entry the walk must take or leave.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Removes a folder's content with plain system calls: names that are not UTF-8, and chains
// deeper than the path limit, which removal by path cannot reach.
inline void removeContent(int dirFd)
{
    DIR* d = ::fdopendir(::dup(dirFd));
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& n : names) {
        if (::unlinkat(dirFd, n.c_str(), 0) == 0)
            continue;
        const int sub = ::openat(dirFd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            ::fchmod(sub, 0755);
            removeContent(sub);
            ::close(sub);
        }
        ::unlinkat(dirFd, n.c_str(), AT_REMOVEDIR);
    }
}

// Files and folders made with plain system calls: quick, and able to make names Qt would not.
struct Tree {
    QTemporaryDir tmp;
    std::string root = QFile::encodeName(tmp.path()).toStdString();
    ~Tree()
    {
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            removeContent(fd);
            ::close(fd);
        }
    }

    std::string at(const std::string& rel) const { return root + "/" + rel; }
    void dir(const std::string& rel) const { ASSERT_EQ(::mkdir(at(rel).c_str(), 0755), 0) << rel; }
    void file(const std::string& rel) const
    {
        const int fd = ::open(at(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << rel;
        ::close(fd);
    }
    void link(const std::string& target, const std::string& rel) const
    {
        ASSERT_EQ(::symlink(target.c_str(), at(rel).c_str()), 0) << rel;
    }
    void fifo(const std::string& rel) const { ASSERT_EQ(::mkfifo(at(rel).c_str(), 0644), 0) << rel; }
    QString path(const std::string& rel = {}) const
    {
        return QFile::decodeName(QByteArray::fromStdString(rel.empty() ? root : at(rel)));
    }
};

inline std::set<QString> asSet(const QStringList& l)
{
    return {l.begin(), l.end()};
}

// The main tree's folders, files and links.
inline void fillSearchTree(const Tree& t)
{
    for (const char* d : {"a", "b", "b/c", "b/c/d", ".hiddendir", "other", "empty"})
        t.dir(d);
    for (const char* f : {"a/x.bmp", "a/y.GIF", "b/Z.jpg", "b/c/deep.tiff", "b/c/d/e.jpeg", "b/c/d/f.JPE", "top.png",
                          "notes.txt", ".hidden.jpg", ".hiddendir/in.jpg", "other/o.pcx", "q\"uote,comma|bar.jpg",
                          "sp ace.tif", "noext", "a/archive.jpg.txt"})
        t.file(f);
    t.file("bad\xff\xfe.jpg");      // not UTF-8: a list file could not keep it
    t.file("new\nline.jpg");        // a line break: neither
    t.fifo("fifo.jpg");
    t.link("a/x.bmp", "linked.bmp"); // a link to a file is a file
    t.link("nowhere.jpg", "dangling.jpg");
    t.link(".", "loop");             // loops back to the root
    t.link("..", "a/up");            // and to a parent
    t.link("/proc", "proc");         // a pseudo file system
    t.link(t.at("other"), "b/to-other"); // a second way into a folder
}

// What a walk of the main tree with every file type enabled takes, but for other/o.pcx.
inline QStringList searchTreeTakes(const Tree& t)
{
    return {t.path("a/x.bmp"), t.path("a/y.GIF"), t.path("b/Z.jpg"), t.path("b/c/deep.tiff"), t.path("b/c/d/e.jpeg"),
            t.path("b/c/d/f.JPE"), t.path("top.png"), t.path("q\"uote,comma|bar.jpg"), t.path("sp ace.tif"),
            t.path("linked.bmp")};
}
