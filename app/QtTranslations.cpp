#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

bool installChineseQtTexts(QCoreApplication &application)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool all = true;
    // A catalogue is mapped, not read, so both cost next to nothing before the first window.
    for (const char *catalogue : { "qtbase", "qtwebengine" }) {
        auto *translator = new QTranslator(&application);
        if (translator->load(QLatin1String(catalogue) + QLatin1String("_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
            all = false;
        }
    }
    return all;
}
