#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

// The tests' literal inputs are the fuzz targets' first corpus (make fuzz): when the environment
// variable QUORVEL_FUZZ_SEEDS names a folder, each input is kept in its subfolder for the kind
// of input, one file per distinct input. Without it, nothing happens.
inline void keepFuzzSeed(const char *kind, const QByteArray &bytes)
{
    const QString folder = qEnvironmentVariable("QUORVEL_FUZZ_SEEDS");
    if (folder.isEmpty())
        return;
    const QDir dir(QDir(folder).filePath(QString::fromLatin1(kind)));
    dir.mkpath(QStringLiteral("."));
    QFile file(dir.filePath(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
