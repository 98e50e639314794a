#pragma once
// What only tests and benchmarks use: volumes of their own for the drive list. The
// program's code never calls these; they are defined beside the state they touch.
// Declarations only, so any layer may include it.
#include <QString>

namespace rt::drives {
// A directory standing in for a mounted volume, until cleared.
void addTestVolume(const QString& root, const QString& label);
void clearTestVolumes();
} // namespace rt::drives
