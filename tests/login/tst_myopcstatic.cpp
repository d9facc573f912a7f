#include "MyOPCStatic.h"

#include <QPainter>
#include <QScreen>
#include <QtTest>

namespace {

// A window that paints a checkerboard of two colours, as the login dialog paints its image.
class PatternWindow : public QWidget
{
public:
    static constexpr int Cell = 5;

    PatternWindow() { setFixedSize(420, 320); }

    void setColours(QColor first, QColor second)
    {
        m_first = first;
        m_second = second;
        update();
    }
    QRgb colourAt(QPoint p) const { return colourAt(p, m_first, m_second); }
    static QRgb colourAt(QPoint p, QColor first, QColor second)
    {
        return ((p.x() / Cell + p.y() / Cell) % 2 ? second : first).rgb();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += Cell)
            for (int x = 0; x < width(); x += Cell)
                painter.fillRect(x, y, Cell, Cell, QColor::fromRgb(colourAt({ x, y })));
    }

private:
    QColor m_first = Qt::red;
    QColor m_second = Qt::blue;
};

const QString LongText = QStringLiteral("欢迎使用Corvantis，点击登录咨询信息中心 WWWWWWWWWW");
const QString ShortText = QStringLiteral("请输入");

} // namespace

// The prompt label over a parent that paints a pattern, as the pixels of the window show it.
class tst_MyOPCStatic : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createdDisabledAndCentred();
    void shorterTextLeavesNoTrace();
    void sameTextManyTimesLeavesLabelUnchanged();
    void keepsTheBackgroundOfItsFirstPaint();
    void textBeforeFirstPaintOnlySetsText();

private:
    // Lets every pending repaint reach the window's pixels.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // What the window shows, as its backing store holds it: traces of old text would be here.
    QImage shown(const QRect &rect) const
    {
        return m_window->screen()
            ->grabWindow(m_window->winId(), rect.x(), rect.y(), rect.width(), rect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The label's pixels that differ from the given pattern, outside the area kept for a text.
    static int differing(const QImage &label, QPoint origin, const QRect &kept, QColor first,
                         QColor second)
    {
        int count = 0;
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x)
                if (!kept.contains(x, y)
                    && label.pixel(x, y)
                        != PatternWindow::colourAt(origin + QPoint(x, y), first, second))
                    ++count;
        return count;
    }
    // Where the label draws the text, with room for the edges of its glyphs.
    QRect textArea(const QString &text) const
    {
        return m_label->fontMetrics()
            .boundingRect(m_label->contentsRect(), int(m_label->alignment()), text)
            .adjusted(-3, -3, 3, 3);
    }
    void showWithText(const QString &text)
    {
        m_label->SetLabelText(text);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
    }

    std::unique_ptr<PatternWindow> m_window;
    MyOPCStatic *m_label = nullptr;
};

void tst_MyOPCStatic::init()
{
    m_window = std::make_unique<PatternWindow>();
    m_label = new MyOPCStatic(m_window.get());
    // The login dialog's prompt line: 18, 154, 228, 13 in dialog units.
    m_label->setGeometry(27, 250, 342, 21);
}

void tst_MyOPCStatic::cleanup()
{
    m_window.reset();
}

void tst_MyOPCStatic::createdDisabledAndCentred()
{
    QVERIFY(!m_label->isEnabled());
    QCOMPARE(m_label->alignment(), Qt::AlignCenter);
}

void tst_MyOPCStatic::shorterTextLeavesNoTrace()
{
    showWithText(LongText);
    const QRect shortArea = textArea(ShortText);
    const QImage withLong = shown(m_label->geometry());
    // The long text reaches well beyond the short one, so a trace of it would show there.
    QVERIFY(differing(withLong, m_label->pos(), shortArea, Qt::red, Qt::blue) > 50);

    m_label->SetLabelText(ShortText);
    settle();
    const QImage withShort = shown(m_label->geometry());
    QCOMPARE(differing(withShort, m_label->pos(), shortArea, Qt::red, Qt::blue), 0);
    QVERIFY(differing(withShort, m_label->pos(), QRect(), Qt::red, Qt::blue)
            > 0); // the text is there
}

void tst_MyOPCStatic::sameTextManyTimesLeavesLabelUnchanged()
{
    showWithText(ShortText);
    const QImage once = shown(m_label->geometry());
    for (int i = 0; i < 50; ++i) {
        m_label->SetLabelText(LongText);
        m_label->SetLabelText(ShortText);
        if (i % 10 == 0)
            settle();
    }
    settle();
    QCOMPARE(shown(m_label->geometry()), once);
}

void tst_MyOPCStatic::keepsTheBackgroundOfItsFirstPaint()
{
    showWithText(ShortText);
    m_window->setColours(Qt::green, Qt::yellow);
    settle();
    const QRect shortArea = textArea(ShortText);
    QCOMPARE(differing(shown(m_label->geometry()), m_label->pos(), shortArea, Qt::red, Qt::blue),
             0);
    // The rest of the window did change.
    const QRect above(m_label->x(), m_label->y() - 40, m_label->width(), 30);
    QCOMPARE(differing(shown(above), above.topLeft(), QRect(), Qt::green, Qt::yellow), 0);

    // A new text still stands on the old background.
    m_label->SetLabelText(LongText);
    settle();
    QCOMPARE(differing(shown(m_label->geometry()), m_label->pos(), textArea(LongText), Qt::red,
                       Qt::blue),
             0);
}

void tst_MyOPCStatic::textBeforeFirstPaintOnlySetsText()
{
    m_label->SetLabelText(LongText);
    QCOMPARE(m_label->text(), LongText);
    // The background the label keeps is the one the window has at its first paint.
    m_window->setColours(Qt::green, Qt::yellow);
    showWithText(ShortText);
    QCOMPARE(m_label->text(), ShortText);
    QCOMPARE(differing(shown(m_label->geometry()), m_label->pos(), textArea(ShortText), Qt::green,
                       Qt::yellow),
             0);
    m_window->setColours(Qt::red, Qt::blue);
    settle();
    QCOMPARE(differing(shown(m_label->geometry()), m_label->pos(), textArea(ShortText), Qt::green,
                       Qt::yellow),
             0);
}

QTEST_MAIN(tst_MyOPCStatic)
#include "tst_myopcstatic.moc"
