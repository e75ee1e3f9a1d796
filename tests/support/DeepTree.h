#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <QByteArray>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder tree whose deepest folder's path is longer than the system takes in one call
// (PATH_MAX bytes): each folder is made, and later removed, relative to the one above it, as no
// whole path reaches it.
namespace DeepTree {

inline const QByteArray& FolderName()
{
    static const QByteArray name(200, 'd');
    return name;
}

// Makes the tree under root, with the file "item.txt" in its deepest folder; returns that
// folder's path (empty when a step failed).
inline QByteArray Make(const QByteArray& root)
{
    QByteArray path = root;
    int folder = open(root.constData(), O_PATH | O_DIRECTORY);
    while (folder >= 0 && path.size() <= PATH_MAX + 300) {
        if (mkdirat(folder, FolderName().constData(), 0700) != 0) {
            close(folder);
            return {};
        }
        const int next = openat(folder, FolderName().constData(), O_PATH | O_DIRECTORY);
        close(folder);
        folder = next;
        path += '/' + FolderName();
    }
    const int file = openat(folder, "item.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    close(file);
    close(folder);
    return file >= 0 ? path : QByteArray();
}

// How many folders deep the tree is.
inline int Depth(const QByteArray& root, const QByteArray& deepest)
{
    return static_cast<int>((deepest.size() - root.size()) / (FolderName().size() + 1));
}

// The folder level folders below root, opened folder by folder; -1 when it cannot be.
inline int OpenLevel(const QByteArray& root, int level, int flags)
{
    int folder = open(root.constData(), level == 0 ? flags : O_PATH | O_DIRECTORY);
    for (int step = 1; step <= level && folder >= 0; ++step) {
        const int next = openat(folder, FolderName().constData(), step == level ? flags : O_PATH | O_DIRECTORY);
        close(folder);
        folder = next;
    }
    return folder;
}

// Whether the deepest folder holds an item of that name.
inline bool HasFile(const QByteArray& root, const QByteArray& deepest, const char* name)
{
    const int folder = OpenLevel(root, Depth(root, deepest), O_PATH | O_DIRECTORY);
    struct stat status;
    const bool found = folder >= 0 && fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    close(folder);
    return found;
}

// Removes the tree Make made under root (deepest its deepest folder), with whatever files its
// deepest folder holds.
inline void Remove(const QByteArray& root, const QByteArray& deepest)
{
    const int depth = Depth(root, deepest);
    // The names of the files the tests leave: the folder is read through its descriptor.
    if (DIR* entries = fdopendir(OpenLevel(root, depth, O_RDONLY | O_DIRECTORY))) {
        while (const dirent* entry = readdir(entries)) {
            if (entry->d_name[0] != '.')
                unlinkat(dirfd(entries), entry->d_name, 0);
        }
        closedir(entries);
    }
    for (int level = depth - 1; level >= 0; --level) {
        const int folder = OpenLevel(root, level, O_PATH | O_DIRECTORY);
        unlinkat(folder, FolderName().constData(), AT_REMOVEDIR);
        close(folder);
    }
}

} // namespace DeepTree
#endif
