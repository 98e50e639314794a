#pragma once
#include "platform/Control.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace rt {

// The files of a directory that match a pattern ("*.ico", without regard to letter case),
// sorted by name without regard to letter case; regular files and links to them only.
class FileList : public Control {
public:
    FileList(Canvas* container, QString name);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    QString path() const { return path_; }
    // Throws rt::Error when the directory cannot be read.
    void setPath(const QString& path);
    int listCount() const { return static_cast<int>(files_.size()); }
    QString list(int index) const { return files_.at(index); }
    // Reads the directory again.
    void refresh();
    bool takesFocus() const override { return false; }
    std::function<void()> onPathChange;

private:
    void read();
    QString pattern_ = QStringLiteral("*.*");
    QString path_;
    QStringList files_;
};

} // namespace rt
