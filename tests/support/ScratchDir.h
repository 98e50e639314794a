#pragma once
// A temporary directory that is removed whole, whatever its entries are named. Qt removes
// a tree by names it has decoded, so an entry whose name is not UTF-8 (which the tests make
// on purpose) would keep the directory on disk after every run.
#include <QFile>
#include <QTemporaryDir>
#include <ftw.h>
#include <stdio.h>

class ScratchDir : public QTemporaryDir {
public:
    using QTemporaryDir::QTemporaryDir;
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir()
    {
        if (isValid() && autoRemove())
            removeTree(QFile::encodeName(path()));
    }

private:
    static void removeTree(const QByteArray& root)
    {
        // Depth first, links not followed, mount points not crossed: only what is inside goes.
        const auto removeOne = [](const char* p, const struct stat*, int, struct FTW*) {
            ::remove(p);
            return 0;
        };
        ::nftw(root.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }
};
