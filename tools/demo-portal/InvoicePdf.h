#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A one-page PDF invoice, written out by hand: the portal serves a real document for the
// client to download, and the demo portal links nothing that draws. The text is set in the
// standard Chinese font that PDF readers carry (STSong-Light, UCS-2 codes), so no font is
// embedded.
QByteArray invoicePdf(const QString &title, const QStringList &lines);
