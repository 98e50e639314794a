/*
 * A list of one-line entries numbered from 0, held by the Qt list widget itself, so no second copy
 * has to be kept in step.
 */
#pragma once
#include "platform/forms/Control.h"

#include <QColor>
#include <QString>

class QListWidget;

namespace rt {

class ListBox : public Control {
public:
    ListBox(Canvas* container, QString name);
    ~ListBox() override;
    void addItem(const QString& text);
    void clear();
    int listCount() const;
    // Gives the entry as shown, escapes included; empty when there is none at `index`.
    QString list(int index) const;
    // The text shown when the pointer rests on entry `index`.
    QString itemToolTip(int index) const;
    void setItemToolTip(int index, const QString& text);
    int listIndex() const;
    void setListIndex(int index);
    void setBackColor(const QColor& color);
    QWidget* widget() const override;
    QListWidget* listWidget() const { return list_; }

private:
    QListWidget* list_;
};

} // namespace rt
