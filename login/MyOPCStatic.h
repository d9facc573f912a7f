#pragma once

#include <QLabel>
#include <QPixmap>

// A label whose text stands on what its parent painted beneath it. At its first paint it keeps
// a copy of the parent's own painting under it, the snapshot, for the rest of its life, and
// paints that before its text every time: a changed text leaves no trace of the old one, and
// the text is drawn with no fill of its own. Later changes of the parent's background do not
// show through; the parent must have its background in place before the label first paints.
class MyOPCStatic : public QLabel
{
    Q_OBJECT

public:
    // Created as the login dialog's prompt line is: disabled (greyed text) and centred.
    explicit MyOPCStatic(QWidget *parent = nullptr);

public slots:
    // The one way the login dialog changes the text. Before the first paint there is no
    // snapshot yet, and only the text is set.
    virtual void SetLabelText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeSnapshot();

    QPixmap m_bmpSnapshot;
};
