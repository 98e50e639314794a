#pragma once
#include "platform/Control.h"
#include "platform/Picture.h"

#include <QStringList>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;
class QListWidget;
class QComboBox;

namespace rt {

class SurfaceWidget;
class DirListWidget;

// Static text. An "&" in the caption marks an access key that moves the focus to the next
// control in the tab order that takes it.
class Label : public Control {
public:
    Label(Canvas* container, QString name);
    ~Label() override;
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    void setTransparent(bool on);
    void setCentered(bool on);
    void setFont(const QFont& font);
    bool takesFocus() const override { return false; }
    QWidget* widget() const override;
    QLabel* label() const { return label_; }

private:
    void applyPalette();
    QLabel* label_;
    QString caption_;
    QColor fore_ = Qt::black, back_ = QColor(192, 192, 192);
    bool transparent_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Canvas* container, QString name);
    ~CommandButton() override;
    QString caption() const;
    void setCaption(const QString& caption);
    // The default button answers Enter; the cancel button answers Esc.
    void setDefault(bool on);
    void setCancel(bool on);
    bool isCancel() const { return cancel_; }
    // Presses the button as a click would.
    void click();
    QWidget* widget() const override;
    std::function<void()> onClick;

private:
    QPushButton* button_;
    bool cancel_ = false;
};

// Horizontal scroll bar. Change is raised for a completed move by the user and for every
// assignment of a new value; dragging the thumb raises nothing until it is let go, and
// changing the range raises nothing.
class HScrollBar : public Control {
public:
    HScrollBar(Canvas* container, QString name);
    ~HScrollBar() override;
    int min() const { return min_; }
    int max() const { return max_; }
    int value() const { return value_; }
    int smallChange() const;
    int largeChange() const;
    void setMin(int v);
    void setMax(int v);
    void setSmallChange(int v);
    void setLargeChange(int v);
    void setValue(int v);
    QWidget* widget() const override;
    QScrollBar* scrollBar() const { return bar_; }
    std::function<void()> onChange;

private:
    void syncRange();
    void userMoved(int v);
    QScrollBar* bar_;
    int min_ = 0, max_ = 32767, value_ = 0;
    bool syncing_ = false;
};

// A child window with its own drawing surface that can hold controls and take the focus.
class PictureBox : public Control, public Canvas {
public:
    PictureBox(Canvas* container, QString name);
    ~PictureBox() override;
    void setBorder(bool single);
    bool border() const { return border_; }
    int clientInset() const override { return border_ ? 1 : 0; }
    QWidget* widget() const override;
    QWidget* surfaceWidget() const override;
    Form* owningForm() override { return form(); }
    std::function<void()> onClick;

private:
    SurfaceWidget* surface_;
    bool border_ = false;
};

// A windowless control that shows a picture and can be clicked.
class Image : public Control {
public:
    Image(Canvas* container, QString name, int index = 0);
    ~Image() override;
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& picture);
    int index() const { return index_; }
    bool takesFocus() const override { return false; }
    // Its place in pixels of its container, kept from the last move (paints look it up
    // for every windowless child, so it is not worked out from twips each time).
    QRect rectPx() const { return rectPx_; }
    void paint(class QPainter& painter) const;
    std::function<void()> onClick;

protected:
    void applyGeometry() override;
    void applyVisible() override;

private:
    Picture picture_;
    int index_;
    QRect rectPx_;
};

// An image control array: element 0 is part of the layout, further elements are created at
// run time as hidden copies of it.
class ImageArray {
public:
    ImageArray(Canvas* container, QString name);
    Image& operator[](int index) { return *elements_.at(static_cast<size_t>(index)); }
    const Image& operator[](int index) const { return *elements_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(elements_.size()); }
    // Creates element `index` (the next one) as a hidden copy of element 0.
    void load(int index);
    std::function<void(int index)> onClick;

private:
    Canvas* container_;
    QString name_;
    std::vector<std::unique_ptr<Image>> elements_;
};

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

// The machine's drives (mounted volumes). Its height is the platform's.
class DriveList : public Control {
public:
    DriveList(Canvas* container, QString name);
    ~DriveList() override;
    // The drive text of the selected volume: its root path, then its label in brackets.
    QString drive() const;
    // Selects the volume that holds `drive` (a drive text or any path on it).
    void setDrive(const QString& drive);
    int height() const override;
    void setHeight(int twips) override;
    QWidget* widget() const override;
    QComboBox* comboBox() const { return combo_; }
    // Reads the volumes again.
    void refresh();
    std::function<void()> onChange;

protected:
    void applyGeometry() override;

private:
    void userPicked(int index);
    QComboBox* combo_;
    QString drive_;
    bool syncing_ = false;
};

// The directory tree of a drive: the open ancestors of the path down to it, indented, then
// its subdirectories. Indexes follow the classic scheme: -1 is the path itself, -2 its
// parent and so on up to the root; 0 .. listCount() - 1 are the subdirectories.
class DirList : public Control {
public:
    DirList(Canvas* container, QString name);
    ~DirList() override;
    QString path() const { return path_; }
    // Points the list at a directory, or at a drive (a drive text or a volume root shows
    // that volume's last-used directory). Throws rt::Error when it cannot be read.
    void setPath(const QString& path);
    int listCount() const { return static_cast<int>(subdirs_.size()); }
    int listIndex() const;
    void setListIndex(int index);
    QString list(int index) const;
    QWidget* widget() const override;
    QListWidget* listWidget() const;
    std::function<void()> onChange;

private:
    void fill();
    void activate(int row);
    int rowOf(int index) const;
    int indexOfRow(int row) const;
    DirListWidget* list_;
    QString path_;
    QStringList ancestors_;  // root first, path last
    QStringList subdirs_;    // names
};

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
