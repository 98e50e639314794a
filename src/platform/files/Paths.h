#pragma once
#include <QString>

// Paths as the program writes them: "/" separates, and a root path ends in it, so that no
// second one is added.
namespace rt::paths {

// The directory that holds `path` ("/" for a name at the root or without a directory).
inline QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// What follows the last separator of `path`: empty for a directory path ending in one,
// the whole of a name without a directory.
inline QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// `dir` with one separator at its end.
inline QString withSeparator(const QString& dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

// `name` inside `dir`.
inline QString join(const QString& dir, const QString& name)
{
    return withSeparator(dir) + name;
}

} // namespace rt::paths
