#pragma once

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

// Removes the tree Make made under root (deepest its deepest folder), with whatever files its
// deepest folder holds.
inline void Remove(const QByteArray& root, const QByteArray& deepest)
{
    const int depth = static_cast<int>((deepest.size() - root.size()) / (FolderName().size() + 1));
    for (int level = depth; level > 0; --level) {
        int folder = open(root.constData(), O_PATH | O_DIRECTORY);
        for (int step = 1; step < level; ++step) {
            const int next = openat(folder, FolderName().constData(), O_PATH | O_DIRECTORY);
            close(folder);
            folder = next;
        }
        if (level == depth) {
            const int bottom = openat(folder, FolderName().constData(), O_RDONLY | O_DIRECTORY);
            // The names of the files the tests leave: the folder is read through its descriptor.
            if (DIR* entries = fdopendir(bottom)) {
                while (const dirent* entry = readdir(entries)) {
                    if (entry->d_name[0] != '.')
                        unlinkat(bottom, entry->d_name, 0);
                }
                closedir(entries);
            }
        }
        unlinkat(folder, FolderName().constData(), AT_REMOVEDIR);
        close(folder);
    }
}

} // namespace DeepTree
#endif
