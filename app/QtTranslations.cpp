#include "QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <QWidget>

ChineseQtTexts::ChineseQtTexts()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication::instance()->installEventFilter(this);
}

ChineseQtTexts::~ChineseQtTexts()
{
    install();
}

bool ChineseQtTexts::install()
{
    if (m_installed)
        return m_complete;
    m_installed = true;
    QCoreApplication::instance()->removeEventFilter(this);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool all = true;
    for (const char *catalogue : { "qtbase", "qtwebengine" }) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLatin1String(catalogue) + QLatin1String("_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
            all = false;
        }
    }
    m_complete = all;
    return all;
}

void ChineseQtTexts::installAfterFirstPaintOf(QWidget *window)
{
    if (!m_installed)
        m_window = window;
}

bool ChineseQtTexts::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        // Built from Qt's wording as the event is handled: the edit fields' menu.
        install();
        break;
    case QEvent::Show:
        if (watched != m_window && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            install();
        break;
    case QEvent::Paint:
        // Once the window's first frame is out, at the next turn of the event loop.
        if (watched == m_window) {
            m_window = nullptr;
            QMetaObject::invokeMethod(this, &ChineseQtTexts::install, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
