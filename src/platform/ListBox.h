/*
 * Declares a control that holds a QListWidget, with items added as text and read back by index.
 */
#pragma once
#include "platform/Control.h"

#include <QColor>
#include <QString>

// Only a forward declaration, so code that uses the pointer from listWidget() must include Qt's
// header itself.
class QListWidget;

namespace rt {

class ListBox : public Control {
public:
    ListBox(Canvas* container, QString name);
    ~ListBox() override;
    void addItem(const QString& text);
    void clear();
    int listCount() const;
    QString list(int index) const;
    int listIndex() const;
    void setListIndex(int index);
    void setBackColor(const QColor& color);
    QWidget* widget() const override;
    QListWidget* listWidget() const { return list_; }

private:
    QListWidget* list_;
};

} // namespace rt
